#include "tools/dataset/DataSetSprint.h"

#include "dorvanex/events/track/100m/Sprint100mConstants.h"

namespace zqds {

namespace {

// The introduction's button goes in after this many frames of a fresh state, and the states
// between it and the set take a frame each to hand over.
constexpr unsigned HANDOVER_MS = 5 * 16;
// The result's board shows for RESULT_MS after the race: the press lands inside it.
constexpr unsigned RESULT_PRESS_AFTER_LAST_TAP_MS = 4000;

} // namespace

unsigned sprintDemoSetMs() {
    return SPRINT_DEMO_SKIP_MS + sprint100m::FADE_MS + static_cast<unsigned>(sprint100m::READY_MS) +
           HANDOVER_MS;
}

std::string makeSprintDemoScript() {
    std::string script =
        "seed 1000\nframes " + std::to_string(SPRINT_DEMO_LENGTH_MS / 16) + "*16\nbuttons 0 1 2\n";
    script += "on " + std::to_string(SPRINT_DEMO_SKIP_MS) + " 0\noff " +
              std::to_string(SPRINT_DEMO_SKIP_MS + 50) + " 0\n";
    unsigned t = sprintDemoSetMs() + SPRINT_DEMO_START_AFTER_SET_MS;
    // Buttons 0 and 2 in turn.
    for (unsigned i = 0; i < SPRINT_DEMO_TAPS; ++i, t += SPRINT_DEMO_TAP_MS) {
        const char* const button = i % 2 == 0 ? " 0\n" : " 2\n";
        script += "on " + std::to_string(t) + button;
        script += "off " + std::to_string(t + 40) + button;
    }
    t += RESULT_PRESS_AFTER_LAST_TAP_MS;
    script += "on " + std::to_string(t) + " 1\noff " + std::to_string(t + 50) + " 1\n";
    return script;
}

} // namespace zqds
