/*
 * Draws fading trails as a triangle strip in one primitive made at construction. The ball trail
 * and the blade trail each keep their own samples and turn them into vertex pairs in
 * buildVertices. queueColorTrack puts a pooled companion into the render queue, and the companion
 * passes its calls on to setStates, draw and restoreStates. setStates fills the primitive only for
 * view 0 and records the pair count it prepared; draw uses that count. With fewer than two pairs,
 * all three steps do nothing.
 */
#include "dorvanex/events/arena/common/CColorTrack.h"

#include "dorvanex/core/render/GameTiming.h"
#include "dorvanex/events/arena/common/ArenaMath.h"
#include "dorvanex/events/arena/common/RenderStateSave.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CRenderQueue.h"

#include <algorithm>
#include <cstring>

namespace {

// Position, one two-float texture-coordinate set, colour 0.
constexpr uint32_t VERTEX_FORMAT = 0x1u | (2u << 8) | (1u << 20);
constexpr uint32_t RENDER_GROUP = 2;

// Ball trail: t runs from 0.1 at the old end to 0.9; the ribbon is t x 10 wide.
constexpr float BALL_LOW_T = 0.1f;
constexpr float BLADE_LOW_T = 0.2f;
constexpr float HIGH_T = 0.9f;
constexpr float BALL_WIDTH = 10.0f;
// Alpha divisors: full for the coloured shots, dimmer for the near-white one and the blade.
constexpr float ALPHA_FULL = 1.0f;
constexpr float ALPHA_DIM = 1.5f;
constexpr float BLADE_ALPHA_DIVISOR = 1.4f;

// Truncates alpha and shifts it into bits 24 to 31, ORed with rgb: alpha 127.5 gives 0x7F000000 |
// rgb.
uint32_t argbOf(const uint32_t rgb, const float alpha) {
    return static_cast<uint32_t>(alpha) << 24 | rgb;
}

// The camera a view draws with: the main camera for view 0, the sub camera otherwise, the
// framework's current camera when the manager has none.
const ZqGlCamera* viewCamera(const int32_t view) {
    const CCameraManager* const manager = CCameraManager::getInstance();
    const CBaseCamera* const game = manager == nullptr ? nullptr
                                    : view == 0        ? manager->getMainCamera()
                                                       : manager->getSubCamera();
    if (game != nullptr && game->getCamera() != nullptr) {
        return game->getCamera();
    }
    return ZqGlCamera::getCurrent();
}

} // namespace

void CColorTrack::PrimitiveRelease::operator()(ZqGlPrimitive* const p) const {
    p->release();
}

CColorTrack::CColorTrack(const uint32_t capacity) : m_capacity(capacity) {
    // Made once at the full capacity; a failure leaves the trail without one, and it draws
    // nothing.
    m_pPrimitive.reset(ZqGlPrimitive::createForce(u"*colortrack", ZqGlPrimitive::TYPE_TRIANGLESTRIP,
                                                  VERTEX_FORMAT, nullptr, capacity * 2, nullptr,
                                                  0));
}

CColorTrack::~CColorTrack() = default;

void CColorTrack::clearSamples() {
    clearSampleList();
    m_active = false;
}

void CColorTrack::setStates() {
    // Both counts are reset first, so a frame that returns early leaves draw and restoreStates
    // with nothing to do.
    m_preparedPairs = 0;
    m_lastTriangles = 0;
    ZqGlState* const state = ZqGlState::getCurrent();
    ZqGlShader* const shader = ZqGlShader::getDefaultShader();
    if (!m_active || m_pPrimitive == nullptr || state == nullptr || shader == nullptr) {
        return;
    }
    // Vertices come from view 0's build; another view reuses them.
    std::array<ColorTrackVertex, CFencingColorTrack::CAPACITY * 2> vertices{};
    // m_builtPairs carries view 0's count over to the other view's call.
    uint32_t pairs = m_builtPairs;
    if (m_view == 0) {
        // The count is capped at the primitive's capacity, so no more pairs are written than it
        // holds.
        pairs = std::min(buildVertices(vertices.data()), m_capacity);
    }
    // A strip of one pair has no triangle: nothing is drawn and no state is touched.
    if (pairs < 2) {
        // View 0 still records the short count, so the other view skips as well.
        if (m_view == 0) {
            m_builtPairs = pairs;
        }
        return;
    }
    if (m_view == 0) {
        void* target = nullptr;
        // A failed lock returns before any state is saved, and m_preparedPairs stays 0.
        if (!m_pPrimitive->lock(&target, nullptr) || target == nullptr) {
            return;
        }
        const uint32_t size = m_pPrimitive->getVertexSize();
        const uint32_t colour = m_pPrimitive->getColor0Offset();
        const uint32_t uv = m_pPrimitive->getTexcoordOffset(0);
        auto* const bytes = static_cast<uint8_t*>(target);
        // Each vertex is written field by field at the primitive's own offsets: the position at
        // the start, and the colour and texture coordinates where the primitive reports them.
        for (uint32_t i = 0; i < pairs * 2; ++i) {
            uint8_t* const p = bytes + static_cast<size_t>(i) * size;
            const ColorTrackVertex& v = vertices[i];
            const float position[3] = {v.x, v.y, v.z};
            const float texcoord[2] = {v.u, v.v};
            std::memcpy(p, position, sizeof(position));
            std::memcpy(p + colour, &v.argb, sizeof(v.argb));
            std::memcpy(p + uv, texcoord, sizeof(texcoord));
        }
        m_pPrimitive->unlock();
        m_builtPairs = pairs;
    }
    // The states saved here are put back only by restoreStates, which acts only once
    // m_preparedPairs has reached 2 or more.
    saveRenderStates();
    state->setAlphaBlendEnable(true);
    state->setAlphaTestEnable(true);
    state->setCullMode(ZqGlState::CULLMODE_NONE);
    state->setBlendOp(ZqGlState::BLENDOP_ADD);
    state->setSrcBlend(ZqGlState::BLEND_SRCALPHA);
    state->setDestBlend(ZqGlState::BLEND_ONE);
    // The effect multiplies texture by vertex colour and by the material colour: white keeps
    // the vertex colour as built.
    state->setDiffuse(0xFFFFFFFFu);
    // A derived trail's own states, such as the blade's alpha reference, go on after the shared
    // ones.
    setOwnStates(*state);
    ZqGlState::setTextureMagFilter(0, ZqGlState::TEXFILTER_LINEAR);
    ZqGlState::setTextureMinFilter(0, ZqGlState::TEXFILTER_LINEAR);
    ZqGlState::setTextureMipFilter(0, ZqGlState::TEXFILTER_LINEAR);

    shader->setTechnique(ZqGlShader::TECHNIQUE_DIFFUSE_TEX);
    const ZqGlCamera* const camera = viewCamera(m_view);
    const ZqMatrix view = camera != nullptr ? camera->getWorldViewMatrix() : ZqMatrix::UNIT;
    const float width = camera != nullptr ? camera->getViewportWidth() : 0.0f;
    const float height = camera != nullptr ? camera->getViewportHeight() : 0.0f;
    // Without a camera, or with an empty viewport, the aspect falls back to 1.
    const float aspect = width > 0.0f && height > 0.0f ? width / height : 1.0f;
    ZqMatrix projection;
    projection.setPerspectiveFovRH(FOV_Y, aspect, NEAR_PLANE, FAR_PLANE);
    shader->setParamMatrixArray(ZqGlShader::PARAM_MODEL_VIEW, &view, 1);
    shader->setParamMatrix(ZqGlShader::PARAM_VIEW_PROJ, projection);
    shader->setParamTextureMatrix(ZqMatrix::UNIT);
    shader->setParamTexture(0, m_pTexture);
    m_preparedPairs = pairs;
}

void CColorTrack::draw() {
    if (m_preparedPairs >= 2 && m_pPrimitive != nullptr) {
        // A strip of n pairs holds 2n vertices and 2n - 2 triangles, so 5 pairs draw 8.
        m_lastTriangles = m_preparedPairs * 2 - 2;
        m_pPrimitive->draw(m_lastTriangles);
    }
}

void CColorTrack::restoreStates() {
    if (m_preparedPairs < 2) {
        return;
    }
    // Cleared first, so a second restoreStates without a new setStates does nothing.
    m_preparedPairs = 0;
    restoreRenderStates();
    // The projection is a parameter every effect shares: the current camera's goes back.
    if (ZqGlShader* const shader = ZqGlShader::getCurrent(); shader != nullptr) {
        if (const ZqGlCamera* const camera = ZqGlCamera::getCurrent(); camera != nullptr) {
            shader->setParamMatrix(ZqGlShader::PARAM_VIEW_PROJ, camera->getViewProjMatrix());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Ball trail

CPPColorTrack::CPPColorTrack(const CColorTrackOwner* const owner)
    : CColorTrack(CAPACITY), m_pOwner(owner) {}

void CPPColorTrack::addSample(const ZqVector3& position) {
    // When the trail is full, the oldest sample at index 0 is dropped by shifting the rest down,
    // so the newest sample is always last.
    if (m_count == CAPACITY) {
        std::copy(m_samples.begin() + 1, m_samples.end(), m_samples.begin());
        --m_count;
    }
    m_samples[m_count++] = position;
}

void CPPColorTrack::removeSample() {
    // Drops the newest sample, which sits at the end.
    if (m_count > 0) {
        --m_count;
    }
}

uint32_t CPPColorTrack::buildVertices(ColorTrackVertex* const out) const {
    if (m_count < 2) {
        return 0;
    }
    const int32_t shot = m_pOwner != nullptr ? m_pOwner->getTrackShotType() : 0;
    const uint32_t rgb = shot == SHOT_TYPE_LIME  ? COLOURS[2]
                         : shot == SHOT_TYPE_RED ? COLOURS[1]
                                                 : COLOURS[0];
    // Lime and red get full alpha; every other shot uses COLOURS[0] with its alpha divided by 1.5.
    const float k = shot == SHOT_TYPE_LIME || shot == SHOT_TYPE_RED ? ALPHA_FULL : ALPHA_DIM;
    // The newest sample gets no pair.
    const uint32_t pairs = m_count - 1;
    const auto divisor = static_cast<float>(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        // With 5 samples there are 4 pairs, and i = 0..3 gives t = 0.1 (0 clamped up), 0.25, 0.5
        // and 0.75; at i = 2, h = 2.5.
        const float t = clampFloat(static_cast<float>(i) / divisor, BALL_LOW_T, HIGH_T);
        // At i = 2, (i + 1) / 4 = 0.75 is clamped into [0.05, 0.45], so the outer vertex's alpha
        // uses 0.45 while the inner one's uses 0.5.
        const float t2 = clampFloat(static_cast<float>(i + 1) / divisor, 0.1f * t, 0.9f * t);
        const float h = t * BALL_WIDTH / 2.0f;
        const float v = 1.0f - t;
        const ZqVector3& p = m_samples[i];
        // The two vertices differ only in z, so the ribbon lies across the z axis at each sample,
        // with u at 0 and 1 across it and v = 1 - t along it.
        out[2 * i] = {p.x, p.y, p.z - h, argbOf(rgb, t * 255.0f / k), 0.0f, v};
        out[2 * i + 1] = {p.x, p.y, p.z + h, argbOf(rgb, t2 * 255.0f / k), 1.0f, v};
    }
    return pairs;
}

// ---------------------------------------------------------------------------------------------
// Blade trail

CFencingColorTrack::CFencingColorTrack() : CColorTrack(CAPACITY) {}

void CFencingColorTrack::addSample(const ZqVector3& base, const ZqVector3& tip) {
    // When the trail is full, the oldest sample, at the end, is dropped before the shift.
    if (m_count == CAPACITY) {
        --m_count;
    }
    // Samples move up one place, so index 0 is always the newest, the reverse of the ball trail's
    // order.
    std::copy_backward(m_samples.begin(), m_samples.begin() + m_count,
                       m_samples.begin() + m_count + 1);
    m_samples[0] = {base, tip};
    ++m_count;
}

void CFencingColorTrack::removeSample() {
    if (m_count > 0) {
        --m_count;
    } else {
        // Only a removal from an already empty trail calls setActive(false); the removal that
        // empties it leaves it as it was.
        setActive(false);
    }
}

uint32_t CFencingColorTrack::buildVertices(ColorTrackVertex* const out) const {
    const auto divisor = static_cast<float>(m_count);
    for (uint32_t i = 0; i < m_count; ++i) {
        // Index 0 is the newest, so t rises toward the old end and the alpha (1 - t) fades: with 5
        // samples, i = 0 gives t = 0.2 and an alpha of 0.8 x 255 / 1.4, about 145.7, stored as
        // 145.
        const float t = clampFloat(static_cast<float>(i) / divisor, BLADE_LOW_T, HIGH_T);
        const uint32_t argb = argbOf(COLOUR, (1.0f - t) * 255.0f / BLADE_ALPHA_DIVISOR);
        const float v = 1.0f - t;
        const Sample& s = m_samples[i];
        // The base and the tip are the strip's two edges, so every sample makes a pair, unlike the
        // ball trail's count - 1.
        out[2 * i] = {s.base.x, s.base.y, s.base.z, argb, 0.0f, v};
        out[2 * i + 1] = {s.tip.x, s.tip.y, s.tip.z, argb, 1.0f, v};
    }
    return m_count;
}

void CFencingColorTrack::setOwnStates(ZqGlState& state) const {
    state.setAlphaRef(ALPHA_REF);
}

// ---------------------------------------------------------------------------------------------
// Companion

void CColorTrackVB::setTransparentStates() {
    if (m_pTrack != nullptr) {
        m_pTrack->setStates();
    }
}

void CColorTrackVB::drawTransparent() {
    if (m_pTrack != nullptr) {
        m_pTrack->draw();
    }
}

void CColorTrackVB::endDraw() {
    if (m_pTrack != nullptr) {
        m_pTrack->restoreStates();
    }
}

float CColorTrackVB::getSortKey() const {
    // Without a track, the class's default sort key still gives the companion a place in the
    // order.
    return m_pTrack != nullptr ? m_pTrack->getSortKey() : CColorTrack::SORT_KEY;
}

bool queueColorTrack(CColorTrack* const track) {
    CRenderQueue* const queue = CRenderQueue::getInstance();
    CRenderSpritePool* const pool = CRenderSpritePool::getLiving();
    if (queue == nullptr || pool == nullptr) {
        return false;
    }
    CColorTrackVB* const companion = pool->create<CColorTrackVB>(track);
    // A pool that cannot make the companion is counted as a dropped entry in the queue, and the
    // trail is not queued.
    if (companion == nullptr) {
        queue->countDropped();
        return false;
    }
    queue->add(RENDER_GROUP, companion, false);
    return true;
}
