// C100MDirector: the 100 m dash (event 0, chapter 17) from the runners' introduction to the
// result and the ticket: one player against three computer runners, or two players on a split
// screen. A state machine of 22 named states run once a frame from updateGame through a table of
// handlers (a state set in a handler is dispatched from the next frame), the false-start judge
// in updateLogic, the finish times, places and the stored result, and the heads-up elements of
// five layouts. The runners are CPlayer100M*, the stadium and cameras CScene100M. A missing
// layout element counts as ended and is skipped; a missing runner ends the loops over runners.
// Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/events/track/common/CTrackLayout.h"

#include <array>
#include <cstdint>
#include <memory>

class CDldFile;
class CEventHud;
class CPlayer100M;
class CScene100M;
struct CDldCellInfo;

class C100MDirector : public CGameDirector {
public:
    enum class State : int32_t {
        OUT = 0,
        INIT = 1,
        INIT_CAMERA = 2,
        INTRODUCTION = 3,
        INTRODUCTION_CAMERA = 4,
        INTRODUCTION_FADE = 5,
        READY_1 = 6,
        READY_1_WAITING = 7,
        READY_2 = 8,
        READY_2_WAITING = 9,
        GO = 10,
        MAIN = 11,
        FOUL = 12,
        END = 13,
        END_WAITING = 14,
        RESULT = 15,
        RESULT_WAITING = 16,
        WIN_LOSE = 17,
        WIN_LOSE_WAITING = 18,
        PUBLISH = 19,
        RETURN = 20,
        TICKET = 21,
    };
    static constexpr uint32_t NR_STATES = 22;

    // One finisher's record: seconds, whether it finished, its place.
    struct Record {
        float time = 0.0f;
        bool finished = false;
        int32_t place = 0;
    };
    // A row of the place table.
    struct PlaceRow {
        int32_t lane = 0;
        int32_t place = -1;
        bool tie = false;
    };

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
    // Whether this frame's sample of the player's button went on (button 0, 1 or 2).
    bool isSampleOn(uint32_t player, uint32_t button) const;
    uint32_t getNrRunners() const { return isBattle() ? 2 : sprint100m::NR_LANES; }
    CPlayer100M* getRunner(uint32_t lane) const;
    float getRaceClock() const { return m_raceClock; }
    const Record& getRecord(uint32_t lane) const { return m_records[lane % sprint100m::NR_LANES]; }
    const std::array<PlaceRow, sprint100m::NR_LANES>& getPlaceTable() const { return m_places; }
    bool hasNewRecord() const { return m_newRecord; }
    bool hasPlayer1Won() const;
    bool isTie() const { return isBattle() && m_places[0].tie; }
    int32_t getFalseStartIndex() const { return m_falseStartIndex; }
    // The place table of single mode from the lanes' places: computer runners ahead of player
    // 1 on equal places, by lane, then equal places raised so that places run 0 to 3.
    static std::array<PlaceRow, sprint100m::NR_LANES>
    orderSinglePlaces(const std::array<int32_t, sprint100m::NR_LANES>& places);
    // The character in each lane (single mode: lanes 1 to 3 as picked).
    int32_t getLaneCharacter(uint32_t lane) const { return m_characters[lane % 4]; }
    CScene100M* getScene100M() const;
    const CEventHud* getHud() const { return m_pHud.get(); }
    // Whether the winner effect and the fireworks were started.
    bool hasCelebrated() const { return m_celebrated; }
    // Whether element e plays (drawing on); false for a missing element.
    bool isElementShown(uint32_t e) const { return m_layout.isShown(e); }
    uint32_t getElementLayer(uint32_t e) const { return m_layout.getLayer(e); }

private:
    using Handler = void (C100MDirector::*)(float);
    static const Handler HANDLERS[NR_STATES];

    void setState(State state);
    void pickRunners();
    void sampleButtons();
    void setLampPattern(uint32_t pattern);
    bool isSkipPressed() const;
    void selectRaceCameras();
    void recordFinishers(float dt);
    void makePlaceTable();
    void storeResult();
    void updateFaces();
    void poseResults();

    // Heads-up elements (C100MDirector_hud.cpp).
    bool createElements();
    // Moves what a timer-frame cell places (elements 8 to 11, the timer displays); false for
    // other cells.
    bool placeByFrame(const CDldCellInfo& info);
    static void timerFrameCallback(const CDldCellInfo& info, void* user);
    static void framesOnlyCallback(const CDldCellInfo& info, void* user);
    // Places what the result board's frames carry (the result rows, player 1's medal position);
    // true for a frame that only places.
    bool placeByResultFrame(const CDldCellInfo& info);
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void resultFramesOnlyCallback(const CDldCellInfo& info, void* user);
    static void medalCallback(const CDldCellInfo& info, void* user);
    void showResultRows();

    void stateNone(float dt);
    void stateIntroduction(float dt);
    void stateIntroductionCamera(float dt);
    void stateIntroductionFade(float dt);
    void stateReady1(float dt);
    void stateReady1Waiting(float dt);
    void stateReady2(float dt);
    void stateReady2Waiting(float dt);
    void stateGo(float dt);
    void stateMain(float dt);
    void stateFoul(float dt);
    void stateEnd(float dt);
    void stateEndWaiting(float dt);
    void stateResult(float dt);
    void stateResultWaiting(float dt);
    void stateWinLose(float dt);
    void stateWinLoseWaiting(float dt);
    void statePublish(float dt);
    void stateTicket(float dt);

    State m_state = State::INTRODUCTION;
    State m_previousState = State::INTRODUCTION;
    uint8_t m_samples[6] = {};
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
    int32_t m_lastRunnerStates[sprint100m::NR_LANES] = {9, 9, 9, 9};
    int32_t m_characters[sprint100m::NR_LANES] = {};
    bool m_newRecord = false;
    bool m_ticketUsed = false;
    bool m_celebrated = false;
    float m_medalX = 0.0f;
    float m_medalY = 0.0f;
    // The overtaking cheer's last count (single) or order (battle); -1 before the first frame.
    int32_t m_overtakeCount = -1;

    std::unique_ptr<CEventHud> m_pHud;
    CTrackLayout m_layout;
    CDldFile* m_layouts[5] = {};
};
