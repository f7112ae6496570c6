// CEventPlayer<State, Base>: the way every athlete keeps its states. It puts an
// EventStateMachine<State> over the athlete base (CPlayerBase, or a shared base over it such as
// the sprint runner) and gives every athlete the same accessors: getState() answers the state,
// setState(State) changes it, getStates() gives the machine (name, previous state, time).
// The machine's table (names and time limits) is the event's, in its constants header; the
// athlete's entry action is enterState(State), run when setState changes the state. An athlete
// whose rule for a change differs (a state entered again, a change refused while an action
// runs) overrides setState and uses the machine's set(), reenter() or follow() for it. The event
// base advances the machine's time once a frame, so an athlete's wait reads states().time()
// (a wait that starts again within a state sets the state it is in). Main thread only.
#pragma once

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/EventStateMachine.h"

#include <span>
#include <utility>

template <typename State, typename Base = CPlayerBase> class CEventPlayer : public Base {
public:
    using Row = EventStateRow<State>;

    // table: the athlete's state rows; initial: its state before anything is set; args: the
    // base's own arguments.
    template <typename... Args>
    CEventPlayer(const std::span<const Row> table, const State initial, Args&&... args)
        : Base(std::forward<Args>(args)...),
          m_state(table, initial, [this](const State s) { enterState(s); }) {}

    State getState() const { return m_state.get(); }
    // The timer starts again; a new state runs the entry action.
    virtual void setState(const State state) { m_state.set(state); }
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    EventStateClock* stateClock() override { return &m_state; }

protected:
    // The athlete's entry action; nothing by default.
    virtual void enterState(State) {}
    EventStateMachine<State>& states() { return m_state; }
    const EventStateMachine<State>& states() const { return m_state; }

private:
    EventStateMachine<State> m_state;
};
