// The fencing director's state handlers, in the order the bout runs through them.
#include "dorvanex/events/arena/fencing/CFencingDirector2.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/events/arena/fencing/CFencingHud.h"
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"
#include "dorvanex/events/arena/fencing/CSceneFencing.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CScene.h"

using namespace fencing;

namespace {

using FencerState = CPlayerFencing2::State;
using Layouts = CFencingHud;

CSoundManager* sound() {
    return CSoundManager::getInstance();
}

// The HUD's layer hidden in single mode at the result (the computer's panel).
constexpr uint32_t HUD_LAYER_OPPONENT = 1;

} // namespace

void CFencingDirector2::updateOut() {
    if (CScene* const scene = getScene(); scene != nullptr) {
        scene->setObjectDrawEnable(CSceneFencing::OBJECT_STADIUM, false);
        scene->setObjectDrawEnable(CSceneFencing::OBJECT_CROWD, false);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setVisible(false);
        }
    }
    setState(State::INIT);
}

void CFencingDirector2::updateInit() {
    // The set-up runs once; the state then waits for the intro panel to end.
    if (m_previousState != State::INIT) {
        m_previousState = State::INIT;
        playSound(SOUND_BACKGROUND_CHEER);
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
        selectCamera(CAMERA_SWEEP);
        getPanel()->setVisible(true);
        if (!isBattle()) {
            getPanel()->setExtraVisible(true);
        }
    }
    if (!m_pLayouts->isLayerEnd(Layouts::INTRO)) {
        return;
    }
    m_pLayouts->playLayer(Layouts::BANNER, LAYER_BANNER, MODE_LOOP);
    m_pLayouts->hideLayer(Layouts::INTRO);
    setState(State::INTRODUCE);
}

void CFencingDirector2::updateIntroduce() {
    splitViews();
    selectCamera(CAMERA_INTRO_P1);
    CCameraManager::getInstance()->setSubCamera(static_cast<uint32_t>(CAMERA_INTRO_P2));
    introCameras();
    m_pLayouts->playLayer(Layouts::PROMPT, LAYER_GUIDE_IN, MODE_ONCE);
    for (uint32_t i = 0; i < (isBattle() ? 2u : 1u); ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setMarkerVisible(true);
        }
    }
    m_introMs = 0.0f;
    setState(State::INTRODUCE_WAITING);
}

void CFencingDirector2::updateIntroduceWaiting(const float dt) {
    if (m_pLayouts->getShownLayer(Layouts::PROMPT) == LAYER_GUIDE_IN &&
        m_pLayouts->isLayerEnd(Layouts::PROMPT)) {
        m_pLayouts->playLayer(Layouts::PROMPT, LAYER_GUIDE_LOOP, MODE_LOOP);
    }
    m_introMs += dt;
    if (m_introMs >= INTRO_MS || isStartPressed()) {
        m_pLayouts->playLayer(Layouts::PROMPT, LAYER_GUIDE_OUT, MODE_HIDE);
        for (uint32_t i = 0; i < 2; ++i) {
            if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
                f->setMarkerVisible(false);
            }
        }
        m_introMs = 0.0f;
        selectCamera(CAMERA_BOUT);
        setSplitScreen(false);
        setState(State::SALUTE);
        return;
    }
    turnIntroCameras();
}

void CFencingDirector2::updateSalute() {
    m_boutClock = BOUT_MS;
    m_pLayouts->hideLayer(Layouts::BANNER);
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
    m_pLayouts->playLayer(Layouts::PANEL, LAYER_CLOCK, MODE_LOOP);
    setState(State::SALUTE_WAITING);
}

void CFencingDirector2::updateSaluteWaiting() {
    if (bothActionsEnded()) {
        setState(State::SALUTE_TO_BASE);
    }
}

void CFencingDirector2::updateSaluteToBase() {
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setState(FencerState::START);
        }
    }
    setState(State::START_WAITING);
}

void CFencingDirector2::updateStartWaiting() {
    if (!bothActionsEnded()) {
        return;
    }
    if (sound() != nullptr) {
        sound()->playBgm(SOUNDS[SOUND_BGM]);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setState(FencerState::EN_GARDE);
        }
    }
    setState(State::READY);
}

void CFencingDirector2::updateReady() {
    m_pLayouts->playLayer(Layouts::SIGNS, LAYER_START, MODE_HIDE);
    playSound(SOUND_START);
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->setControlEnabled(true);
        }
    }
    setState(State::MAIN);
}

void CFencingDirector2::updateMain(const float dt) {
    if (!isPaused()) {
        m_boutClock -= dt;
        if (m_boutClock <= 0.0f) {
            m_timeUpFlag = true;
        }
    }
    // A fencer off its end of the piste: both go back to the marks under a fade, the clock
    // still meanwhile.
    for (uint32_t i = 0; i < 2; ++i) {
        const CPlayerFencing2* const f = getFencer(i);
        if (f != nullptr && f->isOffPiste() && !isPaused() && !isBoutOver()) {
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
    if (isBoutOver()) {
        m_elapsedSeconds = static_cast<int32_t>(BOUT_MS - m_boutClock) / 1000;
        for (uint32_t i = 0; i < 2; ++i) {
            if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
                f->setControlEnabled(false);
            }
        }
        if (sound() != nullptr) {
            sound()->stopBgm(MUSIC_FADE_MS);
        }
        m_pLayouts->playLayer(Layouts::SIGNS, m_timeUpFlag ? LAYER_TIME : LAYER_GAME_SET,
                              MODE_HIDE);
        m_timeUpFlag = false;
        setState(State::GAME_OVER_WAITING);
    }
    crowdFlash(dt);
    developerCameraKey();
}

void CFencingDirector2::updateGameOverWaiting() {
    if (!m_pLayouts->isLayerEnd(Layouts::SIGNS)) {
        return;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        if (CPlayerFencing2* const f = getFencer(i); f != nullptr) {
            f->stopAllEffects();
        }
    }
    CGameFade::startFadeOut(FADE_MS);
    setState(State::PART_END);
}

void CFencingDirector2::updatePartEnd() {
    if (!CGameFade::isFadedOut()) {
        return;
    }
    CGameFade::clear();
    setState(State::RESULT);
}

void CFencingDirector2::updateResult() {
    toMarks();
    resultCameras();
    m_result = decideResult(getPoints(0), getPoints(1));
    m_pLayouts->hideLayer(Layouts::PANEL);
    setState(State::WIN_LOSE);
}

void CFencingDirector2::updateWinLose() {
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
    if (sound() != nullptr) {
        sound()->stopSeAll(SE_FADE_MS);
    }
    const auto winnerPoses = [&fencers](const uint32_t winner) {
        fencers[winner]->setState(FencerState::WIN);
        fencers[winner]->playFaceSequence(FACE_HAPPY, false);
        fencers[1 - winner]->setState(FencerState::LOSE);
        fencers[1 - winner]->playFaceSequence(FACE_SAD, false);
    };
    int32_t sign = LAYER_YOU_LOSE;
    bool winJingle = false;
    if (!isBattle()) {
        getPanel()->setExtraVisible(false);
        m_win = m_result == RESULT_P1;
        winnerPoses(m_win ? 0 : 1);
        sign = m_win ? LAYER_YOU_WIN : LAYER_YOU_LOSE;
        winJingle = m_win;
        getPanel()->hideLayer(HUD_LAYER_OPPONENT);
    } else {
        m_pLayouts->playLayer(Layouts::BANNER, LAYER_BANNER, MODE_LOOP);
        m_win = m_result == RESULT_P1;
        if (m_result == RESULT_DRAW) {
            for (CPlayerFencing2* const f : fencers) {
                f->setState(FencerState::DRAW);
                f->playFaceSequence(FACE_SAD, false);
            }
            sign = LAYER_DRAW;
        } else {
            winnerPoses(m_win ? 0 : 1);
            sign = m_win ? LAYER_P1_WINS : LAYER_P2_WINS;
            winJingle = true;
        }
    }
    m_pLayouts->playLayer(Layouts::SIGNS, sign, MODE_ONCE);
    if (sound() != nullptr) {
        sound()->playBgm(SOUNDS[winJingle ? SOUND_WIN_JINGLE : SOUND_LOSE_JINGLE]);
    }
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
    setState(State::WIN_LOSE_WAITING);
}

void CFencingDirector2::updateWinLoseWaiting() {
    const CPlayerFencing2* const p1 = getFencer(0);
    if (p1 != nullptr && !p1->isActionEnded()) {
        return;
    }
    storeResult();
    setState(State::END);
}

void CFencingDirector2::updateReturn() {
    if (!CGameFade::isFadedOut()) {
        return;
    }
    CCommonEffectFire::getInstance()->reset();
    CSequenceManager::getInstance()->setNextSequence(chapterNumber(ChapterId::SELECT_GAME));
    setFinished(true);
    takeTicketAtReturn();
    storeResult();
}

void CFencingDirector2::updateEnd(const float dt) {
    m_endMs += dt;
    if (m_endMs < END_MS) {
        return;
    }
    if (sound() != nullptr) {
        sound()->stopBgm(MUSIC_FADE_MS);
        sound()->stopSeAll(SE_FADE_MS);
    }
    getPanel()->setVisible(false);
    getPanel()->setExtraVisible(false);
    CCommonEffectFire::getInstance()->reset();
    CSequenceManager::getInstance()->setNextSequence(chapterNumber(ChapterId::SELECT_GAME));
    setFinished(true);
    m_endMs = 0.0f;
}

void CFencingDirector2::takeTicketAtReturn() {
    CGameWork& work = CGameWork::getInstance();
    if (!m_ticketUsed && (isBattle() || !m_win) && !work.isDemo()) {
        work.consumeTicket();
        m_ticketUsed = true;
    }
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
        if (!m_ticketUsed && startTicketMove(!m_win)) {
            playSound(SOUND_DELETE_TICKET);
            m_ticketUsed = true;
        }
        storeDuelResults(value, wins);
        return;
    }
    storeDuelResults(value, wins);
    if (!m_ticketUsed && startTicketMove(true)) {
        playSound(SOUND_DELETE_TICKET_MULTI);
        m_ticketUsed = true;
    }
}
