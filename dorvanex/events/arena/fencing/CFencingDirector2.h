// CFencingDirector2: the fencing event (event 9): the sweep over the hall, the split
// introduction, the salute, one bout of 50 s to five touches with the judging of clashes,
// parries and touches, a fencer pushed off the piste sent back to the marks under a fade, the
// result poses and fireworks, the result for the play state and the ticket. Single mode: player
// 1 against a computer fencer of another character; battle mode: two players. Owns the piste
// scene, the two fencers, the bout's five layout elements and the event panel. The fencers
// report to the director (it is their listener) and it alone tells the heads-up what to show.
// Ends with its finished flag and the event select named; main thread only.
#pragma once

#include "dorvanex/events/arena/common/CArenaDirector.h"
#include "dorvanex/events/arena/fencing/CFencingCamera.h"
#include "dorvanex/events/arena/fencing/CFencingHud.h"
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/events/arena/fencing/FencingRules.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CFencingDirector2 : public CArenaDirector, private CPlayerFencing2::Listener {
public:
    // The event's heads-up (made with the director, never null).
    CFencingHud* getHud() const { return hudAs<CFencingHud>(); }
    using State = fencing::State;

    CFencingDirector2();
    ~CFencingDirector2() override;

    bool createObjects() override;
    bool isObjectsLoaded() override;
    bool startObjects() override;
    // The judging; always true.
    bool updateLogic() override;
    void updateGame(float dt) override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void endRenderPlayer2() override;
    bool onStart() override;
    // The heads-up handed the bout's clock and points.
    void updateHudView() override;
    bool onLoadEnd() override;
    void onStarted() override;
    void resetEventCamera() override;

    // Fencer 0 (player 1) or 1; null before they are made.
    CPlayerFencing2* getFencer(uint32_t i) const;
    State getState() const { return m_state.get(); }
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    float getBoutClock() const { return m_clock.ms; }
    // The clock at or below 0.
    bool isTimeUp() const { return m_clock.isTimeUp(); }
    int32_t getPoints(uint32_t i) const;
    int32_t getResult() const { return m_result; }
    int32_t getElapsedSeconds() const { return m_elapsedSeconds; }
    bool isWin() const { return m_win; }
    int32_t getOpponentCharacter() const override { return m_characters[1]; }
    // The layer element 2 (the big signs) last played, -1 none.
    int32_t getSignLayer() const;
    bool isDeveloperCamera() const { return m_developerCamera; }
    const ZqVector3& getCameraEye() const { return m_camera.getEye(); }

    // Piste light i (0 or 1) is lit.
    bool isTouchLightOn(uint32_t i) const;

    // The judging of one frame of the bout (state MAIN only): clashes, parries, touches.
    void judge();
    // Either fencer at five points, or the time-up flag.
    bool isBoutEnded() const;
    // The developer switch lets the keyboard's developer-camera key act; off by default and
    // never on in play.
    void setDeveloperSwitch(const bool on) { m_developerSwitch = on; }
    bool isDeveloperSwitch() const { return m_developerSwitch; }
    // For the rule tests: the bout clock set directly.
    void setBoutClock(const float ms) { m_clock.ms = ms; }

protected:
    // The particles of the framework's engine as well.
    void onEffectsReleased() override;

private:
    // What the fencers report: a piste light on or off, the stunned player's prompt shown
    // (single mode: player 1's only) and hidden, their sounds.
    void onTouchLight(uint32_t side, bool on) override;
    void onStunned(uint32_t player) override;
    void onRecovered(uint32_t player) override;

    // What a state does as it is entered (CFencingDirector2_states.cpp).
    void enterState(State s);
    // The split introduction's views, from the opening's first frame.
    void showIntroductionViews();
    // The entry actions of the introduction's wait, the salute's wait and the verdict's wait.
    void startIntroduction();
    void startSalute();
    void showVerdict();
    // The frame's buttons and the pause handed to both fencers.
    void passFrame();
    // One handler per state (CFencingDirector2_states.cpp).
    void updateOut();
    void updateInit();
    void updateIntroduce();
    void updateIntroduceWaiting();
    void updateSalute();
    void updateSaluteWaiting();
    void updateSaluteToBase();
    void updateStartWaiting();
    void updateReady();
    void updateMain(float dt);
    void updateGameOverWaiting();
    void updatePartEnd();
    void updateResult();
    void updateWinLose();
    void updateWinLoseWaiting();
    void updateEnd();

    // A half of the split view: the other fencer hidden while it draws, and after it every
    // fencer shown again with the other's marker hidden from the salute on.
    void hideFencerInView(uint32_t other);
    void endFencerView(uint32_t other);
    bool bothActionsEnded() const;
    void clashTest(CPlayerFencing2& a, CPlayerFencing2& b);
    void followCamera();
    void introCameras();
    void turnIntroCameras();
    void resultCameras();
    void selectCamera(int32_t index);
    void toMarks();
    void crowdFlash(float dt);
    void developerCameraKey();
    void storeResult();

    // Timed in milliseconds of the frames updateGame is given.
    EventStateMachine<State> m_state{fencing::STATE_TABLE, State::OUT,
                                     [this](const State s) { enterState(s); }};
    CFencingCamera m_camera;
    int32_t m_elapsedSeconds = 0;
    // Read by the fencers.
    CPlayerFencing2::Clock m_clock{fencing::BOUT_MS};
    bool m_timeUpFlag = false;
    int32_t m_result = fencing::NOT_DECIDED;
    float m_effectMs = 0.0f;
    bool m_win = false;
    bool m_developerCamera = false;
    bool m_developerSwitch = false;
    bool m_lights[2] = {};
    int32_t m_characters[2] = {};
};
