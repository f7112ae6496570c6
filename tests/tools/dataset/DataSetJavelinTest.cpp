// The data set's javelin field: the lines' texture keeps the paint in sight at every level of
// its chain (a plain box-filtered chain, planted, thins it away), and the strips of each line
// meet edge to edge (pieces laid as loose rectangles, planted, overlap and show twice as bright
// at every joint).
#include "tools/dataset/DataSetJavelin.h"

#include "tools/dds/DdsWriter.h"
#include "zq/platform/image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using zqds::StageQuad;

// The least alpha (0..255) of a level's strongest texel: a line still seen.
constexpr uint32_t MIN_PEAK_ALPHA = 90;
// Corners closer than this (cm) are one.
constexpr float SAME_CM = 0.5f;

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

bool same(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return std::hypot(a[0] - b[0], a[2] - b[2]) < SAME_CM;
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

TEST(DataSetJavelin, FieldLinesStayInSightAtEveryLevel) {
    const std::vector<uint8_t> file = zqds::makeJavelinLineTexture();
    zqp::image::Image image;
    ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
    ASSERT_EQ(image.info.format, zqp::image::Format::A8R8G8B8);
    // The file holds the whole chain, so the game keeps these levels and makes none of its own.
    ASSERT_EQ(image.info.levels, zqp::image::fullChainLength(image.info.width, image.info.height));
    // The top level carries the paint at its width.
    const zqp::image::Level& top = image.level(0, 0);
    float ink = 0.0f;
    for (uint32_t y = 0; y < top.height; ++y) {
        ink +=
            static_cast<float>(image.bits(0, 0)[static_cast<size_t>(y) * top.pitch + 3]) / 255.0f;
    }
    EXPECT_NEAR(ink * zqds::JAVELIN_STRIP_CM / static_cast<float>(top.height),
                zqds::JAVELIN_LINE_CM, 1.0f);
    EXPECT_EQ(firstFadedLevel(image), -1);

    // Planted: the same top level under a plain box-filtered chain loses the line.
    const std::vector<uint8_t> plain =
        zqtool::makeDds(zqp::image::Format::A8R8G8B8, image.info.width, image.info.height,
                        image.bits(0, 0), image.info.levels);
    zqp::image::Image planted;
    ASSERT_TRUE(zqp::image::decode(plain.data(), plain.size(), planted));
    EXPECT_GT(firstFadedLevel(planted), 0);
}

TEST(DataSetJavelin, FieldStripsMeetEdgeToEdge) {
    const std::vector<StageQuad> field = zqds::makeJavelinField();
    uint32_t joints = 0;
    EXPECT_EQ(loosePieces(field, joints), 0u);
    EXPECT_GT(joints, 100u);
    // Every piece is a strip as wide as the texture's.
    for (const StageQuad& q : field) {
        ASSERT_GE(std::hypot(q.a[0] - q.d[0], q.a[2] - q.d[2]), zqds::JAVELIN_STRIP_CM - SAME_CM);
    }

    // Planted: each piece a rectangle of its own around the same middle line.
    std::vector<StageQuad> rectangles;
    for (const StageQuad& q : field) {
        const std::array<float, 3> from = middle(q.a, q.d);
        const std::array<float, 3> to = middle(q.b, q.c);
        const float length = std::hypot(to[0] - from[0], to[2] - from[2]);
        const float nx = -(to[2] - from[2]) / length * zqds::JAVELIN_STRIP_CM / 2.0f;
        const float nz = (to[0] - from[0]) / length * zqds::JAVELIN_STRIP_CM / 2.0f;
        StageQuad r = q;
        r.a = {from[0] - nx, from[1], from[2] - nz};
        r.b = {to[0] - nx, to[1], to[2] - nz};
        r.c = {to[0] + nx, to[1], to[2] + nz};
        r.d = {from[0] + nx, from[1], from[2] + nz};
        rectangles.push_back(r);
    }
    EXPECT_GT(loosePieces(rectangles, joints), 100u);
}

} // namespace
