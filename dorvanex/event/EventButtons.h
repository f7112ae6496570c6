// EventButtons: both players' three game buttons, read once a frame. The event base samples them
// right before the event's updateGame, so that every state and athlete of that frame sees the same
// presses: the went-on and went-off edges, the held buttons and the repeats, from the device or
// from a replayed recording alike (the input manager answers both). Main thread only.
#pragma once

#include <cstdint>

class EventButtons {
public:
    static constexpr uint32_t NR_PLAYERS = 2;
    static constexpr uint32_t NR_BUTTONS = 3;

    // Takes this frame's edges, held buttons and repeats of both players from the input manager.
    void read();
    void clear();
    // The button went on this frame; false for a player or button out of range.
    bool isOn(uint32_t player, uint32_t button) const;
    // The button went off this frame.
    bool isOff(uint32_t player, uint32_t button) const;
    // The button is down.
    bool isHeld(uint32_t player, uint32_t button) const;
    // The button's repeat fired this frame (held past the repeat delay, then at its rate).
    bool isRepeat(uint32_t player, uint32_t button) const;
    // Any button of the first `players` players (1 or 2) went on.
    bool any(uint32_t players) const;
    // Any button of one player went on.
    bool anyOf(uint32_t player) const;

private:
    bool m_on[NR_PLAYERS][NR_BUTTONS] = {};
    bool m_off[NR_PLAYERS][NR_BUTTONS] = {};
    bool m_held[NR_PLAYERS][NR_BUTTONS] = {};
    bool m_repeat[NR_PLAYERS][NR_BUTTONS] = {};
};
