// CBoxingDirector: the boxing event (event 4): the walk-in of the two boxers, the bell, one
// bout of 50 s of punching, guarding and knock-downs with the referee's count, the verdict by
// knock-out or on points, the poses and fireworks, the result for the play state and the
// ticket. Single mode: player 1 against a computer boxer of a random other character; battle
// mode: two players on a split screen for the introduction and the result. Owns the ring
// scene, the two boxers, the heads-up (ring layouts and event panel) and the bout's camera.
// The bout clock runs only while neither boxer is down or getting up; time up is judged once
// both boxers are idle or guarding. Ends with its finished flag and the event select named;
// main thread only.
#pragma once

#include "dorvanex/events/arena/boxing/BoxingRules.h"
#include "dorvanex/events/arena/boxing/CBoxingCamera.h"
#include "dorvanex/events/arena/boxing/CBoxingPlayer.h"
#include "dorvanex/events/arena/common/CArenaDirector.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CBoxingHud;

class CBoxingDirector : public CArenaDirector {
public:
    // The states that are built; each stored value is the state's number.
    enum class State : int32_t {
        INTRO_SETUP = 1,
        SPLIT_INTRO = 6,
        INTRODUCTION = 7,
        WALK_IN = 8,
        BOUT_SETUP = 9,
        BELL = 10,
        READY = 11,
        FIGHT = 12,
        VERDICT_SHOWN = 13,
        VERDICT_HELD = 14,
        COVERED = 15,
        POSES = 16,
        CELEBRATION = 17,
        POSES_PLAY = 18,
        RESULT = 19,
        HAND_OVER = 21,
    };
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
    bool onCreate() override;

    void playSound(int32_t index) const;
    void playMusic(int32_t index) const;

    State getState() const { return m_state; }
    int32_t getStateValue() const { return static_cast<int32_t>(m_state); }
    bool isFighting() const { return m_state == State::FIGHT; }
    // The heads-up; made in onCreate.
    CBoxingHud& getHud() const { return *m_pRing; }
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
    bool isButtonGuideShown() const { return m_guideShown; }
    bool isDollyActive() const { return m_camera.isDollyActive(); }
    bool isTicketTaken() const { return m_ticketTaken; }

    // The boxers' calls: a knock-down shows its mark and pulls player 1's camera back; getting
    // up moves it in again and hides the guide; the guide shows while a human boxer lies down.
    void onKnockDown(const CBoxingPlayer& boxer, int32_t previousDowns);
    void onGetUp(const CBoxingPlayer& boxer);
    void showButtonGuide();
    void hideButtonGuide();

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

    void setState(State state);
    // One handler per state (CBoxingDirector_states.cpp).
    void updateIntroSetup();
    void updateSplitIntro();
    void updateIntroduction(float dt);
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
    void takeTicket();
    void storeResults() const;

    // Owned by the base as its heads-up.
    CBoxingHud* m_pRing = nullptr;
    State m_state = State::INTRO_SETUP;
    State m_previousState = State::INTRO_SETUP;
    float m_introMs = 0.0f;
    bool m_guideShown = false;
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
    bool m_ticketTaken = false;
};
