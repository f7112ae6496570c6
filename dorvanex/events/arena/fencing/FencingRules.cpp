/*
 * Decides the bout's result from the points, and whether the bout has ended.
 */
#include "dorvanex/events/arena/fencing/FencingRules.h"

#include "dorvanex/events/arena/fencing/FencingConstants.h"

namespace fencing {

int32_t decideResult(const int32_t points1, const int32_t points2) {
    if (points1 > points2) {
        return RESULT_P1;
    }
    return points1 == points2 ? RESULT_DRAW : RESULT_P2;
}

// A score of 5 to 3 ends the bout with time left; at 4 to 4 it runs until time is up.
bool isBoutEnded(const int32_t points1, const int32_t points2, const bool timeUp) {
    return points1 >= WIN_POINTS || points2 >= WIN_POINTS || timeUp;
}

} // namespace fencing
