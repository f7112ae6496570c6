// CLJDirector: the long jump. Two attempts from the run-up over the board into the
// pit; in single mode against three rivals whose distances are drawn each attempt (no rival
// runs) with a rank board after each attempt, in battle mode two jumpers on a split screen. The
// best of the two attempts is the result: stored in the play state, it decides the win and the
// ticket. updateGame reads the buttons, runs the handler of the current state (an
// EventStateMachine over the states of LongJumpConstants.h, whose values are the numbers the
// log shows; entering a state runs enterState), the celebration, the crowd flashes and then
// every jumper's control. The jumper (CLJPlayer) finds fouls; the director only reads them and
// tells the heads-up (CLJHud) what to show: intentions with their figures, and before each of
// the heads-up's update and draw the view its callbacks read (LongJumpHudView). Main thread
// only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/track/longjump/CLJHud.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "dorvanex/play/EventId.h"

#include <array>
#include <cstdint>
#include <memory>

class CLJCamera;
class CLJPlayer;
class CLJScene;

class CLJDirector : public CGameDirector {
public:
    // The event's heads-up (made with the director, never null).
    CLJHud* getHud() const { return hudAs<CLJHud>(); }
    using State = longjump::DirectorState;
    static constexpr uint32_t EVENT = eventNumber(EventId::LONG_JUMP);
    static constexpr uint32_t NR_ATTEMPTS = longjump::NR_ATTEMPTS;
    static constexpr uint32_t NR_COMPETITORS = longjump::NR_COMPETITORS;
    static constexpr uint32_t NR_RIVALS = 3;
    // Battle bests this close (metres) are a tie.
    static constexpr float TIE_METRES = 0.009f;

    using Standing = longjump::Standing;
    using Standings = longjump::Standings;

    CLJDirector();
    ~CLJDirector() override;

    bool createObjects() override;
    bool onLoad() override;
    // The scores shown at the start (the heads-up started before by the base).
    bool onStart() override;
    void onStarted() override;
    bool onLoadEnd() override;
    void updateGame(float dt) override;
    bool updateLogic() override { return false; }
    void resetEventCamera() override;
    void onUpdate(float dt) override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void endRenderPlayer2() override;
    void release() override;

    // Single: a selection sort by best, highest first; equal bests keep their order.
    static void sortStandings(Standings& standings);
    // Battle: the two records swap when the second is higher by more than TIE_METRES; true
    // (a tie) when they are within it.
    static bool orderBattle(Standing& first, Standing& second);
    // The battle's final state from the two bests: the tie flag decides a draw, so that the
    // board and the stored result agree.
    static State battleOutcome(float best1, float best2);

    State getState() const { return m_state.get(); }
    // The state's name from the state table ("" for none).
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    // Milliseconds spent in the current state.
    float getStateTime() const { return m_state.time(); }
    int32_t getAttempt() const { return m_attempt; }
    float getDistance(uint32_t attempt, uint32_t competitor) const;
    float getBest(uint32_t competitor) const;
    const Standings& getStandings() const { return m_standings; }
    int32_t getRivalId(uint32_t i) const { return i < NR_RIVALS ? m_rivals[i] : -1; }
    bool isNewRecord() const { return m_newRecord; }
    // How long the result board holds once it has come in (ms).
    float resultWaitMs() const {
        return m_newRecord ? longjump::RECORD_WAIT_MS : longjump::RESULT_WAIT_MS;
    }
    bool isTie() const { return m_tie; }
    bool isCelebrating() const { return m_celebrating; }
    // The play took the ticket (the base's record of it).
    using CGameDirector::isTicketTaken;
    CLJPlayer* getJumper(uint32_t p) const;
    uint32_t getNrJumpers() const { return isBattle() ? 2u : 1u; }
    CLJCamera* getJumpCamera() const { return m_camera.get(); }
    // From the fade before an attempt to the end of its jumps.
    bool isAttemptRunning() const { return m_attemptRunning; }
    // The camera rows this play's cameras were given (entries 1 to 9).
    const std::array<int32_t, 9>& getCameraRows() const { return m_cameraRows; }

private:
    struct PerPlayer {
        bool flightCamera = false;
        bool runThroughCamera = false;
        bool fallCamera = false;
        bool runPrompt = false;
        bool jumpPrompt = false;
        bool jumpPromptDone = false;
        bool runGauge = false;
        bool takeOffGauge = false;
        bool windowGauge = false;
        bool finishedShown = false;
        bool marksPlaced = false;
        bool footPlaced = false;
        bool footScaled = false;
    };

    void enterState(State state);
    void updateIntroduction();
    void updateIntroductionCamera();
    void updateFade();
    void enterRankBoard();
    void updateRankBoard();
    void updateMain();
    void enterEndWaiting();
    void enterResult();
    void updateGo();
    void updateEndWaiting();
    void updateResult();
    void updateResultWait();
    void updateFinal();
    void updateTickets();
    // Puts the jumpers at the runway's start; their 1P/2P markers show in the introduction only.
    void placeJumpers(bool markers);
    void setUpAttempt();
    void nextAttempt();
    void drawRivals();
    void recordDistances();
    void finalResult(bool byButton);
    void updateJumper(uint32_t p);
    void placeMarks(uint32_t p);
    int32_t winnerOf(State outcome) const;
    void showFinalResult(State outcome);
    void startCelebration(int32_t winner);
    void updateCrowdFlashes(float dt);
    // Hands the heads-up what its callbacks draw, as the event holds it now.
    void updateHudView() override;

    EventStateMachine<State> m_state{longjump::DIRECTOR_STATES, State::INTRODUCTION,
                                     [this](const State s) { enterState(s); }};
    int32_t m_attempt = 0;
    longjump::Distances m_distances = {};
    Standings m_standings = {};
    std::array<int32_t, NR_RIVALS> m_rivals = {};
    std::array<int32_t, 9> m_cameraRows = {};
    std::array<PerPlayer, 2> m_per = {};
    float m_flashTimer = 0.0f;
    bool m_newRecord = false;
    bool m_tie = false;
    bool m_startPromptShown = false;
    bool m_celebrating = false;
    bool m_attemptRunning = false;
    std::unique_ptr<CLJCamera> m_camera;
};
