// The data set's front-end screens: the title (layout 81), mode select (90), character select
// (103), event select (117) and name entry (148) layouts with their first texture, and the
// warning and maker pictures (textures 166 and 164). Every text is drawn with the data set's
// font, with the same bytes every run, so that a player can read each screen. Layers that
// play once run 20-30 frames; the wheels' moves at most 8.
#pragma once

#include <cstdint>
#include <vector>

namespace zqds {

// Whether the builder takes this row from here, and its bytes (a layout image or a PNG).
bool isScreenRow(uint32_t row);
std::vector<uint8_t> makeScreenMember(uint32_t row);

} // namespace zqds
