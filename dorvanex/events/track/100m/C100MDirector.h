// C100MDirector: the 100 m dash (event 0, chapter 17) from the runners' introduction to the
// result and the ticket: one player against three computer runners, or two players on a split
// screen. A state machine of 22 named states run once a frame from updateGame (a switch, one
// handler a state; a state set in a handler runs from the next frame), the false-start judge in
// updateLogic, the finish times, places and the stored result. The heads-up elements belong to
// C100MHud, the runners to CPlayer100M*, the stadium and cameras to CScene100M. Both players'
// buttons are read once a frame at the top of updateGame. A missing layout element counts as
// ended and is skipped; a missing runner ends the loops over runners. Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/events/track/100m/Sprint100mRules.h"

#include <array>
#include <cstdint>
#include <memory>

class C100MHud;
class CPlayer100M;
class CScene100M;

class C100MDirector : public CGameDirector {
public:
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

    bool onCreate() override;
    bool onLoadEnd() override;
    bool isObjectsLoaded() override;
    bool onStart() override;
    bool startObjects() override;
    void onStarted() override;
    bool updateLogic() override;
    void updateGame(float dt) override;
    void onUpdate(float dt) override;
    void onRender(float dt) override;
    void resetEventCamera() override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void endRenderPlayer2() override;
    void release() override;

    State getState() const { return m_state; }
    State getPreviousState() const { return m_previousState; }
    static const char16_t* getStateName(State state);
    // This frame's went-on edges of both players' buttons.
    const EventButtons& getButtons() const { return m_buttons; }
    uint32_t getNrRunners() const { return isBattle() ? 2 : sprint100m::NR_LANES; }
    CPlayer100M* getRunner(uint32_t lane) const;
    float getRaceClock() const { return m_raceClock; }
    const Record& getRecord(uint32_t lane) const { return m_records[lane % sprint100m::NR_LANES]; }
    const std::array<PlaceRow, sprint100m::NR_LANES>& getPlaceTable() const { return m_places; }
    bool hasNewRecord() const { return m_newRecord; }
    bool hasPlayer1Won() const;
    bool isTie() const { return isBattle() && m_places[0].tie; }
    int32_t getFalseStartIndex() const { return m_falseStartIndex; }
    // The character in each lane (single mode: lanes 1 to 3 as picked).
    int32_t getLaneCharacter(uint32_t lane) const { return m_characters[lane % 4]; }
    CScene100M* getScene100M() const;
    C100MHud* getHud() const { return m_hud.get(); }
    // Whether the winner effect and the fireworks were started.
    bool hasCelebrated() const { return m_celebrated; }
    // Whether element e plays (drawing on); false for a missing element.
    bool isElementShown(uint32_t e) const;
    uint32_t getElementLayer(uint32_t e) const;

private:
    void setState(State state);
    void pickRunners();
    void setLampPattern(sprint100m::LampPattern pattern);
    bool isSkipPressed() const;
    void selectRaceCameras();
    void recordFinishers(float dt);
    void makePlaceTable();
    void storeResult();
    void updateFaces();
    void poseResults();

    void showResultRows();

    // The handlers of the states entered (C100MDirector_states.cpp).
    void updateState(float dt);
    void updateIntroduction();
    void updateIntroductionCamera(float dt);
    void updateIntroductionFade();
    void updateReady1();
    void updateReady1Waiting(float dt);
    void updateReady2();
    void updateReady2Waiting(float dt);
    void updateGo();
    void updateMain(float dt);
    void updateFoul();
    void updateEnd();
    void updateEndWaiting();
    void updateResult();
    void updateResultWaiting(float dt);
    void updateWinLose();
    void updateWinLoseWaiting();
    void updatePublish();
    void updateTicket();

    State m_state = State::INTRODUCTION;
    State m_previousState = State::INTRODUCTION;
    EventButtons m_buttons;
    float m_cameraHoldTimer = 0.0f;
    bool m_cameraEnded = false;
    float m_readyTimer = 0.0f;
    float m_setTimer = 0.0f;
    float m_raceClock = 0.0f;
    float m_resultTimer = 0.0f;
    int32_t m_falseStartIndex = -1;
    int32_t m_placeCounter = 0;
    int32_t m_lastFinisher = -1;
    Record m_records[sprint100m::NR_LANES];
    std::array<PlaceRow, sprint100m::NR_LANES> m_places{};
    // Each lane's runner state when its face was last chosen.
    sprint100m::RunnerState m_lastRunnerStates[sprint100m::NR_LANES] = {
        sprint100m::RunnerState::SLOW_DOWN, sprint100m::RunnerState::SLOW_DOWN,
        sprint100m::RunnerState::SLOW_DOWN, sprint100m::RunnerState::SLOW_DOWN};
    int32_t m_characters[sprint100m::NR_LANES] = {};
    bool m_newRecord = false;
    bool m_ticketUsed = false;
    bool m_celebrated = false;
    // The overtaking cheer's last count (single) or order (battle); -1 before the first frame.
    int32_t m_overtakeCount = -1;

    std::unique_ptr<C100MHud> m_hud;
};
