// The intro check fails on its fault: weight lifting's battle introduction with player 2's
// camera turned to the sky finds player 2's lifter missing from its half, and player 1's half,
// whose camera is left alone, clean. (Every event's own introductions are checked over the
// replays of ViewEventsTest.)
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;

// Past the introduction and its fade.
constexpr uint32_t FRAMES = 600;

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(PlantedView, IntroCameraLookingAwayIsFound) {
    constexpr uint32_t LIFTING = lifting::EVENT;
    const EventSetup setup = zqtest::demoSetup(LIFTING, 1);
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = FRAMES;
    EventRun run(setup, options);
    uint32_t planted = 0;
    run.reader([&planted](const CGameDirector& d, EventOutcome&) {
        using S = lifting::DirectorState;
        const S state = static_cast<const CWLDirector&>(d).getState();
        const CBaseCamera* const sub = CCameraManager::getInstance()->getSubCamera();
        if ((state == S::INTRODUCTION || state == S::INTRODUCTION_END) && sub != nullptr &&
            sub->getCamera() != nullptr) {
            sub->getCamera()->lookAt(ZqVector3(0.0f, 50000.0f, 0.0f),
                                     ZqVector3(0.0f, 60000.0f, 100.0f),
                                     ZqVector3(0.0f, 0.0f, 1.0f));
            ++planted;
        }
    });
    ViewChecks checks(LIFTING, zqtest::viewRulesOf(LIFTING));
    checks.attach(run);
    EventOutcome out;
    run.run(out);
    checks.finish();
    SCOPED_TRACE(checks.report());
    ASSERT_GT(planted, 60u) << "the introduction was not reached";
    EXPECT_TRUE(anyContains(checks.findings("intro"), "player 2's athlete"));
    EXPECT_FALSE(anyContains(checks.findings("intro"), "player 1's athlete"));
}

} // namespace
