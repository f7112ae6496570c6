// The data set's screens after an event and the attract loop's boards: continue (layout 138),
// upload result (157), total result (154), game over (128), staff roll (133), the thanks picture
// (texture 146) and the cabinet's and the network's ranking boards (159, 161), each layout with
// its first texture. Every text is drawn with the data set's font so that a player can read it.
#pragma once

#include <cstdint>
#include <vector>

namespace zqds {

// Whether the builder takes this row from here, and its bytes (a layout image or a PNG).
bool isResultRow(uint32_t row);
std::vector<uint8_t> makeResultMember(uint32_t row);

} // namespace zqds
