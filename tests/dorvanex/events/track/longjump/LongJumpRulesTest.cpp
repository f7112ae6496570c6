// The long jump's rules against the figures worked from their statement (double precision,
// written out here rather than through the rule functions), and the director's standings and
// outcome rules on injected bests.
#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/longjump/CLJScene.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using namespace longjump;

// The jump from the statement: ve, V from 7.5 to 11.5 m/s, J = V² / 9.8 x sin 2a / (1 + sin² a).
double referenceJump(const double speed, const double t) {
    const double vMin = 2.5 / (33.0 / 60.0);
    const double vMax = 2.5 / (25.0 / 60.0);
    const double ve = vMin + (speed - vMin) * t;
    const double v = 7.5 + (ve - vMin) / (vMax - vMin) * 4.0;
    const double a = 0.18611111 * 3.14;
    return v * v / 9.8 * std::sin(2.0 * a) / (1.0 + std::sin(a) * std::sin(a));
}

TEST(LongJumpRules, FlightGoesOnlyForwardAndLandsTheJumpAtItsMark) {
    // The body in flight is the flight clip's own carry (as the data set writes it) plus the
    // jumper's travel, over uneven frame steps (the rate is 3 to frame 50). At every length
    // that flies, the shortest included (a mark under 2 m falls), it goes on from the board at
    // once, never goes back and has covered the jump exactly at the landing; its mark, 750 + 20
    // cm ahead of the jumper, then stands the result beyond the board.
    for (const float metres : {2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 11.0f}) {
        SCOPED_TRACE(metres);
        const float jump = metres * CM_PER_M;
        float before = 0.0f;
        for (float frame = 2.9f; frame <= 120.0f; frame += frame < 50.0f ? 2.9f : 0.7f) {
            const float body = flightClipCarry(frame) + flightTravel(frame, jump);
            if (frame <= LANDING_FRAME) {
                EXPECT_GT(body, before) << "frame " << frame;
            }
            EXPECT_GE(body, before - 1e-3f) << "frame " << frame;
            before = body;
        }
        EXPECT_NEAR(flightClipCarry(LANDING_FRAME) + flightTravel(LANDING_FRAME, jump), jump,
                    1e-3f);
        EXPECT_FLOAT_EQ(flightClipCarry(120.0f), FLIGHT_CLIP_CM);
        EXPECT_FLOAT_EQ(flightTravel(FLIGHT_FAST_END_FRAME, jump), 0.0f);
        for (const float progress : {0.0f, 12.5f, 25.0f}) {
            // From where the take-off begins: the take-off's end, the jumper's travel; the mark.
            const float jumper = progress + TAKE_OFF_END_CM + flightTravel(LANDING_FRAME, jump);
            const float mark = jumper + LANDING_MARK_AHEAD - LANDING_MARK_SHIFT[0];
            EXPECT_NEAR(mark - BOARD_BEYOND_TAKE_OFF_CM, landingMark(progress, jump), 1e-3f);
        }
    }
}

TEST(LongJumpRules, TheTakeOffClipKeepsARunnersPaceAtTheRatesItIsPlayedAt) {
    // The take-off clip's own carry: 225 cm at its last frame (89), always on. Played at 1.0
    // before the window it starts at the run's pace at the slowest rate; after a press (68 / 18
    // times the clip's speed) it goes on at 6 to 10 cm a 16 ms frame, the run's 7.6 to 10, at
    // any press; inside the window, played at 0.65 to 0.91, it goes on at the same pace in
    // slow motion.
    const float last = 89.0f;
    EXPECT_FLOAT_EQ(takeOffClipCarry(last, last), TAKE_OFF_END_CM);
    EXPECT_FLOAT_EQ(takeOffClipCarry(0.0f, last), 0.0f);
    EXPECT_NEAR(takeOffClipCarry(1.0f, last), STRIDE_CM / RUN_CYCLE_FRAMES, 0.2f);
    float before = 0.0f;
    for (float frame = 0.5f; frame <= last; frame += 0.5f) {
        const float carry = takeOffClipCarry(frame, last);
        EXPECT_GT(carry, before) << frame;
        if (frame > WINDOW_OPEN_FRAME + 1.0f) {
            const float fast = (carry - takeOffClipCarry(frame - 1.0f, last)) * TAKE_OFF_FAST_RATE;
            EXPECT_GT(fast, 6.0f) << frame;
            EXPECT_LT(fast, 10.0f) << frame;
        }
        before = carry;
    }
}

TEST(LongJumpRules, SpeedRangeAndJump) {
    EXPECT_NEAR(MIN_SPEED, 4.5454545, 1e-6);
    EXPECT_NEAR(MAX_SPEED, 6.0, 1e-6);
    // Full speed, t = 1: V = 11.5 and the statement's J.
    EXPECT_NEAR(jumpMetres(MAX_SPEED, 1.0f),
                11.5 * 11.5 / 9.8 * std::sin(1.16878) / (1.0 + std::pow(std::sin(0.58439), 2)),
                1e-4);
    struct Case {
        float speed, t;
    };
    for (const Case c : {Case{MIN_SPEED, 0.0f}, Case{MIN_SPEED, 1.0f}, Case{5.2f, 0.5f},
                         Case{MAX_SPEED, 0.0f}, Case{MAX_SPEED, 0.9f}}) {
        EXPECT_NEAR(jumpMetres(c.speed, c.t), referenceJump(c.speed, c.t), 1e-4)
            << c.speed << " " << c.t;
    }
    // The press position costs up to 25 cm: take-off progress + 225 - 250 + the jump.
    EXPECT_FLOAT_EQ(landingMark(25.0f, 800.0f), 800.0f);
    EXPECT_FLOAT_EQ(landingMark(0.0f, 800.0f), 775.0f);
}

TEST(LongJumpRules, TakeOffWindow) {
    // A press on frame 18 is not taken, on frame 19 it is.
    EXPECT_FALSE(isWindowFrame(18.0f));
    EXPECT_TRUE(isWindowFrame(19.0f));
    // {frame, smoothed ratio, late}: a slow runner (s = 0.3) is late once frame 18 + 16.2 is
    // passed; at full speed (s = 1) the window stays open to frame 72.
    struct Case {
        float frame, s;
        bool late;
        int line;
    };
    const Case cases[] = {{34.0f, 0.3f, false, __LINE__}, {35.0f, 0.3f, true, __LINE__},
                          {45.0f, 0.5f, false, __LINE__}, {46.0f, 0.5f, true, __LINE__},
                          {72.0f, 1.0f, false, __LINE__}, {73.0f, 1.0f, true, __LINE__},
                          {18.0f, 0.3f, false, __LINE__}};
    for (const Case& c : cases) {
        EXPECT_EQ(isLate(c.frame, c.s, timing(c.frame)), c.late) << "line " << c.line;
    }
    // The after-window movement runs to the clip's end: 25 cm at 72, 50 at the end of 90.
    EXPECT_FLOAT_EQ(takeOffProgress(45.0f, 90.0f), 12.5f);
    EXPECT_FLOAT_EQ(takeOffProgress(72.0f, 90.0f), 25.0f);
    EXPECT_FLOAT_EQ(takeOffProgress(81.0f, 90.0f), 37.5f);
    EXPECT_FLOAT_EQ(takeOffProgress(90.0f, 90.0f), 50.0f);
}

TEST(LongJumpRules, RatesAndSpeedUp) {
    struct Case {
        float value, expected;
        int line;
    };
    const Case runRates[] = {{0.0f, 1.0f, __LINE__}, {1.0f, 1.32f, __LINE__}};
    for (const Case& c : runRates) {
        EXPECT_NEAR(runRate(c.value), c.expected, 1e-5) << "line " << c.line;
    }
    // Three times the flight clip's speed up to and including frame 50.
    const Case flight[] = {
        {0.0f, 3.0f, __LINE__}, {50.0f, 3.0f, __LINE__}, {51.0f, 1.0f, __LINE__}};
    for (const Case& c : flight) {
        EXPECT_FLOAT_EQ(flightRate(c.value), c.expected) << "line " << c.line;
    }
    EXPECT_FLOAT_EQ(takeOffRate(10.0f, false, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(takeOffRate(40.0f, false, 1.0f), 0.65f * 1.4f);
    EXPECT_FLOAT_EQ(takeOffRate(40.0f, true, 1.0f), 68.0f / 18.0f);
    EXPECT_FLOAT_EQ(takeOffRate(73.0f, false, 0.0f), 68.0f / 18.0f);
    // The speed-up effect: 5.5 exactly starts nothing; once on it stays to below 5.0.
    struct Hysteresis {
        bool shown;
        float speed;
        bool after;
        int line;
    };
    const Hysteresis steps[] = {{false, 5.5f, false, __LINE__},
                                {false, 5.5001f, true, __LINE__},
                                {true, 5.0f, true, __LINE__},
                                {true, 4.9999f, false, __LINE__},
                                {true, 5.8f, true, __LINE__}};
    for (const Hysteresis& h : steps) {
        EXPECT_EQ(speedUpShown(h.shown, h.speed), h.after) << "line " << h.line;
    }
    // Idle running: the drag pulls the speed down, the range holds it at the minimum.
    EXPECT_FLOAT_EQ(runAcceleration(true, 5.0f), 6.0f);
    EXPECT_FLOAT_EQ(runAcceleration(false, 5.0f), -0.045f * 25.0f);
    EXPECT_FLOAT_EQ(smoothRatio(0.3f, 1.0f), 0.37f);
}

TEST(LongJumpDirector, StandingsAndBattleOutcome) {
    using S = CLJDirector::Standing;
    CLJDirector::Standings s = {S{0, 5, 7.1f}, S{2, 1, 7.6f}, S{3, 2, 7.1f}, S{4, 3, 8.0f}};
    CLJDirector::sortStandings(s);
    // Highest first; the player's 7.1 stays ahead of the rival's equal 7.1 (earlier record).
    const int32_t order[] = {4, 2, 0, 3};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].competitor, order[i]) << i;
    }
    // {best 1, best 2, tie, first after ordering, outcome}.
    struct Case {
        float best1, best2;
        bool tie;
        int32_t first;
        CLJDirector::State outcome;
        int line;
    };
    using St = CLJDirector::State;
    const Case cases[] = {{6.52f, 6.525f, true, 0, St::DRAW, __LINE__},
                          {6.525f, 6.52f, true, 0, St::DRAW, __LINE__},
                          {6.50f, 6.52f, false, 1, St::LOSE, __LINE__},
                          {7.0f, 6.0f, false, 0, St::WIN, __LINE__},
                          {0.0f, 0.0f, true, 0, St::DRAW, __LINE__}};
    for (const Case& c : cases) {
        S a{0, 1, c.best1};
        S b{1, 2, c.best2};
        EXPECT_EQ(CLJDirector::orderBattle(a, b), c.tie) << "line " << c.line;
        EXPECT_EQ(a.competitor, c.first) << "line " << c.line;
        EXPECT_EQ(CLJDirector::battleOutcome(c.best1, c.best2), c.outcome) << "line " << c.line;
    }
}

TEST(LongJumpDirector, EveryStateHasItsOwnNameAndTheWaitsTheirLimits) {
    // Each state's name is its own (the log and the golden files store it) and reads back to
    // the same state; only the two timed waits have limits.
    using St = CLJDirector::State;
    const EventStateMachine<St> states(DIRECTOR_STATES, St::INTRODUCTION);
    std::set<std::u16string> seen;
    for (const EventStateRow<St>& row : DIRECTOR_STATES) {
        const std::u16string name = states.name(row.state);
        EXPECT_FALSE(name.empty()) << static_cast<int32_t>(row.state);
        EXPECT_TRUE(seen.insert(name).second) << static_cast<int32_t>(row.state);
        St back = St::INTRODUCTION;
        ASSERT_TRUE(states.fromName(name.c_str(), back));
        EXPECT_EQ(back, row.state);
    }
    EXPECT_EQ(seen.size(), 13u) << "states 3 to 14 and 16";
    EXPECT_EQ(std::u16string(states.name(St::INTRODUCTION)), u"GamePlayerIntroduction");
    EXPECT_EQ(std::u16string(states.name(St::TICKETS)), u"GameTickets");
    EXPECT_EQ(states.limitOf(St::END_WAITING), END_WAIT_MS);
    EXPECT_EQ(states.limitOf(St::RESULT_WAIT), RESULT_WAIT_MS);
    EXPECT_EQ(states.limitOf(St::RESULT), 0.0f);
}

TEST(LongJumpScene, CameraListFollowsThisPlaysCharacters) {
    const auto normal = CLJScene::cameraRows(0, -1);
    const auto j = CLJScene::cameraRows(3, -1);
    const int32_t expectedNormal[] = {1261, 1262, 1263, 1265, 1267, 1268, 1269, 1270, 1275};
    const int32_t expectedJ[] = {1261, 1262, 1271, 1265, 1272, 1273, 1274, 1270, 1275};
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(normal[i], expectedNormal[i]) << i;
        EXPECT_EQ(j[i], expectedJ[i]) << i;
    }
    EXPECT_EQ(CLJScene::cameraRows(0, 8), j);
    EXPECT_EQ(CLJScene::cameraRows(1, 2), normal);
}

} // namespace
