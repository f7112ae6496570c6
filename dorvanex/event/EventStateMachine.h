// EventStateMachine: the one state machine every event director (and an athlete that keeps
// states of its own) runs. It holds the state, the one before it and the time spent in it;
// set() starts the timer again and, when the state changes, runs the owner's entry action.
// Each state has a row in a table kept in the event's constants header: its name (logged, and
// stored in the golden files) and its time limit, in the unit the owner advances the timer in
// (the constants header names it; 0 means no limit). An event director hands its machine's
// clock to the event base, which advances it once a frame (CGameDirector::runStateTimer); a
// state's handler asks isFirstFrame() for the frame it was entered on, and an athlete whose state
// its director set before the athlete's step asks isSetThisFrame() to count that frame. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

// The time spent in the state, the part of every state machine the event base steps once a
// frame, whatever the machine's state type.
class EventStateClock {
public:
    void advance(const float step) {
        m_time += step;
        ++m_steps;
    }
    float time() const { return m_time; }
    void setTime(const float time) { m_time = time; }
    // The state's first frame: the timer has been advanced once since it started again (the
    // event base advances it right before updateGame, so the state's handler asks after that).
    bool isFirstFrame() const { return m_steps == 1; }
    // The state was (re)started in this frame, after the base advanced the timer: its time does
    // not count this frame yet. An athlete whose state the director set before the athlete's step
    // counts the frame with setTime(dt) while this holds.
    bool isSetThisFrame() const { return m_steps == 0; }

protected:
    void restart() {
        m_time = 0.0f;
        m_steps = 0;
    }

    float m_time = 0.0f;
    uint32_t m_steps = 0;
};

template <typename State> struct EventStateRow {
    State state;
    const char16_t* name;
    float limit;
};

template <typename State> class EventStateMachine : public EventStateClock {
public:
    using Row = EventStateRow<State>;

    // entry: the owner's entry action, run when set() changes the state (may be empty).
    EventStateMachine(const std::span<const Row> table, const State initial,
                      std::function<void(State)> entry = {})
        : m_table(table), m_state(initial), m_previous(initial), m_entry(std::move(entry)) {}

    // The timer starts again; a new state is entered (the previous one kept, the entry action
    // run). Setting the state it is in only starts the timer again.
    void set(const State state) {
        restart();
        if (state == m_state) {
            return;
        }
        m_previous = m_state;
        m_state = state;
        enter();
    }
    // Enters the state even when it is the current one (entry action run again).
    void reenter(const State state) {
        restart();
        m_previous = m_state;
        m_state = state;
        enter();
    }
    // Moves to a state without its entry action, the previous one kept: for an owner whose
    // action has already played into the state (an animation that looped on by itself).
    void follow(const State state) {
        restart();
        m_previous = m_state;
        m_state = state;
    }
    // Puts the machine back to a state without its entry action (a new round, a reset).
    void reset(const State state) {
        restart();
        m_state = state;
        m_previous = state;
    }

    State get() const { return m_state; }
    State previous() const { return m_previous; }
    bool is(const State state) const { return m_state == state; }
    // The current state's limit from the table (0 without a row or a limit).
    float limit() const { return limitOf(m_state); }
    float limitOf(const State state) const {
        const Row* const row = find(state);
        return row != nullptr ? row->limit : 0.0f;
    }
    // The time is at or past a limit the state has.
    bool isTimedOut() const {
        const float l = limit();
        return l > 0.0f && m_time >= l;
    }

    // The state's name from the table; "" for a state without a row.
    const char16_t* name(const State state) const {
        const Row* const row = find(state);
        return row != nullptr && row->name != nullptr ? row->name : u"";
    }
    const char16_t* name() const { return name(m_state); }
    // The state of a name ("" and unknown names: false).
    bool fromName(const char16_t* const text, State& out) const {
        // A state left without a name is found by no name.
        if (text == nullptr || *text == u'\0') {
            return false;
        }
        for (const Row& row : m_table) {
            if (row.name != nullptr && equal(row.name, text)) {
                out = row.state;
                return true;
            }
        }
        return false;
    }
    std::span<const Row> table() const { return m_table; }

private:
    const Row* find(const State state) const {
        for (const Row& row : m_table) {
            if (row.state == state) {
                return &row;
            }
        }
        return nullptr;
    }
    static bool equal(const char16_t* a, const char16_t* b) {
        while (*a != u'\0' && *a == *b) {
            ++a;
            ++b;
        }
        return *a == *b;
    }
    void enter() {
        if (m_entry) {
            m_entry(m_state);
        }
    }

    std::span<const Row> m_table;
    State m_state;
    State m_previous;
    std::function<void(State)> m_entry;
};
