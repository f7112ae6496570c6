// The 110 m hurdles' numbers and the pure rules of the race: the hurdle layout, the hurdle ratio,
// the jump judgement, the take-off point, the speed change of a jump, the animation-rate curve,
// the start judgement and the computer runners' table. Track distances in centimetres from the
// start line (0) to the finish (11000), speeds in m/s, times in ms. Plain data and functions,
// shared by the director, the runners and the tests.
#pragma once

#include <cstdint>

namespace hurdles110 {

constexpr uint32_t EVENT = 1;
constexpr uint32_t NR_ROWS = 4;
constexpr uint32_t HURDLES_PER_ROW = 10;
constexpr uint32_t NR_HURDLES = NR_ROWS * HURDLES_PER_ROW;

// The hurdles: distance 1350 + 900 i; world x -5520 + 900 i, z 3700 + 110 r.
constexpr float FIRST_HURDLE = 1350.0f;
constexpr float HURDLE_SPACING = 900.0f;
constexpr float LAST_HURDLE = 9450.0f;
constexpr float RATIO_BEGIN = 900.0f;
constexpr float RATIO_RANGE = 450.0f;
constexpr float HURDLE_X = -5520.0f;
constexpr float HURDLE_Z = 3700.0f;
constexpr float ROW_SPACING = 110.0f;
constexpr float STRIDE = 300.0f;
constexpr float FINISH = 11000.0f;
constexpr float HURDLE_KNOCK_MS = 150.0f;

// Jump verdicts.
enum Verdict : int32_t { EARLY = 0, PERFECT = 1, CLIPPED = 2, CRASHED = 3, NONE = 4 };
// Start verdicts.
enum StartVerdict : int32_t { START_FALSE = 0, START_GOOD = 1, START_SLOW = 2, START_NONE = 3 };

// Speeds: the minimum, the top speed between the run states, the maximum.
constexpr float MIN_SPEED = 4.3902f;
constexpr float TOP_SPEED = 6.1017f;
constexpr float MAX_SPEED = 10.0f;

// Start timing after the set (ms).
constexpr float FALSE_START_MS = 1917.0f;
constexpr float GOOD_START_MS = 2133.0f;
constexpr float CROUCHED_TIMEOUT_MS = 5000.0f;
constexpr float LATE_CROUCH_MS = 5133.0f;
constexpr float PENALTY_MS = 3000.0f;

// Human and computer tapping.
constexpr float HUMAN_TAP = 8.5f;
constexpr float HUMAN_DRAG = 0.022f;
constexpr float AI_TAP = 10.0f;
constexpr float AI_DRAG = 0.015f;

// The hurdle a runner of row r meets as index i: key item 10 r + i.
constexpr uint32_t hurdleKey(const uint32_t row, const uint32_t index) {
    return HURDLES_PER_ROW * row + index;
}

// The next hurdle's index (0 to 10) and the ratio (distance to it / 150; -1 out of range).
// previous: the ratio kept when the index is 10.
struct HurdleRatio {
    float ratio;
    int32_t index;
};
HurdleRatio hurdleRatio(float distance, float previous);

// The verdict of a jump commanded at this ratio.
Verdict judgeJump(float ratio);

// The take-off point: the next stride boundary (crash = false) or the one just passed; -1 past
// the last hurdle.
float takeOffPoint(float distance, bool crash);

// The speed factor a jump of this verdict ends with.
float jumpSpeedFactor(int32_t verdict);

// rate(a, b, c, v) of the run clips over [minimum, top] or [top, maximum].
float clipRate(float a, float b, float c, float speed);

// The start verdict of a press t ms after the set.
StartVerdict judgeStart(float msAfterSet);

// Computer runners by level 0 to 11: {taps a second, reaction factor, start quality}.
struct AiRow {
    float tapsPerSecond;
    float reaction;
    float startQuality;
};
constexpr uint32_t NR_AI_LEVELS = 12;
constexpr AiRow AI_TABLE[NR_AI_LEVELS] = {
    {9.0f, 50.0f, 0.0f},   {8.5f, 32.0f, 100.0f}, {7.5f, 50.0f, 0.0f},   {6.0f, 32.0f, 100.0f},
    {6.0f, 48.0f, 0.0f},   {5.5f, 70.0f, 100.0f}, {4.5f, 62.0f, 0.0f},   {3.5f, 32.0f, 100.0f},
    {2.5f, 66.0f, 100.0f}, {3.5f, 35.0f, 0.0f},   {2.0f, 66.0f, 100.0f}, {3.0f, 35.0f, 0.0f},
};
// Surges {frames, factor} by difficulty 1 to 4.
struct Surge {
    int32_t frames;
    float factor;
};
constexpr Surge SURGES[4] = {{12, 0.3f}, {10, 0.3f}, {8, 0.3f}, {5, 0.25f}};
constexpr float SURGE_GAP = 100.0f;
constexpr int32_t REACTION_BASE = 45;
constexpr int32_t REACTION_BASE_SHORT = 15;
constexpr int32_t START_EXTRA_FRAMES = 120;

// Reaction frames for a reaction factor, a base and a draw r (the generator's 32-bit word).
int32_t reactionFrames(float reaction, int32_t base, uint32_t r);

} // namespace hurdles110
