// HudShowing: where a heads-up's board that comes in, holds and goes out stands, and how long
// it has held. The heads-up steps it at the start of its update and plays the part it answers;
// its director only shows the board (with the hold's length), may cut the hold short, and asks
// whether it has gone. The update of the frame the board was shown in plays the entrance from
// its start, so the hold can begin from the next update on at the earliest; the hold's time
// counts from the update after it began, as a director's state timer does from its state's
// first frame. Main thread only.
#pragma once

#include <cstdint>

class HudShowing {
public:
    enum class Part : uint8_t { NONE, IN, HOLD, OUT };

    // The board comes in; it holds holdMs once in.
    void show(const float holdMs) {
        m_part = Part::IN;
        m_holdMs = holdMs;
        m_held = 0.0f;
        m_stepped = false;
        m_skipped = false;
    }
    // A player cut the hold short: the board goes out with the next step that holds.
    void skip() { m_skipped = true; }
    // dt in ms; entranceEnded: the entrance's layer has played. The part to start now (HOLD or
    // OUT), NONE when the board stays as it is.
    Part step(const float dt, const bool entranceEnded) {
        switch (m_part) {
        case Part::IN:
            if (!m_stepped) {
                m_stepped = true;
            } else if (entranceEnded) {
                m_part = Part::HOLD;
                return Part::HOLD;
            }
            break;
        case Part::HOLD:
            m_held += dt;
            if (m_skipped || m_held >= m_holdMs) {
                m_part = Part::OUT;
                return Part::OUT;
            }
            break;
        case Part::NONE:
        case Part::OUT:
            break;
        }
        return Part::NONE;
    }
    // The same, running hold() or out() for the part that starts.
    template <typename Hold, typename Out>
    void step(const float dt, const bool entranceEnded, Hold&& hold, Out&& out) {
        const Part started = step(dt, entranceEnded);
        if (started == Part::HOLD) {
            hold();
        } else if (started == Part::OUT) {
            out();
        }
    }
    Part part() const { return m_part; }
    // The board has come in (entranceEnded as for step): it holds from the next step on.
    bool isEntranceEnded(const bool entranceEnded) const {
        return m_part == Part::HOLD || (m_part == Part::IN && entranceEnded);
    }
    // The board has gone (exitEnded: the exit's layer has played).
    bool isEnded(const bool exitEnded) const { return m_part == Part::OUT && exitEnded; }

private:
    Part m_part = Part::NONE;
    float m_holdMs = 0.0f;
    float m_held = 0.0f;
    bool m_stepped = false;
    bool m_skipped = false;
};
