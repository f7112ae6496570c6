// DxParticle's device side: the buffers and the three draws.
#include "zq/gl/ZqGlCamera.h"
#include "zq/gl/ZqGlPrimitive.h"
#include "zq/gl/ZqGlShader.h"
#include "zq/gl/ZqGlState.h"
#include "zq/math/ZqVector4.h"
#include "zq/u/pm/DxParticle_internal.h"

#include <cstring>
#include <vector>

ZQPM_BEGIN

namespace {

// Vertex formats: position, texture coordinates 0 to 2 of 2 floats, colour; position,
// coordinates of 2 and 4 floats, colour; position, one coordinate of 2 floats, colour.
constexpr uint32_t ROT_FORMAT = 0x109201;
constexpr uint32_t LINE_FORMAT = 0x102201;
constexpr uint32_t MODEL_FORMAT = 0x100201;

// Indices of the particle effect's own parameters and techniques.
enum : unsigned int {
    PARAM_VEC_ZERO = ZqGlShader::NR_STANDARD_PARAMS,
    PARAM_VEC_ONE,
    PARAM_VEC_LOOK,
    PARAM_PAD,
    PARAM_MAT_VIEW,
    PARAM_MAT_PROJ,
    PARAM_MAT_VIEW_PROJ,
    PARAM_MAT_LOCAL,
    PARAM_MAT_VIEW_INV,
    PARAM_MAT_ROT90,
};
enum : unsigned int { TECHNIQUE_DEFAULT = 0, TECHNIQUE_LINE = 1, TECHNIQUE_ROT = 2 };

// A quad buffer's fixed indices: quad k is 4k, 4k+1, 4k+2, 4k+3, 4k+2, 4k+1.
ZqGlPrimitive* quadPrimitive(const char16_t* const name, const uint32_t format) {
    // Six 16-bit indices per record make two triangles that share an edge; k = 2 gives 8, 9, 10,
    // 11, 10, 9. With 1000 records the largest index is 3999, which fits in an unsigned short.
    std::vector<unsigned short> idx(6 * DxParticle::MAX_RECORDS);
    for (uint32_t k = 0; k < DxParticle::MAX_RECORDS; ++k) {
        const auto b = static_cast<unsigned short>(4 * k);
        const unsigned short q[6] = {b,
                                     static_cast<unsigned short>(b + 1),
                                     static_cast<unsigned short>(b + 2),
                                     static_cast<unsigned short>(b + 3),
                                     static_cast<unsigned short>(b + 2),
                                     static_cast<unsigned short>(b + 1)};
        std::memcpy(&idx[6 * k], q, sizeof q);
    }
    // No vertex data is given: the vertices are written through lock on every draw, while these
    // indices stay fixed for the buffer's lifetime.
    return ZqGlPrimitive::createForce(name, ZqGlPrimitive::TYPE_TRIANGLELIST, format, nullptr,
                                      4 * DxParticle::MAX_RECORDS, idx.data(),
                                      static_cast<uint32_t>(idx.size()));
}

// The blend states of a mode; other modes leave them as they are.
void setBlend(const uint32_t mode) {
    // Without a current state object the blend factors are left unchanged.
    ZqGlState* const st = ZqGlState::getCurrent();
    if (st == nullptr) {
        return;
    }
    switch (mode) {
    // Mode 0 mixes by source alpha, mode 1 adds alpha-scaled colour to the target, and mode 2 adds
    // no source colour and scales the target by inverse source alpha, which only darkens.
    case 0:
        st->setSrcBlend(ZqGlState::BLEND_SRCALPHA);
        st->setDestBlend(ZqGlState::BLEND_INVSRCALPHA);
        break;
    case 1:
        st->setSrcBlend(ZqGlState::BLEND_SRCALPHA);
        st->setDestBlend(ZqGlState::BLEND_ONE);
        break;
    case 2:
        st->setSrcBlend(ZqGlState::BLEND_ZERO);
        st->setDestBlend(ZqGlState::BLEND_INVSRCALPHA);
        break;
    default:
        break;
    }
}

// With no culling, quads show from either side. With depth writes off, overlapping transparent
// particles don't hide one another. Blend factors are set per batch.
void setDrawStates() {
    ZqGlState* const st = ZqGlState::getCurrent();
    if (st != nullptr) {
        st->setCullMode(ZqGlState::CULLMODE_NONE);
        st->setZWriteEnable(false);
        st->setAlphaBlendEnable(true);
    }
}

// These are static calls on sampler stage 0 and run even when there is no current state object;
// mipmaps are not sampled.
void setSamplerStates() {
    ZqGlState::setTextureAddressingU(0, ZqGlState::TEXADDR_WRAP);
    ZqGlState::setTextureAddressingV(0, ZqGlState::TEXADDR_WRAP);
    ZqGlState::setTextureMinFilter(0, ZqGlState::TEXFILTER_LINEAR);
    ZqGlState::setTextureMagFilter(0, ZqGlState::TEXFILTER_LINEAR);
    ZqGlState::setTextureMipFilter(0, ZqGlState::TEXFILTER_NONE);
}

// Texture list index n is slot n - 1 of the table; 0 (or beyond the table) is none.
const ZqGlTexture* slotTexture(ZqGlTexture* const* const textures, const uint32_t index) {
    if (textures == nullptr || index == 0 || index > 100) {
        return nullptr;
    }
    return textures[index - 1];
}

// Technique and texture, each only when it changes; then one pass over the draw.
template <class Draw>
void drawPass(ZqGlShader& shader, const unsigned int technique, const ZqGlTexture* const tex,
              const Draw& draw) {
    // The technique is set again only when another shader or technique is current, so consecutive
    // batches of one kind skip the call.
    if (ZqGlShader::getCurrent() != &shader || ZqGlShader::getCurrentTechniqueNr() != technique) {
        shader.setTechnique(technique);
    }
    if (ZqGlShader::getCurrentTexture(0) != tex) {
        shader.setParamTexture(0, tex);
    }
    // When beginTechnique returns 0 nothing is drawn, and no pass or end calls are made.
    if (shader.beginTechnique() == 0) {
        return;
    }
    shader.beginPass(0);
    draw();
    shader.endPass();
    shader.endTechnique();
}

template <class R>
void drawBatches(const DxParticle::Collection<R>& c, ZqGlPrimitive& prim, ZqGlShader& shader,
                 ZqGlTexture* const* const textures, const unsigned int technique) {
    // UINT32_MAX matches no mode, so the first non-empty batch always sets its blend factors.
    uint32_t current = UINT32_MAX;
    for (uint32_t b = 0; b < c.batchCount; ++b) {
        const DxParticle::Batch& batch = c.batches[b];
        // Empty batches change no state and issue no draw.
        if (batch.count == 0) {
            continue;
        }
        if (batch.blend != current) {
            setBlend(batch.blend);
            current = batch.blend;
        }
        drawPass(shader, technique, slotTexture(textures, batch.texIndex), [&] {
            // The arguments scale the batch's record range. With first 10 and count 3, the draw
            // starts at vertex 40, covers 12 vertices, starts at index 60 and covers 6 triangles.
            // This relies on fill writing quads in batch order.
            prim.draw(0, 4 * batch.first, 4 * batch.count, 6 * batch.first, 2 * batch.count);
        });
    }
}

// A quad collection: its vertices written through fill into the locked buffer (a buffer that
// cannot be locked draws nothing this frame), the camera's parameters and the states, then
// its batches.
template <class R, class Fill>
void drawQuads(const DxParticle::Collection<R>& c, ZqGlPrimitive* const prim, ZqGlShader& shader,
               ZqGlTexture* const* const textures, const unsigned int technique, const Fill& fill) {
    if (c.count == 0 || prim == nullptr) {
        return;
    }
    void* vertices = nullptr;
    // Only the vertex part is locked; the index part keeps the fixed quad pattern from
    // quadPrimitive.
    if (!prim->lock(&vertices, nullptr)) {
        return;
    }
    // The whole collection is written in one lock, and every batch then draws from this single
    // fill.
    fill(vertices);
    prim->unlock();
    // Camera parameters and states are set after unlock and before any batch draw.
    DxParticle::billboard(shader);
    setDrawStates();
    setSamplerStates();
    drawBatches(c, *prim, shader, textures, technique);
}

} // namespace

DxParticle::~DxParticle() {
    releasePrimitives();
}

void DxParticle::releasePrimitives() {
    // Every record slot is visited, not just the first count, so every entry's buffer is released.
    for (ModelEntry& e : m_model.records) {
        if (e.primitive != nullptr) {
            e.primitive->release();
            e.primitive = nullptr;
        }
    }
    // Pointers are cleared after release, so calling this again does nothing and createPrimitives
    // makes the buffers anew.
    for (ZqGlPrimitive** const p : {&m_rotPrimitive, &m_linePrimitive}) {
        if (*p != nullptr) {
            (*p)->release();
            *p = nullptr;
        }
    }
}

// Only missing buffers are created, so a repeated call retries just the ones that failed. Every
// model entry gets its attempt even after an earlier failure.
bool DxParticle::createPrimitives() {
    if (m_rotPrimitive == nullptr) {
        m_rotPrimitive = quadPrimitive(u"RotParticle", ROT_FORMAT);
    }
    if (m_linePrimitive == nullptr) {
        m_linePrimitive = quadPrimitive(u"LineParticle", LINE_FORMAT);
    }
    bool ok = m_rotPrimitive != nullptr && m_linePrimitive != nullptr;
    for (ModelEntry& e : m_model.records) {
        if (e.primitive == nullptr) {
            // Model buffers start empty at their full size; drawModel writes both vertices and
            // indices into them on each draw.
            e.primitive = ZqGlPrimitive::createForce(
                u"ModelParticle", ZqGlPrimitive::TYPE_TRIANGLELIST, MODEL_FORMAT, nullptr,
                MODEL_VERTICES, nullptr, MODEL_INDICES);
        }
        ok = ok && e.primitive != nullptr;
    }
    return ok;
}

void DxParticle::billboard(ZqGlShader& shader) {
    const ZqGlCamera* const cam = ZqGlCamera::getCurrent();
    // Without a camera, the shader keeps whatever parameters were set before.
    if (cam == nullptr) {
        return;
    }
    const ZqMatrix& v = cam->getWorldViewMatrix();
    const ZqMatrix& p = cam->getViewProjMatrix();
    ZqMatrix vp;
    // vp is v multiplied by p in ZqMatrix::mul's order.
    vp.mul(v, p);
    shader.setParamVector4(PARAM_VEC_ZERO, ZqVector4(0.0f, 0.0f, 0.0f, 0.0f));
    shader.setParamVector4(PARAM_VEC_ONE, ZqVector4(0.0f, 0.0f, 0.0f, 1.0f));
    shader.setParamMatrix(PARAM_MAT_VIEW, v);
    shader.setParamMatrix(PARAM_MAT_PROJ, p);
    shader.setParamMatrix(PARAM_MAT_VIEW_PROJ, vp);
    shader.setParamMatrix(PARAM_MAT_LOCAL, ZqMatrix::UNIT);
    // The look vector is the third column of v.
    shader.setParamVector4(PARAM_VEC_LOOK, ZqVector4(v._13, v._23, v._33, v._43));
    // _41, _42 and _43 are cleared before inverting, so those elements of v play no part in the
    // inverse.
    ZqMatrix inv = v;
    inv._41 = inv._42 = inv._43 = 0.0f;
    inv.inverse();
    shader.setParamMatrix(PARAM_MAT_VIEW_INV, inv);
    // rot90 is the outer product of (x, y, z) with itself plus that axis's cross-product matrix.
    // For a unit axis this is a 90-degree rotation about it; axis (0, 0, 1) gives rows (0, -1, 0),
    // (1, 0, 0), (0, 0, 1).
    const float x = v._13;
    const float y = v._23;
    const float z = v._33;
    ZqMatrix rot90;
    rot90.set(x * x, x * y - z, x * z + y, 0.0f, x * y + z, y * y, y * z - x, 0.0f, x * z - y,
              y * z + x, z * z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    shader.setParamMatrix(PARAM_MAT_ROT90, rot90);
}

void DxParticle::drawRot(ZqGlShader& shader, ZqGlTexture* const* const textures) const {
    drawQuads(m_rot, m_rotPrimitive, shader, textures, TECHNIQUE_ROT,
              [this](void* const v) { fillRot(static_cast<RotVertex*>(v)); });
}

void DxParticle::drawLine(ZqGlShader& shader, ZqGlTexture* const* const textures) const {
    drawQuads(m_line, m_linePrimitive, shader, textures, TECHNIQUE_LINE,
              [this](void* const v) { fillLine(static_cast<LineVertex*>(v)); });
}

void DxParticle::drawModel(ZqGlShader& shader, ZqGlTexture* const* const textures) const {
    // With no entries, neither parameters nor states are touched.
    if (m_model.count == 0) {
        return;
    }
    billboard(shader);
    setDrawStates();
    uint32_t current = UINT32_MAX;
    for (uint32_t i = 0; i < m_model.count; ++i) {
        const ModelEntry& e = m_model.records[i];
        // Entries whose buffer could not be made are skipped, as are entries whose buffer cannot
        // be locked this frame.
        if (e.primitive == nullptr) {
            continue;
        }
        void* vertices = nullptr;
        unsigned short* indices = nullptr;
        if (!e.primitive->lock(&vertices, &indices)) {
            continue;
        }
        // Each entry's mesh is copied into its own buffer on every draw. buildMesh rejects meshes
        // larger than these buffers, which keeps the counts within MODEL_VERTICES and
        // MODEL_INDICES.
        std::memcpy(vertices, e.vertices.data(), e.vertexCount * sizeof(ModelVertex));
        std::memcpy(indices, e.indices.data(), e.indexCount * sizeof(uint16_t));
        e.primitive->unlock();
        if (e.blend != current) {
            setBlend(e.blend);
            current = e.blend;
        }
        // The entry's world matrix replaces the identity local matrix that billboard set.
        shader.setParamMatrix(PARAM_MAT_LOCAL, e.world);
        // A negative texture index is treated as 0, so the entry is drawn with no texture.
        const uint32_t texIndex = e.texIndex > 0 ? static_cast<uint32_t>(e.texIndex) : 0;
        // The triangle count is indexCount / 3; for example, 36 indices give 12 triangles.
        drawPass(shader, TECHNIQUE_DEFAULT, slotTexture(textures, texIndex),
                 [&] { e.primitive->draw(0, 0, e.vertexCount, 0, e.indexCount / 3); });
    }
}

ZQPM_END
