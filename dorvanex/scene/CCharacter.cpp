/*
 * Builds an athlete from a skinned body, a face copied from the chapter bank and two owned
 * accessory lists, and passes the character's state on to them. The head bone stays -1 until load
 * finds it and attaches the face. Display flags reach the face and held item directly. Accessories
 * get draw enable only while attached; otherwise drawsAccessory decides whether they draw, based
 * on visibility. Update and draw go body, face, then list 0 and list 1, with the face always timed
 * in seconds.
 */
#include "dorvanex/scene/CCharacter.h"

#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CCharacterFace.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CharacterRoster.h"
#include "zq/zq.h"

#include <algorithm>

namespace {

constexpr float MS_PER_SECOND = 1000.0f;
constexpr const char* HEAD_BONE_NAME = "Head";

} // namespace

CCharacter::CCharacter(const int32_t modelId)
    : CSPModel(GROUP_CHARACTER), CSPBoneNoBlendAnim(modelId) {}

CCharacter::~CCharacter() {
    // The accessory lists are emptied before the face is dropped, and both go inside the
    // destructor body, so they are destroyed before the base model parts.
    for (auto& list : m_accessories) {
        list.clear();
    }
    m_pFace.reset();
}

bool CCharacter::load(ZqGlAnimation* const animation, const int32_t character) {
    // The face comes first and stays whatever the body does. A bank without this character's
    // face gives an empty one, so the athlete still plays.
    const CCharacterFace* const loaded =
        character >= 0 && static_cast<uint32_t>(character) < NR_CHARACTERS
            ? CResourceManager::getInstance()->getFace(getCharacterFace(character),
                                                       CResourceManager::BANK_CHAPTER)
            : nullptr;
    // The face is a copy, so expression changes made on it never reach the bank's face.
    m_pFace = loaded != nullptr ? std::make_unique<CCharacterFace>(*loaded)
                                : std::make_unique<CCharacterFace>();
    if (!CSPBoneNoBlendAnim::load(animation)) {
        return false;
    }
    // Without a "Head", bone 12 when the body has it, else the root.
    m_headBone = searchBone(HEAD_BONE_NAME);
    // For example, a body with no "Head" and 20 bones gives bone 12, while one with exactly 12
    // bones gives bone 0, because 12 > 12 fails.
    if (m_headBone < 0) {
        m_headBone =
            getNrBones() > static_cast<uint32_t>(HEAD_BONE_FALLBACK) ? HEAD_BONE_FALLBACK : 0;
    }
    m_pFace->attach(this, m_headBone);
    return true;
}

std::vector<std::unique_ptr<CCharacterAccessory>>& CCharacter::listOf(const uint32_t list) {
    // Any nonzero flag maps to list 1, so list 5 and list 1 name the same vector and indexing the
    // two-element array never runs past it.
    return m_accessories[list != LIST_0 ? LIST_1 : LIST_0];
}

const std::vector<std::unique_ptr<CCharacterAccessory>>&
CCharacter::listOf(const uint32_t list) const {
    return m_accessories[list != LIST_0 ? LIST_1 : LIST_0];
}

bool CCharacter::addAccessory(const int32_t modelId, const int32_t animationId,
                              const uint32_t list) {
    std::unique_ptr<CCharacterAccessory> accessory;
    if (animationId != NO_ANIMATION) {
        auto animated = std::make_unique<CCharacterAnmAccessory>(modelId);
        if (!animated->load(animationId)) {
            return false;
        }
        accessory = std::move(animated);
    } else {
        accessory = std::make_unique<CCharacterAccessory>(modelId);
        // The qualified call loads the rigid accessory's model through the model's own load.
        if (!accessory->CSPModel::load(modelId)) {
            return false;
        }
    }
    // The accessory is appended only after a successful load; on failure the new object is
    // destroyed on return.
    listOf(list).push_back(std::move(accessory));
    return true;
}

bool CCharacter::attachAccessory(const uint32_t index, const char* const boneName,
                                 const uint32_t list) {
    CCharacterAccessory* const accessory = getAccessory(index, list);
    const int32_t bone = searchBone(boneName);
    if (accessory == nullptr || bone < 0) {
        return false;
    }
    accessory->attach(this, bone);
    // The result comes from isAttached after the attach, rather than assuming the attach took.
    return accessory->isAttached();
}

CCharacterAccessory* CCharacter::getAccessory(const uint32_t index, const uint32_t list) const {
    const auto& l = listOf(list);
    return index < l.size() ? l[index].get() : nullptr;
}

void CCharacter::detachAccessory(const uint32_t index, const uint32_t list) {
    CCharacterAccessory* const accessory = getAccessory(index, list);
    if (accessory != nullptr) {
        accessory->detach();
    }
}

uint32_t CCharacter::getNrAccessories(const uint32_t list) const {
    return static_cast<uint32_t>(listOf(list).size());
}

void CCharacter::setExpression(const int32_t index, const bool loop) {
    if (m_pFace) {
        m_pFace->setExpression(index, loop);
    }
}

void CCharacter::setVisible(const bool on) {
    CSPModel::setVisible(on);
    if (m_pFace) {
        // Accessories are not touched here; drawsAccessory hides attached ones through isVisible
        // at draw time.
        m_pFace->getModelView().setVisible(on);
    }
    if (m_pHeldItem != nullptr) {
        m_pHeldItem->setVisible(on);
    }
}

void CCharacter::setDrawEnable(const bool on) {
    CSPModel::setDrawEnable(on);
    if (m_pFace) {
        m_pFace->getModelView().setDrawEnable(on);
    }
    if (m_pHeldItem != nullptr) {
        m_pHeldItem->setDrawEnable(on);
    }
    for (const auto& list : m_accessories) {
        for (const auto& a : list) {
            // Loose accessories keep their own draw enable.
            if (a->isAttached()) {
                a->setDrawEnable(on);
            }
        }
    }
}

void CCharacter::setShadowEnable(const bool on) {
    CSPModel::setShadowEnable(on);
    if (m_pFace) {
        m_pFace->getModelView().setShadowEnable(on);
    }
}

void CCharacter::setAlpha(const float alpha) {
    CSPModel::setAlpha(alpha);
    if (m_pFace) {
        // m_alpha is the value the base stored after its own handling, so the face and held item
        // receive exactly what the body keeps, not the raw argument.
        m_pFace->getModelView().setAlpha(m_alpha);
    }
    if (m_pHeldItem != nullptr) {
        m_pHeldItem->setAlpha(m_alpha);
    }
}

void CCharacter::update(const float dt) {
    CSPBoneNoBlendAnim::update(dt);
    if (m_pFace) {
        // The body and accessories take milliseconds and the face takes seconds, so a dt of 16
        // reaches the face as 0.016.
        m_pFace->update(dt / MS_PER_SECOND);
    }
    for (const auto& list : m_accessories) {
        for (const auto& a : list) {
            a->update(dt);
        }
    }
}

bool CCharacter::isAccessoryDrawn(const uint32_t index, const uint32_t list) const {
    const CCharacterAccessory* const a = getAccessory(index, list);
    // canDraw is the accessory's own test; the character adds only its visibility rule for
    // attached ones.
    return a != nullptr && a->canDraw() && drawsAccessory(*a);
}

bool CCharacter::drawsAccessory(const CCharacterAccessory& a) const {
    // What the character holds or wears goes out of sight with it (a hidden athlete leaves no
    // gun in the air); what lies loose is its own.
    return !a.isAttached() || isVisible();
}

void CCharacter::drawAccessories(const float dt) {
    for (const auto& list : m_accessories) {
        for (const auto& a : list) {
            if (!drawsAccessory(*a)) {
                continue;
            }
            // Its own draw: an animated accessory draws with its bones and texture animation.
            a->draw(dt);
        }
    }
}

void CCharacter::draw(const float dt) {
    CSPBoneNoBlendAnim::draw(dt);
    if (m_pFace) {
        m_pFace->draw(dt / MS_PER_SECOND);
    }
    drawAccessories(dt);
}

void CCharacter::drawImmediate(const float dt) {
    CSPBoneNoBlendAnim::drawImmediate(dt);
    if (m_pFace) {
        m_pFace->drawImmediate(dt / MS_PER_SECOND);
    }
    drawAccessories(dt);
}
