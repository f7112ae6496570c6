// The 110 m race states: one handler per state, run once a frame from updateGame.
#include "dorvanex/core/flow/CSequenceManager.h"
#include "dorvanex/core/flow/ChapterId.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/events/track/hurdles/C110MHurdle.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/events/track/hurdles/C110MScene.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CEffectManager.h"

using namespace hurdles110;

namespace {

CSoundManager* sound() {
    return CSoundManager::getInstance();
}

constexpr int32_t SUCCESSOR = chapterNumber(ChapterId::SELECT_GAME);
constexpr float INTRO_SHIFT = 25.0f;
constexpr uint32_t FADE_MS = 1000;
constexpr float READY_MS = 3000.0f;
constexpr float GUN_MS = 2000.0f;
constexpr float RESULT_MS = 2000.0f;
constexpr float RESULT_RECORD_MS = 4000.0f;
constexpr float WIN_EFFECT_Y = 350.0f;
constexpr uint32_t LOOP = 0;
constexpr uint32_t ONCE_HELD = 1;
constexpr uint32_t ONCE_HIDDEN = 2;
constexpr float RUNNER_MAX_TAP_SPEED = 10.0f;

} // namespace

void C110MDirector::stateNone(float) {}

void C110MDirector::stateOut(float) {
    m_state = INIT;
}

void C110MDirector::stateInit(float) {
    m_goTimer = 0.0f;
    m_readyTimer = 0.0f;
    m_raceClock = 0.0f;
    sound()->playSe(u"SPCommonBackgroundCheer.adpcm.sound");
    getScene110M()->playCamera(C110MScene::CAMERA_START, false, -1);
    m_state = INIT_CAMERA;
}

void C110MDirector::stateIntroduction(float) {
    m_goTimer = 0.0f;
    m_readyTimer = 0.0f;
    m_raceClock = 0.0f;
    m_resultTimer = 0.0f;
    resetToMarks();
    sound()->playSe(u"SPCommonBackgroundCheer.adpcm.sound");
    setLamps(1);
    shiftRunners(INTRO_SHIFT);
    m_layout.play(4, 30, ONCE_HELD);
    m_layout.play(0, isBattle() ? 81 : 61, LOOP);
    getScene110M()->playCamera(C110MScene::CAMERA_INTRO, true, -1);
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        if (C110MPlayer* const runner = getRunner(i); runner != nullptr) {
            runner->setState(C110MPlayer::STANDING);
        }
    }
    m_markerVisible[0] = true;
    m_markerVisible[1] = isBattle();
    m_state = INTRODUCTION_CAMERA;
}

void C110MDirector::stateIntroductionCamera(float) {
    if (m_layout.isEnd(4) && getElementLayer(4) == 30) {
        m_layout.play(4, 31, LOOP);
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
        sound()->playSe(u"SPCommonCursorOK.adpcm.sound");
    }
    m_layout.play(4, 32, ONCE_HIDDEN);
    m_state = FADE;
}

void C110MDirector::stateFade(float) {
    setLamps(2);
    if (!m_fadeOutStarted) {
        m_fadeOutStarted = true;
        CGameFade::startFadeOut(FADE_MS);
    }
    if (!CGameFade::isFadedOut() || m_fadeInStarted) {
        return;
    }
    m_fadeInStarted = true;
    m_layout.hide(0);
    m_markerVisible[0] = false;
    m_markerVisible[1] = false;
    CGameFade::startFadeIn(FADE_MS);
    m_state = READY_1;
    sound()->stopSeAll(3000.0f);
    sound()->playSe(u"SPCommonBackgroundcheerSmall.adpcm.sound");
    shiftRunners(-INTRO_SHIFT);
    m_pHud->setVisible(true);
    m_pHud->setExtraVisible(!isBattle());
    m_layout.play(9, 87, LOOP);
    m_layout.setSpeed(9, 0.0f);
    m_layout.play(11, 78, LOOP);
    if (isBattle()) {
        m_layout.play(10, 87, LOOP);
        m_layout.setSpeed(10, 0.0f);
        m_layout.play(12, 78, LOOP);
        m_layout.play(3, 54, ONCE_HELD);
    }
    startRaceCamera();
}

void C110MDirector::startRaceCamera() {
    getScene110M()->playRaceCamera();
}

void C110MDirector::stateReady1(float) {
    m_layout.time(0)->setVisible(true);
    if (isBattle()) {
        m_layout.time(1)->setVisible(true);
        setViewport(0, 0.0f, 0.0f, 512.0f, 768.0f);
        setViewport(1, 512.0f, 0.0f, 512.0f, 768.0f);
        setSplitScreen(true);
        getRunner(1)->setState(C110MPlayer::MARKS);
    } else {
        m_layout.time(2)->setVisible(true);
        for (uint32_t i = 1; i < getNrRunners(); ++i) {
            getRunner(i)->setState(C110MPlayer::MARKS);
        }
    }
    getRunner(0)->setState(C110MPlayer::MARKS);
    m_state = READY_1_WAITING;
}

void C110MDirector::stateReady1Waiting(const float dt) {
    m_readyTimer += dt;
    if (m_readyTimer > READY_MS) {
        m_readyTimer = 0.0f;
        m_state = READY_2;
    }
}

void C110MDirector::stateReady2(float) {
    m_layout.play(1, 33, ONCE_HIDDEN);
    setLamps(0);
    sound()->playSe(u"SPHurdleReady.adpcm.sound");
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        getRunner(i)->setState(C110MPlayer::SET);
    }
    m_state = GO;
}

void C110MDirector::stateGo(const float dt) {
    m_goTimer += dt;
    if (m_goTimer > GUN_MS) {
        startRaceCamera();
        fireGun();
    }
}

void C110MDirector::fireGun() {
    m_layout.play(1, 41, ONCE_HIDDEN);
    sound()->playBgm(u"SPhurdleBGM.adpcm.sound");
    sound()->playSe(u"SPCommonBackgroundCheer.adpcm.sound");
    sound()->playSe(u"SPCommonStartGun.adpcm.sound");
    m_layout.setSpeed(9, 1.0f);
    if (isBattle()) {
        m_layout.setSpeed(10, 1.0f);
    }
    m_state = MAIN;
}

void C110MDirector::updatePrompts(const uint32_t player) {
    const C110MPlayer* const runner = getRunner(player);
    if (runner == nullptr) {
        return;
    }
    const uint32_t e = 4 + player;
    const float r = runner->getHurdleRatio();
    const bool inWindow = r >= 1.0f && r < 3.0f;
    if (!inWindow) {
        m_promptLatch[player] = false;
    }
    const bool tap =
        (!inWindow && runner->getSpeed() <= RUNNER_MAX_TAP_SPEED) || m_promptLatch[player];
    const bool jump = inWindow && !m_promptLatch[player];
    const uint32_t tapLayer = isBattle() ? 6 + player : 8;
    const uint32_t jumpLayer = isBattle() ? 43 + player : 45;
    if (jump) {
        if (!m_jumpPrompt[player]) {
            m_layout.play(e, jumpLayer, LOOP);
        }
        m_jumpPrompt[player] = true;
        m_tapPrompt[player] = false;
    } else if (tap) {
        if (!m_tapPrompt[player]) {
            m_layout.play(e, tapLayer, LOOP);
        }
        m_tapPrompt[player] = true;
        m_jumpPrompt[player] = false;
    } else {
        if (m_tapPrompt[player] || m_jumpPrompt[player]) {
            m_layout.hide(e);
        }
        m_tapPrompt[player] = false;
        m_jumpPrompt[player] = false;
    }
}

void C110MDirector::updateOvertaking() {
    const C110MPlayer* const p1 = getRunner(0);
    int32_t word = 4;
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
    if (word < m_placeWord && !sound()->isPlayingSe(u"SPCommonCheerBig.adpcm.sound")) {
        sound()->playSe(u"SPCommonCheerBig.adpcm.sound");
    }
    m_placeWord = word;
}

void C110MDirector::updateKnockedHurdles() {
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        const C110MPlayer* const runner = getRunner(p);
        if (runner == nullptr || runner->getState() != C110MPlayer::JUMP_COMMANDED) {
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
        sound()->playSe(u"SPhurdlehundleDown.adpcm.sound");
    }
}

void C110MDirector::stateMain(const float dt) {
    m_raceClock += dt;
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        const C110MPlayer* const runner = getRunner(p);
        const float range = MAX_SPEED - MIN_SPEED;
        const float value = (runner->getSpeed() - MIN_SPEED) / range;
        m_pHud->setGauge(value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value), p);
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
        allStopped = allStopped && getRunner(i)->getState() == C110MPlayer::STOPPED;
    }
    if (allRecorded && !isBattle()) {
        getScene110M()->updateSeeThrough(false);
    }
    for (uint32_t p = 0; p < players; ++p) {
        if (getRunner(p)->isFinished()) {
            m_layout.hide(4 + p);
            m_layout.setSpeed(9 + p, 0.0f);
        }
    }
    if (allRecorded && allStopped) {
        m_state = END;
    }
}

void C110MDirector::stateFoulOne(float) {
    if (!isBattle()) {
        if (!getRunner(0)->isAnimationEnd()) {
            return;
        }
        resetToMarks();
        m_state = READY_1;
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
    m_state = READY_1;
    p1->resetDistance();
    p2->resetDistance();
    if (m_pBystander != nullptr) {
        m_pBystander->clearCrash();
    }
    m_pBystander = nullptr;
}

void C110MDirector::stateEnd(float) {
    m_hurdleDownPlayed = false;
    m_layout.hide(9);
    m_layout.hide(11);
    m_layout.hide(10);
    m_layout.hide(12);
    m_timeVisible = false;
    sound()->stopBgm(2000.0f);
    if (!isBattle()) {
        sound()->playSe(u"SPCommonFadeInResult.adpcm.sound");
        const float best = CGameWork::getInstance().getEventBestValue(EVENT);
        m_newRecord =
            static_cast<int32_t>(getTime(0) * 100.0f) < static_cast<int32_t>(best * 100.0f);
        if (m_newRecord) {
            m_layout.play(7, 9, ONCE_HELD);
            sound()->playSe(u"SPCommonNewRecord.adpcm.sound");
        }
        m_layout.play(6, 16, ONCE_HELD);
        for (uint32_t n = 0; n < NR_ROWS; ++n) {
            m_layout.resultRow(n)->setVisible(true);
            m_layout.resultRow(n)->setValue(getFinisherTime(n));
        }
    } else {
        sound()->playSe(u"SPCommonFadeInResultMulti.adpcm.sound");
        if (getTime(0) == getTime(1)) {
            m_draw = true;
            // The draw lists runner 0 first, runner 1 second.
            const float t = getTime(0);
            m_finishOrder.clear();
            m_finishOrder.emplace(t, 0);
            m_finishOrder.emplace(t, 1);
        }
        for (uint32_t n = 0; n < 2; ++n) {
            m_layout.resultRow(n)->setVisible(true);
            m_layout.resultRow(n)->setValue(getFinisherTime(n));
        }
        m_layout.play(6, 17, ONCE_HELD);
    }
    setLamps(1);
    m_state = END_WAITING;
}

void C110MDirector::stateEndWaiting(float) {
    if (!m_layout.isEnd(6)) {
        return;
    }
    if (!isBattle()) {
        if (m_newRecord) {
            m_layout.play(7, 10, ONCE_HELD);
        }
        m_layout.play(6, 21, LOOP);
        m_layout.play(8, 28, LOOP);
        m_layout.move(8, m_placeX, m_placeY);
    } else {
        m_layout.play(6, 22, LOOP);
    }
    m_state = RESULT;
}

void C110MDirector::poseResults() {
    C110MPlayer* const p1 = getRunner(0);
    C110MPlayer* const p2 = isBattle() ? getRunner(1) : nullptr;
    if (m_state == WIN) {
        if (p2 == nullptr) {
            p1->setResultPose(2);
        } else {
            p1->setResultPose(3);
            p2->setResultPose(3);
            p2->setLoser();
        }
        p1->setWinner();
    } else if (m_state == LOSE) {
        if (p2 == nullptr) {
            p1->setResultPose(getPlace(0) - 1);
        } else {
            p1->setResultPose(3);
            p2->setResultPose(3);
            p2->setWinner();
        }
        p1->setLoser();
    } else {
        p1->setResultPose(1);
        p2->setResultPose(1);
        p1->setLoser();
        p2->setLoser();
    }
}

void C110MDirector::takeResult() {
    sound()->stopSeAll(2000.0f);
    if (!isBattle()) {
        m_pHud->setExtraVisible(false);
    }
    m_layout.hide(8);
    if (!isBattle()) {
        if (m_newRecord) {
            m_layout.play(7, 12, ONCE_HELD);
        }
        m_layout.play(6, 25, ONCE_HIDDEN);
        for (uint32_t i = 1; i < getNrRunners(); ++i) {
            getRunner(i)->setVisible(false);
        }
        for (uint32_t i = 0; i < CTrackLayout::NR_RESULT_ROWS; ++i) {
            m_layout.resultRow(i)->setVisible(false);
        }
    } else {
        m_layout.resultRow(0)->setVisible(false);
        m_layout.resultRow(1)->setVisible(false);
        m_layout.play(6, 26, ONCE_HIDDEN);
    }
    sound()->playSe(u"SPCommonFadeOutResult.adpcm.sound");
    m_state = getFinisher(0) == 0 ? WIN : LOSE;
    if (isBattle() && m_draw) {
        m_state = DRAW;
    }
    poseResults();
    storeResult();
    const bool win = m_state == WIN;
    if ((!isBattle() && win) || (isBattle() && !m_draw)) {
        sound()->playBgm(u"SPCommonWinJingle.adpcm.sound");
    } else {
        sound()->playBgm(u"SPCommonFalseJingle.adpcm.sound");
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
    setLamps(3);
}

void C110MDirector::stateResult(const float dt) {
    m_resultTimer += dt;
    const bool pressed = isDecisionPressed();
    if (pressed && !m_decisionSounded) {
        m_decisionSounded = true;
        sound()->playSe(u"SPCommonCursorOK.adpcm.sound");
    }
    const float limit = m_newRecord ? RESULT_RECORD_MS : RESULT_MS;
    if (pressed || m_resultTimer >= limit) {
        takeResult();
    }
}

void C110MDirector::statePose(float) {
    if (!m_layout.isEnd(6)) {
        return;
    }
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        if (!getRunner(p)->isPoseDone()) {
            return;
        }
    }
    uint32_t caption = 0;
    if (m_state == WIN) {
        caption = isBattle() ? 71 : 68;
    } else if (m_state == LOSE) {
        caption = isBattle() ? 72 : 28;
    } else {
        caption = 11;
    }
    m_layout.play(1, caption, ONCE_HIDDEN);
    m_state = TICKET;
}

void C110MDirector::stateTicket(float) {
    if (!m_layout.isEnd(1)) {
        return;
    }
    if (!m_ticketHandled) {
        m_ticketHandled = true;
        const bool demo = CGameWork::getInstance().isDemo();
        // The attract demo plays without tickets; a single-mode winner keeps the ticket.
        if (!demo && isBattle()) {
            sound()->playSe(u"SPCommonDeleteTicketMulti.adpcm.sound");
            m_pHud->startTicketMove(true);
        } else if (!demo && getPlace(0) != 1) {
            sound()->playSe(u"SPCommonDeleteTicket.adpcm.sound");
            m_pHud->startTicketMove(true);
        }
    }
    if (!m_pHud->isTicketMoveDone()) {
        return;
    }
    CSequenceManager::getInstance()->setNextSequence(SUCCESSOR);
    sound()->stopSeAll(200.0f);
    setFinished(true);
}
