// The pole vault's pieces of the data set: the gymnasium (a wooden floor, the runway along +x
// from x -1700 to the plant box at x 600, two uprights and a crossbar beyond it, the landing
// mat to x 2100 and the walls) with its plain-coloured surfaces, and the attract demo's
// recorded input of the event. Plain data for the builder.
#pragma once

#include "tools/dataset/DataSetBuilder.h"

#include <cstdint>
#include <vector>

namespace zqds {

// The member of a row the vault shapes (the hall model and its surface textures); empty for
// every other row.
std::vector<uint8_t> makeVaultMember(uint32_t row);
// Replaces the event's demo recording in the loose files by the vault's own.
void addVaultDemo(std::vector<LooseFile>& out);

} // namespace zqds
