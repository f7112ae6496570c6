// The hurdle rules on their own: the ratio and index along the track, the jump verdicts and
// take-off points, the speed factors, the clip rates, the start judgement and the computer
// runners' table and reaction.
#include "dorvanex/events/track/hurdles/HurdleRules.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <gtest/gtest.h>

using namespace hurdles110;

namespace {

// The distance of a runner this far before hurdle i.
float before(const uint32_t i, const float units) {
    return FIRST_HURDLE + HURDLE_SPACING * static_cast<float>(i) - units;
}

} // namespace

TEST(HurdleRules, RatioAndIndexAlongTheTrack) {
    struct Row {
        float distance;
        float previous;
        float ratio;
        int32_t index;
    };
    const Row rows[] = {
        {0.0f, 0.5f, -1.0f, 0}, // before 900: none
        {899.0f, 0.5f, -1.0f, 0},
        {before(0, 450.0f), 0.5f, 3.0f, 0},  // 450 units before: 3.0
        {before(0, 451.0f), 0.5f, -1.0f, 0}, // 451: out of range
        {before(0, 0.0f), 0.5f, -1.0f, 1},   // on the hurdle: the next one is far
        {before(3, 225.0f), 0.5f, 1.5f, 3},
        {before(9, 150.0f), 0.5f, 1.0f, 9},
        {LAST_HURDLE, 0.4f, 0.4f, 10},        // on the last hurdle's spot: kept
        {LAST_HURDLE + 1.0f, 0.4f, -1.0f, 0}, // beyond: none
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.distance);
        const HurdleRatio got = hurdleRatio(r.distance, r.previous);
        EXPECT_FLOAT_EQ(got.ratio, r.ratio);
        EXPECT_EQ(got.index, r.index);
    }
}

TEST(HurdleRules, JumpVerdictsTakeOffAndSpeed) {
    struct Row {
        float ahead;
        Verdict verdict;
        float factor;
    };
    // 225 to 300 units perfect (+5 %), more than 300 early, 150 to 225 clipped, below crashed.
    const Row rows[] = {
        {450.0f, EARLY, 1.0f},    {301.0f, EARLY, 1.0f},    {300.0f, PERFECT, 1.05f},
        {225.0f, PERFECT, 1.05f}, {224.0f, CLIPPED, 0.95f}, {150.0f, CLIPPED, 0.95f},
        {149.0f, CRASHED, 0.9f},  {1.0f, CRASHED, 0.9f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ahead);
        const float ratio = hurdleRatio(before(4, r.ahead), 0.0f).ratio;
        EXPECT_EQ(judgeJump(ratio), r.verdict);
        EXPECT_FLOAT_EQ(jumpSpeedFactor(r.verdict), r.factor);
    }
    // No hurdle within 450 units: an early jump at the next stride boundary.
    EXPECT_EQ(judgeJump(-1.0f), EARLY);
    EXPECT_FLOAT_EQ(jumpSpeedFactor(NONE), 1.0f);
    EXPECT_FLOAT_EQ(takeOffPoint(1000.0f, false), 1200.0f);
    EXPECT_FLOAT_EQ(takeOffPoint(1200.0f, false), 1500.0f);
    // A crash takes off at the boundary just passed.
    EXPECT_FLOAT_EQ(takeOffPoint(1290.0f, true), 1200.0f);
    EXPECT_FLOAT_EQ(takeOffPoint(LAST_HURDLE + 1.0f, false), -1.0f);
}

TEST(HurdleRules, ClipRatesMatchTheClipsAtTheSpeedLimits) {
    // The run clip of 41 frames covers 300 units at the minimum speed, the top clip's 25 frames
    // at the maximum at 25 / 18.
    EXPECT_FLOAT_EQ(clipRate(29.5f, 41.0f, 41.0f, MIN_SPEED), 1.0f);
    EXPECT_FLOAT_EQ(clipRate(29.5f, 41.0f, 41.0f, TOP_SPEED), 41.0f / 29.5f);
    EXPECT_FLOAT_EQ(clipRate(18.0f, 29.5f, 25.0f, MAX_SPEED), 25.0f / 18.0f);
    EXPECT_FLOAT_EQ(clipRate(36.0f, 48.0f, 48.0f, MIN_SPEED), 1.0f);
}

TEST(HurdleRules, StartJudgement) {
    EXPECT_EQ(judgeStart(0.0f), START_FALSE);
    EXPECT_EQ(judgeStart(1916.9f), START_FALSE);
    EXPECT_EQ(judgeStart(1917.0f), START_GOOD);
    EXPECT_EQ(judgeStart(2133.0f), START_GOOD);
    EXPECT_EQ(judgeStart(2133.5f), START_SLOW);
    EXPECT_EQ(judgeStart(5000.0f), START_SLOW);
}

TEST(HurdleRules, ComputerRunnersTableAndReaction) {
    // Twelve rows: levels 10 and 11 read their own.
    EXPECT_FLOAT_EQ(AI_TABLE[10].tapsPerSecond, 2.0f);
    EXPECT_FLOAT_EQ(AI_TABLE[11].tapsPerSecond, 3.0f);
    EXPECT_FLOAT_EQ(AI_TABLE[11].reaction, 35.0f);
    // 45 x (100 - 25) / 100 = 33.75 -> 34; the draw adds -10 to +9.
    EXPECT_EQ(reactionFrames(50.0f, REACTION_BASE, 0), 34 - 10);
    EXPECT_EQ(reactionFrames(50.0f, REACTION_BASE, 0x80000000u), 34);
    EXPECT_EQ(reactionFrames(50.0f, REACTION_BASE, 0xFFFFFFFFu), 34 + 9);
    EXPECT_EQ(reactionFrames(70.0f, REACTION_BASE_SHORT, 0x80000000u), 10);
    EXPECT_EQ(hurdleKey(3, 9), NR_HURDLES - 1);
}

TEST(HurdleRules, NamedRowsAreOfTheirKinds) {
    namespace mr = manifest_row::hurdles;
    const struct {
        uint32_t row;
        uint32_t kind;
    } rows[] = {
        {mr::CAMERA_OVERVIEW, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_PAN, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_RESET, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_AIM, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_AIM_J, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_VS_1, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_VS_2, KIND_CAMERA_ANIMATION},
        {mr::HURDLE_MODEL, KIND_MODEL},
        {mr::HURDLE_FALL, KIND_ANIMATION},
        {mr::READY_ANIMATION, KIND_ANIMATION},
        {manifest_row::PROMPT_LAYOUT, KIND_LAYOUT},
        {manifest_row::BANNER_LAYOUT, KIND_LAYOUT},
        {manifest_row::MARKER_LAYOUT, KIND_LAYOUT},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(getResourceKindOfName(getResourceEntry(r.row).name), r.kind) << r.row;
    }
    for (const int32_t row : mr::SOUND_ROWS) {
        EXPECT_EQ(getResourceKindOfName(getResourceEntry(static_cast<uint32_t>(row)).name),
                  KIND_SOUND_EFFECT)
            << row;
    }
}
