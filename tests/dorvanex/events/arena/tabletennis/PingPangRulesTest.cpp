// The table tennis rules as tables: the timing type at every band boundary and outside, the
// target index and the error shot, the serve's quality and target, the computer's shot table
// at each boundary of each lane row and difficulty, the lane moves, the point winner and the
// play-time digits.
#include "dorvanex/events/arena/tabletennis/PingPangRules.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"

#include <gtest/gtest.h>

#include <array>

using namespace pingpang;

TEST(PingPangRules, TimingTypeByHowFarTheBallCamePastTheInnerBound) {
    // a = 123, b = 313, |b - a| = 190: f = 0.15 at 151.5, 0.3 at 180, 0.5 at 218, 0.65 at 246.5,
    // 0.72 at 259.8.
    struct Row {
        int line;
        float absX, y;
        int32_t playerLane, ballLane, type;
    };
    const Row rows[] = {
        {__LINE__, 123.0f, 100.0f, 1, 1, 0},
        {__LINE__, 151.5f, 100.0f, 1, 1, 0},
        {__LINE__, 151.6f, 100.0f, 1, 1, 1},
        {__LINE__, 180.0f, 100.0f, 1, 1, 1},
        {__LINE__, 180.1f, 100.0f, 1, 1, 2},
        {__LINE__, 218.0f, 100.0f, 1, 1, 2},
        {__LINE__, 218.1f, 100.0f, 1, 1, 3},
        {__LINE__, 246.5f, 100.0f, 1, 1, 3},
        {__LINE__, 246.6f, 100.0f, 1, 1, 4},
        {__LINE__, 259.7f, 100.0f, 1, 1, 4},
        {__LINE__, 260.0f, 100.0f, 1, 1, 5},
        {__LINE__, 313.0f, 100.0f, 1, 1, 5},
        {__LINE__, 122.9f, 100.0f, 1, 1, 9},
        {__LINE__, 313.1f, 100.0f, 1, 1, 9},
        {__LINE__, 200.0f, 80.0f, 1, 1, 9},  // not above the table
        {__LINE__, 200.0f, 100.0f, 0, 1, 2}, // one below the ball's lane reaches
        {__LINE__, 200.0f, 100.0f, 2, 3, 2},
        {__LINE__, 200.0f, 100.0f, 2, 1, 9}, // above the ball's lane does not
        {__LINE__, 200.0f, 100.0f, 0, 2, 9}, // two below does not
        {__LINE__, 200.0f, 100.0f, 1, 4, 9}, // no lane
    };
    for (const Row& r : rows) {
        EXPECT_EQ(timingType(r.absX, r.y, r.playerLane, r.ballLane), r.type) << "line " << r.line;
    }
}

TEST(PingPangRules, TargetsErrorsAndServes) {
    struct Row {
        int line;
        int32_t type, ballLane, hitterLane, index;
    };
    const Row rows[] = {
        {__LINE__, 0, 2, 1, 3}, {__LINE__, 2, 3, 2, 1},
        {__LINE__, 3, 1, 0, 0}, {__LINE__, 5, 2, 1, 2}, // a lob counts as 1
        {__LINE__, 8, 2, 1, 3},                         // a smash as 0
        {__LINE__, 0, 1, 1, 0}, {__LINE__, 2, 0, 1, 2},
        {__LINE__, 3, 2, 2, 3}, {__LINE__, 1, 3, 3, 0}, // lane 3 not above the hitter: 0
    };
    for (const Row& r : rows) {
        EXPECT_EQ(targetIndex(r.type, r.ballLane, r.hitterLane), r.index) << "line " << r.line;
    }
    EXPECT_EQ(errorShot(3, 2), SHOT_OUT);
    EXPECT_EQ(errorShot(0, 0), SHOT_OUT);
    EXPECT_EQ(errorShot(0, 2), SHOT_OUT);
    EXPECT_EQ(errorShot(1, 1), SHOT_NET);
    EXPECT_EQ(errorShot(2, 1), SHOT_NET);
    EXPECT_EQ(errorShot(3, 3), SHOT_NET);

    const std::pair<float, int32_t> qualities[] = {{79.9f, 0},  {80.0f, 1},  {102.4f, 1},
                                                   {102.5f, 2}, {147.5f, 2}, {147.6f, 1},
                                                   {170.0f, 1}, {170.1f, 0}};
    for (const auto& [y, q] : qualities) {
        EXPECT_EQ(serveQuality(y), q) << y;
    }
    EXPECT_EQ(serveTargetIndex(0, 2), 0);
    EXPECT_EQ(serveTargetIndex(0, 1), 1);
    EXPECT_EQ(serveTargetIndex(1, 1), 2);
    EXPECT_EQ(serveTargetIndex(2, 2), 3);

    // Player 1 aims at player 2's half, whose targets run the other way along z; lobs fly
    // higher.
    EXPECT_EQ(targetPoint(0, 0, 0).x, 205.0f);
    EXPECT_EQ(targetPoint(0, 0, 0).z, 82.5f);
    EXPECT_EQ(targetPoint(1, 0, 0).x, -205.0f);
    EXPECT_EQ(targetPoint(1, 0, 0).z, -82.5f);
    EXPECT_EQ(targetPoint(1, 3, 5).y, 140.0f);
    EXPECT_EQ(targetPoint(1, 3, 0).y, 124.0f);
}

TEST(PingPangRules, ComputerShotsFollowTheCumulativeTable) {
    // The first draw of each type's band, per lane row and difficulty.
    struct Row {
        int line;
        int32_t lane, difficulty;
        std::array<uint32_t, 7> firsts;
    };
    const Row rows[] = {
        {__LINE__, 0, 1, {0, 12, 32, 52, 65, 75, 88}},
        {__LINE__, 3, 2, {0, 15, 35, 55, 70, 78, 88}},
        {__LINE__, 0, 3, {0, 15, 38, 61, 76, 84, 92}},
        {__LINE__, 3, 4, {0, 23, 39, 55, 78, 86, 92}},
        {__LINE__, 1, 1, {0, 12, 37, 62, 74, 82, 92}},
        {__LINE__, 2, 2, {0, 15, 40, 65, 80, 86, 94}},
        {__LINE__, 1, 3, {0, 17, 42, 67, 84, 88, 96}},
        {__LINE__, 2, 4, {0, 25, 43, 61, 86, 90, 96}},
    };
    const int32_t types[7] = {0, 1, 2, 3, 4, 5, 9};
    for (const Row& r : rows) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(computerShot(r.firsts[i], r.lane, r.difficulty), types[i])
                << "line " << r.line << " band " << i;
            if (r.firsts[i] > 0) {
                EXPECT_EQ(computerShot(r.firsts[i] - 1, r.lane, r.difficulty), types[i - 1])
                    << "line " << r.line << " band " << i;
            }
        }
        EXPECT_EQ(computerShot(99, r.lane, r.difficulty), 9) << "line " << r.line;
        EXPECT_EQ(computerShot(199, r.lane, r.difficulty), 9) << "modulo 100";
    }
    // The smash lands up to clamp(25 x difficulty, 15, 90).
    EXPECT_TRUE(computerSmashLands(25, 1));
    EXPECT_FALSE(computerSmashLands(26, 1));
    EXPECT_TRUE(computerSmashLands(90, 4));
    EXPECT_FALSE(computerSmashLands(91, 4));
    EXPECT_TRUE(computerSmashLands(15, 0));
    EXPECT_FALSE(computerSmashLands(16, 0));

    const int32_t lanes[][3] = {{2, 1, 1}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0},
                                {0, 2, 1}, {0, 3, 2}, {1, 3, 2}, {2, 3, 2}};
    for (const auto& l : lanes) {
        EXPECT_EQ(computerLaneAfter(l[0], l[1]), l[2]) << l[0] << " " << l[1];
    }
}

TEST(PingPangRules, LaneMovesPointsAndPlayTime) {
    EXPECT_EQ(laneAfterPress(1, true, false), 2);
    EXPECT_EQ(laneAfterPress(2, true, false), 2);
    EXPECT_EQ(laneAfterPress(1, false, true), 0);
    EXPECT_EQ(laneAfterPress(0, false, true), 0);
    EXPECT_EQ(laneAfterPress(1, true, true), 0) << "button 2 wins";
    EXPECT_EQ(laneAfterPress(1, false, false), 1);
    for (int32_t action = 95; action < 110; ++action) {
        const bool allowed = action == 99 || action == 100 || (action >= 102 && action <= 105);
        EXPECT_EQ(actionAllowsMove(action), allowed) << action;
    }
    EXPECT_EQ(lanePoint(0, 0).z, -55.0f);
    EXPECT_EQ(lanePoint(1, 0).z, 55.0f);
    EXPECT_EQ(lanePoint(1, 2).x, 325.0f);

    EXPECT_EQ(pointWinner(120.0f, false), 0u);
    EXPECT_EQ(pointWinner(-120.0f, false), 1u);
    EXPECT_EQ(pointWinner(0.0f, false), 1u);
    EXPECT_EQ(pointWinner(120.0f, true), 1u);
    EXPECT_EQ(pointWinner(-120.0f, true), 0u);

    struct Row {
        int line;
        float ms;
        std::array<int32_t, 4> digits;
    };
    const Row rows[] = {
        {__LINE__, 5230.0f, {0, 5, 2, 3}},   {__LINE__, 0.0f, {0, 0, 0, 0}},
        {__LINE__, 45678.0f, {4, 5, 6, 8}},  {__LINE__, 99990.0f, {9, 9, 9, 9}},
        {__LINE__, 99999.0f, {9, 9, 9, 9}},  {__LINE__, 100000.0f, {9, 9, 9, 9}},
        {__LINE__, 654321.0f, {9, 9, 9, 9}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(playTimeDigits(r.ms), r.digits) << "line " << r.line;
    }
}
