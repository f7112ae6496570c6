// InputControl: one player's three buttons turned into one chord per sampling window of a few
// frames: a tap of one button, taps of two within the window, a hold of one, or holds of two.
// At the end of each window the handler of the chord seen runs and a new window begins; a
// window is counted in frames, so it is acted on exactly once, at its end.
// CFencingInputControl: the fencer's variant (window 6): chords become steps, the lunge and
// the parry while the fencer is ready, and stun presses while it is parried back.
// Buttons come from the frame's button snapshot (the press of this frame and the key-repeat
// pulse of a held button). Main thread only.
#pragma once

#include <cstdint>

class CPlayerFencing2;
class EventButtons;

class InputControl {
public:
    // The chords; NONE when nothing was seen (12 is never reached).
    enum Chord : int32_t {
        TAP_2 = 0,
        TAP_1 = 1,
        TAP_0 = 2,
        TAP_1_2 = 3,
        TAP_0_2 = 4,
        TAP_0_1 = 5,
        HOLD_2 = 6,
        HOLD_1 = 7,
        HOLD_0 = 8,
        HOLD_2_1 = 9,
        HOLD_2_0 = 10,
        HOLD_1_0 = 11,
        NONE = 13,
    };
    // One frame of the player's buttons 0 to 2: pressed this frame, key-repeat pulse.
    struct Buttons {
        bool on[3] = {};
        bool repeat[3] = {};
    };

    // window: frames per window (at least 1).
    InputControl(int32_t player, int32_t window);
    virtual ~InputControl() = default;

    // One frame of the player's buttons from the frame's snapshot.
    void update(const EventButtons& buttons);
    // One frame of the given buttons: counts the frame, reads them and dispatches at the
    // window's end.
    void step(const Buttons& buttons);
    void reset();
    // Folds one frame's buttons into the chord, in the recogniser's fixed order.
    void readButtons(const Buttons& buttons);

    int32_t getChord() const { return m_chord; }
    int32_t getCounter() const { return m_counter; }
    int32_t getWindow() const { return m_window; }
    int32_t getPlayer() const { return m_player; }

protected:
    // The chord of an ended window (0 to 11); nothing in the base.
    virtual void onChord(int32_t) {}
    virtual void onBeforeDispatch() {}
    virtual void onAfterDispatch() {}

private:
    void dispatch();

    int32_t m_chord = NONE;
    int32_t m_counter = 0;
    const int32_t m_window;
    const int32_t m_player;
};

class CFencingInputControl : public InputControl {
public:
    static constexpr int32_t WINDOW = 6;

    // fencer: the one the chords move (null: they move no one); it outlives the recogniser.
    CFencingInputControl(int32_t player, CPlayerFencing2* fencer);

protected:
    void onChord(int32_t chord) override;

private:
    CPlayerFencing2* const m_pFencer;
};
