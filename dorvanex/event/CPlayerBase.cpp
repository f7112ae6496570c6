// The athlete: identity, run speed, resources, model and animation. The marker and the effect
// sets are in CPlayerBase_marker.cpp and CPlayerBase_effects.cpp.
#include "dorvanex/event/CPlayerBase.h"

#include "dorvanex/event/CDirector.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterRT.h"
#include "dorvanex/scene/CLayoutBillboard.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CharacterRoster.h"

#include <algorithm>

namespace {

// The event number whose athletes are built as render-target characters in load.
constexpr uint32_t TABLE_TENNIS = 8;

// The character read for a number outside 0 to 9.
int32_t tableCharacter(const int32_t character) {
    // Any number outside the table is read as character 0. For example, -1 gives 0, while 3 gives
    // 3.
    return character >= 0 && static_cast<uint32_t>(character) < NR_CHARACTERS ? character : 0;
}

CResourceManager* resources() {
    return CResourceManager::getInstance();
}

} // namespace

// Unlike tableCharacter, this asserts on a bad number instead of mapping it to 0.
uint32_t CPlayerBase::characterIndex(const int32_t character) {
    ZQ_ASSERT(character >= 0 && static_cast<uint32_t>(character) < NR_CHARACTERS,
              "character out of range");
    return static_cast<uint32_t>(character);
}

uint32_t CPlayerBase::playerIndex() const {
    ZQ_ASSERT(m_playerNo < 2, "not one of the two players");
    return m_playerNo;
}

CPlayerBase::CPlayerBase(const int32_t character, CDirector* const director)
    : m_character(character), m_pDirector(director) {}

uint32_t CPlayerBase::getEventNumber() const {
    // Without a director the event number is 0.
    return m_pDirector != nullptr ? m_pDirector->getEventNumber() : 0;
}

// Player 0 is always human. Player 1 is human in battle mode or when m_human is set. Any other
// number is not.
bool CPlayerBase::isHuman() const {
    if (m_playerNo == 0) {
        return true;
    }
    if (m_playerNo == 1) {
        return CGameWork::getInstance().isBattleMode() || m_human;
    }
    return false;
}

bool CPlayerBase::isMale() const {
    return isMaleCharacter(m_character);
}

void CPlayerBase::updateSpeed(const float dt) {
    // dt is in milliseconds and the acceleration is per second. For example, speed 5, dt 500 and
    // acceleration 2 give 6, which is then held to the range from m_minSpeed to m_maxSpeed
    // (std::clamp needs min not above max).
    m_speed = std::clamp(m_speed + dt / 1000.0f * m_acceleration, m_minSpeed, m_maxSpeed);
}

// Fills the three request lists and hands each to the chapter bank. List 0 holds the animations,
// model, face and, for a human, the effect sets. List 1 holds the extra models, and list 2 holds
// the character's fixed list. The lists are cleared first, so a repeated call does not request
// twice.
bool CPlayerBase::loadResources() {
    const int32_t event = static_cast<int32_t>(getEventNumber());
    const int32_t character = tableCharacter(m_character);
    m_modelId = getCharacterModelResource(event, character);
    m_faceIndex = getCharacterFace(character);
    m_animationIds.clear();
    collectAnimations(event, character, m_animationIds);
    m_effectIds.clear();
    collectEffects(event, m_effectIds);

    for (std::vector<CResourceRequest>& list : m_requests) {
        list.clear();
    }
    std::vector<CResourceRequest>& own = m_requests[0];
    for (const int32_t id : m_animationIds) {
        own.push_back({id, KIND_ANIMATION});
    }
    own.push_back({m_modelId, KIND_MODEL});
    own.push_back({m_faceIndex, KIND_FACE});
    if (isHuman()) {
        for (const int32_t id : m_effectIds) {
            own.push_back({getEffectResource(id), KIND_EFFECT_SET});
        }
    }
    std::vector<int32_t> extras;
    collectExtraResources(event, character, extras);
    for (const int32_t id : extras) {
        m_requests[1].push_back({id, KIND_MODEL});
    }
    // The character's list is copied up to, not including, its KIND_NONE entry, so it must end
    // with one.
    for (const CResourceRequest* r = getCharacterRequestList(character); r->kind != KIND_NONE;
         ++r) {
        m_requests[2].push_back(*r);
    }
    for (std::vector<CResourceRequest>& list : m_requests) {
        // requestList is given only the data pointer, so each list gets its own KIND_NONE end
        // entry.
        list.push_back({0, KIND_NONE});
        resources()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    }
    return true;
}

bool CPlayerBase::load() {
    // A second call after a successful load does nothing and returns true.
    if (m_pModel) {
        return true;
    }
    for (const int32_t id : m_animationIds) {
        // Animations the bank does not return are skipped, so findAnimationById gives null for
        // them later.
        if (ZqGlAnimation* const animation =
                resources()->getAnimation(id, CResourceManager::BANK_CHAPTER);
            animation != nullptr) {
            m_animations[id] = animation;
        }
    }
    std::unique_ptr<CCharacter> model = getEventNumber() == TABLE_TENNIS
                                            ? std::make_unique<CCharacterRT>(m_modelId)
                                            : std::make_unique<CCharacter>(m_modelId);
    ZqGlAnimation* const first =
        m_animationIds.empty() ? nullptr : findAnimationById(m_animationIds.front());
    // On failure m_pModel stays null, so load can be called again and every model call keeps doing
    // nothing.
    if (!model->load(first, tableCharacter(m_character))) {
        return false;
    }
    m_pModel = std::move(model);
    // A zero-time update runs the new model once before the event's first frame update.
    m_pModel->update(0.0f);
    m_currentAction = 0;
    // Effects are created only for a human, matching the effect sets requested only for a human in
    // loadResources.
    if (isHuman()) {
        createEffects();
    }
    return true;
}

const std::vector<CResourceRequest>& CPlayerBase::getRequests(const uint32_t i) const {
    ZQ_ASSERT(i < NR_REQUEST_LISTS, "request list out of range");
    return m_requests[i];
}

ZqGlAnimation* CPlayerBase::findAnimationById(const int32_t id) const {
    const auto it = m_animations.find(id);
    return it != m_animations.end() ? it->second : nullptr;
}

ZqGlAnimation* CPlayerBase::findAnimation(const int32_t action) const {
    // The action is mapped through the character's table, and a negative id means the character
    // has no animation for it.
    const int32_t id = getActionAnimation(tableCharacter(m_character), action);
    return id < 0 ? nullptr : findAnimationById(id);
}

bool CPlayerBase::playAnimation(const int32_t action, const bool loop, const float blend,
                                const float startTime) {
    (void)blend;
    ZqGlAnimation* const animation = findAnimation(action);
    // A failed change leaves m_currentAction as it was.
    if (animation == nullptr || !m_pModel ||
        m_pModel->ChangeAnm(animation, action, loop ? 1 : 0, CSPBoneNoBlendAnim::KEEP_SPEED,
                            startTime) < 0) {
        return false;
    }
    m_currentAction = action;
    return true;
}

bool CPlayerBase::addAnimation(const int32_t action, const bool loop, const float blend,
                               const float startTime) {
    (void)blend;
    ZqGlAnimation* const animation = findAnimation(action);
    return animation != nullptr && m_pModel &&
           m_pModel->addAnimation(animation, action, loop ? 1 : 0, CSPBoneNoBlendAnim::KEEP_SPEED,
                                  startTime) >= 0;
}

bool CPlayerBase::isAnimationEnded() const {
    return m_pModel && m_pModel->isEnd();
}

const ZqGlAnimation* CPlayerBase::getCurrentAnimation() const {
    return m_pModel ? m_pModel->getFirstEntry() : nullptr;
}

float CPlayerBase::getAnimationFrame() const {
    return m_pModel ? static_cast<float>(m_pModel->getFrame()) : 0.0f;
}

float CPlayerBase::getAnimationTotalFrames(const int32_t action) const {
    // An action of 0 or more asks that action's animation; a negative action asks the model's
    // current one.
    if (action >= 0) {
        return static_cast<float>(CSPBoneNoBlendAnim::getAnimationFrames(findAnimation(action)));
    }
    return m_pModel ? static_cast<float>(m_pModel->getTotalFrames()) : 0.0f;
}

float CPlayerBase::getAnimationTotalTime(const int32_t action) const {
    if (action >= 0) {
        return CSPBoneNoBlendAnim::getAnimationTime(findAnimation(action));
    }
    return m_pModel ? m_pModel->getTotalTime() : 0.0f;
}

float CPlayerBase::getAnimationTime() const {
    return m_pModel ? m_pModel->getTime() : 0.0f;
}

float CPlayerBase::getAnimationRate() const {
    return m_pModel ? m_pModel->getSpeedFactor() : 1.0f;
}

void CPlayerBase::setAnimationRate(const float rate) {
    if (m_pModel) {
        m_pModel->setSpeedFactor(rate);
    }
}

void CPlayerBase::setAnimationLoop(const bool loop) {
    if (m_pModel) {
        m_pModel->setLoop(loop ? 1 : 0);
    }
}

// The speed is set to 0 and the time placed as a share of the start of the last frame. For
// example, 30 frames over 1000 give last = 966.67, so a share of 0.5 holds at 483.33.
// setAnimationRate starts it again.
void CPlayerBase::holdAnimationAt(const float share) {
    if (!m_pModel) {
        return;
    }
    const int32_t frames = m_pModel->getTotalFrames();
    const float total = m_pModel->getTotalTime();
    if (frames <= 0 || total <= 0.0f) {
        return;
    }
    // The last frame starts one frame's time before the end.
    const float last = total - total / static_cast<float>(frames);
    m_pModel->setSpeedFactor(0.0f);
    m_pModel->setTime(std::clamp(share, 0.0f, 1.0f) * last);
}

void CPlayerBase::playFaceSequence(const uint32_t i, const bool loop) {
    if (m_pModel) {
        m_pModel->setExpression(static_cast<int32_t>(i), loop);
    }
}

void CPlayerBase::update(const float dt) {
    // An inactive athlete's model is neither updated nor drawn, but its marker is still updated.
    if (m_pModel && m_active) {
        m_pModel->update(dt);
    }
    updateMarker(dt);
}

void CPlayerBase::draw(const float dt) {
    if (m_pModel && m_pModel->getModel() != nullptr && m_active) {
        m_pModel->draw(dt);
        drawMarker();
    }
}

void CPlayerBase::setModelPosition(const ZqVector3& position, const bool moveMarker) {
    if (!m_pModel) {
        return;
    }
    m_pModel->setTrans(position);
    // With moveMarker false the marker stays where it was.
    if (moveMarker) {
        placeMarker();
    }
}

void CPlayerBase::setModelPositionXYZ(const float x, const float y, const float z,
                                      const bool moveMarker) {
    setModelPosition(ZqVector3(x, y, z), moveMarker);
}

ZqVector3 CPlayerBase::getModelPosition() const {
    return m_pModel ? m_pModel->getTrans() : ZqVector3(0.0f, 0.0f, 0.0f);
}

ZqVector3 CPlayerBase::calcModelPosition(ZqVector3* const out) const {
    const ZqVector3 p = getModelPosition();
    // The position is also copied to out when out is not null.
    if (out != nullptr) {
        *out = p;
    }
    return p;
}

void CPlayerBase::setRotationY(const float radians) {
    if (m_pModel) {
        m_pModel->setRotY(radians);
    }
}

void CPlayerBase::rotateY(const float radians) {
    if (m_pModel) {
        m_pModel->rotY(radians);
    }
}

ZqMatrix CPlayerBase::getModelMatrix() const {
    return m_pModel ? m_pModel->getMatrix() : ZqMatrix::UNIT;
}

ZqVector3 CPlayerBase::getBonePosition(const char* const bone) const {
    return m_pModel ? m_pModel->getBonePosition(m_pModel->searchBone(bone))
                    : ZqVector3(0.0f, 0.0f, 0.0f);
}

ZqVector3 CPlayerBase::getBonePositionByNr(const int32_t bone) const {
    return m_pModel ? m_pModel->getBonePosition(bone) : ZqVector3(0.0f, 0.0f, 0.0f);
}

void CPlayerBase::setVisible(const bool visible) {
    if (m_pModel) {
        m_pModel->setVisible(visible);
    }
    // The marker's visibility is set from m_markerShown, not from the argument.
    setMarkerVisible(m_markerShown);
}

bool CPlayerBase::isVisible() const {
    return m_pModel && m_pModel->isVisible();
}

void CPlayerBase::setActive(const bool active) {
    m_active = active;
}

void CPlayerBase::setAlpha(const float alpha) {
    if (!m_pModel) {
        return;
    }
    // A character drawn through a render target takes its alpha as a byte.
    if (auto* const rt = dynamic_cast<CCharacterRT*>(m_pModel.get()); rt != nullptr) {
        // The alpha is clamped to 0 to 1 and then scaled. For example, 0.5 becomes 127.5, which is
        // truncated to 127. The model's own setAlpha is called as well.
        rt->setAlpha(static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    }
    m_pModel->setAlpha(alpha);
}

bool CPlayerBase::addAccessory(const int32_t modelResource, const int32_t animation,
                               const int32_t flags) {
    // Any nonzero flags value is passed as 1.
    return m_pModel && m_pModel->addAccessory(modelResource, animation, flags != 0 ? 1 : 0);
}

bool CPlayerBase::attachAccessory(const uint32_t i, const char* const bone, const int32_t flags) {
    return m_pModel && m_pModel->attachAccessory(i, bone, flags != 0 ? 1 : 0);
}
