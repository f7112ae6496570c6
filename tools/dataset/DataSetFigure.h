// The data set's one humanoid, shared by the builder's figure topics (bodies, faces, clips and
// accessories): the skeleton with its named bones and joint positions, which characters are
// women, which character a manifest row belongs to, and a small mesh builder for the tapered
// tubes, ellipsoids, boxes and plates the figure and its props are made of.
// Centimetres, +y up, the figure facing +z with its feet at y = 0; bind matrices are
// translations, so props and faces are modelled in model axes about their joint.
// Private to tools/dataset.
#pragma once

#include "tools/model/ZqModelWriter.h"

#include <cstdint>
#include <map>
#include <vector>

namespace zqds::figure {

// Body bones 0 to 18, then the pole carried from the right hand.
enum BONE : uint16_t {
    HIPS = 0,
    SPINE,
    CHEST,
    LEFT_ARM,
    LEFT_FORE_ARM,
    LEFT_HAND,
    LEFT_FINGER,
    RIGHT_ARM,
    RIGHT_FORE_ARM,
    RIGHT_HAND,
    RIGHT_FINGER,
    NECK,
    HEAD,
    LEFT_UP_LEG,
    LEFT_LEG,
    LEFT_FOOT,
    RIGHT_UP_LEG,
    RIGHT_LEG,
    RIGHT_FOOT,
    POLE_0,
    POLE_1,
    POLE_2,
    POLE_3,
};
constexpr uint32_t NR_BODY_BONES = 19;
constexpr uint32_t NR_BONES = 23;
// The men stand 178 cm, the women 168 cm.
constexpr float MALE_HEIGHT = 178.0f;
constexpr float FEMALE_HEIGHT = 168.0f;

struct V3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

const char* boneName(uint32_t bone);
int boneParent(uint32_t bone);
// The joint in model space for the figure's build.
V3 joint(uint32_t bone, bool female);
// The joint relative to its parent's joint (the clips' translation keys).
V3 localOffset(uint32_t bone, bool female);
// Lengths and radii of women's figures.
float sizeOf(bool female);
// Characters 1, 2, 4, 5, 7 and 9 are women.
bool isFemale(int32_t character);
// Skin and hair tones (RGB) by character.
uint32_t skinTone(int32_t character);
uint32_t hairTone(int32_t character);
// The character (0 to 9) whose body, fencing body, hair, face, kit or clip a row is; -1 for a
// row of no character.
int32_t characterOfRow(uint32_t row);
// The skeleton as the model writer takes it.
std::vector<zq_model_writer::Bone> skeleton(bool female);

// Where a vertex is skinned: bone a with weight, bone b with the rest.
struct Skin {
    uint16_t a = 0;
    uint16_t b = 0;
    float weight = 1.0f;
};
// A rectangle of texture coordinates.
struct Uv {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// Builds one submodel: vertices with normals and either texture coordinates or colours, two
// bone blends when skinned.
class Mesh {
public:
    Mesh(bool skinned, bool textured);
    // A vertical tube through rings at the given heights around (x, z), each with its radii in
    // x and z and its skin.
    struct Ring {
        float y;
        float rx, rz;
        Skin skin;
    };
    void tube(float x, float z, const std::vector<Ring>& rings, const Uv& uv, uint32_t colour);
    // A tube along any axis from a to b with radii ra and rb (rigid on skin).
    void rod(const V3& a, const V3& b, float ra, float rb, const Skin& skin, const Uv& uv,
             uint32_t colour, uint32_t sides = 8);
    // An ellipsoid; keep (x, y, z of a triangle's centre relative to c) picks the triangles.
    using Keep = bool (*)(float x, float y, float z);
    void ellipsoid(const V3& c, const V3& r, const Skin& skin, const Uv& uv, uint32_t colour,
                   Keep keep = nullptr);
    void box(const V3& min, const V3& max, const Skin& skin, const Uv& uv, uint32_t colour);
    // A rectangle facing +z (its normal) at depth z.
    void plate(float x0, float y0, float x1, float y1, float z, const Skin& skin, const Uv& uv,
               uint32_t colour);
    // The same facing -z, its picture the right way round for a viewer behind it.
    void backPlate(float x0, float y0, float x1, float y1, float z, const Skin& skin, const Uv& uv,
                   uint32_t colour);
    zq_model_writer::Submodel take(uint32_t material, uint16_t stageTexture);

private:
    uint8_t slot(uint16_t bone);
    uint16_t vertex(const V3& p, const V3& n, float u, float v, const Skin& s, uint32_t colour);

    zq_model_writer::Submodel m_sub;
    std::map<uint16_t, uint8_t> m_slots;
};

// A material of the skinning effect (id 2, technique DiffuseTex) or, untextured, of vertex
// colours (technique Diffuse).
zq_model_writer::Material material(const char* name, bool textured);

} // namespace zqds::figure
