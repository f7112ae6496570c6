// The 100 m's pieces of the data set: the attract demo's recorded input, timed from the race's
// own constants (the introduction skipped, the start after the gun, taps to the line, a press
// at the result). Plain text for tools/btn's script reader.
#pragma once

#include <string>

namespace zqds {

// Milliseconds from the start of play (16 ms frames).
constexpr unsigned SPRINT_DEMO_SKIP_MS = 1000;
constexpr unsigned SPRINT_DEMO_LENGTH_MS = 60000;
// The first press after the set signal, and the taps' period (12 a second).
constexpr unsigned SPRINT_DEMO_START_AFTER_SET_MS = 2300;
constexpr unsigned SPRINT_DEMO_TAP_MS = 83;
constexpr unsigned SPRINT_DEMO_TAPS = 150;

// The demo script of event 0.
std::string makeSprintDemoScript();
// When the set signal comes in the demo: the skip, the fade out, the ready wait.
unsigned sprintDemoSetMs();

} // namespace zqds
