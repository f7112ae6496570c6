// CharacterDraw: the characters of computer athletes, drawn at random from a pool (the whole
// roster or an event's own order of characters), never a human player's own and never one drawn
// before in the same round. Every try takes one number from the game's generator
// (getGameRandom) and picks by it a position among the characters still in the draw (value
// modulo their count); a try that hits a character that does not fit is drawn again, and after
// MAX_REDRAWS such tries the first fitting position is taken, so a draw always returns and a
// seeded game draws the same field. The events differ only in how the list of characters still
// in the draw is kept (Keep). Main thread only.
#pragma once

#include <cstdint>
#include <span>

class CharacterDraw {
public:
    static constexpr uint32_t MAX_HUMANS = 2;
    static constexpr uint32_t MAX_POOL = 16;
    // Tries that may miss before a draw takes the first fitting position instead.
    static constexpr uint32_t MAX_REDRAWS = 64;

    // How the list of characters still in the draw is kept.
    enum class Keep {
        // The humans' and the drawn characters leave the list, the rest keep their order, so no
        // try misses; a list drawn out is filled again (the sprint races, the duels).
        Bag,
        // A partial shuffle: a drawn character trades places with the last of the list, which
        // shrinks by one; a try that hits a human's character is drawn again (clay shooting,
        // weight lifting).
        Shuffle,
        // The list stays in the pool's order and a draw is asked for positions of it (drawAt);
        // a try that hits a human's or a drawn character is drawn again (the field events'
        // rivals).
        InPlace,
    };

    // pool: the characters to draw from, each named once, at most MAX_POOL, which outlive the
    // draw; humans: the characters of the human players (one or two), kept out. The pool must
    // hold a character no human plays.
    CharacterDraw(std::span<const int32_t> pool, std::span<const int32_t> humans,
                  Keep keep = Keep::Bag);

    // A character from the whole list. Once no character of the list fits, a new round starts
    // with the whole pool.
    int32_t draw();
    // A character from positions first to last (first <= last, inside the pool) of the list,
    // for Keep::InPlace; when none of them fits, the first fitting one of the list.
    int32_t drawAt(uint32_t first, uint32_t last);

private:
    bool fits(int32_t character) const;
    // The first position from first up to end whose character fits; end when none does.
    uint32_t firstFitting(uint32_t first, uint32_t end) const;
    // A new round with the whole pool once no character of the list fits.
    void startRoundWhenDrawnOut();
    void startRound();
    int32_t take(uint32_t position);

    std::span<const int32_t> m_pool;
    Keep m_keep = Keep::Bag;
    int32_t m_list[MAX_POOL] = {};
    uint32_t m_count = 0;
    int32_t m_humans[MAX_HUMANS] = {};
    uint32_t m_nrHumans = 0;
    int32_t m_drawn[MAX_POOL] = {};
    uint32_t m_nrDrawn = 0;
};
