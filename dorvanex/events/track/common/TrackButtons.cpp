// Both players' three game buttons, read once a frame.
#include "dorvanex/events/track/common/TrackButtons.h"

#include "dorvanex/core/input/CInputManager.h"

void TrackButtons::read() {
    for (uint32_t p = 0; p < NR_PLAYERS; ++p) {
        for (uint32_t b = 0; b < NR_BUTTONS; ++b) {
            // Every entry is overwritten each frame, so a press lasts only until the next read.
            m_on[p][b] = isPlayerButtonOn(p, b);
        }
    }
}

void TrackButtons::clear() {
    *this = TrackButtons();
}

bool TrackButtons::isOn(const uint32_t player, const uint32_t button) const {
    return player < NR_PLAYERS && button < NR_BUTTONS && m_on[player][button];
}

bool TrackButtons::any(const uint32_t players) const {
    // The count is capped at NR_PLAYERS, so any(0) is false and any(5) checks both players.
    for (uint32_t p = 0; p < players && p < NR_PLAYERS; ++p) {
        for (uint32_t b = 0; b < NR_BUTTONS; ++b) {
            if (m_on[p][b]) {
                return true;
            }
        }
    }
    return false;
}
