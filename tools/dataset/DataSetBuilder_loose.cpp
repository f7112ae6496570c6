// The loose files: the credit line's texture, the effect viewer's sample, the background-music
// tracks and the attract demo's recorded input of each event.
#include "dorvanex/core/input/BtnWriter.h"
#include "tools/dataset/DataSetBoxing.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetClay.h"
#include "tools/dataset/DataSetFencing.h"
#include "tools/dataset/DataSetHurdles.h"
#include "tools/dataset/DataSetJavelin.h"
#include "tools/dataset/DataSetLifting.h"
#include "tools/dataset/DataSetLongJump.h"
#include "tools/dataset/DataSetOperatorCheck.h"
#include "tools/dataset/DataSetPingPang.h"
#include "tools/dataset/DataSetSprint.h"
#include "tools/dataset/DataSetVault.h"

#include <stdexcept>

namespace zqds {

// The attract demo's recorded input of an event: half a minute of 16 ms frames, a generator
// seeded by the event, the three game buttons tapped in turn every 100 ms from the third to
// the fifteenth second (the runs and run-ups), then button 2 held for a second and button 0
// tapped every half second (jumps, throws and swings). Boxing has a boxer of its own.
namespace {

constexpr uint32_t BOXING_DEMO_EVENT = 4;
constexpr uint32_t TABLE_TENNIS_DEMO_EVENT = 8;

std::vector<uint8_t> buildRecording(const std::string& script, const uint32_t event) {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(script, recording, &error) || !btnw::build(recording, image, &error)) {
        throw std::runtime_error("demo recording " + std::to_string(event) + ": " + error);
    }
    return image;
}

std::vector<uint8_t> makeDemoRecording(const uint32_t event) {
    // The events with a recording of their own: the 100 m's is timed from its race.
    if (event == 0) {
        return buildRecording(makeSprintDemoScript(), event);
    }
    if (event == 1) {
        return buildRecording(makeHurdlesDemoScript(), event);
    }
    if (event == 3) {
        return buildRecording(makeJavelinDemoScript(), event);
    }
    if (event == BOXING_DEMO_EVENT) {
        return makeBoxingDemoRecording();
    }
    if (event == TABLE_TENNIS_DEMO_EVENT) {
        return makePingPangDemoRecording();
    }
    if (event == 5) {
        return buildRecording(makeClayDemoScript(), event);
    }
    if (event == 7) {
        return makeLiftingDemoRecording();
    }
    std::string script =
        "seed " + std::to_string(1000 + event) + "\nframes 1875*16\nbuttons 0 1 2\n";
    uint32_t button = 0;
    for (uint32_t t = 3000; t < 15000; t += 100) {
        script += "on " + std::to_string(t) + " " + std::to_string(button) + "\n";
        script += "off " + std::to_string(t + 50) + " " + std::to_string(button) + "\n";
        button = (button + 1 + event % 2) % 3;
    }
    script += "on 16000 2\noff 17000 2\n";
    for (uint32_t t = 18000; t < 29000; t += 500) {
        script += "on " + std::to_string(t) + " 0\noff " + std::to_string(t + 100) + " 0\n";
    }
    return buildRecording(script, event);
}

} // namespace

bool buildLooseFiles(std::vector<LooseFile>& out, std::string& error) {
    out.clear();
    try {
        out.push_back({"TestMenu/spuicom_credit.png", part::makeCreditSheet()});
        // The effect viewer's sample, so that it has something to show on a fresh machine.
        out.push_back({"TestMenu/sample.eff", part::makeEffect("TestMenu/sample.eff")});
        part::addBgmTracks(out);
        part::addOperatorCheckFiles(out);
        for (uint32_t event = 0; event < 10; ++event) {
            out.push_back({"Btn/ButtonSave_Game" + std::to_string(event) + ".btn",
                           event == 2 ? makeLongJumpDemo() : makeDemoRecording(event)});
        }
        addVaultDemo(out);
        addFencingDemo(out);
    } catch (const std::exception& ex) {
        error = ex.what();
        return false;
    }
    return true;
}

} // namespace zqds
