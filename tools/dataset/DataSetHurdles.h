// The 110 m hurdles' pieces of the data set: the hurdle (row 1201: two posts and a bar about
// 100 cm high on two bones, base and bar), its texture (row 1203), its fall (row 1202: 45
// frames of the hurdle tipping forward), and the attract demo's recorded input, timed from the
// race's own speed model (the introduction skipped, a good start, taps at 12 a second and a
// jump press when each hurdle is 260 units ahead, a press at the result).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqds {

constexpr unsigned HURDLES_DEMO_SKIP_MS = 1000;
constexpr unsigned HURDLES_DEMO_LENGTH_MS = 70000;
constexpr unsigned HURDLES_DEMO_START_AFTER_SET_MS = 2030;
constexpr unsigned HURDLES_DEMO_TAP_MS = 83;
// The jump press when the next hurdle is this far ahead.
constexpr float HURDLES_DEMO_JUMP_AHEAD = 260.0f;

// The row's bytes when the hurdles own it (1201, 1202, 1203); empty otherwise.
// True for the rows makeHurdlesMember makes.
bool isHurdlesRow(uint32_t row);
std::vector<uint8_t> makeHurdlesMember(uint32_t row);
// The demo script of event 1.
std::string makeHurdlesDemoScript();
// When the set command comes in the demo (ms from the start of play).
unsigned hurdlesDemoSetMs();

} // namespace zqds
