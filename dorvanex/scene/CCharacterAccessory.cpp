/*
 * Implements two accessory models on top of CSPModel. The rigid one draws with no bones or texture
 * players. The animated one feeds its CAnmPlayerPair's bones and texture players into
 * CSPModel::draw each frame. An animated accessory loads in two steps, first the model by the id
 * kept at construction and then the players of one animation, and it starts out looping. Each
 * four-argument draw throws its arguments away and calls the one-argument draw.
 */
#include "dorvanex/scene/CCharacterAccessory.h"

#include "zq/zq.h"

CCharacterAccessory::CCharacterAccessory() : CSPModel(GROUP_SCENE) {}

CCharacterAccessory::CCharacterAccessory(const int32_t modelId) : CSPModel(GROUP_SCENE) {
    // The id is only stored here; CCharacterAnmAccessory::load reads it back to load the model.
    m_modelId = modelId;
}

CCharacterAccessory::~CCharacterAccessory() = default;

void CCharacterAccessory::draw(const float dt) {
    CSPModel::draw(dt, nullptr, nullptr, 0);
}

// The model's draw slot always draws the accessory's own way, whatever the caller hands in.
void CCharacterAccessory::draw(const float dt, const ZqMatrix* /*bones*/,
                               ZqGlTextureAnimationPlayer* const* /*players*/,
                               uint32_t /*nrPlayers*/) {
    // draw(float) is virtual, so on an animated accessory this call reaches the bone-driven draw.
    draw(dt);
}

CCharacterAnmAccessory::CCharacterAnmAccessory(const int32_t modelId)
    : CSPModel(GROUP_SCENE), CSPModelAnm(modelId), CCharacterAccessory(modelId) {}

CCharacterAnmAccessory::~CCharacterAnmAccessory() = default;

bool CCharacterAnmAccessory::isEnd() const {
    return m_players.isEnd();
}

int32_t CCharacterAnmAccessory::ChangeAnm(const int32_t animationId) {
    if (!m_players.changeSkeletal(animationId)) {
        return -1;
    }
    m_currentAnimationId = animationId;
    return 0;
}

void CCharacterAnmAccessory::setLoop(const uint8_t loop) {
    m_loop = loop;
    m_players.setLoop(loop);
}

bool CCharacterAnmAccessory::isLoop() const {
    return m_players.isLoop();
}

bool CCharacterAnmAccessory::load(const int32_t animationId) {
    // The check short-circuits, so the players load only once the model has. The animation id and
    // looping change only when both succeed.
    if (!CSPModel::load(m_modelId) || !m_players.load(animationId)) {
        return false;
    }
    m_currentAnimationId = animationId;
    setLoop(1);
    return true;
}

void CCharacterAnmAccessory::update(const float dt) {
    if (m_animationEnable) {
        // The step is scaled time: a speed factor of 0.5 with dt 16 advances the players by 8.
        m_players.advance(m_speedFactor * dt);
    }
}

void CCharacterAnmAccessory::draw(const float dt) {
    CSPModel::draw(dt, m_players.getBones(), m_players.getTexturePlayers(),
                   m_players.getNrTexturePlayers());
}

void CCharacterAnmAccessory::draw(const float dt, const ZqMatrix* /*bones*/,
                                  ZqGlTextureAnimationPlayer* const* /*players*/,
                                  uint32_t /*nrPlayers*/) {
    draw(dt);
}
