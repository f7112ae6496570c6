// Both players' three game buttons, read once a frame: the track events sample the went-on
// edges at the top of their update so that every state and athlete of that frame sees the
// same presses.
#pragma once

#include <cstdint>

class TrackButtons {
public:
    static constexpr uint32_t NR_PLAYERS = 2;
    static constexpr uint32_t NR_BUTTONS = 3;

    // Takes this frame's went-on edges of both players from the input manager.
    void read();
    void clear();
    // False for a player or button out of range.
    bool isOn(uint32_t player, uint32_t button) const;
    // Any button of the first `players` players (1 or 2).
    bool any(uint32_t players) const;

private:
    bool m_on[NR_PLAYERS][NR_BUTTONS] = {};
};
