// The arena events' small shared operations: float forms of the standard math functions, the
// two clamps and the constant answer that base classes use as a default body. Each math
// function widens its argument to double, computes there and narrows the result, so that every
// event gets the same bits for the same input whatever the compiler does with float
// intrinsics. Plain code: no state, no platform calls; any thread.
#pragma once

#include <cstdint>

// cos of x radians.
float cosF(float x);
float cosFloat(float x);
// Arc tangent of x, in -pi/2 .. pi/2.
float atanF(float x);
float atanFloat(float x);
// Square root of x; NaN for a negative x.
float sqrtF(float x);
float sqrtFloat(float x);
float fabsF(float x);
float absFloat(float x);
// x x pi / 180, where pi is the float nearest pi (3.1415927410125732), in double.
float degToRad(float x);

// min when value < min, otherwise max when value > max, otherwise value. The lower bound is
// tested first: with min > max every value below min gives min and every other value max. A
// NaN value fails both tests and comes back unchanged.
float clampFloat(float value, float min, float max);
int32_t clampIntValue(int32_t value, int32_t min, int32_t max);

// Answers false: the default body of operations an event does not refine.
bool returnFalse();
