#include "tools/dataset/DataSetPaintedLine.h"

#include "dorvanex/scene/ManifestRows.h"
#include "tools/dds/DdsWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zqds {

namespace {

using manifest_row::art::stadium::TEX_PAINTED_LINE;

// The texture: 1 texel along the line (it is the same all along), LINE_TEXELS across the strip,
// and a full chain of levels below it. Each level's alpha is the paint's share of its texels
// raised by LEVEL_GAIN per level, so that a distant line stays in sight: where the whole strip is
// a pixel or two the line keeps about half its contrast, which the plain average would thin to a
// few per cent.
constexpr uint32_t LINE_TEXELS = 256;
constexpr float LEVEL_GAIN = 1.4142f;
constexpr uint32_t LINE_ARGB = 0x00F5F5F5u;

// The unit normal on the ground to the segment a-b (zero for a point).
std::array<float, 2> normalOf(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    const float length = std::sqrt(dx * dx + dz * dz);
    return length > 0.0f ? std::array<float, 2>{-dz / length, dx / length}
                         : std::array<float, 2>{0.0f, 0.0f};
}

} // namespace

void addPaintedLine(const std::vector<std::array<float, 3>>& chain, const float paintCm,
                    std::vector<StageQuad>& quads) {
    if (chain.size() < 2) {
        return;
    }
    const float half = paintCm * PAINT_STRIP_PER_LINE / 2.0f;
    std::vector<std::array<float, 2>> offsets(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
        const std::array<float, 2> before =
            normalOf(chain[i == 0 ? 0 : i - 1], chain[i == 0 ? 1 : i]);
        const std::array<float, 2> after =
            i + 1 < chain.size() ? normalOf(chain[i], chain[i + 1]) : before;
        const float sx = before[0] + after[0];
        const float sz = before[1] + after[1];
        // The half width along the bisector: longer by 1 / cos of the half turn.
        const float along = sx * after[0] + sz * after[1];
        const float scale = along > 0.0f ? half / along : half;
        offsets[i] = {sx * scale, sz * scale};
    }
    for (size_t i = 1; i < chain.size(); ++i) {
        const std::array<float, 3>& a = chain[i - 1];
        const std::array<float, 3>& b = chain[i];
        const std::array<float, 2>& na = offsets[i - 1];
        const std::array<float, 2>& nb = offsets[i];
        // Wound to face up, as the ground under it does, so that the sun lights it alike.
        quads.push_back({TEX_PAINTED_LINE,
                         {a[0] + na[0], a[1], a[2] + na[1]},
                         {b[0] + nb[0], b[1], b[2] + nb[1]},
                         {b[0] - nb[0], b[1], b[2] - nb[1]},
                         {a[0] - na[0], a[1], a[2] - na[1]},
                         1.0f,
                         1.0f});
    }
}

std::vector<uint8_t> makePaintedLineTexture() {
    // The paint's share of each texel of each level, the paint centred across the strip.
    const float paint0 = (0.5f - 0.5f / PAINT_STRIP_PER_LINE) * LINE_TEXELS;
    const float paint1 = (0.5f + 0.5f / PAINT_STRIP_PER_LINE) * LINE_TEXELS;
    std::vector<uint8_t> levels;
    float gain = 1.0f;
    for (uint32_t texels = LINE_TEXELS; texels >= 1; texels /= 2, gain *= LEVEL_GAIN) {
        const float size = static_cast<float>(LINE_TEXELS / texels);
        for (uint32_t t = 0; t < texels; ++t) {
            const float from = static_cast<float>(t) * size;
            const float covered =
                std::max(0.0f, std::min(from + size, paint1) - std::max(from, paint0)) / size;
            const float alpha = std::min(1.0f, covered * gain);
            const auto a = static_cast<uint32_t>(std::lround(alpha * 255.0f));
            uint8_t texel[4] = {};
            zqtool::putArgb(texel, a << 24 | LINE_ARGB);
            levels.insert(levels.end(), texel, texel + 4);
        }
    }
    zqtool::DdsDesc desc;
    desc.width = 1;
    desc.height = LINE_TEXELS;
    desc.levels = static_cast<uint32_t>(std::bit_width(LINE_TEXELS));
    return zqtool::writeDds(desc, levels.data(), levels.size());
}

} // namespace zqds
