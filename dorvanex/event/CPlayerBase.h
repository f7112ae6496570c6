// CPlayerBase: the base of every athlete, human or computer. It owns the athlete's character
// model (CCharacter; a render-target character for table tennis), knows its character (0 to 9)
// and player slot, requests its animations, model, face and effects into the per-chapter bank,
// finds the character's animation for an action number, holds the run-speed model the sprint
// and run-up events drive, carries the athlete's effect sets and the marker above its head.
// Each event derives its human and computer athletes from it through CEventPlayer, which keeps
// their states. The director owns the athletes; the athlete reads the event number through its
// director. Every model call does nothing while the model does not exist. Main thread only.
#pragma once

#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CharacterRoster.h"
#include "zq/zq.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CCharacter;
class CDirector;
class EventStateClock;
class CLayoutBillboard;
class CPmEffectSet;
class ZqGlAnimation;

class CPlayerBase {
public:
    // A character number (0 to 9) as an index of the per-character tables; any other number is
    // a caller's fault.
    static uint32_t characterIndex(int32_t character);
    // The marker: a 60 x 80 billboard over a 150 x 200 render target, 40 above the head.
    static constexpr float MARKER_WIDTH = 60.0f;
    static constexpr float MARKER_HEIGHT = 80.0f;
    static constexpr uint32_t MARKER_TARGET_WIDTH = 150;
    static constexpr uint32_t MARKER_TARGET_HEIGHT = 200;
    static constexpr float MARKER_HEAD_OFFSET = 40.0f;

    // character: 0 to 9; director: the owner, which gives the event.
    CPlayerBase(int32_t character, CDirector* director);
    virtual ~CPlayerBase();
    CPlayerBase(const CPlayerBase&) = delete;
    CPlayerBase& operator=(const CPlayerBase&) = delete;

    // The model's update (when it is active), then the marker follows the head.
    virtual void update(float dt);
    // The loaded, active model, then the marker.
    virtual void draw(float dt);
    // Input or thinking; nothing in the base.
    virtual void control(float) {}
    // Takes the animations from the bank, makes the model; false until the model is made.
    virtual bool load();
    // The athlete's state by its name in its event's table (CEventPlayer keeps the states); ""
    // in the base. For readers that know no event's states: the view checks, the logs.
    virtual const char16_t* getStateName() const { return u""; }
    // The clock of the athlete's state, which the event base advances once a frame with the
    // director's; none in the base.
    virtual EventStateClock* stateClock() { return nullptr; }
    // The step along the run direction this frame; 0.0 in the base.
    virtual float moveForward(float) { return 0.0f; }
    // Counts a step when a run cycle ends; false in the base.
    virtual bool updateStepCount() { return false; }
    // Starts an instance of the effect set with the id; its handle, 0 when the id has no set.
    virtual uint64_t playEffect(int32_t effectId, bool loop, const ZqVector3& position);

    int32_t getCharacter() const { return m_character; }
    uint32_t getEventNumber() const;
    uint8_t getPlayerNo() const { return m_playerNo; }
    // The player's index into a two-player event's tables; any other number is a fault.
    uint32_t playerIndex() const;
    void setPlayerNo(const uint8_t n) { m_playerNo = n; }
    void setHumanFlag(const bool human) { m_human = human; }
    // Player 1; player 2 in battle mode or with the human flag; never a computer slot.
    bool isHuman() const;
    bool isMale() const;

    // Run speed in units per second, clamped to [minimum, maximum] by updateSpeed.
    float getSpeed() const { return m_speed; }
    void setSpeed(const float speed) { m_speed = speed; }
    float getAcceleration() const { return m_acceleration; }
    void setAcceleration(const float a) { m_acceleration = a; }
    float getMinSpeed() const { return m_minSpeed; }
    void setMinSpeed(const float speed) { m_minSpeed = speed; }
    float getMaxSpeed() const { return m_maxSpeed; }
    void setMaxSpeed(const float speed) { m_maxSpeed = speed; }
    // speed += dt / 1000 x acceleration, then clamped; no drag.
    void updateSpeed(float dt);

    // Requests the athlete's resources into the per-chapter bank (three lists: animations,
    // model, face and for humans effects; the event's extra models; the character's own list).
    bool loadResources();
    static constexpr uint32_t NR_REQUEST_LISTS = 3;
    // List i (0 to 2) of the last loadResources, ended by kind 0; empty before.
    const std::vector<CResourceRequest>& getRequests(uint32_t i) const;
    int32_t getModelId() const { return m_modelId; }
    const std::vector<int32_t>& getAnimationIds() const { return m_animationIds; }
    const std::vector<int32_t>& getEffectIds() const { return m_effectIds; }

    // Animation by action number (Part of the manifest's tables): null, or false with nothing
    // changed, when the character has no animation for the action.
    ZqGlAnimation* findAnimation(int32_t action) const;
    bool playAnimation(int32_t action, bool loop, float blend = -1.0f, float startTime = 0.0f);
    bool addAnimation(int32_t action, bool loop, float blend = -1.0f, float startTime = 0.0f);
    bool isAnimationEnded() const;
    int32_t getCurrentAction() const { return m_currentAction; }
    const ZqGlAnimation* getCurrentAnimation() const;
    float getAnimationFrame() const;
    float getAnimationTotalFrames(int32_t action = -1) const;
    float getAnimationTotalTime(int32_t action = -1) const;
    // How far the playing animation has played (ms), 0 without one.
    float getAnimationTime() const;
    float getAnimationRate() const;
    void setAnimationRate(float rate);
    void setAnimationLoop(bool loop);
    // Holds the playing animation at a share of its length (0 its first frame, 1 its last):
    // it stands there until a rate above 0 or another animation moves it on.
    void holdAnimationAt(float share);
    void playFaceSequence(uint32_t i, bool loop);

    // Placement.
    const ZqVector3& getPosition() const { return m_position; }
    void setPosition(const ZqVector3& position) { m_position = position; }
    void setModelPosition(const ZqVector3& position, bool moveMarker = false);
    void setModelPositionXYZ(float x, float y, float z, bool moveMarker = false);
    ZqVector3 getModelPosition() const;
    ZqVector3 calcModelPosition(ZqVector3* out = nullptr) const;
    void setRotationY(float radians);
    void rotateY(float radians);
    ZqMatrix getModelMatrix() const;
    // World position of a bone; the model's position when it has no such bone.
    ZqVector3 getBonePosition(const char* bone) const;
    ZqVector3 getBonePositionByNr(int32_t bone) const;
    void setVisible(bool visible);
    bool isVisible() const;
    // An inactive athlete's model does not advance, and nothing of it is drawn: body, face,
    // marker and every accessory, wherever it lies.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // 0..1.
    void setAlpha(float alpha);
    bool addAccessory(int32_t modelResource, int32_t animation = -1, int32_t flags = 0);
    bool attachAccessory(uint32_t i, const char* bone, int32_t flags = 0);

    // The marker: layer value of layout kind, made hidden with its layer looping.
    void createMarker(int32_t kind, int32_t value);
    // Visible only while the model is visible and the flag is set.
    void setMarkerVisible(bool visible);
    CLayoutBillboard* getMarker() const { return m_pMarker.get(); }
    // Where the marker goes: the "Head" bone raised by MARKER_HEAD_OFFSET.
    ZqVector3 getMarkerPosition() const;
    // Screen position of the "Head" bone through the current camera, raised by offset.
    ZqVector3 projectHeadToScreen(const ZqVector4& viewport, float offset) const;

    // Effects: the sets of the event's effect ids, for players 1 and 2 only, filed when the
    // bank holds them (player 2's on the game's own engine).
    void createEffects();
    bool findEffect(int32_t effectId) const;
    // The set playing one of the athlete's effects, on the side it is filed for; null when the
    // athlete has no such effect (a computer athlete past player 2 has none) or none has played.
    CPmEffectSet* effectSetFor(int32_t effectId) const;
    void stopEffect(int32_t effectId);
    void stopAllEffects();

    CCharacter* getModel() const { return m_pModel.get(); }

private:
    ZqGlAnimation* findAnimationById(int32_t id) const;
    // The marker above the head: moved there (placeMarker), moved and advanced, drawn.
    void placeMarker();
    void updateMarker(float dt);
    void drawMarker();

    std::unique_ptr<CCharacter> m_pModel;
    const int32_t m_character;
    int32_t m_modelId = 0;
    int32_t m_faceIndex = -1;
    CDirector* const m_pDirector;
    std::vector<int32_t> m_animationIds;
    std::vector<CResourceRequest> m_requests[NR_REQUEST_LISTS];
    // Loaded animations by resource id.
    std::map<int32_t, ZqGlAnimation*> m_animations;
    int32_t m_currentAction = -1;
    ZqVector3 m_position = ZqVector3(0.0f, 0.0f, -1.0f);
    float m_minSpeed = 0.0f;
    float m_maxSpeed = 100.0f;
    float m_speed = 0.0f;
    float m_acceleration = 0.0f;
    uint8_t m_playerNo = 0;
    // Filed effect ids and the side (engine) each plays on.
    std::map<int32_t, uint32_t> m_effects;
    std::vector<int32_t> m_effectIds;
    bool m_human = false;
    bool m_active = true;
    bool m_markerShown = false;
    std::unique_ptr<CLayoutBillboard> m_pMarker;
};
