// CPlayerFencing2: one fencer on the piste: its action states (salute, en garde, steps, the
// lunge and its recovery, the parry, being hit, being parried back and the result poses), its
// steps of exactly one step length with the minimum distance to the opponent and the piste's
// ends, the clash and touch flags the director sets, the point it hands the opponent after a
// hit, its sound and effect cues on animation frames, and the blade's colour trail during
// parries. The human fencer decides through its button-chord recogniser, fed with the frame's
// buttons the director hands it; the computer fencer replaces the decision and the advance's
// limit. A fencer reads the bout's clock it is given and reports its touch lights, its stun
// and recovery and its sounds to its listener (the director). An action whose animation the
// bank lacks counts as ended at once, so no wait on it holds the bout. Main thread only.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"

#include <cstdint>
#include <memory>

class CFencingColorTrack;
class CFencingInputControl;

class CPlayerFencing2 : public CEventPlayer<fencing::FencerState> {
public:
    // What a fencer reports. A fencer without a listener reports to no one.
    class Listener {
    public:
        virtual ~Listener() = default;
        // Piste light side (0 or 1) on or off.
        virtual void onTouchLight(uint32_t /*side*/, bool /*on*/) {}
        // Parried back, and up again.
        virtual void onStunned(uint32_t /*player*/) {}
        virtual void onRecovered(uint32_t /*player*/) {}
    };
    // The bout's clock (ms left), owned and run by the director; the fencers read it for their
    // attack and parry stamps and for time up.
    struct Clock {
        float ms = 0.0f;
        bool isTimeUp() const { return ms <= 0.0f; }
    };
    // What the director tells its fencers each frame, once its states have run: the frame's
    // buttons and whether the bout is paused (no decisions then).
    struct Frame {
        EventButtons buttons;
        bool paused = false;
    };

    // Its states, named in the constants header.
    using State = fencing::FencerState;
    // The attack stamp when no attack runs.
    static constexpr float NO_STAMP = 50000.0f;

    // clock: the bout's, outliving the fencer (null: the fencer cannot load); listener: may be
    // null, otherwise it outlives the fencer.
    CPlayerFencing2(int32_t character, CDirector* director, const Clock* clock, Listener* listener,
                    uint8_t playerNo);
    ~CPlayerFencing2() override;

    // The model, the trail, the cues, then the state's follow-up.
    void update(float dt) override;
    // The trail while it is active, then the model.
    void draw(float dt) override;
    // The decision while control is on and the bout is not paused.
    void control(float dt) override;
    // The base load, the foil in the right hand (hidden until the salute), the step length
    // in time, the recogniser and the trail's texture; false without a clock, without the
    // step animations or without an opponent.
    bool load() override;
    // Asks for a state; the guards decide whether it is taken. The state it is in is entered
    // again once its action has ended.
    void setState(State state) override;
    // The human's decision: one frame of the recogniser.
    virtual void decideAction(float dt);
    // A step by d along x from the model's place, kept off the opponent and on the piste.
    virtual float limitStepLeft(float d) const;
    virtual float limitStepRight(float d) const;

    // En garde or stepping.
    bool isReady() const;
    // The current action's animation has ended, or it was missing.
    bool isActionEnded() const;
    // Hit or stunned.
    bool isDown() const { return getState() == State::HIT || getState() == State::STUNNED; }
    // Its x past its end of the piste (with the body's half width and the margin).
    bool isOffPiste() const;
    // The model's place, 55 further back while hit or stunned.
    ZqVector3 getBodyPosition() const;
    int32_t getPoints() const { return m_points; }
    void setPoints(const int32_t points) { m_points = points; }
    float getAttackStamp() const { return m_attackStamp; }
    float getParryStamp() const { return m_parryStamp; }
    bool hasClash() const { return m_clash; }
    void setClash(const bool on) { m_clash = on; }
    bool hasTouch() const { return m_touch; }
    void setTouch(const bool on) { m_touch = on; }
    int32_t getStunPresses() const { return m_stunPresses; }
    void addStunPresses(const int32_t n) { m_stunPresses += n; }
    bool isControlEnabled() const { return m_controlEnabled; }
    void setControlEnabled(const bool on) { m_controlEnabled = on; }
    float getStepDuration() const { return m_stepDuration; }
    float getMoveStep() const { return m_moveStep; }
    // The other fencer, set by the director once both are made (null: none).
    CPlayerFencing2* opponent() const { return m_pOpponent; }
    void setOpponent(CPlayerFencing2* const other) { m_pOpponent = other; }
    void setFrame(const Frame& frame) { m_frame = frame; }
    CFencingInputControl* getInputControl() const { return m_pInput.get(); }
    CFencingColorTrack* getColorTrack() const { return m_pTrail.get(); }
    // To the mark of its side, facing the other; the step, flags and stamps cleared.
    void toStart();
    // Shows or hides the foil.
    void setFoilVisible(bool visible);

protected:
    // The bout clock's ms left.
    float boutClock() const { return m_pClock->ms; }
    // The minimum distance to the opponent after a step toward it.
    float limitStep(float d, float minimum, float minimumHit) const;
    // -1 for player 1 (back is -x), +1 for player 2.
    float backSign() const { return getPlayerNo() == 0 ? -1.0f : 1.0f; }

private:
    void enterState(State s) override;
    bool play(int32_t action, bool loop, float rate = 1.0f);
    void moveBack();
    void recoverFromStun();
    void recoverFromHit();
    void followUp(float dt);
    void step(float dt);
    void updateCues();
    // The blade trail (CPlayerFencing2_trail.cpp): its texture, its start with a parry, the
    // feed or shrink of each update, and its render object while it is active.
    void loadTrail();
    void startTrail();
    void stepTrail();
    void drawTrail();

    const Clock* const m_pClock;
    Listener m_silent;
    Listener* const m_pListener;
    Frame m_frame;
    float m_stepDuration = 0.0f;
    bool m_controlEnabled = false;
    CPlayerFencing2* m_pOpponent = nullptr;
    float m_moveStep = 0.0f;
    int32_t m_points = 0;
    float m_attackStamp = NO_STAMP;
    float m_parryStamp = 0.0f;
    bool m_clash = false;
    bool m_touch = false;
    int32_t m_stunPresses = 0;
    std::unique_ptr<CFencingInputControl> m_pInput;
    std::unique_ptr<CFencingColorTrack> m_pTrail;
    // The last animation asked for was missing: the action counts as ended.
    bool m_animationMissing = false;
    int32_t m_playAction = -1;
    // The frame the cues last looked at (-1 after a new action).
    float m_cueFrame = -1.0f;
};
