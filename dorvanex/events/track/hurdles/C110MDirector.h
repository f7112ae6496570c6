// C110MDirector: the 110 m hurdles (event 1, chapter 18) from the runners' introduction over
// forty hurdles to the result and the ticket: one player against three computer runners, or two
// players on a split screen. Over the shared race director (CRaceDirector: the chapter hooks,
// the introduction, the marks, the set, the result board, the ticket) it adds the hurdles' states
// in an EventStateMachine of 21 named states run once a frame from updateGame (a switch, one
// handler a state; every change through the machine), the false-start check in updateLogic, the
// knocked hurdles, the finish order (a time-keyed multimap), places and the stored result. The
// heads-up elements belong to C110MHud, the runners to C110MPlayer*, the hurdles to C110MHurdle,
// the stadium and cameras to C110MScene. A missing layout element counts as ended and is
// skipped. Main thread only.
#pragma once

#include "dorvanex/events/track/common/CRaceDirector.h"
#include "dorvanex/events/track/hurdles/C110MHud.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"

#include <cstdint>
#include <map>
#include <memory>

class C110MHurdle;
class C110MPlayer;
class C110MScene;

class C110MDirector : public CRaceDirector {
public:
    // The event's heads-up (made with the director, never null).
    C110MHud* getHud() const override { return hudAs<C110MHud>(); }
    using State = hurdles110::DirectorState;

    C110MDirector();
    ~C110MDirector() override;

    bool createObjects() override;
    bool startObjects() override;
    void onStarted() override;
    bool updateLogic() override;
    void updateGame(float dt) override;
    void drawObjects(float dt) override;
    void resetEventCamera() override;
    void beginRenderPlayer1() override;
    void beginRenderPlayer2() override;

    State getState() const { return m_state.get(); }
    // The state's name as logged and stored ("" for the ticket).
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    C110MPlayer* getRunner(uint32_t i) const;
    C110MHurdle* getHurdle(uint32_t key) const;
    // The hurdle row of runner i (single: 2, 0, 1, 3; battle: 1, 2).
    uint32_t getRunnerRow(uint32_t i) const;
    C110MScene* getScene110M() const;
    // ms waited for the gun so far (while the state is GO).
    float getGoTimer() const { return m_state.time(); }
    // Place (1 to 4; 0 without an entry) and time (seconds; 0 without an entry) of runner i.
    int32_t getPlace(uint32_t i) const;
    float getTime(uint32_t i) const;
    // The time of the n-th finisher (0-based); 0 when fewer have finished.
    float getFinisherTime(uint32_t n) const;
    int32_t getFinisher(uint32_t n) const;
    const std::multimap<float, int32_t>& getFinishOrder() const { return m_finishOrder; }
    bool isDraw() const { return m_draw; }
    const C110MPlayer* getBystander() const { return m_pBystander; }
    bool isMarkerFlag(uint32_t player) const {
        ZQ_ASSERT(player < 2, "player out of range");
        return m_markerVisible[player];
    }
    bool hasFireworks() const { return m_fireworks; }
    uint32_t getHurdleDownSounds() const { return m_hurdleDownSounds; }

private:
    void raceTo(RacePhase phase) override;
    std::optional<RaceStep> raceStep() const override;
    void updateOwnState(float dt) override;
    void requestCameras() override;
    void updateLiveTimes() override;
    void updateHudView() override;
    void placeRunnersForIntroduction() override;
    void onIntroduction() override;
    bool isIntroductionEnded() const override;
    void onFading() override;
    void onFadedIn() override;
    bool showsPanelExtra() const override { return !isBattle(); }
    void onMarks() override;
    void onSet() override;
    void onRaceEnd() override;
    bool showsRecord() const override { return m_newRecord; }
    float boardHoldMs() const override {
        return m_newRecord ? hurdles110::RESULT_RECORD_MS : track_race::RESULT_MS;
    }
    void showResultRows() override;
    bool losesTicket() const override { return getPlace(0) != 1; }

    // The state's entry action (C110MDirector_states.cpp).
    void enterState(State state);
    void fireGun() override;
    void resetToMarks();
    void startRaceCamera();
    void updatePrompts(uint32_t player);
    void updateOvertaking();
    void updateKnockedHurdles();
    void recordFinishers();
    void takeResult();
    void storeResult();
    void poseResults();

    // The handlers of the hurdles' own states (C110MDirector_states.cpp).
    void updateReady1Waiting();
    void updateGo();
    void updateMain(float dt);
    void updateFoulOne();
    void updateResult();
    void updatePose();

    EventStateMachine<State> m_state{hurdles110::STATE_TABLE, State::INTRODUCTION,
                                     [this](const State s) { enterState(s); }};
    float m_flashTimer = 0.0f;
    bool m_markerVisible[2] = {};
    bool m_tapPrompt[2] = {};
    bool m_jumpPrompt[2] = {};
    bool m_promptLatch[2] = {};
    bool m_recorded[hurdles110::NR_ROWS] = {};
    C110MPlayer* m_pBystander = nullptr;
    int32_t m_placeWord = hurdles110::PLACE_WORD_LAST;
    std::multimap<float, int32_t> m_finishOrder;
    bool m_draw = false;
    bool m_hurdleDownPlayed = false;
    bool m_fireworks = false;
    uint32_t m_hurdleDownSounds = 0;
    C110MHurdle* m_pKnocked = nullptr;
};
