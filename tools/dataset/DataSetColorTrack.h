// The colour trails' texture ("ballTrackTex.dds"): white, its alpha highest along the middle of
// the ribbon (u = 0.5) and falling to 0 towards both edges, the same down its length. Plain
// data for the builder.
#pragma once

#include <cstdint>
#include <vector>

namespace zqds {

// The texture for its manifest row; empty for any other row.
// True for the row makeColorTrackTexture makes.
bool isColorTrackRow(uint32_t row);
std::vector<uint8_t> makeColorTrackTexture(uint32_t row);

} // namespace zqds
