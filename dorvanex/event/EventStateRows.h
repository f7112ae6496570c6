// EventStateRows: an event's state enumeration and its EventStateRow table made from one list,
// so that each state is written once. The list is a macro of rows, one a line,
//     #define JAVELIN_THROW_STATES(ROW) ROW(WAIT, 0, u"WAIT", 0.0f) ROW(RUN_UP, 3, ...) ...
// each row the enumerator, its value (the number the state is stored and logged with), its
// name (nullptr: none) and its time limit (0: none); the constants header then makes both:
//     enum class ThrowState : int32_t { JAVELIN_THROW_STATES(EVENT_STATE_ENUMERATOR) };
//     inline constexpr auto THROW_STATES = EVENT_STATE_TABLE(ThrowState, JAVELIN_THROW_STATES);
// The table is a std::array in the list's order. A list macro's name carries its event (the test
// build compiles several events' headers together).
#pragma once

#include "dorvanex/event/EventStateMachine.h"

#include <array>

// A stretch of an event (the states in which something holds) is a named set, written out in
// the constants header with isStateIn, never read off the enumeration's order:
//     constexpr bool isRally(const DirectorState s) { return isStateIn(s, SERVE, RALLY, ...); }
template <typename State, typename... States>
constexpr bool isStateIn(const State state, const States... states) {
    return ((state == states) || ...);
}

#define EVENT_STATE_ENUMERATOR(state, value, name, limit) state = (value),
#define EVENT_STATE_ROW(state, value, name, limit) {state, name, limit},
#define EVENT_STATE_TABLE(Enum, LIST)                                                              \
    ([] {                                                                                          \
        using enum Enum;                                                                           \
        return std::to_array<EventStateRow<Enum>>({LIST(EVENT_STATE_ROW)});                        \
    }())
