// CShootDirector: the clay-shooting event (event 5): two rounds of 25 clay targets per
// shooter, each broken by the button of its colour while it is in view. Single mode: player 1
// against three computer shooters whose two-round totals are drawn by difficulty and shown on
// the rank board; battle mode: two shooters on a split screen. After each round the score list
// shows the rounds' hits and the totals; after the second the poses, the result for the play
// state and the ticket. Owns the range scene, the shooters, the targets of the current round
// and the cameras; the arena base holds the heads-up (CShootHud: the nine layout lists, the
// event panel, the rank board, the score figures and the aim marks, told what to show), the
// buttons' presses, the ticket and the release of the effects and the shadow. Its own hooks:
// the loading of the effects and cameras, the cameras' order. The shooters fire with the
// presses it hands them; the targets report their launch and their misses to it. Ends with its
// finished flag and the event select named. Main thread only.
//
// Files: the objects and ranking here, the state machine in CShootDirector_states.cpp, the
// layouts and figures in CShootHud, the cameras in CShootCamera, the shooters in CPlayerShoot,
// the aim marks in CShootAim, the targets in CFlyObject, the range in CSceneShoot, the rules in
// ClayRules.
#pragma once

#include "dorvanex/event/EventStateMachine.h"
#include "dorvanex/events/arena/clay/CFlyObject.h"
#include "dorvanex/events/arena/clay/CShootCamera.h"
#include "dorvanex/events/arena/clay/CShootHud.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/arena/clay/ClayRules.h"
#include "dorvanex/events/arena/common/CArenaDirector.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CPlayerShoot;
class CSceneShoot;
struct ClayResult;
struct ClayScores;

class CShootDirector : public CArenaDirector, private CFlyObject::Listener {
public:
    // The event's heads-up (made with the director, never null).
    CShootHud* getHud() const { return hudAs<CShootHud>(); }
    using State = clay::DirectorState;
    using RankRow = clay::RankRow;
    using HitRow = clay::HitRow;
    static constexpr uint32_t NR_TARGETS = clay::NR_TARGETS;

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
    bool onLoadEnd() override;
    void onStarted() override;
    // The heads-up handed the standings and the shooters' hits.
    void updateHudView() override;

    CSceneShoot* getRange() const { return m_pRange; }
    CPlayerShoot* getShooter(uint32_t player) const;
    CFlyObject* getTarget(int32_t index, uint32_t player) const;
    int32_t getCurTarget(uint32_t player) const;
    bool isInMain() const { return m_state.is(State::MAIN); }
    // Milliseconds of the round being shot (the targets launch by it); 0 outside it.
    float getMainTimer() const { return m_clock.ms; }

    // For the tests and the debug text.
    const EventStateMachine<State>& getStates() const { return m_state; }
    const char16_t* getStateName() const override { return m_state.name(); }
    State getState() const { return m_state.get(); }
    int32_t getRound() const { return m_round; }
    int32_t getResult() const { return m_result; }
    const RankRow (&getRanking() const)[4] { return m_ranking; }
    const HitRow& getHits(uint32_t row) const {
        ZQ_ASSERT(row < 4, "row out of range");
        return m_hits[row];
    }
    int32_t getCpuTotal(uint32_t k) const {
        ZQ_ASSERT(k < 3, "computer out of range");
        return m_cpuTotal[k];
    }
    // The lists, the panel, the board, the score figures and the aim marks.
    // The computers' totals and characters (round 1) or round-2 hits; rows rebuilt, sorted.
    void computeCpuScores();
    // The developer's switch for the state overlay (off).
    void setDebugOverlay(const bool on) { m_debugOverlay = on; }

private:
    // What the targets report.
    void onTargetLaunched(const CFlyObject& target) override;
    void onTargetMissed(const CFlyObject& target) override;

    // The round being shot or scored, as an index of the per-round tables.
    uint32_t roundIndex() const;
    void createTargets(int32_t secondRound);
    void deleteTargets();
    bool canAdvanceTarget(uint32_t player) const;
    int32_t nextTargetIndex(uint32_t player) const;
    // The player's last target broken or missed: nothing is left to aim at.
    bool isLastTargetGone(uint32_t player) const;
    // The player's round ended: its last target broken or done, and no missed target still
    // flying to the end of its path.
    bool isRoundEnded(uint32_t player) const;
    void followTarget(uint32_t player);
    // The shooters in play fire with this frame's presses while the round is shot.
    void fireShooters();
    void resortRanking();
    // The standings and the hits as a result list shows them.
    ClayScores makeScores() const;
    // How long a result list stays (ms), and the list to show with its new-record marks.
    float scoreListStayMs() const;
    ClayResult makeResult(bool recordIn, bool recordHeld) const;
    void placeShooters(bool forResult);
    void drawDebugOverlay() const;
    void storeResults();
    // A shooter's result pose, turned to the result camera and without its gun.
    void poseForResult(CPlayerShoot& shooter, clay::ShooterState pose, int32_t rank,
                       int32_t face) const;

    // The state machine (CShootDirector_states.cpp): the entry actions, then one handler per
    // state that waits or acts.
    void enterState(State state);
    void updatePlayerIntroduceWaiting();
    void updateCpuScore();
    void updateCpuScoreWaiting();
    void updatePartNr();
    // The round's, the start's or the result's title played out: on to `next`.
    void updateTitleWaiting(State next);
    void updateMain();
    void updateScoreList();
    void updateScoreListWaiting();
    void updatePartJudgeWaiting();
    void updateWinLoseAnmWaiting();
    void updateReturnWaiting();
    void updateStateNr();
    void enterCpuScoreWaiting();
    void enterPartNrWaiting();
    void enterScoreListWaiting();
    void enterWinLoseAnmWaiting();
    void playResultEffects() const;

    const CShootCamera m_camera{*this};
    EventStateMachine<State> m_state{clay::DIRECTOR_STATES, State::PLAYER_INTRODUCE,
                                     [this](const State s) { enterState(s); }};
    // What the targets read of the round: set after each frame's state step.
    CFlyObject::RoundClock m_clock;
    int32_t m_round = 0;
    CFlyObject* m_targets[2][NR_TARGETS] = {};
    int32_t m_curTarget[2] = {-1, -1};
    float m_aimYaw[2] = {};
    bool m_newRecordFlag = false;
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
