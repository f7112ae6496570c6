// Reads which nation an event panel's plate shows in a read-back picture: the plates are the
// data set's nation plates (a ground of the nation's colour with its code), so the ground's
// colour names the character. Header only. Main thread only.
#pragma once

#include "tests/support/GoldenImage.h"
#include "tools/dataset/DataSetText.h"

#include <cstdint>
#include <cstdlib>

namespace zqtest {

// Where the event panels put the plates on the 1024 x 768 screen: player 1's at the top left,
// the rival's (player 2 or the computer opponent) mirrored at the top right.
constexpr int32_t PLAYER_PLATE_X = 16, RIVAL_PLATE_X = 1024 - 16 - 64, PLATE_Y = 16;

// The share (0 to 1) of the plate's inside, the 64 x 40 plate with its top left at (x, y),
// in the ground colour of the character's nation.
inline double nationPlateShare(const Image& image, const int32_t x, const int32_t y,
                               const uint32_t character) {
    constexpr int32_t W = 64, H = 40, INSET = 4, TOLERANCE = 24;
    const uint32_t ground = zqds::getNation(character).ground;
    uint32_t inside = 0;
    uint32_t matching = 0;
    for (int32_t py = y + INSET; py < y + H - INSET; ++py) {
        for (int32_t px = x + INSET; px < x + W - INSET; ++px) {
            if (px < 0 || py < 0 || static_cast<uint32_t>(px) >= image.width ||
                static_cast<uint32_t>(py) >= image.height) {
                continue;
            }
            ++inside;
            const uint32_t p = image.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
            bool near = true;
            for (const uint32_t shift : {0u, 8u, 16u}) {
                const int diff = static_cast<int>((p >> shift) & 0xFF) -
                                 static_cast<int>((ground >> shift) & 0xFF);
                near = near && std::abs(diff) <= TOLERANCE;
            }
            matching += near ? 1 : 0;
        }
    }
    return inside == 0 ? 0.0 : static_cast<double>(matching) / inside;
}

// The plate at (x, y) shows the character's nation: a good part of its inside (the code's
// letters take much of the rest) is that ground; another nation's ground, or a white one
// against white letters, covers far less.
inline bool showsNationPlate(const Image& image, const int32_t x, const int32_t y,
                             const uint32_t character) {
    return nationPlateShare(image, x, y, character) > 0.25;
}

} // namespace zqtest
