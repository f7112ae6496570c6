// The pixel scans of the front end's pictures, in a file of their own so that they are
// optimised: they read every pixel of every frame a front-end run pictures.
#include "tests/dorvanex/screens/ScreenChanges.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace zqtest::front_end {

// Columns within 40 pixels of either side where the colour over the middle half of the rows
// steps by more than 15 (the channels' steps added) across four pixels: the inner edge of a band
// down that side. The menus' dark blue band steps from the grounds beside it by 22 (the continue
// ground's dark end) to over 100, though the channels' mean as little as 3.
std::vector<uint32_t> bandEdges(const zqtest::Image& image) {
    std::vector<uint32_t> edges;
    if (image.width < 96 || image.height < 4) {
        return edges;
    }
    constexpr uint32_t NEAR = 40;
    constexpr int32_t STEP = 15;
    // The mean colour of each column near the sides (two pixels further in for the steps).
    constexpr uint32_t SPAN = NEAR + 2;
    std::array<std::array<int32_t, 3>, 2 * SPAN> colours{};
    const auto column = [&image](const uint32_t x) {
        std::array<uint64_t, 3> sum{};
        uint32_t n = 0;
        for (uint32_t y = image.height / 4; y < image.height * 3 / 4; y += 2) {
            const uint32_t p = image.at(x, y);
            sum[0] += (p >> 16) & 0xFFu;
            sum[1] += (p >> 8) & 0xFFu;
            sum[2] += p & 0xFFu;
            ++n;
        }
        return std::array<int32_t, 3>{static_cast<int32_t>(sum[0] / n),
                                      static_cast<int32_t>(sum[1] / n),
                                      static_cast<int32_t>(sum[2] / n)};
    };
    for (uint32_t i = 0; i < SPAN; ++i) {
        colours[i] = column(i);
        colours[SPAN + i] = column(image.width - SPAN + i);
    }
    const auto colourAt = [&](const uint32_t x) {
        return x < SPAN ? colours[x] : colours[SPAN + x - (image.width - SPAN)];
    };
    for (uint32_t x = 2; x + 2 < image.width; ++x) {
        if (x >= NEAR && x + NEAR < image.width) {
            continue;
        }
        const std::array<int32_t, 3> a = colourAt(x - 2);
        const std::array<int32_t, 3> b = colourAt(x + 2);
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > STEP) {
            edges.push_back(x);
        }
    }
    return edges;
}

// Pixels of two pictures that differ by more than a few levels in a channel.
size_t differingPixels(const zqtest::Image& a, const zqtest::Image& b) {
    constexpr int32_t LEVELS = 8;
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        for (const uint32_t shift : {0u, 8u, 16u}) {
            const int32_t ca = static_cast<int32_t>((a.pixels[i] >> shift) & 0xFFu);
            const int32_t cb = static_cast<int32_t>((b.pixels[i] >> shift) & 0xFFu);
            if (ca - cb > LEVELS || cb - ca > LEVELS) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// Black but for the credit line: at most one pixel in a hundred brighter than a few levels.
bool isBlank(const zqtest::Image& image) {
    constexpr uint32_t LEVELS = 8;
    size_t lit = 0;
    for (const uint32_t p : image.pixels) {
        if (((p >> 16) & 0xFFu) > LEVELS || ((p >> 8) & 0xFFu) > LEVELS || (p & 0xFFu) > LEVELS) {
            ++lit;
        }
    }
    return lit <= image.pixels.size() / 100;
}

// A thin vertical line near a side of the picture: a column within 32 pixels of either edge,
// over the middle half of the rows, brighter or darker by more than 60 levels (the channels'
// sum / 3) than the columns three pixels either side of it. A band's plain edge steps from
// one side's level to the other's and is no line. "" when there is none, else where it is.
std::string thinLineNearEdges(const zqtest::Image& image) {
    if (image.width < 64 || image.height < 4) {
        return "";
    }
    const auto level = [&image](const uint32_t x) {
        uint64_t sum = 0;
        for (uint32_t y = image.height / 4; y < image.height * 3 / 4; ++y) {
            const uint32_t p = image.at(x, y);
            sum += ((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu);
        }
        return static_cast<int32_t>(sum / 3 / (image.height / 2));
    };
    constexpr int32_t APART = 60;
    for (uint32_t x = 0; x < image.width; ++x) {
        if (x >= 32 && x + 32 < image.width) {
            continue;
        }
        const int32_t c = level(x);
        const int32_t left = level(x >= 3 ? x - 3 : 0);
        const int32_t right = level(x + 3 < image.width ? x + 3 : image.width - 1);
        if ((c > std::max(left, right) + APART) || (c < std::min(left, right) - APART)) {
            return "a line at column " + std::to_string(x) + " (level " + std::to_string(c) +
                   " between " + std::to_string(left) + " and " + std::to_string(right) + ")";
        }
    }
    return "";
}

} // namespace zqtest::front_end
