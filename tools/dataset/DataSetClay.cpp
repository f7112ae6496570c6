#include "tools/dataset/DataSetClay.h"

#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBoxing.h"
#include "tools/dataset/DataSetBuilder.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetHud.h"
#include "tools/dataset/DataSetPanelParts.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dld/DldWriter.h"
#include "tools/model/ZqModelWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

namespace zqds {
namespace {

constexpr uint32_t NO_TEXTURE = dldfmt::CELL_NO_TEXTURE;
constexpr uint32_t OPAQUE = 0xFF000000u;

// Art in the parts texture.
constexpr uint16_t AIM_X = 72, AIM_Y = 24, AIM_SIZE = 64;
constexpr uint16_t LABEL_X = 72, LABEL_Y = 94, LABEL_W = 64, LABEL_H = 20;
// The layers and cells the event plays and reads.
constexpr uint32_t LAYER_AIM = 59, LAYER_HITS = 60;
constexpr uint32_t LAYER_INTRO_SINGLE = 65, LAYER_INTRO_BATTLE = 85, LAYER_VERSUS = 55;
constexpr uint32_t CELL_TENS = 112, CELL_UNITS = 113;
constexpr uint32_t ANCHOR_P1 = 78, ANCHOR_P2 = 79;
constexpr int16_t LOOP_FRAMES = 60;
// The aim ring fills its 224-pixel target.
constexpr int32_t AIM_SCALE = 300;
constexpr int32_t AIM_AT = (224 - AIM_SIZE * AIM_SCALE / 100) / 2;
// Digits doubled under the label.
constexpr int32_t DIGIT_SCALE = 200;
constexpr int32_t DIGIT_STEP = 20 * DIGIT_SCALE / 100;
// Where the hit counters stand (pixels of the 1024 x 768 screen): bottom left in single play,
// the left of each half in battle.
constexpr int32_t SINGLE_AT[2] = {40, 640};
constexpr int32_t BATTLE_AT[2][2] = {{40, 270}, {40, 654}};

// The battle intro's "VS" across the seam of the split screen, twice its art's size, for the
// three seconds of the intro's camera sweep (it plays once and then goes).
constexpr int16_t VERSUS_FRAMES = 180;
constexpr int32_t VERSUS_SCALE = 200;
constexpr int32_t VERSUS_AT[2] = {512 - 64, 384 - 30};

using panel_parts::addKeys;
using panel_parts::at;
using panel_parts::track;

// Layer i cleared and set to loop over LOOP_FRAMES frames of the 640 x 480 frame.
dldw::Layer& loopLayer(dldw::Layout& l, const uint32_t i) {
    l.layers.at(i) = dldw::Layer{};
    return panel_parts::layer(l, i, LOOP_FRAMES);
}

} // namespace

void addClayPanel(dldw::Layout& l, const uint32_t parts) {
    if (l.cells.size() < CLAY_PANEL_CELLS) {
        l.cells.resize(CLAY_PANEL_CELLS, dldw::Cell{NO_TEXTURE, 0, 0, 1, 1});
    }
    l.cells.at(CLAY_AIM_CELL) = {parts, AIM_X, AIM_Y, AIM_SIZE, AIM_SIZE};
    l.cells.at(CLAY_HITS_LABEL_CELL) = {parts, LABEL_X, LABEL_Y, LABEL_W, LABEL_H};
    // 59: the aim mark, centred in the billboard's target.
    {
        const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, AIM_SCALE, AIM_SCALE}});
        loopLayer(l, LAYER_AIM)
            .tracks.push_back(track(CLAY_AIM_CELL, LOOP_FRAMES, at(l, AIM_AT, AIM_AT), large));
    }
    // 60: the hit counter; the event draws the digits of cells 112 and 113 itself.
    {
        const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, DIGIT_SCALE, DIGIT_SCALE}});
        dldw::Layer& hits = loopLayer(l, LAYER_HITS);
        hits.tracks.push_back(track(CLAY_HITS_LABEL_CELL, LOOP_FRAMES, at(l, 0, 0)));
        hits.tracks.push_back(track(CELL_TENS, LOOP_FRAMES, at(l, 0, LABEL_H + 4), large));
        hits.tracks.push_back(
            track(CELL_UNITS, LOOP_FRAMES, at(l, DIGIT_STEP, LABEL_H + 4), large));
    }
    {
        const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, VERSUS_SCALE, VERSUS_SCALE}});
        // It fades over its last half second: a layer played once that stays at its end (the
        // sprints' battle plays this one as their split mark) then shows nothing.
        const int32_t fade =
            addKeys(l, dldfmt::KEY_ALPHA,
                    {{0, 255, 0}, {VERSUS_FRAMES - 40, 255, 0}, {VERSUS_FRAMES - 10, 0, 0}});
        l.layers.at(LAYER_VERSUS) = dldw::Layer{};
        dldw::Track versus =
            track(BOXING_VERSUS_CELL, VERSUS_FRAMES, at(l, VERSUS_AT[0], VERSUS_AT[1]), large);
        versus.keys[dldfmt::KEY_ALPHA] = fade;
        panel_parts::layer(l, LAYER_VERSUS, VERSUS_FRAMES).tracks.push_back(versus);
    }
    // The event's intro layers place the hit counters.
    l.layers.at(LAYER_INTRO_SINGLE)
        .tracks.push_back(track(ANCHOR_P1,
                                static_cast<int16_t>(l.layers.at(LAYER_INTRO_SINGLE).frames),
                                at(l, SINGLE_AT[0], SINGLE_AT[1])));
    dldw::Layer& battle = l.layers.at(LAYER_INTRO_BATTLE);
    const auto end = static_cast<int16_t>(battle.frames);
    battle.tracks.push_back(track(ANCHOR_P1, end, at(l, BATTLE_AT[0][0], BATTLE_AT[0][1])));
    battle.tracks.push_back(track(ANCHOR_P2, end, at(l, BATTLE_AT[1][0], BATTLE_AT[1][1])));
}

void drawClayParts(Canvas& c) {
    // A white ring with a cross, outlined dark so that it reads over sky and grass.
    const int32_t centre = AIM_SIZE / 2;
    for (int32_t y = 0; y < AIM_SIZE; ++y) {
        for (int32_t x = 0; x < AIM_SIZE; ++x) {
            const int32_t dx = x - centre;
            const int32_t dy = y - centre;
            const int32_t d2 = dx * dx + dy * dy;
            const bool ring = d2 >= 24 * 24 && d2 <= 29 * 29;
            const bool ringEdge = !ring && d2 >= 22 * 22 && d2 <= 31 * 31;
            const bool cross =
                (std::abs(dx) <= 1 || std::abs(dy) <= 1) && d2 <= 20 * 20 && d2 >= 5 * 5;
            const bool crossEdge =
                !cross && (std::abs(dx) <= 3 || std::abs(dy) <= 3) && d2 <= 22 * 22 && d2 >= 3 * 3;
            if (ring || cross) {
                c.put(AIM_X + x, AIM_Y + y, OPAQUE | 0xFFFFFF);
            } else if (ringEdge || crossEdge) {
                c.put(AIM_X + x, AIM_Y + y, OPAQUE | OUTLINE_RGB);
            }
        }
    }
    drawTextCentred(c, LABEL_X, LABEL_Y, LABEL_W, LABEL_H, "HITS", LABEL_SCALE, BEST_LABEL_RGB);
}

} // namespace zqds

namespace zqds {
namespace {

constexpr uint32_t DEMO_FRAMES = 7500;
constexpr uint32_t DEMO_FRAME_MS = 16;
constexpr uint32_t DEMO_SKIP_MS = 480;
// {frame, button} of each shot, as a play of this recording's seed shows the targets.
struct Shot {
    uint16_t frame;
    uint8_t button;
};
constexpr Shot DEMO_SHOTS[] = {
    {486, 2},  {626, 1},  {689, 0},  {711, 1},  {789, 0},  {802, 2},  {823, 0},  {1003, 2},
    {1045, 1}, {1068, 0}, {1126, 2}, {1168, 1}, {1192, 1}, {1243, 0}, {1276, 2}, {1337, 2},
    {1377, 1}, {1409, 0}, {1422, 0}, {1453, 1}, {1482, 2}, {1516, 2}, {1564, 1}, {1597, 0},
    {1627, 1}, {2269, 1}, {2391, 0}, {2472, 2}, {2510, 1}, {2556, 2}, {2602, 0}, {2607, 0},
    {2782, 2}, {2823, 1}, {2862, 1}, {2890, 2}, {2951, 0}, {2975, 0}, {3033, 2}, {3074, 1},
    {3103, 1}, {3151, 0}, {3190, 2}, {3221, 0}, {3234, 2}, {3282, 1}, {3315, 1}, {3329, 0},
    {3360, 2}, {3391, 1}};

} // namespace

std::string makeClayDemoScript() {
    std::string script =
        "seed 1005\nframes " + std::to_string(DEMO_FRAMES) + "*16\nbuttons 0 1 2\n";
    const auto press = [&script](const uint32_t t, const uint32_t button) {
        script += "on " + std::to_string(t) + " " + std::to_string(button) + "\noff " +
                  std::to_string(t + DEMO_FRAME_MS) + " " + std::to_string(button) + "\n";
    };
    press(DEMO_SKIP_MS, 0);
    for (uint32_t i = 0; i < std::size(DEMO_SHOTS); ++i) {
        const Shot& s = DEMO_SHOTS[i];
        if (s.frame == 0) {
            continue;
        }
        press(s.frame * DEMO_FRAME_MS, i % 7 == 6 ? (s.button + 1u) % 3u : s.button);
    }
    return script;
}

} // namespace zqds

namespace zqds {
namespace {

using V3 = std::array<float, 3>;

// Rows of the range.
using namespace manifest_row::art::clay_range;
// The stand the shooters use and the trap houses under the launch points (cm).
constexpr float STAND_X = -3010.0f;
constexpr float TRAP_X[2] = {-2210.0f, -1660.0f};
constexpr float TRAP_Z[2] = {1040.0f, 1540.0f};
constexpr float SKY_RADIUS = 30000.0f;
constexpr float SKY_HEIGHT = 16000.0f;
constexpr uint32_t SKY_SIDES = 24;
// The sky picture's size in texels.
constexpr uint32_t SKY_TEXTURE_W = 128, SKY_TEXTURE_H = 64;
// The stand behind the far fence: its foot, its top, and the crowd's rows on it.
constexpr float FAR_STAND_FOOT = 8050.0f, FAR_STAND_TOP = 8800.0f;
constexpr float FAR_STAND_LOW = 400.0f, FAR_STAND_HIGH = 1200.0f;
constexpr float FAR_STAND_HALF_WIDTH = 6000.0f;
constexpr uint32_t CROWD_ROWS = 4;
constexpr float FIGURE_HEIGHT = 160.0f;
// One texture width (two figures) in cm.
constexpr float FIGURES_WIDTH = 160.0f;

// A model of textured quads, one submodel per texture row, every surface lit and two-sided.
class RangeBuilder {
public:
    // normal: the quad's own (its face's) when null.
    void quad(const uint32_t row, const V3& a, const V3& b, const V3& c, const V3& d,
              const float u0, const float u1, const float v0, const float v1,
              const V3* const normal = nullptr) {
        zq_model_writer::Submodel& s = submodelOf(row);
        const auto base = static_cast<uint16_t>(s.vertices.size());
        const V3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const V3 e2{d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        V3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
             e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c0 : n) {
            c0 = len > 0.0f ? c0 / len : 0.0f;
        }
        if (normal != nullptr) {
            n = *normal;
        }
        const V3* const corners[4] = {&a, &b, &c, &d};
        const float us[4] = {u0, u1, u1, u0};
        const float vs[4] = {v1, v1, v0, v0};
        for (int i = 0; i < 4; ++i) {
            zq_model_writer::Vertex v;
            for (int k = 0; k < 3; ++k) {
                v.position[k] = (*corners[i])[k];
                v.normal[k] = n[k];
            }
            v.uv[0] = us[i];
            v.uv[1] = vs[i];
            s.vertices.push_back(v);
        }
        for (const int i : {0, 1, 2, 0, 2, 3}) {
            s.indices.push_back(static_cast<uint16_t>(base + i));
        }
    }
    // A box standing on the ground: centre x, z, half sizes, height.
    void box(const uint32_t row, const float x, const float z, const float hx, const float hz,
             const float h) {
        const float x0 = x - hx, x1 = x + hx, z0 = z - hz, z1 = z + hz;
        quad(row, {x0, h, z1}, {x1, h, z1}, {x1, h, z0}, {x0, h, z0}, 0, 1, 0, 1);
        quad(row, {x0, 0, z0}, {x1, 0, z0}, {x1, h, z0}, {x0, h, z0}, 0, 1, 0, 1);
        quad(row, {x1, 0, z1}, {x0, 0, z1}, {x0, h, z1}, {x1, h, z1}, 0, 1, 0, 1);
        quad(row, {x0, 0, z1}, {x0, 0, z0}, {x0, h, z0}, {x0, h, z1}, 0, 1, 0, 1);
        quad(row, {x1, 0, z0}, {x1, 0, z1}, {x1, h, z1}, {x1, h, z0}, 0, 1, 0, 1);
    }
    std::vector<uint8_t> finish() { return zq_model_writer::write(m_model); }

private:
    zq_model_writer::Submodel& submodelOf(const uint32_t row) {
        const std::string name = part::narrow(getResourceEntry(row).name);
        for (size_t t = 0; t < m_model.textures.size(); ++t) {
            if (m_model.textures[t].fileName == name) {
                return m_model.submodels[t];
            }
        }
        if (m_model.bones.empty()) {
            zq_model_writer::Bone root;
            root.name = "root";
            root.boxMin[0] = root.boxMin[1] = root.boxMin[2] = -SKY_RADIUS;
            root.boxMax[0] = root.boxMax[1] = root.boxMax[2] = SKY_RADIUS;
            m_model.bones.push_back(root);
        }
        zq_model_writer::Texture tex;
        tex.fileName = name;
        m_model.textures.push_back(tex);
        zq_model_writer::Material mat;
        mat.name = name;
        // The game's vertex-lit effect, technique "Tex", in full ambient; both sides drawn.
        mat.shader = 1;
        mat.technique = 1;
        mat.ambient[0] = mat.ambient[1] = mat.ambient[2] = 1.0f;
        mat.cull = 1.0f;
        m_model.materials.push_back(mat);
        zq_model_writer::Submodel s;
        s.material = static_cast<uint32_t>(m_model.materials.size() - 1);
        s.palette = {0};
        s.stages = {static_cast<uint16_t>(m_model.textures.size() - 1)};
        m_model.submodels.push_back(s);
        return m_model.submodels.back();
    }

    zq_model_writer::Model m_model;
};

// Grass out to the sky every way, the stand's wooden deck, a trap house
// under each launch point and a low fence across the far end.
std::vector<uint8_t> rangeModel() {
    RangeBuilder b;
    // The grass reaches the sky's wall (30000 out) every way, in tiles of 500: no gap between
    // ground and sky shows at the horizon, whichever way a camera looks.
    constexpr float G = SKY_RADIUS;
    constexpr float TILE = 500.0f;
    b.quad(TEX_GRASS, {-G, 0, G}, {G, 0, G}, {G, 0, -G}, {-G, 0, -G}, 0, 2 * G / TILE, 0,
           2 * G / TILE);
    b.box(TEX_WOOD, STAND_X, 0.0f, 150.0f, 150.0f, 4.0f);
    for (const float x : TRAP_X) {
        for (const float z : TRAP_Z) {
            for (const float side : {1.0f, -1.0f}) {
                b.box(TEX_WOOD, x, z * side, 90.0f, 60.0f, 120.0f);
            }
        }
    }
    b.quad(TEX_STAND, {8000, 0, -6000}, {8000, 0, 6000}, {8000, 400, 6000}, {8000, 400, -6000}, 0,
           24, 0, 1);
    const float w = FAR_STAND_HALF_WIDTH;
    b.quad(TEX_STAND, {FAR_STAND_FOOT, FAR_STAND_LOW, -w}, {FAR_STAND_FOOT, FAR_STAND_LOW, w},
           {FAR_STAND_TOP, FAR_STAND_HIGH, w}, {FAR_STAND_TOP, FAR_STAND_HIGH, -w}, 0, 24, 0, 8);
    return b.finish();
}

// Rows of upright figures on the far stand, facing the shooters.
std::vector<uint8_t> crowdModel() {
    RangeBuilder b;
    const float w = FAR_STAND_HALF_WIDTH;
    const float repeat = 2.0f * w / FIGURES_WIDTH;
    for (uint32_t r = 0; r < CROWD_ROWS; ++r) {
        const float t = (static_cast<float>(r) + 0.5f) / static_cast<float>(CROWD_ROWS);
        const float x = FAR_STAND_FOOT + (FAR_STAND_TOP - FAR_STAND_FOOT) * t;
        const float y = FAR_STAND_LOW + (FAR_STAND_HIGH - FAR_STAND_LOW) * t;
        b.quad(TEX_CROWD[0], {x, y, w}, {x, y, -w}, {x, y + FIGURE_HEIGHT, -w},
               {x, y + FIGURE_HEIGHT, w}, 0, repeat, 0, 1);
    }
    return b.finish();
}

// A dome round the range with its sky picture: half an ellipsoid, 30000 out and 16000 high,
// in rings from just below the horizon to the top. v follows the ring's angle up the dome, so
// the sky pales evenly from the top down to the horizon; a cylinder with a flat lid drew the
// lid in one colour and started the paling at the rim, an arc across the view. v stays
// between the centres of the picture's top and bottom rows (the sampler wraps). Every face
// takes the same normal, facing the range's light (which shines along (1, 1, 0)), so that the
// light falls alike and full on all of them and no seam between two faces shows.
std::vector<uint8_t> skyModel() {
    RangeBuilder b;
    constexpr float TWO_PI = 6.28318531f;
    constexpr float HALF_PI = 1.57079633f;
    constexpr uint32_t RINGS = 12;
    constexpr float TOP_ROW = 0.5f / static_cast<float>(SKY_TEXTURE_H);
    constexpr float BOTTOM_ROW = 1.0f - 0.5f / static_cast<float>(SKY_TEXTURE_H);
    // The lowest ring 200 below the ground, so that no gap shows at the horizon.
    const float lowest = std::asin(-200.0f / SKY_HEIGHT);
    const V3 lit{-0.70710678f, -0.70710678f, 0.0f};
    const auto angle = [lowest](const uint32_t ring) {
        return lowest + (HALF_PI - lowest) * static_cast<float>(ring) / RINGS;
    };
    const auto at = [](const float around, const float up) {
        const float r = SKY_RADIUS * std::cos(up);
        return V3{r * std::cos(around), SKY_HEIGHT * std::sin(up), r * std::sin(around)};
    };
    for (uint32_t i = 0; i < SKY_SIDES; ++i) {
        const float a0 = TWO_PI * static_cast<float>(i) / SKY_SIDES;
        const float a1 = TWO_PI * static_cast<float>(i + 1) / SKY_SIDES;
        const float u0 = 4.0f * static_cast<float>(i) / SKY_SIDES;
        const float u1 = 4.0f * static_cast<float>(i + 1) / SKY_SIDES;
        for (uint32_t k = 0; k < RINGS; ++k) {
            const float e0 = angle(k), e1 = angle(k + 1);
            const float v0 =
                BOTTOM_ROW + (TOP_ROW - BOTTOM_ROW) * static_cast<float>(k + 1) / RINGS;
            const float v1 = BOTTOM_ROW + (TOP_ROW - BOTTOM_ROW) * static_cast<float>(k) / RINGS;
            b.quad(TEX_SKY, at(a0, e0), at(a1, e0), at(a1, e1), at(a0, e1), u0, u1, v0, v1, &lit);
        }
    }
    return b.finish();
}

std::vector<uint8_t> texture(const uint32_t w, const uint32_t h,
                             uint32_t (*pixel)(uint32_t x, uint32_t y)) {
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            raw.insert(raw.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                   static_cast<uint8_t>(p), 255});
        }
    }
    return encodeRgbaPng(w, h, raw);
}

} // namespace

std::vector<uint8_t> makeClayStageModel(const uint32_t row) {
    if (row == RANGE_MODEL) {
        return rangeModel();
    }
    if (row == CROWD_MODEL) {
        return crowdModel();
    }
    return row == SKY_MODEL ? skyModel() : std::vector<uint8_t>();
}

int32_t clayCrowdFrame(const uint32_t row) {
    return row == TEX_CROWD[0] ? 0 : row == TEX_CROWD[1] ? 1 : -1;
}

std::vector<uint8_t> makeClayStageTexture(const uint32_t row) {
    switch (row) {
    case TEX_GRASS:
        // Mown stripes.
        return texture(16, 16, [](const uint32_t x, const uint32_t) -> uint32_t {
            return x < 8 ? 0x3C8C32u : 0x358029u;
        });
    case TEX_WOOD:
        return texture(16, 16, [](const uint32_t, const uint32_t y) -> uint32_t {
            return y % 4 == 0 ? 0x6B4423u : 0x8B5A2Bu;
        });
    case TEX_STAND:
        return texture(16, 16,
                       [](const uint32_t, const uint32_t) -> uint32_t { return 0xE8E8E0u; });
    case TEX_SKY:
        // Deep blue at the top to pale at the horizon, with white cloud marks so that the
        // sky's turn shows.
        return texture(
            SKY_TEXTURE_W, SKY_TEXTURE_H, [](const uint32_t x, const uint32_t y) -> uint32_t {
                const uint32_t t = y * 255 / (SKY_TEXTURE_H - 1);
                uint32_t r = 40 + t * 150 / 255, g = 90 + t * 130 / 255, b = 200 + t * 50 / 255;
                const int32_t cx = static_cast<int32_t>(x % 64) - 32;
                const int32_t cy = static_cast<int32_t>(y) - 40;
                if (cx * cx / 4 + cy * cy <= 40 && y > 20) {
                    r = g = b = 245;
                }
                return r << 16 | g << 8 | b;
            });
    default:
        return {};
    }
}

} // namespace zqds
