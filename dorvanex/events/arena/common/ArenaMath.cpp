/*
 * Implements the float math wrappers, the two clamps and the constant false answer. Each math
 * function widens to double, computes there and narrows back to float. Each Float-named function
 * forwards to its F counterpart, so the two names always give the same bits.
 */
#include "dorvanex/events/arena/common/ArenaMath.h"

#include <cmath>

namespace {

// pi as a 32-bit float, widened: the constant the angle conversion multiplies by.
constexpr double PI_AS_FLOAT = static_cast<double>(3.1415927f);

} // namespace

float cosF(const float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}

float cosFloat(const float x) {
    return cosF(x);
}

float atanF(const float x) {
    return static_cast<float>(std::atan(static_cast<double>(x)));
}

float atanFloat(const float x) {
    return atanF(x);
}

float sqrtF(const float x) {
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

float sqrtFloat(const float x) {
    return sqrtF(x);
}

float fabsF(const float x) {
    return static_cast<float>(std::fabs(static_cast<double>(x)));
}

float absFloat(const float x) {
    return fabsF(x);
}

// The multiplication by the widened float pi happens before the division by 180. For example, 180
// degrees comes back as that pi rounded to float.
float degToRad(const float x) {
    return static_cast<float>(static_cast<double>(x) * PI_AS_FLOAT / 180.0);
}

// Only the lower bound is tested first, so when min > max the result depends on that order.
float clampFloat(const float value, const float min, const float max) {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}

// Same order of tests as clampFloat, on integers.
int32_t clampIntValue(const int32_t value, const int32_t min, const int32_t max) {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}

bool returnFalse() {
    return false;
}
