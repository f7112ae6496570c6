// The table tennis director's state handlers, in the order a game runs through them; the
// rally itself is in CPingPangDirector_rally.cpp.
#include "dorvanex/events/arena/tabletennis/CPingPangDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/events/arena/tabletennis/CPingPangHud.h"
#include "dorvanex/events/arena/tabletennis/CPingPangPlayer.h"
#include "dorvanex/events/arena/tabletennis/CPingPangScene.h"
#include "dorvanex/events/arena/tabletennis/PP_Ball.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/events/arena/tabletennis/PingPangRules.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CScene.h"

using namespace pingpang;

namespace {

using PlayerState = CPingPangPlayer::State;

// Fire bursts sit a little lower than the winner's feet.
constexpr float FIRE_DROP = 0.0f;

CSoundManager* sound() {
    return CSoundManager::getInstance();
}

} // namespace

void CPingPangDirector::updateOut() {
    setButtonLamps(false);
    if (CRenderQueue* const queue = CRenderQueue::getInstance(); queue != nullptr) {
        queue->calcShadowMatrix(SHADOW_LIGHT, SHADOW_POINT, UP, false);
    }
    setState(State::INIT);
}

void CPingPangDirector::updateInit() {
    if (!CGameFade::isFadeIdle()) {
        if (!CGameFade::isFadedOut()) {
            return;
        }
        CGameFade::startFadeIn(FADE_MS);
    }
    for (uint32_t s = 0; s < CPingPangHud::NR_SLOTS; ++s) {
        m_pLayout->hideLayer(s);
    }
    ++m_gameCounter;
    ++m_gameIndex;
    if (m_gameIndex >= 3) {
        m_gameIndex = 0;
    }
    playSound(SOUND_BACKGROUND_CHEER);
    setStageShown(false);
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPingPangPlayer* const p = getAthlete(i); p != nullptr) {
            p->setupForGame(static_cast<uint8_t>(i), isComputer(i));
        }
    }
    m_side = m_nextServer;
    placeForServe();
    setState(State::INTRO_START);
}

void CPingPangDirector::updateIntroStart() {
    startSplitIntro(CAMERA_INTRO_P1, CAMERA_INTRO_P2, SPLIT_ASPECT);
    m_introMs = 0.0f;
    m_pLayout->setPriority(SLOT_VERSUS, PRIORITY_VERSUS_INTRO);
    m_pLayout->playLayer(SLOT_FOLLOWER, LAYER_PANEL, MODE_LOOP);
    m_pLayout->playLayer(SLOT_VERSUS, LAYER_VERSUS, MODE_LOOP);
    m_pLayout->playLayer(SLOT_PROMPT, LAYER_INTRO_1, MODE_STOP);
    setState(State::INTRO);
}

void CPingPangDirector::updateIntro(const float dt) {
    if (m_pLayout->getShownLayer(SLOT_PROMPT) == LAYER_INTRO_1 &&
        m_pLayout->isLayerEnd(SLOT_PROMPT)) {
        m_pLayout->playLayer(SLOT_PROMPT, LAYER_INTRO_2, MODE_STOP);
    }
    m_introMs += dt;
    const bool skip = anyPressed();
    if (!skip && m_introMs < INTRO_MS) {
        return;
    }
    if (!isBattle()) {
        m_pLayout->hideLayer(SLOT_VERSUS);
        if (CScene* const scene = getScene(); scene != nullptr) {
            scene->setLightDir(LIGHT_PLAY);
        }
        setSplitScreen(false);
    }
    m_pLayout->playLayer(SLOT_PROMPT, LAYER_INTRO_OUT, MODE_HIDE);
    m_introMs = 0.0f;
    playCameras();
    if (skip && sound() != nullptr) {
        sound()->playSe(CURSOR_OK_SOUND);
    }
    getPanel()->setVisible(true);
    getPanel()->setExtraVisible(true);
    setState(State::ROUND_CALL);
}

void CPingPangDirector::updateRoundCall() {
    m_pLayout->setPriority(SLOT_VERSUS, PRIORITY_VERSUS);
    m_pLayout->playLayer(SLOT_BANNER, LAYER_ROUND, MODE_HIDE);
    playSound(SOUND_ROUND_INTRO);
    m_stateMs = 0.0f;
    m_pLayout->hideLayer(SLOT_FOLLOWER);
    m_pLayout->playLayer(SLOT_PANEL, LAYER_PANEL, MODE_LOOP);
    m_pLayout->playLayer(SLOT_TIME, LAYER_TIME, MODE_LOOP);
    m_pLayout->playLayer(SLOT_SCORE, LAYER_SCORE, MODE_LOOP);
    if (isBattle()) {
        splitViews();
    }
    playCameras();
    setState(State::ROUND_CALL_WAITING);
}

void CPingPangDirector::updateRoundCallWaiting(const float dt) {
    m_stateMs += dt;
    if (!m_pLayout->isLayerEnd(SLOT_BANNER) || m_stateMs < ROUND_CALL_MS) {
        return;
    }
    m_stateMs = 0.0f;
    playMusic(SOUND_BGM);
    playSound(SOUND_START);
    m_pLayout->playLayer(SLOT_BANNER, LAYER_START, MODE_HIDE);
    setState(State::START_WAITING);
}

void CPingPangDirector::updateStartWaiting() {
    if (!m_pLayout->isLayerEnd(SLOT_BANNER)) {
        return;
    }
    m_pLayout->hideLayer(SLOT_BANNER);
    m_pLayout->hideLayer(SLOT_PROMPT);
    setState(State::MAIN);
    setButtonLamps(true);
}

void CPingPangDirector::updateGameEnd() {
    if (!m_entered) {
        m_entered = true;
        m_pLayout->playLayer(SLOT_BANNER, LAYER_GAME_SET, MODE_HIDE);
    }
    if (!m_pLayout->isLayerEnd(SLOT_BANNER)) {
        return;
    }
    m_pLayout->hideLayer(SLOT_BANNER);
    m_gameWinner = getPoints(0) <= getPoints(1) ? 1 : 0;
    if (!isBattle()) {
        m_gameWinnerCopy = m_gameWinner;
    }
    m_rally = 0;
    if (sound() != nullptr) {
        sound()->stopBgm(MUSIC_FADE_MS);
        sound()->stopSeAll(MUSIC_FADE_MS);
    }
    CGameFade::startFadeOut(FADE_MS);
    setState(State::TO_RESULT);
}

void CPingPangDirector::updateToResult() {
    if (!CGameFade::isFadedOut()) {
        return;
    }
    if (!isBattle()) {
        getPanel()->setVisible(false);
    }
    for (uint32_t s = 0; s < CPingPangHud::NR_SLOTS; ++s) {
        m_pLayout->hideLayer(s);
    }
    getPanel()->setExtraVisible(false);
    if (isBattle()) {
        m_pLayout->playLayer(SLOT_VERSUS, LAYER_VERSUS, MODE_LOOP);
        splitViews();
        playSplitCameras(CAMERA_RESULT, CAMERA_RESULT_SUB, SPLIT_ASPECT);
    } else {
        setSplitScreen(false);
        selectCamera(CAMERA_RESULT);
        setCameraAspects(ASPECT, false);
    }
    if (m_pBall != nullptr) {
        m_pBall->flight().setActive(false);
        m_pBall->setTrailVisible(false);
        m_pBall->setDrawEnable(false);
    }
    setState(State::WIN_LOSE_SETUP);
}

void CPingPangDirector::updateWinLoseSetup() {
    CGameFade::startFadeIn(FADE_MS);
    buttonLampsOff();
    const bool p1Won = (isBattle() ? m_gameWinner : m_gameWinnerCopy) == 0;
    const uint32_t winner = p1Won ? 0 : 1;
    for (uint32_t i = 0; i < 2; ++i) {
        CPingPangPlayer* const p = getAthlete(i);
        if (p == nullptr) {
            continue;
        }
        p->dropRacket();
        ZqVector3 at = lanePoint(i, 1);
        at.x += i == 0 ? -POSE_STEP_BACK : POSE_STEP_BACK;
        // The turn replaces the whole local matrix, so it comes before the position.
        p->setRotationY(i == 0 ? -ZQ_HALF_PI : ZQ_HALF_PI);
        p->setModelPosition(at, true);
    }
    CPingPangPlayer* const w = getAthlete(winner);
    CPingPangPlayer* const l = getAthlete(1 - winner);
    if (w != nullptr) {
        w->setState(getPoints(1 - winner) == 0 ? PlayerState::PERFECT_WIN : PlayerState::WIN);
    }
    if (l != nullptr) {
        l->setState(PlayerState::LOSE);
    }
    CEffectManager* const effects = CEffectManager::getInstance();
    if (p1Won) {
        effects->playWin(0, WIN_EFFECT_POSITION, false);
    } else if (isBattle()) {
        effects->playWin(1, WIN_EFFECT_POSITION, false);
    }
    setState(State::WIN_LOSE_FADE_WAITING);
}

void CPingPangDirector::updateWinLoseFadeWaiting() {
    if (!CGameFade::isFadeIdle()) {
        return;
    }
    const bool p1Won = (isBattle() ? m_gameWinner : m_gameWinnerCopy) == 0;
    if (isBattle() || p1Won) {
        playMusic(SOUND_WIN_JINGLE);
    } else {
        if (sound() != nullptr) {
            sound()->stopSeAll(SE_FADE_MS);
        }
        playMusic(SOUND_LOSE_JINGLE);
    }
    if (isBattle() || p1Won) {
        const CPingPangPlayer* const w = getAthlete(p1Won ? 0 : 1);
        if (w != nullptr) {
            const ZqVector3 at = w->getModelPosition();
            CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
            for (const float side : {-1.0f, 1.0f}) {
                CCommonEffectFire::Burst burst;
                burst.position = at + FIRE_OFFSET * side;
                burst.position.y -= FIRE_DROP;
                burst.kind = FIRE_FIRST_KIND + getGameRandom() % FIRE_KINDS;
                fire->addBurst(burst);
            }
            fire->startSmoke();
        }
    }
    setState(State::WIN_LOSE_ANM);
}

void CPingPangDirector::updateWinLoseAnm() {
    // A pose whose animation is missing counts as ended, so a missing file never holds the
    // game here.
    for (uint32_t i = 0; i < 2; ++i) {
        if (const CPingPangPlayer* const p = getAthlete(i); p != nullptr && !p->isActionEnded()) {
            return;
        }
    }
    int32_t layer = 0;
    if (isBattle()) {
        layer = m_gameWinner == 0 ? LAYER_P1_WINS : LAYER_P2_WINS;
    } else {
        layer = m_gameWinnerCopy == 0 ? LAYER_YOU_WIN : LAYER_YOU_LOSE;
    }
    m_pLayout->playLayer(SLOT_BANNER, layer, MODE_HIDE);
    setState(State::RESULT_LAYER);
}

void CPingPangDirector::updateResultLayer() {
    if (!m_pLayout->isLayerEnd(SLOT_BANNER)) {
        return;
    }
    takeTicket();
    buttonLampsOff();
    setState(State::RETURN);
}

void CPingPangDirector::updateReturn() {
    if (!handOverToEventSelect(SE_FADE_MS)) {
        return;
    }
    m_pLayout->hideLayer(SLOT_PANEL);
    m_pLayout->hideLayer(SLOT_VERSUS);
    storeResults();
}

void CPingPangDirector::takeTicket() {
    if (startTicketMove(isBattle() || m_gameWinnerCopy != 0)) {
        playSound(isBattle() ? SOUND_DELETE_TICKET_MULTI : SOUND_DELETE_TICKET);
        m_ticketTaken = true;
    }
}

void CPingPangDirector::storeResults() const {
    // Single mode reads its copy of the winner.
    const int32_t winner = isBattle() ? m_gameWinner : m_gameWinnerCopy;
    const bool wins[2] = {winner == 0, winner == 1};
    storeDuelResults(m_playMs / 1000.0f, wins);
}
