// The stadium's painted lines (the track's lanes, start and finish lines and marks, the long
// jump's runway and pit, the javelin's field): each line a strip much wider than its paint,
// carrying the paint as a texture across it, drawn blended over the ground. Seen from across the
// stadium a bare quad of paint covers a fraction of a pixel and the rasteriser keeps or drops it
// pixel by pixel (dashes and specks that crawl as the camera moves); the strip still covers a
// pixel there and the texture's smaller levels show the line, thinner and fainter but whole.
// Close up the paint shows at its own width.
#pragma once

#include "tools/dataset/DataSetLongJump.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zqds {

// A strip is this many times as wide as its paint: the texture's paint is this share of it.
constexpr float PAINT_STRIP_PER_LINE = 80.0f / 3.0f;

// A line paintCm wide along a chain of points (each at its own height) as one strip of
// paintCm * PAINT_STRIP_PER_LINE, its pieces meeting on the bisector at each inner point so that
// no two overlap (an overlap would show twice as bright). Across each quad a-d (and b-c) spans
// the strip, a-b runs along it.
void addPaintedLine(const std::vector<std::array<float, 3>>& chain, float paintCm,
                    std::vector<StageQuad>& quads);
// The painted lines' texture (a DDS file with its own levels): the paint across a strip.
std::vector<uint8_t> makePaintedLineTexture();

} // namespace zqds
