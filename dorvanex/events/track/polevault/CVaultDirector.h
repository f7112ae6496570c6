// CVaultDirector: the pole vault chapter (event 6). One human against three drawn rivals
// (single mode) or two humans on a split screen (battle mode) each make two vaults; the
// event's value is the sum of the two heights the vaulters compute (CVaultPlayer). The
// director owns the state machine from the introduction to the ticket, the standings and the
// record check, the stored result, the heads-up display's 53 layout elements and the scene's
// cameras, shadows and effects (CVaultDirector_scene.cpp).
//
// Failure policy: nothing waits for ever. A layout element that could not be made counts as
// ended and every operation on it does nothing; a camera path that did not load counts as
// ended; states without a time-out wait only on such elements or on the vaulters, whose clip
// clock runs without a loaded clip. Every draw comes from the game's generator, which a
// recording sets, so that a replay gives the same vault. Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/polevault/VaultRules.h"

#include <cstdint>
#include <memory>

class CDldElement;
class CDldElementList;
class CEventHud;
class CRankBoard;
class CResultScore;
class CVaultPlayer;
struct CDldCellInfo;

class CVaultDirector : public CGameDirector {
public:
    enum class State : int32_t {
        SCENE_INTRODUCTION = 0,
        HOW_TO_PLAY = 1,
        PLAYER_INTRODUCTION = 2,
        PLAYER_CLOSE_UP = 3,
        START = 4,
        IN_GAME = 5,
        RESULT_DISPLAY = 6,
        TURN_TO_SECOND_TIME = 7,
        END_ANIME = 8,
        END_AEP = 9,
        NR = 10,
        NONE = 12,
    };
    enum class Prompt : uint32_t { SPEED = 0, PLANT = 1 };

    // Elements of the display list (the rest by number in CVaultDirector_layout.cpp).
    enum Element : uint32_t {
        E_PLATE_1 = 0,
        E_VAULT_BANNER = 2,
        E_PANEL_1 = 6,
        E_FINISHED_1 = 12,
        E_FINISHED_2 = 15,
        E_RESULT_IN = 18,
        E_RESULT_HOLD = 19,
        E_RESULT_OUT = 20,
        E_NEW_RECORD = 21,
        E_END_WIN = 22,
        E_END_LOSE = 23,
        E_END_DRAW = 24,
        E_PROMPT_1 = 25,
        E_INTRO_IN = 29,
        E_INTRO_HOLD = 30,
        E_INTRO_OUT = 31,
        E_DIVIDER = 32,
    };
    // Sound effects by index of the event's table (playSe).
    enum Se : int32_t {
        SE_BACKGROUND = 0,
        SE_CHEER = 1,
        SE_ENTRY_POSE = 2,
        SE_START = 3,
        SE_STEP_MAN_L = 4,
        SE_STEP_WOMAN_L = 6,
        SE_SPEED_UP = 8,
        SE_ACTION_SUCCESS = 9,
        SE_PLANT = 10,
        SE_JUMP = 11,
        SE_PUSH = 12,
        SE_RIGHT = 13,
        SE_WRONG = 14,
        SE_TIME_OUT = 15,
        SE_LANDS = 16,
        SE_LANDS_FAIL = 17,
        SE_FIRST_TRY = 18,
        SE_SECOND_TRY = 19,
        SE_DELETE_TICKET = 20,
        SE_DELETE_TICKET_MULTI = 21,
        SE_FADE_IN_RESULT = 22,
        SE_FADE_IN_RESULT_MULTI = 23,
        SE_FADE_OUT_RESULT = 24,
        SE_NEW_RECORD = 25,
    };

    static constexpr uint32_t NR_ELEMENTS = 53;
    // The chapter's own layouts: the banners and the button-sequence panel.
    static constexpr uint32_t LAYOUT_BANNERS = 73;
    static constexpr uint32_t LAYOUT_PANEL = 79;
    static constexpr uint32_t NR_SE = 26;
    // Time limits of the states, ms (0: the state's own rule).
    static constexpr float STATE_LIMIT_MS[11] = {
        4666.7f, 4000.0f, 7000.0f, 3000.0f, 50000.0f, 50000.0f, 0.0f, 5000.0f, 3000.0f, 0.0f, 0.0f};
    static constexpr float WAIT_BANNER_MS = 500.0f;

    CVaultDirector();
    ~CVaultDirector() override;

    bool create() override;
    bool createObjects() override;
    bool onCreate() override;
    bool onLoad() override;
    bool onLoadEnd() override;
    bool isObjectsLoaded() override;
    bool onStart() override;
    bool startObjects() override;
    void onStarted() override;
    bool update(float dt) override;
    void updateGame(float dt) override;
    void onRender(float dt) override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void endRenderPlayer2() override;
    void resetEventCamera() override;
    void release() override;

    static const char16_t* getStateName(State state);
    State getState() const { return m_state; }
    float getStateTime() const { return m_stateTime; }
    int32_t getAttempt() const { return m_attempt; }
    bool isWon() const { return m_won != 0; }
    bool isDraw() const { return m_draw != 0; }
    int32_t getPlace() const { return m_place; }
    bool isNewRecord() const { return m_newRecord != 0; }
    bool isWaiting(uint32_t side) const { return (side == 0 ? m_p1Waiting : m_p2Waiting) != 0; }
    int32_t getRivalCharacter(uint32_t i) const { return m_rivalCharacter[i < 3 ? i : 0]; }
    float getRivalHeight(uint32_t i, uint32_t vault) const;
    const vault::Standing& getStanding(uint32_t row) const;
    CVaultPlayer* getVaulter(uint32_t i) const;
    uint32_t getNrVaulters() const;
    float getShadowHeight(uint32_t side) const;
    // Whether the winner effect or the fire bursts were started in the end animation.
    bool playedWinnerEffect() const { return m_winnerEffect != 0; }
    bool playedFire() const { return m_fireKinds[0] >= 0; }
    int32_t getFireKind(uint32_t i) const { return m_fireKinds[i < 2 ? i : 0]; }
    // Element i made (not null) and drawing.
    bool isElementMade(uint32_t i) const;
    bool isElementShown(uint32_t i) const;
    // Test hooks: the screen never reports faded out; an element is never made.
    void holdFadeForTest(bool held) { m_fadeHeld = held; }
    void dropElementForTest(uint32_t i) { m_droppedElement = i; }

    // What the vaulters call.
    void playSe(int32_t index);
    void playBgm(int32_t index);
    void showPrompt(uint32_t side, Prompt prompt, bool on);
    void showMarks(uint32_t side, const int32_t* pattern, int32_t needed);
    void setMark(uint32_t side, int32_t i, int32_t markIndex);
    bool areMarksDone(uint32_t side) const;
    void setPanelTime(uint32_t side, float fractionLeft);
    void hidePanel(uint32_t side);
    void setGauge(uint32_t side, float value);
    void setShadowRaised(uint32_t side, bool raised);
    // index: camera animation number of the event (1 to 8, or a swing view); side ignored
    // without split screen.
    void setCameraAnimation(int32_t index, bool restart, uint32_t side, bool loop);
    void setCameraRate(uint32_t side, float rate);
    void pauseCamera(uint32_t side, bool paused);

private:
    using Hook = void (CVaultDirector::*)();
    void setState(State state);
    void enterState();
    void updateState(float dt);
    void updateIntroduction();
    void updateCloseUp();
    void updateStart();
    void updateInGame(float dt);
    void updateResult();
    void updateTurn();
    void updateEndAnime();
    void updateEndLayout();
    void updateTicket();
    void finish();
    bool anyButton() const;
    bool runLayoutSequence(uint32_t in, uint32_t hold, uint32_t out, float holdMs);
    void computeStandings();
    float makeRivalHeight(int32_t character);
    void storeResult();
    void showResult();
    void advanceRankOrder();
    void startRankRows();
    void hideScores();
    void enterEndAnime();

    // Layout elements.
    void makeElements();
    CDldElement* element(uint32_t i) const;
    void playElement(uint32_t i, uint32_t endMode);
    void hideElement(uint32_t i);
    bool isElementEnded(uint32_t i) const;
    void setElementLayer(uint32_t i, uint32_t layer);
    void placeElement(uint32_t i, float x, float y);
    static void markCallback(const CDldCellInfo& info, void* user);
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void rankCallback(const CDldCellInfo& info, void* user);

    // Scene, cameras, shadows, effects (CVaultDirector_scene.cpp).
    void placeVaulters();
    void setUpCameras();
    void placeEndCameras();
    void updateNamePlates();
    void updateEmitters(float dt);
    void playWinnerEffects();
    void applyShadow(float height);
    void renderOnlySide(uint32_t side, bool begin);

    State m_state = State::NONE;
    float m_stateTime = 0.0f;
    float m_emitterTime = 0.0f;
    int32_t m_attempt = 0;
    int32_t m_step = 0;
    uint8_t m_won = 0;
    int32_t m_place = 4;
    uint8_t m_draw = 0;
    uint8_t m_p1Waiting = 0;
    uint8_t m_p2Waiting = 0;
    float m_waitTime = 0.0f;
    uint8_t m_fadeStarted = 0;
    uint8_t m_entryPoseSounded = 0;
    uint8_t m_newRecord = 0;
    uint8_t m_ticketPending = 0;
    int32_t m_rivalCharacter[vault::NR_RIVALS] = {vault::NO_CHARACTER, vault::NO_CHARACTER,
                                                  vault::NO_CHARACTER};
    float m_rivalHeight[vault::NR_RIVALS][2] = {};
    vault::Standing m_standings[vault::NR_ROWS];
    int32_t m_rankOrder[vault::NR_ROWS] = {0, 1, 2, 3};
    int32_t m_rankRow = 4;
    int32_t m_pattern[2][vault::MAX_BUTTONS] = {};
    std::unique_ptr<CResultScore> m_scores[3][vault::NR_ROWS];
    std::unique_ptr<CRankBoard> m_pRankBoard;
    std::unique_ptr<CEventHud> m_pHud;
    CDldElementList* m_pLayout = nullptr;
    CDldElement* m_elements[NR_ELEMENTS] = {};
    uint8_t m_emitterOn[6] = {1, 1, 0, 0, 0, 0};
    uint8_t m_raisedShadow[2] = {};
    float m_shadowHeight = 4.0f;
    float m_barLength[2] = {};
    float m_barPos[2] = {};
    int32_t m_needed[2] = {};
    // The element shown by the end layout (22 to 24).
    uint32_t m_endElement = 22;
    uint8_t m_winnerEffect = 0;
    int32_t m_fireKinds[2] = {-1, -1};
    bool m_fadeHeld = false;
    uint32_t m_droppedElement = NR_ELEMENTS;
    // Cameras: the animation camera of each side and its end camera (camera manager indices).
    int32_t m_animCamera[2] = {-1, -1};
    int32_t m_endCamera[2] = {-1, -1};
};

// The names of the event's sound effects (0 to 25) and music (0 to 2); null outside.
const char16_t* vaultSeName(uint32_t index);
const char16_t* vaultBgmName(uint32_t index);
