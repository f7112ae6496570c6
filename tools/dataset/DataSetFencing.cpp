#include "tools/dataset/DataSetFencing.h"

#include "dorvanex/core/input/BtnWriter.h"

#include <stdexcept>

namespace zqds {

namespace {

constexpr uint32_t DEMO_EVENT = 9;
constexpr uint32_t TAP_MS = 48;
// The parry's second button follows two frames after the first.
constexpr uint32_t PARRY_GAP_MS = 32;

std::string tap(const uint32_t t, const char* const buttons) {
    return "on " + std::to_string(t) + " " + buttons + "\noff " + std::to_string(t + TAP_MS) + " " +
           buttons + "\n";
}

} // namespace

std::string fencingScript(const uint32_t seed, const uint32_t seconds, const uint32_t startMs,
                          const uint32_t periodMs, const std::string& pattern) {
    const uint32_t end = seconds * 1000;
    std::string script = "seed " + std::to_string(seed) + "\nframes " + std::to_string(end / 16) +
                         "*16\nbuttons 0 1 2\n";
    if (pattern.empty() || periodMs == 0) {
        return script;
    }
    size_t i = 0;
    for (uint32_t t = startMs; t + periodMs < end; t += periodMs, i = (i + 1) % pattern.size()) {
        switch (pattern[i]) {
        case '0':
            script += tap(t, "0");
            break;
        case '1':
            script += tap(t, "1");
            break;
        case '2':
            script += tap(t, "2");
            break;
        case 'p':
            script += tap(t, "0") + tap(t + PARRY_GAP_MS, "2");
            break;
        default:
            break;
        }
    }
    return script;
}

std::vector<uint8_t> makeFencingDemoRecording() {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(fencingScript(1009, 120, 3000, 350, "0001p0012"), recording, &error) ||
        !btnw::build(recording, image, &error)) {
        throw std::runtime_error("fencing demo recording: " + error);
    }
    return image;
}

void addFencingDemo(std::vector<LooseFile>& out) {
    const std::string name = "Btn/ButtonSave_Game" + std::to_string(DEMO_EVENT) + ".btn";
    for (LooseFile& f : out) {
        if (f.path == name) {
            f.data = makeFencingDemoRecording();
            return;
        }
    }
    out.push_back({name, makeFencingDemoRecording()});
}

} // namespace zqds
