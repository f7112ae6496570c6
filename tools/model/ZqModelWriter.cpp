/*
 * Turns a Model description into the bytes of a model file and then checks those bytes with the
 * game's own model load. write first validates counts and references and reserves the header. It
 * then lays out bones, palette bone numbers, zeroed submodel records and descriptors, vertex
 * element lists, the box, materials, textures and the name table, in that order. After that it
 * appends the vertex and index data and patches the records and descriptors to point at it. The
 * header is built last in a second writer and copied over the reserved bytes, because it needs
 * every table's offset. formatMask picks the vertex elements, and writeElements and writeVertex
 * must follow that mask in the same order.
 */
#include "ZqModelWriter.h"

#include "zq/crypto/ZqHash.h"
#include "zq/file/ZqByteWriter.h"
#include "zq/gl/ZqGlModel.h"
#include "zq/gl/ZqGlModelFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace zq_model_writer {

Matrix Matrix::translation(const float x, const float y, const float z) {
    Matrix t;
    // With row vectors the translation sits in the last row, m[12..14]; every other entry keeps
    // the identity.
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

uint32_t formatMask(const Submodel& s) {
    // Bit 0x1 is always set. Skinned adds 0x2 and puts the weight count, clamped to 3, in bits 2
    // and 3. Normals add 0x10, coordinates add 0x200 and colours add 0x100000. For example, the
    // sample's skinned body with one weight gives 0x1|0x6|0x10|0x200 = 0x217, and its glass gives
    // 0x100011.
    uint32_t mask = 0x1;
    if (s.skinned) {
        mask |= 0x2 | static_cast<uint32_t>(std::min<uint8_t>(s.blendWeights, 3)) << 2;
    }
    if (s.normals) {
        mask |= 0x10;
    }
    // Coordinates are also turned on when there are no colours, so every format has coordinates, a
    // colour or both.
    if (s.uvs || !s.colours) {
        mask |= 0x200;
    }
    if (s.colours) {
        mask |= 0x100000;
    }
    return mask;
}

namespace {

void fail(const char* what) {
    throw std::invalid_argument(what);
}

// Gauss-Jordan elimination in double precision on the augmented matrix [M | I]. Once the left half
// has become I, the right half holds the inverse.
Matrix invert(const Matrix& in) {
    double a[4][8] = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in.m[4 * r + c];
        }
        a[r][4 + r] = 1.0;
    }
    for (int c = 0; c < 4; ++c) {
        // The largest remaining entry in the column is taken as the pivot, which keeps the
        // division below well conditioned.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) {
                pivot = r;
            }
        }
        // A pivot under 1e-12 in size counts as singular and throws instead of dividing.
        if (std::fabs(a[pivot][c]) < 1e-12) {
            fail("a bind matrix is singular");
        }
        // Swapping whole rows keeps both halves of the augmented matrix in step.
        std::swap(a[c], a[pivot]);
        const double d = a[c][c];
        for (double& v : a[c]) {
            v /= d;
        }
        // Column c is cleared in every other row, above as well as below, so no back substitution
        // is needed.
        for (int r = 0; r < 4; ++r) {
            if (r != c) {
                const double f = a[r][c];
                for (int k = 0; k < 8; ++k) {
                    a[r][k] -= f * a[c][k];
                }
            }
        }
    }
    Matrix out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[4 * r + c] = static_cast<float>(a[r][4 + c]);
        }
    }
    return out;
}

void element(ZqByteWriter& w, const uint8_t type, const uint8_t code) {
    // Each element entry takes four bytes: two zero bytes, then the type code and the element
    // code.
    w.u8(0);
    w.u8(0);
    w.u8(type);
    w.u8(code);
}

// The element list of a format mask from formatMask.
uint32_t writeElements(ZqByteWriter& w, const uint32_t mask) {
    // The order written here is position, blend indices, weights, normal, coordinates, colour, and
    // it must match writeVertex. write stores the returned count in the vertex descriptor and adds
    // it to the header total.
    uint32_t n = 0;
    element(w, zqmdl::TYPE_FLOAT3, zqmdl::ELEMENT_POSITION);
    ++n;
    if (mask & 0x2) {
        element(w, zqmdl::TYPE_UBYTE4, zqmdl::ELEMENT_BLEND_INDICES);
        ++n;
        const uint32_t weights = (mask >> 2) & 3;
        if (weights != 0) {
            // The weight element's type code is the weight count minus one; with no weights there
            // is no entry at all.
            element(w, static_cast<uint8_t>(weights - 1), zqmdl::ELEMENT_BLEND_WEIGHTS);
            ++n;
        }
    }
    if (mask & 0x10) {
        element(w, zqmdl::TYPE_FLOAT3, zqmdl::ELEMENT_NORMAL);
        ++n;
    }
    if (mask & 0x700) {
        element(w, zqmdl::TYPE_FLOAT2, zqmdl::ELEMENT_TEXCOORD0);
        ++n;
    }
    if (mask & 0x100000) {
        element(w, zqmdl::TYPE_COLOR, zqmdl::ELEMENT_COLOR);
        ++n;
    }
    return n;
}

// Writes the fields in the element order that writeElements lists for the same mask, since any
// mismatch would shift every later field. Blend indices go out as four raw bytes, followed by as
// many float weights as bits 2 and 3 give.
void writeVertex(ZqByteWriter& w, const Vertex& v, const uint32_t mask) {
    for (const float c : v.position) {
        w.f32(c);
    }
    if (mask & 0x2) {
        w.bytes(v.blendIndices, 4);
        for (uint32_t i = 0; i < ((mask >> 2) & 3); ++i) {
            w.f32(v.blendWeights[i]);
        }
    }
    if (mask & 0x10) {
        for (const float c : v.normal) {
            w.f32(c);
        }
    }
    if (mask & 0x700) {
        w.f32(v.uv[0]);
        w.f32(v.uv[1]);
    }
    if (mask & 0x100000) {
        w.u32(v.colour);
    }
}

void put4(ZqByteWriter& w, const float (&v)[4]) {
    for (const float c : v) {
        w.f32(c);
    }
}

// Throws on the first violation, before any byte is written.
void validate(const Model& model) {
    if (model.submodels.size() > zqmdl::MAX_SUBMODELS) {
        fail("more than 63 submodels");
    }
    if (model.materials.empty() || model.materials.size() > zqmdl::MAX_MATERIALS) {
        fail("a model has 1 to 63 materials");
    }
    if (model.bones.size() > zqmdl::MAX_BONES) {
        fail("more than 126 bones");
    }
    if (model.textures.size() > zqmdl::MAX_TEXTURES) {
        fail("more than 31 textures");
    }
    for (size_t b = 0; b < model.bones.size(); ++b) {
        // A parent must come earlier in the list, so parents always precede their children and no
        // cycle is possible.
        if (model.bones[b].parent < -1 || model.bones[b].parent >= static_cast<int>(b)) {
            fail("a bone's parent must be -1 or an earlier bone");
        }
    }
    size_t entries = 0;
    for (const Submodel& s : model.submodels) {
        if (s.material >= model.materials.size()) {
            fail("a submodel's material is out of range");
        }
        if (s.palette.size() > zqmdl::MAX_PALETTE) {
            fail("a palette holds at most 48 bones");
        }
        for (const uint16_t b : s.palette) {
            // Each palette entry has to name an existing bone, so palettes can only have entries
            // when there are bones; write's padding of the bone-number table relies on this.
            if (b >= model.bones.size()) {
                fail("a palette entry is not a bone");
            }
        }
        entries += s.palette.size();
        if (s.vertices.size() > 0xFFFF || s.indices.size() > 0xFFFF) {
            fail("a submodel has more than 65535 vertices or indices");
        }
        // A submodel with neither vertices nor indices gets no buffers and no descriptors in
        // write.
        if (s.vertices.empty() != s.indices.empty()) {
            fail("a submodel has vertices and indices, or neither");
        }
        for (const uint16_t i : s.indices) {
            if (i >= s.vertices.size()) {
                fail("an index is out of range");
            }
        }
        if (s.stages.size() > zqmdl::MAX_STAGES) {
            fail("at most 4 texture stages");
        }
        for (const uint16_t t : s.stages) {
            if (t >= model.textures.size()) {
                fail("a stage's texture is out of range");
            }
        }
    }
    // The limit applies to all palettes together, because they share one bone-number table.
    if (entries > zqmdl::MAX_BONE_NUMBERS) {
        fail("the palettes hold more than 512 bone numbers");
    }
}

} // namespace

std::vector<uint8_t> write(const Model& model, Layout* const layoutOut) {
    validate(model);
    Layout layout;
    const uint32_t nrBones = static_cast<uint32_t>(model.bones.size());
    const uint32_t nrSubmodels = static_cast<uint32_t>(model.submodels.size());
    uint32_t nrEntries = 0;
    uint32_t nrWithBuffers = 0;
    for (const Submodel& s : model.submodels) {
        nrEntries += static_cast<uint32_t>(s.palette.size());
        nrWithBuffers += s.vertices.empty() ? 0 : 1;
    }
    // multiplier is the number of palette entries divided by the number of bones, rounded up. For
    // example, the sample has palettes {0, 1} and {0}, so 3 entries over 2 bones give (3 + 1) / 2
    // = 2.
    const uint32_t multiplier = nrBones == 0 ? 0 : (nrEntries + nrBones - 1) / nrBones;

    ZqByteWriter w;
    // Reserves space for the header, which is filled in last, once every table's offset is known.
    w.zeros(zqmdl::HEADER_SIZE);

    // Bones, with the box of their corners.
    layout.bones = static_cast<uint32_t>(w.tell());
    for (const Bone& b : model.bones) {
        // A bone record holds its 64-bit name id, 8 zero bytes, the bind matrix and its inverse,
        // the box minimum, a pad, the box maximum and the parent.
        w.u64(zqCalcNameId64(b.name.c_str()));
        w.zeros(8);
        for (const float v : b.bind.m) {
            w.f32(v);
        }
        // The inverse is computed here, so callers supply only the bind pose; a singular bind
        // matrix throws.
        for (const float v : invert(b.bind).m) {
            w.f32(v);
        }
        for (const float v : b.boxMin) {
            w.f32(v);
        }
        w.zeros(4);
        for (const float v : b.boxMax) {
            w.f32(v);
        }
        w.i32(b.parent);
    }

    layout.boneNumbers = static_cast<uint32_t>(w.tell());
    std::vector<uint32_t> paletteStart;
    for (const Submodel& s : model.submodels) {
        // Each palette's start is recorded so the submodel record can point at it later.
        paletteStart.push_back(static_cast<uint32_t>(w.tell()));
        for (const uint16_t b : s.palette) {
            w.u16(b);
        }
    }
    // Pads the table to nrBones x multiplier entries; rounding up keeps the count from going
    // negative. For the sample this is 2 x (2 x 2 - 3) = 2 bytes.
    w.zeros(2 * (static_cast<uint64_t>(nrBones) * multiplier - nrEntries));
    w.align(4);

    layout.submodels = static_cast<uint32_t>(w.tell());
    // Records and descriptors are zeros for now and are patched once the data offsets exist. Each
    // submodel with vertices gets two descriptors, one for vertices and one for indices.
    w.zeros(static_cast<uint64_t>(zqmdl::SUB_SIZE) * nrSubmodels);
    layout.descriptors = static_cast<uint32_t>(w.tell());
    w.zeros(static_cast<uint64_t>(zqmdl::DESC_SIZE) * 2 * nrWithBuffers);
    layout.elements = static_cast<uint32_t>(w.tell());
    std::vector<uint32_t> elementsAt;
    std::vector<uint32_t> elementCount;
    uint32_t nrElements = 0;
    for (const Submodel& s : model.submodels) {
        elementsAt.push_back(static_cast<uint32_t>(w.tell()));
        // A submodel without vertices still gets an entry, with count 0, so elementsAt and
        // elementCount stay indexed by submodel number.
        const uint32_t n = s.vertices.empty() ? 0 : writeElements(w, formatMask(s));
        elementCount.push_back(n);
        nrElements += n;
    }

    // The model's box: every vertex position.
    float low[3] = {0.0f, 0.0f, 0.0f};
    float high[3] = {0.0f, 0.0f, 0.0f};
    bool any = false;
    for (const Submodel& s : model.submodels) {
        for (const Vertex& v : s.vertices) {
            for (int c = 0; c < 3; ++c) {
                // any lets the first vertex seed both corners. With no vertices at all, the box
                // stays at the origin.
                low[c] = any ? std::min(low[c], v.position[c]) : v.position[c];
                high[c] = any ? std::max(high[c], v.position[c]) : v.position[c];
            }
            any = true;
        }
    }
    if (model.hasBox) {
        for (int c = 0; c < 3; ++c) {
            // An explicit box replaces the computed box completely rather than being merged with
            // it.
            low[c] = model.boxMin[c];
            high[c] = model.boxMax[c];
        }
    }
    layout.boxes = static_cast<uint32_t>(w.tell());
    // The corners follow 16 zero bytes, and each one is padded from three floats to four.
    w.zeros(16);
    for (const float v : low) {
        w.f32(v);
    }
    w.zeros(4);
    for (const float v : high) {
        w.f32(v);
    }
    w.zeros(4);

    layout.materials = static_cast<uint32_t>(w.tell());
    for (const Material& m : model.materials) {
        w.u64(zqCalcNameId64(m.name.c_str()));
        w.zeros(8);
        w.u32(m.kind);
        // The shader goes in the low byte and the technique in the byte above it.
        w.u32(m.shader | static_cast<uint32_t>(m.technique) << 8);
        w.zeros(16);
        w.f32(m.shininess);
        w.zeros(4);
        put4(w, m.diffuse);
        put4(w, m.ambient);
        put4(w, m.specular);
        w.zeros(16);
        w.f32(m.cull);
        w.f32(m.alphaTest);
        w.f32(m.depth);
        w.f32(m.blend);
        put4(w, m.blendFactor);
        w.zeros(16);
    }

    layout.textures = static_cast<uint32_t>(w.tell());
    for (size_t i = 0; i < model.textures.size(); ++i) {
        const Texture& t = model.textures[i];
        w.zeros(8);
        w.u8(t.addressU);
        w.u8(t.addressV);
        w.u8(t.magFilter);
        w.u8(t.minFilter);
        w.u8(t.mipFilter);
        w.u8(0);
        // Each texture entry stores its own index, which is also where its file name sits in the
        // name table.
        w.u16(static_cast<uint16_t>(i));
        w.zeros(64);
    }

    layout.names = static_cast<uint32_t>(w.tell());
    const uint32_t nrNames = static_cast<uint32_t>(model.textures.size());
    w.u32(nrNames);
    w.i32(zqmdl::NAMES_HEADER);
    w.u32(0);
    const uint64_t nameTable = w.tell();
    // The table holds one 32-bit offset per name, measured from the table's start, followed by the
    // names themselves, each ending in a zero byte.
    w.zeros(4ull * nrNames);
    for (uint32_t i = 0; i < nrNames; ++i) {
        const std::string& name = model.textures[i].fileName;
        // The length is checked while names are being written, so a long name can throw after
        // earlier names are already in the writer; that image is then discarded.
        if (name.size() >= zqmdl::MAX_NAME_BYTES) {
            fail("a texture file name is 255 bytes or longer");
        }
        // For example, with a single texture the table is 4 bytes long and the name begins right
        // after it, so its offset is 4.
        w.patch<int32_t>(nameTable + 4ull * i, static_cast<int32_t>(w.tell() - nameTable));
        w.bytes(name.data(), name.size());
        w.u8(0);
    }
    w.align(4);

    // Vertex and index data, then the submodel records and descriptors that point at them.
    uint32_t descriptor = layout.descriptors;
    for (uint32_t i = 0; i < nrSubmodels; ++i) {
        const Submodel& s = model.submodels[i];
        const uint64_t record = layout.submodels + uint64_t{zqmdl::SUB_SIZE} * i;
        w.patch<uint8_t>(record + zqmdl::SUB_PRIMITIVE, s.primitive);
        w.patchU32(record + zqmdl::SUB_MATERIAL, s.material);
        w.patchU32(record + zqmdl::SUB_PALETTE_LENGTH, static_cast<uint32_t>(s.palette.size()));
        // Every offset patched into a record or descriptor is measured from the start of that
        // record or descriptor, which is why each one is a subtraction.
        w.patch<int32_t>(record + zqmdl::SUB_PALETTE,
                         static_cast<int32_t>(paletteStart[i]) - static_cast<int32_t>(record));
        w.patch<uint8_t>(record + zqmdl::SUB_NR_STAGES, static_cast<uint8_t>(s.stages.size()));
        for (size_t k = 0; k < s.stages.size(); ++k) {
            // Stage slots are 4 bytes apart, and each holds a 16-bit texture index.
            w.patch<uint16_t>(record + zqmdl::SUB_STAGES + 4 * k, s.stages[k]);
        }
        // Every submodel gets an entry in each layout vector, left at 0 when it has no vertices,
        // so the vectors are indexed by submodel number.
        layout.vertexDescriptor.push_back(0);
        layout.indexDescriptor.push_back(0);
        layout.vertexData.push_back(0);
        layout.indexData.push_back(0);
        if (s.vertices.empty()) {
            continue;
        }
        const uint32_t mask = formatMask(s);
        const uint32_t vd = descriptor;
        const uint32_t id = descriptor + zqmdl::DESC_SIZE;
        descriptor += 2 * zqmdl::DESC_SIZE;
        const uint32_t vertices = static_cast<uint32_t>(w.tell());
        for (const Vertex& v : s.vertices) {
            writeVertex(w, v, mask);
        }
        // The vertex data and the index data each start on a 4-byte boundary.
        w.align(4);
        const uint32_t indices = static_cast<uint32_t>(w.tell());
        for (const uint16_t x : s.indices) {
            w.u16(x);
        }
        w.align(4);
        layout.vertexDescriptor.back() = vd;
        layout.indexDescriptor.back() = id;
        layout.vertexData.back() = vertices;
        layout.indexData.back() = indices;

        w.patchU32(record + zqmdl::SUB_NR_VERTEX_BUFFERS, 1);
        w.patch<int32_t>(record + zqmdl::SUB_VERTEX_BUFFER,
                         static_cast<int32_t>(vd) - static_cast<int32_t>(record));
        w.patchU32(record + zqmdl::SUB_NR_INDEX_BUFFERS, 1);
        w.patch<int32_t>(record + zqmdl::SUB_INDEX_BUFFER,
                         static_cast<int32_t>(id) - static_cast<int32_t>(record));

        // The vertex descriptor points at its data and at the element list written earlier for
        // this submodel.
        w.patch<int32_t>(vd + zqmdl::DESC_DATA, static_cast<int32_t>(vertices - vd));
        w.patchU32(vd + zqmdl::DESC_COUNT, static_cast<uint32_t>(s.vertices.size()));
        w.patch<uint8_t>(vd + zqmdl::DESC_ONE, 1);
        w.patch<uint8_t>(vd + zqmdl::DESC_NR_ELEMENTS, static_cast<uint8_t>(elementCount[i]));
        w.patch<uint8_t>(vd + zqmdl::DESC_ONE_B, 1);
        w.patch<int32_t>(vd + zqmdl::DESC_ELEMENTS, static_cast<int32_t>(elementsAt[i] - vd));
        w.patchU32(vd + zqmdl::DESC_KIND, zqmdl::KIND_VERTICES);

        w.patch<int32_t>(id + zqmdl::DESC_DATA, static_cast<int32_t>(indices - id));
        w.patchU32(id + zqmdl::DESC_COUNT, static_cast<uint32_t>(s.indices.size()));
        w.patchU32(id + zqmdl::DESC_KIND, zqmdl::KIND_INDICES);
    }
    // Tables must end strictly before the end of the file.
    w.zeros(16);

    // The body is taken whole, and the header is written over its first HEADER_SIZE bytes, which
    // are still zero.
    std::vector<uint8_t> out = w.take();
    ZqByteWriter h;
    h.bytes(zqmdl::MAGIC, sizeof zqmdl::MAGIC);
    h.zeros(2);
    h.u32(zqmdl::VERSION);
    h.zeros(4);
    h.u16(1);
    h.zeros(6);
    h.u32(nrBones);
    h.u32(layout.bones);
    h.u32(multiplier);
    h.u32(layout.boneNumbers);
    h.u32(nrSubmodels);
    h.u32(layout.submodels);
    // The descriptor count, which is two for each submodel that has buffers.
    h.u32(2 * nrWithBuffers);
    h.zeros(12);
    h.u32(1);
    h.u32(layout.boxes);
    h.u32(static_cast<uint32_t>(model.materials.size()));
    h.u32(layout.materials);
    h.u32(static_cast<uint32_t>(model.textures.size()));
    h.u32(layout.textures);
    h.u32(0);
    h.u32(layout.boxes); // the empty extra table
    h.u32(layout.names);
    // Zeros fill up to the fixed positions of the name and element counts; each call assumes the
    // fields written so far end before that position.
    h.zeros(zqmdl::HEADER_NR_NAMES - h.tell());
    h.u32(nrNames);
    h.zeros(zqmdl::HEADER_NR_ELEMENTS - h.tell());
    h.u32(nrElements);
    h.zeros(zqmdl::HEADER_SIZE - h.tell());
    std::copy(h.data().begin(), h.data().end(), out.begin());
    // What the game's model load would refuse is never written: its own checks decide.
    uint32_t error = 0;
    // Any refusal throws with the load's error code as eight hex digits, and layoutOut is then
    // left unchanged.
    if (!ZqGlModel::isLoadable(out.data(), static_cast<unsigned int>(out.size()), &error)) {
        char code[16] = {};
        std::snprintf(code, sizeof code, "%08X", error);
        throw std::invalid_argument(std::string("the model load refuses it (error 0x") + code +
                                    ")");
    }
    if (layoutOut != nullptr) {
        *layoutOut = std::move(layout);
    }
    return out;
}

Model sampleModel() {
    Model m;
    Bone root;
    root.name = "root";
    root.boxMin[0] = root.boxMin[1] = root.boxMin[2] = -1.0f;
    root.boxMax[0] = root.boxMax[1] = root.boxMax[2] = 1.0f;
    // The child copies the root's box, is bound one unit up the y axis and is parented to bone 0.
    Bone child = root;
    child.name = "child";
    child.parent = 0;
    child.bind = Matrix::translation(0.0f, 1.0f, 0.0f);
    m.bones = {root, child};

    Material opaque;
    opaque.name = "opaque";
    Material blended;
    blended.name = "blended";
    blended.blend = 20506.0f; // add, source alpha, inverse source alpha
    blended.depth = 50.0f;    // less-or-equal, no depth writes
    m.materials = {opaque, blended};

    Texture t;
    t.fileName = "sample.dds";
    m.textures = {t};

    // A quad from y = 0 to y = 2: the lower corners follow the root, the upper the child.
    Submodel body;
    body.skinned = true;
    body.blendWeights = 1;
    body.palette = {0, 1};
    body.stages = {0};
    const float corners[4][2] = {{-0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 2.0f}, {-0.5f, 2.0f}};
    for (int i = 0; i < 4; ++i) {
        Vertex v;
        v.position[0] = corners[i][0];
        v.position[1] = corners[i][1];
        // Coordinates map x from -0.5..0.5 onto 0..1 and y from 0..2 onto 1..0; for example,
        // corner (0.5, 2) gets uv (1, 0).
        v.uv[0] = corners[i][0] + 0.5f;
        v.uv[1] = 1.0f - corners[i][1] * 0.5f;
        v.blendIndices[0] = corners[i][1] > 0.0f ? 1 : 0;
        v.blendWeights[0] = 0.0f; // blend index 0 takes what the weights leave
        body.vertices.push_back(v);
    }
    body.indices = {0, 1, 2, 0, 2, 3};

    // The glass submodel copies body's corners and indices, is moved to z = -0.5 and uses material
    // 1. It is not skinned, has colours and no coordinates, and its palette holds the root alone.
    Submodel glass = body;
    glass.material = 1;
    glass.skinned = false;
    glass.palette = {0};
    glass.colours = true;
    glass.uvs = false;
    glass.stages.clear();
    for (Vertex& v : glass.vertices) {
        v.position[2] = -0.5f;
        v.colour = 0x80FF0000u;
    }
    m.submodels = {body, glass};
    return m;
}

} // namespace zq_model_writer
