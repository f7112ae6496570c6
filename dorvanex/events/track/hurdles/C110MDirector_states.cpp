// The 110 m race states: one handler per state, dispatched once a frame from updateGame. A state
// set in a handler runs from the next frame.
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/events/track/hurdles/C110MHud.h"
#include "dorvanex/events/track/hurdles/C110MHurdle.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/events/track/hurdles/C110MScene.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CEffectManager.h"

using namespace hurdles110;

namespace {

CSoundManager* sound() {
    return CSoundManager::getInstance();
}

constexpr int32_t SUCCESSOR = chapterNumber(ChapterId::SELECT_GAME);

} // namespace

void C110MDirector::updateState(const float dt) {
    switch (m_state) {
    case State::OUT:
        updateOut();
        break;
    case State::INIT:
        updateInit();
        break;
    case State::INTRODUCTION:
        updateIntroduction();
        break;
    case State::INTRODUCTION_CAMERA:
        updateIntroductionCamera();
        break;
    case State::FADE:
        updateFade();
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
    case State::GO:
        updateGo(dt);
        break;
    case State::MAIN:
        updateMain(dt);
        break;
    case State::FOUL_ONE:
        updateFoulOne();
        break;
    case State::END:
        updateEnd();
        break;
    case State::END_WAITING:
        updateEndWaiting();
        break;
    case State::RESULT:
        updateResult(dt);
        break;
    case State::WIN:
    case State::LOSE:
    case State::DRAW:
        updatePose();
        break;
    case State::TICKET:
        updateTicket();
        break;
    case State::INIT_CAMERA:
    case State::FOUL_TWO:
    case State::OVER:
        break;
    }
}

void C110MDirector::updateOut() {
    setState(State::INIT);
}

void C110MDirector::updateInit() {
    m_goTimer = 0.0f;
    m_readyTimer = 0.0f;
    m_raceClock = 0.0f;
    sound()->playSe(SE_CHEER);
    getScene110M()->playCamera(C110MScene::CAMERA_START, false, -1);
    setState(State::INIT_CAMERA);
}

void C110MDirector::updateIntroduction() {
    m_goTimer = 0.0f;
    m_readyTimer = 0.0f;
    m_raceClock = 0.0f;
    m_resultTimer = 0.0f;
    resetToMarks();
    sound()->playSe(SE_CHEER);
    setLamps(LampPattern::MIDDLE_ONLY);
    shiftRunners(INTRO_SHIFT);
    m_hud->play(element::PROMPT_1, layer::PROMPT_IN, PLAY_ONCE);
    m_hud->play(element::PANEL, isBattle() ? layer::INTRO_BATTLE : layer::INTRO_SINGLE, PLAY_LOOP);
    getScene110M()->playCamera(C110MScene::CAMERA_INTRO, true, -1);
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        if (C110MPlayer* const runner = getRunner(i); runner != nullptr) {
            runner->setRunnerState(C110MPlayer::State::STANDING);
        }
    }
    m_markerVisible[0] = true;
    m_markerVisible[1] = isBattle();
    setState(State::INTRODUCTION_CAMERA);
}

void C110MDirector::updateIntroductionCamera() {
    if (m_hud->isEnd(element::PROMPT_1) && getElementLayer(element::PROMPT_1) == layer::PROMPT_IN) {
        m_hud->play(element::PROMPT_1, layer::PROMPT_LOOP, PLAY_LOOP);
    }
    // A camera without its animation counts as ended: nobody is held here for ever.
    const auto* const camera =
        dynamic_cast<const CCameraAnm*>(CCameraManager::getInstance()->getMainCamera());
    const bool ended = camera == nullptr || !camera->hasPlayer() || camera->isEnd();
    const bool pressed = isDecisionPressed();
    if (!ended && !pressed) {
        return;
    }
    if (pressed) {
        sound()->playSe(SE_CURSOR_OK);
    }
    m_hud->play(element::PROMPT_1, layer::PROMPT_OUT, PLAY_ONCE_HIDE);
    setState(State::FADE);
}

void C110MDirector::updateFade() {
    setLamps(LampPattern::MIDDLE_OFF);
    if (!m_fadeOutStarted) {
        m_fadeOutStarted = true;
        CGameFade::startFadeOut(FADE_MS);
    }
    if (!CGameFade::isFadedOut() || m_fadeInStarted) {
        return;
    }
    m_fadeInStarted = true;
    m_hud->hide(element::PANEL);
    m_markerVisible[0] = false;
    m_markerVisible[1] = false;
    CGameFade::startFadeIn(FADE_MS);
    setState(State::READY_1);
    sound()->stopSeAll(SE_FADE_INTRO_MS);
    sound()->playSe(SE_CHEER_SMALL);
    shiftRunners(-INTRO_SHIFT);
    m_hud->getPanel()->setVisible(true);
    m_hud->getPanel()->setExtraVisible(!isBattle());
    m_hud->play(element::CLOCK_1, layer::CLOCK, PLAY_LOOP);
    m_hud->setSpeed(element::CLOCK_1, 0.0f);
    m_hud->play(element::TIMER_1, layer::TIMER, PLAY_LOOP);
    if (isBattle()) {
        m_hud->play(element::CLOCK_2, layer::CLOCK, PLAY_LOOP);
        m_hud->setSpeed(element::CLOCK_2, 0.0f);
        m_hud->play(element::TIMER_2, layer::TIMER, PLAY_LOOP);
        m_hud->play(element::SPLIT_BAR, layer::SPLIT_BAR, PLAY_ONCE);
    }
    startRaceCamera();
}

void C110MDirector::startRaceCamera() {
    getScene110M()->playRaceCamera();
}

void C110MDirector::updateReady1() {
    m_hud->time(0)->setVisible(true);
    if (isBattle()) {
        m_hud->time(1)->setVisible(true);
        setViewport(0, 0.0f, 0.0f, HALF_WIDTH, SCREEN_HEIGHT);
        setViewport(1, HALF_WIDTH, 0.0f, HALF_WIDTH, SCREEN_HEIGHT);
        setSplitScreen(true);
        getRunner(1)->setRunnerState(C110MPlayer::State::MARKS);
    } else {
        m_hud->time(CTrackLayout::TIME_BEST)->setVisible(true);
        for (uint32_t i = 1; i < getNrRunners(); ++i) {
            getRunner(i)->setRunnerState(C110MPlayer::State::MARKS);
        }
    }
    getRunner(0)->setRunnerState(C110MPlayer::State::MARKS);
    setState(State::READY_1_WAITING);
}

void C110MDirector::updateReady1Waiting(const float dt) {
    m_readyTimer += dt;
    if (m_readyTimer > READY_MS) {
        m_readyTimer = 0.0f;
        setState(State::READY_2);
    }
}

void C110MDirector::updateReady2() {
    m_hud->play(element::CAPTION, layer::SET, PLAY_ONCE_HIDE);
    setLamps(LampPattern::ALL_ON);
    sound()->playSe(SE_READY);
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        getRunner(i)->setRunnerState(C110MPlayer::State::SET);
    }
    setState(State::GO);
}

void C110MDirector::updateGo(const float dt) {
    m_goTimer += dt;
    if (m_goTimer > GUN_MS) {
        startRaceCamera();
        fireGun();
    }
}

void C110MDirector::fireGun() {
    m_hud->play(element::CAPTION, layer::GUN, PLAY_ONCE_HIDE);
    sound()->playBgm(BGM_RACE);
    sound()->playSe(SE_CHEER);
    sound()->playSe(SE_GUN);
    m_hud->setSpeed(element::CLOCK_1, 1.0f);
    if (isBattle()) {
        m_hud->setSpeed(element::CLOCK_2, 1.0f);
    }
    setState(State::MAIN);
}

void C110MDirector::updatePrompts(const uint32_t player) {
    const C110MPlayer* const runner = getRunner(player);
    if (runner == nullptr) {
        return;
    }
    const uint32_t e = element::PROMPT_1 + player;
    const float r = runner->getHurdleRatio();
    const bool inWindow = r >= JUMP_WINDOW_BEGIN && r < JUMP_WINDOW_END;
    if (!inWindow) {
        m_promptLatch[player] = false;
    }
    const bool tap =
        (!inWindow && runner->getSpeed() <= RUNNER_MAX_TAP_SPEED) || m_promptLatch[player];
    const bool jump = inWindow && !m_promptLatch[player];
    const uint32_t tapLayer = isBattle() ? layer::TAP_P1 + player : layer::TAP_SINGLE;
    const uint32_t jumpLayer = isBattle() ? layer::JUMP_P1 + player : layer::JUMP_SINGLE;
    if (jump) {
        if (!m_jumpPrompt[player]) {
            m_hud->play(e, jumpLayer, PLAY_LOOP);
        }
        m_jumpPrompt[player] = true;
        m_tapPrompt[player] = false;
    } else if (tap) {
        if (!m_tapPrompt[player]) {
            m_hud->play(e, tapLayer, PLAY_LOOP);
        }
        m_tapPrompt[player] = true;
        m_jumpPrompt[player] = false;
    } else {
        if (m_tapPrompt[player] || m_jumpPrompt[player]) {
            m_hud->hide(e);
        }
        m_tapPrompt[player] = false;
        m_jumpPrompt[player] = false;
    }
}

void C110MDirector::updateOvertaking() {
    const C110MPlayer* const p1 = getRunner(0);
    int32_t word = PLACE_WORD_LAST;
    if (isBattle()) {
        if (getRunner(1)->getModelPosition().x < p1->getModelPosition().x) {
            --word;
        }
    } else {
        for (uint32_t i = 1; i <= 2; ++i) {
            const C110MPlayer* const runner = getRunner(i);
            if (!runner->isFinished() && runner->getModelPosition().x < p1->getModelPosition().x) {
                --word;
            }
        }
    }
    if (word < m_placeWord && !sound()->isPlayingSe(SE_CHEER_BIG)) {
        sound()->playSe(SE_CHEER_BIG);
    }
    m_placeWord = word;
}

void C110MDirector::updateKnockedHurdles() {
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        const C110MPlayer* const runner = getRunner(p);
        if (runner == nullptr || runner->getRunnerState() != C110MPlayer::State::JUMP_COMMANDED) {
            continue;
        }
        const int32_t verdict = runner->getJumpVerdict();
        if (verdict == EARLY || verdict == PERFECT) {
            m_promptLatch[p] = true;
            continue;
        }
        if (verdict != CLIPPED && verdict != CRASHED) {
            continue;
        }
        // Index 10 (on the last hurdle's spot) addresses no hurdle of this row.
        const int32_t index = runner->getHurdleIndex();
        if (index < 0 || index >= static_cast<int32_t>(HURDLES_PER_ROW)) {
            continue;
        }
        C110MHurdle* const hurdle =
            getHurdle(hurdleKey(getRunnerRow(p), static_cast<uint32_t>(index)));
        if (hurdle == nullptr) {
            continue;
        }
        hurdle->knock();
        m_pKnocked = hurdle;
        m_hurdleDownPlayed = false;
        if (verdict == CLIPPED) {
            m_promptLatch[p] = true;
        }
    }
    if (m_pKnocked != nullptr && !m_hurdleDownPlayed && m_pKnocked->isEnd()) {
        m_hurdleDownPlayed = true;
        ++m_hurdleDownSounds;
        sound()->playSe(SE_HURDLE_DOWN);
    }
}

void C110MDirector::updateMain(const float dt) {
    m_raceClock += dt;
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        const C110MPlayer* const runner = getRunner(p);
        const float range = MAX_SPEED - MIN_SPEED;
        const float value = (runner->getSpeed() - MIN_SPEED) / range;
        m_hud->getPanel()->setGauge(value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value), p);
        updatePrompts(p);
    }
    if (!isBattle()) {
        getScene110M()->updateSeeThrough(true);
    }
    updateOvertaking();
    updateKnockedHurdles();
    recordFinishers();
    bool allRecorded = true;
    bool allStopped = true;
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        allRecorded = allRecorded && m_recorded[i];
        allStopped = allStopped && getRunner(i)->getRunnerState() == C110MPlayer::State::STOPPED;
    }
    if (allRecorded && !isBattle()) {
        getScene110M()->updateSeeThrough(false);
    }
    for (uint32_t p = 0; p < players; ++p) {
        if (getRunner(p)->isFinished()) {
            m_hud->hide(element::PROMPT_1 + p);
            m_hud->setSpeed(element::CLOCK_1 + p, 0.0f);
        }
    }
    if (allRecorded && allStopped) {
        setState(State::END);
    }
}

void C110MDirector::updateFoulOne() {
    if (!isBattle()) {
        if (!getRunner(0)->isAnimationEnd()) {
            return;
        }
        resetToMarks();
        setState(State::READY_1);
        getRunner(0)->resetDistance();
        getRunner(0)->setReturned();
        for (uint32_t i = 1; i < getNrRunners(); ++i) {
            auto* const ai = static_cast<C110MPlayerAI*>(getRunner(i));
            ai->clearHold();
            ai->restartCount();
        }
        return;
    }
    C110MPlayer* const p1 = getRunner(0);
    C110MPlayer* const p2 = getRunner(1);
    if (!p1->isReturned() || !p2->isReturned()) {
        return;
    }
    resetToMarks();
    setState(State::READY_1);
    p1->resetDistance();
    p2->resetDistance();
    if (m_pBystander != nullptr) {
        m_pBystander->clearCrash();
    }
    m_pBystander = nullptr;
}

void C110MDirector::updateEnd() {
    m_hurdleDownPlayed = false;
    m_hud->hide(element::CLOCK_1);
    m_hud->hide(element::TIMER_1);
    m_hud->hide(element::CLOCK_2);
    m_hud->hide(element::TIMER_2);
    m_timeVisible = false;
    sound()->stopBgm(BGM_FADE_END_MS);
    if (!isBattle()) {
        sound()->playSe(SE_RESULT_IN);
        const float best = CGameWork::getInstance().getEventBestValue(EVENT);
        m_newRecord =
            static_cast<int32_t>(getTime(0) * 100.0f) < static_cast<int32_t>(best * 100.0f);
        if (m_newRecord) {
            m_hud->play(element::RECORD, layer::RECORD_IN, PLAY_ONCE);
            sound()->playSe(SE_NEW_RECORD);
        }
        m_hud->play(element::RESULT, layer::RESULT_IN, PLAY_ONCE);
        m_hud->showResultRows(NR_ROWS);
    } else {
        sound()->playSe(SE_RESULT_IN_MULTI);
        if (getTime(0) == getTime(1)) {
            m_draw = true;
            // The draw lists runner 0 first, runner 1 second.
            const float t = getTime(0);
            m_finishOrder.clear();
            m_finishOrder.emplace(t, 0);
            m_finishOrder.emplace(t, 1);
        }
        m_hud->showResultRows(2);
        m_hud->play(element::RESULT, layer::RESULT_IN_BATTLE, PLAY_ONCE);
    }
    setLamps(LampPattern::MIDDLE_ONLY);
    setState(State::END_WAITING);
}

void C110MDirector::updateEndWaiting() {
    if (!m_hud->isEnd(element::RESULT)) {
        return;
    }
    if (!isBattle()) {
        if (m_newRecord) {
            m_hud->play(element::RECORD, layer::RECORD_SHOW, PLAY_ONCE);
        }
        m_hud->play(element::RESULT, layer::RESULT_SHOW, PLAY_LOOP);
        m_hud->showPlaceMark();
    } else {
        m_hud->play(element::RESULT, layer::RESULT_SHOW_BATTLE, PLAY_LOOP);
    }
    setState(State::RESULT);
}

void C110MDirector::poseResults() {
    C110MPlayer* const p1 = getRunner(0);
    C110MPlayer* const p2 = isBattle() ? getRunner(1) : nullptr;
    if (m_state == State::WIN) {
        if (p2 == nullptr) {
            p1->setResultPose(pose::WIN_SINGLE);
        } else {
            p1->setResultPose(pose::BATTLE);
            p2->setResultPose(pose::BATTLE);
            p2->setLoser();
        }
        p1->setWinner();
    } else if (m_state == State::LOSE) {
        if (p2 == nullptr) {
            p1->setResultPose(pose::defeatSingle(getPlace(0)));
        } else {
            p1->setResultPose(pose::BATTLE);
            p2->setResultPose(pose::BATTLE);
            p2->setWinner();
        }
        p1->setLoser();
    } else {
        p1->setResultPose(pose::DRAW);
        p2->setResultPose(pose::DRAW);
        p1->setLoser();
        p2->setLoser();
    }
}

void C110MDirector::takeResult() {
    sound()->stopSeAll(SE_FADE_RESULT_MS);
    if (!isBattle()) {
        m_hud->getPanel()->setExtraVisible(false);
    }
    m_hud->hide(element::PLACE_MARK);
    if (!isBattle()) {
        if (m_newRecord) {
            m_hud->play(element::RECORD, layer::RECORD_OUT, PLAY_ONCE);
        }
        m_hud->play(element::RESULT, layer::RESULT_OUT, PLAY_ONCE_HIDE);
        for (uint32_t i = 1; i < getNrRunners(); ++i) {
            getRunner(i)->setVisible(false);
        }
        m_hud->hideResultRows();
    } else {
        m_hud->hideResultRows();
        m_hud->play(element::RESULT, layer::RESULT_OUT_BATTLE, PLAY_ONCE_HIDE);
    }
    sound()->playSe(SE_RESULT_OUT);
    setState(getFinisher(0) == 0 ? State::WIN : State::LOSE);
    if (isBattle() && m_draw) {
        setState(State::DRAW);
    }
    poseResults();
    storeResult();
    const bool win = m_state == State::WIN;
    if ((!isBattle() && win) || (isBattle() && !m_draw)) {
        sound()->playBgm(BGM_WIN);
    } else {
        sound()->playBgm(BGM_LOSE);
    }
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAllOn(1);
    if (win) {
        ZqVector3 at = getRunner(0)->getModelPosition();
        at.y = WIN_EFFECT_Y;
        effects->playWin(0, at, false);
    } else if (isBattle() && !m_draw) {
        ZqVector3 at = getRunner(1)->getModelPosition();
        at.y = WIN_EFFECT_Y;
        effects->playWin(1, at, false);
    }
    // Fireworks: not after a draw, in single mode only after a win.
    if (!m_draw && (isBattle() || win)) {
        m_fireworks = true;
        getScene110M()->startFireworks(isBattle() && !win);
    }
    getScene110M()->setupResultCamera();
    setLamps(LampPattern::ALL_OFF);
}

void C110MDirector::updateResult(const float dt) {
    m_resultTimer += dt;
    const bool pressed = isDecisionPressed();
    if (pressed && !m_decisionSounded) {
        m_decisionSounded = true;
        sound()->playSe(SE_CURSOR_OK);
    }
    const float limit = m_newRecord ? RESULT_RECORD_MS : RESULT_MS;
    if (pressed || m_resultTimer >= limit) {
        takeResult();
    }
}

void C110MDirector::updatePose() {
    if (!m_hud->isEnd(element::RESULT)) {
        return;
    }
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        if (!getRunner(p)->isPoseDone()) {
            return;
        }
    }
    uint32_t caption = layer::DRAW;
    if (m_state == State::WIN) {
        caption = isBattle() ? layer::WIN_P1 : layer::WIN_SINGLE;
    } else if (m_state == State::LOSE) {
        caption = isBattle() ? layer::WIN_P2 : layer::LOSE_SINGLE;
    }
    m_hud->play(element::CAPTION, caption, PLAY_ONCE_HIDE);
    setState(State::TICKET);
}

void C110MDirector::updateTicket() {
    if (!m_hud->isEnd(element::CAPTION)) {
        return;
    }
    if (!m_ticketHandled) {
        m_ticketHandled = true;
        const bool demo = CGameWork::getInstance().isDemo();
        // The attract demo plays without tickets; a single-mode winner keeps the ticket.
        if (!demo && isBattle()) {
            sound()->playSe(SE_TICKET_MULTI);
            m_hud->getPanel()->startTicketMove(true);
        } else if (!demo && getPlace(0) != 1) {
            sound()->playSe(SE_TICKET);
            m_hud->getPanel()->startTicketMove(true);
        }
    }
    if (!m_hud->getPanel()->isTicketMoveDone()) {
        return;
    }
    CSequenceManager::getInstance()->setNextSequence(SUCCESSOR);
    sound()->stopSeAll(SE_FADE_END_MS);
    setFinished(true);
}
