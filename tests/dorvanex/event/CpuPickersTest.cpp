// The computer athletes' tables and pickers: the AI rows as given, every picker's answer equal to
// the rules worked through on std::mt19937 (the same generator, seeded alike) for every
// difficulty and player character, rivals never the player and never twice, tables never read
// outside, and every picker returning when the generator yields zero for ever.
#include "dorvanex/event/CpuPickers.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/play/CGameWork.h"
#include "tests/support/GameRun.h"
#include "zq/math/ZqMt19937Ar.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <vector>

namespace {

// Seeds the game generator and each std::mt19937 reference alike, so both yield the same draws in
// the same order.
constexpr uint32_t SEED = 20260314;

// The root generator for a test, seeded, and the difficulty put back afterwards.
class CpuPickers : public ::testing::Test {
protected:
    // The game's static objects (the play state), on temporary drives.
    zqtest::GameServices m_statics{0};

    // The difficulty is saved before the tests change it and put back in TearDown. The generator
    // is created here and deleted there, so each test has its own.
    void SetUp() override {
        createGameRandom();
        seedGameRandom(SEED);
        m_difficulty = CGameWork::getInstance().getDifficulty();
    }
    void TearDown() override {
        CGameWork::getInstance().setDifficulty(m_difficulty);
        deleteGameRandom();
    }
    static void setDifficulty(const int32_t d) { CGameWork::getInstance().setDifficulty(d); }

private:
    int32_t m_difficulty = 2;
};

// Turns a 32-bit draw into a fraction by dividing by 2^32 in double, then narrowing to float:
// 2147483648 gives 0.5.
float fraction(const uint32_t value) {
    return static_cast<float>(static_cast<double>(value) / 4294967296.0);
}

// The rules, written from the tables' description, on the reference generator.
struct Reference {
    // Seeded like the game generator. The check at the end of each player's pass, getGameRandom()
    // against next(), holds only while both have drawn equally often.
    std::mt19937 gen{SEED};

    uint32_t next() { return static_cast<uint32_t>(gen()); }

    // Draws three distinct characters other than the player. Each draw takes next() % the
    // remaining count and draws again while it lands on the player; the pick is swapped to the
    // back and popped, so the list shrinks from 10 to 8. For player 0, a draw of 23 picks position
    // 3, character 3, and 9 moves into its place.
    std::array<int32_t, 3> characters(const int32_t player) {
        std::vector<int32_t> list = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::array<int32_t, 3> out{};
        for (int32_t& pick : out) {
            uint32_t i = 0;
            do {
                i = next() % list.size();
            } while (list[i] == player);
            std::swap(list[i], list.back());
            pick = list.back();
            list.pop_back();
        }
        return out;
    }

    // Rival k draws a position within an inclusive span of the event's order, picked by difficulty
    // (1 to 4) and slot. It draws again while the character there is the player or an earlier
    // rival. At difficulty 1, slot 0 spans positions 4 to 6: count 3, and a draw of 10 gives 10 %
    // 3 = 1, position 5.
    std::array<int32_t, 3> opponents(const std::array<int32_t, 10>& order, const int32_t player,
                                     const int32_t difficulty) {
        const int32_t ranges[4][3][2] = {{{4, 6}, {4, 9}, {7, 9}},
                                         {{0, 3}, {4, 6}, {4, 9}},
                                         {{0, 3}, {0, 3}, {0, 6}},
                                         {{0, 3}, {0, 3}, {0, 6}}};
        // −1 fills the unset rivals, so comparing against them never rejects a character from 0 to
        // 9.
        std::array<int32_t, 3> out{-1, -1, -1};
        for (int k = 0; k < 3; ++k) {
            const int32_t first = ranges[difficulty - 1][k][0];
            const uint32_t count = static_cast<uint32_t>(ranges[difficulty - 1][k][1] - first + 1);
            for (;;) {
                const uint32_t v = next();
                const int32_t c = order[static_cast<size_t>(
                    first + static_cast<int32_t>(count == 4 ? v & 3u : v % count))];
                if (c != player && c != out[0] && c != out[1]) {
                    out[static_cast<size_t>(k)] = c;
                    break;
                }
            }
        }
        return out;
    }
};

// Each event's characters by position, the order its picker's spans index.
constexpr std::array<int32_t, 10> VAULT = {0, 1, 5, 7, 8, 9, 2, 3, 6, 4};
constexpr std::array<int32_t, 10> LONG_JUMP = {3, 9, 5, 8, 7, 6, 0, 2, 1, 4};
constexpr std::array<int32_t, 10> JAVELIN = {6, 9, 4, 8, 2, 3, 0, 7, 1, 5};

// Reads exactly three rivals and checks that all are distinct, none is the player, and each lies
// from 0 to 9.
void expectDistinctRivals(const int32_t* const out, const int32_t player) {
    const std::set<int32_t> seen(out, out + 3);
    EXPECT_EQ(seen.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NE(out[k], player);
        EXPECT_TRUE(out[k] >= 0 && out[k] <= 9) << out[k];
    }
}

} // namespace

TEST_F(CpuPickers, AiRowsAreTheGivenOnesAndZeroOutside) {
    const float rows100[10][3] = {
        {16.0f, 40, 0},  {14.5f, 50, 100}, {13.5f, 75, 0},  {11.2f, 35, 100}, {11.2f, 80, 0},
        {9.5f, 40, 100}, {8.5f, 40, 0},    {8.0f, 70, 100}, {8.0f, 50, 0},    {7.0f, 32, 100}};
    const float rows110[10][3] = {{9.0f, 50, 0},   {8.5f, 32, 100}, {7.5f, 50, 0}, {6.0f, 32, 100},
                                  {6.0f, 48, 0},   {5.5f, 70, 100}, {4.5f, 62, 0}, {3.5f, 32, 100},
                                  {2.5f, 66, 100}, {3.5f, 35, 0}};
    const float duel[10][3] = {{96, 65, 70}, {89, 40, 55}, {90, 70, 80}, {90, 40, 50},
                               {88, 32, 89}, {90, 50, 40}, {90, 25, 50}, {90, 80, 90},
                               {95, 55, 40}, {90, 75, 80}};
    // Rows −1 and 10 test both sides just outside the tables, where each getter must give 0.
    for (int32_t r = -1; r <= 10; ++r) {
        const bool in = r >= 0 && r < 10;
        const auto want = [&](const float(&t)[10][3], const int c) { return in ? t[r][c] : 0.0f; };
        EXPECT_EQ(get100mAiTableValue0(r), want(rows100, 0)) << r;
        EXPECT_EQ(get100mAiTableValue1(r), want(rows100, 1)) << r;
        EXPECT_EQ(get100mAiTableValue2(r), want(rows100, 2)) << r;
        EXPECT_EQ(get110mAiTableValue0(r), want(rows110, 0)) << r;
        EXPECT_EQ(get110mAiTableValue1(r), want(rows110, 1)) << r;
        EXPECT_EQ(get110mAiTableValue2(r), want(rows110, 2)) << r;
        EXPECT_EQ(getDuelAiTableValue0(r), want(duel, 0)) << r;
        EXPECT_EQ(getDuelAiTableValue1(r), want(duel, 1)) << r;
        EXPECT_EQ(getDuelAiTableValue2(r), want(duel, 2)) << r;
    }
    const bool male[10] = {true, false, false, true, false, false, true, false, true, false};
    for (int32_t c = 0; c < 10; ++c) {
        EXPECT_EQ(isMaleCharacter(c), male[c]) << c;
    }
    EXPECT_TRUE(isMaleCharacter(-3)) << "read as character 0";
    EXPECT_TRUE(isMaleCharacter(10));
}

TEST_F(CpuPickers, EveryPickerFollowsTheRulesOnTheSameGenerator) {
    // Difficulties 0 and 5 lie outside 1 to 4. The opponent and distance rules use the nearest
    // one, while the lift and shoot pickers give −20 and −5 without a draw.
    for (int32_t d = 0; d <= 5; ++d) {
        setDifficulty(d);
        const int32_t nearest = d < 1 ? 1 : d > 4 ? 4 : d;
        const bool inRange = d >= 1 && d <= 4;
        for (int32_t player = 0; player < 10; ++player) {
            // Both generators start again for each player. The reference draws in the order the
            // pickers run, since each picker consumes draws from the one shared generator.
            seedGameRandom(SEED);
            Reference ref;
            int32_t out[3] = {};
            chooseCpuCharacters(out, player, 3);
            EXPECT_EQ(std::to_array(out), ref.characters(player)) << d << " " << player;
            expectDistinctRivals(out, player);
            const struct {
                void (*pick)(int32_t*, int32_t, int32_t);
                const std::array<int32_t, 10>& order;
            } fields[] = {{pickVaultOpponents, VAULT},
                          {pickLongJumpOpponents, LONG_JUMP},
                          {pickJavelinOpponents, JAVELIN}};
            for (const auto& field : fields) {
                field.pick(out, player, 3);
                EXPECT_EQ(std::to_array(out), ref.opponents(field.order, player, nearest))
                    << d << " " << player;
                expectDistinctRivals(out, player);
            }

            const float ljBase[10] = {7, 6, 6, 8, 6, 8, 7, 7, 8, 8};
            const float jvBase[10] = {80, 70, 80, 80, 90, 70, 90, 70, 90, 90};
            // For the long jump, a base of 8 or more adds r × 0.3 below difficulty 3, else r ×
            // 0.5, and smaller bases add r. Player 3 (base 8) at difficulty 2 with r = 0.5 gives
            // 8.15.
            float r = fraction(ref.next());
            const float lj = ljBase[player] >= 8.0f
                                 ? ljBase[player] + r * (nearest < 3 ? 0.3f : 0.5f)
                                 : ljBase[player] + r;
            EXPECT_EQ(pickLongJumpDistance(player), lj);
            // For the javelin, below difficulty 3 a base of 90 or more adds r × 3, and every other
            // case adds r × 10. Player 4 (base 90) at difficulty 1 with r = 0.5 gives 91.5.
            r = fraction(ref.next());
            const float jv = nearest < 3 && jvBase[player] >= 90.0f ? jvBase[player] + r * 3.0f
                                                                    : jvBase[player] + r * 10.0f;
            EXPECT_EQ(pickJavelinDistance(player), jv);

            const int32_t weights[4][2][3] = {{{170, 190, 200}, {180, 180, 200}},
                                              {{180, 200, 210}, {190, 190, 210}},
                                              {{200, 210, 230}, {210, 210, 220}},
                                              {{230, 240, 240}, {220, 230, 240}}};
            // The weight table reads [difficulty][player % 2][player % 3], and one draw's low bit
            // adds 0 or 5 before 20 comes off. Player 1 at difficulty 1 reads 180, so 165 or 160.
            // Out of range the ternary skips ref.next(), since that picker does not draw.
            const int32_t column = player % 3;
            const int32_t row = player % 2;
            const int32_t weight = inRange ? static_cast<int32_t>(ref.next() & 1u) * 5 +
                                                 weights[d - 1][row][column] - 20
                                           : -20;
            EXPECT_EQ(cpuLiftWeight(column, row), weight) << d;

            const int32_t bases[4][3] = {{20, 20, 25}, {30, 30, 35}, {35, 35, 40}, {35, 40, 45}};
            const float spans[4][3] = {{5, 10, 5}, {5, 10, 5}, {5, 10, 5}, {10, 5, 2}};
            const int32_t slot = player % 3;
            // The base plus the fraction times the span is rounded by +0.5 and truncation, then 5
            // comes off. At difficulty 4, slot 2 with fraction 0.5 gives 45 + 1 − 5 = 41.
            int32_t total = -5;
            if (inRange) {
                total = bases[d - 1][slot] +
                        static_cast<int32_t>(fraction(ref.next()) * spans[d - 1][slot] + 0.5f) - 5;
            }
            EXPECT_EQ(cpuShootTotal(slot), total) << d;
            // Both generators are still in step.
            EXPECT_EQ(getGameRandom(), ref.next());
        }
    }
}

TEST_F(CpuPickers, OutOfRangeArgumentsGiveTheNoValueAnswersWithoutADraw) {
    setDifficulty(4);
    seedGameRandom(SEED);
    std::mt19937 ref(SEED);
    // Shoot slots outside 0 to 2, and lift columns or rows outside their tables, give the no-value
    // answers.
    EXPECT_EQ(cpuShootTotal(3), -5);
    EXPECT_EQ(cpuShootTotal(-1), -5);
    EXPECT_EQ(cpuLiftWeight(3, 0), -20);
    EXPECT_EQ(cpuLiftWeight(0, 2), -20);
    EXPECT_EQ(cpuLiftWeight(-1, 0), -20);
    // Filled with 7 so any write by the refused calls would show.
    int32_t out[3] = {7, 7, 7};
    chooseCpuCharacters(out, 0, 2);
    pickVaultOpponents(out, 0, 4);
    EXPECT_EQ(std::to_array(out), (std::array<int32_t, 3>{7, 7, 7})) << "only a count of 3";
    // The game generator's next draw equals the reference's first, so none of the calls above
    // drew.
    EXPECT_EQ(getGameRandom(), static_cast<uint32_t>(ref()));
    // A character outside the tables is read as character 0.
    seedGameRandom(SEED);
    const float a = pickLongJumpDistance(42);
    seedGameRandom(SEED);
    EXPECT_EQ(a, pickLongJumpDistance(0));
}

// Each picker must still return three valid rivals when every draw is 0, so its redraw loops must
// end. The state is loaded again before each player's run.
TEST_F(CpuPickers, EveryPickerReturnsWithAGeneratorStuckAtZero) {
    std::vector<uint32_t> zero(ZqMt19937Ar::N, 0u);
    for (int32_t d = 1; d <= 4; ++d) {
        setDifficulty(d);
        for (int32_t player = 0; player < 10; ++player) {
            setGameRandomState(zero.data(), ZqMt19937Ar::N);
            ASSERT_EQ(getGameRandom(), 0u);
            int32_t out[3] = {};
            // Draws of 0 always hit position 0; the player there leaves the first fitting one.
            chooseCpuCharacters(out, player, 3);
            expectDistinctRivals(out, player);
            pickVaultOpponents(out, player, 3);
            expectDistinctRivals(out, player);
            pickLongJumpOpponents(out, player, 3);
            expectDistinctRivals(out, player);
            pickJavelinOpponents(out, player, 3);
            expectDistinctRivals(out, player);
        }
    }
}
