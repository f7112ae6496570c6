#include "tools/dataset/DataSetLifting.h"

#include "dorvanex/core/input/BtnWriter.h"

#include <stdexcept>

namespace zqds {

namespace {

void tap(std::string& script, const uint32_t t, const uint32_t length, const char* buttons) {
    script += "on " + std::to_string(t) + " " + buttons + "\noff " + std::to_string(t + length) +
              " " + buttons + "\n";
}

constexpr uint32_t TAP_MS = 32;
constexpr uint32_t CHOOSE_STEP_MS = 160;
constexpr uint32_t CONFIRM_EVERY_MS = 192;

} // namespace

std::string liftingScript(const uint32_t seed, const uint32_t seconds,
                          const std::vector<LiftAttempt>& attempts) {
    const uint32_t end = seconds * 1000;
    std::string script = "seed " + std::to_string(seed) + "\nframes " + std::to_string(end / 16) +
                         "*16\nbuttons 0 1 2\n";
    for (const LiftAttempt& a : attempts) {
        uint32_t t = a.chooseAt;
        for (uint32_t k = 0; k < a.heavierSteps; ++k, t += CHOOSE_STEP_MS) {
            tap(script, t, TAP_MS, "2");
        }
        if (a.chooseAt != 0) {
            tap(script, t, TAP_MS, "1");
        }
        // Buttons 0 and 2 together, and button 1 between them now and then.
        for (uint32_t m = a.mashFrom; m + a.tapMs <= a.mashTo; m += a.tapMs) {
            tap(script, m, TAP_MS, "0 2");
            if ((m - a.mashFrom) % CONFIRM_EVERY_MS < a.tapMs && m + TAP_MS + 16 < m + a.tapMs) {
                tap(script, m + TAP_MS, 16, "1");
            }
        }
        // Three presses turn a full drift round: 10, 6, 2, then -10 the other way.
        bool left = a.firstWithButton0;
        uint32_t n = 0;
        for (uint32_t b = a.balanceFrom; b + a.balanceStepMs <= a.balanceTo; b += a.balanceStepMs) {
            tap(script, b, TAP_MS, left ? "0" : "2");
            if (++n % 3 == 0) {
                left = !left;
            }
        }
    }
    return script;
}

std::vector<uint8_t> makeLiftingDemoRecording() {
    const std::vector<LiftAttempt> attempts = {
        {12500, 2, 20000, 33500, 64, 34300, 40000, 150, true},
        {56600, 1, 63500, 77000, 64, 78250, 84000, 150, true}};
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(liftingScript(1007, 180, attempts), recording, &error) ||
        !btnw::build(recording, image, &error)) {
        throw std::runtime_error("lifting demo recording: " + error);
    }
    return image;
}

} // namespace zqds
