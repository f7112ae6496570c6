// Both players' three game buttons, read once a frame.
#include "dorvanex/event/EventButtons.h"

#include "dorvanex/core/input/CInputManager.h"

// Fills all four flag tables for both players in one pass, so every query until the next read sees
// the same frame.
void EventButtons::read() {
    const CInputManager* const input = CInputManager::getInstance();
    for (uint32_t p = 0; p < NR_PLAYERS; ++p) {
        for (uint32_t b = 0; b < NR_BUTTONS; ++b) {
            m_on[p][b] = isPlayerButtonOn(p, b);
            m_off[p][b] = isPlayerButtonOff(p, b);
            // Held state is asked of the input manager directly and reads false when there is no
            // manager. The edge and repeat flags come from the player-button helpers.
            m_held[p][b] = input != nullptr && input->getButton(p, b);
            m_repeat[p][b] = isPlayerButtonRepeat(p, b);
        }
    }
}

// Assigning a default-constructed object sets every flag back to false through the member
// initializers.
void EventButtons::clear() {
    *this = EventButtons();
}

bool EventButtons::isOn(const uint32_t player, const uint32_t button) const {
    return player < NR_PLAYERS && button < NR_BUTTONS && m_on[player][button];
}

bool EventButtons::isOff(const uint32_t player, const uint32_t button) const {
    return player < NR_PLAYERS && button < NR_BUTTONS && m_off[player][button];
}

bool EventButtons::isHeld(const uint32_t player, const uint32_t button) const {
    return player < NR_PLAYERS && button < NR_BUTTONS && m_held[player][button];
}

bool EventButtons::isRepeat(const uint32_t player, const uint32_t button) const {
    return player < NR_PLAYERS && button < NR_BUTTONS && m_repeat[player][button];
}

// Only went-on edges count here; held or repeating buttons do not.
bool EventButtons::anyOf(const uint32_t player) const {
    if (player >= NR_PLAYERS) {
        return false;
    }
    for (uint32_t b = 0; b < NR_BUTTONS; ++b) {
        if (m_on[player][b]) {
            return true;
        }
    }
    return false;
}

bool EventButtons::any(const uint32_t players) const {
    // The loop stops at NR_PLAYERS, so a count above 2 is treated as 2, and a count of 0 returns
    // false.
    for (uint32_t p = 0; p < players && p < NR_PLAYERS; ++p) {
        if (anyOf(p)) {
            return true;
        }
    }
    return false;
}
