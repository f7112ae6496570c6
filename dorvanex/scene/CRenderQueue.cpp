/*
 * Collects render objects per group into opaque, transparent and shadow lists during a frame and
 * draws them. add takes ownership, prepares the object, culls it and files it; drawGroup draws the
 * opaque list nearest first, the transparent list farthest first, then the shadow list through a
 * stencil pass. drawAll draws every group below LATE_GROUP between two state resets, drawLate
 * draws LATE_GROUP and presents, and clear gives every queued object back to its pool.
 * calcShadowMatrix keeps a ground-projection matrix in m_shadowMatrix.
 */
#include "dorvanex/scene/CRenderQueue.h"

#include "dorvanex/core/render/GameEffects.h"
#include "dorvanex/core/render/GameRender.h"
#include "zq/zq.h"

#include <algorithm>
#include <cmath>

// Set by the most recently constructed queue and cleared by its destructor; getInstance returns
// it.
CRenderQueue* CRenderQueue::m_pLiving = nullptr;

namespace {

// Scratch room for one list: every model piece and sprite the pools can hold.
constexpr size_t LIST_CAPACITY = NR_RENDER_OBJ_SLOTS + NR_RENDER_SPRITE_SLOTS;

// A directional light (w = 0) over the upward-facing plane y = 4, in use until calcShadowMatrix is
// called again.
const ZqVector4 DEFAULT_LIGHT(1.0f, 1.0f, 0.0f, 0.0f);
const ZqVector3 DEFAULT_GROUND_POINT(0.0f, 4.0f, 0.0f);
const ZqVector3 DEFAULT_GROUND_NORMAL(0.0f, 1.0f, 0.0f);

// A key that is not a number (from a degenerate matrix) sorts as 0, which keeps the order
// strict and weak.
float sortKey(const CRenderBase& object) {
    const float key = object.getSortKey();
    return std::isnan(key) ? 0.0f : key;
}

void drawOne(CRenderBase& object, const bool transparent) {
    object.beginDraw();
    if (transparent) {
        object.setTransparentStates();
    } else {
        object.setOpaqueStates();
    }
    // Only pass 0 is drawn, and only when a current shader starts a technique; beginDraw and
    // endDraw run either way.
    ZqGlShader* const shader = ZqGlShader::getCurrent();
    if (shader != nullptr && shader->beginTechnique() != 0) {
        if (shader->beginPass(0)) {
            if (transparent) {
                object.drawTransparent();
            } else {
                object.drawOpaque();
            }
            shader->endPass();
        }
        shader->endTechnique();
    }
    object.endDraw();
}

} // namespace

CRenderQueue::CRenderQueue() {
    for (auto& lists : m_lists) {
        for (List& list : lists) {
            // Each list can hold every object both pools can make, so push_back in add does not
            // reallocate.
            list.reserve(LIST_CAPACITY);
        }
    }
    m_sortScratch.reserve(LIST_CAPACITY);
    // useDefaultLight is false, so construction does not depend on a default light existing.
    calcShadowMatrix(DEFAULT_LIGHT, DEFAULT_GROUND_POINT, DEFAULT_GROUND_NORMAL, false);
    m_pLiving = this;
}

CRenderQueue::~CRenderQueue() {
    clear();
    if (m_pLiving == this) {
        m_pLiving = nullptr;
    }
}

CRenderQueue* CRenderQueue::getInstance() {
    return m_pLiving;
}

void CRenderQueue::add(const uint32_t group, CRenderBase* const object, const bool shadow) {
    if (object == nullptr) {
        return;
    }
    // Once passed to add the queue owns the object: a bad group or a culled object goes back to
    // its pool at once.
    if (group >= NR_GROUPS) {
        deleteRenderObject(object);
        return;
    }
    // Prepared before the cull test and the list choice, so both see the prepared state.
    if (object->needsPrepare()) {
        object->prepare();
    }
    if (m_cullEnable && object->isCulled()) {
        deleteRenderObject(object);
        return;
    }
    // The shadow flag wins over transparency, so a transparent shadow caster lands in the shadow
    // list only.
    const LIST list = shadow                    ? LIST_SHADOW
                      : object->isTransparent() ? LIST_TRANSPARENT
                                                : LIST_OPAQUE;
    m_lists[list][group].push_back(object);
}

void CRenderQueue::drawSorted(const List& list, const bool transparent) {
    m_sortScratch.clear();
    for (CRenderBase* const object : list) {
        m_sortScratch.push_back({sortKey(*object), object});
    }
    // stable_sort keeps add order for equal keys. Keys 5, 2, 9 draw as 2, 5, 9 when opaque
    // (nearest first) and 9, 5, 2 when transparent (farthest first, so blending covers what lies
    // behind).
    if (transparent) {
        std::stable_sort(m_sortScratch.begin(), m_sortScratch.end(),
                         [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    } else {
        std::stable_sort(m_sortScratch.begin(), m_sortScratch.end(),
                         [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    }
    for (const Keyed& k : m_sortScratch) {
        drawOne(*k.object, transparent);
    }
}

void CRenderQueue::drawShadows(const List& list) {
    ZqGlState* const state = ZqGlState::getCurrent();
    if (list.empty() || state == nullptr) {
        return;
    }
    // The first shadow triangle on a pixel raises its stencil value from 0 and every later
    // one fails the test, so overlapping shadows darken the ground once.
    state->setStencilEnable(true);
    state->setStencilFunc(ZqGlState::CMPFUNC_EQUAL);
    state->setStencilRef(0);
    state->setStencilMask(0xFFFFFFFFu);
    state->setStencilWriteMask(0xFFFFFFFFu);
    state->setStencilFail(ZqGlState::STENCILOP_KEEP);
    state->setStencilZFail(ZqGlState::STENCILOP_KEEP);
    state->setStencilPass(ZqGlState::STENCILOP_INCR);
    state->setAlphaBlendEnable(true);
    state->setBlendOp(ZqGlState::BLENDOP_ADD);
    state->setSrcBlend(ZqGlState::BLEND_SRCALPHA);
    state->setDestBlend(ZqGlState::BLEND_INVSRCALPHA);
    state->setCullMode(ZqGlState::CULLMODE_NONE);
    state->setAlphaTestEnable(false);
    state->setAmbient(0.0f, 0.0f, 0.0f, 1.0f);
    state->setDiffuse(0.0f, 0.0f, 0.0f, SHADOW_ALPHA);
    state->setSpecular(0.0f, 0.0f, 0.0f, 1.0f);
    state->setShininess(0.0f);
    state->setZWriteEnable(false);
    state->setZFunc(ZqGlState::CMPFUNC_LESSEQUAL);
    // The vertex-blend shader is switched to its shadow technique; the draw below uses whichever
    // shader is current.
    if (ZqGlShader* const blend = ZqGlShader::getShader(getGameEffectId(GAME_EFFECT_VERTEX_BLEND));
        blend != nullptr) {
        blend->setTechnique(SHADOW_TECHNIQUE);
    }
    ZqGlShader* const shader = ZqGlShader::getCurrent();
    if (shader != nullptr && shader->beginTechnique() != 0) {
        if (shader->beginPass(0)) {
            for (CRenderBase* const object : list) {
                object->beginDraw();
                object->drawShadow();
                object->endDraw();
            }
            shader->endPass();
        }
        shader->endTechnique();
    }
    // Only stencil, Z write and the material are put back; blending, culling, alpha test and the Z
    // function stay as set above.
    state->setStencilEnable(false);
    state->setZWriteEnable(true);
    state->setAmbient(0.0f, 0.0f, 0.0f, 1.0f);
    state->setDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
    state->setSpecular(0.5f, 0.5f, 0.5f, 1.0f);
    state->setShininess(1.0f);
}

void CRenderQueue::drawGroup(const float /*dt*/, const uint32_t group) {
    if (group >= NR_GROUPS) {
        return;
    }
    // Opaque first, transparent blended over it, then shadows, which test LESSEQUAL against the
    // depth already drawn.
    drawSorted(m_lists[LIST_OPAQUE][group], false);
    drawSorted(m_lists[LIST_TRANSPARENT][group], true);
    drawShadows(m_lists[LIST_SHADOW][group]);
}

void CRenderQueue::drawAll(const float dt) {
    resetRenderStates();
    // LATE_GROUP and any group above it are left for drawLate.
    for (uint32_t group = 0; group < LATE_GROUP; ++group) {
        drawGroup(dt, group);
    }
    resetRenderStates();
}

void CRenderQueue::drawLate(const float dt) {
    drawGroup(dt, LATE_GROUP);
    // Presenting comes after the late group, so that group is drawn last in the frame.
    presentRenderTarget();
    swapOffscreenTargets();
}

void CRenderQueue::clear() {
    for (auto& lists : m_lists) {
        for (List& list : lists) {
            for (CRenderBase* const object : list) {
                deleteRenderObject(object);
            }
            list.clear();
        }
    }
    // m_dropped is reset only here.
    m_dropped = 0;
}

void CRenderQueue::beginFrame(const float /*dt*/) {
    clearRenderTarget();
}

void CRenderQueue::resetRenderStates() {
    if (ZqGlState* const state = ZqGlState::getCurrent(); state != nullptr) {
        state->resetAllStates();
    }
}

uint32_t CRenderQueue::getListSize(const uint32_t group, const LIST list) const {
    // An out-of-range group or list gives 0, as getListObject gives null.
    return group < NR_GROUPS && list < NR_LISTS ? static_cast<uint32_t>(m_lists[list][group].size())
                                                : 0;
}

const CRenderBase* CRenderQueue::getListObject(const uint32_t group, const LIST list,
                                               const uint32_t i) const {
    if (group >= NR_GROUPS || list >= NR_LISTS || i >= m_lists[list][group].size()) {
        return nullptr;
    }
    return m_lists[list][group][i];
}

void CRenderQueue::calcShadowMatrix(const ZqVector4& light, const ZqVector3& point,
                                    const ZqVector3& normal, const bool useDefaultLight) {
    ZqVector4 l = light;
    if (useDefaultLight) {
        if (const ZqGlLight* const def = ZqGlLight::getDefaultLight(); def != nullptr) {
            // The given light is kept when there is no default light.
            l = def->getDir();
        }
    }
    m_shadowMatrix = shadowMatrix(l, planeFromPointNormal(point, normal));
}

ZqVector4 CRenderQueue::planeFromPointNormal(const ZqVector3& point, const ZqVector3& normal) {
    // For point (0, 4, 0) and normal (0, 1, 0) this gives (0, 1, 0, -4), the plane y - 4 = 0.
    return ZqVector4(normal.x, normal.y, normal.z, -point.dot(normal));
}

ZqMatrix CRenderQueue::shadowMatrix(const ZqVector4& light, const ZqVector4& plane) {
    ZqVector4 p = plane;
    const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // A zero-length normal leaves the plane unnormalised.
    if (n > 0.0f) {
        p.mul(1.0f / n);
    }
    // M = P^T L - (P . L) I: a point p goes to (p . P) L - (P . L) p, which lies on the plane.
    const float d = -p.dot(light);
    const float pl[4] = {p.x, p.y, p.z, p.w};
    const float ll[4] = {light.x, light.y, light.z, light.w};
    ZqMatrix m;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m.m[i][j] = pl[i] * ll[j] + (i == j ? d : 0.0f);
        }
    }
    // For a directional light the divide keeps w at 1: with plane (0, 1, 0, -4) and light (1, 1,
    // 0, 0), d is -1 and (0, 5, 0, 1) maps to (-1, 4, 0, 1), one unit back along the light's line
    // onto y = 4. A point light keeps the unscaled matrix.
    if (light.w == 0.0f && d != 0.0f) {
        m.mul(1.0f / d);
    }
    return m;
}
