// CJavelinPlayer: one human thrower. It turns the player's three buttons into a throw: a
// run-up whose speed the taps build (button 0 or 2; button 1 or nothing is drag), an angle
// gauge that button 1 stops, the release of its spear and the measurement of the spear's
// planned landing point. The director sets the states at the start, at the end and at each
// attempt; ready to measured runs here. Every wait on an action also ends when the
// character lacks the clip: the action then lasts its standard length, so that the event
// goes on by frames alone. The thrower knows neither its director nor the heads-up: it reports
// what happens in the throw to its Listener (the director, which decides what the heads-up
// shows and plays the sounds), takes its buttons and the director's go-ahead as arguments and
// steers the camera it is given. Main thread only.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"

#include <cstdint>

class CJavelinCamera;
class CJavelinSpear;
class EventButtons;

class CJavelinPlayer : public CEventPlayer<javelin::ThrowState> {
public:
    // What happens in the throw, by the thrower's screen (0, or 1 for player 2 in battle mode);
    // its director implements it and decides what each report shows.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The run-up began.
        virtual void onRunUp(uint32_t player) = 0;
        // The run-up reached its top speed.
        virtual void onTopSpeed(uint32_t player) = 0;
        // The run-up fell back below the pace that needs building up again.
        virtual void onSpeedDropped(uint32_t player) = 0;
        // This frame's run-up: the speed's and the power's share of their ranges (0..1).
        virtual void onRunSpeed(uint32_t player, float speedShare, float powerShare) = 0;
        // The run-up ended; the step to the throw began.
        virtual void onToThrow(uint32_t player) = 0;
        // The angle sweep began.
        virtual void onAngleSweep(uint32_t player) = 0;
        // The angle was fixed, by the button or by overrunning.
        virtual void onAngleFixed(uint32_t player) = 0;
        // The throw's action ended; the follow-through began.
        virtual void onFollowThrough(uint32_t player) = 0;
        // The throw fouled.
        virtual void onFoul(uint32_t player) = 0;
    };
    // How the event ended, which picks the pose at the end: single mode the place (0 won) and
    // the record; battle mode the winner's screen, or a draw.
    struct Ending {
        int32_t place = 0;
        bool draw = false;
        bool newRecord = false;
    };

    // owner: the director the base reads the event through; camera: the one the thrower's
    // shots steer (may be null: no shots; the flight then ends when the spear lands).
    CJavelinPlayer(int32_t character, CDirector* owner, uint8_t playerNo, bool battle,
                   CJavelinCamera* camera, Listener& listener);
    ~CJavelinPlayer() override;

    void update(float dt) override;
    // This frame's buttons (the highest one on wins) and the run-up's speed; before update.
    using CPlayerBase::control;
    void control(float dt, const EventButtons& buttons);
    // What the director lets the thrower go on with, before update (both until given again;
    // both on at first): the step to the throw may end in the throw, and a fouled attempt may
    // end, its foul having been called.
    void setGoAhead(bool throwing, bool foulCalled);
    bool load() override;
    float moveForward(float dt) override;
    void updateAnimationRate();
    // The spear is flying, measured or the event has ended.
    bool isPastRelease() const;
    // The end of the event: the pose for how it ended.
    void end(const Ending& ending);

    // Every attempt (0 or 1): the fields to their reset values, minimum speed, the spear reset.
    void reset(int32_t attempt);
    // The yaw, run direction and the character's start position.
    void placeAtStart();
    // The held javelin drawn again in the right hand, the spear in hand.
    void takeJavelin();
    void setSpear(CJavelinSpear* const spear) { m_spear = spear; }
    CJavelinSpear* getSpear() const { return m_spear; }

    // The button this frame (0..2, NO_BUTTON for none), then NO_BUTTON.
    int32_t takeButton();
    bool isIntroductionEnded() const { return m_introDone; }
    bool isThrowEnded() const { return m_throwEnded; }
    bool isEndAnimationEnded() const { return m_endAnimationDone; }
    // Metres.
    float getDistance() const { return m_bestDistance / 100.0f; }
    float getAttemptDistance(uint32_t attempt) const;
    float getPower() const { return m_power; }
    float getAngle() const { return m_angle; }
    bool isAngleFixed() const { return m_angleFixed; }
    bool isFoul() const { return m_foul; }
    // From the run-up's start until its top speed, and again once it has fallen back.
    bool isBuildingSpeed() const { return m_buildingSpeed; }
    int32_t getSteps() const { return m_steps; }
    int32_t getEffectLevel() const { return m_effectLevel; }
    // The frame of the current action (the clip's, or the standard length's count).
    float getActionFrame() const { return m_actionFrame; }

private:
    void enterState(javelin::ThrowState state) override;
    void play(int32_t action, bool loop);
    bool actionEnded() const;
    void stepState(float dt);
    void updateRunUp(float dt);
    void updateAngle(float dt);
    void updateFlight();
    void fixAngle(bool foul);
    void launchSpear();
    void measure();
    void enterEnd();
    void updateFootsteps();
    void setEffectLevel(int32_t level);
    void setFace(uint32_t sequence);
    void setCameraRate(float rate) const;

    const bool m_battle;
    CJavelinCamera* const m_camera;
    Listener& m_listener;
    CJavelinSpear* m_spear = nullptr;
    int32_t m_attempt = 0;
    Ending m_ending;
    int32_t m_button = javelin::NO_BUTTON;
    int32_t m_steps = 0;
    float m_bestDistance = 0.0f;
    float m_attemptDistances[2] = {};
    uint8_t m_throwEnded = false;
    uint8_t m_endAnimationDone = false;
    uint8_t m_introDone = false;
    int32_t m_faceSequence = 9;
    float m_power = javelin::POWER_MIN;
    float m_angle = 0.0f;
    uint8_t m_angleFixed = false;
    uint8_t m_foul = false;
    uint8_t m_apexSeen = false;
    uint8_t m_buildingSpeed = false;
    bool m_throwCleared = true;
    bool m_foulCalled = true;
    uint8_t m_releaseDone = false;
    uint8_t m_leftFoot = true;
    uint8_t m_landed = false;
    // The follow-through: its action playing, then the hold before the flight (or the foul's
    // call), timed by the state's time from the action's end.
    enum class FollowPart : uint8_t { ACTION, HOLD };
    FollowPart m_followPart = FollowPart::ACTION;
    int32_t m_effectLevel = javelin::EFFECT_NONE;
    // The action's own clock: its frame and length (the clip's, else the standard one).
    float m_actionFrame = 0.0f;
    float m_actionFrames = 0.0f;
    bool m_actionLoops = false;
    int32_t m_actionPlayed = -1;
    bool m_clipPlays = false;
    float m_rate = 1.0f;
    float m_cycleFrame = 0.0f;
};
