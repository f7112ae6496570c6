// C110MDirector: the 110 m hurdles (event 1, chapter 18) from the runners' introduction over
// forty hurdles to the result and the ticket: one player against three computer runners, or two
// players on a split screen. A state machine of 21 named states run once a frame from
// updateGame (a switch, one handler a state; every change through setState), the false-start
// check in updateLogic, the knocked hurdles, the finish order (a time-keyed multimap), places and
// the stored result. The heads-up elements belong to C110MHud, the runners to C110MPlayer*, the
// hurdles to C110MHurdle, the stadium and cameras to C110MScene. Both players' buttons are read
// once a frame at the top of updateGame. A missing layout element counts as ended and is
// skipped. Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/EventButtons.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"

#include <cstdint>
#include <map>
#include <memory>

class C110MHud;
class C110MHurdle;
class C110MPlayer;
class C110MScene;

class C110MDirector : public CGameDirector {
public:
    using State = hurdles110::DirectorState;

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
    static const char16_t* getStateName(State state);
    // This frame's went-on edges of both players' buttons.
    const EventButtons& getButtons() const { return m_buttons; }
    uint32_t getNrRunners() const { return isBattle() ? 2 : hurdles110::NR_ROWS; }
    C110MPlayer* getRunner(uint32_t i) const;
    C110MHurdle* getHurdle(uint32_t key) const;
    // The hurdle row of runner i (single: 2, 0, 1, 3; battle: 1, 2).
    uint32_t getRunnerRow(uint32_t i) const;
    C110MScene* getScene110M() const;
    C110MHud* getHud() const { return m_hud.get(); }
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
    bool isElementShown(uint32_t e) const;
    uint32_t getElementLayer(uint32_t e) const;
    bool hasFireworks() const { return m_fireworks; }
    uint32_t getHurdleDownSounds() const { return m_hurdleDownSounds; }
    bool isTicketHandled() const { return m_ticketHandled; }

private:
    void setState(State state);
    bool isDecisionPressed() const;
    void setLamps(hurdles110::LampPattern pattern);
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

    // The handlers of the states entered (C110MDirector_states.cpp).
    void updateState(float dt);
    void updateOut();
    void updateInit();
    void updateIntroduction();
    void updateIntroductionCamera();
    void updateFade();
    void updateReady1();
    void updateReady1Waiting(float dt);
    void updateReady2();
    void updateGo(float dt);
    void updateMain(float dt);
    void updateFoulOne();
    void updateEnd();
    void updateEndWaiting();
    void updateResult(float dt);
    void updatePose();
    void updateTicket();

    State m_state = State::INTRODUCTION;
    EventButtons m_buttons;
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
    int32_t m_characters[hurdles110::NR_ROWS] = {};

    std::unique_ptr<C110MHud> m_hud;
};
