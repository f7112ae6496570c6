// CCharacter: an athlete on screen. A skinned body played by CSPBoneNoBlendAnim, a face that
// follows the head bone and changes expression (CCharacterFace, a copy of the face the chapter
// bank holds for the character), an optional held item the event code sets (not owned), and
// two lists of accessories (owned) that may follow bones of the body. Flags set on the
// character fan out to body, face, held item and attached accessories; update and draw run
// body, face, then list 0 and list 1. Main thread only.
#pragma once

#include "dorvanex/scene/CSPBoneNoBlendAnim.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCharacterAccessory;
class CCharacterFace;
class ZqGlAnimation;

class CCharacter : public CSPBoneNoBlendAnim {
public:
    // The accessory lists; a list flag other than 0 names list 1.
    static constexpr uint32_t LIST_0 = 0;
    static constexpr uint32_t LIST_1 = 1;
    static constexpr uint32_t NR_LISTS = 2;
    // The bone the face follows when the body has no "Head" and at least 13 bones.
    static constexpr int32_t HEAD_BONE_FALLBACK = 12;
    static constexpr int32_t NO_ANIMATION = -1;

    explicit CCharacter(int32_t modelId);
    ~CCharacter() override;

    // Takes the face of character (0 to 9) from the chapter bank (an empty face when the bank
    // has none), loads the body with animation and attaches the face to "Head" (else bone 12
    // when the body has 13 bones or more, else bone 0). False when the body model or the
    // animation player cannot be had; the face stays.
    bool load(ZqGlAnimation* animation, int32_t character);
    using CSPBoneNoBlendAnim::load;

    // A rigid accessory of modelId (animationId NO_ANIMATION) or an animated one playing
    // animationId, appended to list 1 when list is set, else list 0. False, appending nothing,
    // when its load fails.
    bool addAccessory(int32_t modelId, int32_t animationId, uint32_t list);
    // The accessory follows boneName of the body; false, leaving it free, for an index outside
    // the list or a bone the body lacks.
    bool attachAccessory(uint32_t index, const char* boneName, uint32_t list);
    // Null for an index outside the list.
    CCharacterAccessory* getAccessory(uint32_t index, uint32_t list) const;
    // Frees the accessory where it was last drawn; nothing for an index outside the list.
    void detachAccessory(uint32_t index, uint32_t list);
    uint32_t getNrAccessories(uint32_t list) const;
    // Whether draw draws the accessory: one attached to a bone goes out of sight with the
    // character, a loose one (let go, or never held) draws on its own. False for an index
    // outside the list.
    bool isAccessoryDrawn(uint32_t index, uint32_t list) const;

    // The face's expression index from its start; an index the face lacks is ignored.
    void setExpression(int32_t index, bool loop);

    // Body, face and held item.
    void setVisible(bool on);
    // Body, face, held item and every accessory attached to a bone.
    void setDrawEnable(bool on);
    // Body and face.
    void setShadowEnable(bool on);
    // Clamped to 0..1; body, face and held item.
    void setAlpha(float alpha);

    // Not owned; follows visibility, draw enable and alpha.
    void setHeldItem(CSPModel* item) { m_pHeldItem = item; }
    CSPModel* getHeldItem() const { return m_pHeldItem; }
    CCharacterFace* getFace() const { return m_pFace.get(); }
    // The bone the face follows (-1 before load).
    int32_t getHeadBone() const { return m_headBone; }

    // Body animation (ms), face (seconds), then list 0 and list 1.
    void update(float dt) override;
    // Body, face, then list 0 and list 1, through the render queue.
    void draw(float dt) override;
    // Body and face at once, then the accessories through the render queue.
    void drawImmediate(float dt) override;
    using CSPBoneNoBlendAnim::draw;
    using CSPBoneNoBlendAnim::drawImmediate;

protected:
    void drawAccessories(float dt);
    // The character's part of the rule: an attached accessory only while it is visible.
    bool drawsAccessory(const CCharacterAccessory& a) const;
    std::vector<std::unique_ptr<CCharacterAccessory>>& listOf(uint32_t list);
    const std::vector<std::unique_ptr<CCharacterAccessory>>& listOf(uint32_t list) const;

    std::unique_ptr<CCharacterFace> m_pFace;
    CSPModel* m_pHeldItem = nullptr;
    std::vector<std::unique_ptr<CCharacterAccessory>> m_accessories[NR_LISTS];
    int32_t m_headBone = -1;
};
