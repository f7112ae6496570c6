// The long jump's additions to the data set: the runway, the take-off board and the sand pit
// the stadium gains, the landing mark (189) and the footprint (192) shaped, their colours, and
// the attract demo's recorded input of the event. Centimetres, the run towards -x along the
// runway at z = -4500, ground at y = 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zqds {

// A textured quad a-b-c-d of the stadium model (texture row, corners, texture repeats).
struct StageQuad {
    uint32_t textureRow;
    std::array<float, 3> a, b, c, d;
    float repeatU, repeatV;
};
// A texture row's plain colour, the rows of a venue's colour table.
struct RowColour {
    uint32_t row;
    uint8_t r, g, b;
};
// Looks `row` up in a venue's colour table; false (r, g, b untouched) when it is not there.
template <size_t N>
bool findRowColour(const RowColour (&table)[N], const uint32_t row, uint8_t& r, uint8_t& g,
                   uint8_t& b) {
    for (const RowColour& c : table) {
        if (c.row == row) {
            r = c.r;
            g = c.g;
            b = c.b;
            return true;
        }
    }
    return false;
}
// The runway, its side lines, the board and the pit with a line every metre.
std::vector<StageQuad> makeLongJumpRunway();
// The landing mark and the footprint models; empty for any other row.
std::vector<uint8_t> makeLongJumpModel(uint32_t row);
// The sand, the landing mark's and the footprint's colours; empty for any other row.
std::vector<uint8_t> makeLongJumpTexture(uint32_t row);

// The demo script (tools/btn text): the run-up taps, the jump presses and the presses that
// close the introduction, the rank board and the results.
std::string makeLongJumpDemoScript();
// The script built as a recording image.
std::vector<uint8_t> makeLongJumpDemo();

} // namespace zqds
