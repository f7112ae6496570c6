// CCharacterRT: a character that can draw itself into its own 1024 x 768 render target, shown
// on screen by a 2D sprite through the render queue (the select screens). With render to
// target off it draws as any character. Main thread only.
#pragma once

#include "dorvanex/scene/CCharacter.h"

#include <cstdint>
#include <memory>

class CSPSprite2D;
class ZqGlTexture;

class CCharacterRT : public CCharacter {
public:
    static constexpr uint32_t TARGET_WIDTH = 1024;
    static constexpr uint32_t TARGET_HEIGHT = 768;
    // A8R8G8B8.
    static constexpr uint32_t TARGET_FORMAT = 21;
    // The render group the screen sprite is queued in.
    static constexpr uint32_t SPRITE_GROUP = 2;

    // Makes the target (with depth) and its sprite at (0, 0); a device that cannot make the
    // target leaves the character drawing as a plain one.
    explicit CCharacterRT(int32_t modelId);
    ~CCharacterRT() override;

    void setRenderTargetEnable(bool on) { m_renderToTarget = on; }
    bool isRenderTargetEnable() const { return m_renderToTarget; }
    // Where the picture shows on screen, in pixels: the sprite scaled to width x height.
    void setScreenRect(float x, float y, float width, float height);
    // The screen sprite's alpha, 0..255.
    void setAlpha(uint8_t alpha);
    using CCharacter::setAlpha;

    void draw(float dt) override;
    using CCharacter::draw;

    ZqGlTexture* getRenderTarget() const { return m_pTarget; }
    const CSPSprite2D* getScreenSprite() const { return m_pSprite.get(); }

private:
    bool m_renderToTarget = false;
    ZqGlTexture* m_pTarget = nullptr;
    std::unique_ptr<CSPSprite2D> m_pSprite;
};
