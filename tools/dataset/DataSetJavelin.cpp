#include "tools/dataset/DataSetJavelin.h"

#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dds/DdsWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

namespace zqds {

namespace {

using manifest_row::art::stadium::TEX_FIELD_LINE;

// A line is painted JAVELIN_LINE_CM wide in the middle of a strip JAVELIN_STRIP_CM wide, just
// over the grass: the strip carries the line as a texture across it, so that from the other end
// of the stadium, where the paint covers a fraction of a pixel, the strip still covers a pixel
// and the texture's smaller levels show the line there, fainter and softer, instead of the
// rasteriser keeping or dropping the thin paint pixel by pixel (specks that crawl as the camera
// moves).
constexpr float LINE_Y = 2.0f;
// The line texture: 1 texel along the line (it is the same all along), LINE_TEXELS across the
// strip, and a full chain of levels below it. Each level's alpha is the paint's share of its
// texels raised by LEVEL_GAIN per level, so that a distant line stays in sight: where the whole
// strip is a pixel or two the line keeps about half its contrast, which the plain average would
// thin to a few per cent.
constexpr uint32_t LINE_TEXELS = 256;
constexpr float LEVEL_GAIN = 1.4142f;
constexpr uint32_t LINE_ARGB = 0x00F5F5F5u;
// The throwing arc's half width across the runway (cm), and the arcs' pieces (rad).
constexpr float THROW_ARC_HALF = 200.0f;
constexpr float ARC_PIECE = 0.035f;
constexpr float CENTRE_X = javelin::THROW_LINE_X - JAVELIN_ARC_RADIUS_CM;

// Where the sector's centre puts a point at this radius (cm) and angle off the axis (rad).
std::array<float, 3> around(const float radius, const float angle) {
    return {CENTRE_X + radius * std::cos(angle), LINE_Y, radius * std::sin(angle)};
}

// The unit normal on the ground to the segment a-b (zero for a point).
std::array<float, 2> normalOf(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    const float dx = b[0] - a[0];
    const float dz = b[2] - a[2];
    const float length = std::sqrt(dx * dx + dz * dz);
    return length > 0.0f ? std::array<float, 2>{-dz / length, dx / length}
                         : std::array<float, 2>{0.0f, 0.0f};
}

// A chain of points as one strip of JAVELIN_STRIP_CM, its pieces meeting on the bisector at each
// inner point, so that no two pieces overlap (an overlap would show twice as bright). The texture's
// v runs across the strip, u along it.
void addStrip(const std::vector<std::array<float, 3>>& chain, std::vector<StageQuad>& quads) {
    if (chain.size() < 2) {
        return;
    }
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
        const float scale =
            along > 0.0f ? JAVELIN_STRIP_CM / 2.0f / along : JAVELIN_STRIP_CM / 2.0f;
        offsets[i] = {sx * scale, sz * scale};
    }
    for (size_t i = 1; i < chain.size(); ++i) {
        const std::array<float, 3>& a = chain[i - 1];
        const std::array<float, 3>& b = chain[i];
        const std::array<float, 2>& na = offsets[i - 1];
        const std::array<float, 2>& nb = offsets[i];
        quads.push_back({TEX_FIELD_LINE,
                         {a[0] - na[0], LINE_Y, a[2] - na[1]},
                         {b[0] - nb[0], LINE_Y, b[2] - nb[1]},
                         {b[0] + nb[0], LINE_Y, b[2] + nb[1]},
                         {a[0] + na[0], LINE_Y, a[2] + na[1]},
                         1.0f,
                         1.0f});
    }
}

// The field's lines as chains of points: each sector line, the throwing arc and each distance
// arc, the arcs in pieces of ARC_PIECE.
std::vector<std::vector<std::array<float, 3>>> fieldLines() {
    std::vector<std::vector<std::array<float, 3>>> lines;
    const float far = JAVELIN_ARC_RADIUS_CM + JAVELIN_FIELD_M * 100.0f;
    for (const float side : {-1.0f, 1.0f}) {
        lines.push_back({around(JAVELIN_ARC_RADIUS_CM, side * JAVELIN_SECTOR_HALF_ANGLE),
                         around(far, side * JAVELIN_SECTOR_HALF_ANGLE)});
    }
    const auto arc = [&lines](const float radius, const float half) {
        std::vector<std::array<float, 3>> chain;
        const auto pieces = static_cast<uint32_t>(std::ceil(2.0f * half / ARC_PIECE));
        for (uint32_t i = 0; i <= pieces; ++i) {
            chain.push_back(around(radius, -half + 2.0f * half * static_cast<float>(i) /
                                                       static_cast<float>(pieces)));
        }
        lines.push_back(std::move(chain));
    };
    arc(JAVELIN_ARC_RADIUS_CM, std::asin(THROW_ARC_HALF / JAVELIN_ARC_RADIUS_CM));
    for (float m = JAVELIN_MARK_STEP_M; m <= JAVELIN_FIELD_M; m += JAVELIN_MARK_STEP_M) {
        arc(JAVELIN_ARC_RADIUS_CM + m * 100.0f, JAVELIN_SECTOR_HALF_ANGLE);
    }
    return lines;
}

constexpr uint32_t FRAME_MS = 16;
constexpr uint32_t LENGTH_MS = 90000;
constexpr uint32_t INTRO_SKIP_MS = 480;
constexpr uint32_t TAPS_FROM_MS = 1504;
// When this recording's angle phases begin (ms from the event's start), as the replay of its
// taps gives them, and how long after that the gauge stands near 45 degrees (the angle rises
// pi/2 in 1400 ms: 44 frames).
constexpr uint32_t ANGLE_PHASE_MS[2] = {10880, 27648};
constexpr uint32_t ANGLE_PRESS_DELAY_MS = 44 * FRAME_MS;

} // namespace

std::vector<StageQuad> makeJavelinField() {
    std::vector<StageQuad> quads;
    for (const std::vector<std::array<float, 3>>& line : fieldLines()) {
        addStrip(line, quads);
    }
    return quads;
}

std::vector<uint8_t> makeJavelinLineTexture() {
    // The paint's share of each texel of each level, the paint centred across the strip.
    const float paint0 =
        (JAVELIN_STRIP_CM - JAVELIN_LINE_CM) / 2.0f / JAVELIN_STRIP_CM * LINE_TEXELS;
    const float paint1 =
        (JAVELIN_STRIP_CM + JAVELIN_LINE_CM) / 2.0f / JAVELIN_STRIP_CM * LINE_TEXELS;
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

std::vector<std::array<float, 3>> javelinFieldPoints(const float stepCm) {
    std::vector<std::array<float, 3>> points;
    for (const std::vector<std::array<float, 3>>& line : fieldLines()) {
        for (size_t i = 1; i < line.size(); ++i) {
            const std::array<float, 3>& a = line[i - 1];
            const std::array<float, 3>& b = line[i];
            const float length = std::hypot(b[0] - a[0], b[2] - a[2]);
            const auto steps = std::max(1u, static_cast<uint32_t>(std::ceil(length / stepCm)));
            for (uint32_t k = i == 1 ? 0 : 1; k <= steps; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(steps);
                points.push_back({a[0] + (b[0] - a[0]) * t, 0.0f, a[2] + (b[2] - a[2]) * t});
            }
        }
    }
    return points;
}

std::string makeJavelinDemoScript() {
    std::set<uint32_t> presses;
    for (const uint32_t phase : ANGLE_PHASE_MS) {
        if (phase != 0) {
            presses.insert(phase + ANGLE_PRESS_DELAY_MS);
        }
    }
    std::string script =
        "seed 1003\nframes " + std::to_string(LENGTH_MS / FRAME_MS) + "*16\nbuttons 0 1 2\n";
    const auto press = [&script](const uint32_t t, const uint32_t button) {
        script += "on " + std::to_string(t) + " " + std::to_string(button) + "\noff " +
                  std::to_string(t + FRAME_MS) + " " + std::to_string(button) + "\n";
    };
    press(INTRO_SKIP_MS, 0);
    uint32_t tap = 0;
    for (uint32_t t = TAPS_FROM_MS; t + FRAME_MS < LENGTH_MS; t += FRAME_MS) {
        if (presses.count(t) != 0) {
            press(t, 1);
        } else if ((t / FRAME_MS) % 2 == 0 && presses.count(t - FRAME_MS) == 0) {
            press(t, tap);
            tap = 2 - tap;
        }
    }
    return script;
}

} // namespace zqds
