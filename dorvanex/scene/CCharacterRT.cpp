/*
 * Draws a character either in the usual way or into its own render target, which a queued 2D
 * sprite then puts on screen. The constructor makes the target and then the sprite. setScreenRect
 * and setAlpha only change the sprite, and do nothing if the target could not be made. draw takes
 * the target path only when render-to-target is enabled and the target exists.
 */
#include "dorvanex/scene/CCharacterRT.h"

#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/scene/CCharacterFace.h"
#include "dorvanex/scene/CSPSprite.h"
#include "zq/zq.h"

namespace {

constexpr uint32_t CLEAR_ALL = 7;
constexpr uint32_t CLEAR_COLOUR = 0;
constexpr float CLEAR_DEPTH = 1.0f;
constexpr uint32_t CLEAR_STENCIL = 0;
// The character's dt is in milliseconds, but the face steps in seconds.
constexpr float MS_PER_SECOND = 1000.0f;
constexpr uint8_t OPAQUE = 255;

} // namespace

CCharacterRT::CCharacterRT(const int32_t modelId) : CSPModel(GROUP_CHARACTER), CCharacter(modelId) {
    m_pTarget = ZqGlTexture::createRenderTarget(TARGET_WIDTH, TARGET_HEIGHT, TARGET_FORMAT, true);
    if (m_pTarget == nullptr) {
        return;
    }
    // The sprite exists only when the target does, and the null checks on m_pSprite rely on this.
    m_pSprite = std::make_unique<CSPSprite2D>(m_pTarget, 0.0f, 0.0f);
    m_pSprite->setCenter(0.0f, 0.0f);
    m_pSprite->setPosition(0.0f, 0.0f);
    m_pSprite->setQueued(true);
    m_pSprite->setZWrite(true);
    m_pSprite->setAlpha(OPAQUE);
}

CCharacterRT::~CCharacterRT() {
    m_pSprite.reset();
    if (m_pTarget != nullptr) {
        m_pTarget->release();
        m_pTarget = nullptr;
    }
}

void CCharacterRT::setScreenRect(const float x, const float y, const float width,
                                 const float height) {
    if (m_pSprite) {
        // For example, a rect 512 x 384 scales the 1024 x 768 picture by 0.5 on each axis.
        m_pSprite->setScale(width / static_cast<float>(TARGET_WIDTH),
                            height / static_cast<float>(TARGET_HEIGHT));
        m_pSprite->setPosition(x, y);
    }
}

void CCharacterRT::setAlpha(const uint8_t alpha) {
    if (m_pSprite) {
        m_pSprite->setAlpha(alpha);
    }
}

void CCharacterRT::draw(const float dt) {
    if (!m_renderToTarget || m_pTarget == nullptr) {
        CCharacter::draw(dt);
        return;
    }
    // The bound target is saved so that whatever was bound before is restored, not just the
    // screen.
    ZqGlTexture* const previous = ::getRenderTarget();
    ::setRenderTarget(m_pTarget);
    ZqGlSystem::clear(CLEAR_ALL, CLEAR_COLOUR, CLEAR_DEPTH, CLEAR_STENCIL);
    // Immediate drawing is needed because this target is bound only until it is restored below;
    // queued draws would run later against another target.
    CSPBoneNoBlendAnim::drawImmediate(dt);
    if (m_pFace) {
        m_pFace->drawImmediate(dt / MS_PER_SECOND);
    }
    ::setRenderTarget(previous);
    m_pSprite->draw(SPRITE_GROUP);
    // Accessories draw the usual way, not into the target.
    drawAccessories(dt);
}
