// The 100 m's pure rules: the gear clips' speed limits, the gear a running runner takes, what a
// press after the set is, a computer runner's reaction delay and the single-mode place table.
// Plain functions over the numbers of Sprint100mConstants.h, shared by the runners, the director
// and the tests.
#pragma once

#include "dorvanex/events/track/100m/Sprint100mConstants.h"

#include <array>
#include <cstdint>

namespace sprint100m {

// Speed limits (m/s) of gear clips of these lengths (frames): false when they give none usable.
bool calcSpeedLimits(float framesGear1, float framesGear3, float& minimum, float& maximum);

// The gear state a running runner takes from state at v (clip frames / playback rate); ended:
// the change clip of states 16 and 17 has ended. The state itself for no change.
RunnerState gearAfter(RunnerState state, float v, bool ended);

// What a press that long after the set is: a false start up to FALSE_START_MS, valid but started
// at the gun up to GUN_MS, then a good start at once.
enum class Press { FALSE_START, EARLY, GOOD };
Press judgePress(float msAfterSet);

// Frames of reaction for a reaction percentage and a draw r in [0, 1).
int32_t reactionDelay(float reaction, float r);

// A row of the place table: a lane, its place (0 to 3, -1 before the end) and whether it ties.
struct PlaceRow {
    int32_t lane = 0;
    int32_t place = -1;
    bool tie = false;
};
// The place table of single mode from the lanes' places: computer runners ahead of player 1 on
// equal places, by lane, then equal places raised so that places run 0 to 3.
std::array<PlaceRow, NR_LANES> orderSinglePlaces(const std::array<int32_t, NR_LANES>& places);

} // namespace sprint100m
