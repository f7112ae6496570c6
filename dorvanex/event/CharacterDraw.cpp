/*
 * Draws rival characters from a fixed pool, using a list of positions, the characters drawn this
 * round and the humans' characters, which fits checks. Each draw first starts a new round when
 * nothing fits, then tries random positions and finally the first fitting one. take records the
 * character and then shrinks or keeps the list according to Keep.
 */
#include "dorvanex/event/CharacterDraw.h"

#include "dorvanex/core/input/GameRandom.h"
#include "zq/zq.h"

#include <algorithm>
#include <utility>

CharacterDraw::CharacterDraw(const std::span<const int32_t> pool,
                             const std::span<const int32_t> humans, const Keep keep)
    : m_pool(pool.first(std::min<size_t>(pool.size(), MAX_POOL))), m_keep(keep) {
    ZQ_ASSERT(pool.size() <= MAX_POOL, "a pool larger than the draw holds");
    ZQ_ASSERT(humans.size() <= MAX_HUMANS, "more humans than players");
    for (const int32_t human : humans.first(std::min<size_t>(humans.size(), MAX_HUMANS))) {
        m_humans[m_nrHumans++] = human;
    }
    startRound();
    ZQ_ASSERT(firstFitting(0, m_count) < m_count,
              "the pool holds no character a computer athlete may play");
}

int32_t CharacterDraw::draw() {
    startRoundWhenDrawnOut();
    return drawAt(0, m_count - 1);
}

int32_t CharacterDraw::drawAt(const uint32_t first, const uint32_t last) {
    startRoundWhenDrawnOut();
    ZQ_ASSERT(first <= last && last < m_count, "positions outside the draw's list");
    const uint32_t span = last - first + 1;
    for (uint32_t tries = 0; tries < MAX_REDRAWS; ++tries) {
        // With first 2 and last 5 the span is 4, so a random value of 9 picks position 2 + 9 % 4 =
        // 3.
        const uint32_t position = first + getGameRandom() % span;
        if (fits(m_list[position])) {
            return take(position);
        }
    }
    const uint32_t inRange = firstFitting(first, last + 1);
    // After the tries: the first fitting position in range, else the first fitting one anywhere.
    return take(inRange <= last ? inRange : firstFitting(0, m_count));
}

bool CharacterDraw::fits(const int32_t character) const {
    const int32_t* const humansEnd = m_humans + m_nrHumans;
    const int32_t* const drawnEnd = m_drawn + m_nrDrawn;
    return std::find(m_humans, humansEnd, character) == humansEnd &&
           std::find(m_drawn, drawnEnd, character) == drawnEnd;
}

uint32_t CharacterDraw::firstFitting(const uint32_t first, const uint32_t end) const {
    for (uint32_t position = first; position < end && position < m_count; ++position) {
        if (fits(m_list[position])) {
            return position;
        }
    }
    return end;
}

void CharacterDraw::startRoundWhenDrawnOut() {
    if (firstFitting(0, m_count) == m_count) {
        startRound();
    }
}

void CharacterDraw::startRound() {
    m_count = 0;
    // Clearing the drawn list lets the last round's characters fit again.
    m_nrDrawn = 0;
    for (const int32_t character : m_pool) {
        // A bag holds no human's character at all; the other lists miss one when it is drawn.
        if (m_keep != Keep::Bag || fits(character)) {
            m_list[m_count++] = character;
        }
    }
}

int32_t CharacterDraw::take(const uint32_t position) {
    ZQ_ASSERT(position < m_count, "no character fits the draw");
    const int32_t character = m_list[position];
    m_drawn[m_nrDrawn++] = character;
    switch (m_keep) {
    case Keep::Bag:
        // Shifting keeps the pool's order for the rest.
        std::move(m_list + position + 1, m_list + m_count, m_list + position);
        --m_count;
        break;
    case Keep::Shuffle:
        std::swap(m_list[position], m_list[m_count - 1]);
        --m_count;
        break;
    case Keep::InPlace:
        // The character stays in the list, and m_drawn alone keeps it from being drawn again this
        // round.
        break;
    }
    return character;
}
