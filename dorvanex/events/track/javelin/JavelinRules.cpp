/*
 * Stateless rule functions that turn run-up input and speed into acceleration and power, pick a
 * throw effect's level and order or compare distances. Each result depends only on the arguments
 * and the javelin constants.
 */
#include "dorvanex/events/track/javelin/JavelinRules.h"

#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace javelin {

float runAcceleration(const int32_t button, const float speed) {
    return button == 0 || button == 2 ? TAP_ACCELERATION : -DRAG * speed * speed;
}

float powerOf(const float speed) {
    // Linear and unclamped: MIN_SPEED gives POWER_MIN and MAX_SPEED gives POWER_MAX. Speeds
    // outside that range give power outside it.
    return POWER_MIN + (POWER_MAX - POWER_MIN) * (speed - MIN_SPEED) / (MAX_SPEED - MIN_SPEED);
}

float clampAngle(const float angle) {
    return std::clamp(angle, ANGLE_MIN, ANGLE_MAX);
}

int32_t effectLevelFor(const float plannedCm, const bool release) {
    if (plannedCm < EFFECT_RELEASE_CM) {
        return EFFECT_NONE;
    }
    if (release) {
        return 1;
    }
    if (plannedCm < EFFECT_BIG_CM) {
        return 2;
    }
    return plannedCm >= EFFECT_HUGE_CM ? 4 : 3;
}

void sortStandings(CRankRecord* const rows, const uint32_t count) {
    // Each pass moves the smallest of rows 0..n-1 to index n-1, so the greatest ends at index 0; a
    // count of 0 or 1 leaves the rows untouched.
    for (uint32_t n = count; n >= 2; --n) {
        uint32_t smallest = 0;
        for (uint32_t j = 1; j < n; ++j) {
            if (rows[j].value < rows[smallest].value - TIE_METRES) {
                smallest = j;
            }
        }
        std::swap(rows[smallest], rows[n - 1]);
    }
}

bool isBattleDraw(const float a, const float b) {
    return std::fabs(a - b) < TIE_METRES;
}

} // namespace javelin
