// The 100 m's and the clay range's prompts in the shared button layout (56). That layout is one
// file for every event, and its introduction and tap layers (30 to 32, 8) are other events'
// prompts too, so these two events' prompts sit on layers of their own, numbered in the events'
// constants.
#pragma once

#include "tools/dataset/DataSetText.h"

#include <vector>

namespace zqds {

// The caption table's rows followed by these prompts.
std::vector<Caption> withEventPrompts(std::vector<Caption> rows);

} // namespace zqds
