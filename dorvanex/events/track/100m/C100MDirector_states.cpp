// The 100 m race states: one handler per state, dispatched once a frame from updateGame. A state
// set in a handler runs from the next frame.
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/events/track/100m/C100MDirector.h"
#include "dorvanex/events/track/100m/C100MHud.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/events/track/100m/CScene100M.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"

using namespace sprint100m;

namespace {

CSoundManager* sound() {
    return CSoundManager::getInstance();
}

constexpr int32_t SUCCESSOR = chapterNumber(ChapterId::SELECT_GAME);

} // namespace

void C100MDirector::updateState(const float dt) {
    switch (m_state) {
    case State::INTRODUCTION:
        updateIntroduction();
        break;
    case State::INTRODUCTION_CAMERA:
        updateIntroductionCamera(dt);
        break;
    case State::INTRODUCTION_FADE:
        updateIntroductionFade();
        break;
    case State::READY_1:
        updateReady1();
        break;
    case State::READY_1_WAITING:
        updateReady1Waiting(dt);
        break;
    case State::READY_2:
        updateReady2();
        break;
    case State::READY_2_WAITING:
        updateReady2Waiting(dt);
        break;
    case State::GO:
        updateGo();
        break;
    case State::MAIN:
        updateMain(dt);
        break;
    case State::FOUL:
        updateFoul();
        break;
    case State::END:
        updateEnd();
        break;
    case State::END_WAITING:
        updateEndWaiting();
        break;
    case State::RESULT:
        updateResult();
        break;
    case State::RESULT_WAITING:
        updateResultWaiting(dt);
        break;
    case State::WIN_LOSE:
        updateWinLose();
        break;
    case State::WIN_LOSE_WAITING:
        updateWinLoseWaiting();
        break;
    case State::PUBLISH:
        updatePublish();
        break;
    case State::TICKET:
        updateTicket();
        break;
    case State::OUT:
    case State::INIT:
    case State::INIT_CAMERA:
    case State::RETURN:
        break;
    }
}

void C100MDirector::updateIntroduction() {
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
    setLampPattern(LampPattern::MIDDLE_ON);
    scene->shiftRunners(INTRO_SHIFT);
    m_hud->play(element::PANEL, isBattle() ? layer::INTRO_BATTLE : layer::INTRO_SINGLE, PLAY_LOOP);
    scene->selectRaceCamera(CScene100M::CAMERA_INTRO, true, -1, 0);
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        if (CPlayer100M* const runner = getRunner(lane); runner != nullptr) {
            runner->setRunnerState(CPlayer100M::State::INTRO);
        }
    }
    m_hud->play(element::PROMPT_1, layer::PROMPT_IN, PLAY_ONCE);
    setState(State::INTRODUCTION_CAMERA);
}

void C100MDirector::updateIntroductionCamera(const float dt) {
    if (m_hud->isEnd(element::PROMPT_1) && getElementLayer(element::PROMPT_1) == layer::PROMPT_IN) {
        m_hud->play(element::PROMPT_1, layer::PROMPT_LOOP, PLAY_LOOP);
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
    setLampPattern(LampPattern::ALL_OFF);
    setState(State::INTRODUCTION_FADE);
    CGameFade::startFadeOut(FADE_MS);
    m_hud->play(element::PROMPT_1, layer::PROMPT_OUT, PLAY_ONCE_HIDE);
    m_hud->hide(element::PANEL);
}

void C100MDirector::updateIntroductionFade() {
    if (!CGameFade::isFadedOut()) {
        return;
    }
    CGameFade::startFadeIn(FADE_MS);
    setState(State::READY_1);
    getScene100M()->shiftRunners(-INTRO_SHIFT);
    m_hud->getPanel()->setVisible(true);
    m_hud->getPanel()->setExtraVisible(true);
    m_hud->play(element::CLOCK_1, layer::TIMER_FRAME, PLAY_LOOP);
    m_hud->play(element::TIMER_1, layer::TIMER_RUN, PLAY_LOOP);
    m_hud->setSpeed(element::CLOCK_1, 0.0f);
    if (isBattle()) {
        m_hud->play(element::CLOCK_2, layer::TIMER_FRAME, PLAY_LOOP);
        m_hud->play(element::TIMER_2, layer::TIMER_RUN, PLAY_LOOP);
        m_hud->setSpeed(element::CLOCK_2, 0.0f);
        m_hud->play(element::SPLIT_BAR, layer::SPLIT_BAR, PLAY_ONCE);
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

void C100MDirector::updateReady1() {
    selectRaceCameras();
    m_hud->time(0)->setVisible(true);
    if (isBattle()) {
        setSplitScreen(true);
        m_hud->time(1)->setVisible(true);
        m_hud->play(element::PANEL_INTRO, layer::INTRO_BATTLE, PLAY_ONCE);
    } else {
        m_hud->time(CTrackLayout::TIME_BEST)->setVisible(true);
        m_hud->play(element::PANEL_INTRO, layer::INTRO_SINGLE, PLAY_ONCE);
    }
    m_hud->play(element::PROMPT_1, layer::MARKS, PLAY_LOOP);
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        if (CPlayer100M* const runner = getRunner(lane); runner != nullptr) {
            runner->setRunnerState(CPlayer100M::State::ON_MARKS);
        }
    }
    m_setTimer = 0.0f;
    setState(State::READY_1_WAITING);
}

void C100MDirector::updateReady1Waiting(const float dt) {
    m_readyTimer += dt;
    if (m_readyTimer >= READY_MS) {
        m_readyTimer = 0.0f;
        setState(State::READY_2);
    }
}

void C100MDirector::updateReady2() {
    m_hud->hide(element::PROMPT_1);
    m_hud->play(element::CAPTION, layer::SET, PLAY_ONCE);
    sound()->playSe(SE_READY);
    setLampPattern(LampPattern::OUTER_ON);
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

void C100MDirector::updateReady2Waiting(const float dt) {
    m_setTimer += dt;
    if (m_setTimer >= SET_MS) {
        setState(State::GO);
    }
}

void C100MDirector::updateGo() {
    sound()->playSe(SE_GUN);
    sound()->playBgm(BGM_RACE);
    sound()->playSe(SE_CHEER);
    m_falseStartIndex = -1;
    // The start caption goes once it has played: held, it would stand over the race and the
    // result board.
    m_hud->play(element::CAPTION, layer::GUN, PLAY_ONCE_HIDE);
    if (isBattle()) {
        m_hud->play(element::PROMPT_1, layer::TAP_P1, PLAY_LOOP);
        m_hud->play(element::PROMPT_2, layer::TAP_P2, PLAY_LOOP);
    } else {
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            if (auto* const runner = dynamic_cast<CPlayer100MAI*>(getRunner(lane)); runner) {
                runner->giveStartSignal();
            }
        }
        m_hud->play(element::PROMPT_1, layer::TAP_SINGLE, PLAY_LOOP);
    }
    m_hud->setSpeed(element::CLOCK_1, 1.0f);
    if (isBattle()) {
        m_hud->setSpeed(element::CLOCK_2, 1.0f);
    }
    setState(State::MAIN);
}

void C100MDirector::updateMain(const float dt) {
    m_raceClock += dt;
    CPlayer100M* const p1 = getRunner(0);
    if (m_records[0].finished) {
        m_hud->hide(element::PROMPT_1);
    }
    auto gauge = [this](const CPlayer100M* const runner, const uint32_t player) {
        const float range = runner->getMaxSpeed() - runner->getMinSpeed();
        const float value =
            range > 0.0f ? (runner->getSpeed() - runner->getMinSpeed()) / range : 0.0f;
        m_hud->getPanel()->setGauge(value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value), player);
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
            m_hud->hide(element::PROMPT_2);
        }
    } else {
        const CPlayer100M::State s = p1->getRunnerState();
        // Not while player 1 slows down or stands after the line.
        getScene100M()->updateSeeThrough(s != CPlayer100M::State::SLOW_DOWN &&
                                         s != CPlayer100M::State::STOPPED);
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

void C100MDirector::updateFoul() {
    m_hud->hide(element::PROMPT_1);
    if (isBattle()) {
        m_hud->hide(element::PROMPT_2);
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
        if (m_hud->resultRow(i) == nullptr) {
            continue;
        }
        m_hud->resultRow(i)->setVisible(true);
        m_hud->resultRow(i)->setValue(m_records[m_places[i].lane].time);
    }
}

void C100MDirector::updateEnd() {
    makePlaceTable();
    for (uint32_t e = element::CLOCK_1; e <= element::TIMER_2; ++e) {
        m_hud->hide(e);
    }
    m_hud->time(0)->setVisible(false);
    sound()->stopBgm(BGM_FADE_END);
    if (isBattle()) {
        sound()->playSe(SE_RESULT_IN_MULTI);
        m_hud->time(1)->setVisible(false);
        m_hud->play(element::RESULT, layer::RESULT_IN_BATTLE, PLAY_ONCE);
    } else {
        sound()->playSe(SE_RESULT_IN);
        m_hud->time(CTrackLayout::TIME_BEST)->setVisible(false);
        m_hud->play(element::RESULT, layer::RESULT_IN, PLAY_ONCE);
        if (m_newRecord && hasPlayer1Won()) {
            m_hud->play(element::RECORD, layer::RECORD_IN, PLAY_ONCE);
            sound()->playSe(SE_NEW_RECORD);
        }
    }
    showResultRows();
    setLampPattern(LampPattern::MIDDLE_ON);
    setState(State::END_WAITING);
}

void C100MDirector::updateEndWaiting() {
    setState(State::RESULT);
}

void C100MDirector::updateResult() {
    if (!m_hud->isEnd(element::RESULT)) {
        return;
    }
    if (isBattle()) {
        m_hud->play(element::RESULT, layer::RESULT_SHOW_BATTLE, PLAY_LOOP);
    } else {
        m_hud->play(element::RESULT, layer::RESULT_SHOW, PLAY_LOOP);
        if (m_newRecord && hasPlayer1Won()) {
            m_hud->play(element::RECORD, layer::RECORD_SHOW, PLAY_LOOP);
        }
        m_hud->showMedal();
    }
    setState(State::RESULT_WAITING);
}

void C100MDirector::updateResultWaiting(const float dt) {
    m_resultTimer += dt;
    const bool skip = isSkipPressed();
    if (m_resultTimer < RESULT_MS && !skip) {
        return;
    }
    if (skip) {
        sound()->playSe(SE_CURSOR_OK);
    }
    m_hud->hide(element::MEDAL);
    if (isBattle()) {
        m_hud->play(element::RESULT, layer::RESULT_OUT_BATTLE, PLAY_ONCE_HIDE);
    } else {
        m_hud->play(element::RESULT, layer::RESULT_OUT, PLAY_ONCE_HIDE);
        if (m_newRecord && hasPlayer1Won()) {
            m_hud->play(element::RECORD, layer::RECORD_OUT, PLAY_ONCE_HIDE);
        }
    }
    sound()->playSe(SE_RESULT_OUT);
    setState(State::WIN_LOSE);
    setLampPattern(LampPattern::ALL_OFF);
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
            m_hud->resultRow(i)->setVisible(false);
        }
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            getRunner(lane)->setVisible(false);
        }
        getScene100M()->setupResultCameras();
        storeResult();
        m_hud->getPanel()->setExtraVisible(false);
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
    m_hud->resultRow(0)->setVisible(false);
    m_hud->resultRow(1)->setVisible(false);
    storeResult();
    getScene100M()->setupResultCameras();
}

void C100MDirector::updateWinLose() {
    if (!m_hud->isEnd(element::RESULT)) {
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

void C100MDirector::updateWinLoseWaiting() {
    if (getRunner(0)->isAnimationEnd()) {
        setState(State::PUBLISH);
    }
}

void C100MDirector::updatePublish() {
    if (!m_hud->isEnd(element::RESULT)) {
        return;
    }
    uint32_t caption = hasPlayer1Won() ? layer::WIN_SINGLE : layer::LOSE_SINGLE;
    if (isBattle()) {
        caption = isTie() ? layer::DRAW : (hasPlayer1Won() ? layer::WIN_P1 : layer::WIN_P2);
    }
    m_hud->play(element::CAPTION, caption, PLAY_ONCE_HIDE);
    setState(State::TICKET);
}

void C100MDirector::updateTicket() {
    if (!m_hud->isEnd(element::CAPTION)) {
        return;
    }
    if (!m_ticketUsed) {
        m_ticketUsed = true;
        const bool demo = CGameWork::getInstance().isDemo();
        // The attract demo plays without tickets.
        if (isBattle() && !demo) {
            sound()->playSe(SE_TICKET_MULTI);
            m_hud->getPanel()->startTicketMove(true);
        } else if (!isBattle() && !hasPlayer1Won() && !demo) {
            sound()->playSe(SE_TICKET);
            m_hud->getPanel()->startTicketMove(true);
        }
    }
    if (!m_hud->getPanel()->isTicketMoveDone()) {
        return;
    }
    CSequenceManager::getInstance()->setNextSequence(SUCCESSOR);
    sound()->stopSeAll(SE_FADE_END);
    setFinished(true);
}
