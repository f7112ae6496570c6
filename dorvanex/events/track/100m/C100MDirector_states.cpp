// The 100 m race states: one handler per state, run once a frame from updateGame. A state set
// here is dispatched from the next frame.
#include "dorvanex/core/flow/CSequenceManager.h"
#include "dorvanex/core/flow/ChapterId.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/events/track/100m/C100MDirector.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/events/track/100m/CScene100M.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"

using namespace sprint100m;

namespace {

CSoundManager* sound() {
    return CSoundManager::getInstance();
}

constexpr int32_t SUCCESSOR = chapterNumber(ChapterId::SELECT_GAME);

} // namespace

void C100MDirector::stateNone(float) {}

void C100MDirector::stateIntroduction(float) {
    m_cameraHoldTimer = 0.0f;
    m_cameraEnded = false;
    m_readyTimer = 0.0f;
    m_setTimer = 0.0f;
    m_raceClock = 0.0f;
    m_resultTimer = 0.0f;
    m_falseStartIndex = -1;
    CScene100M* const scene = getScene100M();
    scene->placeRunnersAtBlocks();
    sound()->playSe(SE_CHEER);
    setLampPattern(3);
    scene->shiftRunners(INTRO_SHIFT);
    m_layout.play(0, isBattle() ? layer::INTRO_BATTLE : layer::INTRO_SINGLE, PLAY_LOOP);
    scene->selectRaceCamera(CScene100M::CAMERA_INTRO, true, -1, 0);
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        if (CPlayer100M* const runner = getRunner(lane); runner != nullptr) {
            runner->setRunnerState(CPlayer100M::State::INTRO);
        }
    }
    m_layout.play(2, layer::PROMPT_IN, PLAY_ONCE);
    setState(State::INTRODUCTION_CAMERA);
}

void C100MDirector::stateIntroductionCamera(const float dt) {
    if (m_layout.isEnd(2) && getElementLayer(2) == layer::PROMPT_IN) {
        m_layout.play(2, layer::PROMPT_LOOP, PLAY_LOOP);
    }
    bool end = false;
    if (isSkipPressed()) {
        sound()->playSe(SE_CURSOR_OK);
        end = true;
    } else {
        // A camera whose path is missing counts as ended: the hold still ends the state.
        const auto* const camera = dynamic_cast<const CCameraAnm*>(
            CCameraManager::getInstance()->getCamera(CScene100M::CAMERA_INTRO));
        if (!m_cameraEnded && (camera == nullptr || camera->isEnd())) {
            m_cameraEnded = true;
        }
        if (m_cameraEnded) {
            m_cameraHoldTimer += dt;
            if (m_cameraHoldTimer >= CAMERA_HOLD_MS) {
                m_cameraHoldTimer = 0.0f;
                end = true;
            }
        }
    }
    if (!end) {
        return;
    }
    setLampPattern(1);
    setState(State::INTRODUCTION_FADE);
    CGameFade::startFadeOut(FADE_MS);
    m_layout.play(2, layer::PROMPT_OUT, PLAY_ONCE_HIDE);
    m_layout.hide(0);
}

void C100MDirector::stateIntroductionFade(float) {
    if (!CGameFade::isFadedOut()) {
        return;
    }
    CGameFade::startFadeIn(FADE_MS);
    setState(State::READY_1);
    getScene100M()->shiftRunners(-INTRO_SHIFT);
    m_pHud->setVisible(true);
    m_pHud->setExtraVisible(true);
    m_layout.play(8, layer::TIMER_FRAME, PLAY_LOOP);
    m_layout.play(10, layer::TIMER_RUN, PLAY_LOOP);
    m_layout.setSpeed(8, 0.0f);
    if (isBattle()) {
        m_layout.play(9, layer::TIMER_FRAME, PLAY_LOOP);
        m_layout.play(11, layer::TIMER_RUN, PLAY_LOOP);
        m_layout.setSpeed(9, 0.0f);
        m_layout.play(12, layer::SPLIT_BAR, PLAY_ONCE);
    }
    sound()->stopSeAll(SE_FADE_INTRO);
    sound()->playSe(SE_CHEER_SMALL);
}

void C100MDirector::selectRaceCameras() {
    if (isBattle()) {
        getScene100M()->selectSplitCameras(CScene100M::CAMERA_RACE, CScene100M::CAMERA_RACE_2);
    } else {
        getScene100M()->selectRaceCamera(CScene100M::CAMERA_RACE, true, 0, 0);
    }
}

void C100MDirector::stateReady1(float) {
    selectRaceCameras();
    m_layout.time(0)->setVisible(true);
    if (isBattle()) {
        setSplitScreen(true);
        m_layout.time(1)->setVisible(true);
        m_layout.play(4, layer::INTRO_BATTLE, PLAY_ONCE);
    } else {
        m_layout.time(2)->setVisible(true);
        m_layout.play(4, layer::INTRO_SINGLE, PLAY_ONCE);
    }
    m_layout.play(2, layer::MARKS, PLAY_LOOP);
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        if (CPlayer100M* const runner = getRunner(lane); runner != nullptr) {
            runner->setRunnerState(CPlayer100M::State::ON_MARKS);
        }
    }
    m_setTimer = 0.0f;
    setState(State::READY_1_WAITING);
}

void C100MDirector::stateReady1Waiting(const float dt) {
    m_readyTimer += dt;
    if (m_readyTimer >= READY_MS) {
        m_readyTimer = 0.0f;
        setState(State::READY_2);
    }
}

void C100MDirector::stateReady2(float) {
    m_layout.hide(2);
    m_layout.play(1, layer::SET, PLAY_ONCE);
    sound()->playSe(SE_READY);
    setLampPattern(2);
    if (isBattle()) {
        getRunner(1)->setRunnerState(CPlayer100M::State::SET);
    } else {
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            if (CPlayer100M* const runner = getRunner(lane); runner != nullptr) {
                runner->playAnimation(action::SET, false);
            }
        }
    }
    getRunner(0)->setRunnerState(CPlayer100M::State::SET);
    setState(State::READY_2_WAITING);
}

void C100MDirector::stateReady2Waiting(const float dt) {
    m_setTimer += dt;
    if (m_setTimer >= SET_MS) {
        setState(State::GO);
    }
}

void C100MDirector::stateGo(float) {
    sound()->playSe(SE_GUN);
    sound()->playBgm(BGM_RACE);
    sound()->playSe(SE_CHEER);
    m_falseStartIndex = -1;
    // The start caption goes once it has played: held, it would stand over the race and the
    // result board.
    m_layout.play(1, layer::GUN, PLAY_ONCE_HIDE);
    if (isBattle()) {
        m_layout.play(2, layer::TAP_P1, PLAY_LOOP);
        m_layout.play(3, layer::TAP_P2, PLAY_LOOP);
    } else {
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            if (auto* const runner = dynamic_cast<CPlayer100MAI*>(getRunner(lane)); runner) {
                runner->giveStartSignal();
            }
        }
        m_layout.play(2, layer::TAP_SINGLE, PLAY_LOOP);
    }
    m_layout.setSpeed(8, 1.0f);
    if (isBattle()) {
        m_layout.setSpeed(9, 1.0f);
    }
    setState(State::MAIN);
}

void C100MDirector::stateMain(const float dt) {
    m_raceClock += dt;
    CPlayer100M* const p1 = getRunner(0);
    if (m_records[0].finished) {
        m_layout.hide(2);
    }
    auto gauge = [this](const CPlayer100M* const runner, const uint32_t player) {
        const float range = runner->getMaxSpeed() - runner->getMinSpeed();
        const float value =
            range > 0.0f ? (runner->getSpeed() - runner->getMinSpeed()) / range : 0.0f;
        m_pHud->setGauge(value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value), player);
    };
    gauge(p1, 0);
    recordFinishers(dt);
    bool allStopped = true;
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        const CPlayer100M* const runner = getRunner(lane);
        allStopped = allStopped && runner != nullptr &&
                     runner->getRunnerState() == CPlayer100M::State::STOPPED;
    }
    if (isBattle()) {
        gauge(getRunner(1), 1);
        if (m_records[1].finished) {
            m_layout.hide(3);
        }
    } else {
        const CPlayer100M::State s = p1->getRunnerState();
        // Not while player 1 slows down or stands after the line (runner states 9, 11, 12).
        constexpr int32_t UNUSED_STATE = 12;
        getScene100M()->updateSeeThrough(s != CPlayer100M::State::SLOW_DOWN &&
                                         s != CPlayer100M::State::STOPPED &&
                                         static_cast<int32_t>(s) != UNUSED_STATE);
    }
    if (allStopped) {
        setState(State::END);
    }
    // The overtaking cheer.
    int32_t count = 0;
    if (isBattle()) {
        count = p1->getModelPosition().x - getRunner(1)->getModelPosition().x <= 0.0f ? 1 : 0;
        const bool changed = m_overtakeCount >= 0 && count != m_overtakeCount;
        if (changed && !m_records[0].finished && !m_records[1].finished &&
            !sound()->isPlayingSe(SE_CHEER_BIG)) {
            sound()->playSe(SE_CHEER_BIG);
        }
    } else {
        const float x = p1->getModelPosition().x;
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            const CPlayer100M* const runner = getRunner(lane);
            if (runner->getModelPosition().x >= x || m_records[lane].finished) {
                ++count;
            }
        }
        if (m_overtakeCount >= 0 && count < m_overtakeCount &&
            !sound()->isPlayingSe(SE_CHEER_BIG)) {
            sound()->playSe(SE_CHEER_BIG);
        }
    }
    m_overtakeCount = count;
    updateFaces();
}

void C100MDirector::stateFoul(float) {
    m_layout.hide(2);
    if (isBattle()) {
        m_layout.hide(3);
    }
    const CPlayer100M* const fouler =
        m_falseStartIndex >= 0 ? getRunner(static_cast<uint32_t>(m_falseStartIndex)) : nullptr;
    if (fouler != nullptr && !fouler->isAnimationEnd()) {
        return;
    }
    m_falseStartIndex = -1;
    getScene100M()->placeRunnersAtBlocks();
    selectRaceCameras();
    setState(State::READY_1);
}

void C100MDirector::showResultRows() {
    const uint32_t rows = isBattle() ? 2 : NR_LANES;
    for (uint32_t i = 0; i < rows; ++i) {
        if (m_layout.resultRow(i) == nullptr) {
            continue;
        }
        m_layout.resultRow(i)->setVisible(true);
        m_layout.resultRow(i)->setValue(m_records[m_places[i].lane].time);
    }
}

void C100MDirector::stateEnd(float) {
    makePlaceTable();
    for (uint32_t e = 8; e <= 11; ++e) {
        m_layout.hide(e);
    }
    m_layout.time(0)->setVisible(false);
    sound()->stopBgm(BGM_FADE_END);
    if (isBattle()) {
        sound()->playSe(SE_RESULT_IN_MULTI);
        m_layout.time(1)->setVisible(false);
        m_layout.play(5, layer::RESULT_IN_BATTLE, PLAY_ONCE);
    } else {
        sound()->playSe(SE_RESULT_IN);
        m_layout.time(2)->setVisible(false);
        m_layout.play(5, layer::RESULT_IN, PLAY_ONCE);
        if (m_newRecord && hasPlayer1Won()) {
            m_layout.play(7, layer::RECORD_IN, PLAY_ONCE);
            sound()->playSe(SE_NEW_RECORD);
        }
    }
    showResultRows();
    setLampPattern(3);
    setState(State::END_WAITING);
}

void C100MDirector::stateEndWaiting(float) {
    setState(State::RESULT);
}

void C100MDirector::stateResult(float) {
    if (!m_layout.isEnd(5)) {
        return;
    }
    if (isBattle()) {
        m_layout.play(5, layer::RESULT_SHOW_BATTLE, PLAY_LOOP);
    } else {
        m_layout.play(5, layer::RESULT_SHOW, PLAY_LOOP);
        if (m_newRecord && hasPlayer1Won()) {
            m_layout.play(7, layer::RECORD_SHOW, PLAY_LOOP);
        }
        m_layout.play(6, layer::MEDAL, PLAY_ONCE_HIDE);
        m_layout.move(6, m_medalX, m_medalY);
    }
    setState(State::RESULT_WAITING);
}

void C100MDirector::stateResultWaiting(const float dt) {
    m_resultTimer += dt;
    const bool skip = isSkipPressed();
    if (m_resultTimer < RESULT_MS && !skip) {
        return;
    }
    if (skip) {
        sound()->playSe(SE_CURSOR_OK);
    }
    m_layout.hide(6);
    if (isBattle()) {
        m_layout.play(5, layer::RESULT_OUT_BATTLE, PLAY_ONCE_HIDE);
    } else {
        m_layout.play(5, layer::RESULT_OUT, PLAY_ONCE_HIDE);
        if (m_newRecord && hasPlayer1Won()) {
            m_layout.play(7, layer::RECORD_OUT, PLAY_ONCE_HIDE);
        }
    }
    sound()->playSe(SE_RESULT_OUT);
    setState(State::WIN_LOSE);
    setLampPattern(1);
    m_resultTimer = 0.0f;
}

void C100MDirector::poseResults() {
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        if (CPlayer100M* const runner = getRunner(static_cast<uint32_t>(m_places[i].lane));
            runner != nullptr) {
            runner->setPlace(m_places[i].place);
        }
    }
    CPlayer100M* const p1 = getRunner(0);
    if (!isBattle()) {
        if (hasPlayer1Won()) {
            p1->setWinVariant(m_newRecord ? 1 : 0);
            p1->setRunnerState(CPlayer100M::State::WIN);
            for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
                getRunner(lane)->setRunnerState(CPlayer100M::State::DEFEAT);
            }
            sound()->playBgm(BGM_WIN);
        } else {
            sound()->playBgm(BGM_LOSE);
            p1->setRunnerState(CPlayer100M::State::DEFEAT);
            for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
                getRunner(lane)->setRunnerState(static_cast<int32_t>(lane) == m_places[0].lane
                                                    ? CPlayer100M::State::WIN
                                                    : CPlayer100M::State::DEFEAT);
            }
        }
        for (uint32_t i = 0; i < CTrackLayout::NR_RESULT_ROWS; ++i) {
            m_layout.resultRow(i)->setVisible(false);
        }
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            getRunner(lane)->setVisible(false);
        }
        getScene100M()->setupResultCameras();
        storeResult();
        m_pHud->setExtraVisible(false);
        return;
    }
    CPlayer100M* const p2 = getRunner(1);
    if (isTie()) {
        sound()->playBgm(BGM_LOSE);
        p1->setRunnerState(CPlayer100M::State::DEFEAT);
        p2->setRunnerState(CPlayer100M::State::DEFEAT);
    } else {
        sound()->playBgm(BGM_WIN);
        CPlayer100M* const winner = hasPlayer1Won() ? p1 : p2;
        CPlayer100M* const loser = hasPlayer1Won() ? p2 : p1;
        winner->setWinVariant(0);
        winner->setRunnerState(CPlayer100M::State::WIN);
        loser->setRunnerState(CPlayer100M::State::DEFEAT);
    }
    m_layout.resultRow(0)->setVisible(false);
    m_layout.resultRow(1)->setVisible(false);
    storeResult();
    getScene100M()->setupResultCameras();
}

void C100MDirector::stateWinLose(float) {
    if (!m_layout.isEnd(5)) {
        return;
    }
    sound()->stopSeAll(SE_FADE_RESULT);
    poseResults();
    const bool tie = isTie();
    const bool p1Won = hasPlayer1Won();
    m_celebrated = !tie && (isBattle() || p1Won);
    getScene100M()->celebrate(tie, p1Won);
    setState(State::WIN_LOSE_WAITING);
}

void C100MDirector::stateWinLoseWaiting(float) {
    if (getRunner(0)->isAnimationEnd()) {
        setState(State::PUBLISH);
    }
}

void C100MDirector::statePublish(float) {
    if (!m_layout.isEnd(5)) {
        return;
    }
    uint32_t caption = hasPlayer1Won() ? layer::WIN_SINGLE : layer::LOSE_SINGLE;
    if (isBattle()) {
        caption = isTie() ? layer::DRAW : (hasPlayer1Won() ? layer::WIN_P1 : layer::WIN_P2);
    }
    m_layout.play(1, caption, PLAY_ONCE_HIDE);
    setState(State::TICKET);
}

void C100MDirector::stateTicket(float) {
    if (!m_layout.isEnd(1)) {
        return;
    }
    if (!m_ticketUsed) {
        m_ticketUsed = true;
        const bool demo = CGameWork::getInstance().isDemo();
        // The attract demo plays without tickets.
        if (isBattle() && !demo) {
            sound()->playSe(SE_TICKET_MULTI);
            m_pHud->startTicketMove(true);
        } else if (!isBattle() && !hasPlayer1Won() && !demo) {
            sound()->playSe(SE_TICKET);
            m_pHud->startTicketMove(true);
        }
    }
    if (!m_pHud->isTicketMoveDone()) {
        return;
    }
    CSequenceManager::getInstance()->setNextSequence(SUCCESSOR);
    sound()->stopSeAll(SE_FADE_END);
    setFinished(true);
}
