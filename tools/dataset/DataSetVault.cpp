#include "tools/dataset/DataSetVault.h"

#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/dld/CDldFormat.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetText.h"
#include "tools/dld/DldWriter.h"
#include "tools/model/ZqModelWriter.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace zqds {

namespace {

using zq_model_writer::Model;
using zq_model_writer::Submodel;
using zq_model_writer::Vertex;

using namespace manifest_row::art::vault_hall;
// Surfaces by texture row: {row, red, green, blue}.
struct Surface {
    uint32_t row;
    uint8_t r, g, b;
};
enum : uint32_t {
    WALL = 204,
    FLOOR = 205,
    METAL = 206,
    RUNWAY = 207,
    MAT = 211,
    BOX = 213,
};
// The surfaces' effect: the game's vertex-lit one, technique "Tex", at full ambient, so each
// surface shows its texture's colour whichever way it faces. The material's defaults name the
// untextured technique, which draws every surface in its plain material colour: a white hall.
constexpr uint8_t LIT_EFFECT = 1;
constexpr uint8_t TECHNIQUE_TEX = 1;
constexpr float SURFACE_AMBIENT = 1.0f;
constexpr Surface SURFACES[] = {{WALL, 200, 200, 185},  {FLOOR, 190, 150, 100},
                                {METAL, 235, 235, 240}, {RUNWAY, 185, 60, 45},
                                {MAT, 40, 90, 200},     {BOX, 60, 60, 60}};

// An axis-aligned box {x0, y0, z0} .. {x1, y1, z1} in centimetres.
struct Box {
    uint32_t surface;
    std::array<float, 3> lo, hi;
};
// The hall: ground at y 0, the run along +x at z 0.
constexpr Box HALL_BOXES[] = {
    {FLOOR, {-4000.0f, -2.0f, -2500.0f}, {4000.0f, 0.0f, 2500.0f}},
    {RUNWAY, {-1700.0f, 0.0f, -60.0f}, {600.0f, 1.0f, 60.0f}},
    {BOX, {560.0f, 0.0f, -30.0f}, {640.0f, 2.0f, 30.0f}},
    // Uprights either side of the landing area and the crossbar between them.
    {METAL, {800.0f, 0.0f, -260.0f}, {810.0f, 560.0f, -250.0f}},
    {METAL, {800.0f, 0.0f, 250.0f}, {810.0f, 560.0f, 260.0f}},
    {METAL, {802.0f, 520.0f, -250.0f}, {808.0f, 526.0f, 250.0f}},
    {MAT, {700.0f, 0.0f, -300.0f}, {2100.0f, 60.0f, 300.0f}},
    // Walls round the hall, the far one behind the mat.
    {WALL, {-4000.0f, 0.0f, 2500.0f}, {4000.0f, 1500.0f, 2520.0f}},
    {WALL, {-4000.0f, 0.0f, -2520.0f}, {4000.0f, 1500.0f, -2500.0f}},
    {WALL, {4000.0f, 0.0f, -2500.0f}, {4020.0f, 1500.0f, 2500.0f}},
    {WALL, {-4020.0f, 0.0f, -2500.0f}, {-4000.0f, 1500.0f, 2500.0f}},
    // The roof: the cameras look up past the walls at the bar.
    {WALL, {-4020.0f, 1500.0f, -2520.0f}, {4020.0f, 1520.0f, 2520.0f}},
};

Submodel& surfaceOf(Model& m, const uint32_t row) {
    const std::string name = part::narrow(getResourceEntry(row).name);
    for (size_t t = 0; t < m.textures.size(); ++t) {
        if (m.textures[t].fileName == name) {
            return m.submodels[t];
        }
    }
    zq_model_writer::Texture texture;
    texture.fileName = name;
    m.textures.push_back(texture);
    zq_model_writer::Material material;
    material.name = name;
    material.shader = LIT_EFFECT;
    material.technique = TECHNIQUE_TEX;
    material.ambient[0] = material.ambient[1] = material.ambient[2] = SURFACE_AMBIENT;
    material.cull = 1.0f;
    m.materials.push_back(material);
    Submodel s;
    s.material = static_cast<uint32_t>(m.materials.size() - 1);
    s.palette = {0};
    s.stages = {static_cast<uint16_t>(m.textures.size() - 1)};
    m.submodels.push_back(s);
    return m.submodels.back();
}

// The six faces of a box, each facing out.
void addBox(Model& m, const Box& b) {
    Submodel& s = surfaceOf(m, b.surface);
    for (int axis = 0; axis < 3; ++axis) {
        for (const int side : {0, 1}) {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const auto base = static_cast<uint16_t>(s.vertices.size());
            for (int corner = 0; corner < 4; ++corner) {
                Vertex vertex;
                vertex.position[axis] = side == 0 ? b.lo[axis] : b.hi[axis];
                const bool cu = corner == 1 || corner == 2;
                const bool cv = corner >= 2;
                vertex.position[u] = cu ? b.hi[u] : b.lo[u];
                vertex.position[v] = cv ? b.hi[v] : b.lo[v];
                vertex.normal[0] = vertex.normal[1] = vertex.normal[2] = 0.0f;
                vertex.normal[axis] = side == 0 ? -1.0f : 1.0f;
                // One texture repeat every 2 m keeps the check visible.
                vertex.uv[0] = vertex.position[u] / 200.0f;
                vertex.uv[1] = vertex.position[v] / 200.0f;
                s.vertices.push_back(vertex);
            }
            for (const int i : {0, 1, 2, 0, 2, 3}) {
                s.indices.push_back(static_cast<uint16_t>(base + i));
            }
        }
    }
}

Model hall() {
    Model m;
    zq_model_writer::Bone root;
    root.name = "root";
    for (int k = 0; k < 3; ++k) {
        root.boxMin[k] = -5000.0f;
        root.boxMax[k] = 5000.0f;
    }
    m.bones.push_back(root);
    for (const Box& b : HALL_BOXES) {
        addBox(m, b);
    }
    return m;
}

std::vector<uint8_t> surfaceTexture(const Surface& c) {
    constexpr uint32_t S = 16;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < S; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < S; ++x) {
            // Boards and tiles: a darker seam every quarter.
            const uint8_t seam = (x % 8 == 0 || y % 8 == 0) ? 24 : 0;
            raw.insert(raw.end(), {static_cast<uint8_t>(c.r > seam ? c.r - seam : 0),
                                   static_cast<uint8_t>(c.g > seam ? c.g - seam : 0),
                                   static_cast<uint8_t>(c.b > seam ? c.b - seam : 0), 255});
        }
    }
    return encodeRgbaPng(S, S, raw);
}

// ---- the button-sequence panel (layout 79, art 80) ----

// Cells the director shows: single mode's end, front and middle (a one-pixel slice the bar
// scales across to its length), then battle's upright ones.
enum : uint16_t {
    CELL_END_SINGLE = 10,
    CELL_FRONT_SINGLE = 11,
    CELL_FRONT_BATTLE = 12,
    CELL_END_BATTLE = 13,
    CELL_BAR_SINGLE = 18,
    CELL_BAR_BATTLE = 19,
    PANEL_CELLS = 20,
};
// {cell, x, y, w, h} in the 64 x 64 art.
struct PanelCell {
    uint16_t cell, x, y, w, h;
};
constexpr uint16_t BAR_THICK = 20;
constexpr uint16_t CAP = 8;
constexpr PanelCell PANEL_CELL_ART[] = {
    {CELL_BAR_SINGLE, 0, 0, 1, BAR_THICK},      {CELL_END_SINGLE, 8, 0, CAP, BAR_THICK},
    {CELL_FRONT_SINGLE, 20, 0, CAP, BAR_THICK}, {CELL_BAR_BATTLE, 0, 32, BAR_THICK, 1},
    {CELL_END_BATTLE, 32, 32, BAR_THICK, CAP},  {CELL_FRONT_BATTLE, 32, 48, BAR_THICK, CAP},
};
constexpr uint32_t VAULT_OPAQUE = 0xFF000000u;
constexpr uint32_t BAR_EDGE_RGB = 0x101010;
constexpr uint32_t BAR_RGB = 0xFFC020;
constexpr uint32_t BAR_LIGHT_RGB = 0xFFF0A0;
constexpr uint32_t CAP_RGB = 0xE0E0E0;
constexpr uint32_t FRONT_RGB = 0xFF4020;

std::vector<uint8_t> panelLayout() {
    dldw::Layout layout;
    layout.textures = 1;
    layout.cells.assign(PANEL_CELLS, dldw::Cell{dldfmt::CELL_NO_TEXTURE, 0, 0, 1, 1});
    for (const PanelCell& c : PANEL_CELL_ART) {
        layout.cells[c.cell] = {0, c.x, c.y, c.w, c.h};
    }
    // The director shows single cells; one still layer keeps the layout well formed.
    dldw::Layer still;
    still.width = 64;
    still.height = 64;
    dldw::Track track;
    track.index = CELL_END_SINGLE;
    still.tracks.push_back(track);
    layout.layers.push_back(still);
    std::vector<uint8_t> image;
    std::string error;
    if (!dldw::build(layout, image, &error)) {
        throw std::runtime_error("vault panel layout: " + error);
    }
    return image;
}

std::vector<uint8_t> panelArt() {
    Canvas c(64, 64);
    // The bar's slices: a dark edge, a light stripe and the body, across and upright.
    c.fill(0, 0, 1, BAR_THICK, VAULT_OPAQUE | BAR_EDGE_RGB);
    c.fill(0, 2, 1, BAR_THICK - 4, VAULT_OPAQUE | BAR_RGB);
    c.fill(0, 3, 1, 4, VAULT_OPAQUE | BAR_LIGHT_RGB);
    c.fill(0, 32, BAR_THICK, 1, VAULT_OPAQUE | BAR_EDGE_RGB);
    c.fill(2, 32, BAR_THICK - 4, 1, VAULT_OPAQUE | BAR_RGB);
    c.fill(3, 32, 4, 1, VAULT_OPAQUE | BAR_LIGHT_RGB);
    // The end post where the full bar ends, and the front that runs back with the time.
    c.fill(8, 0, CAP, BAR_THICK, VAULT_OPAQUE | BAR_EDGE_RGB);
    c.fill(10, 2, CAP - 4, BAR_THICK - 4, VAULT_OPAQUE | CAP_RGB);
    c.fill(32, 32, BAR_THICK, CAP, VAULT_OPAQUE | BAR_EDGE_RGB);
    c.fill(34, 34, BAR_THICK - 4, CAP - 4, VAULT_OPAQUE | CAP_RGB);
    c.fill(20, 0, CAP, BAR_THICK, VAULT_OPAQUE | BAR_EDGE_RGB);
    c.fill(22, 2, CAP - 4, BAR_THICK - 4, VAULT_OPAQUE | FRONT_RGB);
    c.fill(32, 48, BAR_THICK, CAP, VAULT_OPAQUE | BAR_EDGE_RGB);
    c.fill(34, 50, BAR_THICK - 4, CAP - 4, VAULT_OPAQUE | FRONT_RGB);
    return canvasPng(c);
}

// ---- the button marks (layout 56) ----

// The glyph sheet in the caption atlas: button 2, 1, 0 from the left, each a disc of the
// button's colour with its number.
constexpr uint32_t MARK_ART_X = 680;
constexpr uint32_t MARK_ART_Y = 416;
constexpr uint32_t MARK_SIZE = 64;
constexpr uint16_t MARK_CELL = 0;
constexpr uint16_t MARK_SOURCE_CELL = 5;
constexpr uint32_t BUTTON_RGB[3] = {0xE02020, 0xF0C000, 0x2050E0};
constexpr uint32_t MARK_TEXT_SCALE = 5;
// Mark layers: right (1), shown (2), time-out (3), wrong (4). The glyph stands at this offset
// from where the director places the mark.
enum : uint32_t { MARK_RIGHT = 1, MARK_SHOWN = 2, MARK_TIME_OUT = 3, MARK_WRONG = 4 };
constexpr int32_t MARK_X = 40;
constexpr int32_t MARK_Y = 24;

// Battle's speed and plant prompts of player 1 (side 0) and player 2, by layer.
struct BattlePrompt {
    uint32_t layer, side;
};
constexpr BattlePrompt BATTLE_PROMPTS[] = {{6, 0}, {43, 0}, {7, 1}, {44, 1}};
constexpr int32_t HALF_CENTRE_X[2] = {256, 768};
constexpr int32_t BATTLE_PROMPT_Y = 560;

// The result layout's rank rows.
constexpr uint32_t RANK_ROW_LAYER = 32;
constexpr uint16_t RANK_STRIP_CELL = 55;
constexpr uint32_t RANK_ROW_FRAMES = 30;

} // namespace

void addVaultMarks(dldw::Layout& layout) {
    if (layout.layers.size() <= MARK_WRONG || layout.cells.size() <= MARK_SOURCE_CELL) {
        throw std::runtime_error("button layout: too few layers or cells for the marks");
    }
    layout.cells[MARK_SOURCE_CELL] = {0, static_cast<uint16_t>(MARK_ART_X),
                                      static_cast<uint16_t>(MARK_ART_Y), MARK_SIZE, MARK_SIZE};
    const auto keys = [&layout](const uint32_t kind, const std::vector<dldw::Key>& k) {
        layout.keyTracks.push_back({kind, k});
        return static_cast<int32_t>(layout.keyTracks.size() - 1);
    };
    // A mark over the whole of the layer's frames, which stay as they are: the phase closes
    // when its marks have played, so their lengths set the event's timing.
    const auto mark = [&](const uint32_t l, const int32_t position, const int32_t scale,
                          const int32_t alpha) {
        dldw::Layer& layer = layout.layers[l];
        dldw::Track t;
        t.index = MARK_CELL;
        t.first = 0;
        t.end = static_cast<int16_t>(layer.frames);
        t.keys[dldfmt::KEY_POSITION] = position;
        t.keys[dldfmt::KEY_SCALE] = scale;
        t.keys[dldfmt::KEY_ALPHA] = alpha;
        layer.tracks.push_back(t);
    };
    const int32_t at = keys(dldfmt::KEY_POSITION, {{0, MARK_X, MARK_Y}});
    // Right: a flash that swells as it goes. The layer held a stand-in; the mark replaces it.
    layout.layers[MARK_RIGHT].tracks.clear();
    mark(MARK_RIGHT, at, keys(dldfmt::KEY_SCALE, {{0, 100, 100}, {1, 130, 130}}),
         keys(dldfmt::KEY_ALPHA, {{0, 255, 0}, {1, 120, 0}}));
    mark(MARK_SHOWN, at, dldw::DEFAULT_KEYS, dldw::DEFAULT_KEYS);
    const auto last = [&layout](const uint32_t l) {
        return static_cast<int16_t>(layout.layers[l].frames - 1);
    };
    // Time-out: shrinks and sinks away.
    mark(MARK_TIME_OUT,
         keys(dldfmt::KEY_POSITION, {{0, MARK_X, MARK_Y}, {last(MARK_TIME_OUT), MARK_X + 16, 80}}),
         keys(dldfmt::KEY_SCALE, {{0, 100, 100}, {last(MARK_TIME_OUT), 50, 50}}),
         keys(dldfmt::KEY_ALPHA, {{0, 255, 0}, {last(MARK_TIME_OUT), 0, 0}}));
    // Wrong: shakes, then fades.
    std::vector<dldw::Key> shake;
    for (int16_t f = 0; f < 16; f += 2) {
        shake.push_back({f, MARK_X + ((f / 2) % 2 == 0 ? -10 : 10), MARK_Y});
    }
    shake.push_back({16, MARK_X, MARK_Y});
    const int16_t fadeFrom = std::min<int16_t>(16, last(MARK_WRONG));
    mark(MARK_WRONG, keys(dldfmt::KEY_POSITION, shake), dldw::DEFAULT_KEYS,
         keys(dldfmt::KEY_ALPHA, {{0, 255, 0}, {fadeFrom, 255, 0}, {last(MARK_WRONG), 0, 0}}));
}

VaultPlace placeVaultPrompt(const uint32_t layoutRow, const uint32_t layer,
                            const VaultPlace centre) {
    if (layoutRow != manifest_row::PROMPT_LAYOUT) {
        return centre;
    }
    for (const BattlePrompt& p : BATTLE_PROMPTS) {
        if (p.layer == layer) {
            return {p.side == 0 ? HALF_CENTRE_X[0] : HALF_CENTRE_X[1], BATTLE_PROMPT_Y};
        }
    }
    return centre;
}

void addVaultRankRows(dldw::Layout& layout) {
    if (layout.layers.size() <= RANK_ROW_LAYER) {
        layout.layers.resize(RANK_ROW_LAYER + 1);
    }
    dldw::Layer& layer = layout.layers[RANK_ROW_LAYER];
    layer = dldw::Layer{};
    layer.width = 640;
    layer.height = 480;
    layer.frames = RANK_ROW_FRAMES;
    dldw::Track t;
    t.index = RANK_STRIP_CELL;
    t.first = 0;
    t.end = static_cast<int16_t>(RANK_ROW_FRAMES);
    layer.tracks.push_back(t);
}

void drawVaultMarkArt(Canvas& atlas) {
    const auto radius = static_cast<int32_t>(MARK_SIZE / 2 - 2);
    for (uint32_t g = 0; g < 3; ++g) {
        const uint32_t button = 2 - g;
        const auto x0 = static_cast<int32_t>(MARK_ART_X + g * MARK_SIZE);
        const auto y0 = static_cast<int32_t>(MARK_ART_Y);
        const int32_t centre = static_cast<int32_t>(MARK_SIZE / 2);
        for (int32_t y = 0; y < static_cast<int32_t>(MARK_SIZE); ++y) {
            for (int32_t x = 0; x < static_cast<int32_t>(MARK_SIZE); ++x) {
                const int32_t dx = x - centre;
                const int32_t dy = y - centre;
                const int32_t d2 = dx * dx + dy * dy;
                if (d2 <= radius * radius) {
                    const bool rim = d2 > (radius - 3) * (radius - 3);
                    atlas.put(x0 + x, y0 + y, VAULT_OPAQUE | (rim ? 0xFFFFFF : BUTTON_RGB[button]));
                }
            }
        }
        drawTextCentred(atlas, x0, y0, static_cast<int32_t>(MARK_SIZE),
                        static_cast<int32_t>(MARK_SIZE), std::to_string(button), MARK_TEXT_SCALE,
                        0xFFFFFF);
    }
}

namespace {

// The demo's presses, in milliseconds of the replay, for the two vaults: a tap every other
// frame through each run-up (0 and 2 in turn), the plant press 50 frames into the plant, and
// at each phase the fixed row 0, 1, 2, 0, ... (the builder cannot know the pattern drawn, so
// some marks come out right and some wrong). The times are where the event's states begin
// under this very recording; the event's tests replay it. A phase closes only when its wrong
// and time-out marks (layout 56 layers 4 and 3) have played out, so the times move with
// those layers' lengths.
struct DemoVault {
    uint32_t runFrom, runTo, plant;
    uint32_t phases[3];
};
constexpr DemoVault DEMO_VAULTS[2] = {
    {5568, 14128, 14928, {15536, 17024, 19088}},
    {28000, 36560, 37360, {37968, 38992, 40576}},
};
constexpr uint32_t DEMO_EVENT = 6;
constexpr uint32_t DEMO_FRAMES = 7500;
constexpr uint32_t DEMO_PRESS_MS = 64;
constexpr uint32_t DEMO_BUTTONS_PER_PHASE = 8;

std::vector<uint8_t> vaultDemo() {
    std::string script = "seed " + std::to_string(1000 + DEMO_EVENT) + "\nframes " +
                         std::to_string(DEMO_FRAMES) + "*16\nbuttons 0 1 2\n";
    for (const DemoVault& v : DEMO_VAULTS) {
        // Every other frame, 0 and 2 in turn.
        for (uint32_t t = v.runFrom, k = 0; t < v.runTo; t += 32, ++k) {
            const std::string b = k % 2 == 0 ? "0" : "2";
            script += "on " + std::to_string(t) + " " + b + "\noff " + std::to_string(t + 16) +
                      " " + b + "\n";
        }
        script +=
            "on " + std::to_string(v.plant) + " 1\noff " + std::to_string(v.plant + 32) + " 1\n";
        for (const uint32_t start : v.phases) {
            for (uint32_t i = 0; i < DEMO_BUTTONS_PER_PHASE; ++i) {
                const uint32_t t = start + i * DEMO_PRESS_MS;
                const std::string b = std::to_string(i % 3);
                script += "on " + std::to_string(t) + " " + b + "\noff " + std::to_string(t + 32) +
                          " " + b + "\n";
            }
        }
    }
    btnfmt::Recording recording;
    std::vector<uint8_t> image;
    std::string error;
    if (!btnw::parse(script, recording, &error) || !btnw::build(recording, image, &error)) {
        throw std::runtime_error("vault demo recording: " + error);
    }
    return image;
}

} // namespace

bool isVaultRow(const uint32_t row) {
    if (row == HALL || row == PANEL_LAYOUT || row == PANEL_ART) {
        return true;
    }
    for (const Surface& s : SURFACES) {
        if (s.row == row) {
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> makeVaultMember(const uint32_t row) {
    if (row == HALL) {
        return zq_model_writer::write(hall());
    }
    if (row == PANEL_LAYOUT) {
        return panelLayout();
    }
    if (row == PANEL_ART) {
        return panelArt();
    }
    for (const Surface& s : SURFACES) {
        if (s.row == row) {
            return surfaceTexture(s);
        }
    }
    return {};
}

void addVaultDemo(std::vector<LooseFile>& out) {
    const std::string name = "Btn/ButtonSave_Game" + std::to_string(DEMO_EVENT) + ".btn";
    for (LooseFile& f : out) {
        if (f.path == name) {
            f.data = vaultDemo();
            return;
        }
    }
    out.push_back({name, vaultDemo()});
}

} // namespace zqds
