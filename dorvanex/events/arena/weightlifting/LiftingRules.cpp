// The weight-lifting event's pure rules.
#include "dorvanex/events/arena/weightlifting/LiftingRules.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace lifting {

namespace {

// Where a weight stands between the lightest and the heaviest, 0 to 1.
float weightShare(const int32_t kg) {
    // Linear and unclamped: MIN_WEIGHT gives 0, MAX_WEIGHT gives 1, and a weight outside that
    // range gives a share below 0 or above 1.
    return static_cast<float>(kg - MIN_WEIGHT) / static_cast<float>(MAX_WEIGHT - MIN_WEIGHT);
}

} // namespace

void sortRecords(Record* const r, const bool battle, bool& tie) {
    if (battle) {
        if (r[0].weight < r[1].weight) {
            std::swap(r[0], r[1]);
        }
        // Only battle mode writes tie; the single-mode path leaves the caller's value as it was.
        tie = std::fabs(r[0].weight - r[1].weight) < TIE_MARGIN;
        return;
    }
    // Bubble passes that put the heaviest first; k counts down so each pass stops before the tail
    // already settled, and equal weights are swapped too.
    for (uint32_t k = NR_RECORDS; k >= 1; --k) {
        for (uint32_t j = 0; j + 1 < k; ++j) {
            if (r[j].weight <= r[j + 1].weight) {
                std::swap(r[j], r[j + 1]);
            }
        }
    }
}

int32_t proposeSingle(const float best) {
    // The best weight is truncated toward zero before the step is added, so a best of 172.9
    // proposes 172 + WEIGHT_STEP.
    const int32_t kg = static_cast<int32_t>(best) + WEIGHT_STEP;
    return kg >= MAX_WEIGHT ? MAX_WEIGHT : kg;
}

int32_t proposeBattle(const float best) {
    if (best + static_cast<float>(WEIGHT_STEP) > static_cast<float>(MAX_WEIGHT)) {
        return MAX_WEIGHT;
    }
    if (best + static_cast<float>(WEIGHT_STEP) < static_cast<float>(MIN_WEIGHT)) {
        return MIN_WEIGHT;
    }
    return static_cast<int32_t>(best) + WEIGHT_STEP;
}

void plateFlagsOf(const int32_t kg, uint8_t (&out)[NR_PLATE_FLAGS]) {
    std::fill(std::begin(out), std::end(out), uint8_t{0});
    out[0] = 1;
    // The weight is clamped first so the index stays in range; with a minimum of 150 and a plate
    // step of 10, 175 kg sets flag (25 / 10) + 1 = 3 besides flag 0.
    const int32_t stack = (std::clamp(kg, MIN_WEIGHT, MAX_WEIGHT) - MIN_WEIGHT) / PLATE_STEP + 1;
    out[stack] = 1;
}

float sinkFactor(const int32_t kg) {
    // Interpolates from SINK_LIGHT at the lightest weight toward SINK_HEAVY at the heaviest.
    return SINK_LIGHT + weightShare(kg) * (SINK_HEAVY - SINK_LIGHT);
}

float driftFactor(const int32_t kg) {
    return DRIFT_LIGHT + weightShare(kg) * DRIFT_LIGHT;
}

} // namespace lifting
