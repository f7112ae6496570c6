// The javelin's rules without the game running: the spear's planned curve and its flight, the
// thrower's run-up, power, angle and effect tables, the standings' tolerance and the gauge's
// pace.
#include "dorvanex/events/track/javelin/JavelinRules.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/track/javelin/CJavelinHud.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

namespace {

using namespace javelin;

constexpr float DEG = ZQ_PI / 180.0f;

float formulaCm(const float power, const float theta) {
    const float v = power * SPEAR_FULL_SPEED;
    return 1.5f * v * v * std::sin(theta) * std::cos(theta) / GRAVITY;
}

} // namespace

TEST(JavelinSpear, PlannedDistanceFollowsTheFormula) {
    struct Case {
        int line;
        float power, degrees;
    };
    const Case cases[] = {{__LINE__, 1.0f, 45.0f},
                          {__LINE__, 0.4f, 20.0f},
                          {__LINE__, 0.7f, 70.0f},
                          {__LINE__, 1.0f, 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CJavelinSpear spear(0);
        spear.launch(c.power, c.degrees * DEG, ZqVector3(-5000.0f, 150.0f, 20.0f));
        EXPECT_NEAR(spear.plannedDistance(), formulaCm(c.power, c.degrees * DEG), 0.5f);
        // The flight leaves from the throwing line at 160 cm, on the hand's side.
        EXPECT_FLOAT_EQ(spear.getP0().x, THROW_LINE_X);
        EXPECT_FLOAT_EQ(spear.getP0().y, LAUNCH_HEIGHT);
        EXPECT_FLOAT_EQ(spear.getP0().z, 20.0f);
    }
    CJavelinSpear full(0);
    full.launch(1.0f, 45.0f * DEG, ZqVector3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(full.plannedDistance(), 10007.0f, 0.5f);
}

TEST(JavelinSpear, FliesThroughItsApexAndLandsTipFirst) {
    CJavelinSpear spear(3);
    spear.launch(1.0f, 45.0f * DEG, ZqVector3(-4900.0f, 150.0f, 0.0f));
    spear.startFlight();
    float highest = 0.0f;
    float apexSeenAt = -1.0f;
    for (int frame = 0; frame < 2000 && !spear.hasLanded(); ++frame) {
        spear.update(16.0f);
        highest = std::max(highest, spear.getPosition().y);
        if (apexSeenAt < 0.0f && spear.hasPassedApexTime()) {
            apexSeenAt = spear.getTime();
        }
    }
    ASSERT_TRUE(spear.hasLanded());
    EXPECT_NEAR(spear.getTip().y, 0.0f, 1e-3f);
    EXPECT_NEAR(highest, spear.getApex().y, 30.0f);
    EXPECT_GT(apexSeenAt, spear.getApexTime());
    EXPECT_LT(apexSeenAt, spear.getApexTime() + 17.0f);
    // The curve runs on past parameter 1 until the tip touches: beyond the planned end.
    EXPECT_GT(spear.getPosition().x, spear.getP2().x - 200.0f);
}

TEST(JavelinRules, RunUpPowerAngleAndEffectTables) {
    // Taps (0 or 2) accelerate; button 1 and no button are drag.
    EXPECT_FLOAT_EQ(runAcceleration(0, 5.0f), 6.0f);
    EXPECT_FLOAT_EQ(runAcceleration(2, 5.0f), 6.0f);
    EXPECT_FLOAT_EQ(runAcceleration(1, 5.0f), -0.038f * 25.0f);
    EXPECT_FLOAT_EQ(runAcceleration(NO_BUTTON, 5.0f), -0.038f * 25.0f);
    EXPECT_NEAR(MIN_SPEED, 4.2857f, 1e-4f);
    EXPECT_FLOAT_EQ(powerOf(MIN_SPEED), 40.0f);
    EXPECT_FLOAT_EQ(powerOf(MAX_SPEED), 100.0f);

    struct AngleCase {
        int line;
        float gauge, fixed, release;
    };
    // A press at once fixes about 0 (10 degrees, released at 20); after 1322 ms (85) 80 (70).
    const AngleCase angles[] = {{__LINE__, 0.0f, 10.0f, 20.0f},
                                {__LINE__, 1322.0f / SWEEP_MS * ZQ_HALF_PI / DEG, 80.0f, 70.0f},
                                {__LINE__, 45.0f, 45.0f, 45.0f}};
    for (const AngleCase& c : angles) {
        SCOPED_TRACE(c.line);
        const float fixed = clampAngle(c.gauge * DEG);
        EXPECT_NEAR(fixed / DEG, c.fixed, 1e-3f);
        EXPECT_NEAR(releaseAngle(fixed) / DEG, c.release, 1e-3f);
    }
    // Without a press the gauge passes the foul angle at about 1408 ms.
    EXPECT_NEAR(FOUL_ANGLE / ZQ_HALF_PI * SWEEP_MS, 1408.0f, 0.5f);

    struct EffectCase {
        int line;
        float cm;
        bool release;
        int32_t level;
    };
    const EffectCase effects[] = {
        {__LINE__, 5999.0f, true, EFFECT_NONE},  {__LINE__, 6000.0f, true, 1},
        {__LINE__, 5999.0f, false, EFFECT_NONE}, {__LINE__, 6000.0f, false, 2},
        {__LINE__, 8000.0f, false, 3},           {__LINE__, 9000.0f, false, 4}};
    for (const EffectCase& c : effects) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(effectLevelFor(c.cm, c.release), c.level);
    }
}

TEST(JavelinStandings, NearEqualRowsPutTheEarlierBehind) {
    struct Case {
        int line;
        float values[4];
        int32_t order[4];
    };
    const Case cases[] = {// Distinct: greatest first.
                          {__LINE__, {50.0f, 70.0f, 60.0f, 40.0f}, {1, 2, 0, 3}},
                          // The human (row 0) within 0.009 m of a rival goes behind it.
                          {__LINE__, {60.005f, 60.0f, 30.0f, 20.0f}, {1, 0, 2, 3}},
                          {__LINE__, {60.0f, 60.008f, 30.0f, 20.0f}, {1, 0, 2, 3}},
                          // 0.01 apart counts.
                          {__LINE__, {60.01f, 60.0f, 30.0f, 20.0f}, {0, 1, 2, 3}},
                          {__LINE__, {0.0f, 0.0f, 0.0f, 0.0f}, {1, 2, 3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CRankRecord rows[4];
        for (int32_t i = 0; i < 4; ++i) {
            rows[i] = {i, i, c.values[i]};
        }
        sortStandings(rows, 4);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(rows[i].firstId, c.order[i]) << "row " << i;
        }
    }
    EXPECT_TRUE(isBattleDraw(80.0f, 80.005f));
    EXPECT_FALSE(isBattleDraw(80.0f, 80.01f));
}

TEST(JavelinHud, AGaugeFromZeroToOneTakes124Frames) {
    float shown = 0.0f;
    int frames = 0;
    while (std::fabs(1.0f - shown) > CJavelinHud::GAUGE_REST && frames < 1000) {
        shown = CJavelinHud::stepGauge(shown, 1.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 124);
    EXPECT_EQ(CJavelinHud::stepGauge(shown, 1.0f), shown) << "at rest within 0.009";
}

TEST(JavelinHud, PowerGaugePartsSplitAtFourAndSixTenths) {
    // {shown value, lower part, curved middle, upper part} as fractions of each part.
    struct Row {
        int line;
        float shown, lower, middle, upper;
    };
    const Row rows[] = {
        {__LINE__, 0.0f, 0.0f, 0.0f, 0.0f}, {__LINE__, 0.2f, 0.5f, 0.0f, 0.0f},
        {__LINE__, 0.4f, 1.0f, 0.0f, 0.0f}, {__LINE__, 0.5f, 1.0f, 0.5f, 0.0f},
        {__LINE__, 0.6f, 1.0f, 1.0f, 0.0f}, {__LINE__, 0.8f, 1.0f, 1.0f, 0.5f},
        {__LINE__, 1.0f, 1.0f, 1.0f, 1.0f}, {__LINE__, 1.2f, 1.0f, 1.0f, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_NEAR(CJavelinHud::lowerFill(r.shown), r.lower, 1e-5f);
        EXPECT_NEAR(CJavelinHud::middleFill(r.shown), r.middle, 1e-5f);
        EXPECT_NEAR(CJavelinHud::upperFill(r.shown), r.upper, 1e-5f);
    }
}

TEST(JavelinStates, EveryNamedStateReadsBackFromItsName) {
    // The golden outcomes store the director's states by name: two states under one name, or a
    // row under the wrong state, would read back as another state.
    const auto readsBack = [](const auto& table, const auto initial) {
        using State = std::remove_const_t<decltype(initial)>;
        const EventStateMachine<State> machine(table, initial);
        for (const EventStateRow<State>& row : table) {
            SCOPED_TRACE(static_cast<int32_t>(row.state));
            EXPECT_EQ(std::u16string(machine.name(row.state)), std::u16string(row.name));
            State back = initial;
            if (row.name[0] != u'\0') {
                ASSERT_TRUE(machine.fromName(row.name, back));
                EXPECT_EQ(back, row.state);
            }
        }
    };
    readsBack(DIRECTOR_STATES, DirectorState::BEFORE_START);
    readsBack(THROW_STATES, ThrowState::RESET);
}
