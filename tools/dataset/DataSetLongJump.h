// The long jump's additions to the data set: the attract demo's recorded input of the event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqds {

// The demo script (tools/btn text): the run-up taps, the jump presses and the presses that
// close the introduction, the rank board and the results.
std::string makeLongJumpDemoScript();
// The script built as a recording image.
std::vector<uint8_t> makeLongJumpDemo();

} // namespace zqds
