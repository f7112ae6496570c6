/*
 * Implements scene models over a virtual CSPModel base: a rigid object, an animated object driven
 * by a CAnmPlayerPair, and objects whose texture slots can be replaced. The animated object's
 * update advances its players, and its draw hands their bones and texture players to
 * CSPModel::draw. The screen refreshes slot 0 from an off-screen target before each draw. The
 * crowd's update steps through timed keys and writes the current key's texture into slot 0.
 */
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

CSceneAnimOBJ::~CSceneAnimOBJ() = default;

bool CSceneAnimOBJ::load(const int32_t animationId) {
    // The check stops at the first failure, so the players are not loaded when the model fails,
    // and m_currentAnimationId keeps its old value on any failure.
    if (!CSPModel::load(m_modelId) || !m_players.load(animationId)) {
        return false;
    }
    m_currentAnimationId = animationId;
    // Runs after the players exist so the skeletal loop flag reaches them.
    setLoop(1);
    return true;
}

void CSceneAnimOBJ::update(const float dt) {
    if (m_animationEnable) {
        // Time is scaled by m_speedFactor; a factor of 0.5 with dt 16 advances the players by 8.
        m_players.advance(m_speedFactor * dt);
    }
}

void CSceneAnimOBJ::draw(const float dt, const ZqMatrix* const /*bones*/,
                         ZqGlTextureAnimationPlayer* const* const /*players*/,
                         const uint32_t /*nrPlayers*/) {
    // The bones and players passed in are ignored; the players' own are always used.
    CSPModel::draw(dt, m_players.getBones(), m_players.getTexturePlayers(),
                   m_players.getNrTexturePlayers());
}

void CSceneAnimOBJ::draw(const float dt) {
    draw(dt, nullptr, nullptr, 0);
}

bool CSceneAnimOBJ::isEnd() const {
    return m_players.isEnd();
}

int32_t CSceneAnimOBJ::ChangeAnm(const int32_t animationId) {
    // The id is recorded even when the change below fails.
    m_currentAnimationId = animationId;
    if (!m_players.changeSkeletal(animationId) || m_players.getSkeletal() == nullptr) {
        return 0;
    }
    // The new skeletal player takes the stored loop flag, so a loop set earlier survives a change
    // of animation.
    m_players.setSkeletalLoop(m_loop);
    return 1;
}

void CSceneAnimOBJ::setLoop(const uint8_t loop) {
    // The texture animation of a scene object always loops.
    m_loop = loop != 0 ? 1 : 0;
    m_players.setSkeletalLoop(m_loop);
    m_players.setTextureLoop(1);
}

bool CSceneAnimOBJ::isLoop() const {
    // Without a skeletal player, the flag stored by setLoop answers instead.
    return m_players.getSkeletal() != nullptr ? m_players.isLoop() : m_loop != 0;
}

// ---- CSceneRTOBJ, CSceneScreen -------------------------------------------------------------

CSceneRTOBJ::CSceneRTOBJ(const uint32_t group) : CSPModel(group), CSceneOBJ(group) {}

void CSceneRTOBJ::setTexture(const int32_t slot, ZqGlTexture* const texture) {
    // A slot the model's list does not have would write past it.
    if (slot < 0 || static_cast<size_t>(slot) >= m_textures.size()) {
        // An ignored slot also leaves m_currentSlot unchanged.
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

// A selector of 1 puts target 0 in the slot, and a selector of 0 puts target 1.
void CSceneScreen::preDraw() {
    // The frame is drawn into the target the selector picks; the other one holds the last
    // finished frame.
    setTexture(0, getOffscreenTarget(getOffscreenTargetSelector() != 0 ? 0 : 1));
}

void CSceneScreen::draw(const float dt, const ZqMatrix* const bones,
                        ZqGlTextureAnimationPlayer* const* const players,
                        const uint32_t nrPlayers) {
    // Runs first so that this draw already uses the slot's new texture.
    preDraw();
    CSPModel::draw(dt, bones, players, nrPlayers);
}

// ---- CScenePeople --------------------------------------------------------------------------

CScenePeople::CScenePeople() : CSPModel(GROUP_SCENE), CSceneRTOBJ(GROUP_SCENE) {}

void CScenePeople::addKey(ZqGlTexture* const texture, const float duration) {
    m_keys.push_back({texture, duration});
}

bool CScenePeople::loadLooping(const int32_t modelId, const std::span<const int32_t> textures,
                               const float keyMs) {
    if (!load(modelId)) {
        return false;
    }
    const CResourceManager* const resources = CResourceManager::getInstance();
    for (const int32_t texture : textures) {
        // Keys are appended after any the list already holds, and each is looked up in the chapter
        // bank.
        addKey(resources->getTexture(texture, CResourceManager::BANK_CHAPTER), keyMs);
    }
    // Restarts from key 0 with the time at zero.
    play(true);
    return true;
}

void CScenePeople::play(const bool loop) {
    m_loop = loop ? 1 : 0;
    m_playing = true;
    m_time = 0.0f;
    m_currentKey = 0;
}

void CScenePeople::update(const float dt) {
    // Returning here on an empty list keeps the indexing below in range.
    if (m_keys.empty() || !m_playing) {
        return;
    }
    m_time += dt * m_speed;
    // At most one key advances per call, and the time past the duration is dropped: with duration
    // 100, time 95 and a scaled dt of 10, the time reaches 105, the key advances and the extra 5
    // is lost.
    if (m_keys[static_cast<size_t>(m_currentKey)].duration < m_time) {
        ++m_currentKey;
        m_time = 0.0f;
    }
    if (static_cast<size_t>(m_currentKey) >= m_keys.size()) {
        if (m_loop != 0) {
            m_currentKey = 0;
        } else {
            m_playing = false;
            // Without a loop, playback stops on the last key, which stays shown.
            m_currentKey = static_cast<int32_t>(m_keys.size()) - 1;
        }
    }
    setTexture(0, m_keys[static_cast<size_t>(m_currentKey)].texture);
}
