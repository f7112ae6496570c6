#include "tools/dataset/DataSetJavelin.h"

#include <cstdint>
#include <set>

namespace zqds {

namespace {

constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t LENGTH_MS = 90000;
constexpr uint32_t INTRO_SKIP_MS = 480;
constexpr uint32_t TAPS_FROM_MS = 1504;
// When this recording's angle phases begin (ms from the event's start), as the replay of its
// taps gives them, and how long after that the gauge stands near 45 degrees (the angle rises
// pi/2 in 1400 ms: 44 frames).
constexpr uint32_t ANGLE_PHASE_MS[2] = {10880, 27648};
constexpr uint32_t ANGLE_PRESS_DELAY_MS = 44 * FRAME_MS;

} // namespace

std::string makeJavelinDemoScript() {
    std::set<uint32_t> presses;
    for (const uint32_t phase : ANGLE_PHASE_MS) {
        if (phase != 0) {
            presses.insert(phase + ANGLE_PRESS_DELAY_MS);
        }
    }
    std::string script =
        "seed 1003\nframes " + std::to_string(LENGTH_MS / FRAME_MS) + "*16\nbuttons 0 1 2\n";
    const auto press = [&script](const uint32_t t, const uint32_t button) {
        script += "on " + std::to_string(t) + " " + std::to_string(button) + "\noff " +
                  std::to_string(t + FRAME_MS) + " " + std::to_string(button) + "\n";
    };
    press(INTRO_SKIP_MS, 0);
    uint32_t tap = 0;
    for (uint32_t t = TAPS_FROM_MS; t + FRAME_MS < LENGTH_MS; t += FRAME_MS) {
        if (presses.count(t) != 0) {
            press(t, 1);
        } else if ((t / FRAME_MS) % 2 == 0 && presses.count(t - FRAME_MS) == 0) {
            press(t, tap);
            tap = 2 - tap;
        }
    }
    return script;
}

} // namespace zqds
