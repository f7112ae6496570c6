// CShootDirector: the clay-shooting event (event 5): two rounds of 25 clay targets per
// shooter, each broken by the button of its colour while it is in view. Single mode: player 1
// against three computer shooters whose two-round totals are drawn by difficulty and shown on
// the rank board; battle mode: two shooters on a split screen. After each round the score list
// shows the rounds' hits and the totals; after the second the poses, the result for the play
// state and the ticket. Owns the range scene, the shooters, the targets of the current round
// and the cameras; the arena base holds the heads-up (CShootHud: the nine layout lists, the
// event panel, the rank board, the score figures and the aim marks), the buttons' presses, the
// ticket and the release of the effects and the shadow. Its own hooks: the loading of the
// effects and cameras, the cameras' order, the drawing order of the figures. Ends with its
// finished flag and the event select named. Main thread only.
//
// Files: the objects and ranking here, the state handlers in CShootDirector_states.cpp, the
// layouts and figures in CShootHud, the cameras in CShootCamera, the shooters in CPlayerShoot,
// the aim marks in CShootAim, the targets in CFlyObject, the range in CSceneShoot, the rules in
// ClayRules.
#pragma once

#include "dorvanex/events/arena/clay/CShootCamera.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/arena/clay/ClayRules.h"
#include "dorvanex/events/arena/common/CArenaDirector.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CFlyObject;
class CPlayerShoot;
class CSceneShoot;
class CShootAim;
class CShootHud;

class CShootDirector : public CArenaDirector {
public:
    using State = clay::DirectorState;
    using RankRow = clay::RankRow;
    using HitRow = clay::HitRow;
    static constexpr uint32_t NR_TARGETS = clay::NR_TARGETS;

    // The state's debug name; "?" for a number out of range.
    static const char* getStateName(State state);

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
    bool isPointInView(const ZqVector3& point, const int32_t player) const {
        return m_camera.isPointInView(point, player);
    }
    const ZqVector3& getAimDir(uint32_t player) const { return m_aimDir[player < 2 ? player : 0]; }
    float getAimYaw(uint32_t player) const { return m_aimYaw[player < 2 ? player : 0]; }
    bool getNewRecordFlag() const { return m_newRecordFlag; }
    bool isInMain() const { return m_state == State::eGameMain; }
    float getMainTimer() const { return m_mainTimer; }

    // For the tests and the debug text.
    State getState() const { return m_state; }
    int32_t getRound() const { return m_round; }
    int32_t getResult() const { return m_result; }
    const RankRow (&getRanking() const)[4] { return m_ranking; }
    const HitRow& getHits(uint32_t row) const { return m_hits[row < 4 ? row : 0]; }
    int32_t getCpuTotal(uint32_t k) const { return m_cpuTotal[k < 3 ? k : 0]; }
    const CShootAim* getAim(uint32_t player) const;
    // The lists, the panel, the board and the score figures.
    const CShootHud& getHud() const { return *m_pHud; }
    // The handler of the new state runs from the next frame on.
    void setState(State state) { m_state = state; }
    // The computers' totals and characters (round 1) or round-2 hits; rows rebuilt, sorted.
    void computeCpuScores();
    // The developer's switch for the state overlay (off).
    void setDebugOverlay(const bool on) { m_debugOverlay = on; }

private:
    bool anyButtonPressed() const;
    void createTargets(int32_t secondRound);
    void deleteTargets();
    bool canAdvanceTarget(uint32_t player) const;
    int32_t nextTargetIndex(uint32_t player) const;
    bool allTargetsDone(uint32_t player);
    void followTarget(uint32_t player);
    void resortRanking();
    void placeShooters(bool forResult);
    void lampsOff() const;
    void lampsOn() const;
    void lampsMixed() const;
    void drawDebugOverlay() const;
    void playSe(const char16_t* name) const;
    void playBgm(const char16_t* name) const;
    void storeResults();
    void hideAim(uint32_t player);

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

    // Owned by the arena base.
    CShootHud* m_pHud = nullptr;
    const CShootCamera m_camera{*this};
    State m_state = State::eGamePlayerIntroduce;
    int32_t m_round = 0;
    float m_mainTimer = 0.0f;
    CFlyObject* m_targets[2][NR_TARGETS] = {};
    int32_t m_curTarget[2] = {-1, -1};
    ZqVector3 m_aimDir[2] = {ZqVector3(1.0f, 0.0f, 0.0f), ZqVector3(1.0f, 0.0f, 0.0f)};
    float m_aimYaw[2] = {};
    bool m_newRecordFlag = false;
    float m_scoreListTimer = 0.0f;
    float m_scoreWaitTimer = 0.0f;
    RankRow m_ranking[4];
    HitRow m_hits[4];
    int32_t m_cpuTotal[3] = {};
    int32_t m_cpuCharacters[3] = {};
    bool m_aim2WasShown = false;
    int32_t m_result = 0;
    CSceneShoot* m_pRange = nullptr;
    bool m_released = false;
    // The developer's state overlay, built only when the switch is on.
    bool m_debugOverlay = false;
};
