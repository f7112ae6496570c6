// The 100 m runners: CPlayer100M holds the run every runner shares (the runner states with their
// clips, the start steps, the tap speed model and its gears, the dip, the line and the slow-down
// after it); CPlayer100MHuman adds a player's start rules (set, false starts, the forced start and
// its penalty) and tapping; CPlayer100MAI a computer runner's reaction, rhythm and catch-up.
// The director owns them, reads the finish and drives the race states. Positions in
// centimetres along +x, speeds in m/s, times in ms. Main thread only.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/events/track/100m/Sprint100mRules.h"
#include "dorvanex/events/track/common/CTrackRunner.h"

#include <cstdint>
#include <vector>

class CGameDirector;
class CPlayer100MHuman;

class CPlayer100M : public CEventPlayer<sprint100m::RunnerState, CTrackRunner> {
public:
    using State = sprint100m::RunnerState;

    // buttons: the director's snapshot of the frame.
    CPlayer100M(int32_t character, CGameDirector* director, const EventButtons& buttons);

    void update(float dt) override;
    // The base's load, then the speed limits and the frame events; false (logged) for gear clips
    // that give no usable limits.
    bool load() override;
    // Ignored while the state is current, entered and its clip still plays; else the state is
    // entered, the current one again.
    void setState(State state) override;
    float moveForward(float dt) override;
    bool updateStepCount() override;

    // Starts the run (state 5) with the good-start value.
    void startRun(int32_t goodStart);
    bool hasCrossedLine() const { return m_crossed; }
    void setWinVariant(const int32_t variant) { m_winVariant = variant; }
    // The place the defeat pose reads (0 to 3).
    void setPlace(const int32_t place) { m_place = place; }
    bool hasFoul() const { return m_foul; }
    int32_t getSteps() const { return m_steps; }
    float getDistance() const { return m_distance; }
    int32_t getGoodStart() const { return m_goodStart; }
    // The "Head" bone raised by 60.
    ZqVector3 getHeadTopPosition() const;
    // The action that plays now (a queued one once it has begun).
    int32_t getAction();
    // v = clip frames / playback rate of the playing clip.
    float getCycleFrames() const;

protected:
    // The forced start of a runner: state 5 at once.
    void setFoul(const bool foul) { m_foul = foul; }
    int32_t m_goodStart = 1;

private:
    void enterState(State state) override;
    void playAction(int32_t action, bool loop);
    void queueAction(int32_t action, bool loop);
    void updateStartSteps(float dt);
    void updateSlowDown(float dt);
    void updateRun(float dt);
    void testGear();
    void toGear(State state);
    void playGearEffects(State state);
    void testLine();
    // The movement of a frame in which a clip played once has ended.
    bool cycleEndMovement(float& movement) const;
    // A run clip that follows one played out this frame goes on from where the runner has got
    // in its cycle (moved: this frame's movement).
    void handOverRunClip(float moved);
    void advance(float units);

    // A state has been entered since the run's start (the start enters its first step again).
    bool m_stateEntered = false;
    bool m_crossed = false;
    float m_startStepDistance = -1.0f;
    float m_dipFlag = 1.0f;
    float m_dipCycle = 0.0f;
    bool m_slowDown = false;
    ZqVector3 m_slowStart{0.0f, 0.0f, 0.0f};
    float m_slowX = 0.0f;
    bool m_highSpeed = false;
    int32_t m_winVariant = 0;
    bool m_foul = false;
    int32_t m_place = 0;
    int32_t m_steps = 0;
    float m_distance = 0.0f;
    int32_t m_action = -1;
    int32_t m_pendingAction = -1;
    // Whether the clip queued last loops.
    bool m_pendingLoop = false;
    // The queued clip began in this frame's update: its end test waits a frame.
    bool m_clipJustBegun = false;
    // The end of the playing clip has been counted as a step.
    bool m_endCounted = false;
    // The gear clips gave no speed limits: the runner can never run.
    bool m_refused = false;
};

class CPlayer100MHuman : public CPlayer100M {
public:
    using StartPhase = sprint100m::StartPhase;

    CPlayer100MHuman(int32_t character, CGameDirector* director, const EventButtons& buttons);
    void control(float dt) override;
    // Battle: the other player's runner, whose false start holds this one.
    void setRival(const CPlayer100M* const rival) { m_rival = rival; }
    void setState(State state) override;
    // The start made for this runner by the director (time-out or the other's second foul).
    void forceStart();
    int32_t getFalseStarts() const { return m_falseStarts; }
    bool isPenalised() const { return m_penalty; }
    StartPhase getStartPhase() const { return m_phase.get(); }

private:
    void controlStart(float dt);
    void controlRun(float dt);
    bool isTap() const;
    bool isOtherFouling() const;

    const CPlayer100M* m_rival = nullptr;
    EventStateMachine<StartPhase> m_phase{sprint100m::START_PHASES, StartPhase::RESET};
    int32_t m_startQuality = 2;
    // The penalty's time: it runs on through the start's steps and the run's gears, each of
    // which starts the state's time again.
    float m_penaltyTimer = 0.0f;
    int32_t m_falseStarts = 0;
    bool m_setPose = false;
    bool m_penalty = false;
};

class CPlayer100MAI : public CPlayer100M {
public:
    // level: 0 to 11 (taken into that range).
    CPlayer100MAI(int32_t character, CGameDirector* director, const EventButtons& buttons,
                  int32_t level);
    void control(float dt) override;
    // Player 1's runner: its second false start starts this one, its lead draws the catch-up.
    void setPlayer1(const CPlayer100MHuman* const player1) { m_player1 = player1; }
    // The gun: the reaction count starts.
    void giveStartSignal();
    void setStrongest(const bool on) { m_strongest = on; }
    bool isStrongest() const { return m_strongest; }
    int32_t getLevel() const { return m_level; }
    int32_t getReactionDelay() const { return m_reactionDelay; }
    // Frames of catch-up run so far over the race.
    int32_t getCatchUpFramesTotal() const { return m_catchUpTotal; }
    int32_t getCatchUpLength() const { return m_catchUpLength; }

private:
    void catchUp();

    const CPlayer100MHuman* m_player1 = nullptr;
    bool m_gunGiven = false;
    int32_t m_frames = 0;
    int32_t m_taps = 0;
    int32_t m_level = 0;
    sprint100m::AiRow m_row{};
    int32_t m_reactionDelay = 0;
    bool m_strongest = false;
    bool m_catchUp = false;
    int32_t m_catchUpFrames = 0;
    int32_t m_catchUpTotal = 0;
    int32_t m_catchUpLength = 0;
};
