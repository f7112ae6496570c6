// CWLDirector: the weight-lifting event (event 7): two attempts, each a weight choice of 10 s
// (150 to 250 kg), two phases of mashing and a balance phase per lifter, the attempt's result
// panel, and after the second the placing, poses, jingle and ticket. Single mode: player 1
// against three computer competitors whose weights come from the difficulty's table; battle
// mode: two players on a split screen. The best completed weight is the result (kilograms,
// higher is better; 0.0 when neither lift was completed). Owns the lifters, the venue, the
// camera switcher, the heads-up layout, the event panel and in single mode the record board.
// No wait holds the event for ever: an empty layout slot and a camera without its animation
// count as ended, and the start signal is also given when lifter 1 left its preparation
// before the signal's frame. Ends with its finished flag and the event select named; main
// thread only. Over the arena base: the heads-up's life, the buttons read once a frame (handed
// to the lifters), the ticket and the release of the effects and the shadow are the base's;
// the loading and the cameras are this event's own hooks. The states run on an
// EventStateMachine (names and limits in LiftingConstants.h, the clock in milliseconds advanced by
// the base, entry actions and handlers in CWLDirector_states.cpp); the heads-up is told what to
// show.
#pragma once

#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/arena/common/CArenaDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLHud.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/events/arena/weightlifting/LiftingRules.h"

#include <cstdint>
#include <memory>

class CWLCamera;
class CWLScene;
struct LiftingHudView;
struct LifterView;

class CWLDirector : public CArenaDirector {
public:
    // The event's heads-up (made with the director, never null).
    CWLHud* getHud() const { return hudAs<CWLHud>(); }
    using State = lifting::DirectorState;
    using Record = lifting::Record;

    CWLDirector();
    ~CWLDirector() override;

    bool createObjects() override;
    bool isObjectsLoaded() override;
    bool startObjects() override;
    void drawObjects(float dt) override;
    void updateGame(float dt) override;
    void resetEventCamera() override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void endRenderPlayer2() override;
    bool onCreate() override;
    bool onLoadEnd() override;
    bool onStart() override;
    void onStarted() override;
    // The cameras stepped with the event's frame.
    void onUpdate(float dt) override;
    // The heads-up handed what it shows of the lifters and the records before its update and
    // its draw: the values it reads are the ones at that point of the frame.
    void updateHudView() override;
    void release() override;

    State getState() const { return m_state.get(); }
    // The state machine, for the states' names.
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    // Lifter 0 (player 1) or 1 (battle mode); null otherwise.
    CWLPlayer* getLifter(uint32_t p) const;
    uint32_t getNrLifters() const { return isBattle() ? 2 : 1; }
    // The heads-up: slots, panel, board and result figures.
    CWLCamera* getCameras() const { return m_pCamera.get(); }
    CWLScene* getLiftScene() const;

    int32_t getAttempt() const { return m_attempt; }
    int32_t getVariant() const { return m_variant; }
    int32_t getComputerCharacter(uint32_t i) const {
        ZQ_ASSERT(i < 3, "computer out of range");
        return m_cpuCharacters[i];
    }
    // Attempt 0 or 1, competitor 0 to 3 (0 lifter 1, 1 lifter 2 or computer 1, ...).
    float getAttemptWeight(uint32_t attempt, uint32_t competitor) const;
    // Rows of the result panel in ranking order: 4 in single mode, 2 in battle mode.
    uint32_t getNrRows() const { return isBattle() ? 2 : lifting::NR_RECORDS; }
    const Record& getRecord(uint32_t row) const {
        ZQ_ASSERT(row < 4, "row out of range");
        return m_records[row];
    }
    // The rank glyph's column of a result row.
    uint32_t rankColumn(uint32_t row) const;
    // The human's (id 0) place, 1 to 4.
    int32_t getHumanPlace() const;
    bool isTie() const { return m_tie; }
    bool isNewRecord() const { return m_newRecord; }

private:
    // What entering a state does (the machine's entry action).
    void enterState(State state);
    // One handler per state (CWLDirector_states.cpp).
    void updateIntroduction();
    void updateIntroductionEnd();
    void updateAttemptFade();
    void updateRankBoard();
    void updateChoiceStart();
    void updateChoice();
    void updateStartSignal();
    void updateLift();
    void updateLiftResult();
    void updateResultShown();
    void updateJudge();
    void updateOutcome();
    void updateTicket();

    // Shared operations of the states.
    // How long the result panel holds once it has come in (ms).
    float judgeMs() const { return m_newRecord ? lifting::JUDGE_RECORD_MS : lifting::JUDGE_MS; }
    enum class Lamps { MIDDLE, OUTER };
    void setLamps(uint32_t p, Lamps pattern) const;
    // The attempt's banner with its call: true once it has played.
    bool announce();
    void closeChoice();
    void liftLamps(uint32_t p) const;
    void startAttempt();
    // The records of the attempt under way (the first or the second; newAttempt: it starts).
    void updateRecords(bool newAttempt);
    // Stores the results and gives the outcome: WON, LOST or DRAW.
    State judgeResult();
    // The outcome's poses, effects, cameras and jingle.
    void celebrate(State outcome);
    void camera(int32_t index, uint32_t p);
    // The other lifter than own left out of the half being drawn (hide), or back after it.
    void hideOtherLifter(uint32_t own, bool hide);
    bool cameraEnded(uint32_t p) const;
    // What the heads-up shows of lifter p (one not in play when there is none), and of them all.
    LifterView makeLifterView(uint32_t p) const;
    LiftingHudView makeHudView() const;

    std::unique_ptr<CWLCamera> m_pCamera;
    EventStateMachine<State> m_state{lifting::DIRECTOR_STATES, State::INTRODUCTION,
                                     [this](const State s) { enterState(s); }};
    int32_t m_variant = 0;
    Record m_records[lifting::NR_RECORDS];
    int32_t m_attempt = 0;
    int32_t m_cpuCharacters[3] = {};
    bool m_tie = false;
    bool m_markerVisible[2] = {};
    bool m_newRecord = false;
    float m_attemptWeights[lifting::NR_ATTEMPTS][lifting::NR_RECORDS] = {};
};
