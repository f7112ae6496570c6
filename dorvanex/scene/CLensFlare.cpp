/*
 * Each frame, draw moves the light into view space and tests a point below it against the camera.
 * It then picks the viewport: the full screen, or the main camera's rectangle in battle. Next it
 * projects the light to the screen and lets the static place work out each flare's position, scale
 * and alpha before queuing the sprites. createSprites must succeed first; until then draw finds no
 * sprites and queues nothing.
 */
#include "dorvanex/scene/CLensFlare.h"

#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CSPSprite.h"
#include "zq/zq.h"

#include <algorithm>
#include <cmath>

namespace {

// The whole screen outside split-screen battle.
const ZqVector4 FULL_VIEWPORT{0.0f, 0.0f, 1024.0f, 768.0f};
// Each flare is one 128 × 128 cell of the sheet, drawn at that size times its scale.
constexpr float CELL = 128.0f;

} // namespace

// Columns: u, v (pixels of the flare sheet), place t along the line, size factor s.
const CLensFlare::Row CLensFlare::ROWS[NR_FLARES] = {
    {0.0f, 0.0f, 0.0f, 1.0f},       {128.0f, 0.0f, 0.333f, 0.5f}, {0.0f, 0.0f, 0.5f, 0.25f},
    {128.0f, 128.0f, 0.725f, 1.0f}, {0.0f, 128.0f, 0.925f, 0.5f}, {128.0f, 0.0f, 1.05f, 0.75f},
    {0.0f, 0.0f, 1.25f, 1.0f},
};

// CSPModel can be initialised here only because it is a virtual base, built by the most derived
// class.
CLensFlare::CLensFlare() : CSPModel(GROUP_FLARE), CSceneOBJ(GROUP_FLARE) {}

CLensFlare::~CLensFlare() = default;

bool CLensFlare::createSprites() {
    ZqGlTexture* const sheet =
        CResourceManager::getInstance()->getTexture(FLARE_TEXTURE, CResourceManager::BANK_RESIDENT);
    if (sheet == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < NR_FLARES; ++i) {
        auto sprite =
            std::make_unique<CSPSprite2D>(sheet, CELL, CELL, ROWS[i].u, ROWS[i].v, CELL, CELL);
        // Additive blending without depth writes lets overlapping flares all show and brighten
        // each other.
        sprite->setBlendMode(CSPSpriteBase::BLEND_ADD);
        sprite->setQueued(true);
        sprite->setZWrite(false);
        m_sprites[i] = std::move(sprite);
    }
    return true;
}

CSPSprite2D* CLensFlare::getSprite(const uint32_t i) const {
    // An index of 7 or more gives null.
    return i < NR_FLARES ? m_sprites[i].get() : nullptr;
}

bool CLensFlare::place(const ZqVector3& s, const ZqVector4& viewport, Placement out[NR_FLARES]) {
    const float w = viewport.z;
    const float h = viewport.w;
    // Half the diagonal divides below: an empty viewport (a split screen whose rectangle is not
    // set yet) has no flare.
    const float r = std::sqrt((w * w + h * h) / 4.0f);
    // Checking the point too keeps NaN out of the positions and the alpha cast.
    if (!(r > 0.0f) || !std::isfinite(r) || !std::isfinite(s.x) || !std::isfinite(s.y)) {
        return false;
    }
    const float cx = viewport.x + w / 2.0f;
    const float cy = viewport.y + h / 2.0f;
    const float dx = s.x - cx;
    const float dy = s.y - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float mx = 2.0f * cx - s.x;
    const float my = 2.0f * cy - s.y;
    // Example in 1024 × 768: r = 640, centre (512, 384). A light at (832, 624) gives d = 400,
    // mirror (192, 144), alpha 0.625 × 255 = 159.
    const uint8_t alpha = static_cast<uint8_t>(std::min(d / r, 1.0f) * 255.0f);
    for (uint32_t i = 0; i < NR_FLARES; ++i) {
        const float t = ROWS[i].t;
        // For t = 0.5 this gives the centre (512, 384). Rows with t above 1 land beyond the mirror
        // point.
        out[i].x = (1.0f - t) * s.x + t * mx;
        out[i].y = (1.0f - t) * s.y + t * my;
        // With d = 400 and r = 640, a size factor of 0.25 gives 0.625, and 1 gives 1 (capped). A
        // light at the centre makes scale and alpha 0.
        out[i].scale = std::min(4.0f * d * ROWS[i].s / r, 1.0f);
        out[i].alpha = alpha;
    }
    return true;
}

void CLensFlare::draw(const float /*dt*/, const ZqMatrix* const /*bones*/,
                      ZqGlTextureAnimationPlayer* const* const /*players*/,
                      const uint32_t /*nrPlayers*/) {
    const ZqGlCamera* const camera = ZqGlCamera::getCurrent();
    if (camera == nullptr) {
        return;
    }
    const ZqVector3 light(m_lightPos.x, m_lightPos.y, m_lightPos.z);
    ZqVector3 p = light;
    p.rotTrans(camera->getWorldViewMatrix());
    // The result is kept even when false, so isOnScreen reports the last drawn frame's test.
    m_onScreen = camera->intersect(ZqDgPoint(p.x, p.y - TEST_DROP, p.z));
    if (!m_onScreen) {
        return;
    }
    ZqVector4 viewport = FULL_VIEWPORT;
    if (m_battle) {
        // The main camera's rectangle, also while the sub camera draws.
        const CBaseCamera* const main = CCameraManager::getInstance()->getMainCamera();
        if (main == nullptr) {
            return;
        }
        const ZqVector4& v = main->getViewport();
        // The rectangle is truncated to whole units before use.
        viewport = ZqVector4(std::trunc(v.x), std::trunc(v.y), std::trunc(v.z), std::trunc(v.w));
    }
    ZqVector3 s(0.0f, 0.0f, 0.0f);
    // The light is given in world space, so no further model transform is applied.
    s.project(light, viewport, camera->getNear(), camera->getFar(), camera->getViewProjMatrix(),
              camera->getWorldViewMatrix(), ZqMatrix::UNIT);
    Placement places[NR_FLARES];
    if (!place(s, viewport, places)) {
        return;
    }
    for (uint32_t i = 0; i < NR_FLARES; ++i) {
        CSPSprite2D* const sprite = m_sprites[i].get();
        if (sprite == nullptr) {
            continue;
        }
        sprite->setPosition(places[i].x, places[i].y);
        sprite->setScale(places[i].scale, places[i].scale);
        sprite->setAlpha(places[i].alpha);
        sprite->draw(GROUP_FLARE);
    }
}
