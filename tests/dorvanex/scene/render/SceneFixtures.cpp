/*
 * Builds scene test content with the model and animation writers, writes it into a manifest
 * archive in place of chosen rows, and loads rows into a bank of the resource manager's instance.
 * body, bendingColumn and box make models from box faces laid down by addBox under one material;
 * clip, bendClip and dolly make bone and camera clips at 60 frames per second; sampleFace packs
 * two PNG textures and two plates. writeArchive puts the encoded bytes on disk under Arc/, and
 * loadBank then requests rows and steps the bank until it completes, so the archive is written
 * before the bank is loaded.
 */
#include "tests/dorvanex/scene/render/SceneFixtures.h"

#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ImageFiles.h"
#include "tools/arc/ZqArcWriter.h"
#include "tools/dataset/DataSetBuilder.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <thread>

namespace zmw = zq_model_writer;
namespace zaw = zq_anim_writer;

namespace scenetest {

namespace {

// The 36 vertices of a box as triangles, with normals, of one colour, on palette entry 0.
void addBox(zmw::Submodel& s, const float lo[3], const float hi[3], const uint32_t argb) {
    // Corners are numbered by bits: x high in 1, 2, 5, 6, y high in 2, 3, 6, 7, z high in 4 to 7.
    // Each face gets four vertices of its own so its normal stays flat, and two triangles (0, 1,
    // 2) and (0, 2, 3) from its base: 24 vertices and 36 indices per box.
    const float c[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]},
                           {lo[0], hi[1], lo[2]}, {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]},
                           {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3},
                             {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0},
                                 {1, 0, 0},  {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        // base is the current vertex count, so several boxes can share a submodel and each indexes
        // its own vertices.
        const auto base = static_cast<uint16_t>(s.vertices.size());
        for (int k = 0; k < 4; ++k) {
            zmw::Vertex v;
            for (int a = 0; a < 3; ++a) {
                v.position[a] = c[faces[f][k]][a];
                v.normal[a] = normals[f][a];
            }
            v.colour = argb;
            s.vertices.push_back(v);
        }
        s.indices.insert(s.indices.end(),
                         {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                          base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
}

// Blended materials are named "glass" and get the blend and depth values; the others are "solid"
// with the defaults. Diffuse is white either way.
zmw::Material material(const uint8_t shader, const uint8_t technique, const bool blended) {
    zmw::Material m;
    m.name = blended ? "glass" : "solid";
    m.shader = shader;
    m.technique = technique;
    for (float& d : m.diffuse) {
        d = 1.0f;
    }
    if (blended) {
        m.blend = 20506.0f; // add, source alpha, inverse source alpha
        m.depth = 50.0f;    // less-or-equal, no depth writes
    }
    return m;
}

} // namespace

zmw::Model body(const uint32_t bones, const uint8_t shader) {
    zmw::Model m;
    // Each bone hangs from the one before, bone 0 from -1, with its bind 10 higher: bone b at y =
    // 10b, bone 12 at 120. Only bone 12 is named "Head", so body(8) has none.
    for (uint32_t b = 0; b < bones; ++b) {
        zmw::Bone bone;
        bone.name = b == 12 ? "Head" : "bone" + std::to_string(b);
        bone.parent = static_cast<int>(b) - 1;
        bone.bind = zmw::Matrix::translation(0.0f, 10.0f * static_cast<float>(b), 0.0f);
        m.bones.push_back(bone);
    }
    m.materials = {material(shader, 0, false)};
    // Legs 0–40, torso 40–100 and head 100–120 on y, one grey box per submodel, each on palette
    // entry 0.
    const float parts[3][2][3] = {
        {{-5, 0, -5}, {5, 40, 5}}, {{-8, 40, -5}, {8, 100, 5}}, {{-4, 100, -4}, {4, 120, 4}}};
    for (const auto& p : parts) {
        zmw::Submodel s;
        s.palette = {0};
        s.normals = true;
        s.uvs = false;
        s.colours = true;
        addBox(s, p[0], p[1], 0xFF808080u);
        m.submodels.push_back(s);
    }
    return m;
}

zmw::Model bendingColumn(const uint32_t lower, const uint32_t upper) {
    constexpr float HALF = 20.0f;
    // Ring heights and the weight of bone 1 on each. The vertices' one weight belongs to their
    // second blend index (bone 1); the first (bone 0) takes the rest.
    constexpr float RINGS[][2] = {{0, 0},   {50, 0},  {90, 0}, {100, 0.5f},
                                  {110, 1}, {150, 1}, {200, 1}};
    // The four sides' corners (x, z) and outward normals.
    constexpr float SIDES[4][3][2] = {{{-HALF, HALF}, {HALF, HALF}, {0, 1}},
                                      {{HALF, HALF}, {HALF, -HALF}, {1, 0}},
                                      {{HALF, -HALF}, {-HALF, -HALF}, {0, -1}},
                                      {{-HALF, -HALF}, {-HALF, HALF}, {-1, 0}}};
    zmw::Model m;
    // Two bones: bone 1 is bone 0's child and sits 100 above it.
    for (int b = 0; b < 2; ++b) {
        zmw::Bone bone;
        bone.name = "bone" + std::to_string(b);
        bone.parent = b - 1;
        bone.bind = zmw::Matrix::translation(0.0f, 100.0f * static_cast<float>(b), 0.0f);
        m.bones.push_back(bone);
    }
    m.materials = {material(2, 0, false)};
    zmw::Submodel s;
    s.palette = {0, 1};
    s.skinned = true;
    s.blendWeights = 1;
    s.normals = true;
    s.uvs = false;
    s.colours = true;
    // Every vertex takes bone 1 as its second blend index and the ring's weight for it; colour
    // goes to lower up to weight 0.5, so the joint ring at 100 takes lower's colour.
    const auto vertex = [&](const float x, const float z, const float* ring, const float nx,
                            const float nz) {
        zmw::Vertex v;
        v.position[0] = x;
        v.position[1] = ring[0];
        v.position[2] = z;
        v.normal[0] = nx;
        v.normal[1] = 0.0f;
        v.normal[2] = nz;
        v.blendIndices[1] = 1;
        v.blendWeights[0] = ring[1];
        v.colour = ring[1] <= 0.5f ? lower : upper;
        s.vertices.push_back(v);
    };
    // Six bands between the seven rings, four sides each: 24 quads of two triangles, with vertices
    // 0 and 1 on the lower ring and 2 and 3 on the upper.
    for (size_t r = 0; r + 1 < std::size(RINGS); ++r) {
        for (const auto& side : SIDES) {
            const auto base = static_cast<uint16_t>(s.vertices.size());
            vertex(side[0][0], side[0][1], RINGS[r], side[2][0], side[2][1]);
            vertex(side[1][0], side[1][1], RINGS[r], side[2][0], side[2][1]);
            vertex(side[1][0], side[1][1], RINGS[r + 1], side[2][0], side[2][1]);
            vertex(side[0][0], side[0][1], RINGS[r + 1], side[2][0], side[2][1]);
            s.indices.insert(s.indices.end(),
                             {base, static_cast<uint16_t>(base + 1),
                              static_cast<uint16_t>(base + 2), base,
                              static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
        }
    }
    m.submodels = {s};
    return m;
}

zmw::Model box(const float min[3], const float max[3], const uint32_t argb, const uint8_t shader,
               const uint8_t technique) {
    zmw::Model m;
    zmw::Bone root;
    root.name = "root";
    m.bones = {root};
    // Alpha below 0xFF makes the material blended: 0x80FFFFFF is blended, 0xFFFFFFFF is not.
    const bool blended = (argb >> 24) < 255;
    m.materials = {material(shader, technique, blended)};
    zmw::Submodel s;
    s.palette = {0};
    s.uvs = false;
    s.colours = true;
    addBox(s, min, max, argb);
    m.submodels = {s};
    return m;
}

zaw::Animation clip(const int16_t frames, const uint32_t bones, const float bend, const float step,
                    const uint8_t loop) {
    zaw::Animation a;
    a.frameCount = frames;
    a.loopMode = loop;
    a.fps = 60;
    // Parents chain each bone to the one before, bone 0 to -1.
    for (uint32_t b = 0; b < bones; ++b) {
        a.parents.push_back(static_cast<int8_t>(static_cast<int>(b) - 1));
    }
    // Bone 0's track keys the identity quaternion at frame 0 and a turn about z by bend at the
    // last frame, (0, 0, sin(bend/2), cos(bend/2)); with bend 0 both keys are identity.
    zaw::Track turn;
    turn.type = 1;
    turn.bone = 0;
    turn.frames = {0, static_cast<uint16_t>(frames - 1)};
    const float half = bend / 2.0f;
    turn.values = {0, 0, 0, 1, 0, 0, std::sin(half), std::cos(half)};
    a.tracks.push_back(turn);
    // Every other bone gets a single key at frame 0 that sets it step up on y.
    for (uint32_t b = 1; b < bones; ++b) {
        zaw::Track t;
        t.type = 29;
        t.bone = static_cast<int8_t>(b);
        t.frames = {0};
        t.values = {0.0f, step, 0.0f};
        a.tracks.push_back(t);
    }
    return a;
}

zaw::Animation bendClip(const int16_t frames, const float bend) {
    zaw::Animation a;
    a.frameCount = frames;
    a.loopMode = 1;
    a.fps = 60;
    a.parents = {-1, 0};
    zaw::Track turn;
    turn.type = 1;
    // Only bone 1 is keyed: its turn from identity to bend about z, and a single key 100 up, the
    // height of the column's joint.
    turn.bone = 1;
    turn.frames = {0, static_cast<uint16_t>(frames - 1)};
    const float half = bend / 2.0f;
    turn.values = {0, 0, 0, 1, 0, 0, std::sin(half), std::cos(half)};
    zaw::Track up;
    up.type = 29;
    up.bone = 1;
    up.frames = {0};
    up.values = {0.0f, 100.0f, 0.0f};
    a.tracks = {turn, up};
    return a;
}

zaw::CameraAnimation dolly(const int16_t frames, const float from[3], const float to[3],
                           const float yaw) {
    zaw::CameraAnimation a;
    a.frameCount = frames;
    a.loopMode = 0;
    a.fps = 60;
    const auto last = static_cast<uint16_t>(frames - 1);
    // Both rotation keys are the same turn about y by yaw, so the heading does not change along
    // the path.
    a.tracks[0].frames = {0, last};
    a.tracks[0].values = {0, std::sin(yaw / 2), 0, std::cos(yaw / 2),
                          0, std::sin(yaw / 2), 0, std::cos(yaw / 2)};
    a.tracks[1].frames = {0, last};
    // Position keys run from `from` at frame 0 to `to` at the last frame, each with a fourth value
    // of 1.
    a.tracks[1].values = {from[0], from[1], from[2], 1, to[0], to[1], to[2], 1};
    const float single[4] = {45.0f, 10.0f, 100000.0f, 4.0f / 3.0f};
    // Tracks 2 to 5 each hold one key at frame 0 with the matching value of single.
    for (int t = 2; t < 6; ++t) {
        a.tracks[t].frames = {0};
        a.tracks[t].values = {single[t - 2]};
    }
    return a;
}

namespace {

// A side×side PNG filled with one colour.
std::vector<uint8_t> png(const uint32_t side, const uint32_t argb) {
    return zqtest::encodeImage(zqtest::ImageFile::Png, side, side,
                               std::vector<uint32_t>(side * side, argb));
}

// A face plate whose one texture slot names texture.
std::vector<uint8_t> plate(const std::string& texture) {
    const float min[3] = {-5, -5, 0}, max[3] = {5, 5, 1};
    // A white 10×10×1 box with shader 1, whose one submodel lists texture slot 0 in its stages.
    zq_model_writer::Model m = scenetest::box(min, max, 0xFFFFFFFFu, 1, 0);
    zq_model_writer::Texture t;
    t.fileName = texture;
    m.textures = {t};
    m.submodels[0].stages = {0};
    return zq_model_writer::write(m);
}

} // namespace

facew::Face sampleFace() {
    facew::Face f;
    f.textures = {{u"eyes.png", png(4, 0xFF2040FFu)}, {u"mouth.png", png(8, 0xFFFF4020u)}};
    // The first plate's texture is one of the face's records; the second names one that no record
    // holds.
    f.models = {plate("eyes.png"), plate("nose.png")};
    f.expressions = {{{0, 0.5f}, {1, 1.0f}}, {{1, 0.0f}}, {{1, 0.25f}, {0, 0.5f}, {1, 2.0f}}};
    return f;
}

std::vector<uint8_t> sampleFaceFile() {
    std::vector<uint8_t> out;
    // The face is built to bytes with nullptr as the third argument.
    facew::build(sampleFace(), out, nullptr);
    return out;
}

bool writeArchive(const uint32_t archive, const std::map<uint32_t, std::vector<uint8_t>>& rows,
                  std::string& error) {
    std::vector<ZqArcEntry> entries;
    // Entries come from the archive's data-set members with default inputs; on failure, error is
    // left as the builder set it.
    if (!zqds::buildArchiveEntries(archive, zqds::Inputs{}, entries, error)) {
        return false;
    }
    const uint32_t first = getArchiveFirstRow(archive);
    for (const auto& [row, bytes] : rows) {
        // row < first is tested first, so row - first cannot wrap below zero; a row at first + 2
        // replaces entry 2.
        if (row < first || row - first >= entries.size()) {
            error = "row outside the archive";
            return false;
        }
        entries[row - first].data = bytes;
    }
    // The archive goes in Arc under the current directory, which is created if missing.
    std::filesystem::create_directories("Arc");
    char16_t path[260] = {};
    getArchivePath(archive, path, 260);
    const std::u16string p16(path);
    // Each UTF-16 unit of the path is narrowed to one char, which keeps ASCII paths as they are.
    return ZqArcWriter::write(std::string(p16.begin(), p16.end()), entries, 1);
}

bool loadBank(const std::vector<std::pair<int32_t, uint32_t>>& pairs, const uint32_t bank) {
    std::vector<CResourceManager::Pair> list;
    for (const auto& [index, kind] : pairs) {
        list.push_back({index, kind});
    }
    // requestList gets only a pointer, so the {0, 0} pair marks the end of the list.
    list.push_back({0, 0});
    CResourceManager* const manager = CResourceManager::getInstance();
    manager->requestList(list.data(), bank);
    // True only when stepping completed and the bank lists no failed row.
    return zqtest::stepLoad("bank " + std::to_string(bank) + " to load",
                            [manager, bank] { return manager->loadStep(bank); }) &&
           manager->getFailed(bank).empty();
}

bool loadChapterBank(const std::vector<std::pair<int32_t, uint32_t>>& pairs) {
    return loadBank(pairs, CResourceManager::BANK_CHAPTER);
}

} // namespace scenetest
