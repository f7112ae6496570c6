// The athlete's marker above its head and its particle effect sets.
#include "dorvanex/event/CPlayerBase.h"

#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CLayoutBillboard.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "zq/zq.h"

namespace {

constexpr const char* HEAD_BONE = "Head";
// The marker's render target: A8R8G8B8, so the layer's transparent parts stay clear.
constexpr ZqGlTexture::FORMAT MARKER_TARGET_FORMAT = 21;
// Player 1 plays on the framework's engine, player 2 on the game's own.
constexpr uint32_t SIDE_PLAYER_1 = 0;
constexpr uint32_t SIDE_PLAYER_2 = 1;

} // namespace

CPlayerBase::~CPlayerBase() = default;

ZqVector3 CPlayerBase::getMarkerPosition() const {
    ZqVector3 head = getBonePosition(HEAD_BONE);
    head.y += MARKER_HEAD_OFFSET;
    return head;
}

void CPlayerBase::createMarker(const int32_t kind, const int32_t value) {
    if (kind < 0 || value < 0) {
        return;
    }
    m_pMarker = std::make_unique<CLayoutBillboard>(
        true, MARKER_WIDTH, MARKER_HEIGHT, false, findHudLayout(static_cast<uint32_t>(kind)),
        static_cast<uint32_t>(value), MARKER_TARGET_WIDTH, MARKER_TARGET_HEIGHT,
        MARKER_TARGET_FORMAT, false);
    // The layer loops for as long as the marker lives; showing and hiding is the sprite's.
    // The sprite keeps its opaque vertex colour: the texture's own alpha leaves the layer's
    // empty parts clear, and a vertex alpha of 0 would hide the marker for good.
    m_pMarker->getLayer()->play(CDldLayer::END_LOOP);
    placeMarker();
}

void CPlayerBase::setMarkerVisible(const bool visible) {
    m_markerShown = visible;
    if (m_pMarker && m_pMarker->getSprite() != nullptr) {
        m_pMarker->getSprite()->setVisible(visible && isVisible());
    }
}

void CPlayerBase::placeMarker() {
    if (m_pMarker) {
        m_pMarker->setPosition(getMarkerPosition());
    }
}

void CPlayerBase::updateMarker(const float dt) {
    if (m_pMarker) {
        placeMarker();
        m_pMarker->update(dt);
    }
}

void CPlayerBase::drawMarker() {
    if (m_pMarker) {
        m_pMarker->draw();
    }
}

ZqVector3 CPlayerBase::projectHeadToScreen(const ZqVector4& viewport, const float offset) const {
    ZqVector3 head = getBonePosition(HEAD_BONE);
    head.y += offset;
    const ZqGlCamera* const camera = ZqGlCamera::getCurrent();
    if (camera == nullptr) {
        return ZqVector3(0.0f, 0.0f, 0.0f);
    }
    // Through view and projection to normalised device coordinates, then into the viewport.
    // The camera's view-to-clip matrix alone would treat the world position as seen from the
    // camera.
    const ZqVector4 clip = ZqVector4(head.x, head.y, head.z, 1.0f) * camera->getWorldProjMatrix();
    if (clip.w == 0.0f) {
        return ZqVector3(0.0f, 0.0f, 0.0f);
    }
    const float x = clip.x / clip.w;
    const float y = clip.y / clip.w;
    return ZqVector3(viewport.x + (x + 1.0f) * 0.5f * viewport.z,
                     viewport.y + (1.0f - y) * 0.5f * viewport.w, clip.z / clip.w);
}

void CPlayerBase::createEffects() {
    if (m_playerNo > 1) {
        return;
    }
    const uint32_t side = m_playerNo == 1 ? SIDE_PLAYER_2 : SIDE_PLAYER_1;
    const CResourceManager* const bank = CResourceManager::getInstance();
    for (const int32_t id : m_effectIds) {
        // A set the bank does not hold is not filed: playing it answers 0.
        if (m_effects.count(id) != 0 ||
            bank->getEffectSet(getEffectResource(id), CResourceManager::BANK_CHAPTER) == nullptr) {
            continue;
        }
        m_effects[id] = side;
    }
}

bool CPlayerBase::findEffect(const int32_t effectId) const {
    return m_effects.count(effectId) != 0;
}

uint64_t CPlayerBase::playEffect(const int32_t effectId, const bool loop,
                                 const ZqVector3& position) {
    const auto it = m_effects.find(effectId);
    if (it == m_effects.end()) {
        return 0;
    }
    CEffectManager* const effects = CEffectManager::getInstance();
    if (!effects->play(it->second, effectId, position, loop)) {
        return 0;
    }
    // The set files each new instance at the front of its records.
    const CPmEffectSet* const set = effects->getSet(it->second, effectId);
    return set != nullptr ? set->getRecordHandle(0) : 0;
}

CPmEffectSet* CPlayerBase::effectSetFor(const int32_t effectId) const {
    const auto it = m_effects.find(effectId);
    return it != m_effects.end() ? CEffectManager::getInstance()->getSet(it->second, effectId)
                                 : nullptr;
}

void CPlayerBase::stopEffect(const int32_t effectId) {
    if (const auto it = m_effects.find(effectId); it != m_effects.end()) {
        CEffectManager::getInstance()->stop(it->second, effectId);
    }
}

void CPlayerBase::stopAllEffects() {
    for (const auto& [id, side] : m_effects) {
        CEffectManager::getInstance()->stop(side, id);
    }
}
