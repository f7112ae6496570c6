// The view checks over boxing bouts that end every way (player 1 losing in single play, either
// player losing in battle), beyond the attract demo, which player 1 wins; and the occlusion
// check failing on its faults: the pose camera put back where it looked along the corner line
// past the winner, the sprint's marks camera along the start line behind the outer runner, and
// a planted body before the player's athlete.
#include "tests/dorvanex/view/ViewChecks.h"

#include "tests/support/EventGoldenRows.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/events/arena/boxing/CBoxingDirector.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "tools/dataset/DataSetBoxing.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;

constexpr uint32_t BOXING = eventNumber(EventId::BOXING);
constexpr uint32_t SPRINT = eventNumber(EventId::SPRINT_100M);

// A boxer who jabs every 100 ms with an uppercut every fourth tap; one who only skips the
// introduction.
std::string puncher(const uint32_t seed) {
    return zqds::boxingScript(seed, 90, 100, 4, false);
}
std::string idle(const uint32_t seed) {
    return zqds::boxingScript(seed, 90, 90000, 0, false);
}

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct Bout {
    const char* name;
    int32_t mode;
    std::string scripts[2];
    // The winner the bout must reach (0 player 1, 1 player 2).
    int32_t winner;
};

EventSetup setupOf(const Bout& b) {
    EventSetup s = zqtest::singleSetup(BOXING, b.scripts[0], 2, 3);
    s.mode = b.mode;
    s.scripts[1] = b.scripts[1];
    return s;
}

std::string boutName(const testing::TestParamInfo<Bout>& info) {
    return info.param.name;
}

class ViewBouts : public testing::TestWithParam<Bout> {};

TEST_P(ViewBouts, EveryFrameShowsThePlayerTheirView) {
    const Bout& b = GetParam();
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = 40000;
    EventRun run(setupOf(b), options);
    int32_t winner = -2;
    run.reader([&winner](const CGameDirector& d, EventOutcome&) {
        winner = static_cast<const CBoxingDirector&>(d).getWinner();
    });
    ViewChecks checks(BOXING, zqtest::viewRulesOf(BOXING));
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    EXPECT_EQ(winner, b.winner);
    EXPECT_EQ(checks.report(), "");
}

INSTANTIATE_TEST_SUITE_P(Boxing, ViewBouts,
                         testing::Values(Bout{"SingleLoss", 0, {idle(51), ""}, 1},
                                         Bout{"SingleWin", 0, {puncher(41), ""}, 0},
                                         Bout{"BattlePlayer1Loses", 1, {idle(61), puncher(62)}, 1},
                                         Bout{"BattlePlayer2Loses", 1, {puncher(63), idle(64)}, 0}),
                         boutName);

// Moves player `view`'s camera, each frame after the cameras have moved, while the director is
// in one of the states.
void plantCamera(EventRun& run, const std::set<std::string>& states, const uint32_t view,
                 const std::function<void(const CGameDirector&, ZqVector3&, ZqVector3&)>& aim) {
    run.reader([states, view, aim](const CGameDirector& d, EventOutcome&) {
        if (states.count(zqtest::narrow(d.getStateName())) == 0) {
            return;
        }
        CCameraManager* const cameras = CCameraManager::getInstance();
        const CBaseCamera* const camera =
            view == 1 ? cameras->getSubCamera() : cameras->getMainCamera();
        if (camera == nullptr || camera->getCamera() == nullptr) {
            return;
        }
        ZqVector3 eye, at;
        aim(d, eye, at);
        camera->getCamera()->lookAt(eye, at, ZqVector3(0.0f, 1.0f, 0.0f));
    });
}

TEST(PlantedOcclusion, TheWinnerBeforeTheLosersPoseCamera) {
    // Player 1 loses; its pose camera takes the path it had: from 660 in front of the boxer,
    // turned 0.2 off the corner line, pushed in to 600 on the line over three seconds, which
    // puts the winner's corner between the camera and the boxer.
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = 40000;
    EventRun run(setupOf(Bout{"", 0, {idle(51), ""}, 1}), options);
    const zqtest::ViewRules rules = zqtest::viewRulesOf(BOXING);
    auto frames = std::make_shared<uint32_t>(0);
    plantCamera(run, rules.occlusionStates, 0,
                [frames](const CGameDirector&, ZqVector3& eye, ZqVector3& at) {
                    const float t = std::min(1.0f, static_cast<float>((*frames)++) / 180.0f);
                    const ZqVector3& corner = boxing::BOXER_POSITIONS[0];
                    const float a = -0.7853982f + 0.2f - 0.2f * t;
                    eye = corner +
                          ZqVector3(std::cos(a), 0.0f, std::sin(a)) * (660.0f - 60.0f * t) +
                          ZqVector3(0.0f, 200.0f, 0.0f);
                    at = corner + ZqVector3(0.0f, 190.0f, 0.0f);
                });
    ViewChecks checks(BOXING, rules);
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    SCOPED_TRACE(checks.report());
    EXPECT_TRUE(anyContains(checks.findings("occlusion"),
                            "the computer's athlete 1 before player 1's athlete"));
}

TEST(PlantedOcclusion, TheOuterRunnerBeforeTheMarksCamera) {
    // At the marks and set, player 1's camera looks along the start line from the outer lane's
    // side, low.
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = 2400;
    EventRun run(zqtest::demoSetup(SPRINT, 0), options);
    using S = sprint100m::DirectorState;
    const std::set<std::string> marks = {
        zqtest::stateName(sprint100m::STATE_TABLE, S::READY_1_WAITING),
        zqtest::stateName(sprint100m::STATE_TABLE, S::READY_2_WAITING)};
    plantCamera(run, marks, 0, [](const CGameDirector& d, ZqVector3& eye, ZqVector3& at) {
        at = d.getPlayer(0)->getModelPosition() + ZqVector3(0.0f, 60.0f, 0.0f);
        eye = at + ZqVector3(-200.0f, 60.0f, 1300.0f);
    });
    ViewChecks checks(SPRINT, zqtest::viewRulesOf(SPRINT));
    checks.attach(run);
    EventOutcome out;
    run.run(out);
    checks.finish();
    SCOPED_TRACE(checks.report());
    EXPECT_TRUE(anyContains(checks.findings("occlusion"),
                            "player 1's athlete behind the computer's athlete 3"));
}

TEST(PlantedOcclusion, APlantedBodyBeforeTheAthlete) {
    // The check itself: an athlete of the other side whose limbs cover a third of the player's
    // athlete from nearer the camera is found; one beside it, or behind it, is not.
    struct Case {
        const char* what;
        float dx, depth;
        bool found;
    };
    for (const Case c : {Case{"before", 0.0f, 100.0f, true}, Case{"beside", 400.0f, 100.0f, false},
                         Case{"behind", 0.0f, 900.0f, false}}) {
        SCOPED_TRACE(c.what);
        ViewChecks checks(BOXING, zqtest::viewRulesOf(BOXING));
        zqtest::ViewFrame frame;
        zqtest::ViewBody own;
        own.own = true;
        own.who = "player 1's athlete";
        zqtest::ViewBody other;
        other.who = "the computer's athlete 1";
        for (uint32_t i = 0; i < 30; ++i) {
            const float y = 100.0f + 10.0f * static_cast<float>(i);
            own.points.push_back({500.0f, y, 500.0f, 10.0f});
            // The other covers the own athlete's upper third.
            if (i < 12) {
                other.points.push_back({500.0f + c.dx, y, c.depth, 20.0f});
            }
        }
        frame.bodies = {own, other};
        for (uint32_t f = 0; f < 10; ++f) {
            frame.frame = f;
            checks.check(frame);
        }
        checks.finish();
        EXPECT_EQ(anyContains(checks.findings("occlusion"),
                              "player 1's athlete behind the computer's athlete 1"),
                  c.found)
            << checks.report();
    }
}

} // namespace
