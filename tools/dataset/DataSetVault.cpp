#include "tools/dataset/DataSetVault.h"

#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/model/ZqModelWriter.h"

#include <array>
#include <stdexcept>
#include <string>

namespace zqds {

namespace {

using zq_model_writer::Model;
using zq_model_writer::Submodel;
using zq_model_writer::Vertex;

constexpr uint32_t HALL = 197;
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

std::vector<uint8_t> makeVaultMember(const uint32_t row) {
    if (row == HALL) {
        return zq_model_writer::write(hall());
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
