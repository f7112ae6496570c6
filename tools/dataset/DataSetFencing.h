// The fencing event's additions to the data set: the hall (row 219: a wooden floor, the piste,
// a strip 1,000 x 150 from x = -500 to 500 along z = -400 whose top is at y = 150, with its end,
// on-guard and centre lines, the walls and the stands behind it), the touch lights (217 red for
// player 1, 218 green for player 2, above their halves of the piste), the crowd (220) and the
// colours and crowd frames of their textures (drawn by the stage's painters); scripts (tools/btn)
// of a fencer on player input and the attract demo's recording, which advances, lunges and parries
// over a whole bout. Centimetres, ground at y = 0. Plain data for the builder and the event's
// tests.
#pragma once

#include "tools/dataset/DataSetBuilder.h"
#include "tools/dataset/DataSetLongJump.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zqds {

// The quads of a fencing stage model; empty for any other row.
std::vector<StageQuad> makeFencingHall(uint32_t row);
// The plain colour of a fencing hall texture row; false for any other row.
bool findFencingColour(uint32_t row, uint8_t& r, uint8_t& g, uint8_t& b);
// The face of a touch light (rows 221 red, 225 green); empty for any other row.
std::vector<uint8_t> makeFencingLampFace(uint32_t row);
// The crowd frame (0 arms down, 1 arms up) a texture row shows; -1 for any other row.
int32_t fencingCrowdFrame(uint32_t row);

// A script in 16 ms frames of seconds length: from startMs on, one entry of the pattern every
// periodMs, repeated: '0', '1' or '2' taps that button for 48 ms, 'p' taps buttons 0 and 2
// two frames apart (a parry), '.' does nothing.
std::string fencingScript(uint32_t seed, uint32_t seconds, uint32_t startMs, uint32_t periodMs,
                          const std::string& pattern);
// The demo's recording: two minutes of advances, lunges and parries.
std::vector<uint8_t> makeFencingDemoRecording();
// Puts the fencing demo's recording in place of the builder's default one.
void addFencingDemo(std::vector<LooseFile>& out);

} // namespace zqds
