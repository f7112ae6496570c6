// The computer athletes' characters: whatever the humans chose (player 1, or both players) and
// however the generator falls, a draw never gives a human's own character, gives each other one
// once before the pool is drawn over again, and in time gives every one of them; the duels'
// opponent is one such draw from the whole roster.
#include "dorvanex/event/CharacterDraw.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/scene/CharacterRoster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <vector>

namespace {

constexpr uint32_t SEEDS = 20;

struct Pool {
    const char* name;
    std::vector<int32_t> characters;
};

// The humans' choices: every character for player 1 alone, every pair for a battle.
std::vector<std::vector<int32_t>> humanChoices() {
    std::vector<std::vector<int32_t>> choices;
    for (const int32_t p1 : ALL_CHARACTERS) {
        choices.push_back({p1});
        for (const int32_t p2 : ALL_CHARACTERS) {
            if (p2 != p1) {
                choices.push_back({p1, p2});
            }
        }
    }
    return choices;
}

TEST(CharacterDraw, NeverAHumansOwnEachOtherOnceARoundAndEveryOneInTime) {
    const Pool pools[] = {
        {"roster", {ALL_CHARACTERS, ALL_CHARACTERS + NR_CHARACTERS}},
        {"an event's list", {0, 1, 3, 5, 7, 6}},
        // Fewer than a field of three: drawn over again.
        {"two", {4, 8}},
    };
    createGameRandom();
    for (const Pool& pool : pools) {
        for (const std::vector<int32_t>& humans : humanChoices()) {
            std::set<int32_t> others(pool.characters.begin(), pool.characters.end());
            for (const int32_t h : humans) {
                others.erase(h);
            }
            if (others.empty()) {
                continue; // a pool without a computer character breaks the draw's contract
            }
            std::set<int32_t> seen;
            for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
                seedGameRandom(seed);
                CharacterDraw draw(pool.characters, humans);
                // Three rounds through the pool.
                for (int round = 0; round < 3; ++round) {
                    std::set<int32_t> drawn;
                    for (size_t i = 0; i < others.size(); ++i) {
                        const int32_t c = draw.draw();
                        EXPECT_EQ(others.count(c), 1u)
                            << pool.name << " humans " << humans[0] << "/" << humans.back()
                            << " seed " << seed << " drew " << c;
                        EXPECT_TRUE(drawn.insert(c).second)
                            << pool.name << " seed " << seed << ": " << c << " twice in a round";
                    }
                    seen.insert(drawn.begin(), drawn.end());
                }
            }
            EXPECT_EQ(seen, others) << pool.name << " humans " << humans[0] << "/" << humans.back();
        }
    }
    deleteGameRandom();
}

// The single-mode duel's opponent: never player 1's own, whichever character player 1 chose,
// and over many draws every one of the other nine.
TEST(CharacterDraw, TheDuelsOpponentIsNeverPlayer1sOwnAndEveryOtherOneInTime) {
    constexpr int DRAWS = 400;
    createGameRandom();
    for (int32_t own = 0; own < static_cast<int32_t>(NR_CHARACTERS); ++own) {
        seedGameRandom(static_cast<uint32_t>(own) + 1);
        std::set<int32_t> drawn;
        for (int i = 0; i < DRAWS; ++i) {
            drawn.insert(drawOpponent(own));
        }
        EXPECT_EQ(drawn.count(own), 0u) << "own " << own;
        EXPECT_EQ(drawn.size(), NR_CHARACTERS - 1) << "own " << own;
        EXPECT_GE(*drawn.begin(), 0) << "own " << own;
        EXPECT_LT(*drawn.rbegin(), static_cast<int32_t>(NR_CHARACTERS)) << "own " << own;
    }
    deleteGameRandom();
}

} // namespace
