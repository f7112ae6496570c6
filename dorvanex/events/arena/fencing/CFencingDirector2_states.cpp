// The fencing director's state machine: what a state does as it is entered, the dispatch of
// the frame to its state, and the handlers, in the order the bout runs through them.
#include "dorvanex/events/arena/fencing/CFencingDirector2.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/arena/fencing/CFencingHud.h"
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"
#include "dorvanex/events/arena/fencing/CSceneFencing.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CScene.h"

using namespace fencing;

namespace {

using Sign = CFencingHud::Sign;

} // namespace

void CFencingDirector2::enterState(const State s) {
    switch (s) {
    case State::INIT:
        // The hall and the fencers at their marks, each in its half under its own camera from
        // the first frame: the hall's sweep framed both fencers small at one side of the screen.
        EventSound::playSe(common_sound::BACKGROUND_CHEER);
        if (CScene* const scene = getScene(); scene != nullptr) {
            scene->setObjectDrawEnable(CSceneFencing::OBJECT_STADIUM, true);
            scene->setObjectDrawEnable(CSceneFencing::OBJECT_CROWD, true);
        }
        for (uint32_t i = 0; i < 2; ++i) {
            if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
                f->setVisible(true);
                f->toStart();
                f->setState(FencerState::SALUTE_STANCE);
            }
        }
        showIntroductionViews();
        getPanel()->setVisible(true);
        if (!isBattle()) {
            getPanel()->setExtraVisible(true);
        }
        break;
    case State::INTRODUCE_WAITING:
        startIntroduction();
        break;
    case State::SALUTE_WAITING:
        startSalute();
        break;
    case State::START_WAITING:
        for (uint32_t i = 0; i < 2; ++i) {
            if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
                f->setState(FencerState::START);
            }
        }
        break;
    case State::MAIN:
        getHud()->showSign(Sign::START);
        EventSound::playSe(common_sound::START);
        for (uint32_t i = 0; i < 2; ++i) {
            if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
                f->setControlEnabled(true);
            }
        }
        break;
    case State::WIN_LOSE:
        toMarks();
        resultCameras();
        m_result = decideResult(getPoints(0), getPoints(1));
        getHud()->hideClock();
        break;
    case State::WIN_LOSE_WAITING:
        showVerdict();
        break;
    default:
        break;
    }
}

void CFencingDirector2::updateGame(const float dt) {
    switch (m_state.get()) {
    case State::OUT:
        updateOut();
        break;
    case State::INIT:
        updateInit();
        break;
    case State::INIT_WAITING:
        break;
    case State::INTRODUCE:
        updateIntroduce();
        break;
    case State::INTRODUCE_WAITING:
        updateIntroduceWaiting();
        break;
    case State::SALUTE:
        updateSalute();
        break;
    case State::SALUTE_WAITING:
        updateSaluteWaiting();
        break;
    case State::SALUTE_TO_BASE:
        updateSaluteToBase();
        break;
    case State::START_WAITING:
        updateStartWaiting();
        break;
    case State::READY:
        updateReady();
        break;
    case State::MAIN:
        updateMain(dt);
        break;
    case State::GAME_OVER_WAITING:
        updateGameOverWaiting();
        break;
    case State::PART_END:
        updatePartEnd();
        break;
    case State::RESULT:
        updateResult();
        break;
    case State::WIN_LOSE:
        updateWinLose();
        break;
    case State::WIN_LOSE_WAITING:
        updateWinLoseWaiting();
        break;
    case State::END:
        updateEnd();
        break;
    }
    if (isCameraFollowing(m_state.get()) && !m_developerCamera) {
        followCamera();
    }
    passFrame();
    CGameDirector::updateGame(dt);
}

void CFencingDirector2::passFrame() {
    const CPlayerFencing2::Frame frame{getButtons(), isPaused()};
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setFrame(frame);
        }
    }
}

// The split introduction: each fencer in its half under its own camera.
void CFencingDirector2::showIntroductionViews() {
    splitViews();
    selectCamera(CAMERA_INTRO_P1);
    CCameraManager::getInstance()->setSubCamera(static_cast<uint32_t>(CAMERA_INTRO_P2));
    introCameras();
}

// The introduction's wait: the cameras turn from where they stand, the guide shows, the
// players' markers come up.
void CFencingDirector2::startIntroduction() {
    getHud()->showGuide();
    for (uint32_t i = 0; i < (isBattle() ? 2u : 1u); ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setMarkerVisible(true);
        }
    }
}

// The bout's clock full, the fixed camera on the piste, the salute (the clock and the banner
// changed as the split went off).
void CFencingDirector2::startSalute() {
    m_clock.ms = BOUT_MS;
    selectCamera(CAMERA_BOUT);
    if (CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
        camera != nullptr) {
        camera->lookAt(CAMERA_EYE, CAMERA_TARGET, UP);
        camera->setPerspectiveFov(FOV, ASPECT, NEAR, FAR);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setState(FencerState::SALUTE);
        }
    }
}

// The poses, the sign, the jingle, the win effects and the winner's fires.
void CFencingDirector2::showVerdict() {
    CPlayerFencing2* const fencers[2] = {getFencer(0), getFencer(1)};
    if (fencers[0] == nullptr || fencers[1] == nullptr) {
        return;
    }
    for (CPlayerFencing2* const f : fencers) {
        f->setFoilVisible(false);
    }
    if (!isBattle()) {
        fencers[1]->setVisible(false);
    }
    EventSound::stopSeAll(SE_FADE_MS);
    const auto winnerPoses = [&fencers](const uint32_t winner) {
        fencers[winner]->setState(FencerState::WIN);
        fencers[winner]->playFaceSequence(FACE_HAPPY, false);
        fencers[otherPlayer(winner)]->setState(FencerState::LOSE);
        fencers[otherPlayer(winner)]->playFaceSequence(FACE_SAD, false);
    };
    Sign sign = Sign::YOU_LOSE;
    bool winJingle = false;
    if (!isBattle()) {
        getPanel()->setExtraVisible(false);
        m_win = m_result == RESULT_P1;
        winnerPoses(m_win ? 0 : 1);
        sign = m_win ? Sign::YOU_WIN : Sign::YOU_LOSE;
        winJingle = m_win;
        getHud()->hideOpponentPlate();
    } else {
        getHud()->showBanner();
        m_win = m_result == RESULT_P1;
        if (m_result == RESULT_DRAW) {
            for (CPlayerFencing2* const f : fencers) {
                f->setState(FencerState::DRAW);
                f->playFaceSequence(FACE_SAD, false);
            }
            sign = Sign::DRAW;
        } else {
            winnerPoses(m_win ? 0 : 1);
            sign = m_win ? Sign::P1_WINS : Sign::P2_WINS;
            winJingle = true;
        }
    }
    getHud()->showSign(sign);
    EventSound::playBgm(winJingle ? common_sound::WIN_JINGLE : common_sound::LOSE_JINGLE);
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAllOn(1);
    for (uint32_t i = 0; i < 2; ++i) {
        const bool won = i == 0 ? m_result == RESULT_P1 : m_result == RESULT_P2 && isBattle();
        if (won) {
            ZqVector3 at = fencers[i]->getModelPosition();
            at.y = WIN_EFFECT_HEIGHT;
            effects->playWin(i, at, true);
        }
    }
    const bool noFire =
        (isBattle() && m_result == RESULT_DRAW) || (!isBattle() && m_result != RESULT_P1);
    if (!noFire) {
        const uint32_t winner = m_result == RESULT_P1 ? 0 : 1;
        CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
        // Two fires of their own kinds at the winner's feet, the second turned the other way.
        for (const float turn : {0.0f, FIRE_TURN}) {
            CCommonEffectFire::Burst burst;
            burst.position = fencers[winner]->getModelPosition();
            burst.position.y -= FIRE_DROP;
            burst.kind = FIRE_FIRST_KIND + getGameRandom() % FIRE_KINDS;
            burst.turnY = turn;
            fire->addBurst(burst);
        }
        fire->startSmoke();
    }
}

// The director starts out: its first frame enters INIT, which shows the hall and the fencers,
// and runs it at once.
void CFencingDirector2::updateOut() {
    m_state.set(State::INIT);
    updateInit();
}

// Waits for the intro panel to end, the intro cameras turning from the opening's first frame
// on, as they go on turning through the introduction.
void CFencingDirector2::updateInit() {
    if (!getHud()->isIntroductionEnded()) {
        turnIntroCameras();
        return;
    }
    getHud()->endIntroduction();
    m_state.set(State::INTRODUCE);
}

// The bout's one-frame states (the introduction, the salute, the blend to the base stance, the
// start, the result and the verdict) pass on at their frame; the state they lead to acts as it
// is entered.
void CFencingDirector2::updateIntroduce() {
    m_state.set(State::INTRODUCE_WAITING);
}

// Until its time is up or a button skips it (a button pressed as time runs out sounds no
// cursor).
void CFencingDirector2::updateIntroduceWaiting() {
    const bool skipped = !m_state.isTimedOut() && anyPressed();
    if (skipped) {
        EventSound::playSe(common_sound::CURSOR_OK);
    }
    if (skipped || m_state.isTimedOut()) {
        getHud()->closeIntroduction();
        for (uint32_t i = 0; i < 2; ++i) {
            if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
                f->setMarkerVisible(false);
            }
        }
        selectCamera(CAMERA_BOUT);
        setSplitScreen(false);
        // The whole screen's heads-up comes with it: "VS" between the halves goes and the clock
        // stands from this frame on, not one frame later as the salute begins.
        getHud()->hideBanner();
        getHud()->showClock();
        m_state.set(State::SALUTE);
        return;
    }
    turnIntroCameras();
}

void CFencingDirector2::updateSalute() {
    m_state.set(State::SALUTE_WAITING);
}

void CFencingDirector2::updateSaluteWaiting() {
    if (bothActionsEnded()) {
        m_state.set(State::SALUTE_TO_BASE);
    }
}

void CFencingDirector2::updateSaluteToBase() {
    m_state.set(State::START_WAITING);
}

void CFencingDirector2::updateStartWaiting() {
    if (!bothActionsEnded()) {
        return;
    }
    EventSound::playBgm(SOUNDS[SOUND_BGM]);
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setState(FencerState::EN_GARDE);
        }
    }
    m_state.set(State::READY);
}

void CFencingDirector2::updateReady() {
    m_state.set(State::MAIN);
}

void CFencingDirector2::updateMain(const float dt) {
    if (!isPaused()) {
        m_clock.ms -= dt;
        if (m_clock.ms <= 0.0f) {
            m_timeUpFlag = true;
        }
    }
    // A fencer off its end of the piste: both go back to the marks under a fade, the clock
    // still meanwhile.
    for (uint32_t i = 0; i < 2; ++i) {
        const CPlayerFencing2* const f = getFencer(i);
        if (f != nullptr && f->isOffPiste() && !isPaused() && !isBoutEnded()) {
            CGameFade::startFadeOut(FADE_MS);
            setPaused(true);
            break;
        }
    }
    if (CGameFade::isFadedOut()) {
        toMarks();
        for (uint32_t i = 0; i < 2; ++i) {
            if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
                f->setState(FencerState::EN_GARDE);
            }
        }
        CGameFade::startFadeIn(FADE_MS);
    }
    if (CGameFade::isFadeIdle()) {
        setPaused(false);
    }
    if (isBoutEnded()) {
        m_elapsedSeconds = static_cast<int32_t>(BOUT_MS - m_clock.ms) / 1000;
        for (uint32_t i = 0; i < 2; ++i) {
            if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
                f->setControlEnabled(false);
            }
        }
        EventSound::stopBgm(MUSIC_FADE_MS);
        getHud()->showSign(m_timeUpFlag ? Sign::TIME_UP : Sign::GAME_SET);
        m_timeUpFlag = false;
        m_state.set(State::GAME_OVER_WAITING);
    }
    crowdFlash(dt);
    developerCameraKey();
}

void CFencingDirector2::updateGameOverWaiting() {
    if (!getHud()->isSignEnded()) {
        return;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->stopAllEffects();
        }
    }
    CGameFade::startFadeOut(FADE_MS);
    m_state.set(State::PART_END);
}

void CFencingDirector2::updatePartEnd() {
    if (!CGameFade::isFadedOut()) {
        return;
    }
    CGameFade::clear();
    m_state.set(State::RESULT);
}

void CFencingDirector2::updateResult() {
    m_state.set(State::WIN_LOSE);
}

void CFencingDirector2::updateWinLose() {
    m_state.set(State::WIN_LOSE_WAITING);
}

void CFencingDirector2::updateWinLoseWaiting() {
    const CPlayerFencing2* const p1 = getFencer(0);
    if (p1 != nullptr && !p1->isActionEnded()) {
        return;
    }
    storeResult();
    m_state.set(State::END);
}

void CFencingDirector2::updateEnd() {
    if (!m_state.isTimedOut()) {
        return;
    }
    EventSound::stopBgm(MUSIC_FADE_MS);
    EventSound::stopSeAll(SE_FADE_MS);
    getPanel()->setVisible(false);
    getPanel()->setExtraVisible(false);
    CCommonEffectFire::getInstance()->reset();
    handOver();
}

// The value is the bout's whole seconds used; lower is better. In single mode a lost bout
// takes the ticket here; in battle mode the ticket is always taken.
void CFencingDirector2::storeResult() {
    const auto value = static_cast<float>(m_elapsedSeconds);
    // Player 2 wins what player 1 does not, except a draw, which stores no winner: the bout
    // shows "DRAW", and its record must not say player 2 won it.
    const bool draw = m_result == RESULT_DRAW;
    const bool wins[2] = {m_win, !m_win && !draw};
    if (!isBattle()) {
        if (startTicketMove(m_win)) {
            EventSound::playSe(common_sound::DELETE_TICKET);
        }
        storeDuelResults(value, wins);
        return;
    }
    storeDuelResults(value, wins);
    if (startTicketMove(false)) {
        EventSound::playSe(common_sound::DELETE_TICKET_MULTI);
    }
}
