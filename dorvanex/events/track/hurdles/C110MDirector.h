// C110MDirector: the 110 m hurdles (event 1, chapter 18) from the runners' introduction over
// forty hurdles to the result and the ticket: one player against three computer runners, or two
// players on a split screen. A state machine of 21 named states run once a frame from
// updateGame through a table of handlers, the false-start check in updateLogic, the knocked
// hurdles, the finish order (a time-keyed multimap), places and the stored result, and the
// thirteen heads-up elements. The runners are C110MPlayer*, the hurdles C110MHurdle, the
// stadium and cameras C110MScene. A missing layout element counts as ended and is skipped.
// Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/common/CTrackLayout.h"
#include "dorvanex/events/track/hurdles/HurdleRules.h"

#include <cstdint>
#include <map>
#include <memory>

class C110MHurdle;
class C110MPlayer;
class C110MScene;
class CDldFile;
class CEventHud;
struct CDldCellInfo;

class C110MDirector : public CGameDirector {
public:
    enum State : int32_t {
        OUT = 0,
        INIT = 1,
        INIT_CAMERA = 2,
        INTRODUCTION = 3,
        INTRODUCTION_CAMERA = 4,
        FADE = 5,
        READY_1 = 6,
        READY_1_WAITING = 7,
        READY_2 = 8,
        GO = 9,
        MAIN = 10,
        FOUL_ONE = 11,
        FOUL_TWO = 12,
        END = 13,
        END_WAITING = 14,
        RESULT = 15,
        WIN = 16,
        LOSE = 17,
        DRAW = 18,
        OVER = 19,
        TICKET = 20,
    };
    static constexpr uint32_t NR_STATES = 21;
    static constexpr uint32_t NR_ELEMENTS = 13;
    // The layouts by file: 42 the result, 50 the race panel, 56 the prompts, 73 the captions.
    static constexpr uint32_t LAYOUT_ROWS[4] = {42, 50, 56, 73};

    C110MDirector();
    ~C110MDirector() override;

    bool createObjects() override;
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
    void drawObjects(float dt) override;
    void resetEventCamera() override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void endRenderPlayer2() override;
    void release() override;

    State getState() const { return m_state; }
    static const char16_t* getStateName(int32_t state);
    // This frame's went-on edge of the player's button (0 to 2).
    bool isInputOn(uint32_t player, uint32_t button) const;
    uint32_t getNrRunners() const { return isBattle() ? 2 : hurdles110::NR_ROWS; }
    C110MPlayer* getRunner(uint32_t i) const;
    C110MHurdle* getHurdle(uint32_t key) const;
    // The hurdle row of runner i (single: 2, 0, 1, 3; battle: 1, 2).
    uint32_t getRunnerRow(uint32_t i) const;
    C110MScene* getScene110M() const;
    const CEventHud* getHud() const { return m_pHud.get(); }
    float getRaceClock() const { return m_raceClock; }
    float getGoTimer() const { return m_goTimer; }
    // Place (1 to 4; 0 without an entry) and time (seconds; 0 without an entry) of runner i.
    int32_t getPlace(uint32_t i) const;
    float getTime(uint32_t i) const;
    // The time of the n-th finisher (0-based); 0 when fewer have finished.
    float getFinisherTime(uint32_t n) const;
    int32_t getFinisher(uint32_t n) const;
    const std::multimap<float, int32_t>& getFinishOrder() const { return m_finishOrder; }
    bool hasNewRecord() const { return m_newRecord; }
    bool isDraw() const { return m_draw; }
    int32_t getCharacterOf(uint32_t i) const { return m_characters[i % 4]; }
    const C110MPlayer* getBystander() const { return m_pBystander; }
    bool isMarkerFlag(uint32_t player) const { return m_markerVisible[player % 2]; }
    bool isElementShown(uint32_t e) const { return m_layout.isShown(e); }
    uint32_t getElementLayer(uint32_t e) const { return m_layout.getLayer(e); }
    bool hasFireworks() const { return m_fireworks; }
    uint32_t getHurdleDownSounds() const { return m_hurdleDownSounds; }
    bool isTicketHandled() const { return m_ticketHandled; }
    // The state's handler for tests that drive the director without runners' clips.
    void setStateForTest(const State state) { m_state = state; }

private:
    using Handler = void (C110MDirector::*)(float);
    static const Handler HANDLERS[NR_STATES];

    void readInputs();
    bool isDecisionPressed() const;
    void setLamps(uint32_t pattern);
    void resetToMarks();
    void shiftRunners(float dx);
    void startRaceCamera();
    void fireGun();
    void updatePrompts(uint32_t player);
    void updateOvertaking();
    void updateKnockedHurdles();
    void recordFinishers();
    void takeResult();
    void storeResult();
    void poseResults();

    // Heads-up elements (C110MDirector_hud.cpp).
    bool createElements();
    // Moves what a panel cell places (the name plates and live times, the clocks); false for
    // other cells.
    bool placeByPanel(const CDldCellInfo& info);
    static void panelCallback(const CDldCellInfo& info, void* user);
    static void panelOnlyCallback(const CDldCellInfo& info, void* user);
    // Places what the result table's frames carry (the result scores, player 1's place cell);
    // true for a frame that only places.
    bool placeByResultFrame(const CDldCellInfo& info);
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void resultFramesOnlyCallback(const CDldCellInfo& info, void* user);
    static void placeCallback(const CDldCellInfo& info, void* user);
    void drawPlace(const CDldCellInfo& info, int32_t p, bool f) const;

    void stateNone(float dt);
    void stateOut(float dt);
    void stateInit(float dt);
    void stateIntroduction(float dt);
    void stateIntroductionCamera(float dt);
    void stateFade(float dt);
    void stateReady1(float dt);
    void stateReady1Waiting(float dt);
    void stateReady2(float dt);
    void stateGo(float dt);
    void stateMain(float dt);
    void stateFoulOne(float dt);
    void stateEnd(float dt);
    void stateEndWaiting(float dt);
    void stateResult(float dt);
    void statePose(float dt);
    void stateTicket(float dt);

    State m_state = INTRODUCTION;
    uint8_t m_inputs[6] = {};
    float m_goTimer = 0.0f;
    float m_readyTimer = 0.0f;
    float m_raceClock = 0.0f;
    float m_resultTimer = 0.0f;
    float m_flashTimer = 0.0f;
    bool m_markerVisible[2] = {};
    bool m_tapPrompt[2] = {};
    bool m_jumpPrompt[2] = {};
    bool m_promptLatch[2] = {};
    bool m_recorded[hurdles110::NR_ROWS] = {};
    C110MPlayer* m_pBystander = nullptr;
    int32_t m_placeWord = 4;
    std::multimap<float, int32_t> m_finishOrder;
    bool m_fadeOutStarted = false;
    bool m_fadeInStarted = false;
    bool m_timeVisible = true;
    bool m_newRecord = false;
    bool m_draw = false;
    bool m_ticketHandled = false;
    bool m_hurdleDownPlayed = false;
    bool m_decisionSounded = false;
    bool m_fireworks = false;
    uint32_t m_hurdleDownSounds = 0;
    C110MHurdle* m_pKnocked = nullptr;
    float m_placeX = 0.0f;
    float m_placeY = 0.0f;
    int32_t m_characters[hurdles110::NR_ROWS] = {};

    std::unique_ptr<CEventHud> m_pHud;
    CTrackLayout m_layout;
    CDldFile* m_layouts[4] = {};
};
