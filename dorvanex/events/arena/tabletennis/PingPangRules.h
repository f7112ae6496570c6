// The table tennis rules the director applies, as plain functions: the timing type of a
// stroke, the target index of a placement, the error shot, the serve's target, the computer's
// shot table and smash chance, the lane moves, the point winner and the play-time digits of
// the heads-up layout. No state; any thread.
#pragma once

#include "zq/zq.h"

#include <array>
#include <cstdint>

namespace pingpang {

// The shot type of a human's stroke with the ball at |x| = absX and height y: 0..5 by how far
// the ball came past the inner bound, 9 when no contact is possible (lanes, bounds, height).
int32_t timingType(float absX, float y, int32_t playerLane, int32_t ballLane);
// Whether a stroke can meet the ball: the player's lane is the ball's or one below it.
bool laneReaches(int32_t playerLane, int32_t ballLane);
// The target index (0..3) of placement type t (0..3; 5 counts as 1, 8 as 0).
int32_t targetIndex(int32_t type, int32_t ballLane, int32_t hitterLane);
// An error (type 4) becomes 7 (out) or 6 (net).
int32_t errorShot(int32_t ballLane, int32_t hitterLane);
// The receiver's target index of a serve of quality q (1 or 2) from the server's lane.
int32_t serveTargetIndex(int32_t serverLane, int32_t quality);
// The serve quality from the ball's height at the stroke: 0 outside 80..170, 2 within
// 102.5..147.5, else 1.
int32_t serveQuality(float y);
// The target point of index 0..3 on the half the hitter aims at (player 0 aims at player 2's
// half), at the height of the shot type.
ZqVector3 targetPoint(uint32_t hitter, int32_t index, int32_t type);

// The computer's planned shot for a draw of r % 100 at a ball lane 0..3 and difficulty 1..4.
int32_t computerShot(uint32_t r, int32_t ballLane, int32_t difficulty);
// Whether the computer's smash lands: r % 100 at most clamp(25 x difficulty, 15, 90).
bool computerSmashLands(uint32_t r, int32_t difficulty);
// The computer's lane after a human's contact sent the ball to ballLane.
int32_t computerLaneAfter(int32_t lane, int32_t ballLane);

// A lane move from the pressed buttons: 0 up, 2 down, 2 winning; within 0..2.
int32_t laneAfterPress(int32_t lane, bool up, bool down);
// Whether an action allows a move to start.
bool actionAllowsMove(int32_t action);
// The lane point (lane 0..2) of player 0 or 1.
ZqVector3 lanePoint(uint32_t player, int32_t lane);

// The winner (0 or 1) of a point whose ball came to rest at x.
uint32_t pointWinner(float restX, bool outShot);

// The four digits of the play time as the layout shows them ("%5.2f" of the seconds, 99.99 from
// 99.999 s on, a blank as 0, the point skipped).
inline constexpr uint32_t NR_TIME_DIGITS = 4;
std::array<int32_t, NR_TIME_DIGITS> playTimeDigits(float playMs);

} // namespace pingpang
