// CBoxingDirector: the boxing event (event 4): the walk-in of the two boxers, the bell, one
// bout of 50 s of punching, guarding and knock-downs with the referee's count, the verdict by
// knock-out or on points, the poses and fireworks, the result for the play state and the
// ticket. Single mode: player 1 against a computer boxer of a random other character; battle
// mode: two players on a split screen for the introduction and the result. Owns the ring
// scene, the two boxers, the heads-up (ring layouts and event panel) and the bout's camera.
// The bout clock runs only while neither boxer is down or getting up; time up is judged once
// both boxers are idle or guarding. The boxers report to the director (it is their listener)
// and it alone tells the heads-up what to show. Ends with its finished flag and the event
// select named; main thread only.
#pragma once

#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/events/arena/boxing/BoxingRules.h"
#include "dorvanex/events/arena/boxing/CBoxingCamera.h"
#include "dorvanex/events/arena/boxing/CBoxingHud.h"
#include "dorvanex/events/arena/boxing/CBoxingPlayer.h"
#include "dorvanex/events/arena/common/CArenaDirector.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

struct BoxingHudView;

class CBoxingDirector : public CArenaDirector, private CBoxingPlayer::Listener {
public:
    // The event's heads-up (made with the director, never null).
    CBoxingHud* getHud() const { return hudAs<CBoxingHud>(); }
    using State = boxing::State;
    // How the bout was decided.
    enum class Verdict : int32_t { NONE = 0, KNOCK_OUT = 1, POINTS = 2 };

    CBoxingDirector();
    ~CBoxingDirector() override;

    bool createObjects() override;
    bool isObjectsLoaded() override;
    void onStarted() override;
    void updateGame(float dt) override;
    void updateObjects(float dt) override;
    void resetEventCamera() override;
    // The heads-up handed what it draws of the bout.
    void updateHudView() override;

    State getState() const { return m_state.get(); }
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    bool isFighting() const { return m_state.is(State::FIGHT); }
    // Boxer 0 (player 1) or 1; null before the boxers are made.
    CBoxingPlayer* getBoxer(uint32_t i) const;

    float getClockMs() const { return m_clockMs; }
    float getFightTimeMs() const { return m_fightMs; }
    int32_t getWinner() const { return m_winner; }
    Verdict getVerdict() const { return m_verdict; }
    int32_t getPeriodResult() const { return m_periodResult; }
    int32_t getOpponentCharacter() const override { return m_characters[1]; }
    // The whole seconds of the count of the boxer lying down (player 1 first), 0 when none.
    int32_t getCountNumber() const;
    bool isDollyActive() const { return m_camera.isDollyActive(); }

    // The bout's rules, for the fight state and the tests: both punches that land on one
    // update count; the decision by knock-out, or on points at time up once both boxers are
    // idle or guarding (NOT_DECIDED otherwise).
    void resolveHits();
    int32_t judgeBout();
    // Starts the camera dolly towards or away from the fight camera's point over duration ms;
    // a duration of 0 or less (a missing or one-frame animation) ends it at once.
    void startDolly(const bool outward, const float duration) {
        m_camera.startDolly(outward, duration);
    }

private:
    struct DownWatcher {
        bool active = false;
        float timer = 0.0f;
        uint32_t boxer = 0;
    };

    // What the boxers report: a knock-down flashes its mark and pulls player 1's camera back;
    // getting up moves it in again and hides the guide; the guide shows while a human boxer
    // lies down; the count shows its number (the boxer calls it), with the mash prompt while it
    // runs.
    void onKnockDown(const CBoxingPlayer& boxer, int32_t previousDowns) override;
    void onGetUp(const CBoxingPlayer& boxer) override;
    void onAwaitingGetUp(const CBoxingPlayer& boxer) override;
    void onCountStarted(const CBoxingPlayer& boxer) override;
    void onCount(const CBoxingPlayer& boxer, int32_t seconds) override;
    void onCountOver(const CBoxingPlayer& boxer) override;

    // The clock, the count and the boxers' standing as the heads-up draws them.
    BoxingHudView makeHudView() const;
    // What a state does as it is entered (CBoxingDirector_states.cpp).
    void enterState(State state);
    // The frame's buttons and the bout's standing handed to both boxers.
    void passFrame();
    // One handler per state (CBoxingDirector_states.cpp).
    void updateIntroSetup();
    void updateSplitIntro();
    void updateIntroduction();
    void updateWalkIn();
    void updateBoutSetup();
    void updateBell();
    void updateReady();
    void updateFight(float dt);
    void updateVerdictShown();
    void updateVerdictHeld();
    void updateCovered();
    void updatePoses();
    void updateCelebration();
    void updatePosesPlay();
    void updateResult();
    void updateHandOver();

    // The defender's reaction to the attacker's punch at its hit frame; NONE when it has none.
    CBoxingPlayer::State resolvePunch(CBoxingPlayer& attacker, CBoxingPlayer& defender);
    void stepDownWatcher(float dt);
    void crowdFlash(float dt);
    void fightCamera();
    void placeAtStart(CBoxingPlayer& boxer, uint32_t i);
    void storeResults() const;
    // The split introduction's entry: the stage hidden while the boxers are placed.
    void setUpIntroduction();
    // The boxers walk from their marks towards the centre under the walk-in camera.
    void startWalkIn();

    // Timed in milliseconds of the frames updateGame is given.
    EventStateMachine<State> m_state{boxing::STATE_TABLE, State::INTRO_SETUP,
                                     [this](const State s) { enterState(s); }};
    CBoxingCamera m_camera;
    DownWatcher m_watcher;
    float m_clockMs = 0.0f;
    float m_fightMs = 0.0f;
    int32_t m_period = -1;
    int32_t m_periodResult = boxing::NOT_DECIDED;
    int32_t m_characters[2] = {};
    int32_t m_winner = boxing::RESULT_DRAW;
    Verdict m_verdict = Verdict::NONE;
    ZqVector3 m_walkMarks[2] = {ZqVector3(0.0f, 0.0f, 0.0f), ZqVector3(0.0f, 0.0f, 0.0f)};
    float m_effectMs = 0.0f;
};
