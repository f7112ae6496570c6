// The model file reader over writer-made files: values read back as written, the material
// codes decoded, every check hit by one corrupted field, and the OBJ import.
#include "zq/gl/ZqGlModelFile.h"
#include "ZqModelWriter.h"
#include "zq/crypto/ZqHash.h"
#include "zq/gl/ZqGlModel.h"
#include "zq/gl/ZqGlModelFormat.h"
#include "zq/gl/ZqGlPrimitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

namespace mw = zq_model_writer;

// Writes a 32-bit value at a byte offset in host byte order; memcpy allows unaligned offsets
// without breaking aliasing rules, and the caller must keep at + 4 within the buffer.
void put32(std::vector<uint8_t>& b, const size_t at, const uint32_t v) {
    std::memcpy(&b[at], &v, 4);
}
// Same as put32 for a float, so rows can plant NaN, infinity or out-of-range numbers where the
// reader expects finite values.
void putF(std::vector<uint8_t>& b, const size_t at, const float v) {
    std::memcpy(&b[at], &v, 4);
}
// Reads a field back so a row can shift an existing value by a delta instead of overwriting it
// with a fixed number.
uint32_t get32(const std::vector<uint8_t>& b, const size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, &b[at], 4);
    return v;
}

// Writes the sample model and reads it back; the Layout filled by the writer is not needed here,
// and a result of 0 means no check refused the file.
TEST(ModelFile, SampleReadsBackAsWritten) {
    mw::Layout layout;
    const std::vector<uint8_t> bytes = mw::write(mw::sampleModel(), &layout);
    ZqGlModelFile f;
    ASSERT_EQ(f.read(bytes.data(), bytes.size()), 0u);

    ASSERT_EQ(f.bones.size(), 2u);
    EXPECT_EQ(f.bones[0].nameId, zqCalcNameId64("root"));
    EXPECT_EQ(f.bones[1].parent, 0);
    // The bind and inverse entries at [3][1] are +1 and -1, as a translation and its inverse are.
    EXPECT_EQ(f.bones[1].bind.m[3][1], 1.0f);
    EXPECT_EQ(f.bones[1].inverse.m[3][1], -1.0f);
    EXPECT_EQ(f.bones[0].box.half.x, 1.0f);
    EXPECT_EQ(f.boneNumbers, (std::vector<uint8_t>{0, 1, 0}));

    ASSERT_EQ(f.submodels.size(), 2u);
    const ZqGlModelFile::Submodel& body = f.submodels[0];
    EXPECT_EQ(body.format, 0x1u | 0x2 | 0x4 | 0x10 | 0x200);
    // The stride is the sum of the per-element sizes: 12 + 4 + 4 + 12 + 8 = 40 bytes.
    EXPECT_EQ(body.stride, 12u + 4 + 4 + 12 + 8);
    EXPECT_EQ(body.nrVertices, 4u);
    EXPECT_EQ(body.nrIndices, 6u);
    EXPECT_EQ(body.paletteLength, 2);
    EXPECT_EQ(body.paletteStart, 0);
    EXPECT_EQ(body.nrStages, 1);
    EXPECT_EQ(body.nrBlendWeights, 1);
    EXPECT_EQ(body.box.centre.y, 1.0f);
    EXPECT_EQ(body.box.half.x, 0.5f);
    // sqrt(1.25) is about 1.118; a tolerance is used because the float square root may differ from
    // the stored value in the last bit.
    EXPECT_NEAR(body.sphere.radius, std::sqrt(1.25f), 1e-6f);
    // One weight: each vertex gives 1 to its index 0, two vertices per bone.
    EXPECT_EQ(body.mainBones[0], 0);
    EXPECT_EQ(body.mainBones[1], 1);
    EXPECT_EQ(body.mainBoneWeights[0], 0.5f);
    EXPECT_EQ(body.mainBoneWeights[1], 0.5f);
    const ZqGlModelFile::Submodel& glass = f.submodels[1];
    EXPECT_EQ(glass.format, 0x1u | 0x10 | 0x100000);
    EXPECT_EQ(glass.material, 1);
    EXPECT_EQ(glass.paletteStart, 2);
    EXPECT_EQ(f.box.centre.z, -0.25f);
    // The three squared terms are 0.5², 1² and 0.25², so the radius is sqrt(1.3125), about 1.1456.
    EXPECT_NEAR(f.sphere.radius, std::sqrt(0.25f + 1.0f + 0.0625f), 1e-6f);

    ASSERT_EQ(f.materials.size(), 2u);
    EXPECT_EQ(f.materials[1].nameId, zqCalcNameId64("blended"));
    EXPECT_EQ(f.materials[1].blendOp, 1);
    EXPECT_EQ(f.materials[1].depthWrite, 0);
    EXPECT_EQ(f.materials[0].diffuse.w, 1.0f);
    EXPECT_EQ(f.materials[0].specular.w, 0.0f);
    ASSERT_EQ(f.textures.size(), 1u);
    EXPECT_EQ(f.textures[0].fileName, u"sample.dds");
    EXPECT_EQ(f.textures[0].addressU, 1);
    EXPECT_EQ(f.textures[0].minFilter, 2);
}

// Each row sets the four material code floats of the writer's model and lists the fields the
// reader must decode from them.
TEST(ModelFile, MaterialCodesDecode) {
    struct Row {
        // Filled with __LINE__ so a failing expectation names the row that broke.
        int line;
        float cull, alpha, depth, blend;
        int cullMode, alphaFunc, alphaRef, depthFunc, depthWrite, blendOp, src, dst;
        bool factor;
    };
    const Row rows[] = {
        {__LINE__, 0, 10, 0, 0, 2, -2, 0, 4, 1, -2, 3, 9, false},
        {__LINE__, 1, 0, 50, 10605, 1, 8, 0, 4, 0, -2, 6, 5, false},
        {__LINE__, 3, 51, 50.5f, 20506, 3, 4, 255, 4, 1, 1, 5, 6, false},
        {__LINE__, 2, 70.5f, 80, 61314, 2, 6, 127, 7, 0, 5, 14, 15, true},
        {__LINE__, 0, 91, 90.25f, 31200, 2, 8, 255, 8, 1, 2, 13, 9, false},
    };
    // Each row starts from a fresh sample model so one row's codes never carry into the next.
    for (const Row& r : rows) {
        mw::Model m = mw::sampleModel();
        m.materials[0].cull = r.cull;
        m.materials[0].alphaTest = r.alpha;
        m.materials[0].depth = r.depth;
        m.materials[0].blend = r.blend;
        // Components 0 and 3 of the blend factor are set on every row, yet only a row whose codes
        // turn the factor on may see it packed.
        m.materials[0].blendFactor[0] = 1.0f;
        m.materials[0].blendFactor[3] = 0.5f;
        const std::vector<uint8_t> bytes = mw::write(m);
        ZqGlModelFile f;
        ASSERT_EQ(f.read(bytes.data(), bytes.size()), 0u) << "line " << r.line;
        const ZqGlModelFile::Material& got = f.materials[0];
        EXPECT_EQ(got.cullMode, r.cullMode) << "line " << r.line;
        EXPECT_EQ(got.alphaFunc, r.alphaFunc) << "line " << r.line;
        EXPECT_EQ(got.alphaRef, r.alphaRef) << "line " << r.line;
        EXPECT_EQ(got.depthFunc, r.depthFunc) << "line " << r.line;
        EXPECT_EQ(got.depthWrite, r.depthWrite) << "line " << r.line;
        EXPECT_EQ(got.blendOp, r.blendOp) << "line " << r.line;
        EXPECT_EQ(got.srcBlend, r.src) << "line " << r.line;
        EXPECT_EQ(got.dstBlend, r.dst) << "line " << r.line;
        EXPECT_EQ(got.useBlendFactor, r.factor) << "line " << r.line;
        // A packed factor is expected only with useBlendFactor set; otherwise the field must stay
        // zero.
        EXPECT_EQ(got.blendFactor, r.factor ? 0x7FFF0000u : 0u) << "line " << r.line;
    }
    // A code splits into ten times its tens digit plus a units part: 42.5 gives 4 and 2.5, and
    // 40.5 gives a units part of 0.5.
    EXPECT_EQ(ZqGlModelFile::tensDigit(42.5f), 4);
    EXPECT_EQ(ZqGlModelFile::unitsPart(42.5f), 2.5f);
    EXPECT_EQ(ZqGlModelFile::unitsPart(40.5f), 0.5f);
}

// Every check of the reader, each hit by one changed field of the sample.
TEST(ModelFile, EveryCheckGivesItsCode) {
    // The offsets are taken from the unmodified file and captured by reference, so every row's
    // lambda aims at the same fields.
    mw::Layout l;
    const std::vector<uint8_t> good = mw::write(mw::sampleModel(), &l);
    const uint32_t sub = l.submodels;
    const uint32_t vd = l.vertexDescriptor[0];
    const uint32_t id = l.indexDescriptor[0];
    const uint32_t mat = l.materials;
    using Mutate = std::function<void(std::vector<uint8_t>&)>;
    // Each row changes the good file in one way and names the code the reader must give;
    // truncating to 0xBF (191) bytes is the only row expecting ERROR_SIZE.
    const struct Row {
        int line;
        Mutate mutate;
        uint32_t code;
    } rows[] = {
        {__LINE__, [](auto& b) { b.resize(0xBF); }, ZqGlModelFile::ERROR_SIZE},
        {__LINE__, [](auto& b) { put32(b, 0x28, 64), b[0] = 'X'; }, 0x20003005},
        {__LINE__, [](auto& b) { put32(b, 0x48, 64); }, 0x20003006},
        {__LINE__, [](auto& b) { put32(b, 0x18, 127); }, 0x20003007},
        {__LINE__, [](auto& b) { put32(b, 0x50, 32); }, 0x20003008},
        {__LINE__, [](auto& b) { b[5] = '!'; }, 0x20003009},
        {__LINE__, [](auto& b) { put32(b, 0x08, 3); }, 0x20003009},
        {__LINE__, [](auto& b) { b[0x10] = 2; }, 0x20003009},
        {__LINE__, [](auto& b) { put32(b, 0x60, static_cast<uint32_t>(b.size() - 12)); },
         0x2000300A},
        {__LINE__, [&](auto& b) { put32(b, l.names + 4, 0x7FFFFFF0); }, 0x2000300B},
        {__LINE__, [&](auto& b) { put32(b, l.names + 12, 0xFFFF0000u); }, 0x2000300C},
        {__LINE__, [&](auto& b) { std::memset(&b[l.names + 16], 'x', 256); }, 0x2000300D},
        {__LINE__, [&](auto& b) { put32(b, 0x2C, static_cast<uint32_t>(b.size() - 2 * 96)); },
         0x2000300E},
        {__LINE__, [&](auto& b) { put32(b, 0x1C, 0x10); }, 0x2000300F},
        {__LINE__, [&](auto& b) { put32(b, 0x24, static_cast<uint32_t>(b.size())); }, 0x20003010},
        {__LINE__, [&](auto& b) { put32(b, sub + 0x1C, get32(b, sub + 0x1C) - 2); }, 0x20003011},
        {__LINE__, [&](auto& b) { put32(b, sub + 0x18, 5); }, 0x20003011},
        {__LINE__,
         [&](auto& b) {
             // Two fields change together in this row; the code expected is the one reached with
             // both changes in place.
             put32(b, 0x20, 100);
             put32(b, sub + 0x18, 49);
         },
         0x20003012},
        {__LINE__,
         [&](auto& b) {
             put32(b, 0x20, 400);
             // sub + 96 is the second submodel record, because the records lie 96 bytes apart (the
             // 2 * 96 row relies on the same spacing).
             put32(b, sub + 96 + 0x1C, get32(b, sub + 96 + 0x1C) + 2 * 480);
             put32(b, sub + 96 + 0x18, 40);
         },
         0x20003013},
        {__LINE__, [&](auto& b) { put32(b, l.bones + 0xAC, 127); }, 0x20003014},
        {__LINE__, [&](auto& b) { put32(b, l.bones + 0xAC, static_cast<uint32_t>(-2)); },
         0x20003014},
        {__LINE__, [&](auto& b) { putF(b, l.bones + 0x10, NAN); }, 0x20003015},
        {__LINE__, [&](auto& b) { putF(b, l.bones + 0x50 + 12 * 4, 2e7f); }, 0x20003016},
        {__LINE__, [&](auto& b) { putF(b, l.bones + 0x90, -3e7f); }, 0x20003017},
        {__LINE__, [&](auto& b) { b[l.boneNumbers + 2] = 2; }, 0x20003018},
        {__LINE__, [&](auto& b) { put32(b, 0x54, 0x10); }, 0x20003019},
        {__LINE__, [&](auto& b) { put32(b, 0x50, 0); }, 0x20003019},
        {__LINE__, [&](auto& b) { b[l.textures + 0x08] = 3; }, 0x2000301B},
        {__LINE__, [&](auto& b) { b[l.textures + 0x0C] = 4; }, 0x2000301B},
        {__LINE__, [&](auto& b) { put32(b, 0x40, 0); }, 0x2000301D},
        {__LINE__, [&](auto& b) { putF(b, l.boxes + 0x20, INFINITY); }, 0x2000301E},
        {__LINE__, [&](auto& b) { put32(b, 0x58, 3); }, 0x2000301F},
        {__LINE__,
         [&](auto& b) {
             put32(b, 0x58, 1);
             put32(b, 0x5C, static_cast<uint32_t>(b.size() - 48));
         },
         0x20003021},
        {__LINE__, [&](auto& b) { put32(b, 0x30, 5); }, 0x20003022},
        {__LINE__, [&](auto& b) { b[sub + 0x02] = 6; }, 0x20003023},
        {__LINE__, [&](auto& b) { put32(b, sub + 0x20, 0); }, 0x20003024},
        {__LINE__, [&](auto& b) { put32(b, sub + 0x14, 0u - sub); }, 0x20003025},
        {__LINE__, [&](auto& b) { put32(b, vd + 0x14, 1); }, 0x20003026},
        {__LINE__, [&](auto& b) { b[vd + 0x08] = 0; }, 0x20003026},
        {__LINE__, [&](auto& b) { put32(b, sub + 0x24, 0x10000); }, 0x20003027},
        {__LINE__, [&](auto& b) { put32(b, id + 0x14, 0); }, 0x20003028},
        {__LINE__, [&](auto& b) { put32(b, vd + 0x0C, 0x100000); }, 0x20003029},
        // A count x size that wraps in 32 bits is still refused.
        {__LINE__, [&](auto& b) { put32(b, 0x88, 0x40000000); }, 0x20003029},
        {__LINE__, [&](auto& b) { b[vd + 0x0B] = 0; }, 0x2000302A},
        {__LINE__, [&](auto& b) { b[vd + 0x0A] = 0; }, 0x2000302B},
        {__LINE__, [&](auto& b) { b[l.elements + 3] = 35; }, 0x2000302B},
        {__LINE__, [&](auto& b) { b[l.elements + 2] = 1; }, 0x2000302B},
        {__LINE__,
         [&](auto& b) {
             // Element entries are 4 bytes apart, so these swaps exchange bytes 2 and 3 of the
             // first two entries and put them out of the order the reader accepts.
             std::swap(b[l.elements + 3], b[l.elements + 7]);
             std::swap(b[l.elements + 2], b[l.elements + 6]);
         },
         0x2000302B},
        // Vertex or index data past the end of the file.
        {__LINE__, [&](auto& b) { put32(b, vd + 0x04, 0xFFFF); }, 0x20003025},
        {__LINE__, [&](auto& b) { put32(b, vd + 0x04, 0x10000); }, 0x20003025},
        {__LINE__, [&](auto& b) { put32(b, id + 0x04, 0xFFFF); }, 0x20003027},
        {__LINE__, [&](auto& b) { b[sub + 0x2C] = 5; }, 0x2000302D},
        {__LINE__, [&](auto& b) { b[sub + 0x30] = 1; }, 0x2000302E},
        {__LINE__, [&](auto& b) { b[l.textures + 0x0E] = 1; }, 0x2000302F},
        {__LINE__, [&](auto& b) { put32(b, sub + 0x04, 2); }, 0x20003030},
        {__LINE__, [&](auto& b) { put32(b, 0x4C, static_cast<uint32_t>(b.size() - 320)); },
         0x20003031},
        {__LINE__, [&](auto& b) { put32(b, mat + 0x14, 17); }, 0x20003032},
        {__LINE__, [&](auto& b) { put32(b, mat + 0x14, 0x10000); }, 0x20003033},
        {__LINE__, [&](auto& b) { put32(b, mat + 0x10, 9); }, 0x20003034},
        {__LINE__, [&](auto& b) { putF(b, mat + 0x34, 1.5f); }, 0x20003035},
        {__LINE__, [&](auto& b) { putF(b, mat + 0x28, 513.0f); }, 0x20003035},
        {__LINE__, [&](auto& b) { putF(b, mat + 0x70, 1.5f); }, 0x20003036},
        {__LINE__, [&](auto& b) { putF(b, mat + 0x74, 51.5f); }, 0x20003037},
        {__LINE__, [&](auto& b) { putF(b, mat + 0x78, 10.0f); }, 0x20003038},
        {__LINE__, [&](auto& b) { putF(b, mat + 0x7C, 20512.0f); }, 0x20003039},
        {__LINE__, [&](auto& b) { putF(b, mat + 0x7C, 70000.0f); }, 0x20003039},
        {__LINE__, [&](auto& b) { putF(b, mat + 0x80, -0.5f); }, 0x20003039},
    };
    // Each row works on a fresh copy of the good bytes, so mutations never stack.
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes = good;
        row.mutate(bytes);
        ZqGlModelFile f;
        EXPECT_EQ(f.read(bytes.data(), bytes.size()), row.code) << "line " << row.line;
        // The model load's check, which the writer uses, refuses it with the same code.
        uint32_t code = 0;
        // The load check receives the size as 32 bits and must refuse every corrupted file with
        // the same code through its out parameter.
        EXPECT_FALSE(ZqGlModel::isLoadable(bytes.data(), uint32_t(bytes.size()), &code))
            << "line " << row.line;
        EXPECT_EQ(code, row.code) << "line " << row.line;
    }
}

// Tests placement at the very end of the file: a 320-byte material table copied to the end is
// refused when its last byte is the file's last byte.
TEST(ModelFile, PlacementIsStrictAtTheEnd) {
    mw::Layout l;
    std::vector<uint8_t> bytes = mw::write(mw::sampleModel(), &l);
    // The material table moved to end exactly at the end of the file.
    const std::vector<uint8_t> table(bytes.begin() + l.materials,
                                     bytes.begin() + l.materials + 320);
    bytes.insert(bytes.end(), table.begin(), table.end());
    // The table offset now points at the copy, so the table ends exactly at bytes.size().
    put32(bytes, 0x4C, static_cast<uint32_t>(bytes.size() - 320));
    ZqGlModelFile f;
    EXPECT_EQ(f.read(bytes.data(), bytes.size()), 0x20003031u);
    // One more byte after the table makes the same layout acceptable, so the reader wants the
    // table to end before the end of the file.
    bytes.push_back(0);
    EXPECT_EQ(f.read(bytes.data(), bytes.size()), 0u);
}

TEST(ModelFile, SubmodelWithoutBuffersAndFourStages) {
    mw::Model m = mw::sampleModel();
    // Four textures are needed so that stage indices 3, 2, 1 and 0 all name existing textures.
    m.textures.resize(4, m.textures[0]);
    // The stages are reversed so the read-back textures show stage order, with textures[0] = 3 and
    // textures[3] = 0.
    m.submodels[0].stages = {3, 2, 1, 0};
    // A submodel with neither vertices nor indices must still read; the expectations below give
    // the box, sphere and main bone it receives.
    m.submodels[1].vertices.clear();
    m.submodels[1].indices.clear();
    const std::vector<uint8_t> bytes = mw::write(m);
    ZqGlModelFile f;
    ASSERT_EQ(f.read(bytes.data(), bytes.size()), 0u);
    EXPECT_EQ(f.submodels[0].nrStages, 4);
    EXPECT_EQ(f.submodels[0].textures[0], 3);
    EXPECT_EQ(f.submodels[0].textures[3], 0);
    EXPECT_EQ(f.submodels[0].paletteLength, 2);
    const ZqGlModelFile::Submodel& empty = f.submodels[1];
    EXPECT_EQ(empty.nrPrimitives, 0);
    EXPECT_EQ(empty.box.centre.x, 0.0f);
    // An empty submodel's box is expected to have a half extent of 1e7 rather than zero, while its
    // sphere radius is 0.
    EXPECT_EQ(empty.box.half.y, 10000000.0f);
    EXPECT_EQ(empty.sphere.radius, 0.0f);
    EXPECT_EQ(empty.mainBones[0], 0);
    EXPECT_EQ(empty.mainBoneWeights[0], 1.0f);
}

TEST(ModelFile, MainBonesFollowTheWeightSums) {
    // Three weights per vertex: indices 1 and 2 take weights 0 and 1, index 0 the rest.
    mw::Model m = mw::sampleModel();
    mw::Submodel& s = m.submodels[0];
    // With three blend weights, and following the comment above: entry 1 receives 0.5, entry 2
    // receives 0.25, and entry 3 receives the rest, 1 - 0.5 - 0.25 = 0.25.
    s.blendWeights = 3;
    // Four palette entries, so blend index 3 stays inside the palette.
    s.palette = {0, 1, 1, 0};
    for (mw::Vertex& v : s.vertices) {
        const uint8_t idx[4] = {3, 1, 2, 0};
        std::memcpy(v.blendIndices, idx, 4);
        v.blendWeights[0] = 0.5f;
        v.blendWeights[1] = 0.25f;
        v.blendWeights[2] = 0.125f;
    }
    const std::vector<uint8_t> bytes = mw::write(m);
    ZqGlModelFile f;
    ASSERT_EQ(f.read(bytes.data(), bytes.size()), 0u);
    // Sums: entry 1 = 2, entry 2 = 1, entry 3 = 1; the first main bone starts at 1.0 and
    // takes entry 1, then entries 2 and 3 (the first found among equals), then entry 0.
    const ZqGlModelFile::Submodel& got = f.submodels[0];
    EXPECT_EQ(got.mainBones[0], 1);
    EXPECT_EQ(got.mainBones[1], 2);
    EXPECT_EQ(got.mainBones[2], 3);
    EXPECT_EQ(got.mainBones[3], 0);
    // The weights are the sums over the four vertices divided by their total of 4: 2/4, 1/4, 1/4
    // and 0/4.
    EXPECT_FLOAT_EQ(got.mainBoneWeights[0], 0.5f);
    EXPECT_FLOAT_EQ(got.mainBoneWeights[1], 0.25f);
    EXPECT_FLOAT_EQ(got.mainBoneWeights[2], 0.25f);
    EXPECT_FLOAT_EQ(got.mainBoneWeights[3], 0.0f);
}

TEST(ModelFile, ObjMeshBecomesAOneBoneModel) {
    // One face with four corners becomes two triangles, which is why six indices are expected from
    // four vertices.
    const char* const obj = "# a quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                            "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
    mw::Model m;
    std::string error;
    ASSERT_TRUE(mw::fromObj(obj, "crate.dds", m, error)) << error;
    const std::vector<uint8_t> bytes = mw::write(m);
    ZqGlModelFile f;
    ASSERT_EQ(f.read(bytes.data(), bytes.size()), 0u);
    ASSERT_EQ(f.bones.size(), 1u);
    ASSERT_EQ(f.submodels.size(), 1u);
    EXPECT_EQ(f.submodels[0].nrVertices, 4u);
    EXPECT_EQ(f.submodels[0].nrIndices, 6u);
    EXPECT_EQ(f.textures[0].fileName, u"crate.dds");
    // The x positions span 0 to 1, so the box centre is 0.5.
    EXPECT_EQ(f.box.centre.x, 0.5f);
    // v counts down from the top in the model.
    float v = 0.0f;
    // Offset 12 + 12 + 4 reaches the v coordinate of the first vertex in this model's layout; that
    // corner had vt 0 0 and reads back as 1, so v is flipped to 1 - v.
    std::memcpy(&v, f.submodels[0].vertices + 12 + 12 + 4, 4);
    EXPECT_EQ(v, 1.0f);
    // The face names vertices 2 and 3, which do not exist, and the error reports the face's line.
    EXPECT_FALSE(mw::fromObj("v 0 0 0\nf 1 2 3\n", "", m, error));
    EXPECT_EQ(error, "line 2: bad face corner");
}

TEST(ModelWriter, RefusesWhatTheModelLoadRefuses) {
    // Each row breaks one rule of the model load that the writer's own limits do not cover.
    const std::function<void(mw::Model&)> rows[] = {
        [](mw::Model& m) { m.submodels[1].primitive = 5; },                  // indexed points
        [](mw::Model& m) { m.submodels[0].indices.resize(4); },              // a list of 4 corners
        [](mw::Model& m) { m.submodels[0].primitive = 3; },                  // 6 corners: fine as
        [](mw::Model& m) { m.submodels[0].vertices[0].position[0] = 2e7f; }, // past the limit
    };
    // Row 2 is a line list of 3 lines, which loads; the others do not.
    const bool loads[] = {false, false, true, false};
    // Rows marked as loading must be written and then pass the load check; every other row must
    // make write itself throw invalid_argument.
    for (size_t i = 0; i < std::size(rows); ++i) {
        mw::Model m = mw::sampleModel();
        rows[i](m);
        if (loads[i]) {
            const std::vector<uint8_t> b = mw::write(m);
            EXPECT_TRUE(ZqGlModel::isLoadable(b.data(), uint32_t(b.size()))) << "row " << i;
        } else {
            EXPECT_THROW(mw::write(m), std::invalid_argument) << "row " << i;
        }
    }
    // The primitives' checks come after the file's: an index past the vertices passes the
    // file reader and is refused by the load's check.
    mw::Layout l;
    std::vector<uint8_t> b = mw::write(mw::sampleModel(), &l);
    // The sample has four vertices, so 9 in the first index byte points past them.
    b[l.indexData[0]] = 9;
    ZqGlModelFile f;
    EXPECT_EQ(f.read(b.data(), b.size()), 0u);
    uint32_t code = 0;
    EXPECT_FALSE(ZqGlModel::isLoadable(b.data(), uint32_t(b.size()), &code));
    EXPECT_EQ(code, ZqGlPrimitive::ERROR_INDEX_RANGE);
}

} // namespace
