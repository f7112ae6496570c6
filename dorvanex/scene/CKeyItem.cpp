/*
 * CKeyItem draws its model rigidly. CKeyItemAnim loads its model, builds a skeletal player for an
 * animation from the chapter bank, advances it in update and passes its matrices as bones when
 * drawing. The player is released before a new one is made, on request and on destruction. The
 * loop flag is stored so each new player takes it.
 */
#include "dorvanex/scene/CKeyItem.h"

#include "dorvanex/scene/CResourceManager.h"
#include "zq/zq.h"

CKeyItem::CKeyItem(const uint32_t itemNumber)
    : CSPModel(GROUP_CHARACTER), m_itemNumber(itemNumber) {}

void CKeyItem::draw(const float dt) {
    CSPModel::draw(dt, nullptr, nullptr, 0);
}

CKeyItemAnim::CKeyItemAnim(const int32_t modelId, const uint32_t itemNumber)
    : CSPModel(GROUP_CHARACTER), CSPModelAnm(modelId), CKeyItem(itemNumber) {}

CKeyItemAnim::~CKeyItemAnim() {
    releasePlayer();
}

void CKeyItemAnim::releasePlayer() {
    if (m_pPlayer != nullptr) {
        m_pPlayer->release();
        m_pPlayer = nullptr;
    }
}

bool CKeyItemAnim::load(const int32_t animationId) {
    if (!CSPModel::load(m_modelId)) {
        return false;
    }
    m_currentAnimationId = 0;
    // ChangeAnm picks up the loop flag held before this load, and setLoop below then forces
    // looping onto the new player.
    if (ChangeAnm(animationId) == 0) {
        return false;
    }
    setLoop(1);
    return true;
}

void CKeyItemAnim::update(const float dt) {
    if (m_animationEnable && m_pPlayer != nullptr) {
        // The step is relative: a speed factor of 0.5 with dt = 16 advances the animation by 8.
        m_pPlayer->setRelativeTime(m_speedFactor * dt);
    }
}

void CKeyItemAnim::draw(const float dt, const ZqMatrix* const /*bones*/,
                        ZqGlTextureAnimationPlayer* const* const /*players*/,
                        const uint32_t /*nrPlayers*/) {
    // Without a player, null bones are passed.
    CSPModel::draw(dt, m_pPlayer != nullptr ? m_pPlayer->getMatrixArray() : nullptr, nullptr, 0);
}

void CKeyItemAnim::draw(const float dt) {
    draw(dt, nullptr, nullptr, 0);
}

void CKeyItemAnim::setTime(const float t) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->setTime(t);
    }
}

float CKeyItemAnim::getTime() const {
    return m_pPlayer != nullptr ? m_pPlayer->getTime() : 0.0f;
}

bool CKeyItemAnim::isEnd() const {
    return m_pPlayer != nullptr && m_pPlayer->isEnd();
}

int32_t CKeyItemAnim::ChangeAnm(const int32_t animationId) {
    // Released first, so on failure the item has no player: getTime gives 0, isEnd gives false,
    // and update does nothing.
    releasePlayer();
    ZqGlAnimation* const a =
        CResourceManager::getInstance()->getAnimation(animationId, CResourceManager::BANK_CHAPTER);
    if (a == nullptr) {
        return 0;
    }
    m_pPlayer = ZqGlAnimationPlayer::create(a, 0.0f);
    if (m_pPlayer == nullptr) {
        return 0;
    }
    m_pPlayer->setLoopMode(m_loop);
    return 1;
}

void CKeyItemAnim::setLoop(const uint8_t loop) {
    // Any non-zero value is stored as 1.
    m_loop = loop != 0 ? 1 : 0;
    if (m_pPlayer != nullptr) {
        m_pPlayer->setLoopMode(m_loop);
    }
}

bool CKeyItemAnim::isLoop() const {
    return m_loop != 0;
}
