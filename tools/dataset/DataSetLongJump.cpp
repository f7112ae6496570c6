#include "tools/dataset/DataSetLongJump.h"

#include "dorvanex/core/input/BtnWriter.h"

#include <stdexcept>

namespace zqds {

namespace {

// 16 ms frames for 90 s, the generator seeded by the event.
constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t LENGTH_MS = 90000;
constexpr uint32_t SEED = 1002;
// Buttons 0 and 2 tapped in turn every other frame (the run-up at full speed; a tap also closes
// the introduction, the rank board and each result wait).
constexpr uint32_t TAP_PERIOD_MS = 2 * FRAME_MS;
// The jump button every 400 ms: the take-off window at full speed lasts about 950 ms, so one
// press always falls inside it, early enough to be taken before the window closes.
constexpr uint32_t JUMP_PERIOD_MS = 400;

} // namespace

std::string makeLongJumpDemoScript() {
    std::string script = "seed " + std::to_string(SEED) + "\nframes " +
                         std::to_string(LENGTH_MS / FRAME_MS) + "*" + std::to_string(FRAME_MS) +
                         "\nbuttons 0 1 2\n";
    uint32_t button = 0;
    for (uint32_t t = 0; t + TAP_PERIOD_MS < LENGTH_MS; t += TAP_PERIOD_MS) {
        script += "on " + std::to_string(t) + " " + std::to_string(button) + "\noff " +
                  std::to_string(t + FRAME_MS) + " " + std::to_string(button) + "\n";
        button = 2 - button;
        if (t % JUMP_PERIOD_MS == 0) {
            script +=
                "on " + std::to_string(t) + " 1\noff " + std::to_string(t + FRAME_MS) + " 1\n";
        }
    }
    return script;
}

std::vector<uint8_t> makeLongJumpDemo() {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(makeLongJumpDemoScript(), recording, &error) ||
        !btnw::build(recording, image, &error)) {
        throw std::runtime_error("long jump demo: " + error);
    }
    return image;
}

} // namespace zqds
