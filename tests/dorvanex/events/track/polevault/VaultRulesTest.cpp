// The pole vault's rules as plain functions: the height of a vault, the buttons and time of a
// phase, the landing grade, the rivals' drawn heights, the draw that never repeats and the
// standings' sort, each against hand-computed rows.
#include "dorvanex/events/track/polevault/VaultRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using vault::MAX_SPEED;
using vault::MIN_SPEED;

TEST(VaultRules, HeightFromRunPlantAndPhases) {
    struct Row {
        int line;
        float plantSpeed, plantMs;
        int32_t level;
        int32_t misses[3];
        float height;
    };
    const Row rows[] = {
        // Top speed, plant at frame 60 of 16 ms frames, flawless: +0.2 a phase.
        {__LINE__, MAX_SPEED, 960.0f, 7, {0, 0, 0}, 10.52f},
        {__LINE__, MAX_SPEED, 0.0f, 7, {0, 1, 0}, 9.61f},
        // Every button missed: the run and plant terms only.
        {__LINE__, MIN_SPEED, 500.0f, 0, {5, 7, 7}, 2.22f},
        // 8.9999999 cut to whole centimetres.
        {__LINE__, MIN_SPEED, 0.0f, 0, {0, 0, 0}, 9.0f},
        {__LINE__, MIN_SPEED, 1000.0f, 3, {1, 2, 3}, 7.31f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        const float h = vault::vaultHeight(r.plantSpeed, r.plantMs, r.level, r.misses);
        EXPECT_FLOAT_EQ(h, r.height);
        EXPECT_FLOAT_EQ(std::round(h * 100.0f), h * 100.0f) << "whole centimetres";
    }
}

TEST(VaultRules, PhaseButtonsTimesAndLevels) {
    // 5, 7, 7 buttons; one more in each phase at level 7.
    const int32_t needed[2][3] = {{5, 7, 7}, {6, 8, 8}};
    for (uint32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(vault::neededButtons(p, 6), needed[0][p]);
        EXPECT_EQ(vault::neededButtons(p, 7), needed[1][p]);
    }
    EXPECT_EQ(vault::neededButtons(3, 7), 0);
    EXPECT_FLOAT_EQ(vault::phaseTimeMs(MIN_SPEED), 2000.0f);
    EXPECT_FLOAT_EQ(vault::phaseTimeMs(MAX_SPEED), 3000.0f);
    const float range = MAX_SPEED - MIN_SPEED;
    EXPECT_EQ(vault::speedLevel(MIN_SPEED), 0);
    EXPECT_EQ(vault::speedLevel(MIN_SPEED + range * 0.51f), 4);
    EXPECT_EQ(vault::speedLevel(MAX_SPEED - range * 0.1f), 7);
    EXPECT_EQ(vault::speedLevel(MAX_SPEED), 7);
    // 250 cm in 33 frames.
    EXPECT_NEAR(vault::CYCLE_SPEED, 4.5454545f, 1e-6f);
    EXPECT_EQ(vault::phaseFrame(33, 4, 2), 118);
    EXPECT_EQ(vault::phaseFrame(34, 4, 2), 117);
    EXPECT_EQ(vault::phaseFrame(35, 0, 1), 50);
    EXPECT_EQ(vault::phaseFrame(35, 9, 2), 103);
    EXPECT_EQ(vault::phaseFrame(36, 0, 0), 0);
}

TEST(VaultRules, LandingGrade) {
    struct Row {
        int32_t level, misses, grade;
    };
    // Budgets 19 and (above level 6) 22; grade 2 from 0.89, 1 from 0.78.
    const Row rows[] = {{6, 0, 2}, {6, 2, 2}, {6, 3, 1}, {6, 4, 1}, {6, 5, 0}, {6, 19, 0},
                        {7, 2, 2}, {7, 3, 1}, {7, 4, 1}, {7, 5, 0}, {7, 22, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(vault::landingGrade(r.level, r.misses), r.grade) << r.level << " " << r.misses;
    }
}

TEST(VaultRules, RivalHeightsStayInTheirBandInWholeCentimetres) {
    struct Row {
        int32_t character, difficulty;
        float base, spread;
    };
    const Row rows[] = {{0, 2, 9.0f, 0.3f}, {0, 3, 9.0f, 0.5f}, {7, 4, 9.0f, 0.5f},
                        {3, 1, 7.0f, 1.0f}, {8, 4, 8.0f, 1.0f}, {2, 2, 8.0f, 1.0f}};
    const uint32_t draws[] = {0u, 1u, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(vault::rivalHeight(r.character, r.difficulty, 0u), r.base);
        EXPECT_FLOAT_EQ(vault::rivalHeight(r.character, r.difficulty, 0xFFFFFFFFu),
                        r.base + r.spread);
        for (const uint32_t d : draws) {
            const float h = vault::rivalHeight(r.character, r.difficulty, d);
            EXPECT_GE(h, r.base);
            EXPECT_LE(h, r.base + r.spread + 1e-5f);
            EXPECT_FLOAT_EQ(std::round(h * 100.0f), h * 100.0f);
        }
    }
}

TEST(VaultRules, TheOtherOfThreeNeverRepeatsWhateverTheGenerator) {
    for (int32_t other = 0; other < 3; ++other) {
        std::set<int32_t> seen;
        // A generator stuck on one value still gives an answer at once.
        for (const uint32_t d : {0u, 1u, 2u, 7u, 0xFFFFFFFFu}) {
            const int32_t v = vault::otherOfThree(other, d);
            EXPECT_NE(v, other);
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 3);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), 2u) << "both remaining values are drawn";
    }
}

TEST(VaultRules, StandingsSortLargestFirstAndTiesGoToTheLaterRow) {
    struct Row {
        int line;
        float totals[4];
        int32_t order[4]; // entrants, first place first
    };
    const Row rows[] = {
        {__LINE__, {20.0f, 18.0f, 19.0f, 17.0f}, {0, 3, 2, 4}},
        {__LINE__, {17.0f, 18.0f, 19.0f, 20.0f}, {4, 3, 2, 0}},
        // The human (row 0) level with a rival: the rival ranks ahead.
        {__LINE__, {19.0f, 19.0f, 10.0f, 11.0f}, {2, 0, 4, 3}},
        {__LINE__, {19.0f, 18.995f, 10.0f, 11.0f}, {2, 0, 4, 3}},
        {__LINE__, {19.0f, 18.9f, 10.0f, 11.0f}, {0, 2, 4, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        vault::Standing s[4];
        for (int32_t i = 0; i < 4; ++i) {
            s[i] = {i == 0 ? 0 : i + 1, i, r.totals[i]};
        }
        vault::sortStandings(s);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(s[i].entrant, r.order[i]) << i;
        }
    }
}

} // namespace
