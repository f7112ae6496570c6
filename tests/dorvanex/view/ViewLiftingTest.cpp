// Weight lifting replayed with lifters who press well, badly and not at all, in single and in
// battle play, with every view check on every frame: the lifts that fail in the pull, in the
// rise and in the balance, and idle lifters, besides the attract demo's good lifts. And the
// lifter check and the per-half rule fail on their planted faults: the bar overhead in the
// pull, below the head in the balance, a pull that does not follow its gauges, and the choice
// caption drawn once across the divider.
#include "tests/dorvanex/view/ViewChecks.h"

#include "tests/support/EventGoldenRows.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "tools/dataset/DataSetLifting.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewLifter;

constexpr uint32_t LIFTING_EVENT = lifting::EVENT;

std::string idleLifter(const uint32_t seed) {
    return "seed " + std::to_string(seed) + "\nframes 12500*16\nbuttons 0 1 2\n";
}

// Times of the single-mode runs: the choice from 14 s, the lift from 23 s, the balance from
// 37 s; the second attempt from 61 s, its lift from 70 s, its balance from 84 s.
std::string liftScript(const uint32_t seed, const std::vector<zqds::LiftAttempt>& attempts) {
    return zqds::liftingScript(seed, 180, attempts);
}

// Both pulls mashed well (in battle too, where the waiting messages start the lift later), the
// balance left alone: it drifts out and the lift falls.
const std::string NO_BALANCE =
    liftScript(90, {{14036, 2, 23072, 37572, 64}, {62036, 1, 70912, 85412, 64}});
// Slow presses that never fill the gauges, even at 150 kg: both attempts fail in the pull.
const std::string WEAK =
    liftScript(91, {{14036, 0, 23072, 30000, 600}, {62036, 0, 70912, 77864, 600}});
// The first pull mashed until it is done (its gauges fill in about 4.5 s), then nothing: the
// rise fails.
const std::string RISE_FAIL = liftScript(92, {{14036, 0, 23072, 30500, 64}});
// The same in battle beside an idle lifter, whose choice runs out its time: the pull starts
// about 4 s later.
const std::string RISE_FAIL_BATTLE = liftScript(93, {{14036, 0, 27312, 34740, 64}});

struct LiftCase {
    const char* name;
    int32_t mode;
    std::string scripts[2];
    // Lifter states each replay must reach (both lifters counted): one of each group.
    std::vector<std::vector<lifting::LiftState>> reached;
};

std::string stateOf(const lifting::LiftState s) {
    return zqtest::stateName(lifting::LIFT_STATES, s);
}

void playCase(const LiftCase& c) {
    SCOPED_TRACE(c.name);
    EventSetup setup = zqtest::singleSetup(LIFTING_EVENT, c.scripts[0], 2, 3);
    setup.mode = c.mode;
    if (c.mode == 1) {
        setup.scripts[1] = c.scripts[1];
    }
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = 40000;
    EventRun run(setup, options);
    std::set<std::string> seen;
    run.reader([&seen](const CGameDirector& d, EventOutcome&) {
        const auto& lifting = static_cast<const CWLDirector&>(d);
        for (uint32_t p = 0; p < lifting.getNrLifters(); ++p) {
            if (const CWLPlayer* const l = lifting.getLifter(p); l != nullptr) {
                seen.insert(zqtest::narrow(l->getStateName()));
            }
        }
    });
    ViewChecks checks(LIFTING_EVENT, zqtest::viewRulesOf(LIFTING_EVENT));
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    for (const std::vector<lifting::LiftState>& group : c.reached) {
        bool any = false;
        std::string names;
        for (const lifting::LiftState s : group) {
            any = any || seen.count(stateOf(s)) != 0;
            names += stateOf(s) + " ";
        }
        EXPECT_TRUE(any) << "never reached " << names;
    }
    EXPECT_EQ(checks.report(), "");
}

} // namespace

TEST(ViewLifting, LiftersPressingWellBadlyAndNotAtAll) {
    using S = lifting::LiftState;
    const LiftCase cases[] = {
        {"single idle", 0, {idleLifter(80), ""}, {{S::UP_FAIL}}},
        {"single weak", 0, {WEAK, ""}, {{S::UP_FAIL}}},
        {"single no balance", 0, {NO_BALANCE, ""}, {{S::STAND}, {S::LEFT_FAIL, S::RIGHT_FAIL}}},
        {"single rise fail", 0, {RISE_FAIL, ""}, {{S::STAND_UP_FAIL}}},
        {"battle no balance and weak",
         1,
         {NO_BALANCE, WEAK},
         {{S::UP_FAIL}, {S::LEFT_FAIL, S::RIGHT_FAIL}}},
        {"battle rise fail and idle",
         1,
         {RISE_FAIL_BATTLE, idleLifter(81)},
         {{S::STAND_UP_FAIL}, {S::UP_FAIL}}},
    };
    for (const LiftCase& c : cases) {
        playCase(c);
    }
}

namespace {

bool liftFindingsContain(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The attract demo in battle (recorded once for every plant), each frame's record changed by the
// plant.
std::vector<std::string> plantedFindings(const ViewChecks::FramePlant& plant,
                                         const std::string& check) {
    const zqtest::ViewRecording& recording =
        zqtest::recordedRun(zqtest::demoSetup(LIFTING_EVENT, 1));
    ViewChecks checks(LIFTING_EVENT, zqtest::viewRulesOf(LIFTING_EVENT));
    checks.replay(recording, plant);
    checks.finish();
    return checks.findings(check);
}

} // namespace

TEST(PlantedView, TheLiftersPoseFollowsItsState) {
    const std::string pull = stateOf(lifting::LiftState::UP_LOOP);
    const std::string stand = stateOf(lifting::LiftState::STAND);
    // The old clips: one whole lift over and over, whatever the gauges say.
    const auto loops = [&pull, &stand](ViewFrame& frame) {
        for (ViewLifter& l : frame.lifters) {
            if (l.state == pull) {
                l.barY = l.headY + 40.0f;
            } else if (l.state == stand) {
                l.barY = l.hipsY;
            }
        }
    };
    const std::vector<std::string> found = plantedFindings(loops, "lifter");
    SCOPED_TRACE(testing::PrintToString(found));
    EXPECT_TRUE(liftFindingsContain(found, "player 1's lifter holds the bar overhead in " + pull));
    EXPECT_TRUE(liftFindingsContain(found, "player 2's lifter holds the bar overhead in " + pull));
    EXPECT_TRUE(liftFindingsContain(found, "player 1's lifter stands the lift (" + stand + ")"));
    EXPECT_TRUE(
        liftFindingsContain(found, "pulls with the gauges empty and the bar above its hips"));

    // A pull whose bar sinks as the gauges fill.
    const auto backwards = [&pull](ViewFrame& frame) {
        for (ViewLifter& l : frame.lifters) {
            if (l.state == pull) {
                l.barY = l.hipsY - 30.0f - 50.0f * l.gauge;
            }
        }
    };
    EXPECT_TRUE(liftFindingsContain(plantedFindings(backwards, "lifter"),
                                    "player 1's lifter in " + pull + " with"));
}

TEST(PlantedView, APanelLabelOfBothPlayersDrawnOnceIsFound) {
    // The choice caption back to one copy across the divider: its two copies made one.
    const auto once = [](ViewFrame& frame) {
        bool merged = false;
        auto& polygons = frame.polygons;
        for (auto it = polygons.begin(); it != polygons.end();) {
            if (it->text == "label:CHOOSE WEIGHT") {
                if (merged) {
                    it = polygons.erase(it);
                    continue;
                }
                merged = true;
                const float w = it->right - it->left;
                it->owner = -1;
                it->left = 512.0f - w / 2.0f;
                it->right = 512.0f + w / 2.0f;
            }
            ++it;
        }
    };
    EXPECT_TRUE(
        liftFindingsContain(plantedFindings(once, "owner"),
                            "\"CHOOSE WEIGHT\" of both players drawn once, not in each half"));
}
