// Every event, in single and in battle play, replayed from its attract demo's recorded input
// (both players pressing alike in battle) with the view checks on every frame: the athlete in
// its view, each player's heads-up in its half, no text over text, captions long enough, no
// fallback art, what a player follows in view, the verdict its result calls for, no caption
// over an athlete's head and no stray time-limit counter. And every event the same with nobody
// pressing.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLHud.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;

struct Case {
    uint32_t event;
    int32_t mode;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return "Event" + std::to_string(info.param.event) +
           (info.param.mode == 1 ? "Battle" : "Single");
}

class ViewEvents : public testing::TestWithParam<Case> {};

TEST_P(ViewEvents, EveryFrameShowsThePlayerTheirView) {
    const Case c = GetParam();
    const EventSetup setup = zqtest::demoSetup(c.event, c.mode);
    ASSERT_FALSE(setup.recordings[0].empty()) << "no demo recording of event " << c.event;
    EventRun::Options options;
    options.followCameras = true;
    EventRun run(setup, options);
    zqtest::ViewRules rules = zqtest::viewRulesOf(c.event);
    ViewChecks checks(c.event, rules);
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    EXPECT_GT(checks.framesChecked(), 600u);
    EXPECT_EQ(checks.report(), "");
}

// The same with nobody pressing, in single and in battle play: the events run on their
// time-outs, fouls and failed attempts to their end with every frame checked, the continuity
// check's cuts and fades among them.
class ViewIdle : public testing::TestWithParam<Case> {};

TEST_P(ViewIdle, EveryFrameShowsThePlayerTheirView) {
    const Case c = GetParam();
    EventSetup setup;
    setup.event = c.event;
    setup.mode = c.mode;
    EventRun::Options options;
    options.followCameras = true;
    EventRun run(setup, options);
    ViewChecks checks(c.event, zqtest::viewRulesOf(c.event));
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    EXPECT_GT(checks.framesChecked(), 600u);
    EXPECT_EQ(checks.report(), "");
}

// Weight lifting in battle with player 2 idle: player 1 chooses first and waits through the
// choice, then player 2's failed pull waits for player 1's lift. Each wait is that lifter's own
// message, drawn once in its half; the tries, the start and the verdict in each half.
TEST(ViewLiftingWaits, EachWaitStandsInItsLiftersHalf) {
    constexpr uint32_t LIFTING = lifting::EVENT;
    // Player 2 idle: only player 1 plays the demo's recording.
    EventSetup setup = zqtest::demoSetup(LIFTING, 1);
    setup.recordings[1].clear();
    ASSERT_FALSE(setup.recordings[0].empty());
    EventRun::Options options;
    options.followCameras = true;
    EventRun run(setup, options);
    bool waited[2] = {};
    run.reader([&waited](const CGameDirector& director, EventOutcome&) {
        const CWLHud* const hud = static_cast<const CWLDirector&>(director).getHud();
        const int32_t shown =
            hud != nullptr ? hud->getSlots().getPlayedLayer(CWLHud::SLOT_CAPTION) : -1;
        for (int32_t p = 0; p < 2; ++p) {
            waited[p] = waited[p] || shown == lifting::LAYER_WAITING_LOOP + p;
        }
    });
    zqtest::ViewRules rules = zqtest::viewRulesOf(LIFTING);
    ViewChecks checks(LIFTING, rules);
    checks.attach(run);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    checks.finish();
    EXPECT_TRUE(waited[0]) << "player 1 never waited";
    EXPECT_TRUE(waited[1]) << "player 2 never waited";
    EXPECT_EQ(checks.report(), "");
}

// The track events and the arena events, each in single and battle play.
const auto TRACK_CASES =
    testing::Values(Case{0, 0}, Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{2, 0}, Case{2, 1},
                    Case{3, 0}, Case{3, 1}, Case{6, 0}, Case{6, 1});
const auto ARENA_CASES =
    testing::Values(Case{4, 0}, Case{4, 1}, Case{5, 0}, Case{5, 1}, Case{7, 0}, Case{7, 1},
                    Case{8, 0}, Case{8, 1}, Case{9, 0}, Case{9, 1});
INSTANTIATE_TEST_SUITE_P(Track, ViewEvents, TRACK_CASES, caseName);
INSTANTIATE_TEST_SUITE_P(Arena, ViewEvents, ARENA_CASES, caseName);
INSTANTIATE_TEST_SUITE_P(IdleTrack, ViewIdle, TRACK_CASES, caseName);
INSTANTIATE_TEST_SUITE_P(IdleArena, ViewIdle, ARENA_CASES, caseName);

} // namespace
