// The fencing bout's end and verdict as plain functions. No state; any thread.
#pragma once

#include <cstdint>

namespace fencing {

// A verdict: player 1 or 2 won, a draw, or nothing decided yet (the values the event stores).
constexpr int32_t RESULT_P1 = 0;
constexpr int32_t RESULT_P2 = 1;
constexpr int32_t RESULT_DRAW = 2;
constexpr int32_t NOT_DECIDED = 3;

// Player 1 wins with more points, loses with fewer; equal points are a draw.
int32_t decideResult(int32_t points1, int32_t points2);
// The bout ends when either fencer has the winning points, or at time up.
bool isBoutEnded(int32_t points1, int32_t points2, bool timeUp);

} // namespace fencing
