// The weight-lifting event's pure rules: the placing of the competitors, the weight proposed
// for the next attempt, the plate stack of a weight and the weight's effect on the mash gauges
// and the balance. No state, no calls out; the director and the lifters use them, the tests
// check them as tables.
#pragma once

#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"

#include <cstdint>

namespace lifting {

// A competitor: id 0 or 1 a human player, 2 to 4 a computer competitor, -1 empty.
struct Record {
    int32_t id = -1;
    int32_t character = -1;
    float weight = 0.0f;
};

// Single mode (four records): four passes swapping neighbours when the first weight is at most
// the second; battle mode (two): the two swapped when record 0 is lighter, a tie when they
// differ by less than TIE_MARGIN kg.
void sortRecords(Record* records, bool battle, bool& tie);
// The proposed weight after the best so far: single + 5 (at most 250), battle within 150 and
// 250.
int32_t proposeSingle(float best);
int32_t proposeBattle(float best);
// The plate flags of a weight (the bytes the model's sub-model switches take): flag 0 (the
// bar) and flag (weight - 150) / 10 + 1.
void plateFlagsOf(int32_t kg, uint8_t (&out)[NR_PLATE_FLAGS]);
// The per-frame sink factor k of a weight: -0.4 at 150 kg to -1.2 at 250.
float sinkFactor(int32_t kg);
// The balance drift factor: 1.5 at 150 kg to 3.0 at 250.
float driftFactor(int32_t kg);

} // namespace lifting
