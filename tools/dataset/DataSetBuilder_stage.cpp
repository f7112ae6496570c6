// The stages: the legible stadium of the track events (row 167: a grass field, a red straight
// of eight lanes with white lines, start and finish lines, a mark every 10 m and at each hurdle
// (painted-line strips, DataSetPaintedLine.h), the long jump's runway and pit and the javelin's
// sector (DataSetJavelin.h),
// lane numbers behind the 100 m start, stands on both sides and at the ends, closed at their
// backs and joined at the corners, walls, the ground outside and a sky backdrop lit alike on
// every side; every surface lit and textured), its crowd on every stand (193, flip textures 194
// and 195), the flag rows (346, textures 347 on), the big screen (343, its face in slot 0), the
// starting blocks (1210), the flare sheet (165), and the arena halls the events shape (fencing,
// boxing, weight lifting, clay shooting) and the pole vault hall's audience (214, flip textures
// 215 and 216). Centimetres, +x the run direction, ground at y = 0; each model is one bone, each
// surface a submodel with a material and a texture of its own.
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBoxing.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetClay.h"
#include "tools/dataset/DataSetFencing.h"
#include "tools/dataset/DataSetJavelin.h"
#include "tools/dataset/DataSetLifting.h"
#include "tools/dataset/DataSetLongJump.h"
#include "tools/dataset/DataSetPaintedLine.h"
#include "tools/dataset/DataSetPingPang.h"
#include "tools/dataset/DataSetText.h"
#include "tools/model/ZqModelWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace zqds::part {

namespace {

using zq_model_writer::Model;
using zq_model_writer::Submodel;
using zq_model_writer::Vertex;
using V3 = std::array<float, 3>;

// The stadium's rows.
using namespace manifest_row::art::stadium;

// The track: eight lanes 110 cm wide whose centres lie within 10 cm of both sprints' lane z.
// Behind its start it runs on to the end stand's wall (TRACK_BACK_X0), so that the blocks of
// either start stand on the track with red behind them in every shot.
constexpr float LANE_WIDTH = 110.0f;
constexpr float FIRST_LANE_CENTRE = 3270.0f;
constexpr uint32_t NR_LANES = 8;
constexpr float TRACK_X0 = -7000.0f;
constexpr float TRACK_BACK_X0 = -8500.0f;
constexpr float TRACK_X1 = 5000.0f;
// Past the finish it runs on to the other end stand's wall, so that the runners slow down and
// stop on the track in every shot of the finish.
constexpr float TRACK_RUN_OUT_X1 = 8600.0f;
constexpr float START_100M = -5832.0f;
constexpr float START_110M = -6832.0f;
constexpr float RACE_LENGTH = 10000.0f;
// The lines' paint (cm wide), just over the track; the 10 m marks' length across it.
constexpr float LINE = 5.0f;
constexpr float LINE_Y = 2.0f;
constexpr float MARK_LENGTH = 40.0f;
// The lane numbers: a square of paint centred in each lane, 1 the innermost (lowest z), behind
// the 100 m start where the blocks leave them clear; they read from the start down the track.
constexpr float NUMBER_SIZE = 90.0f;
constexpr float NUMBER_BACK = 160.0f;
// The 110 m's hurdles: ten a lane from x -5520 every 900 units, in the four lanes from z 3700
// every 110; a mark across the lane at each, 90 units long.
constexpr float FIRST_HURDLE_X = -5520.0f;
constexpr float HURDLE_STEP = 900.0f;
constexpr uint32_t HURDLES_PER_LANE = 10;
constexpr float FIRST_HURDLE_Z = 3700.0f;
constexpr float HURDLE_LANE_STEP = 110.0f;
constexpr uint32_t HURDLE_LANES = 4;
constexpr float HURDLE_MARK_HALF = 45.0f;
// The stands: where the side and end stands begin, how far back they reach, foot and top.
constexpr float SIDE_STAND = 5400.0f;
constexpr float END_STAND = 8600.0f;
constexpr float STAND_DEPTH = 3000.0f;
constexpr float STAND_FOOT = 300.0f;
constexpr float STAND_TOP = 1800.0f;
constexpr float SKY_LOW = 9000.0f;
constexpr float SKY_TOP = 50000.0f;
// The field's grass, and the sky's walls around the whole stadium.
constexpr float FIELD_X = 9000.0f;
constexpr float FIELD_Z = 6000.0f;
constexpr float SKY_X = 14000.0f;
constexpr float SKY_Z = 12000.0f;

// The surfaces' effect: the game's vertex-lit one (id 1), technique "Tex". With full ambient a
// surface shows its texture's colours under the scene's white ambient whichever way it faces,
// and the sun brightens what it falls on.
constexpr uint8_t LIT_EFFECT = 1;
constexpr uint8_t TECHNIQUE_TEX = 1;
constexpr float SURFACE_AMBIENT = 1.0f;
// The painted lines are blended over the ground by their texture's alpha (blend add, source
// alpha, inverse source alpha), tested against the depth but not writing it, so that the clear
// part of their strips hides nothing drawn later.
constexpr float BLEND_ALPHA = 20506.0f;
constexpr float DEPTH_TEST_NO_WRITE = 50.0f;

struct Colour {
    uint32_t row;
    uint8_t r, g, b;
};
// Plain-coloured surfaces: the stadium's and the screen frame's.
constexpr Colour SOLID[] = {
    {TEX_GRASS, 60, 140, 60},
    {TEX_TRACK, 190, 60, 50},
    {TEX_LINE, 245, 245, 245},
    {TEX_STAND, 120, 120, 130},
    {TEX_WALL, 40, 70, 140},
    {TEX_SKY, 150, 190, 235},
    {TEX_SCREEN_FRAME, 40, 40, 45},
    {TEX_BLOCKS, 90, 90, 100},
    // The screen's face shows the live picture; its own texture is a dark screen, switched off.
    {TEX_SCREEN_FACE, 20, 28, 40},
};

class Builder {
public:
    // A textured quad a-b-c-d (counter-clockwise seen from the front), drawn from both sides.
    // u runs from u0 to u0 + repeatU. A quad with d at a is the triangle a-b-c.
    void quad(const uint32_t textureRow, const V3& a, const V3& b, const V3& c, const V3& d,
              const float repeatU = 1.0f, const float repeatV = 1.0f, const float u0 = 0.0f) {
        const V3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const V3 e2 = d == a ? V3{c[0] - a[0], c[1] - a[1], c[2] - a[2]}
                             : V3{d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        V3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
             e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c0 : n) {
            c0 = len > 0.0f ? c0 / len : 0.0f;
        }
        litQuad(textureRow, a, b, c, d, n, repeatU, repeatV, u0);
    }
    // The same quad lit as a surface facing n.
    void litQuad(const uint32_t textureRow, const V3& a, const V3& b, const V3& c, const V3& d,
                 const V3& n, const float repeatU = 1.0f, const float repeatV = 1.0f,
                 const float u0 = 0.0f) {
        Submodel& s = submodelOf(textureRow);
        const auto base = static_cast<uint16_t>(s.vertices.size());
        const V3* const corners[4] = {&a, &b, &c, &d};
        const float us[4] = {u0, u0 + repeatU, u0 + repeatU, u0};
        const float vs[4] = {repeatV, repeatV, 0.0f, 0.0f};
        for (int i = 0; i < 4; ++i) {
            Vertex v;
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
    // A flat rectangle on the ground plane at height y.
    void ground(const uint32_t row, const float x0, const float z0, const float x1, const float z1,
                const float y, const float repeat = 1.0f) {
        quad(row, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}, repeat, repeat);
    }
    Model finish() {
        if (m_model.submodels.size() > 0xFFFF) {
            throw std::runtime_error("stage: too many surfaces");
        }
        return m_model;
    }

private:
    Submodel& submodelOf(const uint32_t row) {
        const std::string name = narrow(getResourceEntry(row).name);
        for (size_t t = 0; t < m_model.textures.size(); ++t) {
            if (m_model.textures[t].fileName == name) {
                return m_model.submodels[t];
            }
        }
        if (m_model.bones.empty()) {
            zq_model_writer::Bone root;
            root.name = "root";
            root.boxMin[0] = root.boxMin[1] = root.boxMin[2] = -10000.0f;
            root.boxMax[0] = root.boxMax[1] = root.boxMax[2] = 10000.0f;
            m_model.bones.push_back(root);
        }
        zq_model_writer::Texture tex;
        tex.fileName = name;
        m_model.textures.push_back(tex);
        zq_model_writer::Material mat;
        mat.name = name;
        // The material's defaults name the framework's untextured technique: every surface
        // would come out in its plain material colour, white.
        mat.shader = LIT_EFFECT;
        mat.technique = TECHNIQUE_TEX;
        mat.ambient[0] = mat.ambient[1] = mat.ambient[2] = SURFACE_AMBIENT;
        // Both sides: stands, crowds and flags are seen from behind by some cameras.
        mat.cull = 1.0f;
        if (row == TEX_PAINTED_LINE) {
            mat.blend = BLEND_ALPHA;
            mat.depth = DEPTH_TEST_NO_WRITE;
        }
        m_model.materials.push_back(mat);
        Submodel s;
        s.material = static_cast<uint32_t>(m_model.materials.size() - 1);
        s.palette = {0};
        s.stages = {static_cast<uint16_t>(m_model.textures.size() - 1)};
        m_model.submodels.push_back(s);
        return m_model.submodels.back();
    }

    Model m_model;
};

} // namespace

std::vector<StageQuad> makeTrackLines() {
    std::vector<StageQuad> quads;
    const float z0 = FIRST_LANE_CENTRE - LANE_WIDTH / 2.0f;
    const float z1 = z0 + NR_LANES * LANE_WIDTH;
    const auto line = [&quads](const V3& a, const V3& b, const float paint) {
        addPaintedLine({a, b}, paint, quads);
    };
    // The lane lines from the wall behind the starts to the wall past the finish.
    for (uint32_t i = 0; i <= NR_LANES; ++i) {
        const float z = z0 + static_cast<float>(i) * LANE_WIDTH;
        addPaintedLine({{TRACK_BACK_X0, LINE_Y, z},
                        {TRACK_X0, LINE_Y, z},
                        {TRACK_X1, LINE_Y, z},
                        {TRACK_RUN_OUT_X1, LINE_Y, z}},
                       LINE, quads);
    }
    // Start lines, the finish line (twice as wide) and a mark every 10 m of the race at both
    // edges of the track.
    for (const float x : {START_100M, START_110M, START_100M + RACE_LENGTH}) {
        line({x, LINE_Y, z0}, {x, LINE_Y, z1}, 2.0f * LINE);
    }
    for (float x = START_100M + 1000.0f; x < START_100M + RACE_LENGTH; x += 1000.0f) {
        line({x, LINE_Y, z0}, {x, LINE_Y, z0 + MARK_LENGTH}, LINE);
        line({x, LINE_Y, z1 - MARK_LENGTH}, {x, LINE_Y, z1}, LINE);
    }
    for (uint32_t lane = 0; lane < HURDLE_LANES; ++lane) {
        const float z = FIRST_HURDLE_Z + HURDLE_LANE_STEP * static_cast<float>(lane);
        for (uint32_t i = 0; i < HURDLES_PER_LANE; ++i) {
            const float x = FIRST_HURDLE_X + HURDLE_STEP * static_cast<float>(i);
            line({x, LINE_Y, z - HURDLE_MARK_HALF}, {x, LINE_Y, z + HURDLE_MARK_HALF}, LINE);
        }
    }
    return quads;
}

namespace {

Model stadium() {
    Builder b;
    b.ground(TEX_GRASS, -FIELD_X, -FIELD_Z, FIELD_X, FIELD_Z, 0.0f, 8.0f);
    const float z0 = FIRST_LANE_CENTRE - LANE_WIDTH / 2.0f;
    const float z1 = z0 + NR_LANES * LANE_WIDTH;
    b.ground(TEX_TRACK, TRACK_X0, z0, TRACK_X1, z1, 1.0f, 4.0f);
    b.ground(TEX_TRACK, TRACK_BACK_X0, z0, TRACK_X0, z1, 1.0f, 0.5f);
    // The run-out, its texture repeating every 30 m as on the rest of the track.
    b.ground(TEX_TRACK, TRACK_X1, z0, TRACK_RUN_OUT_X1, z1, 1.0f,
             (TRACK_RUN_OUT_X1 - TRACK_X1) / 3000.0f);
    // Lane i's cell of the number strip; the image's top towards +x, its left towards -z.
    for (uint32_t i = 0; i < NR_LANES; ++i) {
        const float zc = FIRST_LANE_CENTRE + LANE_WIDTH * static_cast<float>(i);
        const float za = zc - NUMBER_SIZE / 2.0f;
        const float zb = zc + NUMBER_SIZE / 2.0f;
        const float xa = START_100M - NUMBER_BACK - NUMBER_SIZE;
        const float xb = START_100M - NUMBER_BACK;
        b.quad(TEX_LANE_NUMBERS, {xa, 2.0f, za}, {xa, 2.0f, zb}, {xb, 2.0f, zb}, {xb, 2.0f, za},
               1.0f / NR_LANES, 1.0f, static_cast<float>(i) / NR_LANES);
    }
    // Stands on both sides from z = +-5400 and at the two ends from x = +-8600, rising from 300
    // to 1800 over 30 m: a slope a camera at the track sees the sky above. The seat texture
    // repeats about every 3 m along and every 2 m up the slope.
    for (const float side : {1.0f, -1.0f}) {
        b.quad(TEX_STAND, {-9000.0f, STAND_FOOT, SIDE_STAND * side},
               {9000.0f, STAND_FOOT, SIDE_STAND * side},
               {9000.0f, STAND_TOP, (SIDE_STAND + STAND_DEPTH) * side},
               {-9000.0f, STAND_TOP, (SIDE_STAND + STAND_DEPTH) * side}, 60.0f, 16.0f);
        b.quad(TEX_STAND, {END_STAND * side, STAND_FOOT, -SIDE_STAND},
               {END_STAND * side, STAND_FOOT, SIDE_STAND},
               {(END_STAND + STAND_DEPTH) * side, STAND_TOP, SIDE_STAND},
               {(END_STAND + STAND_DEPTH) * side, STAND_TOP, -SIDE_STAND}, 36.0f, 16.0f);
        // Walls between the field and the stands.
        b.quad(TEX_WALL, {-9000.0f, 0.0f, 5400.0f * side}, {9000.0f, 0.0f, 5400.0f * side},
               {9000.0f, 300.0f, 5400.0f * side}, {-9000.0f, 300.0f, 5400.0f * side}, 20.0f);
        b.quad(TEX_WALL, {8600.0f * side, 0.0f, -5400.0f}, {8600.0f * side, 0.0f, 5400.0f},
               {8600.0f * side, 300.0f, 5400.0f}, {8600.0f * side, 300.0f, -5400.0f}, 12.0f);
        // The ground between the stands and the sky, outside the field: seen over the stands'
        // tops from the high shots.
        b.ground(TEX_GRASS, -SKY_X, std::min(FIELD_Z * side, SKY_Z * side), SKY_X,
                 std::max(FIELD_Z * side, SKY_Z * side), 0.0f, 8.0f);
        b.ground(TEX_GRASS, std::min(FIELD_X * side, SKY_X * side), -FIELD_Z,
                 std::max(FIELD_X * side, SKY_X * side), FIELD_Z, 0.0f, 3.0f);
        // The stands closed: their backs, and a corner where each side stand meets an end
        // stand, so that no shot looks through between them.
        const float back = SIDE_STAND + STAND_DEPTH;
        const float endBack = END_STAND + STAND_DEPTH;
        b.quad(TEX_STAND, {-endBack, 0.0f, back * side}, {endBack, 0.0f, back * side},
               {endBack, STAND_TOP, back * side}, {-endBack, STAND_TOP, back * side}, 60.0f, 6.0f);
        b.quad(TEX_STAND, {endBack * side, 0.0f, -back}, {endBack * side, 0.0f, back},
               {endBack * side, STAND_TOP, back}, {endBack * side, STAND_TOP, -back}, 48.0f, 6.0f);
        for (const float zSide : {1.0f, -1.0f}) {
            const V3 foot{END_STAND * side, STAND_FOOT, SIDE_STAND * zSide};
            const V3 sideFoot{FIELD_X * side, STAND_FOOT, SIDE_STAND * zSide};
            const V3 endTop{endBack * side, STAND_TOP, SIDE_STAND * zSide};
            const V3 corner{endBack * side, STAND_TOP, back * zSide};
            const V3 sideTop{FIELD_X * side, STAND_TOP, back * zSide};
            b.quad(TEX_STAND, foot, endTop, corner, foot, 10.0f, 16.0f);
            b.quad(TEX_STAND, foot, corner, sideTop, sideFoot, 10.0f, 16.0f);
        }
        // The sky backdrop behind everything, and above it more sky, so that a camera on the
        // field looking up after a javelin (up to about 75 degrees) still sees sky. Every wall
        // of it is lit as the side walls are, so that they meet without a seam.
        const V3 skyLight{0.0f, 0.0f, 1.0f};
        for (const auto& [y0, y1] : {std::pair{0.0f, SKY_LOW}, std::pair{SKY_LOW, SKY_TOP}}) {
            b.litQuad(TEX_SKY, {-SKY_X, y0, SKY_Z * side}, {SKY_X, y0, SKY_Z * side},
                      {SKY_X, y1, SKY_Z * side}, {-SKY_X, y1, SKY_Z * side}, skyLight);
            b.litQuad(TEX_SKY, {SKY_X * side, y0, -SKY_Z}, {SKY_X * side, y0, SKY_Z},
                      {SKY_X * side, y1, SKY_Z}, {SKY_X * side, y1, -SKY_Z}, skyLight);
        }
    }
    for (const std::vector<StageQuad>& quads :
         {makeTrackLines(), makeLongJumpRunway(), makeJavelinField()}) {
        for (const StageQuad& q : quads) {
            b.quad(q.textureRow, q.a, q.b, q.c, q.d, q.repeatU, q.repeatV);
        }
    }
    return b.finish();
}

// Rows of upright quads standing on the stands' slopes, facing the field: along both sides and
// across both ends. Each row runs on into the corners, where the side stand's row meets the end
// stand's at the same height, so that no shot of a stand's end shows bare seats; the pieces into
// the corners continue the rows' figures.
Model crowd(const uint32_t textureRow, const uint32_t rows, const float width) {
    Builder b;
    constexpr float SIDE_HALF = 8500.0f;
    constexpr float END_HALF = 5000.0f;
    constexpr float H = 160.0f;
    for (const float side : {1.0f, -1.0f}) {
        for (uint32_t r = 0; r < rows; ++r) {
            const float t = (static_cast<float>(r) + 0.5f) / static_cast<float>(rows);
            const float y = STAND_FOOT + (STAND_TOP - STAND_FOOT) * t;
            // Where the side and the end stands' rows of this height meet.
            const float cornerX = END_STAND + STAND_DEPTH * t;
            const float cornerZ = SIDE_STAND + STAND_DEPTH * t;
            const float z = cornerZ * side;
            const float sideU = 2.0f * SIDE_HALF / width;
            const float sideMore = (cornerX - SIDE_HALF) / width;
            b.quad(textureRow, {-SIDE_HALF, y, z}, {SIDE_HALF, y, z}, {SIDE_HALF, y + H, z},
                   {-SIDE_HALF, y + H, z}, sideU, 1.0f);
            b.quad(textureRow, {SIDE_HALF, y, z}, {cornerX, y, z}, {cornerX, y + H, z},
                   {SIDE_HALF, y + H, z}, sideMore, 1.0f, sideU);
            b.quad(textureRow, {-cornerX, y, z}, {-SIDE_HALF, y, z}, {-SIDE_HALF, y + H, z},
                   {-cornerX, y + H, z}, sideMore, 1.0f, -sideMore);
            const float x = cornerX * side;
            const float endU = 2.0f * END_HALF / width;
            const float endMore = (cornerZ - END_HALF) / width;
            b.quad(textureRow, {x, y, END_HALF}, {x, y, -END_HALF}, {x, y + H, -END_HALF},
                   {x, y + H, END_HALF}, endU, 1.0f);
            b.quad(textureRow, {x, y, cornerZ}, {x, y, END_HALF}, {x, y + H, END_HALF},
                   {x, y + H, cornerZ}, endMore, 1.0f, -endMore);
            b.quad(textureRow, {x, y, -END_HALF}, {x, y, -cornerZ}, {x, y + H, -cornerZ},
                   {x, y + H, -END_HALF}, endMore, 1.0f, endU);
        }
    }
    return b.finish();
}

// The pole vault hall's audience: four rows of figures along each long wall (z +-2500), facing
// the runway at z 0, over the hall's length.
constexpr float VAULT_CROWD_X = 3800.0f;
constexpr float VAULT_CROWD_Z = 2150.0f;
constexpr float VAULT_CROWD_DEPTH = 300.0f;
constexpr float VAULT_CROWD_FOOT = 80.0f;
constexpr float VAULT_CROWD_RISE = 600.0f;
constexpr uint32_t VAULT_CROWD_ROWS = 4;
constexpr float FIGURE_HEIGHT = 160.0f;
constexpr float FIGURE_REPEAT = 320.0f;

Model vaultCrowd() {
    Builder b;
    const auto texture = static_cast<uint32_t>(manifest_row::polevault::AUDIENCE_TEXTURES[0]);
    for (const float side : {1.0f, -1.0f}) {
        for (uint32_t r = 0; r < VAULT_CROWD_ROWS; ++r) {
            const float t = (static_cast<float>(r) + 0.5f) / static_cast<float>(VAULT_CROWD_ROWS);
            const float y = VAULT_CROWD_FOOT + VAULT_CROWD_RISE * t;
            const float z = (VAULT_CROWD_Z + VAULT_CROWD_DEPTH * t) * side;
            b.quad(texture, {-VAULT_CROWD_X, y, z}, {VAULT_CROWD_X, y, z},
                   {VAULT_CROWD_X, y + FIGURE_HEIGHT, z}, {-VAULT_CROWD_X, y + FIGURE_HEIGHT, z},
                   2.0f * VAULT_CROWD_X / FIGURE_REPEAT, 1.0f);
        }
    }
    return b.finish();
}

// A 16:9 screen about 1600 x 900 on a frame above the back of the far stand, facing the track.
Model bigScreen() {
    Builder b;
    const float z = SIDE_STAND + STAND_DEPTH + 100.0f;
    b.quad(TEX_SCREEN_FACE, {800.0f, 1950.0f, z}, {-800.0f, 1950.0f, z}, {-800.0f, 2850.0f, z},
           {800.0f, 2850.0f, z});
    b.quad(TEX_SCREEN_FRAME, {900.0f, 1850.0f, z + 10.0f}, {-900.0f, 1850.0f, z + 10.0f},
           {-900.0f, 2950.0f, z + 10.0f}, {900.0f, 2950.0f, z + 10.0f});
    b.quad(TEX_SCREEN_FRAME, {60.0f, 1800.0f, z + 20.0f}, {-60.0f, 1800.0f, z + 20.0f},
           {-60.0f, 1850.0f, z + 20.0f}, {60.0f, 1850.0f, z + 20.0f});
    return b.finish();
}

// A pair of wedges, one per foot, 40 cm long, rising towards the back (-x).
Model blocks() {
    Builder b;
    for (const float z : {-15.0f, 15.0f}) {
        b.quad(BLOCKS + 1, {0.0f, 0.0f, z - 8.0f}, {0.0f, 0.0f, z + 8.0f},
               {-40.0f, 20.0f, z + 8.0f}, {-40.0f, 20.0f, z - 8.0f});
        b.quad(BLOCKS + 1, {-40.0f, 0.0f, z - 8.0f}, {-40.0f, 0.0f, z + 8.0f},
               {-40.0f, 20.0f, z + 8.0f}, {-40.0f, 20.0f, z - 8.0f});
    }
    return b.finish();
}

// A figure of the crowd in one 32 x 32 cell: body and head, arms down or up.
std::vector<uint8_t> crowdFigures(const bool armsUp) {
    constexpr uint32_t W = 64;
    constexpr uint32_t H = 32;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < H; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < W; ++x) {
            const uint32_t cx = x % 32;
            const uint32_t shirt = (x / 32) * 97 + 60;
            const bool head = (cx - 16) * (cx - 16) + (y - 7) * (y - 7) <= 16;
            const bool body = cx >= 11 && cx <= 21 && y >= 12 && y <= 31;
            const bool arms = armsUp ? ((cx == 8 || cx == 24) && y >= 1 && y <= 14)
                                     : ((cx == 9 || cx == 23) && y >= 13 && y <= 24);
            if (head) {
                raw.insert(raw.end(), {230, 190, 150, 255});
            } else if (body || arms) {
                raw.insert(raw.end(), {static_cast<uint8_t>(shirt), 80,
                                       static_cast<uint8_t>(255 - shirt), 255});
            } else {
                raw.insert(raw.end(), {0, 0, 0, 0});
            }
        }
    }
    return encodeRgbaPng(W, H, raw);
}

// Four 128 x 128 cells for additive drawing on black: glow disc, ring, hexagon, star burst.
std::vector<uint8_t> flareSheet() {
    constexpr uint32_t S = 256;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < S; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < S; ++x) {
            const float dx = (static_cast<float>(x % 128) - 63.5f) / 64.0f;
            const float dy = (static_cast<float>(y % 128) - 63.5f) / 64.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const uint32_t cell = (y / 128) * 2 + x / 128;
            float v = 0.0f;
            if (cell == 0) {
                v = std::max(0.0f, 1.0f - r);
            } else if (cell == 1) {
                v = std::max(0.0f, 1.0f - std::fabs(r - 0.8f) * 8.0f);
            } else if (cell == 2) {
                const float hex =
                    std::max(std::fabs(dx) * 0.866f + std::fabs(dy) * 0.5f, std::fabs(dy));
                v = hex < 0.8f ? 0.5f : 0.0f;
            } else {
                const float a = std::atan2(dy, dx);
                v = std::max(0.0f, 1.0f - r) *
                    (0.3f + 0.7f * std::pow(std::fabs(std::cos(a * 4.0f)), 8.0f));
            }
            const auto c = static_cast<uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
            raw.insert(raw.end(), {c, c, c, 255});
        }
    }
    return encodeRgbaPng(S, S, raw);
}

std::vector<uint8_t> solid(const Colour& c) {
    constexpr uint32_t S = 16;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < S; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < S; ++x) {
            // A faint check so that distance and motion read.
            const int shade = ((x / 4 + y / 4) % 2 == 0) ? 0 : -12;
            raw.insert(raw.end(), {static_cast<uint8_t>(std::max(0, c.r + shade)),
                                   static_cast<uint8_t>(std::max(0, c.g + shade)),
                                   static_cast<uint8_t>(std::max(0, c.b + shade)), 255});
        }
    }
    return encodeRgbaPng(S, S, raw);
}

// A waving flag: frame 0 to 3 of a red and white band shifted by its phase.
std::vector<uint8_t> flagFrame(const uint32_t frame) {
    constexpr uint32_t S = 32;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < S; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < S; ++x) {
            const float wave = std::sin((static_cast<float>(x) / 5.0f) + frame * 1.57f) * 3.0f;
            const bool red = static_cast<int>(static_cast<float>(y) + wave) / 8 % 2 == 0;
            raw.insert(raw.end(),
                       {static_cast<uint8_t>(red ? 220 : 245), static_cast<uint8_t>(red ? 40 : 245),
                        static_cast<uint8_t>(red ? 40 : 245), 255});
        }
    }
    return encodeRgbaPng(S, S, raw);
}

// The lane numbers 1 to 8 in white, one 64 x 64 cell each on the track's red.
std::vector<uint8_t> laneNumbers() {
    constexpr uint32_t CELL = 64;
    constexpr uint32_t TRACK_RGB = 0xBE3C32;
    Canvas canvas(CELL * NR_LANES, CELL, 0xFF000000u | TRACK_RGB);
    for (uint32_t i = 0; i < NR_LANES; ++i) {
        drawTextCentred(canvas, static_cast<int32_t>(CELL * i), 0, CELL, CELL,
                        std::to_string(i + 1), 7, 0xF5F5F5);
    }
    return canvasPng(canvas);
}

} // namespace

std::vector<uint8_t> makeStageModel(const uint32_t row) {
    switch (row) {
    case manifest_row::STADIUM:
        return zq_model_writer::write(stadium());
    case CROWD:
        return zq_model_writer::write(crowd(CROWD + 1, 4, 320.0f));
    case FLAGS:
        return zq_model_writer::write(crowd(FLAGS + 1, 1, 200.0f));
    case BIG_SCREEN:
        return zq_model_writer::write(bigScreen());
    case BLOCKS:
        return zq_model_writer::write(blocks());
    case manifest_row::polevault::AUDIENCE:
        return zq_model_writer::write(vaultCrowd());
    default:
        if (std::vector<uint8_t> m = makeLongJumpModel(row); !m.empty()) {
            return m;
        }
        for (const auto make : {makeFencingHall, makeBoxingStage, makeLiftingStage}) {
            if (const std::vector<StageQuad> quads = make(row); !quads.empty()) {
                Builder b;
                for (const StageQuad& q : quads) {
                    b.quad(q.textureRow, q.a, q.b, q.c, q.d, q.repeatU, q.repeatV);
                }
                return zq_model_writer::write(b.finish());
            }
        }
        if (std::vector<uint8_t> m = makeClayStageModel(row); !m.empty()) {
            return m;
        }
        return {};
    }
}

std::vector<uint8_t> makeStageTexture(const uint32_t row) {
    if (std::vector<uint8_t> t = makeClayStageTexture(row); !t.empty()) {
        return t;
    }
    if (row == manifest_row::FLARE_TEXTURE) {
        return flareSheet();
    }
    if (row == TEX_LANE_NUMBERS) {
        return laneNumbers();
    }
    if (row == TEX_PAINTED_LINE) {
        return makePaintedLineTexture();
    }
    if (row == CROWD + 1 || row == CROWD + 2) {
        return crowdFigures(row == CROWD + 2);
    }
    for (uint32_t frame = 0; frame < 2; ++frame) {
        if (row == static_cast<uint32_t>(manifest_row::polevault::AUDIENCE_TEXTURES[frame])) {
            return crowdFigures(frame == 1);
        }
    }
    if (row >= FLAGS + 1 && row <= FLAGS + 4) {
        return flagFrame(row - FLAGS - 1);
    }
    for (const Colour& c : SOLID) {
        if (c.row == row) {
            return solid(c);
        }
    }
    if (std::vector<uint8_t> face = makeFencingLampFace(row); !face.empty()) {
        return face;
    }
    if (const int32_t frame = fencingCrowdFrame(row); frame >= 0) {
        return crowdFigures(frame == 1);
    }
    for (const auto frameOf : {clayCrowdFrame, boxingCrowdFrame, pingPangCrowdFrame}) {
        if (const int32_t frame = frameOf(row); frame >= 0) {
            return crowdFigures(frame == 1);
        }
    }
    for (const auto colourOf : {findFencingColour, findBoxingColour, findLiftingColour}) {
        if (Colour c{row, 0, 0, 0}; colourOf(row, c.r, c.g, c.b)) {
            return solid(c);
        }
    }
    return makeLongJumpTexture(row);
}

} // namespace zqds::part
