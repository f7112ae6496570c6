// What the sprint races' whole-event tests share: the single-mode set-up, a run through the event
// harness with the race's reader, the script's presses and the states' names as plain text.
// Header only, for the track events' test folders.
#pragma once

#include "dorvanex/event/EventStateMachine.h"
#include "tests/support/EventRun.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <type_traits>

namespace track_test {

// A tools/btn script's header: the seed, lengthS seconds of 16 ms frames, buttons 0 to 2.
inline std::string scriptHeader(const uint32_t seed, const uint32_t lengthS) {
    return "seed " + std::to_string(seed) + "\nframes " + std::to_string(lengthS * 1000 / 16) +
           "*16\nbuttons 0 1 2\n";
}

// A press of button at t ms, held for holdMs.
inline std::string press(const uint32_t t, const uint32_t button, const uint32_t holdMs = 16) {
    return "on " + std::to_string(t) + " " + std::to_string(button) + "\noff " +
           std::to_string(t + holdMs) + " " + std::to_string(button) + "\n";
}

// Taps of buttons 0 and 2 in turn every periodMs from fromMs to before untilMs, each held for
// half a period.
inline std::string taps(const uint32_t fromMs, const uint32_t untilMs, const uint32_t periodMs) {
    std::string s;
    uint32_t i = 0;
    for (uint32_t t = fromMs; t < untilMs; t += periodMs, ++i) {
        s += press(t, i % 2 == 0 ? 0 : 2, periodMs / 2);
    }
    return s;
}

using zqtest::narrow;

// A state as a race's path writes it: its name, or for a state without one its number ("#12"),
// so that an unnamed state still takes its place in a path split on spaces.
template <typename State>
std::string pathName(const std::type_identity_t<std::span<const EventStateRow<State>>> table,
                     const State state) {
    const std::string name = zqtest::stateName<State>(table, state);
    return name.empty() ? "#" + std::to_string(static_cast<int64_t>(state)) : name;
}

// The states in order, as the golden files store a race's path ("GameReady1 GameGo").
template <typename State>
std::string statePath(const std::type_identity_t<std::span<const EventStateRow<State>>> table,
                      const std::initializer_list<State> states) {
    std::string s;
    for (const State state : states) {
        s += (s.empty() ? "" : " ") + pathName<State>(table, state);
    }
    return s;
}

// One player (character 0) against the computer runners of the difficulty.
inline zqtest::EventSetup single(const int32_t event, const std::string& script,
                                 const int32_t difficulty) {
    zqtest::EventSetup s;
    s.event = event;
    s.characters[0] = 0;
    s.difficulty = difficulty;
    s.scripts[0] = script;
    return s;
}

// Runs the set-up with the reader; "" or the harness's failure.
inline std::string run(const zqtest::EventSetup& setup, zqtest::EventOutcome& out,
                       const zqtest::EventRun::Reader& reader,
                       const zqtest::EventRun::Options& options = {}) {
    zqtest::EventRun run(setup, options);
    run.reader(reader);
    return run.run(out);
}

} // namespace track_test
