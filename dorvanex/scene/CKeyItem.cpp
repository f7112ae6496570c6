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

CKeyItemAnim::~CKeyItemAnim() = default;

void CKeyItemAnim::releasePlayer() {
    m_players.releaseSkeletal();
}

bool CKeyItemAnim::load(const int32_t animationId) {
    if (!CSPModel::load(m_modelId)) {
        return false;
    }
    m_currentAnimationId = 0;
    if (ChangeAnm(animationId) == 0) {
        return false;
    }
    setLoop(1);
    return true;
}

void CKeyItemAnim::update(const float dt) {
    if (m_animationEnable) {
        m_players.advance(m_speedFactor * dt);
    }
}

void CKeyItemAnim::draw(const float dt, const ZqMatrix* const /*bones*/,
                        ZqGlTextureAnimationPlayer* const* const /*players*/,
                        const uint32_t /*nrPlayers*/) {
    CSPModel::draw(dt, m_players.getBones(), nullptr, 0);
}

void CKeyItemAnim::draw(const float dt) {
    draw(dt, nullptr, nullptr, 0);
}

void CKeyItemAnim::setTime(const float t) {
    m_players.setTime(t);
}

float CKeyItemAnim::getTime() const {
    const ZqGlAnimationPlayer* const player = m_players.getSkeletal();
    return player != nullptr ? player->getTime() : 0.0f;
}

bool CKeyItemAnim::isEnd() const {
    return m_players.isEnd();
}

int32_t CKeyItemAnim::ChangeAnm(const int32_t animationId) {
    if (!m_players.changeSkeletal(animationId) || m_players.getSkeletal() == nullptr) {
        return 0;
    }
    m_players.setSkeletalLoop(m_loop);
    return 1;
}

void CKeyItemAnim::setLoop(const uint8_t loop) {
    m_loop = loop != 0 ? 1 : 0;
    m_players.setSkeletalLoop(m_loop);
}

bool CKeyItemAnim::isLoop() const {
    return m_loop != 0;
}
