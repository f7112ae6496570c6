#include "dorvanex/scene/CSceneObjects.h"

#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/scene/CResourceManager.h"
#include "zq/zq.h"

CSceneOBJ::CSceneOBJ(const uint32_t group) : CSPModel(group) {}

void CSceneOBJ::draw(const float dt) {
    CSPModel::draw(dt, nullptr, nullptr, 0);
}

// ---- CSceneAnimOBJ -------------------------------------------------------------------------

CSceneAnimOBJ::CSceneAnimOBJ(const int32_t modelId)
    : CSPModel(GROUP_SCENE), CSPModelAnm(modelId), CSceneOBJ(GROUP_SCENE) {
    m_group = GROUP_SCENE;
}

CSceneAnimOBJ::~CSceneAnimOBJ() {
    releasePlayers();
}

void CSceneAnimOBJ::releasePlayers() {
    if (m_pPlayer != nullptr) {
        m_pPlayer->release();
        m_pPlayer = nullptr;
    }
    if (m_pTexturePlayer != nullptr) {
        m_pTexturePlayer->release();
        m_pTexturePlayer = nullptr;
    }
}

bool CSceneAnimOBJ::load(const int32_t animationId) {
    if (!CSPModel::load(m_modelId)) {
        return false;
    }
    releasePlayers();
    const CResourceManager* const rm = CResourceManager::getInstance();
    if (ZqGlAnimation* const a = rm->getAnimation(animationId, CResourceManager::BANK_CHAPTER);
        a != nullptr) {
        m_pPlayer = ZqGlAnimationPlayer::create(a, 0.0f);
    }
    if (ZqGlTextureAnimation* const t =
            rm->getTextureAnimation(animationId, CResourceManager::BANK_CHAPTER);
        t != nullptr) {
        m_pTexturePlayer = ZqGlTextureAnimationPlayer::create(t, 0.0f);
    }
    if (m_pPlayer == nullptr && m_pTexturePlayer == nullptr) {
        return false;
    }
    m_currentAnimationId = animationId;
    setLoop(1);
    if (m_pTexturePlayer != nullptr) {
        m_pTexturePlayer->setLoopMode(1);
    }
    return true;
}

void CSceneAnimOBJ::update(const float dt) {
    if (!m_animationEnable) {
        return;
    }
    const float step = dt * m_speedFactor;
    if (m_pPlayer != nullptr) {
        m_pPlayer->setRelativeTime(step);
    }
    if (m_pTexturePlayer != nullptr) {
        m_pTexturePlayer->setRelativeTime(step);
    }
}

void CSceneAnimOBJ::draw(const float dt, const ZqMatrix* const /*bones*/,
                         ZqGlTextureAnimationPlayer* const* const /*players*/,
                         const uint32_t /*nrPlayers*/) {
    const ZqMatrix* const bones = m_pPlayer != nullptr ? m_pPlayer->getMatrixArray() : nullptr;
    ZqGlTextureAnimationPlayer* const players[1] = {m_pTexturePlayer};
    CSPModel::draw(dt, bones, m_pTexturePlayer != nullptr ? players : nullptr,
                   m_pTexturePlayer != nullptr ? 1 : 0);
}

void CSceneAnimOBJ::draw(const float dt) {
    draw(dt, nullptr, nullptr, 0);
}

bool CSceneAnimOBJ::isEnd() const {
    return m_pPlayer != nullptr && m_pPlayer->isEnd();
}

int32_t CSceneAnimOBJ::ChangeAnm(const int32_t animationId) {
    if (m_pPlayer != nullptr) {
        m_pPlayer->release();
        m_pPlayer = nullptr;
    }
    m_currentAnimationId = animationId;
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

void CSceneAnimOBJ::setLoop(const uint8_t loop) {
    m_loop = loop != 0 ? 1 : 0;
    if (m_pPlayer != nullptr) {
        m_pPlayer->setLoopMode(m_loop);
    }
}

bool CSceneAnimOBJ::isLoop() const {
    return m_loop != 0;
}

// ---- CSceneRTOBJ, CSceneScreen -------------------------------------------------------------

CSceneRTOBJ::CSceneRTOBJ(const uint32_t group) : CSPModel(group), CSceneOBJ(group) {}

void CSceneRTOBJ::setTexture(const int32_t slot, ZqGlTexture* const texture) {
    // A slot the model's list does not have would write past it.
    if (slot < 0 || static_cast<size_t>(slot) >= m_textures.size()) {
        return;
    }
    m_currentSlot = slot;
    m_textures[static_cast<size_t>(slot)] = texture;
}

ZqGlTexture* CSceneRTOBJ::getTexture(const int32_t slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= m_textures.size()) {
        return nullptr;
    }
    return m_textures[static_cast<size_t>(slot)];
}

CSceneScreen::CSceneScreen() : CSPModel(GROUP_LATE), CSceneRTOBJ(GROUP_LATE) {}

void CSceneScreen::preDraw() {
    // The frame is drawn into the target the selector picks; the other one holds the last
    // finished frame.
    setTexture(0, getOffscreenTarget(getOffscreenTargetSelector() != 0 ? 0 : 1));
}

void CSceneScreen::draw(const float dt, const ZqMatrix* const bones,
                        ZqGlTextureAnimationPlayer* const* const players,
                        const uint32_t nrPlayers) {
    preDraw();
    CSPModel::draw(dt, bones, players, nrPlayers);
}

// ---- CScenePeople --------------------------------------------------------------------------

CScenePeople::CScenePeople() : CSPModel(GROUP_SCENE), CSceneRTOBJ(GROUP_SCENE) {}

void CScenePeople::addKey(ZqGlTexture* const texture, const float duration) {
    m_keys.push_back({texture, duration});
}

void CScenePeople::play(const bool loop) {
    m_loop = loop ? 1 : 0;
    m_playing = 1;
    m_time = 0.0f;
    m_currentKey = 0;
}

void CScenePeople::update(const float dt) {
    if (m_keys.empty() || m_playing == 0) {
        return;
    }
    m_time += dt * m_speed;
    if (m_keys[static_cast<size_t>(m_currentKey)].duration < m_time) {
        ++m_currentKey;
        m_time = 0.0f;
    }
    if (static_cast<size_t>(m_currentKey) >= m_keys.size()) {
        if (m_loop != 0) {
            m_currentKey = 0;
        } else {
            m_playing = 0;
            m_currentKey = static_cast<int32_t>(m_keys.size()) - 1;
        }
    }
    setTexture(0, m_keys[static_cast<size_t>(m_currentKey)].texture);
}
