// The table tennis director's state machine: the entry actions, the switch over the state and
// the handlers, in the order a game runs through them; the rally itself is in
// CPingPangDirector_rally.cpp. A state that lasts one frame (out, intro start, round call, win
// and lose set-up) does its work in its handler, a frame after it was entered; what happens the
// moment a state is entered is its entry action.
#include "dorvanex/events/arena/tabletennis/CPingPangDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/arena/tabletennis/CPingPangHud.h"
#include "dorvanex/events/arena/tabletennis/CPingPangPlayer.h"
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

} // namespace

void CPingPangDirector::enterState(const State state) {
    switch (state) {
    case State::ROUND_CALL:
        // The introduction goes: single mode leaves the split screen for the play camera.
        if (!isBattle()) {
            if (CScene* const scene = getScene(); scene != nullptr) {
                scene->setLightDir(LIGHT_PLAY);
            }
            setSplitScreen(false);
        }
        getHud()->endIntroduction(isBattle());
        playCameras();
        break;
    case State::START_WAITING:
        EventSound::playBgm(SOUNDS[SOUND_BGM]);
        EventSound::playSe(common_sound::START);
        getHud()->showStart();
        break;
    case State::MAIN:
        getHud()->clearForRally();
        setButtonLamps(true);
        break;
    case State::GAME_END:
        getHud()->hideBanner();
        break;
    case State::TO_RESULT:
        EventSound::stopBgm(MUSIC_FADE_MS);
        EventSound::stopSeAll(MUSIC_FADE_MS);
        CGameFade::startFadeOut(FADE_MS);
        break;
    case State::WIN_LOSE_SETUP:
        enterResultStage();
        break;
    case State::WIN_LOSE_ANM:
        playWinnerCheer();
        break;
    case State::RESULT_LAYER:
        getHud()->showResult(isBattle(), player1Won());
        break;
    case State::RETURN:
        if (startTicketMove(m_gameWinnerCopy == 0)) {
            EventSound::playSe(isBattle() ? common_sound::DELETE_TICKET_MULTI
                                          : common_sound::DELETE_TICKET);
        }
        buttonLampsOff();
        break;
    case State::INTRO:
        startSplitIntro(CAMERA_INTRO_P1, CAMERA_INTRO_P2, SPLIT_ASPECT);
        getHud()->showIntroduction();
        break;
    case State::OUT:
    case State::INIT:
    case State::INTRO_START:
    case State::ROUND_CALL_WAITING:
    case State::WIN_LOSE_FADE_WAITING:
        break;
    }
}

void CPingPangDirector::updateState(const float dt) {
    switch (m_state.get()) {
    case State::OUT:
        updateOut();
        break;
    case State::INIT:
        updateInit();
        break;
    case State::INTRO_START:
        updateIntroStart();
        break;
    case State::INTRO:
        updateIntro();
        break;
    case State::ROUND_CALL:
        updateRoundCall();
        break;
    case State::ROUND_CALL_WAITING:
        updateRoundCallWaiting();
        break;
    case State::START_WAITING:
        updateStartWaiting();
        break;
    case State::MAIN:
        updateMain(dt);
        break;
    case State::GAME_END:
        updateGameEnd();
        break;
    case State::TO_RESULT:
        updateToResult();
        break;
    case State::WIN_LOSE_SETUP:
        updateWinLoseSetup();
        break;
    case State::WIN_LOSE_FADE_WAITING:
        updateWinLoseFadeWaiting();
        break;
    case State::WIN_LOSE_ANM:
        updateWinLoseAnm();
        break;
    case State::RESULT_LAYER:
        updateResultLayer();
        break;
    case State::RETURN:
        updateReturn();
        break;
    }
}

void CPingPangDirector::updateOut() {
    setButtonLamps(false);
    if (CRenderQueue* const queue = CRenderQueue::getInstance(); queue != nullptr) {
        queue->calcShadowMatrix(SHADOW_LIGHT, SHADOW_POINT, UP, false);
    }
    m_state.set(State::INIT);
}

void CPingPangDirector::updateInit() {
    if (!CGameFade::isFadeIdle()) {
        if (!CGameFade::isFadedOut()) {
            return;
        }
        CGameFade::startFadeIn(FADE_MS);
    }
    getHud()->hideAll();
    ++m_gameCounter;
    ++m_gameIndex;
    if (m_gameIndex >= NR_GAMES) {
        m_gameIndex = 0;
    }
    EventSound::playSe(common_sound::BACKGROUND_CHEER);
    setStageShown(false);
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPingPangPlayer* const p = getAthlete(i); p != nullptr) {
            p->setupForGame(static_cast<uint8_t>(i), isComputer(i));
        }
    }
    m_side = m_nextServer;
    placeForServe();
    m_state.set(State::INTRO_START);
}

// The split introduction starts as its wait is entered.
void CPingPangDirector::updateIntroStart() {
    m_state.set(State::INTRO);
}

// The introduction runs its time out, or a playing player's button skips it.
void CPingPangDirector::updateIntro() {
    if (!endsIntroduction(m_state.isTimedOut())) {
        return;
    }
    m_state.set(State::ROUND_CALL);
    getPanel()->setVisible(true);
    getPanel()->setExtraVisible(true);
}

void CPingPangDirector::updateRoundCall() {
    getHud()->showRoundCall();
    EventSound::playSe(SOUNDS[SOUND_ROUND_INTRO]);
    if (isBattle()) {
        splitViews();
    }
    playCameras();
    m_state.set(State::ROUND_CALL_WAITING);
}

// The round call stays up for its time at least.
void CPingPangDirector::updateRoundCallWaiting() {
    if (!getHud()->isBannerEnded() || !m_state.isTimedOut()) {
        return;
    }
    m_state.set(State::START_WAITING);
}

void CPingPangDirector::updateStartWaiting() {
    if (!getHud()->isBannerEnded()) {
        return;
    }
    m_state.set(State::MAIN);
}

void CPingPangDirector::updateGameEnd() {
    // The game-set banner starts on the state's first frame, the frame after the last point,
    // and plays out before the fade.
    if (m_state.isFirstFrame()) {
        getHud()->showGameSet();
    }
    if (!getHud()->isBannerEnded()) {
        return;
    }
    getHud()->hideBanner();
    m_gameWinner = getPoints(0) <= getPoints(1) ? 1 : 0;
    if (!isBattle()) {
        m_gameWinnerCopy = m_gameWinner;
    }
    m_rally = 0;
    m_state.set(State::TO_RESULT);
}

void CPingPangDirector::updateToResult() {
    if (!CGameFade::isFadedOut()) {
        return;
    }
    m_state.set(State::WIN_LOSE_SETUP);
}

// The result stage under the covered screen: the panel and the slots put away, the result
// cameras, the ball gone.
void CPingPangDirector::enterResultStage() {
    if (!isBattle()) {
        getPanel()->setVisible(false);
    }
    getHud()->showResultStage(isBattle());
    getPanel()->setExtraVisible(false);
    if (isBattle()) {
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
}

bool CPingPangDirector::player1Won() const {
    // Single mode reads its copy of the winner.
    return (isBattle() ? m_gameWinner : m_gameWinnerCopy) == 0;
}

void CPingPangDirector::updateWinLoseSetup() {
    CGameFade::startFadeIn(FADE_MS);
    buttonLampsOff();
    const bool p1Won = player1Won();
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
    CPingPangPlayer* const l = getAthlete(otherPlayer(winner));
    if (w != nullptr) {
        w->setState(getPoints(otherPlayer(winner)) == 0 ? PlayerState::PERFECT_WIN
                                                        : PlayerState::WIN);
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
    m_state.set(State::WIN_LOSE_FADE_WAITING);
}

void CPingPangDirector::updateWinLoseFadeWaiting() {
    if (!CGameFade::isFadeIdle()) {
        return;
    }
    m_state.set(State::WIN_LOSE_ANM);
}

// The jingle, and the fire bursts beside a winner who played (never beside the computer).
void CPingPangDirector::playWinnerCheer() {
    const bool p1Won = player1Won();
    if (isBattle() || p1Won) {
        EventSound::playBgm(common_sound::WIN_JINGLE);
    } else {
        EventSound::stopSeAll(SE_FADE_MS);
        EventSound::playBgm(common_sound::LOSE_JINGLE);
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
}

void CPingPangDirector::updateWinLoseAnm() {
    // A pose whose animation is missing counts as ended, so a missing file never holds the
    // game here.
    for (uint32_t i = 0; i < 2; ++i) {
        if (const CPingPangPlayer* const p = getAthlete(i); p != nullptr && !p->isActionEnded()) {
            return;
        }
    }
    m_state.set(State::RESULT_LAYER);
}

void CPingPangDirector::updateResultLayer() {
    if (!getHud()->isBannerEnded()) {
        return;
    }
    m_state.set(State::RETURN);
}

void CPingPangDirector::updateReturn() {
    if (!handOverOnceMoved([] { fadeOutSounds(SE_FADE_MS); })) {
        return;
    }
    getHud()->putAway();
    storeResults();
}

void CPingPangDirector::storeResults() const {
    const bool won = player1Won();
    const bool wins[2] = {won, !won};
    storeDuelResults(m_playMs / 1000.0f, wins);
}
