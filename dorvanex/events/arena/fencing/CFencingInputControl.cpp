/*
 * Turns one fencer's three buttons into a single chord per window of frames and hands that chord
 * to the fencer. Each frame, update copies this player's on and repeat flags from the shared
 * buttons, and step folds them into m_chord. When the frame counter reaches the window, dispatch
 * passes the chord to onChord between the two hooks. reset then clears both the chord and the
 * counter, so the next window starts from NONE. CFencingInputControl maps the chord to a move for
 * a ready fencer, or to recovery presses for a stunned one.
 */
#include "dorvanex/events/arena/fencing/CFencingInputControl.h"

#include "dorvanex/event/EventButtons.h"
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"

#include <algorithm>

// A window below one is raised to one, so that case dispatches at the first frame after each
// reset.
InputControl::InputControl(const int32_t player, const int32_t window)
    : m_window(std::max(window, 1)), m_player(player) {}

void InputControl::update(const EventButtons& buttons) {
    Buttons own;
    for (uint32_t b = 0; b < 3; ++b) {
        const auto p = static_cast<uint32_t>(m_player);
        own.on[b] = buttons.isOn(p, b);
        own.repeat[b] = buttons.isRepeat(p, b);
    }
    step(own);
}

void InputControl::step(const Buttons& buttons) {
    ++m_counter;
    readButtons(buttons);
    // Equality suffices because reset clears the counter at each dispatch, so the counter only
    // climbs up to the window.
    if (m_counter == m_window) {
        onBeforeDispatch();
        dispatch();
        onAfterDispatch();
    }
}

void InputControl::reset() {
    m_chord = NONE;
    m_counter = 0;
}

void InputControl::dispatch() {
    // Only chords from TAP_2 to HOLD_1_0 in the enum's order reach the fencer. NONE and other
    // values are dropped, but the window is still reset.
    if (m_chord >= TAP_2 && m_chord <= HOLD_1_0) {
        onChord(m_chord);
    }
    reset();
}

void InputControl::readButtons(const Buttons& b) {
    // A press after a hold (or with nothing yet) starts a tap; a second, different press in
    // the window makes a two-button tap; the same button twice changes nothing.
    const bool heldOrNone = m_chord >= HOLD_2 && m_chord <= NONE;
    if (b.on[1]) {
        if (m_chord == TAP_2) {
            m_chord = TAP_1_2;
        } else if (m_chord == TAP_0) {
            m_chord = TAP_0_1;
        } else if (heldOrNone) {
            m_chord = TAP_1;
        }
    }
    // The held-or-none test is taken again before each button, so a tap set earlier in the same
    // frame counts: buttons 1 and 2 pressed together give TAP_1, then TAP_1_2.
    const bool heldOrNone2 = m_chord >= HOLD_2 && m_chord <= NONE;
    if (b.on[2]) {
        if (m_chord == TAP_1) {
            m_chord = TAP_1_2;
        } else if (m_chord == TAP_0) {
            m_chord = TAP_0_2;
        } else if (heldOrNone2) {
            m_chord = TAP_2;
        }
    }
    const bool heldOrNone0 = m_chord >= HOLD_2 && m_chord <= NONE;
    if (b.on[0]) {
        if (m_chord == TAP_1) {
            m_chord = TAP_0_1;
        } else if (m_chord == TAP_2) {
            m_chord = TAP_0_2;
        } else if (heldOrNone0) {
            m_chord = TAP_0;
        }
    }
    // Holds: the repeat pulse of a held button joins a hold or starts one.
    if (b.repeat[2]) {
        // A hold never replaces a tap or a two-button hold; those chords stay as they are.
        m_chord = m_chord == HOLD_0   ? HOLD_2_0
                  : m_chord == HOLD_1 ? HOLD_2_1
                  : m_chord == NONE   ? HOLD_2
                                      : m_chord;
    }
    if (b.repeat[0]) {
        m_chord = m_chord == HOLD_2   ? HOLD_2_0
                  : m_chord == HOLD_1 ? HOLD_1_0
                  : m_chord == NONE   ? HOLD_0
                                      : m_chord;
    }
    if (b.repeat[1]) {
        m_chord = m_chord == HOLD_2   ? HOLD_2_1
                  : m_chord == HOLD_0 ? HOLD_1_0
                  : m_chord == NONE   ? HOLD_1
                                      : m_chord;
    }
}

CFencingInputControl::CFencingInputControl(const int32_t player, CPlayerFencing2* const fencer)
    : InputControl(player, WINDOW), m_pFencer(fencer) {}

void CFencingInputControl::onChord(const int32_t chord) {
    using State = CPlayerFencing2::State;
    CPlayerFencing2* const fencer = m_pFencer;
    if (fencer == nullptr) {
        return;
    }
    // A ready fencer turns the chord into a move. Chords not listed, such as TAP_1_2 or two-button
    // holds, do nothing.
    if (fencer->isReady()) {
        switch (chord) {
        case TAP_2:
        case HOLD_2:
            fencer->setState(State::STEP_MINUS);
            break;
        case TAP_1:
            fencer->setState(State::ATTACK_WIND_UP);
            break;
        case TAP_0:
        case HOLD_0:
            fencer->setState(State::STEP_PLUS);
            break;
        case TAP_0_2:
            fencer->setState(State::PARRY_START);
            break;
        default:
            break;
        }
        return;
    }
    // A stunned fencer counts presses toward recovery, and the two-button tap counts as two.
    if (fencer->getState() == State::STUNNED) {
        switch (chord) {
        case TAP_2:
        case TAP_0:
            fencer->addStunPresses(1);
            break;
        case TAP_0_2:
            fencer->addStunPresses(2);
            break;
        default:
            break;
        }
    }
}
