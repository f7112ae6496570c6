// The landing check over plays that reach what the attract demos never do: long jumps from the
// shortest to the longest, weak run-ups and fouls, failed plants of the pole vault, in single and
// battle play; and the check failing on its planted faults. The long jumps also keep the feet
// check: feet that bear the jumper stay put from the run-up to the sand, and the jumper leaves
// the board travelling; and that check fails on its planted faults in every track event's run.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/events/track/polevault/CVaultDirector.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/events/track/polevault/VaultConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewLanding;
using JState = CLJPlayer::State;

constexpr uint32_t LONG_JUMP = CLJDirector::EVENT;
constexpr uint32_t SCRIPT_FRAMES = 90 * 1000 / 16;

// A recording of 16 ms frames: buttons 0 and 2 in turn every frame (full speed) or untouched,
// and button 1 at the given frames.
std::string jumpScript(const bool taps, const std::vector<uint32_t>& presses) {
    std::string s = "seed 21\nframes " + std::to_string(SCRIPT_FRAMES) + "*16\nbuttons 0 1 2\n";
    for (uint32_t f = 0; taps && f + 1 < SCRIPT_FRAMES; ++f) {
        const std::string b = f % 2 == 0 ? "0" : "2";
        s += "on " + std::to_string(f * 16) + " " + b + "\noff " + std::to_string(f * 16 + 16) +
             " " + b + "\n";
    }
    for (const uint32_t f : presses) {
        s += "on " + std::to_string(f * 16) + " 1\noff " + std::to_string(f * 16 + 16) + " 1\n";
    }
    return s;
}

EventSetup longJump(const int32_t mode, const std::string& p1, const std::string& p2 = "") {
    EventSetup s;
    s.event = LONG_JUMP;
    s.mode = mode;
    s.characters[0] = 0;
    s.characters[1] = 3;
    s.scripts[0] = p1;
    s.scripts[1] = p2;
    return s;
}

// The frame (from the director's start, where the recordings begin) at which each player's
// take-off clip of attempt 1 first reaches clipFrame, for each of clipFrames.
std::array<std::vector<uint32_t>, 2> takeOffFrames(const EventSetup& setup,
                                                   const std::vector<float>& clipFrames) {
    std::array<std::vector<uint32_t>, 2> found;
    found.fill(std::vector<uint32_t>(clipFrames.size(), 0));
    uint32_t frame = 0;
    EventRun::Options options;
    options.maxFrames = 2500;
    EventRun run(setup, options);
    run.reader([&](const CGameDirector& d, EventOutcome&) {
        if (!d.hasStarted()) {
            return;
        }
        ++frame;
        const auto& e = static_cast<const CLJDirector&>(d);
        for (uint32_t p = 0; p < e.getNrJumpers(); ++p) {
            const CLJPlayer* const j = e.getJumper(p);
            for (size_t i = 0; i < clipFrames.size(); ++i) {
                if (e.getAttempt() == 1 && found[p][i] == 0 && j->getState() == JState::TAKE_OFF &&
                    j->getAnimationFrame() >= clipFrames[i]) {
                    found[p][i] = frame;
                }
            }
        }
    });
    EventOutcome out;
    run.run(out);
    return found;
}

// Plays the setup whole with every view check: the landing check's findings, the other
// checks' (written out for the record: these plays reach states the demos never do), and each
// player's landing marks (cm, a foul -1) as the attempts end.
struct Played {
    std::string landing;
    std::string feet;
    std::string report;
    std::vector<float> marks[2];
};
constexpr uint32_t WHOLE = 20000;
Played play(const EventSetup& setup, const uint32_t maxFrames = WHOLE) {
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = maxFrames;
    EventRun run(setup, options);
    ViewChecks checks(setup.event, zqtest::viewRulesOf(setup.event));
    checks.attach(run);
    Played played;
    bool finished[2] = {};
    if (setup.event == LONG_JUMP) {
        run.reader([&](const CGameDirector& d, EventOutcome&) {
            const auto& e = static_cast<const CLJDirector&>(d);
            for (uint32_t p = 0; p < e.getNrJumpers(); ++p) {
                const CLJPlayer* const j = e.getJumper(p);
                const bool now = j->getState() == JState::FINISHED;
                if (now && !finished[p]) {
                    played.marks[p].push_back(j->isFoul() ? -1.0f : j->getLandingMark());
                }
                finished[p] = now;
            }
        });
    }
    EventOutcome out;
    run.run(out);
    checks.finish();
    for (const std::string& line : checks.findings("landing")) {
        played.landing += line + "\n";
    }
    for (const std::string& line : checks.findings("feet")) {
        played.feet += line + "\n";
    }
    // A play cut short ends on no verdict.
    std::istringstream lines(checks.report());
    for (std::string line; std::getline(lines, line);) {
        if (maxFrames >= WHOLE || line.rfind("verdict:", 0) != 0) {
            played.report += line + "\n";
        }
    }
    if (!played.report.empty()) {
        std::cout << "view findings of the play:\n" << played.report;
    }
    return played;
}

std::string marksOf(const std::vector<float>& marks) {
    std::string s;
    for (const float m : marks) {
        s += std::to_string(m / 100.0f) + " ";
    }
    return s;
}

TEST(ViewLanding, LongJumpsOfEveryLengthLandAtTheirMarks) {
    // Full speed, the jump pressed from early in the window to its end: about 4.3 to 9.2 m.
    const std::vector<float> clipFrames = {20.0f, 32.0f, 44.0f, 56.0f, 70.0f};
    const auto frames = takeOffFrames(longJump(0, jumpScript(true, {})), clipFrames);
    std::vector<float> lengths;
    for (size_t i = 0; i < clipFrames.size(); ++i) {
        SCOPED_TRACE(clipFrames[i]);
        ASSERT_GT(frames[0][i], 0u);
        const Played p = play(longJump(0, jumpScript(true, {frames[0][i]})), frames[0][i] + 500);
        EXPECT_EQ(p.landing, "");
        EXPECT_EQ(p.feet, "");
        ASSERT_FALSE(p.marks[0].empty());
        lengths.push_back(p.marks[0][0]);
    }
    EXPECT_LT(*std::min_element(lengths.begin(), lengths.end()), 500.0f) << marksOf(lengths);
    EXPECT_GT(*std::max_element(lengths.begin(), lengths.end()), 850.0f) << marksOf(lengths);
}

TEST(ViewLanding, WeakJumpsAndFoulsInSingleAndBattle) {
    // Without a tap the runner stays at the slowest: a press early in its short window jumps
    // about 4 m; a press after the window fouls, and so does no press at all.
    const std::vector<float> clipFrames = {24.0f, 80.0f};
    const auto slow =
        takeOffFrames(longJump(1, jumpScript(false, {}), jumpScript(false, {})), clipFrames);
    const auto slowSingle = takeOffFrames(longJump(0, jumpScript(false, {})), clipFrames);
    ASSERT_GT(slow[0][0], 0u);
    ASSERT_GT(slow[1][1], 0u);
    ASSERT_GT(slowSingle[0][0], 0u);
    // Single: the weak jump, then (attempt 2 unpressed) a foul.
    const Played single = play(longJump(0, jumpScript(false, {slowSingle[0][0]})));
    EXPECT_EQ(single.landing, "");
    EXPECT_EQ(single.feet, "");
    ASSERT_EQ(single.marks[0].size(), 2u);
    EXPECT_LT(single.marks[0][0], 450.0f);
    EXPECT_GT(single.marks[0][0], 0.0f);
    EXPECT_EQ(single.marks[0][1], -1.0f);
    // Battle: player 1 the weak jump, player 2 pressing late.
    const Played battle =
        play(longJump(1, jumpScript(false, {slow[0][0]}), jumpScript(false, {slow[1][1]})));
    EXPECT_EQ(battle.landing, "");
    EXPECT_EQ(battle.feet, "");
    ASSERT_FALSE(battle.marks[0].empty());
    ASSERT_FALSE(battle.marks[1].empty());
    EXPECT_LT(battle.marks[0][0], 450.0f);
    EXPECT_GT(battle.marks[0][0], 0.0f);
    EXPECT_EQ(battle.marks[1][0], -1.0f);
}

TEST(ViewLanding, PoleVaultsLandOnTheMatAndFailedPlantsShortOfTheBar) {
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The demo's vaults land on the mat; an idle vaulter misses the plant twice.
        EventSetup demo = zqtest::demoSetup(vault::EVENT, mode);
        EXPECT_EQ(play(demo).landing, "");
        EventSetup idle = zqtest::demoSetup(vault::EVENT, mode);
        idle.recordings[0].clear();
        idle.recordings[1].clear();
        idle.scripts[0] = jumpScript(false, {});
        idle.scripts[1] = mode == 1 ? jumpScript(false, {}) : "";
        EXPECT_EQ(play(idle).landing, "");
    }
}

TEST(ViewFeet, TheCheckFailsOnAGlideAHoverAndATakeOffOnTheSpot) {
    // Each track event's demo, each run with one fault planted in what the check reads, in the
    // states where a clip's legs could show it: a foot on the ground carried on 3 cm a frame with
    // the hips (a clip gliding over its strides), the feet held 30 cm up (legs that never reach
    // the ground: the long jump's slow-motion last strides hovered so), the hips held where they
    // were over the flight's first frames (a jumper rising on the spot).
    enum class Fault { GLIDE, HOVER, STALL };
    struct Plant {
        uint32_t event;
        std::string state;
        Fault fault;
        const char* finding;
    };
    const std::string takeOff = zqtest::stateName(longjump::JUMPER_STATES, JState::TAKE_OFF);
    const std::string anyRun;
    const Plant plants[] = {
        {hurdles110::EVENT, anyRun, Fault::GLIDE, "slid"},
        {hurdles110::EVENT, anyRun, Fault::HOVER, "no foot"},
        {LONG_JUMP, zqtest::stateName(longjump::JUMPER_STATES, JState::RUN_UP), Fault::GLIDE,
         "slid"},
        {LONG_JUMP, takeOff, Fault::GLIDE, "slid"},
        {LONG_JUMP, takeOff, Fault::HOVER, "no foot"},
        {LONG_JUMP, zqtest::stateName(longjump::JUMPER_STATES, JState::FLIGHT), Fault::STALL,
         "off the ground"},
        {javelin::EVENT, anyRun, Fault::GLIDE, "slid"},
        {javelin::EVENT, anyRun, Fault::HOVER, "no foot"},
        {vault::EVENT, anyRun, Fault::GLIDE, "slid"},
        {vault::EVENT, anyRun, Fault::HOVER, "no foot"},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(testing::Message()
                     << "event " << plant.event << " "
                     << (plant.state.empty() ? "run" : plant.state) << " " << plant.finding);
        const zqtest::ViewRecording& recording =
            zqtest::recordedRun(zqtest::demoSetup(plant.event, 0));
        ASSERT_EQ(recording.failure, "");
        const zqtest::ViewRules rules = zqtest::viewRulesOf(plant.event);
        ViewChecks checks(plant.event, rules);
        float glide = 0.0f;
        float heldHips[2] = {};
        uint32_t inState = 0;
        checks.replay(recording, [&](ViewFrame& frame) {
            for (zqtest::ViewAthlete& a : frame.athletes) {
                if (!a.hasFeet) {
                    continue;
                }
                // An empty state: every state the event runs in.
                const bool in = plant.state.empty() ? rules.strideStates.count(a.state) != 0
                                                    : a.state == plant.state;
                inState = in ? inState + 1 : 0;
                if (plant.fault == Fault::GLIDE && in) {
                    glide += 3.0f;
                    for (auto& foot : a.feet) {
                        foot[0] += glide;
                    }
                }
                if (plant.fault == Fault::HOVER && in) {
                    for (auto& foot : a.feet) {
                        foot[1] += 30.0f;
                    }
                }
                if (plant.fault == Fault::STALL && inState > 0 && inState <= 6) {
                    a.feetHips[0] = heldHips[0];
                    a.feetHips[1] = heldHips[1];
                }
                heldHips[0] = a.feetHips[0];
                heldHips[1] = a.feetHips[1];
            }
        });
        checks.finish();
        std::string found;
        for (const std::string& line : checks.findings("feet")) {
            found += line + "\n";
        }
        EXPECT_NE(found.find(plant.finding), std::string::npos) << found;
    }
}

TEST(ViewLanding, TheCheckFailsOnAFlightGoingBackAndALandingOffItsMark) {
    // The demo's long jumps: in one run a jumper's hips are put back 30 cm for a frame of its
    // first flight; in another its rest is moved 2 m short of its mark.
    struct Plant {
        bool back;
        const char* finding;
    };
    for (const Plant plant : {Plant{true, "moves back in flight"}, Plant{false, "rests at"}}) {
        SCOPED_TRACE(plant.finding);
        const zqtest::ViewRecording& recording =
            zqtest::recordedRun(zqtest::demoSetup(LONG_JUMP, 0));
        ASSERT_EQ(recording.failure, "");
        ViewChecks checks(LONG_JUMP, zqtest::viewRulesOf(LONG_JUMP));
        uint32_t flying = 0;
        checks.replay(recording, [&](ViewFrame& frame) {
            for (ViewLanding& l : frame.landings) {
                if (l.what != "long jumper") {
                    continue;
                }
                if (plant.back && l.flying && !l.landed && ++flying == 30) {
                    l.at -= 30.0f;
                }
                if (!plant.back && l.landed) {
                    l.at -= 200.0f;
                }
            }
        });
        checks.finish();
        std::string found;
        for (const std::string& line : checks.findings("landing")) {
            found += line + "\n";
        }
        EXPECT_NE(found.find(plant.finding), std::string::npos) << found;
    }
}

} // namespace
