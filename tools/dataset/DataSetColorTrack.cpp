/*
 * Builds the colour trails' ribbon texture as a 64 x 16 DDS image for its one manifest row, and
 * returns nothing for any other row.
 */
#include "tools/dataset/DataSetColorTrack.h"

#include "dorvanex/scene/ManifestRows.h"
#include "tools/dds/DdsWriter.h"

#include <cmath>

namespace zqds {

namespace {

constexpr uint32_t WIDTH = 64;
constexpr uint32_t HEIGHT = 16;
constexpr uint32_t LEVELS = 1;

} // namespace

bool isColorTrackRow(const uint32_t row) {
    return row == manifest_row::art::COLOUR_TRACK_TEXTURE;
}

std::vector<uint8_t> makeColorTrackTexture(const uint32_t row) {
    if (row != manifest_row::art::COLOUR_TRACK_TEXTURE) {
        return {};
    }
    std::vector<uint8_t> argb(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    for (uint32_t y = 0; y < HEIGHT; ++y) {
        for (uint32_t x = 0; x < WIDTH; ++x) {
            // Distance from the middle of the ribbon, 0 there and 1 at either edge.
            const double u = (x + 0.5) / WIDTH;
            const double edge = std::fabs(u - 0.5) * 2.0;
            // Alpha falls with the square of the distance from the middle: x 31 gives edge 0.016
            // and alpha 255, while x 0 gives edge 0.984 and alpha 8, so it never quite reaches 0.
            const auto alpha = static_cast<uint32_t>(std::lround(255.0 * (1.0 - edge * edge)));
            // Every row gets the same values, four bytes per texel in row order.
            zqtool::putArgb(&argb[(static_cast<size_t>(y) * WIDTH + x) * 4],
                            alpha << 24 | 0xFFFFFFu);
        }
    }
    return zqtool::makeDds(zqp::image::Format::A8R8G8B8, WIDTH, HEIGHT, argb.data(), LEVELS);
}

} // namespace zqds
