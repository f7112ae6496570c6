// C100MDirector: the 100 m dash (event 0, chapter 17) from the runners' introduction to the
// result and the ticket: one player against three computer runners, or two players on a split
// screen. Over the shared race director (CRaceDirector: the chapter hooks, the introduction, the
// marks, the set, the result board, the ticket) it adds the 100 m's states in an
// EventStateMachine of 22 named states run once a frame from updateGame (a switch, one handler a
// state; a state set in a handler runs from the next frame), the false-start judge in
// updateLogic, the finish times, places and the stored result. The heads-up elements belong to
// C100MHud, the runners to CPlayer100M*, the stadium and cameras to CScene100M. A missing layout
// element counts as ended and is skipped; a missing runner ends the loops over runners. Main
// thread only.
#pragma once

#include "dorvanex/events/track/100m/C100MHud.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/events/track/100m/Sprint100mRules.h"
#include "dorvanex/events/track/common/CRaceDirector.h"

#include <array>
#include <cstdint>
#include <memory>

class CPlayer100M;
class CPlayer100MHuman;
class CScene100M;

class C100MDirector : public CRaceDirector {
public:
    // The event's heads-up (made with the director, never null).
    C100MHud* getHud() const override { return hudAs<C100MHud>(); }
    using State = sprint100m::DirectorState;

    // One finisher's record: seconds, whether it finished, its place.
    struct Record {
        float time = 0.0f;
        bool finished = false;
        int32_t place = 0;
    };
    using PlaceRow = sprint100m::PlaceRow;

    C100MDirector();
    ~C100MDirector() override;

    bool startObjects() override;
    void onStarted() override;
    bool updateLogic() override;
    void updateGame(float dt) override;
    void resetEventCamera() override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;

    State getState() const { return m_state.get(); }
    State getPreviousState() const { return m_state.previous(); }
    // The state's name as logged and stored ("" for the ticket).
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    CPlayer100M* getRunner(uint32_t lane) const;
    const Record& getRecord(uint32_t lane) const {
        ZQ_ASSERT(lane < sprint100m::NR_LANES, "lane out of range");
        return m_records[lane];
    }
    const std::array<PlaceRow, sprint100m::NR_LANES>& getPlaceTable() const { return m_places; }
    bool hasPlayer1Won() const;
    bool isTie() const { return isBattle() && m_places[0].tie; }
    int32_t getFalseStartIndex() const { return m_falseStartIndex; }
    CScene100M* getScene100M() const;
    // Whether the winner effect and the fireworks were started.
    bool hasCelebrated() const { return m_celebrated; }

private:
    void raceTo(RacePhase phase) override;
    std::optional<RaceStep> raceStep() const override;
    void updateOwnState(float dt) override;
    void updateLiveTimes() override;
    void updateHudView() override;
    void stopMusicAtRelease() override;
    void placeRunnersForIntroduction() override;
    void onIntroduction() override;
    void updateIntroductionHold(float dt) override;
    bool isIntroductionEnded() const override;
    void onIntroductionOver() override;
    bool showsPanelExtra() const override { return true; }
    void onMarks() override;
    void onSet() override;
    void onRaceEnd() override;
    bool showsRecord() const override { return m_newRecord && hasPlayer1Won(); }
    float boardHoldMs() const override { return track_race::RESULT_MS; }
    void showResultRows() override;
    bool losesTicket() const override { return !hasPlayer1Won(); }

    // The state's entry action (C100MDirector_states.cpp).
    void enterState(State state);
    void fireGun() override;
    void pickRunners(const CPlayer100MHuman& player1);
    void selectRaceCameras();
    void recordFinishers(float dt);
    void makePlaceTable();
    void storeResult();
    void updateFaces();
    void poseResults();

    // The handlers of the 100 m's own states (C100MDirector_states.cpp).
    void updateReady1Waiting();
    void updateReady2Waiting();
    void updateGo();
    void updateMain(float dt);
    void updateFoul();
    void updateResultWaiting();
    void updateWinLose();
    void updateWinLoseWaiting();
    void updatePublish();

    EventStateMachine<State> m_state{sprint100m::STATE_TABLE, State::INTRODUCTION,
                                     [this](const State s) { enterState(s); }};
    float m_cameraHoldTimer = 0.0f;
    bool m_cameraEnded = false;
    int32_t m_falseStartIndex = -1;
    int32_t m_placeCounter = 0;
    int32_t m_lastFinisher = -1;
    Record m_records[sprint100m::NR_LANES];
    std::array<PlaceRow, sprint100m::NR_LANES> m_places{};
    // Each lane's runner state when its face was last chosen.
    sprint100m::RunnerState m_lastRunnerStates[sprint100m::NR_LANES] = {
        sprint100m::RunnerState::SLOW_DOWN, sprint100m::RunnerState::SLOW_DOWN,
        sprint100m::RunnerState::SLOW_DOWN, sprint100m::RunnerState::SLOW_DOWN};
    bool m_celebrated = false;
    // The overtaking cheer's last count (single) or order (battle); -1 before the first frame.
    int32_t m_overtakeCount = -1;
};
