// CharacterDraw: the characters of computer athletes, drawn at random without repetition from a
// pool (the whole roster or an event's own list), never a human player's own. Each draw takes
// one number from the game's generator (getGameRandom) and picks by it in the pool's order less
// the characters taken, so a seeded game draws the same field. Main thread only.
#pragma once

#include "dorvanex/core/sound/CShuffleBag.h"

#include <cstdint>
#include <span>

class CharacterDraw {
public:
    static constexpr uint32_t MAX_HUMANS = 2;

    // pool: the characters to draw from, which outlive the draw; humans: the characters of the
    // human players (one or two), kept out. The pool must hold a character no human plays.
    CharacterDraw(std::span<const int32_t> pool, std::span<const int32_t> humans);

    // A character of the pool that no human plays and that has not been drawn yet; once every
    // one has been drawn, the pool is drawn over again.
    int32_t draw();

private:
    void removeHumans();

    CShuffleBag m_bag;
    int32_t m_humans[MAX_HUMANS] = {};
    uint32_t m_nrHumans = 0;
};
