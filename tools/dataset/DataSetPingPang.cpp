#include "tools/dataset/DataSetPingPang.h"

#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetPanelParts.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dld/DldWriter.h"
#include "tools/model/ZqModelWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zqds {

namespace {

using namespace manifest_row::art::pingpang_hall;
// The game's vertex-lit effect, technique "Tex", full ambient: textures show their colours.
constexpr uint8_t LIT_EFFECT = 1;
constexpr uint8_t TECHNIQUE_TEX = 1;

constexpr float TABLE_X = 205.0f;
constexpr float TABLE_Z = 110.0f;
constexpr float TABLE_Y = 80.0f;
constexpr float TABLE_THICKNESS = 3.0f;
constexpr float NET_TOP = 100.0f;
constexpr float NET_Z = 125.0f;
constexpr float BARRIER_X = 680.0f;
constexpr float BARRIER_HEIGHT = 70.0f;
constexpr float BARRIER_Z = 500.0f;
constexpr float HALL = 2500.0f;
constexpr float HALL_HEIGHT = 900.0f;
// The stands on all four sides, from STANDS_NEAR to STANDS_FAR from the centre, rising from
// STANDS_FOOT to STANDS_TOP; the crowd's rows of figures on them.
constexpr float STANDS_NEAR = 1500.0f;
constexpr float STANDS_FAR = 2400.0f;
constexpr float STANDS_FOOT = 40.0f;
constexpr float STANDS_TOP = 700.0f;
constexpr uint32_t CROWD_ROWS = 4;
constexpr float FIGURE_HEIGHT = 160.0f;
constexpr float FIGURE_PAIR_WIDTH = 120.0f;

struct Obj {
    std::string text;
    uint32_t vertices = 0;
    uint32_t coords = 0;
};

std::string num(const float v) {
    return std::to_string(v);
}

// A quad a-b-c-d with texture coordinates 0..u, 0..v, drawn from both sides.
void quad(Obj& o, const float a[3], const float b[3], const float c[3], const float d[3],
          const float u = 1.0f, const float v = 1.0f) {
    for (const float* p : {a, b, c, d}) {
        o.text += "v " + num(p[0]) + " " + num(p[1]) + " " + num(p[2]) + "\n";
    }
    const float uv[4][2] = {{0.0f, v}, {u, v}, {u, 0.0f}, {0.0f, 0.0f}};
    for (const auto& t : uv) {
        o.text += "vt " + num(t[0]) + " " + num(t[1]) + "\n";
    }
    const uint32_t v0 = o.vertices + 1;
    const uint32_t t0 = o.coords + 1;
    auto corner = [&](const uint32_t i) {
        return std::to_string(v0 + i) + "/" + std::to_string(t0 + i);
    };
    o.text += "f " + corner(0) + " " + corner(1) + " " + corner(2) + " " + corner(3) + "\n";
    o.text += "f " + corner(3) + " " + corner(2) + " " + corner(1) + " " + corner(0) + "\n";
    o.vertices += 4;
    o.coords += 4;
}

// The point turned by k quarter turns about the vertical axis.
void turn(float p[3], const uint32_t k) {
    for (uint32_t i = 0; i < k % 4; ++i) {
        const float x = p[0];
        p[0] = -p[2];
        p[2] = x;
    }
}

// An upright box from (x0, y0, z0) to (x1, y1, z1): its four sides and top.
void box(Obj& o, const float x0, const float y0, const float z0, const float x1, const float y1,
         const float z1) {
    const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                           {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
    quad(o, p[0], p[1], p[5], p[4]);
    quad(o, p[1], p[2], p[6], p[5]);
    quad(o, p[2], p[3], p[7], p[6]);
    quad(o, p[3], p[0], p[4], p[7]);
    quad(o, p[4], p[5], p[6], p[7]);
}

// Appends the mesh as one more submodel with its own lit material and texture.
void append(zq_model_writer::Model& model, const Obj& o, const uint32_t textureRow) {
    zq_model_writer::Model part;
    std::string error;
    const std::string texture = part::narrow(getResourceEntry(textureRow).name);
    if (!zq_model_writer::fromObj(o.text, texture, part, error)) {
        throw std::runtime_error("table tennis stage: " + error);
    }
    for (zq_model_writer::Material& m : part.materials) {
        m.name = texture;
        m.shader = LIT_EFFECT;
        m.technique = TECHNIQUE_TEX;
        m.ambient[0] = m.ambient[1] = m.ambient[2] = 1.0f;
        m.cull = 1.0f;
    }
    if (model.bones.empty()) {
        model.bones = part.bones;
        for (zq_model_writer::Bone& b : model.bones) {
            b.boxMin[0] = b.boxMin[1] = b.boxMin[2] = -HALL;
            b.boxMax[0] = b.boxMax[1] = b.boxMax[2] = HALL;
        }
    }
    const auto materials = static_cast<uint32_t>(model.materials.size());
    const auto textures = static_cast<uint16_t>(model.textures.size());
    for (zq_model_writer::Submodel s : part.submodels) {
        s.material += materials;
        for (uint16_t& stage : s.stages) {
            stage = static_cast<uint16_t>(stage + textures);
        }
        model.submodels.push_back(s);
    }
    model.materials.insert(model.materials.end(), part.materials.begin(), part.materials.end());
    model.textures.insert(model.textures.end(), part.textures.begin(), part.textures.end());
}

std::vector<uint8_t> stadium() {
    zq_model_writer::Model model;
    Obj floor;
    {
        const float a[3] = {-HALL, 0.0f, HALL}, b[3] = {HALL, 0.0f, HALL},
                    c[3] = {HALL, 0.0f, -HALL}, d[3] = {-HALL, 0.0f, -HALL};
        quad(floor, a, b, c, d, 20.0f, 20.0f);
    }
    append(model, floor, TEX_FLOOR);
    Obj table;
    {
        const float a[3] = {-TABLE_X, TABLE_Y, TABLE_Z}, b[3] = {TABLE_X, TABLE_Y, TABLE_Z},
                    c[3] = {TABLE_X, TABLE_Y, -TABLE_Z}, d[3] = {-TABLE_X, TABLE_Y, -TABLE_Z};
        quad(table, a, b, c, d);
    }
    append(model, table, TEX_TABLE);
    Obj frame;
    box(frame, -TABLE_X, TABLE_Y - TABLE_THICKNESS, -TABLE_Z, TABLE_X, TABLE_Y - 0.5f, TABLE_Z);
    for (const float x : {-TABLE_X + 20.0f, TABLE_X - 26.0f}) {
        for (const float z : {-TABLE_Z + 15.0f, TABLE_Z - 21.0f}) {
            box(frame, x, 0.0f, z, x + 6.0f, TABLE_Y - TABLE_THICKNESS, z + 6.0f);
        }
    }
    for (const float z : {-NET_Z, NET_Z - 2.0f}) {
        box(frame, -1.0f, TABLE_Y, z, 1.0f, NET_TOP, z + 2.0f);
    }
    for (const float x : {-BARRIER_X, BARRIER_X}) {
        box(frame, x - 2.0f, 0.0f, -BARRIER_Z, x + 2.0f, BARRIER_HEIGHT, BARRIER_Z);
    }
    append(model, frame, TEX_WALL);
    Obj net;
    {
        const float a[3] = {0.0f, TABLE_Y, -NET_Z}, b[3] = {0.0f, TABLE_Y, NET_Z},
                    c[3] = {0.0f, NET_TOP, NET_Z}, d[3] = {0.0f, NET_TOP, -NET_Z};
        quad(net, a, b, c, d);
    }
    append(model, net, TEX_NET);
    Obj walls;
    for (const float side : {1.0f, -1.0f}) {
        const float a[3] = {-HALL, 0.0f, HALL * side}, b[3] = {HALL, 0.0f, HALL * side},
                    c[3] = {HALL, HALL_HEIGHT, HALL * side},
                    d[3] = {-HALL, HALL_HEIGHT, HALL * side};
        quad(walls, a, b, c, d, 8.0f, 2.0f);
        const float e[3] = {HALL * side, 0.0f, -HALL}, f[3] = {HALL * side, 0.0f, HALL},
                    g[3] = {HALL * side, HALL_HEIGHT, HALL},
                    h[3] = {HALL * side, HALL_HEIGHT, -HALL};
        quad(walls, e, f, g, h, 8.0f, 2.0f);
    }
    append(model, walls, TEX_WALL);
    Obj stands;
    for (uint32_t k = 0; k < 4; ++k) {
        // The side at z = -STANDS_NEAR .. -STANDS_FAR, turned round the hall.
        const float n = STANDS_NEAR, f = STANDS_FAR;
        float a[3] = {-f, STANDS_FOOT, -n}, b[3] = {f, STANDS_FOOT, -n}, c[3] = {f, STANDS_TOP, -f},
              d[3] = {-f, STANDS_TOP, -f};
        turn(a, k);
        turn(b, k);
        turn(c, k);
        turn(d, k);
        quad(stands, a, b, c, d, 20.0f, 6.0f);
    }
    append(model, stands, TEX_STANDS);
    return zq_model_writer::write(model);
}

// Rows of figures on the four stands, facing the table; the crowd object swaps the texture
// between its two frames.
std::vector<uint8_t> crowd() {
    zq_model_writer::Model model;
    Obj rows;
    for (uint32_t r = 0; r < CROWD_ROWS; ++r) {
        const float t = (static_cast<float>(r) + 0.5f) / static_cast<float>(CROWD_ROWS);
        const float y = STANDS_FOOT + (STANDS_TOP - STANDS_FOOT) * t;
        const float z = -(STANDS_NEAR + (STANDS_FAR - STANDS_NEAR) * t) + 20.0f;
        const float half = -z;
        for (uint32_t k = 0; k < 4; ++k) {
            float a[3] = {-half, y, z}, b[3] = {half, y, z}, c[3] = {half, y + FIGURE_HEIGHT, z},
                  d[3] = {-half, y + FIGURE_HEIGHT, z};
            turn(a, k);
            turn(b, k);
            turn(c, k);
            turn(d, k);
            quad(rows, a, b, c, d, 2.0f * half / FIGURE_PAIR_WIDTH, 1.0f);
        }
    }
    append(model, rows, TEX_PEOPLE_1);
    return zq_model_writer::write(model);
}

// The table top: dark green with a white border 2 texels wide and a white centre line along
// its length.
std::vector<uint8_t> tableTop() {
    constexpr uint32_t W = 128;
    constexpr uint32_t H = 64;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < H; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < W; ++x) {
            const bool white =
                x < 2 || x >= W - 2 || y < 2 || y >= H - 2 || y == H / 2 || y == H / 2 - 1;
            if (white) {
                raw.insert(raw.end(), {245, 245, 245, 255});
            } else {
                raw.insert(raw.end(), {20, 80, 50, 255});
            }
        }
    }
    return encodeRgbaPng(W, H, raw);
}

std::vector<uint8_t> plain(const uint8_t r, const uint8_t g, const uint8_t b) {
    constexpr uint32_t S = 16;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < S; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < S; ++x) {
            const int shade = (x + y) % 8 == 0 ? -12 : 0;
            raw.insert(raw.end(), {static_cast<uint8_t>(std::max(0, r + shade)),
                                   static_cast<uint8_t>(std::max(0, g + shade)),
                                   static_cast<uint8_t>(std::max(0, b + shade)), 255});
        }
    }
    return encodeRgbaPng(S, S, raw);
}

} // namespace

bool isPingPangStageRow(const uint32_t row) {
    for (const uint32_t r :
         {STADIUM, CROWD, TEX_STANDS, TEX_BALL, TEX_TABLE, TEX_NET, TEX_FLOOR, TEX_WALL}) {
        if (r == row) {
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> makePingPangStage(const uint32_t row) {
    switch (row) {
    case STADIUM:
        return stadium();
    case CROWD:
        return crowd();
    case TEX_STANDS:
        return plain(70, 70, 85);
    case TEX_BALL:
        return plain(250, 250, 245);
    case TEX_TABLE:
        return tableTop();
    case TEX_NET:
        return plain(235, 235, 235);
    case TEX_FLOOR:
        return plain(150, 70, 60);
    case TEX_WALL:
        return plain(60, 70, 110);
    default:
        return {};
    }
}

int32_t pingPangCrowdFrame(const uint32_t row) {
    return row == TEX_PEOPLE_1 ? 0 : row == TEX_PEOPLE_2 ? 1 : -1;
}

std::string pingPangScript(const uint32_t seed, const uint32_t periodMs, const uint32_t startMs,
                           const bool up) {
    constexpr uint32_t LENGTH_MS = 120000;
    constexpr uint32_t LANE_STEP_MS = 2000;
    std::string script = "seed " + std::to_string(seed) + "\nframes 7500*16\nbuttons 0 1 2\n";
    if (periodMs == 0) {
        return script;
    }
    for (uint32_t t = startMs; t + 80 < LENGTH_MS; t += periodMs) {
        script += "on " + std::to_string(t) + " 1\noff " + std::to_string(t + 32) + " 1\n";
        if (up && t % LANE_STEP_MS < periodMs) {
            script += "on " + std::to_string(t + 48) + " 0\noff " + std::to_string(t + 80) + " 0\n";
        }
    }
    return script;
}

std::vector<uint8_t> makePingPangDemoRecording() {
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(pingPangScript(59, 100, PING_PANG_DEMO_START_MS, true), recording, &error) ||
        !btnw::build(recording, image, &error)) {
        throw std::runtime_error("table tennis demo: " + error);
    }
    return image;
}

} // namespace zqds

namespace zqds {

namespace {

namespace pp_panel {
constexpr uint32_t MIN_CELLS = 170;
constexpr uint32_t MIN_LAYERS = 59;
constexpr uint32_t LAYER_PANEL = 56, LAYER_SCORE = 57, LAYER_TIME = 58;
constexpr uint32_t ANCHOR_SCORE = 76, ANCHOR_TIME = 77;
constexpr uint32_t CELL_SCORE[2] = {119, 120};
constexpr uint32_t CELL_TIME_FIRST = 115;
constexpr uint32_t CELL_NUMBERS = 150;
// The digit strip's upper row in the parts texture: 0 to 9, 20 x 26 each.
constexpr uint16_t STRIP_X = 0, STRIP_Y = 204, DIGIT_W = 20, DIGIT_H = 26;
// Screen places: the score at the top centre, twice its art's size; the play time at the top
// right, a point's gap between its seconds and hundredths.
constexpr int32_t SCORE_X = 452, SCORE_Y = 64, SCORE_GAP = 80, SCORE_SCALE = 200;
constexpr int32_t TIME_X = 780, TIME_Y = 24;
constexpr int32_t TIME_STEPS[4] = {0, 20, 48, 68};
// The point between the seconds and the hundredths, in the gap the steps leave, and its art
// beside the digit strip.
constexpr int32_t TIME_POINT_X = 40;
constexpr uint16_t POINT_X = 204, POINT_W = 8;
constexpr int16_t LOOP = 60;
} // namespace pp_panel

// The round call: nine pieces of 100 x 16 along the top of the atlas's last row (the row the
// captions leave free above the stand-in corner), drawn at three times their size, centred
// across the screen.
namespace pp_call {
constexpr uint32_t CELL_ELEMENT = 1, CELL_STRIP = 12, LAYER = 6;
constexpr uint32_t PIECES = 9, PIECE = 4, PIECE_W = 100, PIECE_H = 16, ROW_FROM_BOTTOM = 32;
constexpr const char* TEXT = "LOVE ALL";
constexpr uint32_t TEXT_SCALE = 2;
constexpr int32_t SCALE = 300;
constexpr int32_t CENTRE_X = 512, CENTRE_Y = 240;
constexpr int16_t FRAMES = 60;
} // namespace pp_call

} // namespace

void addPingPangRoundCall(dldw::Layout& l, const uint32_t atlas, const uint32_t atlasHeight) {
    using namespace pp_call;
    using panel_parts::addKeys;
    using panel_parts::at;
    using panel_parts::track;
    const auto y = static_cast<uint16_t>(atlasHeight - ROW_FROM_BOTTOM);
    l.cells.at(CELL_STRIP) = {atlas, 0, y, PIECES * PIECE_W, PIECE_H};
    // The element's own cell only sizes its place; the event draws the strip's piece there.
    l.cells.at(CELL_ELEMENT) = {atlas, 0, y, PIECE_W, PIECE_H};
    const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, SCALE, SCALE}});
    const int32_t x = CENTRE_X - static_cast<int32_t>(PIECE_W) * SCALE / 200;
    const int32_t top = CENTRE_Y - static_cast<int32_t>(PIECE_H) * SCALE / 200;
    // Stand-in layers that showed either cell show an empty one instead.
    const auto empty = static_cast<uint16_t>(l.cells.size());
    l.cells.push_back({dldfmt::CELL_NO_TEXTURE, 0, 0, 1, 1});
    for (dldw::Layer& other : l.layers) {
        for (dldw::Track& t : other.tracks) {
            if (t.index == CELL_STRIP || t.index == CELL_ELEMENT) {
                t.index = empty;
            }
        }
    }
    l.layers.at(LAYER) = dldw::Layer{};
    panel_parts::layer(l, LAYER, FRAMES)
        .tracks.push_back(track(CELL_ELEMENT, FRAMES, at(l, x, top), large));
}

void drawPingPangRoundCall(Canvas& c) {
    using namespace pp_call;
    const auto y = static_cast<int32_t>(c.height - ROW_FROM_BOTTOM);
    drawTextCentred(c, static_cast<int32_t>(PIECE * PIECE_W), y, PIECE_W, PIECE_H, TEXT, TEXT_SCALE,
                    0xFFE040);
}

void addPingPangPanel(dldw::Layout& l, const uint32_t parts) {
    using namespace pp_panel;
    using panel_parts::addKeys;
    using panel_parts::at;
    using panel_parts::layer;
    using panel_parts::track;
    if (l.cells.size() < MIN_CELLS) {
        l.cells.resize(MIN_CELLS, dldw::Cell{dldfmt::CELL_NO_TEXTURE, 0, 0, 1, 1});
    }
    if (l.layers.size() < MIN_LAYERS) {
        l.layers.resize(MIN_LAYERS);
    }
    // The numbers sheet; the score and time cells are places the event draws its digits at.
    l.cells.at(CELL_NUMBERS) = {parts, STRIP_X, STRIP_Y, 6 * DIGIT_W, DIGIT_H};
    for (uint32_t c = CELL_TIME_FIRST; c <= CELL_SCORE[1]; ++c) {
        l.cells.at(c) = {parts, STRIP_X, STRIP_Y, DIGIT_W, DIGIT_H};
    }
    // The panel's intro carries the anchors the whole way, so that the score and time follow.
    dldw::Layer& intro = l.layers.at(LAYER_PANEL);
    const auto introEnd = static_cast<int16_t>(std::max<uint32_t>(intro.frames, 1));
    intro.tracks.push_back(track(ANCHOR_SCORE, introEnd, at(l, SCORE_X, SCORE_Y)));
    intro.tracks.push_back(track(ANCHOR_TIME, introEnd, at(l, TIME_X, TIME_Y)));
    const int32_t large = addKeys(l, dldfmt::KEY_SCALE, {{0, SCORE_SCALE, SCORE_SCALE}});
    dldw::Layer& score = layer(l, LAYER_SCORE, LOOP);
    for (uint32_t p = 0; p < 2; ++p) {
        const int32_t x = static_cast<int32_t>(p) * SCORE_GAP;
        score.tracks.push_back(track(CELL_SCORE[p], LOOP, at(l, x, 0), large));
    }
    dldw::Layer& time = layer(l, LAYER_TIME, LOOP);
    for (uint32_t d = 0; d < 4; ++d) {
        time.tracks.push_back(track(CELL_TIME_FIRST + d, LOOP, at(l, TIME_STEPS[d], 0)));
    }
    const auto point = static_cast<uint32_t>(l.cells.size());
    l.cells.push_back({parts, POINT_X, STRIP_Y, POINT_W, DIGIT_H});
    time.tracks.push_back(track(point, LOOP, at(l, TIME_POINT_X, 0)));
}

void drawPingPangParts(Canvas& c) {
    using namespace pp_panel;
    // In the amber of the strip's lower row, which the play time's digits show.
    drawGlyphFitted(c, POINT_X, STRIP_Y, POINT_W, DIGIT_H, '.', 2, 0xFFB000);
}

} // namespace zqds
