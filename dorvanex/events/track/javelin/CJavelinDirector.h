// CJavelinDirector: the javelin event (event 3, chapter 20). One human (single mode, against
// three drawn rivals) or two humans (battle mode, split screen) each throw twice. The
// director runs the event's states (introduction, rank show, attempt number, start, the
// throws, the result table, the turn, the end), the standings (their rules in JavelinRules),
// the record check, the stored result, the ticket and the hand-over. The throw itself belongs
// to the throwers (CJavelinPlayer), the display to CJavelinHud, the views to CJavelinCamera.
// The throwers report what happens in the throw to the director (it is their listener); the
// director alone tells the heads-up what to show, plays the sounds, sets the lamps, and gives each
// thrower its go-ahead from what the heads-up has shown (the power's display before the throw,
// the foul's mark before a fouled attempt ends).
//
// Every wait has a time limit; a fade that never covers the screen still plays the second
// throw (the turn's time-out goes on as the covered frame does), so a played event always
// stores its result. The cameras step with the event's frame (not with its drawing), so that
// a replay ends alike whether it is drawn or not. Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/track/javelin/CJavelinHud.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class CJavelinCamera;
class CJavelinSpear;
struct JavelinResult;

class CJavelinDirector : public CGameDirector, private CJavelinPlayer::Listener {
public:
    // The event's heads-up (made with the director, never null).
    CJavelinHud* getHud() const { return hudAs<CJavelinHud>(); }
    using State = javelin::DirectorState;
    using StateMachine = EventStateMachine<State>;
    static constexpr uint32_t NR_ROWS = 4;
    static constexpr int32_t EMPTY_ENTRANT = 4;

    CJavelinDirector();
    ~CJavelinDirector() override;

    bool create() override;
    void release() override;
    void updateGame(float dt) override;
    void resetEventCamera() override;
    bool createObjects() override;
    bool isObjectsLoaded() override;
    bool startObjects() override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void endRenderPlayer2() override;
    bool onStart() override;
    void onUpdate(float dt) override;
    bool onLoadEnd() override;
    void onStarted() override;

    State getState() const { return m_state.get(); }
    // The state, the one before, the time in it (ms) and the names of javelin::DIRECTOR_STATES.
    const StateMachine& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    int32_t getAttempt() const { return m_attempt; }
    int32_t getPlace() const { return m_place; }
    bool isDraw() const { return m_draw; }
    bool isNewRecord() const { return m_newRecord; }
    int32_t getRivalCharacter(uint32_t i) const {
        ZQ_ASSERT(i < 3, "rival out of range");
        return m_rivalCharacter[i];
    }
    float getRivalBest(uint32_t i) const {
        ZQ_ASSERT(i < 3, "rival out of range");
        return m_rivalBest[i];
    }
    const CRankRecord& getStanding(uint32_t row) const {
        ZQ_ASSERT(row < 4, "row out of range");
        return m_standings[row];
    }
    // Metres; row 0 the human (battle: rows 0 and 1 the players), rows 1 to 3 the rivals.
    float getAttemptDistance(uint32_t row, uint32_t attempt) const;
    int32_t getFouls(uint32_t player) const {
        ZQ_ASSERT(player < 2, "player out of range");
        return m_fouls[player];
    }
    bool isEmitterOn(uint32_t i) const { return i < javelin::NR_EMITTERS && m_emitterOn[i]; }

    CJavelinCamera* getJavelinCamera() const { return m_camera.get(); }
    CJavelinPlayer* getThrower(uint32_t player) const;
    uint32_t getNrThrowers() const { return isBattle() ? 2u : 1u; }

    // Test hooks, set before create(): a fade that never covers the screen; the camera's
    // pattern generator (null: the game's random generator).
    void holdFadeForTest(bool held) { m_fadeHeld = held; }
    void setPatternDrawForTest(std::function<uint32_t()> draw) { m_patternDraw = std::move(draw); }

private:
    // What the throwers report.
    void onRunUp(uint32_t player) override;
    void onTopSpeed(uint32_t player) override;
    void onSpeedDropped(uint32_t player) override;
    void onRunSpeed(uint32_t player, float speedShare, float powerShare) override;
    void onToThrow(uint32_t player) override;
    void onAngleSweep(uint32_t player) override;
    void onAngleFixed(uint32_t player) override;
    void onFollowThrough(uint32_t player) override;
    void onFoul(uint32_t player) override;
    // Shows or hides a thrower's tap prompt, remembering which.
    void setTapPrompt(uint32_t player, bool shown);
    // The thrower's go-ahead for this frame from what the heads-up has shown; asks only about
    // the wait the thrower is in (the foul's mark hides once it has played).
    void giveGoAhead(uint32_t player, CJavelinPlayer& thrower);
    // The heads-up's view before each update and draw; the result table's figures.
    void updateHudView() override;
    JavelinResult makeResult() const;

    void enterState(State state);
    // The scene and the players are being introduced.
    bool isIntroducing() const;
    void updateIntroduction();
    void updateRankShow();
    void updateAttemptNumber();
    void updateStart();
    void updateInGame();
    void updateResult();
    void updateTurn();
    void updateEndAnimation();
    void updateEndLayout();
    void updateTicket();
    // The panel put away and the sounds stopped, then the hand-over.
    void finish();
    // A single-mode winner keeps the ticket (the base's rule); known from END_AEP on.
    bool keepsTicket() const { return !isBattle() && m_place == 0; }
    void putAway();
    void computeStandings(bool drawRivals);
    void storeResult();
    void updateEmitters(float dt);
    void startFireworks();
    bool isFadedOut() const;
    void hideOther(uint32_t shown, bool hide);

    std::unique_ptr<CJavelinCamera> m_camera;
    StateMachine m_state{javelin::DIRECTOR_STATES, State::BEFORE_START,
                         [this](const State s) { enterState(s); }};
    float m_emitterTime = 0.0f;
    int32_t m_attempt = 0;
    int32_t m_place = 4;
    uint8_t m_draw = false;
    // The introduction closes: the banner goes and the screen fades out.
    uint8_t m_introClosing = false;
    uint8_t m_newRecord = false;
    // Single mode's rivals, drawn with the objects.
    int32_t m_rivalCharacter[3] = {};
    float m_rivalBest[3] = {};
    CRankRecord m_standings[NR_ROWS];
    float m_attemptDistance[NR_ROWS][2] = {};
    bool m_emitterOn[javelin::NR_EMITTERS] = {};
    int32_t m_fouls[2] = {};
    // Each thrower's tap prompt is shown.
    bool m_tapPrompt[2] = {};
    CJavelinSpear* m_spears[2] = {};
    // The result table was going at the last frame's end (its sound plays as it starts to).
    bool m_resultClosing = false;
    bool m_fadeHeld = false;
    std::function<uint32_t()> m_patternDraw;
};
