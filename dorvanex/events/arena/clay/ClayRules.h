// The clay-shooting event's pure rules: the ranking of the four participants (a stable sort by
// score, the place of an id), the colour a frame's presses choose and the yaw that turns a
// shooter towards its target. No state, no calls out; the director and the shooters use them,
// the tests check them as tables.
#pragma once

#include "zq/zq.h"

#include <cstdint>

namespace clay {

// A ranking row: id 0 player 1, 1 player 2, 2..4 the computers.
struct RankRow {
    int32_t id = 4;
    int32_t character = 10;
    float score = 0.0f;
};
// A participant's hits: row 0 player 1, row 1 player 2 (battle) or computer 1, rows 2 and 3
// computers 2 and 3.
struct HitRow {
    int32_t character = 0;
    int32_t hits[2] = {};
    int32_t total() const { return hits[0] + hits[1]; }
};

// A shooter's runs: hits in a row and misses in a row (a hit ends the misses, a miss the hits).
// The shooter keeps them; its targets read them for their launch speed.
struct Streaks {
    int32_t hits = 0;
    int32_t misses = 0;
};

// Descending by score; equal scores keep their order.
void sortRanking(RankRow (&rows)[4]);
// The position 0..3 of the row with the id; 0 when none has it.
int32_t rankOfId(const RankRow (&rows)[4], int32_t id);
// The colour a frame's presses choose (2 blue, 1 yellow, 0 red): -1 unless exactly one button
// went on.
int32_t colourOfPresses(bool button0, bool button1, bool button2);
// The yaw that turns a shooter from (1, 0) towards the direction's x-z part: the arc-cosine of
// the normalised dot product (clamped to [-1, 1]), positive when z < 0; last when the
// direction has no horizontal part.
float yawTowards(const ZqVector3& direction, float last);

} // namespace clay
