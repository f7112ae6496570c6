#include "dorvanex/event/CharacterDraw.h"

#include "zq/zq.h"

#include <algorithm>

CharacterDraw::CharacterDraw(const std::span<const int32_t> pool,
                             const std::span<const int32_t> humans)
    : m_bag(pool.data(), static_cast<uint32_t>(pool.size())) {
    ZQ_ASSERT(humans.size() <= MAX_HUMANS, "more humans than players");
    for (const int32_t human : humans.first(std::min<size_t>(humans.size(), MAX_HUMANS))) {
        m_humans[m_nrHumans++] = human;
    }
    removeHumans();
    ZQ_ASSERT(m_bag.getCount() > 0, "the pool holds no character a computer athlete may play");
}

int32_t CharacterDraw::draw() {
    if (m_bag.getCount() == 0) {
        m_bag.fill();
        removeHumans();
    }
    return m_bag.draw();
}

void CharacterDraw::removeHumans() {
    for (uint32_t h = 0; h < m_nrHumans; ++h) {
        // Every entry of a human's character goes (a pool may name one twice).
        uint32_t before = 0;
        do {
            before = m_bag.getCount();
            m_bag.remove(m_humans[h]);
        } while (m_bag.getCount() < before);
    }
}
