// The weight-lifting director's state handlers and the operations they share.
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLHud.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/events/arena/weightlifting/CWLScene.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"

#include <algorithm>

using namespace lifting;

namespace {

using LiftState = CWLPlayer::State;
using Slot = CWLHud::SLOT;

CSoundManager* sound() {
    return CSoundManager::getInstance();
}

} // namespace

void CWLDirector::updateIntroduction() {
    const bool battle = isBattle();
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        CWLPlayer* const lifter = getLifter(p);
        lifter->setPosition(WAIT_FACING);
        lifter->setModelPosition(WAIT_POSITION, true);
        lifter->setLiftState(LiftState::BASE);
        lifter->setVisible(true);
    }
    playSound(SOUND_BACKGROUND_CHEER);
    setLampsAll(Lamps::MIDDLE);
    m_pHud->playLayer(Slot::SLOT_FRAME, battle ? LAYER_FRAME_BATTLE : LAYER_FRAME, MODE_LOOP);
    if (battle) {
        setSplitScreen(true);
        for (uint32_t v = 0; v < 2; ++v) {
            setViewport(v, SPLIT_VIEWS[v].x, SPLIT_VIEWS[v].y, SPLIT_VIEWS[v].z, SPLIT_VIEWS[v].w);
        }
    }
    m_pHud->playLayer(Slot::SLOT_INTRO, LAYER_INTRO_IN, MODE_ONCE_HIDE);
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        if (p == 1) {
            m_pHud->playLayer(Slot::SLOT_INTRO_2P, LAYER_INTRO_2P, MODE_ONCE_HIDE);
        }
        camera(CAMERA_INTRODUCTION, p);
        getLifter(p)->setLiftState(LiftState::INTRODUCE);
        m_markerVisible[p] = true;
    }
    m_introLooping = false;
    setState(State::INTRODUCTION_END);
}

void CWLDirector::updateIntroductionEnd() {
    if (!m_introLooping && m_pHud->isLayerEnd(Slot::SLOT_INTRO)) {
        m_pHud->playLayer(Slot::SLOT_INTRO, LAYER_INTRO_LOOP, MODE_LOOP);
        m_introLooping = true;
    }
    const CWLPlayer* const p1 = getLifter(0);
    if (cameraEnded(0) || skip() || (p1 != nullptr && p1->isAnimationEnd())) {
        m_pHud->playLayer(Slot::SLOT_INTRO, LAYER_INTRO_OUT, MODE_ONCE);
        resetAttemptFlags();
        setState(State::ATTEMPT_FADE);
    }
}

void CWLDirector::updateAttemptFade() {
    m_pHud->hideLayer(Slot::SLOT_FRAME);
    setLampsAll(Lamps::DARK);
    if (!m_fadeOutStarted) {
        m_fadeOutStarted = true;
        CGameFade::startFadeOut(FADE_MS);
        return;
    }
    if (!m_fadeInStarted) {
        if (CGameFade::isFadedOut()) {
            m_fadeInStarted = true;
            CGameFade::startFadeIn(FADE_MS);
            startAttempt();
        }
        return;
    }
    if (!CGameFade::isFadeIdle()) {
        return;
    }
    if (!isBattle()) {
        m_pHud->showRankBoard();
        setState(State::RANK_BOARD);
        return;
    }
    if (announce(m_attempt == 1 ? LAYER_FIRST_TRY : LAYER_SECOND_TRY, MODE_ONCE)) {
        camera(CAMERA_ANNOUNCE, 0);
        camera(CAMERA_ANNOUNCE, 1);
        setState(State::CHOICE_START);
    }
}

void CWLDirector::startAttempt() {
    ++m_attempt;
    camera(CAMERA_LIFT, 0);
    if (m_attempt == 2) {
        m_firstAttemptPending = true;
        m_tie = false;
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            getLifter(p)->reset();
            showTimeGauge(p);
            if (CWLScene* const scene = getLiftScene(); scene != nullptr) {
                scene->hideSuccessLights(p);
            }
        }
        camera(CAMERA_LIFT, 1);
        if (CWLScene* const scene = getLiftScene(); scene != nullptr) {
            scene->hideSuccessLights(0);
            scene->hideSuccessLights(1);
        }
    } else {
        m_pHud->setPanelVisible(true);
        m_pHud->setExtraVisible(!isBattle());
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            m_markerVisible[p] = false;
            CWLPlayer* const lifter = getLifter(p);
            lifter->setModelPosition(PLATFORM_POSITION, true);
            lifter->setLiftState(LiftState::BASE);
            showTimeGauge(p);
        }
    }
    updateRecords(true);
    sortRecords(m_records, isBattle(), m_tie);
}

void CWLDirector::showTimeGauge(const uint32_t p) {
    m_pHud->playLayer(Slot::SLOT_TIME_GAUGE + p, LAYER_TIME_GAUGE, MODE_LOOP);
    m_pHud->playLayer(Slot::SLOT_TIME_BLINK + p, LAYER_TIME_BLINK, MODE_ONCE_HIDE);
    m_pHud->setLayerSpeed(Slot::SLOT_TIME_BLINK + p, 0.0f);
}

bool CWLDirector::announce(const int32_t layer, const uint32_t mode) {
    if (!m_announceStarted) {
        m_announceStarted = true;
        m_pHud->playLayer(Slot::SLOT_CAPTION, layer, mode);
        playSound(m_attempt == 1 ? SOUND_FIRST_TRY : SOUND_SECOND_TRY);
        return false;
    }
    if (m_pHud->isLayerEnd(Slot::SLOT_CAPTION)) {
        m_announceStarted = false;
        return true;
    }
    return false;
}

void CWLDirector::updateRankBoard(const float dt) {
    if (m_pHud->updateRankBoard(dt)) {
        return;
    }
    if (announce(m_attempt == 1 ? LAYER_FIRST_TRY : LAYER_SECOND_TRY, MODE_ONCE)) {
        camera(CAMERA_ANNOUNCE, 0);
        setState(State::CHOICE_START);
    }
}

void CWLDirector::showSelection(const uint32_t p, const bool shown) {
    m_selectionShown[p] = shown;
    if (shown) {
        m_pHud->playLayer(Slot::SLOT_WEIGHT + p, LAYER_WEIGHT, MODE_ONCE_HIDE);
        m_pHud->playLayer(Slot::SLOT_HEAVIER + p, LAYER_HEAVIER, MODE_ONCE_HIDE);
        m_pHud->playLayer(Slot::SLOT_LIGHTER + p, LAYER_LIGHTER, MODE_ONCE_HIDE);
        return;
    }
    for (const uint32_t s : {Slot::SLOT_WEIGHT, Slot::SLOT_HEAVIER, Slot::SLOT_LIGHTER,
                             Slot::SLOT_MAX_MARKER, Slot::SLOT_MIN_MARKER}) {
        m_pHud->hideLayer(s + p);
    }
    m_maxShown[p] = m_minShown[p] = false;
}

void CWLDirector::updateChoiceStart() {
    if (!cameraEnded(0)) {
        return;
    }
    m_pHud->playLayer(Slot::SLOT_CHOICE_CAPTION, LAYER_CHOICE_CAPTION, MODE_LOOP);
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        showSelection(p, true);
        getLifter(p)->enableSelection();
    }
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setTime(CHOICE_SECONDS);
        timer->start();
        timer->setVisible(true);
        timer->setRunning(true);
    }
    setLampsAll(Lamps::ALL);
    m_choiceClosed = m_messagesDone = m_camerasChosen = false;
    setState(State::CHOICE);
}

void CWLDirector::selectionFeedback(const uint32_t p) {
    const CWLPlayer* const lifter = getLifter(p);
    const int32_t kg = lifter->getWeightKg();
    const bool heavier =
        (getButtons().isOn(p, 2) && !getButtons().isOn(p, 0)) || lifter->didStepHeavier();
    const bool lighter =
        (getButtons().isOn(p, 0) && !getButtons().isOn(p, 2)) || lifter->didStepLighter();
    if (heavier) {
        m_pHud->playLayer(Slot::SLOT_HEAVIER + p, LAYER_HEAVIER_PRESSED, MODE_ONCE_HIDE);
        playSound(kg >= MAX_WEIGHT ? SOUND_ERROR : SOUND_ADD_PIECE);
    }
    if (lighter) {
        m_pHud->playLayer(Slot::SLOT_LIGHTER + p, LAYER_LIGHTER_PRESSED, MODE_ONCE_HIDE);
        playSound(kg <= MIN_WEIGHT ? SOUND_ERROR : SOUND_ADD_PIECE);
    }
    // The markers follow the weight before this frame's step.
    if (kg == MAX_WEIGHT) {
        if (!m_maxShown[p]) {
            m_pHud->playLayer(Slot::SLOT_MAX_MARKER + p, LAYER_MAX_MARKER, MODE_ONCE_HIDE);
            m_maxShown[p] = true;
        }
    } else if (m_maxShown[p]) {
        m_pHud->hideLayer(Slot::SLOT_MAX_MARKER + p);
        m_maxShown[p] = false;
    }
    if (kg == MIN_WEIGHT) {
        if (!m_minShown[p]) {
            m_pHud->playLayer(Slot::SLOT_MIN_MARKER + p, LAYER_MIN_MARKER, MODE_ONCE_HIDE);
            m_minShown[p] = true;
        }
    } else if (m_minShown[p]) {
        m_pHud->hideLayer(Slot::SLOT_MIN_MARKER + p);
        m_minShown[p] = false;
    }
}

void CWLDirector::updateChoice() {
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        if (m_selectionShown[p] && !getLifter(p)->isWeightChosen()) {
            selectionFeedback(p);
        }
    }
    CLimitTimer* const timer = getLimitTimer();
    const bool timeUp = timer != nullptr && timer->isTimeUp();
    const auto closeChoice = [&]() {
        if (timer != nullptr) {
            timer->setVisible(false);
            timer->setRunning(false);
        }
        m_pHud->hideLayer(Slot::SLOT_CHOICE_CAPTION);
        setLampsAll(Lamps::DARK);
        m_choiceClosed = true;
    };
    CWLPlayer* const p1 = getLifter(0);
    if (!isBattle()) {
        if (!m_choiceClosed) {
            if (!p1->isWeightChosen() && !timeUp) {
                return;
            }
            p1->forceChoice();
            camera(CAMERA_CHOSEN, 0);
            showSelection(0, false);
            closeChoice();
            return;
        }
        if (cameraEnded(0)) {
            camera(CAMERA_LIFT, 0);
            p1->setLiftState(LiftState::PREPARE);
            m_timer = 0.0f;
            setState(State::START_SIGNAL);
        }
        return;
    }
    if (!m_choiceClosed) {
        for (uint32_t p = 0; p < 2; ++p) {
            CWLPlayer* const lifter = getLifter(p);
            if (timeUp) {
                lifter->forceChoice();
            }
            if (lifter->isWeightChosen() && m_selectionShown[p]) {
                showSelection(p, false);
                if (!getLifter(1 - p)->isWeightChosen()) {
                    startWaitingMessage(p);
                }
            }
        }
        if (getLifter(0)->isWeightChosen() && getLifter(1)->isWeightChosen()) {
            showSelection(0, false);
            showSelection(1, false);
            closeChoice();
        }
        return;
    }
    if (!m_messagesDone) {
        if (bothMessagesDone()) {
            m_messagesDone = true;
            camera(CAMERA_CHOSEN, 0);
            camera(CAMERA_CHOSEN, 1);
        }
        return;
    }
    if (cameraEnded(0) && cameraEnded(1)) {
        for (uint32_t p = 0; p < 2; ++p) {
            camera(CAMERA_LIFT, p);
            getLifter(p)->setLiftState(LiftState::PREPARE);
        }
        m_timer = 0.0f;
        setState(State::START_SIGNAL);
    }
}

void CWLDirector::startWaitingMessage(const uint32_t p) {
    if (m_waitStarted[p]) {
        return;
    }
    m_waitStarted[p] = true;
    m_waitShown[p] = false;
    m_pHud->playLayer(Slot::SLOT_CAPTION, LAYER_WAITING_IN + static_cast<int32_t>(p), MODE_ONCE);
}

bool CWLDirector::bothMessagesDone() {
    // The message of a player done first turns to its loop once its entry has played.
    for (uint32_t p = 0; p < 2; ++p) {
        if (m_waitStarted[p] && !m_waitShown[p] && m_pHud->isLayerEnd(Slot::SLOT_CAPTION)) {
            m_pHud->playLayer(Slot::SLOT_CAPTION, LAYER_WAITING_LOOP + static_cast<int32_t>(p),
                              MODE_LOOP);
            m_waitShown[p] = true;
        }
    }
    const uint32_t started = (m_waitStarted[0] ? 1u : 0u) + (m_waitStarted[1] ? 1u : 0u);
    if (started == 1) {
        const uint32_t p = m_waitStarted[0] ? 0 : 1;
        m_pHud->playLayer(Slot::SLOT_CAPTION, LAYER_WAITING_ONE + static_cast<int32_t>(p),
                          MODE_ONCE);
        m_waitStarted[0] = m_waitStarted[1] = true;
        m_waitShown[0] = m_waitShown[1] = true;
        return false;
    }
    if (started == 0 || m_pHud->isLayerEnd(Slot::SLOT_CAPTION)) {
        for (uint32_t p = 0; p < 2; ++p) {
            m_waitStarted[p] = m_waitShown[p] = false;
        }
        return true;
    }
    return false;
}

void CWLDirector::updateStartSignal(float dt) {
    m_timer += dt;
    CWLPlayer* const p1 = getLifter(0);
    if (!m_startSignal) {
        // A preparation shorter than the signal's frame has already taken lifter 1 on to the
        // lift: the signal is given all the same.
        const bool prepared = p1->getLiftState() == LiftState::PREPARE
                                  ? p1->getAnimationFrame() > START_SIGNAL_FRAME
                                  : p1->getLiftState() != LiftState::BASE;
        if (!prepared) {
            return;
        }
        m_startSignal = true;
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            getLifter(p)->setAnimationRate(0.0f);
        }
        m_pHud->playLayer(Slot::SLOT_CAPTION, LAYER_START, MODE_ONCE);
        playSound(SOUND_START);
        playMusic(SOUND_BGM);
        return;
    }
    if (!m_pHud->isLayerEnd(Slot::SLOT_CAPTION)) {
        return;
    }
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        getLifter(p)->setAnimationRate(1.0f);
        startLiftDisplay(p);
    }
    setState(State::LIFT);
}

void CWLDirector::startLiftDisplay(const uint32_t p) {
    const bool battle = isBattle();
    m_pHud->playLayer(Slot::SLOT_LIFT + p, battle ? LAYER_LIFT_BATTLE : LAYER_LIFT, MODE_LOOP);
    const ZqVector2& centre = battle ? NEEDLE_CENTRE_BATTLE : NEEDLE_CENTRE;
    m_pHud->setNeedle(Slot::SLOT_LIFT + p, 0.0f, centre.x, centre.y);
    m_pHud->setLayerMode(Slot::SLOT_LIFT + p);
    m_liftShown[p] = true;
}

void CWLDirector::followLift(const uint32_t p) {
    const CWLPlayer* const lifter = getLifter(p);
    const bool battle = isBattle();
    if (!m_liftShown[p]) {
        return;
    }
    if (lifter->isFinished()) {
        for (const uint32_t s :
             {Slot::SLOT_LIFT, Slot::SLOT_FIRST_SIDE, Slot::SLOT_SECOND_SIDE, Slot::SLOT_PRESS,
              Slot::SLOT_FIRST_SIDE_MARK, Slot::SLOT_SECOND_SIDE_MARK, Slot::SLOT_PRESS_MARK}) {
            m_pHud->hideLayer(s + p);
        }
        m_liftShown[p] = m_pressShown[p] = m_firstSideShown[p] = m_secondSideShown[p] = false;
        return;
    }
    const ZqVector2& centre = battle ? NEEDLE_CENTRE_BATTLE : NEEDLE_CENTRE;
    m_pHud->setNeedle(Slot::SLOT_LIFT + p, lifter->getBalance() * NEEDLE_PER_UNIT, centre.x,
                      centre.y);
    const bool live = !lifter->isCompleted() && !lifter->isFailed();
    const bool press = live && lifter->areGaugesFull() && lifter->isMashState();
    const bool balance = lifter->isBalancePhase();
    const bool first =
        live && !press && (lifter->isMashState() || (balance && lifter->getBalanceSpeed() < 0.0f));
    const bool second =
        live && !press && (lifter->isMashState() || (balance && lifter->getBalanceSpeed() > 0.0f));
    const auto prompt = [&](const bool on, bool& shown, const uint32_t slot, const int32_t layer,
                            const uint32_t markSlot, const int32_t markLayer) {
        if (on && !shown) {
            m_pHud->playLayer(slot + p, layer, MODE_LOOP);
            m_pHud->playLayer(markSlot + p, markLayer, MODE_LOOP);
        } else if (!on && shown) {
            m_pHud->hideLayer(slot + p);
            m_pHud->hideLayer(markSlot + p);
        }
        shown = on;
    };
    prompt(press, m_pressShown[p], Slot::SLOT_PRESS, battle ? LAYER_PRESS_BATTLE : LAYER_PRESS,
           Slot::SLOT_PRESS_MARK, battle ? LAYER_PRESS_MARK_BATTLE : LAYER_PRESS_MARK);
    prompt(first, m_firstSideShown[p], Slot::SLOT_FIRST_SIDE,
           battle ? LAYER_FIRST_SIDE_BATTLE : LAYER_FIRST_SIDE, Slot::SLOT_FIRST_SIDE_MARK,
           battle ? LAYER_SIDE_MARK_BATTLE : LAYER_SIDE_MARK);
    prompt(second, m_secondSideShown[p], Slot::SLOT_SECOND_SIDE,
           battle ? LAYER_SECOND_SIDE_BATTLE : LAYER_SECOND_SIDE, Slot::SLOT_SECOND_SIDE_MARK,
           battle ? LAYER_SIDE_MARK_BATTLE : LAYER_SIDE_MARK);
}

void CWLDirector::liftLamps(const uint32_t p) const {
    const CWLPlayer* const lifter = getLifter(p);
    if (lifter->isMashState()) {
        const bool full = lifter->getGaugeA() >= GAUGE_FULL && lifter->getGaugeB() >= GAUGE_FULL;
        setLamps(p, full ? Lamps::MIDDLE : Lamps::OUTER);
    } else if (lifter->isBalancePhase() && !lifter->isFinished()) {
        setLamps(p, Lamps::OUTER);
    }
}

void CWLDirector::updateLift() {
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        liftLamps(p);
        followLift(p);
        CWLPlayer* const lifter = getLifter(p);
        if (lifter->isBalancePhase() && !m_balanceCamera[p]) {
            m_balanceCamera[p] = true;
            camera(CAMERA_BALANCE, p);
        }
    }
    CWLPlayer* const p1 = getLifter(0);
    const auto ended = [](const CWLPlayer* const l) {
        return l->getLiftState() == LiftState::LIFTING_END;
    };
    if (!isBattle()) {
        if (p1->isHeldToEnd()) {
            if (CWLScene* const scene = getLiftScene(); scene != nullptr) {
                scene->showSuccessLights(0);
            }
        }
        if (ended(p1)) {
            setLampsAll(Lamps::DARK);
            m_timer = 0.0f;
            setState(State::LIFT_RESULT);
        }
        return;
    }
    const CWLPlayer* const p2 = getLifter(1);
    if (ended(p1) != ended(p2)) {
        startWaitingMessage(ended(p1) ? 0 : 1);
    }
    if (ended(p1) && ended(p2) && bothMessagesDone()) {
        setLampsAll(Lamps::DARK);
        m_timer = 0.0f;
        setState(State::LIFT_RESULT);
    }
}

void CWLDirector::updateLiftResult(const float dt) {
    m_timer += dt;
    if (m_timer < RESULT_WAIT_MS) {
        return;
    }
    if (m_attempt == 2 && sound() != nullptr) {
        sound()->stopBgm(MUSIC_FADE_MS);
    }
    setLampsAll(Lamps::MIDDLE);
    updateRecords(false);
    sortRecords(m_records, isBattle(), m_tie);
    m_pHud->layOutScores();
    m_firstAttemptPending = false;
    if (!isBattle()) {
        playSound(SOUND_FADE_IN_RESULT);
        if (m_attempt == 2) {
            m_newRecord = CGameWork::getInstance().getEventBestValue(EVENT) <
                          m_records[getHumanPlace() - 1].weight;
        }
        if (m_newRecord) {
            m_pHud->playLayer(Slot::SLOT_NEW_RECORD, LAYER_NEW_RECORD_IN, MODE_ONCE_HIDE);
            playSound(SOUND_NEW_RECORD);
        }
        m_pHud->playLayer(Slot::SLOT_RESULT, LAYER_RESULT_IN, MODE_ONCE_HIDE);
    } else {
        playSound(SOUND_FADE_IN_RESULT_MULTI);
        m_pHud->playLayer(Slot::SLOT_RESULT, LAYER_RESULT_IN_BATTLE, MODE_ONCE_HIDE);
    }
    setState(State::RESULT_SHOWN);
}

void CWLDirector::updateResultShown() {
    if (!m_pHud->isLayerEnd(Slot::SLOT_RESULT)) {
        return;
    }
    if (!isBattle()) {
        if (m_newRecord) {
            m_pHud->playLayer(Slot::SLOT_NEW_RECORD, LAYER_NEW_RECORD_LOOP, MODE_LOOP);
        }
        m_pHud->playLayer(Slot::SLOT_RESULT, LAYER_RESULT_LOOP, MODE_LOOP);
        const ZqVector2& at = m_pHud->getRankPosition();
        m_layoutPosition[0] = at.x;
        m_layoutPosition[1] = at.y;
        m_pHud->playLayer(Slot::SLOT_RANK, LAYER_RANK, MODE_LOOP);
        // Where the human's rank number was drawn, once the panel has drawn it.
        if (at.x != 0.0f || at.y != 0.0f) {
            m_pHud->setPosition(Slot::SLOT_RANK, at.x, at.y);
        }
    } else {
        m_pHud->playLayer(Slot::SLOT_RESULT, LAYER_RESULT_LOOP_BATTLE, MODE_LOOP);
    }
    m_timer = 0.0f;
    setState(State::JUDGE);
}

void CWLDirector::updateJudge(const float dt) {
    m_timer += dt;
    const bool skipped = skip();
    if (!skipped && m_timer < (m_newRecord ? JUDGE_RECORD_MS : JUDGE_MS)) {
        return;
    }
    playSound(SOUND_FADE_OUT_RESULT);
    if (!isBattle()) {
        if (m_newRecord) {
            m_pHud->playLayer(Slot::SLOT_NEW_RECORD, LAYER_NEW_RECORD_OUT, MODE_ONCE);
        }
        m_pHud->hideLayer(Slot::SLOT_RANK);
        m_pHud->playLayer(Slot::SLOT_RESULT, LAYER_RESULT_OUT, MODE_ONCE);
    } else {
        m_pHud->playLayer(Slot::SLOT_RESULT, LAYER_RESULT_OUT_BATTLE, MODE_ONCE);
    }
    m_pHud->hideScores();
    if (m_attempt < 2) {
        if (sound() != nullptr) {
            sound()->stopBgm(MUSIC_FADE_MS);
        }
        resetAttemptFlags();
        setState(State::ATTEMPT_FADE);
        return;
    }
    if (sound() != nullptr) {
        sound()->stopSeAll(SE_FADE_MS);
    }
    if (skipped) {
        playSound(SOUND_CURSOR_OK);
    }
    judgeResult();
    setLampsAll(Lamps::DARK);
    m_timer = 0.0f;
}

void CWLDirector::judgeResult() {
    const bool battle = isBattle();
    const int32_t humanRank = getHumanPlace();
    State outcome = m_records[0].id == 0 ? State::WON : State::LOST;
    if (battle && m_tie) {
        outcome = State::DRAW;
    }
    m_outcome = static_cast<int32_t>(outcome);
    CGameWork& work = CGameWork::getInstance();
    const uint8_t won = outcome == State::WON ? 1 : 0;
    const auto weightOf = [this](const int32_t id) {
        for (const Record& r : m_records) {
            if (r.id == id) {
                return r.weight;
            }
        }
        return 0.0f;
    };
    if (battle) {
        work.storeEventResult(EVENT, 0, won, weightOf(0), 0, -1, 0);
        work.storeEventResult(EVENT, 1, outcome == State::LOST ? 1 : 0, weightOf(1), 0, -1, 0);
    } else {
        work.storeEventResult(EVENT, 0, won, weightOf(0), won, humanRank - 1, m_newRecord ? 1 : 0);
    }
    // The win effect over the winner.
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAllOn(1);
    const auto winAt = [this](const uint32_t p) {
        ZqVector3 at = getLifter(p)->getModelPosition();
        at.y = WIN_EFFECT_HEIGHT;
        return at;
    };
    if (outcome == State::WON) {
        effects->playWin(0, winAt(0), true);
    } else if (battle && outcome == State::LOST) {
        effects->playWin(1, winAt(1), true);
    }
    // The poses: a draw gives both lifters the loser's pose of the second place.
    if (!battle) {
        getLifter(0)->setResultPose(humanRank, false);
    } else if (outcome == State::DRAW) {
        for (uint32_t p = 0; p < 2; ++p) {
            getLifter(p)->setResultPose(2, true);
        }
    } else {
        getLifter(0)->setResultPose(outcome == State::WON ? 1 : 2, false);
        getLifter(1)->setResultPose(outcome == State::WON ? 2 : 1, true);
    }
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        getLifter(p)->setModelPosition(RESULT_POSITION, true);
        camera(CAMERA_RESULT, p);
    }
    const bool happy = battle ? outcome != State::DRAW : outcome == State::WON;
    playMusic(happy ? SOUND_WIN_JINGLE : SOUND_FALSE_JINGLE);
    const bool fire = battle ? outcome != State::DRAW : outcome == State::WON;
    if (fire) {
        const uint32_t winner = outcome == State::WON ? 0 : 1;
        const ZqVector3 at = getLifter(winner)->getModelPosition();
        CCommonEffectFire* const fires = CCommonEffectFire::getInstance();
        for (const float side : {-1.0f, 1.0f}) {
            CCommonEffectFire::Burst burst;
            burst.position = at;
            burst.position.x += side * FIRE_SPREAD;
            burst.position.y -= FIRE_DROP;
            burst.kind = FIRE_FIRST_KIND + getGameRandom() % FIRE_KINDS;
            burst.side = battle && isSplitScreen() && winner == 1 ? 1 : 0;
            fires->addBurst(burst);
        }
        fires->startSmoke();
    }
    setState(outcome);
}

void CWLDirector::updateOutcome(const int32_t layer, const int32_t battleLayer) {
    if (!m_pHud->isLayerEnd(Slot::SLOT_RESULT) || getLifter(0)->getLiftState() != LiftState::NONE) {
        return;
    }
    m_pHud->playLayer(Slot::SLOT_CAPTION, isBattle() ? battleLayer : layer, MODE_ONCE);
    setState(State::TICKET);
}

void CWLDirector::updateTicket() {
    if (!m_pHud->isLayerEnd(Slot::SLOT_CAPTION)) {
        return;
    }
    if (!m_ticketHandled) {
        m_ticketHandled = true;
        if (startTicketMove(isBattle() || m_records[0].id != 0)) {
            playSound(isBattle() ? SOUND_DELETE_TICKET_MULTI : SOUND_DELETE_TICKET);
        }
    }
    if (!m_pHud->isTicketMoveDone()) {
        return;
    }
    CSequenceManager::getInstance()->setNextSequence(chapterNumber(ChapterId::SELECT_GAME));
    setFinished(true);
}
