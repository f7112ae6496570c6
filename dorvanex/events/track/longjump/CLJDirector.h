// CLJDirector: the long jump (event 2). Two attempts from the run-up over the board into the
// pit; in single mode against three rivals whose distances are drawn each attempt (no rival
// runs) with a rank board after each attempt, in battle mode two jumpers on a split screen. The
// best of the two attempts is the result: stored in the play state, it decides the win and the
// ticket. updateGame runs the handler of the current state (an enum; the values are the
// numbers the log shows), the celebration, the crowd flashes and then every jumper's control.
// The jumper (CLJPlayer) finds fouls; the director only reads them. Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"

#include <array>
#include <cstdint>
#include <memory>

class CEventHud;
class CLJCamera;
class CLJHud;
class CLJPlayer;
class CLJScene;
class CRankBoard;
class CResultScore;
class CScoreBase;

class CLJDirector : public CGameDirector {
public:
    using State = longjump::DirectorState;
    static constexpr uint32_t EVENT = 2;
    static constexpr uint32_t NR_ATTEMPTS = 2;
    static constexpr uint32_t NR_COMPETITORS = 4;
    static constexpr uint32_t NR_RIVALS = 3;
    // Battle bests this close (metres) are a tie.
    static constexpr float TIE_METRES = 0.009f;
    // The result wait, and after a new record.
    static constexpr float RESULT_WAIT_MS = 2000.0f;
    static constexpr float RECORD_WAIT_MS = 4000.0f;

    // One place of the standings: competitor number (0, 1 the players, 2 to 4 the rivals),
    // character or rival id, best in metres.
    struct Standing {
        int32_t competitor = 4;
        int32_t id = 10;
        float best = 0.0f;
    };
    using Standings = std::array<Standing, NR_COMPETITORS>;

    CLJDirector();
    ~CLJDirector() override;

    bool createObjects() override;
    bool onCreate() override;
    bool onLoad() override;
    bool onStart() override;
    void onStarted() override;
    bool onLoadEnd() override;
    void updateGame(float dt) override;
    bool updateLogic() override { return false; }
    void resetEventCamera() override;
    void onUpdate(float dt) override;
    void onRender(float dt) override;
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
    // The name shown for a state number 0 to 13, "" beyond.
    static const char* getStateName(int32_t state);

    State getState() const { return m_state; }
    int32_t getAttempt() const { return m_attempt; }
    float getDistance(uint32_t attempt, uint32_t competitor) const;
    float getBest(uint32_t competitor) const;
    const Standings& getStandings() const { return m_standings; }
    int32_t getRivalId(uint32_t i) const { return i < NR_RIVALS ? m_rivals[i] : -1; }
    bool isNewRecord() const { return m_newRecord; }
    bool isTie() const { return m_tie; }
    bool isCelebrating() const { return m_celebrating; }
    bool wasTicketUsed() const { return m_ticketUsed; }
    float getResultTimer() const { return m_resultTimer; }
    CLJPlayer* getJumper(uint32_t p) const;
    uint32_t getNrJumpers() const { return isBattle() ? 2u : 1u; }
    CLJCamera* getJumpCamera() const { return m_camera.get(); }
    const CLJHud* getLayout() const { return m_pLayout.get(); }
    // From the fade before an attempt to the end of its jumps.
    bool isAttemptRunning() const { return m_attemptRunning; }
    // The result board's scores: column 0 the bests, 1 and 2 the attempts; rows in standings
    // order. Null before the start or out of range.
    CResultScore* getResultScore(uint32_t column, uint32_t row) const;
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

    void setState(State state);
    bool anyButton(bool eitherPlayer) const;
    void updateIntroduction();
    void updateIntroductionCamera();
    void updateFade();
    void updateRankBoard(float dt);
    void updateMain();
    void updateEndWaiting(float dt);
    void updateResult();
    void updateResultWait(float dt);
    void updateFinal();
    void updateTickets();
    void placeJumpers();
    void setUpAttempt();
    void announceTry();
    void nextAttempt();
    void drawRivals();
    void recordDistances();
    void finalResult(bool byButton);
    void updateJumper(uint32_t p);
    void placeMarks(uint32_t p);
    void startCelebration(int32_t winner);
    void updateCrowdFlashes(float dt);
    void lampsOff();
    void showResultScores(bool shown);

    State m_state = State::INTRODUCTION;
    int32_t m_attempt = 0;
    EventButtons m_buttons;
    std::array<std::array<float, NR_COMPETITORS>, NR_ATTEMPTS> m_distances = {};
    Standings m_standings = {};
    std::array<int32_t, NR_RIVALS> m_rivals = {};
    std::array<int32_t, 9> m_cameraRows = {};
    std::array<PerPlayer, 2> m_per = {};
    float m_resultTimer = 0.0f;
    float m_endWaitTimer = 0.0f;
    float m_flashTimer = 0.0f;
    bool m_newRecord = false;
    bool m_tie = false;
    bool m_fadeStarted = false;
    bool m_fadeDone = false;
    bool m_startPromptShown = false;
    bool m_ticketsHandled = false;
    bool m_ticketUsed = false;
    bool m_celebrating = false;
    bool m_attemptRunning = false;
    std::unique_ptr<CLJHud> m_pLayout;
    std::unique_ptr<CLJCamera> m_camera;
    std::unique_ptr<CEventHud> m_pHud;
    std::unique_ptr<CRankBoard> m_pRankBoard;
    std::unique_ptr<CScoreBase> m_pBestPanel;
    std::array<std::unique_ptr<CResultScore>, 3 * NR_COMPETITORS> m_scores;
};
