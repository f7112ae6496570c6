/*
 * Pure functions of the hurdles race: they turn a runner's distance into the next hurdle's index
 * and ratio, the ratio into a jump verdict, a verdict into a speed factor, and the time after the
 * set into a start verdict. They also give stride-aligned take-off points, the run clips' rate and
 * the computer runners' reaction frames. None keeps state.
 */
#include "dorvanex/events/track/hurdles/HurdleRules.h"

#include <cmath>

namespace hurdles110 {

HurdleRatio hurdleRatio(const float distance, const float previous) {
    if (distance < RATIO_BEGIN || distance > LAST_HURDLE) {
        return {-1.0f, 0};
    }
    // Example: distance 2000 gives (650 / 900 + 1) = 1.72, so index 1; below 1350 the index is 0.
    const int32_t index =
        distance < FIRST_HURDLE
            ? 0
            : static_cast<int32_t>((distance - FIRST_HURDLE) / HURDLE_SPACING + 1.0f);
    if (index >= static_cast<int32_t>(HURDLES_PER_ROW)) {
        // On the last hurdle's spot: the ratio stays as it was.
        return {previous, index};
    }
    // Continuing: 1350 + 900 - 2000 = 250 cm to the hurdle, a ratio of 250 / 150 = 1.67; the ratio
    // tops out at 3 when d is 450.
    const float d = FIRST_HURDLE + HURDLE_SPACING * static_cast<float>(index) - distance;
    if (d > RATIO_RANGE || d < 0.0f) {
        return {-1.0f, index};
    }
    return {d / 100.0f / 1.5f, index};
}

Verdict judgeJump(const float ratio) {
    // With 1.67 the verdict is PERFECT; 2.33 (distance 1000) is EARLY.
    if (ratio == -1.0f || ratio > 2.0f) {
        return EARLY;
    }
    if (ratio >= 1.5f) {
        return PERFECT;
    }
    if (ratio >= 1.0f) {
        return CLIPPED;
    }
    return CRASHED;
}

float takeOffPoint(const float distance, const bool crash) {
    if (distance > LAST_HURDLE) {
        return -1.0f;
    }
    // Example: 1000 cm gives stride 3, so the take-off is 1200, or 900 on a crash.
    const auto n = static_cast<int32_t>(distance / STRIDE) + (crash ? 0 : 1);
    return static_cast<float>(n) * STRIDE;
}

float jumpSpeedFactor(const int32_t verdict) {
    switch (verdict) {
    case PERFECT:
        return 1.05f;
    case CLIPPED:
        return 0.95f;
    case CRASHED:
        return 0.9f;
    default:
        return 1.0f;
    }
}

float clipRate(const float a, const float b, const float c, const float speed) {
    const bool low = speed <= TOP_SPEED;
    const float lo = low ? MIN_SPEED : TOP_SPEED;
    const float hi = low ? TOP_SPEED : MAX_SPEED;
    // The denominator runs from b at the range's low speed to a at its high one; speeds outside
    // the range extrapolate the line.
    const float denominator = b - (b - a) * (speed - lo) / (hi - lo);
    return denominator != 0.0f ? c / denominator : 1.0f;
}

StartVerdict judgeStart(const float msAfterSet) {
    if (msAfterSet < FALSE_START_MS) {
        return START_FALSE;
    }
    return msAfterSet <= GOOD_START_MS ? START_GOOD : START_SLOW;
}

int32_t reactionFrames(const float reaction, const int32_t base, const uint32_t r) {
    const auto scaled = static_cast<int32_t>(
        std::lround(static_cast<float>(base) * (100.0f - reaction / 2.0f) / 100.0f));
    // The draw maps to [-10, 10); truncation toward zero makes the added frames -10 (only for r =
    // 0) to 9. Example: base 45, reaction 50 gives 33.75, rounded to 34.
    const double jitter = static_cast<double>(r) / 4294967296.0 * 20.0 - 10.0;
    return scaled + static_cast<int32_t>(jitter);
}

} // namespace hurdles110
