// The computer's character in single mode: never player 1's own, whichever character player 1
// chose, and over many draws every one of the other nine.
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/events/arena/common/CArenaDirector.h"
#include "dorvanex/scene/CharacterRoster.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The arena's draw, reached without making an event.
struct Draw : CArenaDirector {
    using CArenaDirector::drawOpponent;
};

TEST(ArenaOpponent, NeverPlayer1sOwnCharacterAndEveryOtherOneInTime) {
    constexpr int DRAWS = 400;
    createGameRandom();
    for (int32_t own = 0; own < static_cast<int32_t>(NR_CHARACTERS); ++own) {
        seedGameRandom(static_cast<uint32_t>(own) + 1);
        std::set<int32_t> drawn;
        for (int i = 0; i < DRAWS; ++i) {
            drawn.insert(Draw::drawOpponent(own));
        }
        EXPECT_EQ(drawn.count(own), 0u) << "own " << own;
        EXPECT_EQ(drawn.size(), NR_CHARACTERS - 1) << "own " << own;
        EXPECT_GE(*drawn.begin(), 0) << "own " << own;
        EXPECT_LT(*drawn.rbegin(), static_cast<int32_t>(NR_CHARACTERS)) << "own " << own;
    }
    deleteGameRandom();
}

} // namespace
