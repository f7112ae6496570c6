// The sprint races' computer field: its three characters are never player 1's own nor each
// other's, whichever character player 1 chose and however the generator falls.
#include "dorvanex/events/track/common/TrackRunners.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/scene/CharacterRoster.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace {

TEST(TrackRunners, TheFieldNeverHoldsPlayer1sCharacterNorTheSameOneTwice) {
    constexpr int32_t POOL[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    static_assert(std::size(POOL) == NR_CHARACTERS);
    constexpr uint32_t SEEDS = 60;
    // No redraw (-1) and the redraw of a character the races use.
    constexpr int32_t REDRAWS[] = {-1, 5};
    createGameRandom();
    for (const int32_t redraw : REDRAWS) {
        for (int32_t own = 0; own < static_cast<int32_t>(NR_CHARACTERS); ++own) {
            std::set<int32_t> seen;
            for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
                seedGameRandom(seed);
                uint32_t made = 0;
                const track_runners::ComputerRunners picked = track_runners::pickComputerRunners(
                    own, POOL, NR_CHARACTERS, redraw, 2, true,
                    [&made](uint32_t, const track_runners::ComputerRunners&) { ++made; });
                EXPECT_EQ(made, track_runners::NR_COMPUTER_RUNNERS);
                const std::set<int32_t> field(std::begin(picked.characters),
                                              std::end(picked.characters));
                EXPECT_EQ(field.size(), track_runners::NR_COMPUTER_RUNNERS)
                    << "own " << own << " seed " << seed;
                EXPECT_EQ(field.count(own), 0u) << "own " << own << " seed " << seed;
                seen.insert(field.begin(), field.end());
            }
            // Over the seeds the field draws on all the others.
            EXPECT_EQ(seen.size(), NR_CHARACTERS - 1) << "own " << own << " redraw " << redraw;
        }
    }
    deleteGameRandom();
}

// A pool that holds fewer characters than the field besides player 1's is drawn over again: no
// runner is left without a character nor given player 1's.
TEST(TrackRunners, ASmallPoolNeverGivesPlayer1sCharacter) {
    constexpr int32_t POOL[] = {0, 5, 6};
    createGameRandom();
    for (const int32_t own : POOL) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            seedGameRandom(seed);
            const track_runners::ComputerRunners picked = track_runners::pickComputerRunners(
                own, POOL, static_cast<uint32_t>(std::size(POOL)), -1, 2, true,
                [](uint32_t, const track_runners::ComputerRunners&) {});
            for (const int32_t c : picked.characters) {
                EXPECT_NE(c, own) << "seed " << seed;
                EXPECT_TRUE(c == POOL[0] || c == POOL[1] || c == POOL[2]) << "seed " << seed;
            }
        }
    }
    deleteGameRandom();
}

} // namespace
