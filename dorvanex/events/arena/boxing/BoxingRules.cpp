/*
 * Turns the boxers' knock-out flags, or their knock-down counts and health at time up, into one of
 * the header's verdict codes; both functions read only their arguments.
 */
#include "dorvanex/events/arena/boxing/BoxingRules.h"

#include "dorvanex/events/arena/boxing/BoxingConstants.h"

#include <cmath>

namespace boxing {

int32_t judgeKnockOut(const bool battle, const bool out1, const bool out2) {
    if (!out1 && !out2) {
        return NOT_DECIDED;
    }
    if (out1 && out2) {
        return battle ? RESULT_DRAW : RESULT_P2;
    }
    return out1 ? RESULT_P2 : RESULT_P1;
}

int32_t judgePoints(const int32_t downs1, const int32_t downs2, const float health1,
                    const float health2) {
    if (downs1 != downs2) {
        return downs1 < downs2 ? RESULT_P1 : RESULT_P2;
    }
    const float d = health1 - health2;
    // Example: health 0.5005 against 0.5 differs by 0.0005, within the 0.001 margin, so a draw.
    if (std::fabs(d) <= POINTS_DRAW_MARGIN) {
        return RESULT_DRAW;
    }
    return d > 0.0f ? RESULT_P1 : RESULT_P2;
}

} // namespace boxing
