// Weight lifting replayed with lifters who press well, badly and not at all, in single and in
// battle play, with every view check on every frame: the lifts that fail in the pull, in the
// rise and in the balance (lost in each clip of the sway, the bar let go within 2 s), and idle
// lifters, besides the attract demo's good lifts. And the lifter check and the per-half rule
// fail on their planted faults: the bar overhead in the pull, below the head in the balance, a
// pull that does not follow its gauges, a lost balance held on as long as the first sway clips
// held it, and the choice caption drawn once across the divider. In battle each half leaves
// the other lifter out with its bars, wherever they lie: a director whose halves hide the other
// lifter's model alone (its bars let go and at rest still drawn) is found; and a lift's prompts
// kept on for frames after the lift ended are found.
#include "tests/dorvanex/view/ViewChecks.h"

#include "tests/support/EventGoldenRows.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "tools/dataset/DataSetLifting.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <span>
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

EventSetup setupOf(const LiftCase& c) {
    EventSetup setup = zqtest::singleSetup(LIFTING_EVENT, c.scripts[0], 2, 3);
    setup.mode = c.mode;
    if (c.mode == 1) {
        setup.scripts[1] = c.scripts[1];
    }
    return setup;
}

// The case played clean with every check, reaching its states; the lost balances whose bar
// was let go come back.
std::vector<zqtest::LostLift> playCase(const LiftCase& c) {
    SCOPED_TRACE(c.name);
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = 40000;
    EventRun run(setupOf(c), options);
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
    EXPECT_EQ(run.run(out), "");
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
    return checks.lostLifts();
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

// A lifter's balance presses: {ms from the balance's start, button}.
struct BalancePress {
    uint32_t at;
    const char* button;
};
using Balance = std::vector<BalancePress>;

// The balance held by three presses of each side in turn, 150 ms apart, from the given time on
// for the given time (its last press turning the drift round at full speed); about a second
// after, it is lost. Begun at once, the drift is turned back before it goes far and the stand
// ends leaning right; begun later, it leans left.
Balance heldFor(const uint32_t from, const uint32_t ms) {
    Balance presses;
    for (uint32_t k = 0; k * 150 < ms; ++k) {
        presses.push_back({from + k * 150, (k / 3) % 2 == 0 ? "0" : "2"});
    }
    return presses;
}

// Where the balance is lost (as the script's times and weights have it, measured): in the stand
// with nothing pressed, in the lean and on the way back after holding it.
const Balance IN_STAND = {};
const Balance TO_LEFT = heldFor(208, 1350);
const Balance FROM_LEFT = heldFor(208, 3150);
const Balance TO_RIGHT = heldFor(0, 2250);
const Balance FROM_RIGHT = heldFor(0, 4050);

// The balance's start of each attempt (ms into the replay, a frame in), in single and in battle
// play; battle's second attempt begins when both lifters' first lifts have ended, here when
// both lost it in the lean.
constexpr uint32_t BALANCE_AT[2][2] = {{38080, 85920}, {37888, 85536}};

// Both pulls mashed well, and each attempt's balance pressed as given.
std::string swayScript(const uint32_t seed, const int32_t mode, const Balance& first,
                       const Balance& second) {
    std::string script =
        liftScript(seed, {{14036, 2, 23072, 36572, 64}, {62036, 1, 70912, 84412, 64}});
    const Balance* const attempts[2] = {&first, &second};
    for (uint32_t a = 0; a < 2; ++a) {
        for (const BalancePress& p : *attempts[a]) {
            const uint32_t t = BALANCE_AT[mode][a] + p.at;
            script += "on " + std::to_string(t) + " " + p.button + "\noff " +
                      std::to_string(t + 32) + " " + p.button + "\n";
        }
    }
    return script;
}

// The balance's sway states, and their names.
constexpr lifting::LiftState SWAY[] = {
    lifting::LiftState::STAND, lifting::LiftState::STAND_TO_LEFT, lifting::LiftState::LEFT_TO_STAND,
    lifting::LiftState::STAND_TO_RIGHT, lifting::LiftState::RIGHT_TO_STAND};
std::set<std::string> swayNames() {
    std::set<std::string> names;
    for (const lifting::LiftState s : SWAY) {
        names.insert(stateOf(s));
    }
    return names;
}

} // namespace

// A lost lift is seen: lifters who hold the balance a while and then let it go lose it in each
// clip of the sway, in single and in battle play, and each lets go of the bar within 2 s of the
// loss (the lifter check's limit; a clean report says it held).
TEST(ViewLifting, ALostBalanceLetsGoOfTheBarWithinTwoSeconds) {
    const LiftCase single[] = {
        {"single lost in the stand and the lean left",
         0,
         {swayScript(94, 0, IN_STAND, TO_LEFT), ""},
         {}},
        {"single lost back from the left and in the lean right",
         0,
         {swayScript(95, 0, FROM_LEFT, TO_RIGHT), ""},
         {}},
        {"single lost back from the right", 0, {swayScript(96, 0, FROM_RIGHT, IN_STAND), ""}, {}},
    };
    const LiftCase battle[] = {
        {"battle lost in the lean left and back from it",
         1,
         {swayScript(97, 1, TO_LEFT, IN_STAND), swayScript(98, 1, FROM_LEFT, IN_STAND)},
         {}},
        {"battle lost in the lean right and back from it",
         1,
         {swayScript(99, 1, TO_RIGHT, IN_STAND), swayScript(100, 1, FROM_RIGHT, IN_STAND)},
         {}},
    };
    for (const auto& [mode, cases] : {std::pair{"single", std::span<const LiftCase>(single)},
                                      std::pair{"battle", std::span<const LiftCase>(battle)}}) {
        SCOPED_TRACE(mode);
        std::set<std::string> lostIn;
        // Each loss's sway state and its frames to the bar let go, for a failure's message.
        std::string delays;
        for (const LiftCase& c : cases) {
            for (const zqtest::LostLift& lost : playCase(c)) {
                lostIn.insert(lost.state);
                delays += " " + lost.state + ":" + std::to_string(lost.frames);
            }
        }
        EXPECT_EQ(lostIn, swayNames()) << delays;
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

TEST(PlantedView, ALostBalanceHeldOnIsFound) {
    // The first sway: the bar kept overhead 2.7 s after the balance is lost (as the first,
    // long sway clips at their own pace kept it), over both lifters losing it in battle.
    constexpr uint32_t HELD_ON_FRAMES = 169;
    const LiftCase c = {"battle no balance", 1, {NO_BALANCE, NO_BALANCE}, {}};
    const zqtest::ViewRecording& recording = zqtest::recordedRun(setupOf(c));
    const std::set<std::string> sway = swayNames();
    std::map<uint32_t, uint32_t> lostAt;
    const auto heldOn = [&sway, &lostAt](ViewFrame& frame) {
        for (ViewLifter& l : frame.lifters) {
            if (!l.failed) {
                lostAt.erase(l.player);
            } else if (l.holding && sway.count(l.state) != 0) {
                lostAt.emplace(l.player, frame.frame);
            }
            const auto it = lostAt.find(l.player);
            if (it != lostAt.end() && frame.frame - it->second < HELD_ON_FRAMES) {
                l.holding = true;
            }
        }
    };
    ViewChecks checks(LIFTING_EVENT, zqtest::viewRulesOf(LIFTING_EVENT));
    checks.replay(recording, heldOn);
    checks.finish();
    const std::vector<std::string> found = checks.findings("lifter");
    SCOPED_TRACE(testing::PrintToString(found));
    EXPECT_TRUE(liftFindingsContain(found, "player 1's lifter lost the balance in "));
    EXPECT_TRUE(liftFindingsContain(found, "player 2's lifter lost the balance in "));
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

namespace {

// The halves as they were: the other lifter's model hidden, not the lifter, so that a bar it let
// go, and the one resting on the platform, still draw in the half that leaves it out.
class ModelOnlyHalves : public CWLDirector {
public:
    void beginRenderPlayer1() override {
        CWLDirector::beginRenderPlayer1();
        hideModelOnly(1, true);
    }
    void endRenderPlayer1() override {
        CWLDirector::endRenderPlayer1();
        hideModelOnly(1, false);
    }
    void beginRenderPlayer2() override {
        CWLDirector::beginRenderPlayer2();
        hideModelOnly(0, true);
    }
    void endRenderPlayer2() override {
        CWLDirector::endRenderPlayer2();
        hideModelOnly(0, false);
    }

private:
    void hideModelOnly(const uint32_t other, const bool hide) {
        if (CWLPlayer* const l = getLifter(other); l != nullptr) {
            l->setActive(true);
            l->setVisible(!hide);
        }
    }
};

} // namespace

TEST(PlantedView, AnotherLiftersBarInAHalfIsFound) {
    // The demo's lifts held and put down, and lifts lost in the pull and in the balance: each
    // lifter's bar let go (accessory 0.0) is found in the other's half, and so is the one
    // resting on the platform (0.1) before the lift.
    const LiftCase cases[] = {
        {"battle demo", 1, {}, {}},
        {"battle no balance and weak", 1, {NO_BALANCE, WEAK}, {}},
    };
    for (const LiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventSetup setup = c.scripts[0].empty() ? zqtest::demoSetup(LIFTING_EVENT, 1) : setupOf(c);
        setup.make = [] { return std::make_unique<ModelOnlyHalves>(); };
        EventRun::Options options;
        options.followCameras = true;
        options.maxFrames = 40000;
        EventRun run(setup, options);
        ViewChecks checks(LIFTING_EVENT, zqtest::viewRulesOf(LIFTING_EVENT));
        checks.attach(run);
        EventOutcome out;
        EXPECT_EQ(run.run(out), "");
        checks.finish();
        const std::vector<std::string> found = checks.findings("hidden");
        SCOPED_TRACE(testing::PrintToString(found));
        for (const char* const what :
             {"player 1's athlete left out of player 2's half with accessory 0.0 (loose)",
              "player 2's athlete left out of player 1's half with accessory 0.0 (loose)",
              "player 1's athlete left out of player 2's half with accessory 0.1 (loose)",
              "player 2's athlete left out of player 1's half with accessory 0.1 (loose)"}) {
            EXPECT_TRUE(liftFindingsContain(found, what)) << what;
        }
    }
}

TEST(PlantedView, ALiftsPromptsAfterItEndedAreFound) {
    // Each lifter's prompts as the frame before its lift ended drew them, kept for 3 frames
    // more, as a display that follows the lift a frame late, or stops on its next pass, does.
    constexpr uint32_t LATE_FRAMES = 3;
    std::map<uint32_t, std::vector<zqtest::ViewPolygon>> before;
    std::map<uint32_t, uint32_t> endedAt;
    const auto late = [&](ViewFrame& frame) {
        for (const ViewLifter& l : frame.lifters) {
            if (!l.finished) {
                endedAt.erase(l.player);
                auto& kept = before[l.player];
                kept.clear();
                for (const zqtest::ViewPolygon& p : frame.polygons) {
                    if (p.owner == static_cast<int32_t>(l.player) && *zqtest::labelText(p) != 0) {
                        kept.push_back(p);
                    }
                }
                continue;
            }
            const uint32_t from = endedAt.emplace(l.player, frame.frame).first->second;
            if (frame.frame - from < LATE_FRAMES) {
                const auto& kept = before[l.player];
                frame.polygons.insert(frame.polygons.end(), kept.begin(), kept.end());
            }
        }
    };
    const std::vector<std::string> found = plantedFindings(late, "ended");
    SCOPED_TRACE(testing::PrintToString(found));
    EXPECT_TRUE(liftFindingsContain(found, "player 1's lifter shows \"BALANCE\" after its lift"));
    EXPECT_TRUE(liftFindingsContain(found, "player 2's lifter shows \"BALANCE\" after its lift"));
}
