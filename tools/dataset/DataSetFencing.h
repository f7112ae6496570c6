// The fencing event's recorded input: scripts (tools/btn) of a fencer on player input and the
// attract demo's recording, which advances, lunges and parries over a whole bout. Plain data
// for the builder and the event's tests.
#pragma once

#include "tools/dataset/DataSetBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zqds {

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
