// The javelin's rules, as plain code the director, the thrower and the tests share: the run-up's
// speed step, the power and the fixed angle, the throw effects' levels, the order of the
// standings and the battle draw (both with the 0.009 m tolerance). No game state: every
// function takes what it needs. Standings distances are metres.
#pragma once

#include <cstdint>

struct CRankRecord;

namespace javelin {

// The run-up's speed step (m/s per second) for this frame's button: a tap (0 or 2) accelerates,
// button 1 or none (NO_BUTTON) is drag on the speed (m/s).
float runAcceleration(int32_t button, float speed);
// The power (40..100) a run-up speed (m/s) gives.
float powerOf(float speed);
// The gauge angle (radians) once fixed: within 10..80 degrees.
float clampAngle(float angle);
// The throw effect's level for a planned distance (cm): at the release (true) or as the flight
// starts; EFFECT_NONE below the release distance.
int32_t effectLevelFor(float plannedCm, bool release);

// The standings' selection sort: greatest first; a row counts as smaller than the candidate
// only when it is smaller by more than 0.009 m, so of two near-equal rows the earlier one goes
// behind.
void sortStandings(CRankRecord* rows, uint32_t count);
// Battle mode: two best distances closer than 0.009 m are a draw.
bool isBattleDraw(float a, float b);

} // namespace javelin
