// The events' own art in the data set: the player markers (layout 54, texture 55) and the
// loading banners naming each event (layout 62, textures 63 to 72). The builder asks here
// before its plain layouts and textures.
#pragma once

#include <cstdint>
#include <vector>

namespace zqds {

bool isEventArtRow(uint32_t row);
// The row's bytes: a layout image or a PNG.
std::vector<uint8_t> makeEventArtMember(uint32_t row);

} // namespace zqds
