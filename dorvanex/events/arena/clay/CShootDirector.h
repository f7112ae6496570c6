// CShootDirector: the clay-shooting event (event 5): two rounds of 25 clay targets per
// shooter, each broken by the button of its colour while it is in view. Single mode: player 1
// against three computer shooters whose two-round totals are drawn by difficulty and shown on
// the rank board; battle mode: two shooters on a split screen. After each round the score list
// shows the rounds' hits and the totals; after the second the poses, the result for the play
// state and the ticket. Owns the range scene, the shooters, the targets of the current round,
// the aim marks, the nine layout layers, the event panel, the rank board and the score
// figures. Ends with its finished flag and the event select named. Main thread only.
#pragma once

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/common/ArenaResultPanel.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CDldElement;
class CDldElementList;
class CDldFile;
class CEventHud;
class CFlyObject;
class CPlayerShoot;
class CRankBoard;
class CResultScore;
class CScoreBase;
class CSceneShoot;
class CShootAim;
struct CDldCellInfo;

class CShootDirector : public CGameDirector {
public:
    enum State : int32_t {
        eGameOut = 0,
        eGameInit,
        eGameInitWaiting,
        eGamePlayerIntroduce,
        eGamePlayerIntroduceWaiting,
        eGameCpuScore,
        eGameCpuScoreWaiting,
        eGamePartNr,
        GamePartNrWaiting,
        eGameStart,
        eGameStartWaiting,
        eGameMain,
        eGameMainToScoreWaiting,
        eGameScoreList,
        eGameScoreListWaiting,
        eGamePartJudge,
        eGamePartJudgeWaiting,
        eGameWinLoseAnm,
        eGameWinLoseAnmWaiting,
        eGameWinLoseAepWaiting,
        eGameReturnWaiting,
        eGameReturn,
        eGameStateNr,
    };
    static constexpr uint32_t NR_TARGETS = 25;

    // A ranking row: id 0 player 1, 1 player 2, 2..4 the computers.
    struct RankRow {
        int32_t id = 4;
        int32_t character = 10;
        float score = 0.0f;
    };
    // A participant's hits: row 0 player 1, row 1 player 2 (battle) or computer 1, rows 2 and
    // 3 computers 2 and 3.
    struct HitRow {
        int32_t character = 0;
        int32_t hits[2] = {};
        int32_t total() const { return hits[0] + hits[1]; }
    };

    // Descending by score; equal scores keep their order.
    static void sortRanking(RankRow (&rows)[4]);
    // The position 0..3 of the row with the id; 0 when none has it.
    static int32_t rankOfId(const RankRow (&rows)[4], int32_t id);
    // The yaw that turns a shooter from (1, 0) towards the direction's x-z part: the
    // arc-cosine of the normalised dot product (clamped to [-1, 1]), positive when z < 0;
    // last when the direction has no horizontal part.
    static float yawTowards(const ZqVector3& direction, float last);

    // The developer's switch for the state overlay (off).
    static void setDebugOverlay(bool on);

    CShootDirector();
    ~CShootDirector() override;

    void release() override;
    bool updateLogic() override { return true; }
    void updateGame(float dt) override;
    void resetEventCamera() override;
    bool isObjectsLoaded() override;
    bool startObjects() override;
    void updateObjects(float dt) override;
    void drawObjects(float dt) override;
    void beginRenderPlayer1() override;
    void endRenderPlayer1() override;
    void beginRenderPlayer2() override;
    void endRenderPlayer2() override;
    bool onCreate() override;
    bool onLoad() override;
    bool onStart() override;
    void onUpdate(float dt) override;
    void onRender(float dt) override;
    bool onLoadEnd() override;
    void onStarted() override;

    // What the shooters and targets ask.
    CSceneShoot* getRange() const { return m_pRange; }
    CPlayerShoot* getShooter(uint32_t player) const;
    CFlyObject* getTarget(int32_t index, uint32_t player) const;
    int32_t getCurTarget(uint32_t player) const;
    void setCurTarget(int32_t index, uint32_t player);
    void targetMissed(int32_t index, uint32_t player);
    bool isPointInView(const ZqVector3& point, int32_t player) const;
    const ZqVector3& getAimDir(uint32_t player) const { return m_aimDir[player < 2 ? player : 0]; }
    float getAimYaw(uint32_t player) const { return m_aimYaw[player < 2 ? player : 0]; }
    bool getNewRecordFlag() const { return m_newRecordFlag; }
    bool isInMain() const { return m_state == eGameMain; }
    float getMainTimer() const { return m_mainTimer; }

    // For the tests and the debug text.
    State getState() const { return m_state; }
    int32_t getRound() const { return m_round; }
    int32_t getResult() const { return m_result; }
    const RankRow (&getRanking() const)[4] { return m_ranking; }
    const HitRow& getHits(uint32_t row) const { return m_hits[row < 4 ? row : 0]; }
    int32_t getCpuTotal(uint32_t k) const { return m_cpuTotal[k < 3 ? k : 0]; }
    const CShootAim* getAim(uint32_t player) const;
    bool areScoresShown() const { return m_scoresShown; }
    const CResultScore* getFigure(uint32_t group, uint32_t row) const;
    bool isListShown(uint32_t list) const;
    uint32_t getListLayer(uint32_t list) const;
    // Where a list's layer stands (screen pixels); (0, 0) for a list that was not made.
    HudPlace getListPlace(uint32_t list) const;
    // The rows the score list shows (ranking order).
    const arena_panel::Panel& getPanel() const { return m_panel; }
    void setState(State state) { m_state = state; }
    // Fills the score figures and the panel's rows from the ranking (after round 1: groups 0
    // and 2; after round 2 all three).
    void showScores();
    // The computers' totals and characters (round 1) or round-2 hits; rows rebuilt, sorted.
    void computeCpuScores();

private:
    bool anyButtonPressed() const;
    bool isPlayerButtonPressed(uint32_t player) const;
    void createTargets(int32_t secondRound);
    void deleteTargets();
    bool canAdvanceTarget(uint32_t player) const;
    int32_t nextTargetIndex(uint32_t player) const;
    bool allTargetsDone(uint32_t player);
    void followTarget(uint32_t player);
    void resortRanking();
    void placeShooters(bool forResult);
    void setupGameCamera();
    void setupResultCamera();
    void lampsOff() const;
    void lampsOn() const;
    void lampsMixed() const;
    void playSe(const char16_t* name) const;
    void playBgm(const char16_t* name) const;
    void storeResults();
    void hideAim(uint32_t player);

    // Layers (CShootDirector_hud.cpp).
    void buildLayers();
    void playList(uint32_t list, uint32_t layer, bool loop);
    void stopList(uint32_t list);
    bool isListEnded(uint32_t list) const;
    void moveList(uint32_t list, float x, float y);
    void updatePanelRows();
    static void gaugeCallback(const CDldCellInfo& info, void* user);
    // The gauge layer's anchors only, run from the update so that the hit counters are placed
    // whether or not a frame is drawn.
    static void gaugePlacesCallback(const CDldCellInfo& info, void* user);
    void placeHitCounters(const CDldCellInfo& info);
    static void hitCountCallback(const CDldCellInfo& info, void* user);
    static void scoreListCallback(const CDldCellInfo& info, void* user);
    static void rankBadgeCallback(const CDldCellInfo& info, void* user);

    // State handlers (CShootDirector_states.cpp).
    void onPlayerIntroduce();
    void onPlayerIntroduceWaiting();
    void onCpuScore();
    void onCpuScoreWaiting();
    void onPartNr();
    void onPartNrWaiting();
    void onStartState();
    void onStartWaiting();
    void onMain(float dt);
    void onScoreList(float dt);
    void onScoreListWaiting(float dt);
    void onPartJudge();
    void onPartJudgeWaiting();
    void onWinLoseAnm();
    void onWinLoseAnmWaiting();
    void onWinLoseAepWaiting();
    void onReturnWaiting();
    void onStateNr();

    State m_state = eGamePlayerIntroduce;
    int32_t m_round = 0;
    float m_mainTimer = 0.0f;
    CDldElementList* m_pElements = nullptr;
    CDldElement* m_lists[9] = {};
    CDldFile* m_layouts[4] = {};
    CFlyObject* m_targets[2][NR_TARGETS] = {};
    int32_t m_curTarget[2] = {-1, -1};
    ZqVector3 m_aimDir[2] = {ZqVector3(1.0f, 0.0f, 0.0f), ZqVector3(1.0f, 0.0f, 0.0f)};
    float m_aimYaw[2] = {};
    std::unique_ptr<CShootAim> m_aims[2];
    bool m_newRecordFlag = false;
    float m_scoreListTimer = 0.0f;
    float m_scoreWaitTimer = 0.0f;
    std::unique_ptr<CRankBoard> m_pRankBoard;
    RankRow m_ranking[4];
    HitRow m_hits[4];
    int32_t m_cpuTotal[3] = {};
    int32_t m_cpuCharacters[3] = {};
    std::unique_ptr<CScoreBase> m_pBestScore;
    std::unique_ptr<CResultScore> m_resultScores[3][4];
    bool m_scoresShown = false;
    bool m_aim2WasShown = false;
    int32_t m_result = 0;
    std::unique_ptr<CEventHud> m_pHud;
    CSceneShoot* m_pRange = nullptr;
    arena_panel::Panel m_panel;
    bool m_released = false;
};
