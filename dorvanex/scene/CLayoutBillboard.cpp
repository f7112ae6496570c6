#include "dorvanex/scene/CLayoutBillboard.h"

#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldRef.h"
#include "dorvanex/dld/CDldTypes.h"
#include "zq/zq.h"

namespace {

// Clear flags of the target: colour, depth and stencil.
constexpr uint32_t CLEAR_ALL = 7;

} // namespace

CLayoutBillboard::CLayoutBillboard(const bool billboard, const float width, const float height,
                                   const bool mover, CDldFile* const layout, const uint32_t layer,
                                   const uint32_t targetWidth, const uint32_t targetHeight,
                                   const ZqGlTexture::FORMAT targetFormat, const bool targetMip) {
    m_pLayer = dldCreate<CDldLayer>();
    m_pLayer->setFile(layout, layer);
    // Into a target of its own the layer draws at once, with linear filtering.
    CDldRenderInfo& info = m_pLayer->getRenderInfo();
    info.mode = (info.mode & ~(CDldRenderInfo::PATH_MASK | CDldRenderInfo::FILTER_MASK)) |
                (CDldRenderInfo::PATH_IMMEDIATE << CDldRenderInfo::PATH_SHIFT) |
                (1u << CDldRenderInfo::FILTER_SHIFT);
    m_pTarget = ZqGlTexture::createRenderTarget(targetWidth, targetHeight, targetFormat, targetMip);
    const float tw = static_cast<float>(targetWidth);
    const float th = static_cast<float>(targetHeight);
    if (billboard) {
        m_pSprite = std::make_unique<CSPBillboard>(m_pTarget, width, height, 0.0f, 0.0f, tw, th);
    } else {
        m_pSprite = std::make_unique<CSPSprite3D>(m_pTarget, width, height, 0.0f, 0.0f, tw, th);
    }
    if (mover) {
        m_pMover = std::make_unique<Mover>();
    }
}

CLayoutBillboard::~CLayoutBillboard() {
    m_pMover.reset();
    m_pSprite.reset();
    if (m_pTarget != nullptr) {
        m_pTarget->release();
        m_pTarget = nullptr;
    }
    dldRelease(m_pLayer);
}

ZqVector3 CLayoutBillboard::getPosition() const {
    ZqVector3 t(0.0f, 0.0f, 0.0f);
    m_pSprite->peekWorldMatrix().getTrans(t);
    return t;
}

void CLayoutBillboard::setPosition(const ZqVector3& position) {
    m_pSprite->getWorldMatrix().setTrans(position);
}

void CLayoutBillboard::update(const float dt) {
    m_pLayer->update(dt);
    if (m_pMover == nullptr || !m_pMover->active) {
        return;
    }
    Mover& mover = *m_pMover;
    const float step = dt * 0.001f;
    const ZqVector3 position = getPosition();
    const ZqVector3 delta = mover.target - position;
    if (delta.length() >= NEAR_DISTANCE) {
        mover.velocity += (delta * STIFFNESS - mover.velocity * DAMPING) * step;
    }
    const ZqVector3 move = mover.velocity * step;
    const float along = delta.dot(move);
    // The step reaches the target when it runs towards it no further than the target lies.
    if (along >= 0.0f && along <= move.dot(move)) {
        setPosition(mover.target);
        mover.active = false;
        mover.velocity = ZqVector3(0.0f, 0.0f, 0.0f);
    } else {
        setPosition(position + move);
    }
}

void CLayoutBillboard::show(const bool stopAtEnd) {
    setVisible(true);
    m_pLayer->play(stopAtEnd ? CDldLayer::END_STOP : CDldLayer::END_LOOP);
}

void CLayoutBillboard::setTarget(const ZqVector3& position) {
    if (m_pMover != nullptr) {
        m_pMover->active = true;
        m_pMover->target = position;
    } else {
        setPosition(position);
    }
}

void CLayoutBillboard::draw() {
    // Without its target the layer would draw into whatever target is current.
    if (m_pTarget == nullptr || !m_pSprite->isVisible()) {
        return;
    }
    // The game's render target (the global one, not this billboard's accessor of the same
    // name) is put back, or the rest of the frame would draw into the billboard's texture.
    ZqGlTexture* const previous = ::getRenderTarget();
    ::setRenderTarget(m_pTarget);
    ZqGlSystem::clear(CLEAR_ALL, 0, 1.0f, 0);
    m_pLayer->draw();
    ::setRenderTarget(previous);
    m_pSprite->draw(1);
}
