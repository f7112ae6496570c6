// The data set's painted lines (the track's, the long jump runway's and the javelin field's):
// their shared texture keeps the paint in sight at every level of its chain (a plain
// box-filtered chain, planted, thins it away); every line is a strip over that texture, wide
// enough to cover a pixel from across the stadium, carrying its paint at its true width (the
// track's lines as bare quads of paint, planted, fail); and the strips of each line meet edge to
// edge (pieces laid as loose rectangles, planted, overlap and show twice as bright at every
// joint).
#include "tools/dataset/DataSetPaintedLine.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetJavelin.h"
#include "tools/dds/DdsWriter.h"
#include "zq/platform/image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using manifest_row::art::stadium::TEX_LINE;
using manifest_row::art::stadium::TEX_PAINTED_LINE;
using zqds::StageQuad;

// The least alpha (0..255) of a level's strongest texel: a line still seen.
constexpr uint32_t MIN_PEAK_ALPHA = 90;
// Corners closer than this (cm) are one.
constexpr float SAME_CM = 0.5f;
// The narrowest strip (cm across) that still covers a pixel at the far end of the track from the
// race cameras, where a lane (110 cm) spans a few pixels.
constexpr float MIN_STRIP_CM = 100.0f;

// Each level's strongest alpha across the strip (pixels B, G, R, A, one texel along).
std::vector<uint32_t> peaks(const zqp::image::Image& image) {
    std::vector<uint32_t> out;
    for (uint32_t m = 0; m < image.info.levels; ++m) {
        const zqp::image::Level& level = image.level(0, m);
        const uint8_t* const bits = image.bits(0, m);
        uint32_t peak = 0;
        for (uint32_t y = 0; y < level.height; ++y) {
            peak = std::max<uint32_t>(peak, bits[static_cast<size_t>(y) * level.pitch + 3]);
        }
        out.push_back(peak);
    }
    return out;
}

// The first level whose line has faded out of sight, -1 when none has.
int32_t firstFadedLevel(const zqp::image::Image& image) {
    const std::vector<uint32_t> p = peaks(image);
    const auto faded =
        std::find_if(p.begin(), p.end(), [](uint32_t a) { return a < MIN_PEAK_ALPHA; });
    return faded == p.end() ? -1 : static_cast<int32_t>(faded - p.begin());
}

float distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::hypot(a[0] - b[0], a[2] - b[2]);
}

bool same(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return distance(a, b) < SAME_CM;
}

std::array<float, 3> middle(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return {(a[0] + b[0]) / 2.0f, (a[1] + b[1]) / 2.0f, (a[2] + b[2]) / 2.0f};
}

// Joints (a piece continuing the line of the piece before it) whose edges do not meet.
uint32_t loosePieces(const std::vector<StageQuad>& quads, uint32_t& joints) {
    uint32_t loose = 0;
    joints = 0;
    for (size_t i = 1; i < quads.size(); ++i) {
        const StageQuad& p = quads[i - 1];
        const StageQuad& q = quads[i];
        if (!same(middle(p.b, p.c), middle(q.a, q.d))) {
            continue;
        }
        ++joints;
        if (!same(p.b, q.a) || !same(p.c, q.d)) {
            ++loose;
        }
    }
    return loose;
}

// Each piece laid again as a rectangle of its own, `across` wide around the same middle line.
std::vector<StageQuad> rectangles(const std::vector<StageQuad>& quads, const uint32_t row,
                                  const float across) {
    std::vector<StageQuad> out;
    for (const StageQuad& q : quads) {
        const std::array<float, 3> from = middle(q.a, q.d);
        const std::array<float, 3> to = middle(q.b, q.c);
        const float length = distance(from, to);
        const float nx = -(to[2] - from[2]) / length * across / 2.0f;
        const float nz = (to[0] - from[0]) / length * across / 2.0f;
        StageQuad r = q;
        r.textureRow = row;
        r.a = {from[0] - nx, from[1], from[2] - nz};
        r.b = {to[0] - nx, to[1], to[2] - nz};
        r.c = {to[0] + nx, to[1], to[2] + nz};
        r.d = {from[0] + nx, from[1], from[2] + nz};
        out.push_back(r);
    }
    return out;
}

// The line quads among a stage's quads: white paint, as a strip or bare.
std::vector<StageQuad> linesOf(const std::vector<StageQuad>& quads) {
    std::vector<StageQuad> out;
    std::copy_if(quads.begin(), quads.end(), std::back_inserter(out), [](const StageQuad& q) {
        return q.textureRow == TEX_PAINTED_LINE || q.textureRow == TEX_LINE;
    });
    return out;
}

// Line quads that would break up from afar or show the wrong paint close up: not a strip over
// the painted-line texture, narrower than MIN_STRIP_CM, or carrying paint of another width than
// one of `paints` (cm). `seen` gets the paint widths found.
uint32_t unreadable(const std::vector<StageQuad>& lines, const std::set<float>& paints,
                    std::set<float>& seen) {
    uint32_t bad = 0;
    for (const StageQuad& q : lines) {
        const float across = std::min(distance(q.a, q.d), distance(q.b, q.c));
        const float paint = across / zqds::PAINT_STRIP_PER_LINE;
        const auto near = std::find_if(paints.begin(), paints.end(),
                                       [paint](float p) { return std::abs(p - paint) < SAME_CM; });
        if (near != paints.end()) {
            seen.insert(*near);
        }
        if (q.textureRow != TEX_PAINTED_LINE || across < MIN_STRIP_CM || near == paints.end()) {
            ++bad;
        }
    }
    return bad;
}

TEST(DataSetPaintedLine, PaintStaysInSightAtEveryLevel) {
    const std::vector<uint8_t> file = zqds::makePaintedLineTexture();
    zqp::image::Image image;
    ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
    ASSERT_EQ(image.info.format, zqp::image::Format::A8R8G8B8);
    // The file holds the whole chain, so the game keeps these levels and makes none of its own.
    ASSERT_EQ(image.info.levels, zqp::image::fullChainLength(image.info.width, image.info.height));
    // The top level carries the paint as its share of the strip.
    const zqp::image::Level& top = image.level(0, 0);
    float ink = 0.0f;
    for (uint32_t y = 0; y < top.height; ++y) {
        ink +=
            static_cast<float>(image.bits(0, 0)[static_cast<size_t>(y) * top.pitch + 3]) / 255.0f;
    }
    EXPECT_NEAR(ink / static_cast<float>(top.height) * zqds::PAINT_STRIP_PER_LINE, 1.0f, 0.07f);
    EXPECT_EQ(firstFadedLevel(image), -1);

    // Planted: the same top level under a plain box-filtered chain loses the line.
    const std::vector<uint8_t> plain =
        zqtool::makeDds(zqp::image::Format::A8R8G8B8, image.info.width, image.info.height,
                        image.bits(0, 0), image.info.levels);
    zqp::image::Image planted;
    ASSERT_TRUE(zqp::image::decode(plain.data(), plain.size(), planted));
    EXPECT_GT(firstFadedLevel(planted), 0);
}

TEST(DataSetPaintedLine, EveryLineIsAStripOfItsPaint) {
    struct Case {
        std::string name;
        std::vector<StageQuad> lines;
        // The paint widths (cm) of its lines: lane lines and marks 5, the start and finish lines
        // 10, the take-off board 20, the javelin field's lines 15.
        std::set<float> paints;
        // The joints at least: the lane lines' three pieces, the javelin field's arcs.
        uint32_t joints;
    };
    const Case cases[] = {
        {"track", zqds::part::makeTrackLines(), {5.0f, 10.0f}, 18},
        {"long jump runway", linesOf(zqds::makeLongJumpRunway()), {5.0f, 20.0f}, 0},
        {"javelin field", zqds::makeJavelinField(), {15.0f}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.lines.empty());
        std::set<float> seen;
        EXPECT_EQ(unreadable(c.lines, c.paints, seen), 0u);
        EXPECT_EQ(seen, c.paints);
        uint32_t joints = 0;
        EXPECT_EQ(loosePieces(c.lines, joints), 0u);
        EXPECT_GE(joints, c.joints);
    }

    // Planted: the track's lines as bare white quads of their paint, as the rasteriser breaks
    // into dashes from afar.
    const std::vector<StageQuad> track = zqds::part::makeTrackLines();
    std::vector<StageQuad> bare;
    for (const StageQuad& q : track) {
        const float paint = distance(q.a, q.d) / zqds::PAINT_STRIP_PER_LINE;
        bare.push_back(rectangles({q}, TEX_LINE, paint).front());
    }
    std::set<float> seen;
    EXPECT_EQ(unreadable(bare, {5.0f, 10.0f}, seen), bare.size());

    // Planted: the javelin field's pieces each a strip of its own around the same middle line.
    uint32_t joints = 0;
    EXPECT_GT(loosePieces(rectangles(zqds::makeJavelinField(), TEX_PAINTED_LINE,
                                     zqds::JAVELIN_LINE_CM * zqds::PAINT_STRIP_PER_LINE),
                          joints),
              100u);
}

} // namespace
