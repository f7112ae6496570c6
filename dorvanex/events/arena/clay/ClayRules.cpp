// The clay-shooting event's pure rules.
#include "dorvanex/events/arena/clay/ClayRules.h"

#include "dorvanex/events/arena/clay/ClayConstants.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace clay {

// A bubble sort over the four rows: three passes, each one sinking the lowest remaining score to
// the end. The strict greater-than never swaps equal scores, so scores 7, 5, 7 end as 7, 7, 5 with
// the two 7s in their first order.
void sortRanking(RankRow (&rows)[4]) {
    for (uint32_t pass = 0; pass < 3; ++pass) {
        for (uint32_t i = 0; i + 1 < 4 - pass; ++i) {
            if (rows[i + 1].score > rows[i].score) {
                std::swap(rows[i], rows[i + 1]);
            }
        }
    }
}

// A linear scan over the four rows. A missing id answers 0, the same value as first place.
int32_t rankOfId(const RankRow (&rows)[4], const int32_t id) {
    for (int32_t i = 0; i < 4; ++i) {
        if (rows[i].id == id) {
            return i;
        }
    }
    return 0;
}

// Exactly one button must be on. Two or more buttons, or none, give -1.
int32_t colourOfPresses(const bool button0, const bool button1, const bool button2) {
    if (button2 && !button1 && !button0) {
        return BLUE;
    }
    if (button1 && !button2 && !button0) {
        return YELLOW;
    }
    if (button0 && !button2 && !button1) {
        return RED;
    }
    return -1;
}

// The arc-cosine cannot tell +z from -z, so the sign of z chooses between the two mirror angles.
// For example, direction (0, 0, -1) gives cosine 0 and angle pi/2, returned positive because z <
// 0. The negated test also returns last when the length is NaN.
float yawTowards(const ZqVector3& direction, const float last) {
    const double x = direction.x;
    const double z = direction.z;
    const double length = std::sqrt(x * x + z * z);
    if (!(length > 0.0)) {
        return last;
    }
    const double cosine = std::clamp(x / length, -1.0, 1.0);
    const auto angle = static_cast<float>(std::acos(cosine));
    return direction.z < 0.0f ? angle : -angle;
}

} // namespace clay
