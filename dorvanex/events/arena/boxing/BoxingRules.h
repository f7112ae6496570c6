// The boxing bout's verdicts as plain functions: the decision by knock-out and the decision on
// points at time up. No state; any thread.
#pragma once

#include <cstdint>

namespace boxing {

// A verdict: player 1 or 2 won, a draw, or nothing decided yet.
constexpr int32_t RESULT_P1 = 0;
constexpr int32_t RESULT_P2 = 1;
constexpr int32_t RESULT_DRAW = -1;
constexpr int32_t NOT_DECIDED = -2;

// The knock-out decision (NOT_DECIDED while neither boxer is out): both out is a draw in
// battle mode and a loss against the computer.
int32_t judgeKnockOut(bool battle, bool out1, bool out2);
// On points: fewer knock-downs, then health (0..1) beyond the margin, else a draw.
int32_t judgePoints(int32_t downs1, int32_t downs2, float health1, float health2);

} // namespace boxing
