// The three computer runners of a single-mode sprint race (100 m, 110 m): levels from a random
// order and the difficulty, the strongest moved off the outer lane, and characters drawn from
// the event's pool without player 1's (CharacterDraw). Draws from the game's generator in a
// fixed order (the order, the levels, the swap, the characters), so a seeded race picks the same
// field.
#pragma once

#include <cstdint>
#include <functional>

namespace track_runners {

constexpr uint32_t NR_COMPUTER_RUNNERS = 3;
// The character the third runner draws once more, in both races.
constexpr int32_t REDRAW_CHARACTER = 5;

struct ComputerRunners {
    int32_t levels[NR_COMPUTER_RUNNERS] = {};
    int32_t characters[NR_COMPUTER_RUNNERS] = {};
    // Index 0 to 2 of the strongest (never 2).
    int32_t strongest = 0;
};

// Level = 2 n + (random mod 2) + the offset of difficulty 1 to 4 (6, 4, 2, 0; 0 for another
// difficulty, where zeroOtherDifficulty makes every level 0). The third runner draws once more
// when it draws redrawCharacter. The pool, less player 1's character, holds at least one other;
// a pool drawn out is drawn over again, so no runner is ever player 1's character. make(i,
// picked) makes runner i (0 to 2) right after its character is drawn.
using MakeRunner = std::function<void(uint32_t i, const ComputerRunners& picked)>;
ComputerRunners pickComputerRunners(int32_t player1Character, const int32_t* pool,
                                    uint32_t poolSize, int32_t redrawCharacter, int32_t difficulty,
                                    bool zeroOtherDifficulty, const MakeRunner& make);

} // namespace track_runners
