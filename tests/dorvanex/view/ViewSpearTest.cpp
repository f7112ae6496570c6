// The javelin played badly, with every view check on every frame: a weak throw (slow taps, the
// angle stopped low) and a foul (the angle left to overrun), in single play and in battle
// play (player 1 weak then fouling, player 2 fouling then weak). The thrown spear must never
// hang still in the air before its flight or after a foul, and a fair throw's spear lands
// where its distance marks it. And the spear checks fail on their planted faults: the spear
// held in the air where it leaves the hand, a distance that marks the field 5 m short, and a
// landing shot that shows none of the field's marks.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/javelin/CJavelinDirector.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "tests/dorvanex/events/track/javelin/JavelinPatterns.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;
using zqtest::ViewFrame;

constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t SCRIPT_MS = 80000;
// Slow taps keep the run-up near its least speed; button 1 half a period later stops the angle
// within its first 400 ms (under 26 degrees, a release of at most 33).
constexpr uint32_t PERIOD_MS = 400;
// The first attempt's angle phase is over by then, the second's not yet begun.
constexpr uint32_t BETWEEN_ATTEMPTS_MS = 20000;
// A weak throw falls short of this (m).
constexpr float WEAK_M = 30.0f;

// Weak presses from `from` to `until` (ms), nothing else: the attempt without them fouls.
std::string weakScript(const uint32_t from, const uint32_t until) {
    std::string s =
        "seed 41\nframes " + std::to_string(SCRIPT_MS / FRAME_MS) + "*16\nbuttons 0 1 2\n";
    for (uint32_t t = from; t < until && t + PERIOD_MS < SCRIPT_MS; t += PERIOD_MS) {
        for (const uint32_t button : {0u, 1u}) {
            const uint32_t on = t + button * PERIOD_MS / 2;
            s += "on " + std::to_string(on) + " " + std::to_string(button) + "\noff " +
                 std::to_string(on + FRAME_MS) + " " + std::to_string(button) + "\n";
        }
    }
    return s;
}

EventSetup badPlay(const int32_t mode) {
    EventSetup setup;
    setup.event = javelin::EVENT;
    setup.mode = mode;
    setup.scripts[0] = weakScript(0, BETWEEN_ATTEMPTS_MS);
    if (mode == 1) {
        setup.scripts[1] = weakScript(BETWEEN_ATTEMPTS_MS, SCRIPT_MS);
    }
    return setup;
}

// What each thrower did in each attempt: 'w' a weak throw, 'f' a foul, 's' a longer one.
struct Attempts {
    std::string kinds[2] = {"..", ".."};
};

EventRun::Reader attemptsReader(const std::shared_ptr<Attempts>& seen) {
    return [seen](const CGameDirector& d, EventOutcome&) {
        const auto& event = static_cast<const CJavelinDirector&>(d);
        const int32_t attempt = event.getAttempt();
        if (attempt < 0 || attempt > 1) {
            return;
        }
        for (uint32_t p = 0; p < event.getNrThrowers(); ++p) {
            const CJavelinPlayer* const t = event.getThrower(p);
            if (t != nullptr && t->getState() == javelin::ThrowState::MEASURED) {
                const float metres = t->getAttemptDistance(static_cast<uint32_t>(attempt));
                seen->kinds[p][static_cast<size_t>(attempt)] =
                    t->isFoul() ? 'f' : (metres < WEAK_M ? 'w' : 's');
            }
        }
    };
}

// The report without the FOUL calls' showings that are too short: every event's FOUL call
// shows for the calls' default 30 frames, under a caption's least time. That is the calls'
// timing, left to it; it is named here so that nothing else hides behind it.
std::string withoutShortFoul(const std::string& report) {
    std::string kept;
    size_t from = 0;
    while (from < report.size()) {
        const size_t end = report.find('\n', from);
        const std::string line = report.substr(from, end - from);
        bool foul = false;
        for (const char* const call : {"\"FOUL\"", "\"P1 FOUL\"", "\"P2 FOUL\""}) {
            foul = foul || line.rfind(std::string("length: ") + call + " shown", 0) == 0;
        }
        if (!foul) {
            kept += line + "\n";
        }
        from = end == std::string::npos ? report.size() : end + 1;
    }
    return kept;
}

class ViewSpear : public testing::TestWithParam<int32_t> {};

TEST_P(ViewSpear, WeakThrowsAndFoulsShowNoSpearHangingInTheAir) {
    const int32_t mode = GetParam();
    EventRun::Options options;
    options.followCameras = true;
    EventRun run(badPlay(mode), options);
    auto seen = std::make_shared<Attempts>();
    run.reader(attemptsReader(seen));
    ViewChecks checks(javelin::EVENT, zqtest::viewRulesOf(javelin::EVENT));
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    EXPECT_EQ(seen->kinds[0], "wf");
    if (mode == 1) {
        EXPECT_EQ(seen->kinds[1], "fw");
    }
    EXPECT_TRUE(checks.findings("still").empty());
    EXPECT_TRUE(checks.findings("landing").empty());
    EXPECT_EQ(withoutShortFoul(checks.report()), "");
}

INSTANTIATE_TEST_SUITE_P(Javelin, ViewSpear, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return std::string(info.param == 1 ? "Battle" : "Single");
                         });

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(PlantedSpearView, EachSpearCheckFailsOnItsFault) {
    // Single play, weak then fouled: the spear held where it leaves the hand for as long as it
    // should fly off (the fault this check was made for: before the weak throw's flight and
    // after the foul); each measured throw's distance marking the field 5 m short of its spear.
    EventRun::Options options;
    options.followCameras = true;
    EventRun run(badPlay(0), options);
    ViewChecks checks(javelin::EVENT, zqtest::viewRulesOf(javelin::EVENT));
    auto held = std::make_shared<std::map<uint32_t, zqtest::ViewMover>>();
    auto released = std::make_shared<uint32_t>(0);
    checks.setPlant([held, released](const CGameDirector& d, ViewFrame& frame) {
        const auto& event = static_cast<const CJavelinDirector&>(d);
        for (zqtest::ViewMover& m : frame.movers) {
            const CJavelinSpear* const spear = event.getThrower(m.player)->getSpear();
            if (spear->getFlight() != CJavelinSpear::Flight::RELEASE) {
                held->erase(m.player);
                continue;
            }
            ++*released;
            if (held->count(m.player) == 0) {
                (*held)[m.player] = m;
            }
            if (const auto it = held->find(m.player); it != held->end()) {
                m.x = it->second.x;
                m.y = it->second.y;
                m.z = it->second.z;
                m.seen = zqtest::inAnyView(frame, 1, m.x, m.y, m.z);
            }
        }
        for (zqtest::ViewMark& mark : frame.marks) {
            mark.marked = mark.landed - 500.0f;
        }
    });
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    SCOPED_TRACE(checks.report());
    EXPECT_GT(*released, 0u);
    EXPECT_TRUE(anyContains(checks.findings("still"), "player 1's spear hangs still in the air"));
    EXPECT_TRUE(anyContains(checks.findings("landing"), "player 1's spear came down at x"));
}

// The javelin's demo with each of the five flight patterns in the first and in the second
// attempt, in single and in battle play: every landing shot shows the field's marks around the
// spear.
TEST(ViewSpearField, EveryPatternsLandingShotShowsTheField) {
    // The patterns of the two attempts, each flown in both (after pattern 0's slow landing shot
    // the demo's second angle press comes too late and that throw fouls).
    constexpr int32_t PAIRS[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {2, 1}};
    for (const int32_t mode : {0, 1}) {
        for (const auto& pair : PAIRS) {
            EventRun::Options options;
            options.followCameras = true;
            EventRun run(zqtest::demoSetup(javelin::EVENT, mode), options);
            javelin_test::flyPatterns(run, pair[0], pair[1]);
            ViewChecks checks(javelin::EVENT, zqtest::viewRulesOf(javelin::EVENT));
            checks.attach(run);
            EventOutcome out;
            ASSERT_EQ(run.run(out), "");
            checks.finish();
            for (const std::string& line : checks.findings("field")) {
                ADD_FAILURE() << (mode == 1 ? "battle" : "single") << ", patterns " << pair[0]
                              << " and " << pair[1] << ": " << line;
            }
        }
    }
}

// The javelin's demo, both throws, in single and in battle play: each landing shot shows the
// field's marks around the spear; and with the shot looking straight down on the spear from
// a metre and a half above it, plain grass all round it, as a follow shot once ended, the field
// check finds it in both modes.
TEST(PlantedSpearView, ALandingShotWithoutTheFieldsMarksIsFound) {
    for (const int32_t mode : {0, 1}) {
        const zqtest::ViewRecording& recording =
            zqtest::recordedRun(zqtest::demoSetup(javelin::EVENT, mode));
        ASSERT_EQ(recording.failure, "");
        uint32_t shots = 0;
        for (const ViewFrame& frame : recording.frames) {
            for (const zqtest::ViewMover& m : frame.movers) {
                shots += m.landingShot ? 1 : 0;
            }
        }
        EXPECT_GT(shots, 0u) << "mode " << mode;
        ViewChecks clean(javelin::EVENT, zqtest::viewRulesOf(javelin::EVENT));
        clean.replay(recording);
        clean.finish();
        EXPECT_TRUE(clean.findings("field").empty()) << clean.findings("field").front();

        ViewChecks planted(javelin::EVENT, zqtest::viewRulesOf(javelin::EVENT));
        planted.replay(recording, [](ViewFrame& frame) {
            for (zqtest::ViewMover& m : frame.movers) {
                if (!m.landingShot) {
                    continue;
                }
                ZqMatrix view;
                view.setLookAtRH(ZqVector3(m.tipX, 150.0f, m.tipZ + 1.0f),
                                 ZqVector3(m.tipX, 0.0f, m.tipZ), ZqVector3(0.0f, 1.0f, 0.0f));
                ZqMatrix projection;
                projection.setPerspectiveFovRH(1.0471667f, 4.0f / 3.0f, 10.0f, 100000.0f);
                const ZqMatrix toClip = view * projection;
                for (uint32_t i = 0; i < 16; ++i) {
                    m.shot[i] = toClip.m[i / 4][i % 4];
                }
            }
        });
        planted.finish();
        EXPECT_TRUE(anyContains(planted.findings("field"), "player 1's spear lies at"))
            << "mode " << mode;
    }
}

} // namespace
