// Faces: each character's ".maf", written with the face writer. One 256 x 128 sheet of eight
// face cells (neutral, eyes closed, focus, smile, grit, strain, hurt, frown) in the
// character's skin tone, eight small unskinned plates in the "Head" bone's frame that each show
// one cell, and the eight expressions the events' face sequences play.
#include "dorvanex/scene/CResourceManifest.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetFigure.h"
#include "tools/dataset/DataSetText.h"
#include "tools/face/FaceWriter.h"

#include <stdexcept>

namespace zqds::part {

namespace {

using namespace figure;

constexpr uint32_t OPAQUE = 0xFF000000u;
constexpr uint32_t SHEET_W = 256;
constexpr uint32_t SHEET_H = 128;
constexpr int32_t CELL = 64;
constexpr uint32_t NR_CELLS = 8;
constexpr const char* SHEET_NAME = "face.png";
constexpr uint32_t INK = 0x1A1410;
constexpr uint32_t MOUTH = 0x8A2A2A;
constexpr uint32_t WHITE = 0xF8F8F8;

enum CELL_KIND : uint32_t {
    NEUTRAL = 0,
    CLOSED,
    FOCUS,
    SMILE,
    GRIT,
    STRAIN,
    HURT,
    FROWN,
};

// Expressions by face sequence: cells and the times their intervals end (seconds).
const std::vector<std::vector<facew::Key>>& expressions() {
    static const std::vector<std::vector<facew::Key>> e = {
        {{NEUTRAL, 2.8f}, {CLOSED, 2.95f}}, // 0 neutral with a blink
        {{FOCUS, 1.0f}},                    // 1 focus
        {{SMILE, 2.4f}, {CLOSED, 2.55f}},   // 2 joy with a blink
        {{GRIT, 1.0f}},                     // 3 effort
        {{GRIT, 0.4f}, {STRAIN, 0.8f}},     // 4 more effort
        {{STRAIN, 1.0f}},                   // 5 most effort
        {{HURT, 0.6f}, {CLOSED, 0.9f}},     // 6 hurt
        {{FROWN, 1.0f}},                    // 7 dejected
    };
    return e;
}

// One cell: eyes, brows and mouth drawn in blocks on the skin.
void drawCell(Canvas& c, const int32_t x, const int32_t y, const uint32_t kind,
              const uint32_t skin) {
    c.fill(x, y, CELL, CELL, OPAQUE | skin);
    for (const int32_t ex : {x + 14, x + 38}) {
        if (kind == CLOSED || kind == STRAIN || kind == HURT) {
            c.fill(ex, y + 26, 12, 2, OPAQUE | INK);
        } else {
            const int32_t h = kind == FOCUS || kind == GRIT ? 4 : 7;
            c.fill(ex, y + 28 - h, 12, h, OPAQUE | WHITE);
            c.fill(ex + 4, y + 28 - h, 4, h, OPAQUE | INK);
        }
        // Brows: raised, level, or pulled down to the middle.
        const int32_t tilt = kind == GRIT || kind == STRAIN || kind == FROWN ? 3 : 0;
        const bool inner = ex > x + 30;
        c.fill(ex, y + 14 + (inner ? 0 : tilt), 6, 2, OPAQUE | INK);
        c.fill(ex + 6, y + 14 + (inner ? tilt : 0), 6, 2, OPAQUE | INK);
    }
    switch (kind) {
    case SMILE:
        c.fill(x + 20, y + 44, 24, 3, OPAQUE | MOUTH);
        c.fill(x + 16, y + 40, 4, 4, OPAQUE | MOUTH);
        c.fill(x + 44, y + 40, 4, 4, OPAQUE | MOUTH);
        break;
    case GRIT:
    case STRAIN:
        c.fill(x + 20, y + 40, 24, 8, OPAQUE | WHITE);
        c.fill(x + 20, y + 43, 24, 1, OPAQUE | INK);
        break;
    case HURT:
        c.fill(x + 24, y + 40, 16, 10, OPAQUE | MOUTH);
        break;
    case FROWN:
        c.fill(x + 20, y + 42, 24, 3, OPAQUE | MOUTH);
        c.fill(x + 16, y + 45, 4, 4, OPAQUE | MOUTH);
        c.fill(x + 44, y + 45, 4, 4, OPAQUE | MOUTH);
        break;
    default:
        c.fill(x + 22, y + 44, 20, 3, OPAQUE | MOUTH);
        break;
    }
}

std::vector<uint8_t> faceSheet(const int32_t character) {
    Canvas c(SHEET_W, SHEET_H);
    for (uint32_t k = 0; k < NR_CELLS; ++k) {
        drawCell(c, static_cast<int32_t>(k % 4) * CELL, static_cast<int32_t>(k / 4) * CELL, k,
                 skinTone(character));
    }
    return canvasPng(c);
}

// A plate about 10 cm above and 9 cm in front of the head joint, facing +z, showing cell k.
std::vector<uint8_t> facePlate(const uint32_t k, const bool female) {
    const float s = sizeOf(female);
    Mesh m{false, true};
    const float u0 = static_cast<float>(k % 4) / 4.0f, v0 = static_cast<float>(k / 4) / 2.0f;
    m.plate(-5.5f * s, 3.5f * s, 5.5f * s, 16.5f * s, 9.8f * s, Skin{},
            Uv{u0, v0, u0 + 0.25f, v0 + 0.5f}, 0);
    zq_model_writer::Model model;
    zq_model_writer::Bone root;
    root.name = "root";
    model.bones = {root};
    zq_model_writer::Material mat = material("face", true);
    mat.shader = 1;
    model.materials = {mat};
    zq_model_writer::Texture t;
    t.fileName = SHEET_NAME;
    t.addressU = 2;
    t.addressV = 2;
    model.textures = {t};
    model.submodels = {m.take(0, 0)};
    return zq_model_writer::write(model);
}

} // namespace

std::vector<uint8_t> makeFace(const uint32_t row) {
    const int32_t character = characterOfRow(row);
    if (character < 0) {
        throw std::runtime_error("face: row " + std::to_string(row) + " has no character");
    }
    facew::Face face;
    face.textures = {{u"face.png", faceSheet(character)}};
    for (uint32_t k = 0; k < NR_CELLS; ++k) {
        face.models.push_back(facePlate(k, isFemale(character)));
    }
    face.expressions = expressions();
    std::vector<uint8_t> out;
    std::string error;
    if (!facew::build(face, out, &error)) {
        throw std::runtime_error("face: " + error);
    }
    return out;
}

} // namespace zqds::part

namespace zqds {

bool buildFaceFiles(std::vector<LooseFile>& out, std::string& error) {
    out.clear();
    try {
        for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
            if (getResourceKindOfName(getResourceEntry(row).name) == KIND_FACE) {
                out.push_back({part::narrow(getResourceEntry(row).name), part::makeFace(row)});
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace zqds
