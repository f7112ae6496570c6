/*
 * Holds the one humanoid skeleton (19 body bones, then four pole bones), per-character sex, skin
 * and hair tables, a map from manifest rows to characters, and the Mesh builder for the figure's
 * submodels. Women's joints are scaled by sizeOf; the pole bones follow the scaled right hand but
 * keep their table z. localOffset subtracts the parent's joint to get the clips' offsets. Every
 * Mesh primitive adds its vertices through vertex(), which gives each bone a palette slot in order
 * of first use through slot(). take() hands the accumulated submodel out with its material and
 * clears the slot map.
 */
#include "tools/dataset/DataSetFigure.h"

#include "dorvanex/scene/CResourceManifest.h"
#include "zq/math/ZqNumeric.h"

#include <cmath>
#include <stdexcept>

namespace zqds::figure {

namespace {

// Sizes MALE, SKIN_TONES and HAIR_TONES, and bounds characterOfRow's loops over characters.
constexpr int32_t NR_CHARACTERS = 10;
// Actions past the last one answer -1; this bounds the walk over them.
constexpr int32_t MAX_ACTIONS = 256;

// Name, parent and the man's joint in model space (cm). The pole's bones follow the right hand
// forward along +z, 150 cm apart.
struct BoneRow {
    const char* name;
    // An index into BONES, or -1 for the root; every parent comes earlier in the table than its
    // child.
    int parent;
    // The joint's absolute position for the man, not relative to its parent.
    V3 at;
};
// Indexed by BONE value, so the rows must stay in the enum's order for boneName, boneParent and
// joint to agree.
constexpr BoneRow BONES[NR_BONES] = {
    {"Hips", -1, {0, 96, 0}},
    {"Spine", HIPS, {0, 110, 0}},
    {"Chest", SPINE, {0, 130, 0}},
    {"LeftArm", CHEST, {18, 144, 0}},
    {"LeftForeArm", LEFT_ARM, {19, 117, 0}},
    {"LeftHand", LEFT_FORE_ARM, {20, 92, 0}},
    {"LeftFinger", LEFT_HAND, {20, 85, 0}},
    {"RightArm", CHEST, {-18, 144, 0}},
    {"RightForeArm", RIGHT_ARM, {-19, 117, 0}},
    {"RightHand", RIGHT_FORE_ARM, {-20, 92, 0}},
    {"RightFinger", RIGHT_HAND, {-20, 85, 0}},
    {"Neck", CHEST, {0, 148, 0}},
    {"Head", NECK, {0, 158, 0}},
    {"LeftUpLeg", HIPS, {9, 92, 0}},
    {"LeftLeg", LEFT_UP_LEG, {9, 50, 0}},
    {"LeftFoot", LEFT_LEG, {9, 8, 0}},
    {"RightUpLeg", HIPS, {-9, 92, 0}},
    {"RightLeg", RIGHT_UP_LEG, {-9, 50, 0}},
    {"RightFoot", RIGHT_LEG, {-9, 8, 0}},
    {"Pole0", RIGHT_HAND, {-20, 92, 0}},
    {"Pole1", POLE_0, {-20, 92, 150}},
    {"Pole2", POLE_1, {-20, 92, 300}},
    {"Pole3", POLE_2, {-20, 92, 450}},
};

// By character number (1 man).
constexpr bool MALE[NR_CHARACTERS] = {true,  false, false, true, false,
                                      false, true,  false, true, false};

// 0xRRGGBB by character number.
constexpr uint32_t SKIN_TONES[NR_CHARACTERS] = {0xE8C09A, 0xF0CCA8, 0xEEC8A2, 0x6B4430, 0x8A5A3C,
                                                0xE0B090, 0xF2D0B8, 0x5E3A28, 0xF4D6C0, 0xDDB08C};
constexpr uint32_t HAIR_TONES[NR_CHARACTERS] = {0x141210, 0x1C1814, 0x2A1E16, 0x0E0C0A, 0x3A2418,
                                                0x8A5A2A, 0xC8A060, 0x120E0C, 0x6A4A2A, 0x2C1A10};

V3 operator-(const V3& a, const V3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator+(const V3& a, const V3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator*(const V3& a, const float s) {
    return {a.x * s, a.y * s, a.z * s};
}
V3 cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 normalised(const V3& a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero-length vector yields +y instead of dividing by zero.
    return l > 0.0f ? a * (1.0f / l) : V3{0, 1, 0};
}

} // namespace

const char* boneName(const uint32_t bone) {
    // The modulo wraps out-of-range bones, so bone 23 reads as Hips.
    return BONES[bone % NR_BONES].name;
}

int boneParent(const uint32_t bone) {
    return BONES[bone % NR_BONES].parent;
}

float sizeOf(const bool female) {
    // 168 / 178 ≈ 0.944 for women.
    return female ? FEMALE_HEIGHT / MALE_HEIGHT : 1.0f;
}

V3 joint(const uint32_t bone, const bool female) {
    const V3 at = BONES[bone % NR_BONES].at;
    // The pole keeps its length whoever holds it.
    if (bone >= NR_BODY_BONES) {
        // For a woman, Pole1 becomes (-18.9, 86.8, 150): the hand is scaled, the pole's z is not.
        const V3 hand = joint(RIGHT_HAND, female);
        return {hand.x, hand.y, at.z};
    }
    // A woman's Spine at (0, 110, 0) becomes (0, 103.8, 0).
    return at * sizeOf(female);
}

V3 localOffset(const uint32_t bone, const bool female) {
    const int parent = boneParent(bone);
    // The root keeps its absolute joint; the man's LeftForeArm gives (19, 117, 0) - (18, 144, 0) =
    // (1, -27, 0).
    return parent < 0 ? joint(bone, female)
                      : joint(bone, female) - joint(static_cast<uint32_t>(parent), female);
}

uint32_t skinTone(const int32_t character) {
    // A negative character wraps through the unsigned cast; -1 becomes 4294967295 % 10 = 5.
    return SKIN_TONES[static_cast<uint32_t>(character) % NR_CHARACTERS];
}

uint32_t hairTone(const int32_t character) {
    return HAIR_TONES[static_cast<uint32_t>(character) % NR_CHARACTERS];
}

bool isFemale(const int32_t character) {
    // Out-of-range characters count as men.
    return character >= 0 && character < NR_CHARACTERS && !MALE[character];
}

int32_t characterOfRow(const uint32_t row) {
    // Built once on the first call. Models and faces are assigned outright first. Clips and
    // archive rows go in with emplace, which never replaces an entry, so an earlier owner always
    // wins.
    static const std::map<uint32_t, int32_t> rows = [] {
        std::map<uint32_t, int32_t> m;
        std::map<uint32_t, int32_t> archives;
        for (int32_t c = 0; c < NR_CHARACTERS; ++c) {
            // Each character has a model for event 0 and one for event 9.
            for (const int32_t event : {0, 9}) {
                const auto model = static_cast<uint32_t>(getCharacterModelResource(event, c));
                m[model] = c;
                // Remembers which archive the model lives in, so its remaining rows can be claimed
                // below; a later character overwrites a shared archive's owner.
                archives[getResourceEntry(model).archive] = c;
            }
            m[static_cast<uint32_t>(getCharacterFace(c))] = c;
        }
        // Clips by the tables that hand them out; a borrowed clip belongs to a character of
        // the same sex, so its first owner serves.
        for (int32_t c = 0; c < NR_CHARACTERS; ++c) {
            for (int32_t a = 0; a < MAX_ACTIONS; ++a) {
                const int32_t r = getActionAnimation(c, a);
                // The action walk ends at the first negative answer, or at MAX_ACTIONS.
                if (r < 0) {
                    break;
                }
                m.emplace(static_cast<uint32_t>(r), c);
            }
        }
        // Everything else in a character's archives (kit textures, the hair model, clips no
        // table names) is that character's.
        for (const auto& [archive, c] : archives) {
            const uint32_t first = getArchiveFirstRow(archive);
            // Archives run in archive-number order; rows already claimed keep their owner.
            for (uint32_t r = first; r < first + getArchiveRowCount(archive); ++r) {
                m.emplace(r, c);
            }
        }
        return m;
    }();
    const auto it = rows.find(row);
    return it != rows.end() ? it->second : -1;
}

std::vector<zq_model_writer::Bone> skeleton(const bool female) {
    std::vector<zq_model_writer::Bone> out;
    for (uint32_t b = 0; b < NR_BONES; ++b) {
        zq_model_writer::Bone bone;
        bone.name = boneName(b);
        bone.parent = boneParent(b);
        const V3 at = joint(b, female);
        // The bind is the absolute joint as a translation, matching the model-space build.
        bone.bind = zq_model_writer::Matrix::translation(at.x, at.y, at.z);
        out.push_back(bone);
    }
    return out;
}

zq_model_writer::Material material(const char* const name, const bool textured) {
    zq_model_writer::Material m;
    m.name = name;
    // Shader 2 with technique 2 when textured, 0 otherwise; ambient is a 0.6 grey.
    m.shader = 2;
    m.technique = textured ? 2 : 0;
    m.ambient[0] = m.ambient[1] = m.ambient[2] = 0.6f;
    return m;
}

Mesh::Mesh(const bool skinned, const bool textured) {
    m_sub.skinned = skinned;
    // One stored weight per vertex when skinned, since the second bone's share is implied.
    m_sub.blendWeights = skinned ? 1 : 0;
    m_sub.normals = true;
    m_sub.uvs = textured;
    // Texture coordinates and vertex colours are exclusive.
    m_sub.colours = !textured;
}

uint8_t Mesh::slot(const uint16_t bone) {
    const auto it = m_slots.find(bone);
    if (it != m_slots.end()) {
        return it->second;
    }
    // Slots are handed out in order of first use, so the palette lists only the bones this
    // submodel touches.
    const auto s = static_cast<uint8_t>(m_sub.palette.size());
    m_sub.palette.push_back(bone);
    m_slots[bone] = s;
    return s;
}

uint16_t Mesh::vertex(const V3& p, const V3& n, const float u, const float v, const Skin& s,
                      const uint32_t colour) {
    zq_model_writer::Vertex x;
    x.position[0] = p.x;
    x.position[1] = p.y;
    x.position[2] = p.z;
    x.normal[0] = n.x;
    x.normal[1] = n.y;
    x.normal[2] = n.z;
    x.uv[0] = u;
    x.uv[1] = v;
    x.colour = colour;
    // The stored weight belongs to the second index; the first takes the rest.
    x.blendIndices[0] = slot(s.b);
    x.blendIndices[1] = slot(s.a);
    x.blendWeights[0] = s.weight;
    // Indices are 16-bit, so the check comes before the push: the 65536th vertex throws.
    if (m_sub.vertices.size() >= 0xFFFF) {
        throw std::runtime_error("figure: a submodel past 65535 vertices");
    }
    m_sub.vertices.push_back(x);
    return static_cast<uint16_t>(m_sub.vertices.size() - 1);
}

void Mesh::tube(const float x, const float z, const std::vector<Ring>& rings, const Uv& uv,
                const uint32_t colour) {
    // Each ring gets SIDES + 1 vertices. The last repeats the first position with u = u1, so the
    // texture seam closes.
    constexpr uint32_t SIDES = 10;
    std::vector<uint16_t> previous;
    for (size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        const float v = uv.v0 + (uv.v1 - uv.v0) * static_cast<float>(r) /
                                    static_cast<float>(rings.size() > 1 ? rings.size() - 1 : 1);
        std::vector<uint16_t> current;
        for (uint32_t s = 0; s <= SIDES; ++s) {
            const float a = 2.0f * ZQ_PI * static_cast<float>(s) / SIDES;
            // Dividing by the radii gives an elliptical ring the true surface normal, not the
            // radial direction.
            const V3 n = normalised({std::sin(a) / ring.rx, 0.0f, std::cos(a) / ring.rz});
            const V3 p = {x + ring.rx * std::sin(a), ring.y, z + ring.rz * std::cos(a)};
            const float u = uv.u0 + (uv.u1 - uv.u0) * static_cast<float>(s) / SIDES;
            current.push_back(vertex(p, n, u, v, ring.skin, colour));
        }
        if (!previous.empty()) {
            for (uint32_t s = 0; s < SIDES; ++s) {
                // Rings run from the top down or up; both windings are kept visible by culling
                // off in the materials of the figure.
                m_sub.indices.insert(m_sub.indices.end(),
                                     {previous[s], current[s], previous[s + 1], previous[s + 1],
                                      current[s], current[s + 1]});
            }
        }
        previous = current;
    }
}

void Mesh::rod(const V3& a, const V3& b, const float ra, const float rb, const Skin& skin,
               const Uv& uv, const uint32_t colour, const uint32_t sides) {
    const V3 axis = normalised(b - a);
    // The helper is any direction not near the axis, so the cross product gives a usable
    // perpendicular; s and t span the ring plane.
    const V3 helper = std::fabs(axis.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
    const V3 s = normalised(cross(axis, helper));
    const V3 t = cross(axis, s);
    std::vector<uint16_t> rings[2];
    for (int end = 0; end < 2; ++end) {
        const V3& c = end == 0 ? a : b;
        const float r = end == 0 ? ra : rb;
        for (uint32_t k = 0; k <= sides; ++k) {
            const float ang = 2.0f * ZQ_PI * static_cast<float>(k) / static_cast<float>(sides);
            const V3 n = s * std::cos(ang) + t * std::sin(ang);
            rings[end].push_back(
                vertex(c + n * r, n,
                       uv.u0 + (uv.u1 - uv.u0) * static_cast<float>(k) / static_cast<float>(sides),
                       end == 0 ? uv.v0 : uv.v1, skin, colour));
        }
    }
    for (uint32_t k = 0; k < sides; ++k) {
        m_sub.indices.insert(m_sub.indices.end(), {rings[0][k], rings[1][k], rings[0][k + 1],
                                                   rings[0][k + 1], rings[1][k], rings[1][k + 1]});
    }
    // Caps.
    for (int end = 0; end < 2; ++end) {
        const V3& c = end == 0 ? a : b;
        // Each cap fans from a centre vertex whose normal points out along the axis, -axis at a
        // and +axis at b.
        const uint16_t centre =
            vertex(c, end == 0 ? axis * -1.0f : axis, uv.u0, uv.v0, skin, colour);
        for (uint32_t k = 0; k < sides; ++k) {
            m_sub.indices.insert(m_sub.indices.end(), {centre, rings[end][k], rings[end][k + 1]});
        }
    }
}

void Mesh::ellipsoid(const V3& c, const V3& r, const Skin& skin, const Uv& uv,
                     const uint32_t colour, const Keep keep) {
    constexpr uint32_t SLICES = 12;
    constexpr uint32_t STACKS = 8;
    // Gives a point on the unit sphere; theta runs from +y (j = 0) down to -y (j = STACKS).
    const auto at = [&](const uint32_t i, const uint32_t j) {
        const float theta = ZQ_PI * static_cast<float>(j) / STACKS; // from the top
        const float phi = 2.0f * ZQ_PI * static_cast<float>(i) / SLICES;
        return V3{std::sin(theta) * std::sin(phi), std::cos(theta),
                  std::sin(theta) * std::cos(phi)};
    };
    for (uint32_t j = 0; j < STACKS; ++j) {
        for (uint32_t i = 0; i < SLICES; ++i) {
            // Each of the 12 × 8 quads gets four vertices of its own. A quad at a pole has two
            // coinciding corners, so one of its triangles is degenerate.
            const V3 corners[4] = {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)};
            V3 mid{};
            for (const V3& k : corners) {
                mid = mid + k * 0.25f;
            }
            // keep sees the average of the corners scaled by the radii, a point slightly inside
            // the surface.
            if (keep != nullptr && !keep(mid.x * r.x, mid.y * r.y, mid.z * r.z)) {
                continue;
            }
            uint16_t idx[4];
            for (int k = 0; k < 4; ++k) {
                const V3& d = corners[k];
                const V3 p = {c.x + d.x * r.x, c.y + d.y * r.y, c.z + d.z * r.z};
                const V3 n = normalised({d.x / r.x, d.y / r.y, d.z / r.z});
                // k >> 1 chooses i or i + 1 and k & 1 chooses j or j + 1, matching the corner
                // order above.
                const float u = uv.u0 + (uv.u1 - uv.u0) * static_cast<float>(i + (k >> 1)) / SLICES;
                const float v = uv.v0 + (uv.v1 - uv.v0) * static_cast<float>(j + (k & 1)) / STACKS;
                idx[k] = vertex(p, n, u, v, skin, colour);
            }
            m_sub.indices.insert(m_sub.indices.end(),
                                 {idx[0], idx[1], idx[2], idx[2], idx[1], idx[3]});
        }
    }
}

void Mesh::box(const V3& min, const V3& max, const Skin& skin, const Uv& uv,
               const uint32_t colour) {
    // Per face: normal and its four corners.
    const V3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const V3& d : n) {
        V3 corner[4];
        // For d = +x, u = (0, 1, 0) and w = (0, 0, 1), so k = 0 gives direction (1, -1, -1) and
        // corner (max.x, min.y, min.z). Each face has its own four vertices carrying the flat
        // normal.
        const V3 u = std::fabs(d.y) > 0.5f ? V3{1, 0, 0} : V3{0, 1, 0};
        const V3 w = cross(d, u);
        for (int k = 0; k < 4; ++k) {
            const float su = (k & 1) != 0 ? 1.0f : -1.0f;
            const float sw = (k & 2) != 0 ? 1.0f : -1.0f;
            const V3 dir = d + u * su + w * sw;
            corner[k] = {dir.x > 0 ? max.x : min.x, dir.y > 0 ? max.y : min.y,
                         dir.z > 0 ? max.z : min.z};
        }
        uint16_t idx[4];
        for (int k = 0; k < 4; ++k) {
            idx[k] = vertex(corner[k], d, (k & 1) != 0 ? uv.u1 : uv.u0,
                            (k & 2) != 0 ? uv.v1 : uv.v0, skin, colour);
        }
        m_sub.indices.insert(m_sub.indices.end(), {idx[0], idx[1], idx[2], idx[2], idx[1], idx[3]});
    }
}

void Mesh::plate(const float x0, const float y0, const float x1, const float y1, const float z,
                 const Skin& skin, const Uv& uv, const uint32_t colour) {
    const V3 n{0, 0, 1};
    // Top-left, bottom-left, top-right, bottom-right, with v0 at the top.
    const uint16_t a = vertex({x0, y1, z}, n, uv.u0, uv.v0, skin, colour);
    const uint16_t b = vertex({x0, y0, z}, n, uv.u0, uv.v1, skin, colour);
    const uint16_t c = vertex({x1, y1, z}, n, uv.u1, uv.v0, skin, colour);
    const uint16_t d = vertex({x1, y0, z}, n, uv.u1, uv.v1, skin, colour);
    m_sub.indices.insert(m_sub.indices.end(), {a, b, c, c, b, d});
}

void Mesh::backPlate(const float x0, const float y0, const float x1, const float y1, const float z,
                     const Skin& skin, const Uv& uv, const uint32_t colour) {
    const V3 n{0, 0, -1};
    // x is mirrored against plate, so u still runs left to right for a viewer looking along +z
    // from behind.
    const uint16_t a = vertex({x1, y1, z}, n, uv.u0, uv.v0, skin, colour);
    const uint16_t b = vertex({x1, y0, z}, n, uv.u0, uv.v1, skin, colour);
    const uint16_t c = vertex({x0, y1, z}, n, uv.u1, uv.v0, skin, colour);
    const uint16_t d = vertex({x0, y0, z}, n, uv.u1, uv.v1, skin, colour);
    m_sub.indices.insert(m_sub.indices.end(), {a, b, c, c, b, d});
}

zq_model_writer::Submodel Mesh::take(const uint32_t material, const uint16_t stageTexture) {
    zq_model_writer::Submodel out = std::move(m_sub);
    out.material = material;
    if (out.uvs) {
        // Only a textured submodel names its stage texture.
        out.stages = {stageTexture};
    }
    if (out.palette.empty()) {
        // A submodel that used no bone still gets a palette of bone 0, so the palette is never
        // empty.
        out.palette = {0};
    }
    m_slots.clear();
    return out;
}

} // namespace zqds::figure
