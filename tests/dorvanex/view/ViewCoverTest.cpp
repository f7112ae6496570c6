// The pole vault's button marks and its vaulter: a skilled vaulter's sequences in single play,
// every view check on every frame (no mark over the vaulter, no text over text, no caption over
// a head); and the cover check fails on a mark planted over the vaulter.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/polevault/VaultConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewPolygon;

// The skilled vaulter's script the event's own tests keep: every sequence answered.
std::string skilledScript() {
    const char* const root = std::getenv("ZQ_TEST_SOURCE_DIR");
    const std::string path = std::string(root != nullptr && root[0] != 0 ? root : ".") +
                             "/tests/data/dorvanex/events/polevault_skilled_script.txt";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script's vaulter (character 0) in single play.
EventSetup skilled() {
    EventSetup setup;
    setup.event = vault::EVENT;
    setup.characters[0] = 0;
    setup.characters[1] = 5;
    setup.scripts[0] = skilledScript();
    return setup;
}

TEST(ViewCover, SkilledSequencesLeaveTheVaulterInTheOpen) {
    const EventSetup setup = skilled();
    ASSERT_FALSE(setup.scripts[0].empty()) << "no skilled vaulter's script";
    EventRun::Options options;
    options.followCameras = true;
    EventRun run(setup, options);
    ViewChecks checks(vault::EVENT, zqtest::viewRulesOf(vault::EVENT));
    // Frames in which the marks are drawn: all six sequences of the two vaults.
    uint32_t marked = 0;
    checks.setPlant([&marked](const CGameDirector&, ViewFrame& frame) {
        marked += std::any_of(frame.polygons.begin(), frame.polygons.end(),
                              [](const ViewPolygon& p) { return p.markOf == 0; })
                      ? 1
                      : 0;
    });
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    EXPECT_GT(marked, 100u);
    EXPECT_EQ(checks.report(), "");
}

TEST(ViewCover, TheCheckFailsOnAMarkOverTheVaulter) {
    EventRun::Options options;
    options.followCameras = true;
    EventRun run(zqtest::demoSetup(vault::EVENT, 0), options);
    ViewChecks checks(vault::EVENT, zqtest::viewRulesOf(vault::EVENT));
    // While the marks are drawn, one more over the vaulter's first bone.
    checks.setPlant([](const CGameDirector&, ViewFrame& frame) {
        if (frame.markedBodies.empty() || frame.markedBodies[0].points.empty()) {
            return;
        }
        const zqtest::ViewBodyPoint& at = frame.markedBodies[0].points[0];
        ViewPolygon mark;
        mark.left = at.x - 30.0f;
        mark.right = at.x + 30.0f;
        mark.top = at.y - 30.0f;
        mark.bottom = at.y + 30.0f;
        mark.markOf = 0;
        frame.polygons.push_back(mark);
    });
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    const std::vector<std::string> found = checks.findings("cover");
    ASSERT_FALSE(found.empty()) << checks.report();
    EXPECT_NE(found[0].find("a mark over player 1's athlete"), std::string::npos) << found[0];
}

} // namespace
