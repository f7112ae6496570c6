/*
 * Supplies the computer athletes' numbers: fixed AI rows for the sprints and duels, each
 * character's sex, rival characters for duels and field events, and random distances, lifting
 * weights and clay totals. Every table lookup sits behind a range check that returns 0.0, falls
 * back to character 0, or returns a cpu::NO_ value. Each distance, weight or total call takes one
 * value from getGameRandom through fraction() or its low bit, so the order of calls decides which
 * value each picker gets. Difficulty is read from CGameWork on each call: the opponent and
 * distance pickers clamp it, while the weight and total pickers refuse anything outside 1 to
 * MAX_DIFFICULTY.
 */
#include "dorvanex/event/CpuPickers.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CharacterDraw.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CharacterRoster.h"

#include <algorithm>
#include <array>

namespace {

using cpu::NR_AI_ROWS;

// Columns of an AI row (three values, the event's own meaning) by level.
using AiRow = std::array<float, 3>;
// Each table is sized NR_AI_ROWS, and a shorter initializer list would leave trailing rows
// zero-filled without any compile error.
constexpr AiRow AI_100M[NR_AI_ROWS] = {
    {16.0f, 40.0f, 0.0f}, {14.5f, 50.0f, 100.0f}, {13.5f, 75.0f, 0.0f}, {11.2f, 35.0f, 100.0f},
    {11.2f, 80.0f, 0.0f}, {9.5f, 40.0f, 100.0f},  {8.5f, 40.0f, 0.0f},  {8.0f, 70.0f, 100.0f},
    {8.0f, 50.0f, 0.0f},  {7.0f, 32.0f, 100.0f},
};
constexpr AiRow AI_110M[NR_AI_ROWS] = {
    {9.0f, 50.0f, 0.0f},   {8.5f, 32.0f, 100.0f}, {7.5f, 50.0f, 0.0f}, {6.0f, 32.0f, 100.0f},
    {6.0f, 48.0f, 0.0f},   {5.5f, 70.0f, 100.0f}, {4.5f, 62.0f, 0.0f}, {3.5f, 32.0f, 100.0f},
    {2.5f, 66.0f, 100.0f}, {3.5f, 35.0f, 0.0f},
};
constexpr AiRow AI_DUEL[NR_AI_ROWS] = {
    {96.0f, 65.0f, 70.0f}, {89.0f, 40.0f, 55.0f}, {90.0f, 70.0f, 80.0f}, {90.0f, 40.0f, 50.0f},
    {88.0f, 32.0f, 89.0f}, {90.0f, 50.0f, 40.0f}, {90.0f, 25.0f, 50.0f}, {90.0f, 80.0f, 90.0f},
    {95.0f, 55.0f, 40.0f}, {90.0f, 75.0f, 80.0f},
};

// 1 male, by character.
constexpr uint8_t MALE[NR_CHARACTERS] = {1, 0, 0, 1, 0, 0, 1, 0, 1, 0};

// The field events' orders of characters the rivals are drawn from.
using Order = std::array<int32_t, NR_CHARACTERS>;
// Each order lists every character 0 to 9 exactly once; OPPONENT_RANGES indexes positions in these
// orders, not character numbers.
constexpr Order VAULT_ORDER = {0, 1, 5, 7, 8, 9, 2, 3, 6, 4};
constexpr Order LONG_JUMP_ORDER = {3, 9, 5, 8, 7, 6, 0, 2, 1, 4};
constexpr Order JAVELIN_ORDER = {6, 9, 4, 8, 2, 3, 0, 7, 1, 5};

// Order positions (first, last) each of the three rivals is drawn from, by difficulty 1 to 4.
struct PositionRange {
    uint32_t first;
    uint32_t last;
};
// Row is difficulty minus 1 and column is the rival. For example, at difficulty 1 the vault's
// first rival comes from VAULT_ORDER positions 4 to 6, which are characters 8, 9 and 2.
constexpr PositionRange OPPONENT_RANGES[4][3] = {
    {{4, 6}, {4, 9}, {7, 9}},
    {{0, 3}, {4, 6}, {4, 9}},
    {{0, 3}, {0, 3}, {0, 6}},
    {{0, 3}, {0, 3}, {0, 6}},
};

// Rivals' base distances in metres, by character.
constexpr float LONG_JUMP_BASE[NR_CHARACTERS] = {7.0f, 6.0f, 6.0f, 8.0f, 6.0f,
                                                 8.0f, 7.0f, 7.0f, 8.0f, 8.0f};
constexpr float JAVELIN_BASE[NR_CHARACTERS] = {80.0f, 70.0f, 80.0f, 80.0f, 90.0f,
                                               70.0f, 90.0f, 70.0f, 90.0f, 90.0f};

// Computer lifters' weights in kilograms: difficulty 1 to 4, variant 0 or 1, competitor 0 to 2.
constexpr int32_t LIFT_WEIGHTS[4][2][3] = {
    {{170, 190, 200}, {180, 180, 200}},
    {{180, 200, 210}, {190, 190, 210}},
    {{200, 210, 230}, {210, 210, 220}},
    {{230, 240, 240}, {220, 230, 240}},
};
// cpuLiftWeight takes the table weight, subtracts LIFT_OFFSET_KG, and adds LIFT_STEP_KG when the
// random value is odd.
constexpr int32_t LIFT_STEP_KG = 5;
constexpr int32_t LIFT_OFFSET_KG = 20;

// Computer clay totals: base by difficulty 1 to 4 and slot, and the random span of each slot.
constexpr int32_t SHOOT_BASE[4][3] = {{20, 20, 25}, {30, 30, 35}, {35, 35, 40}, {35, 40, 45}};
constexpr float SHOOT_SPAN[4][3] = {
    {5.0f, 10.0f, 5.0f}, {5.0f, 10.0f, 5.0f}, {5.0f, 10.0f, 5.0f}, {10.0f, 5.0f, 2.0f}};
constexpr int32_t SHOOT_OFFSET = 5;

// Divides in double by 2^32, so 2147483648 gives 0.5 and 0 gives 0.0.
float fraction(const uint32_t value) {
    return static_cast<float>(static_cast<double>(value) / 4294967296.0);
}

// Only the row is checked, because every caller passes a fixed column of 0, 1 or 2.
float aiValue(const AiRow* const table, const int32_t row, const uint32_t column) {
    return row >= 0 && static_cast<uint32_t>(row) < NR_AI_ROWS ? table[row][column] : 0.0f;
}

int32_t difficulty() {
    return CGameWork::getInstance().getDifficulty();
}

// The difficulty held to 1..4, for the pickers that always answer.
int32_t nearestDifficulty() {
    return std::clamp(difficulty(), 1, CGameWork::MAX_DIFFICULTY);
}

bool validCharacter(const int32_t character) {
    return character >= 0 && static_cast<uint32_t>(character) < NR_CHARACTERS;
}

void pickOpponents(const Order& order, int32_t* const out, const int32_t player,
                   const int32_t count) {
    // Any count other than 3 leaves out untouched, because the range table has exactly three
    // rivals per difficulty.
    if (out == nullptr || count != 3) {
        return;
    }
    const PositionRange* const ranges = OPPONENT_RANGES[nearestDifficulty() - 1];
    // The draw runs over the event's order with the player's character excluded. The clamped
    // difficulty keeps the row index within 0 to 3.
    CharacterDraw draw(order, {&player, 1}, CharacterDraw::Keep::InPlace);
    for (uint32_t k = 0; k < 3; ++k) {
        out[k] = draw.drawAt(ranges[k].first, ranges[k].last);
    }
}

} // namespace

float get100mAiTableValue0(const int32_t row) {
    return aiValue(AI_100M, row, 0);
}
float get100mAiTableValue1(const int32_t row) {
    return aiValue(AI_100M, row, 1);
}
float get100mAiTableValue2(const int32_t row) {
    return aiValue(AI_100M, row, 2);
}
float get110mAiTableValue0(const int32_t row) {
    return aiValue(AI_110M, row, 0);
}
float get110mAiTableValue1(const int32_t row) {
    return aiValue(AI_110M, row, 1);
}
float get110mAiTableValue2(const int32_t row) {
    return aiValue(AI_110M, row, 2);
}
float getDuelAiTableValue0(const int32_t row) {
    return aiValue(AI_DUEL, row, 0);
}
float getDuelAiTableValue1(const int32_t row) {
    return aiValue(AI_DUEL, row, 1);
}
float getDuelAiTableValue2(const int32_t row) {
    return aiValue(AI_DUEL, row, 2);
}

bool isMaleCharacter(const int32_t character) {
    // An out-of-range character reads MALE[0], which is 1, so it counts as male.
    return MALE[validCharacter(character) ? character : 0] != 0;
}

int32_t drawOpponent(const int32_t own) {
    // own is not range-checked here; it is only passed to the draw as the character to exclude.
    CharacterDraw draw(ALL_CHARACTERS, {&own, 1});
    return draw.draw();
}

void chooseCpuCharacters(int32_t* const out, const int32_t excluded, const int32_t count) {
    if (out == nullptr || count != 3) {
        return;
    }
    // All three results come from one draw object, which keeps them apart from one another.
    CharacterDraw draw(ALL_CHARACTERS, {&excluded, 1}, CharacterDraw::Keep::Shuffle);
    for (uint32_t k = 0; k < 3; ++k) {
        out[k] = draw.draw();
    }
}

void pickVaultOpponents(int32_t* const out, const int32_t playerCharacter, const int32_t count) {
    pickOpponents(VAULT_ORDER, out, playerCharacter, count);
}

void pickLongJumpOpponents(int32_t* const out, const int32_t playerCharacter, const int32_t count) {
    pickOpponents(LONG_JUMP_ORDER, out, playerCharacter, count);
}

void pickJavelinOpponents(int32_t* const out, const int32_t playerCharacter, const int32_t count) {
    pickOpponents(JAVELIN_ORDER, out, playerCharacter, count);
}

float pickLongJumpDistance(const int32_t character) {
    const float base = LONG_JUMP_BASE[validCharacter(character) ? character : 0];
    const float r = fraction(getGameRandom());
    // Bases below 8 m add up to a full metre, so character 0 (7.0 m) with r = 0.5 jumps 7.5 m.
    // Bases of 8 m add at most 0.3 m at difficulty 1 or 2 and 0.5 m at difficulty 3 or 4.
    if (base < 8.0f) {
        return base + r;
    }
    return base + r * (nearestDifficulty() < 3 ? 0.3f : 0.5f);
}

float pickJavelinDistance(const int32_t character) {
    const float base = JAVELIN_BASE[validCharacter(character) ? character : 0];
    const float r = fraction(getGameRandom());
    // A 90 m thrower gets a narrower spread at difficulty 1 or 2. With r = 0.5, character 4 throws
    // 91.5 m there and 95 m at difficulty 3 or 4.
    if (nearestDifficulty() < 3 && base >= 90.0f) {
        return base + r * 3.0f;
    }
    return base + r * 10.0f;
}

int32_t cpuLiftWeight(const int32_t competitor, const int32_t variant) {
    // Unlike the other pickers, the raw difficulty is used here, so an out-of-range value returns
    // NO_LIFT_WEIGHT instead of being clamped.
    const int32_t d = difficulty();
    if (d < 1 || d > CGameWork::MAX_DIFFICULTY || competitor < 0 || competitor > 2 || variant < 0 ||
        variant > 1) {
        return cpu::NO_LIFT_WEIGHT;
    }
    // The generator's low bit picks between the two weights. For example, difficulty 2, variant 0,
    // competitor 1 gives 180 kg, or 185 kg when the bit is 1.
    const int32_t bit = static_cast<int32_t>(getGameRandom() & 1u);
    return bit * LIFT_STEP_KG + LIFT_WEIGHTS[d - 1][variant][competitor] - LIFT_OFFSET_KG;
}

int32_t cpuShootTotal(const int32_t slot) {
    const int32_t d = difficulty();
    if (d < 1 || d > CGameWork::MAX_DIFFICULTY || slot < 0 || slot > 2) {
        return cpu::NO_SHOOT_TOTAL;
    }
    const float r = fraction(getGameRandom());
    // Adding 0.5 before truncating rounds to the nearest whole number. For example, difficulty 4,
    // slot 0, r = 0.3 gives a spread of 3 and a total of 35 + 3 − 5 = 33.
    const int32_t spread = static_cast<int32_t>(r * SHOOT_SPAN[d - 1][slot] + 0.5f);
    return SHOOT_BASE[d - 1][slot] + spread - SHOOT_OFFSET;
}
