// The figure: the body of each character in its nation's kit, the fencing variant in white
// with a dark mask that hides the face, Italy's ponytail, and the kit textures that follow the
// models in their archives. Shapes are tapered tubes, ellipsoids and boxes, rigidly skinned
// with two-bone blends at the shoulders, elbows, hips and knees; four submodels (skin, kit,
// shoes, hair) on the skinning effect, all over one 128 x 128 texture of regions.
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetFigure.h"
#include "tools/dataset/DataSetText.h"

#include <algorithm>
#include <cctype>

namespace zqds::part {

namespace {

using namespace figure;

// ORed into each 0xRRGGBB colour in makeKitTexture so that every texel is fully opaque.
constexpr uint32_t OPAQUE = 0xFF000000u;
// Side of the kit texture in texels; the UV regions below are fractions of it, so 0.25 is row 32.
constexpr uint32_t ATLAS = 128;
constexpr uint32_t WHITE = 0xF4F4F4;
constexpr uint32_t SHOE = 0x202024;
constexpr uint32_t POLE = 0xF0C020;
constexpr uint32_t MASK = 0x26262A;
constexpr uint32_t MESH_LINE = 0x4A4A50;
// Character compared in buildTrunkAndHead: the other female characters get a bun on the head mesh,
// while this one's hair comes from makePonytail as a model of its own.
constexpr int32_t ITALY = 9;

// Regions of the atlas (rows of 128): skin 0-31, kit 32-95 with the code in the middle,
// shoes and pole 96-103, hair 104-111, mask 112-127.
constexpr Uv SKIN_UV{0.05f, 0.03f, 0.95f, 0.22f};
// A plain patch of the kit band, texels about 2-15 across and rows 35-38, left of and above the
// code's text box (x 16, y 40), so that tubes using it show only the kit's ground colour.
constexpr Uv KIT_UV{0.02f, 0.27f, 0.12f, 0.30f};
// Spans texels about 20-107 across and rows 38-90, over the text box makeKitTexture draws at x
// 16-112, y 40-88.
constexpr Uv CODE_UV{0.16f, 0.30f, 0.84f, 0.70f};
// Left half of rows 96-103, which makeKitTexture fills with the shoe colour.
constexpr Uv SHOE_UV{0.05f, 0.765f, 0.45f, 0.80f};
// Right half of the same rows, filled with the pole colour.
constexpr Uv POLE_UV{0.55f, 0.765f, 0.95f, 0.80f};
constexpr Uv HAIR_UV{0.05f, 0.83f, 0.95f, 0.86f};
// Rows about 114-127 of the mask band, inside its mesh lines and clear of the hair rows above.
constexpr Uv MASK_UV{0.05f, 0.89f, 0.95f, 0.99f};

// Order matters: makeBody takes the meshes with these indices in this order, and frame pushes the
// materials skin, kit, shoes, hair in the same order.
enum SUBMODEL : uint32_t { SUB_SKIN = 0, SUB_KIT, SUB_SHOES, SUB_HAIR, NR_SUBMODELS };

std::string lower(std::string s) {
    for (char& c : s) {
        // Going through unsigned char keeps std::tolower defined for bytes above 127.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool isFencingTexture(const std::string& name) {
    const std::string l = lower(name);
    // Case-insensitive, so "Body_F.PNG" becomes "body_f.png" and counts as fencing.
    return l.find("fencing") != std::string::npos || endsWith(l, "_f.png");
}

bool isKitTextureName(const std::string& name) {
    const std::string l = lower(name);
    return l.find("body") != std::string::npos || l.find("hair") != std::string::npos ||
           isFencingTexture(name);
}

// The texture a model of the archive wears: the fencing one for the fencing body, else the
// body one.
std::string kitTextureOf(const uint32_t row, const bool fencing) {
    // Scans the row's whole archive in row order and returns the first matching texture name, or
    // an empty string when none matches.
    const uint32_t archive = getResourceEntry(row).archive;
    const uint32_t first = getArchiveFirstRow(archive);
    for (uint32_t r = first; r < first + getArchiveRowCount(archive); ++r) {
        const std::string name = narrow(getResourceEntry(r).name);
        if (getResourceKindOfName(getResourceEntry(r).name) != KIND_TEXTURE) {
            continue;
        }
        if (fencing ? isFencingTexture(name) : lower(name).find("body") != std::string::npos) {
            return name;
        }
    }
    return "";
}

// One bone named twice at weight 1.0, so the vertex follows only that bone.
Skin rigid(const uint16_t bone) {
    return Skin{bone, bone, 1.0f};
}

// Splits a vertex evenly between two bones; it is used at the shoulders, elbows, hips, knees and
// neck.
Skin blend(const uint16_t a, const uint16_t b) {
    return Skin{a, b, 0.5f};
}

// Everything above the brow and the back of the head.
bool hairCap(const float /*x*/, const float y, const float z) {
    // Filter for the hair shell's ellipsoid: it keeps the top and the back of the head and leaves
    // the face bare.
    return y > 3.5f || (z < -2.0f && y > -5.0f);
}

bool maskFront(const float /*x*/, const float /*y*/, const float z) {
    // Keeps all but the rearmost part of the mask ellipsoid, so the back of the head shows the
    // hair shell beneath.
    return z > -2.5f;
}

// Each mesh becomes one submodel in makeBody; shoes also carry the pole, and hair also carries the
// fencing mask.
struct Body {
    Mesh skin{true, true};
    Mesh kit{true, true};
    Mesh shoes{true, true};
    Mesh hair{true, true};
};

V3 headCentre(const bool female) {
    const V3 h = joint(HEAD, female);
    // Shared by the head, the hair, the bun and makePonytail, so the separate ponytail lines up
    // with the body's head.
    return {h.x, h.y + 9.5f * sizeOf(female), h.z};
}

void buildLimbs(Body& b, const bool female, const bool fencing) {
    const float s = sizeOf(female);
    const float r = female ? 0.9f : 1.0f;
    // In the fencing suit the arm and leg tubes go to the kit mesh with its plain UV; hands and
    // fingers stay on the skin mesh either way.
    Mesh& limbs = fencing ? b.kit : b.skin;
    const Uv& limbUv = fencing ? KIT_UV : SKIN_UV;
    for (int side = 0; side < 2; ++side) {
        const uint16_t arm = side == 0 ? LEFT_ARM : RIGHT_ARM;
        // Relies on the skeleton numbering forearm, hand and finger right after each arm bone, as
        // it does the leg and foot after each upper leg.
        const auto fore = static_cast<uint16_t>(arm + 1);
        const auto hand = static_cast<uint16_t>(arm + 2);
        const auto finger = static_cast<uint16_t>(arm + 3);
        const V3 a = joint(arm, female), e = joint(fore, female), w = joint(hand, female);
        const V3 f = joint(finger, female);
        // Upper arm: a ring just above the shoulder, blended with the chest, down to the elbow,
        // blended between arm and forearm. It is placed midway between the shoulder and elbow x.
        limbs.tube((a.x + e.x) / 2, 0.0f,
                   {{a.y + 2 * s, 5.5f * r, 5.5f * r, blend(CHEST, arm)},
                    {e.y, 4.0f * r, 4.0f * r, blend(arm, fore)}},
                   limbUv, 0);
        limbs.tube((e.x + w.x) / 2, 0.0f,
                   {{e.y, 4.0f * r, 4.0f * r, blend(arm, fore)},
                    {w.y + 1 * s, 2.8f * r, 2.8f * r, rigid(fore)}},
                   limbUv, 0);
        b.skin.ellipsoid({w.x, w.y - 3 * s, 0}, {2.0f * r, 4.5f * s, 3.2f * r}, rigid(hand),
                         SKIN_UV, 0);
        b.skin.ellipsoid({f.x, f.y - 2 * s, 0.5f}, {1.7f * r, 3.0f * s, 2.8f * r}, rigid(finger),
                         SKIN_UV, 0);

        const uint16_t up = side == 0 ? LEFT_UP_LEG : RIGHT_UP_LEG;
        const auto leg = static_cast<uint16_t>(up + 1);
        const auto foot = static_cast<uint16_t>(up + 2);
        const V3 h = joint(up, female), k = joint(leg, female), n = joint(foot, female);
        // The shorts stop 22 size units below the hip; the thigh tube starts 2 units above that,
        // so the two overlap and leave no gap.
        const float shortsEnd = h.y - 22 * s;
        b.kit.tube(h.x, 0.0f,
                   {{joint(HIPS, female).y, 8.5f * r, 8.5f * r, blend(HIPS, up)},
                    {shortsEnd, 7.2f * r, 7.6f * r, rigid(up)}},
                   KIT_UV, 0);
        limbs.tube(h.x, 0.0f,
                   {{shortsEnd + 2 * s, 6.9f * r, 7.2f * r, rigid(up)},
                    {k.y, 5.2f * r, 5.4f * r, blend(up, leg)}},
                   limbUv, 0);
        limbs.tube(k.x, 0.0f,
                   {{k.y, 5.2f * r, 5.4f * r, blend(up, leg)},
                    {n.y + 2 * s, 3.3f * r, 3.5f * r, rigid(leg)}},
                   limbUv, 0);
        // Runs from the ground to 1 unit above the foot joint, and from 5 units behind the foot to
        // 16 in front of it along z.
        b.shoes.box({n.x - 4 * r, 0, -5 * s}, {n.x + 4 * r, n.y + 1, 16 * s}, rigid(foot), SHOE_UV,
                    0);
    }
}

void buildTrunkAndHead(Body& b, const bool female, const bool fencing, const int32_t character) {
    const float s = sizeOf(female);
    const float r = female ? 0.9f : 1.0f;
    const V3 hips = joint(HIPS, female), spine = joint(SPINE, female);
    const V3 chest = joint(CHEST, female), neck = joint(NECK, female);
    const V3 head = joint(HEAD, female);
    // Four rigid rings from below the hips up to the neck. The female chest depth of 11.8 is not
    // multiplied by r, unlike the other radii.
    b.kit.tube(0.0f, 0.0f,
               {{hips.y - 6 * s, 15.0f * r, 10.0f * r, rigid(HIPS)},
                {spine.y, 15.5f * r, 10.0f * r, rigid(SPINE)},
                {chest.y, 17.0f * r, female ? 11.8f : 11.0f, rigid(CHEST)},
                {neck.y - 1 * s, 10.0f * r, 7.0f * r, rigid(CHEST)}},
               KIT_UV, 0);
    // The code on chest and back, on plates just off the shirt.
    const float frontZ = (female ? 11.8f : 11.0f) + 0.4f;
    const float y0 = spine.y + 4 * s, y1 = chest.y + 6 * s;
    b.kit.plate(-9 * r, y0, 9 * r, y1, frontZ, rigid(CHEST), CODE_UV, 0);
    // The back: a plate facing -z, the code reading left to right from behind.
    b.kit.backPlate(-9 * r, y0, 9 * r, y1, -frontZ, rigid(CHEST), CODE_UV, 0);

    b.skin.tube(0.0f, 0.0f,
                {{neck.y - 2 * s, 5.0f * r, 5.0f * r, blend(CHEST, NECK)},
                 {head.y + 2 * s, 4.5f * r, 4.5f * r, rigid(HEAD)}},
                SKIN_UV, 0);
    const V3 c = headCentre(female);
    const V3 hr{8.5f * r, 10.5f * s, 9.0f * r};
    b.skin.ellipsoid(c, hr, rigid(HEAD), SKIN_UV, 0);
    // 5-7 % larger than the head ellipsoid so that it sits just outside it.
    b.hair.ellipsoid(c, {hr.x * 1.07f, hr.y * 1.05f, hr.z * 1.07f}, rigid(HEAD), HAIR_UV, 0,
                     hairCap);
    if (female && character != ITALY) {
        b.hair.ellipsoid({c.x, c.y + 5 * s, c.z - 10 * r}, {4.5f, 4.5f, 4.5f}, rigid(HEAD), HAIR_UV,
                         0);
    }
    if (fencing) {
        // Larger again than the hair shell (10.5 against about 9.1 across), so the mask covers
        // both the hair and the face at the front.
        b.hair.ellipsoid(c, {10.5f * r, 12.5f * s, 11.5f * r}, rigid(HEAD), MASK_UV, 0, maskFront);
    }
    // The pole, carried from the right hand; clips keep it at scale 0 but for the vault's.
    for (uint16_t p = POLE_0; p < POLE_3; ++p) {
        b.shoes.rod(joint(p, female), joint(static_cast<uint16_t>(p + 1), female), 2.0f, 2.0f,
                    rigid(p), POLE_UV, 0);
    }
}

zq_model_writer::Model frame(const bool female, const std::string& texture) {
    zq_model_writer::Model m;
    m.bones = skeleton(female);
    for (const char* name : {"skin", "kit", "shoes", "hair"}) {
        zq_model_writer::Material mat = material(name, true);
        // As on the stage's surfaces, 1.0 makes each material draw both sides.
        mat.cull = 1.0f;
        m.materials.push_back(mat);
    }
    zq_model_writer::Texture t;
    t.fileName = texture;
    t.addressU = 2;
    t.addressV = 2;
    m.textures = {t};
    return m;
}

// The model's box round the body alone: the folded pole reaches far in front of the athlete
// in the bind pose, and the bounding sphere's centre (where the events place effects on an
// athlete) would stand out there.
void setBodyBox(zq_model_writer::Model& m) {
    // Lets the first vertex that counts set the box, after which later vertices only widen it.
    bool any = false;
    for (const zq_model_writer::Submodel& s : m.submodels) {
        for (const zq_model_writer::Vertex& v : s.vertices) {
            const uint8_t slot = v.blendIndices[0];
            // A vertex's bone is the palette entry of its first blend slot; a slot past the
            // palette is read as bone 0.
            const uint16_t bone = slot < s.palette.size() ? s.palette[slot] : 0;
            if (bone >= POLE_0 && bone <= POLE_3) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                m.boxMin[c] = any ? std::min(m.boxMin[c], v.position[c]) : v.position[c];
                m.boxMax[c] = any ? std::max(m.boxMax[c], v.position[c]) : v.position[c];
            }
            any = true;
        }
    }
    // False when every vertex belongs to the pole or there are no vertices at all.
    m.hasBox = any;
}

std::vector<uint8_t> makeBody(const uint32_t row, const int32_t character, const bool fencing) {
    const bool female = isFemale(character);
    Body b;
    buildLimbs(b, female, fencing);
    buildTrunkAndHead(b, female, fencing, character);
    zq_model_writer::Model m = frame(female, kitTextureOf(row, fencing));
    m.submodels.push_back(b.skin.take(SUB_SKIN, 0));
    m.submodels.push_back(b.kit.take(SUB_KIT, 0));
    m.submodels.push_back(b.shoes.take(SUB_SHOES, 0));
    m.submodels.push_back(b.hair.take(SUB_HAIR, 0));
    // Runs only after all four submodels are pushed, because it reads their vertices.
    setBodyBox(m);
    return zq_model_writer::write(m);
}

// Italy's ponytail on the same skeleton, so the body's clips move it.
std::vector<uint8_t> makePonytail(const uint32_t row) {
    const bool female = true;
    const float s = sizeOf(female);
    const V3 c = headCentre(female);
    Mesh hair{true, true};
    hair.ellipsoid({c.x, c.y + 3 * s, c.z - 9.5f}, {3.5f, 3.5f, 3.5f}, rigid(HEAD), HAIR_UV, 0);
    hair.ellipsoid({c.x, c.y - 7 * s, c.z - 12.0f}, {3.0f, 10.0f * s, 3.0f}, rigid(HEAD), HAIR_UV,
                   0);
    zq_model_writer::Model m = frame(female, kitTextureOf(row, false));
    // A single material at index 0, matching the one submodel taken with index 0.
    m.materials.resize(1);
    m.materials[0].name = "hair";
    m.submodels.push_back(hair.take(0, 0));
    return zq_model_writer::write(m);
}

} // namespace

bool isFigureModelRow(const uint32_t row) {
    const int32_t c = characterOfRow(row);
    if (c < 0) {
        return false;
    }
    // A character's model at index 9 is the one makeFigureModel builds as the fencing body.
    return static_cast<int32_t>(row) == getCharacterModelResource(0, c) ||
           static_cast<int32_t>(row) == getCharacterModelResource(9, c) ||
           row == manifest_row::art::ITALY_HAIR;
}

std::vector<uint8_t> makeFigureModel(const uint32_t row) {
    // Checked first: for this row the ponytail is built instead of a body.
    if (row == manifest_row::art::ITALY_HAIR) {
        return makePonytail(row);
    }
    const int32_t c = characterOfRow(row);
    return makeBody(row, c, static_cast<int32_t>(row) == getCharacterModelResource(9, c));
}

bool isKitTextureRow(const uint32_t row) {
    return characterOfRow(row) >= 0 && isKitTextureName(narrow(getResourceEntry(row).name));
}

std::vector<uint8_t> makeKitTexture(const uint32_t row) {
    // isKitTextureRow admits only rows with characterOfRow >= 0, so the cast does not wrap for
    // those rows.
    const auto c = static_cast<uint32_t>(characterOfRow(row));
    const bool fencing = isFencingTexture(narrow(getResourceEntry(row).name));
    const Nation& n = getNation(c);
    Canvas canvas(ATLAS, ATLAS);
    canvas.fill(0, 0, ATLAS, 32, OPAQUE | skinTone(static_cast<int32_t>(c)));
    // Rows 32-95 hold the kit: white for fencing, else the nation's ground colour. The code is
    // then drawn in the ground colour on the white suit, or in the text colour on the ground.
    canvas.fill(0, 32, ATLAS, 64, OPAQUE | (fencing ? WHITE : n.ground));
    drawTextCentred(canvas, 16, 40, 96, 48, n.code, 3, fencing ? n.ground : n.text);
    canvas.fill(0, 96, ATLAS / 2, 8, OPAQUE | SHOE);
    canvas.fill(ATLAS / 2, 96, ATLAS / 2, 8, OPAQUE | POLE);
    canvas.fill(0, 104, ATLAS, 8, OPAQUE | hairTone(static_cast<int32_t>(c)));
    canvas.fill(0, 112, ATLAS, 16, OPAQUE | MASK);
    for (int32_t i = 0; i < static_cast<int32_t>(ATLAS); i += 3) {
        // Vertical mesh lines, one every third column across the mask band's 16 rows.
        canvas.fill(i, 112, 1, 16, OPAQUE | MESH_LINE);
        canvas.fill(0, 112 + i % 16, ATLAS, 1, OPAQUE | MESH_LINE);
    }
    return canvasPng(canvas);
}

} // namespace zqds::part
