// The 110 m hurdlers: C110MPlayer holds the run every hurdler shares (16 runner states with
// their clips, the start judgement, the run speed and clip rates, the hurdle ratio and the
// jump, the finish and the result pose); C110MPlayerHuman reads a player's two tap buttons and
// the jump button; C110MPlayerAI starts after a reaction time, taps at its level's rate, jumps
// at a fixed distance before each hurdle and, the strongest of them, surges when the human
// pulls away. The director owns them and drives the marks, the set and the result. Distances
// in centimetres along +x, speeds in m/s, times in ms. Main thread only.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/events/track/common/CTrackRunner.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"

#include <cstdint>
#include <vector>

class CGameDirector;

class C110MPlayer : public CEventPlayer<hurdles110::RunnerState, CTrackRunner> {
public:
    using State = hurdles110::RunnerState;
    enum EffectMode : int32_t {
        EFFECT_NONE = 0,
        EFFECT_SET = 1,
        EFFECT_GOOD_START = 2,
        EFFECT_SPEED_UP = 3,
        EFFECT_FAST = 4,
        EFFECT_IMPACT = 5,
        EFFECT_PENALTY = 6,
    };
    enum Side : int32_t { WINNER = 0, LOSER = 1, NO_SIDE = 2 };

    // buttons: the director's snapshot of the frame.
    C110MPlayer(int32_t character, CGameDirector* director, const EventButtons& buttons);

    void update(float dt) override;
    void control(float dt) override;
    // The base load, the clips' sound events, the shadow off.
    bool load() override;
    // Every state asked for is entered, the current one again.
    void setState(State state) override;
    float moveForward(float dt) override;

    float getDistance() const { return m_distance; }
    void resetDistance() { m_distance = 0.0f; }
    float getHurdleRatio() const { return m_ratio; }
    int32_t getHurdleIndex() const { return m_hurdleIndex; }
    int32_t getJumpVerdict() const { return m_verdict; }
    // In the jump state, its clip has played out and the run's has taken over.
    bool isJumpPlayedOut() const { return m_jumpPlayedOut; }
    float getTakeOffPoint() const { return m_takeOff; }
    float getTopSpeed() const { return m_topSpeed; }
    int32_t getFalseStartCount() const { return m_falseStarts; }
    int32_t getStartVerdict() const { return m_startVerdict; }
    int32_t getEffectMode() const { return m_effectMode; }
    int32_t getFinishMode() const { return m_finishMode; }
    bool isReturned() const { return m_returned; }
    bool isFinished() const { return m_finished; }
    bool isPoseEnded() const { return m_poseDone; }
    bool isCrouched() const { return m_crouched; }
    void setResultPose(const int32_t pose) { m_resultPose = pose; }
    void setWinner() { setSide(WINNER); }
    void setLoser() { setSide(LOSER); }
    void setReturned() { m_returned = true; }
    void setHold() { m_hold = true; }
    void clearHold() { m_hold = false; }
    bool isHeld() const { return m_hold; }
    void setStartNow() { m_startNow = true; }
    void setCrash() { m_crash = true; }
    void clearCrash() { m_crash = false; }
    // A false start passed over by the other's second one: counted down, slow, running off.
    void markFoulConsumed();
    // Recomputes the ratio and index; raises the crash of a runner who has not jumped in time.
    void updateHurdleRatio();
    // Judges a commanded jump (nothing while one is pending or at the last hurdle and beyond).
    void judgeJump();
    // Computes the take-off point (crash: the stride boundary just passed).
    void setTakeOffPoint(bool crash);
    // Sets the distance (tests and the marks).
    void setDistance(const float d) { m_distance = d; }

protected:
    // The start of a human or computer runner: crouch and judgement (state 3).
    virtual void controlStart(float dt) = 0;
    // Before the base run rules: the acceleration from the buttons or the rhythm.
    virtual void controlRun(float dt) = 0;
    void crouch();
    // Judges the start by the time the runner has been set (state 3's time).
    void judgeStartNow();
    void afterJudged();
    // A computer runner's start, judged without the timing test.
    void judgeAs(int32_t verdict);
    void setEffectMode(int32_t mode);
    // The clip played out this frame, a jump's too though the run has taken over from it.
    bool isClipEnded() const { return isAnimationEnded() || m_jumpEndedNow; }
    bool m_judged = false;
    bool m_crouched = false;
    bool m_startNow = false;
    bool m_crash = false;
    bool m_hold = false;

private:
    void enterState(State state) override;
    void playAction(int32_t action, bool loop);
    // Plays a run clip (looped) from where the stride the runner is in has got to.
    void playRunCycle(int32_t clip);
    void setSide(Side side);
    void updateRunStates(float dt);
    void updateJump();
    // The run state a jump's end leads to, at the speed it leaves.
    State runAfterJump() const;
    // The run clip takes over from a jump's that played out this frame (moved: this frame's
    // movement); whether it did.
    bool handOverJump(float moved);
    void updateFinish();
    void updateEffectFollow();
    void updateAnimationRate();
    void updateFace();

    int32_t m_effectMode = EFFECT_NONE;
    uint64_t m_effectHandle = 0;
    int32_t m_effectId = -1;
    float m_topSpeed = hurdles110::TOP_SPEED;
    int32_t m_falseStarts = 0;
    bool m_returned = true;
    float m_ratio = -1.0f;
    int32_t m_hurdleIndex = 0;
    int32_t m_verdict = hurdles110::NONE;
    float m_takeOff = -1.0f;
    // The jump's clip has played out and the run's has taken over from it; and that in this
    // frame's update.
    bool m_jumpPlayedOut = false;
    bool m_jumpEndedNow = false;
    bool m_finished = false;
    // The penalty's time: it counts the frames in RUN, which a jump leaves and comes back to,
    // each time starting the state's time again.
    float m_penaltyTimer = 0.0f;
    int32_t m_side = NO_SIDE;
    int32_t m_startVerdict = hurdles110::START_NONE;
    int32_t m_finishMode = 0;
    ZqVector3 m_rootStart{0.0f, 0.0f, 0.0f};
    float m_rootModelX = 0.0f;
    bool m_poseDone = false;
    int32_t m_resultPose = 1;
    bool m_lateCrouch = false;
    float m_distance = 0.0f;
    // The state whose face plays; none before the first.
    bool m_faceShown = false;
    State m_faceState = State::CREATED;
};

class C110MPlayerHuman : public C110MPlayer {
public:
    C110MPlayerHuman(int32_t character, CGameDirector* director, const EventButtons& buttons);
    void control(float dt) override;

protected:
    void controlStart(float dt) override;
    void controlRun(float dt) override;

private:
    bool m_tapA = false;
    bool m_tapB = false;
    bool m_jump = false;
};

class C110MPlayerAI : public C110MPlayer {
public:
    // level: 0 to 11 (taken into that range).
    C110MPlayerAI(int32_t character, CGameDirector* director, const EventButtons& buttons,
                  int32_t level, bool strongest);
    void control(float dt) override;
    // The human runner whose lead draws the strongest computer runner's surge.
    void setHuman(const C110MPlayer* const human) { m_human = human; }
    bool updateStepCount() override;
    void setStrongest(const bool on) { m_strongest = on; }
    bool isStrongest() const { return m_strongest; }
    int32_t getLevel() const { return m_level; }
    int32_t getReactionFrames() const { return m_reactionFrames; }
    uint32_t getFrameCounter() const { return m_frames; }
    void restartCount() { m_frames = 0; }
    int32_t getTaps() const { return m_taps; }
    int32_t getSteps() const { return m_steps; }
    // Frames of surge run so far over the race.
    int32_t getSurgeFramesTotal() const { return m_surgeTotal; }

protected:
    void controlStart(float dt) override;
    void controlRun(float dt) override;

private:
    void surge();

    const C110MPlayer* m_human = nullptr;
    int32_t m_level = 0;
    hurdles110::AiRow m_row{};
    bool m_runStarted = false;
    uint32_t m_frames = 0;
    int32_t m_taps = 0;
    int32_t m_reactionFrames = 0;
    bool m_strongest = false;
    bool m_surging = false;
    int32_t m_surgeFrames = 0;
    int32_t m_surgeTotal = 0;
    float m_surgeBase = 0.0f;
    int32_t m_steps = 0;
};
