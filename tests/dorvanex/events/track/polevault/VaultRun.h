// Pole-vault runs for the tests: an outcome reader of the director and its vaulters, a
// timeline of each vault (when the start banner, the plant and each phase began, and the
// pattern shown), and scripts written from a timeline by a play policy. The iterative helper
// replays until the timeline no longer moves, so that presses land in the states they are for.
#pragma once

#include "tests/support/EventRun.h"

#include <cstdint>
#include <string>

namespace vaulttest {

// Milliseconds since the director started; -1: not reached.
struct Timeline {
    int64_t start[2] = {-1, -1};
    int64_t plant[2][2] = {{-1, -1}, {-1, -1}};
    int64_t phase[2][2][3] = {};
    int32_t pattern[2][2][3][8] = {};
    int32_t needed[2][2][3] = {};
    Timeline();
    bool operator==(const Timeline& other) const;
};

// How a player plays: taps 0 and 2 in turn through each run-up, one every tapMs (0: none),
// the plant press this long after the plant began (-1: none), and the marks: all right,
// none pressed, every other one wrong, or the fixed row 0, 1, 2, 0, ... whatever the pattern.
struct Policy {
    enum class Marks { RIGHT, NONE, HALF_WRONG, FIXED };
    int64_t tapMs = 0;
    int64_t plantAfterMs = -1;
    Marks marks = Marks::NONE;
};

// The script of a policy over a timeline for one player (side), 120 s of 16 ms frames.
std::string scriptFor(const Policy& policy, const Timeline& timeline, uint32_t side, uint32_t seed);

// The outcome keys of the pole vault and the timeline.
zqtest::EventRun::Reader vaultReader(Timeline* timeline);

// Replays until the timeline of the policies is stable; the scripts go into setup.
std::string settleScripts(zqtest::EventSetup& setup, const Policy (&policies)[2], uint32_t seed,
                          zqtest::EventOutcome& out);

} // namespace vaulttest
