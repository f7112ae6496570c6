// The sprint races' pick of the computer runners.
#include "dorvanex/events/track/common/TrackRunners.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CharacterDraw.h"

#include <utility>

namespace track_runners {

namespace {

// Level offsets by difficulty 1 to 4.
constexpr int32_t DIFFICULTY_LEVEL[4] = {6, 4, 2, 0};

} // namespace

ComputerRunners pickComputerRunners(const int32_t player1Character, const int32_t* const pool,
                                    const uint32_t poolSize, const int32_t redrawCharacter,
                                    const int32_t difficulty, const bool zeroOtherDifficulty,
                                    const MakeRunner& make) {
    ComputerRunners picked;
    // A random order of 0, 1, 2, then the levels by difficulty.
    int32_t order[NR_COMPUTER_RUNNERS] = {0, 1, 2};
    // A shuffle: k 0 swaps slot 2 with one of 0 to 2, k 1 swaps slot 1 with 0 or 1, and k 2 swaps
    // slot 0 with itself. Each order of 0, 1, 2 comes out.
    for (int32_t k = 0; k < 3; ++k) {
        const auto j = static_cast<int32_t>(getGameRandom() % static_cast<uint32_t>(3 - k));
        std::swap(order[2 - k], order[j]);
    }
    const bool known = difficulty >= 1 && difficulty <= 4;
    const int32_t offset = known ? DIFFICULTY_LEVEL[difficulty - 1] : 0;
    for (uint32_t i = 0; i < NR_COMPUTER_RUNNERS; ++i) {
        // The distinct order values keep the levels distinct. For example, order {2, 0, 1},
        // difficulty 2 (offset 4) and random bits 1, 0, 1 give levels 9, 4, 7. The random bits are
        // drawn even when the levels are then zeroed.
        picked.levels[i] = 2 * order[i] + static_cast<int32_t>(getGameRandom() % 2) + offset;
        if (!known && zeroOtherDifficulty) {
            picked.levels[i] = 0;
        }
    }
    // A strict comparison keeps the lower index on a tie, so all-zero levels leave runner 0 as the
    // strongest.
    for (int32_t i = 1; i < 3; ++i) {
        if (picked.levels[i] > picked.levels[picked.strongest]) {
            picked.strongest = i;
        }
    }
    // The strongest never runs outermost: it trades levels with the first or second runner.
    if (picked.strongest == 2) {
        const auto other = static_cast<int32_t>(getGameRandom() % 2);
        std::swap(picked.levels[2], picked.levels[other]);
        picked.strongest = other;
    }
    CharacterDraw draw({pool, poolSize}, {&player1Character, 1});
    for (uint32_t i = 0; i < NR_COMPUTER_RUNNERS; ++i) {
        int32_t character = draw.draw();
        if (i == 2 && character == redrawCharacter) {
            character = draw.draw();
        }
        picked.characters[i] = character;
        // make runs before later characters are drawn, so picked.characters for runners after i
        // still hold 0.
        make(i, picked);
    }
    return picked;
}

} // namespace track_runners
