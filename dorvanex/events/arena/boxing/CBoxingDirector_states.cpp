// The boxing director's state machine: what each state does as it is entered, the dispatch of
// the frame to its state, and the handlers, in the order the bout runs through them.
#include "dorvanex/events/arena/boxing/CBoxingDirector.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/events/arena/boxing/CBoxingHud.h"
#include "dorvanex/events/arena/boxing/CBoxingPlayer.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CRenderQueue.h"

#include <algorithm>

using namespace boxing;

namespace {

constexpr const char* HIPS = "HIPS";

} // namespace

// Runs once on each entry, called through the state machine's callback set up in the header;
// states with no case here do their work in their per-frame handlers instead.
void CBoxingDirector::enterState(const State state) {
    switch (state) {
    case State::SPLIT_INTRO:
        setUpIntroduction();
        break;
    case State::INTRODUCTION:
        startSplitIntro(CAMERA_INTRO_P1, CAMERA_INTRO_P2, SPLIT_ASPECT);
        getHud()->showIntroduction();
        break;
    case State::WALK_IN:
        startWalkIn();
        break;
    case State::BOUT_SETUP:
        setButtonLamps(false);
        break;
    case State::BELL:
        // m_period starts at -1, so the first bell makes it 0.
        ++m_period;
        getHud()->showBout();
        getPanel()->setExtraVisible(true);
        getPanel()->setVisible(true);
        // Any dolly still running is stopped before the fight camera is placed.
        m_camera.stopDolly();
        fightCamera();
        break;
    case State::READY:
        EventSound::playBgm(SOUNDS[SOUND_BGM]);
        EventSound::playSe(common_sound::START);
        getHud()->showBanner(CBoxingHud::Banner::START);
        break;
    case State::FIGHT:
        fightCamera();
        // The down watcher starts cleared on every entry to the fight, so nothing watched earlier
        // carries into it.
        m_watcher = DownWatcher();
        setButtonLamps(true);
        break;
    case State::VERDICT_SHOWN:
        // Any verdict but KNOCK_OUT, NONE included, shows the time-up banner and sound.
        if (m_verdict == Verdict::KNOCK_OUT) {
            EventSound::playSe(SOUNDS[SOUND_DOWN_OVER]);
            getHud()->showBanner(CBoxingHud::Banner::KNOCK_OUT);
        } else {
            getHud()->showBanner(CBoxingHud::Banner::TIME_UP);
            EventSound::playSe(SOUNDS[SOUND_END]);
        }
        setButtonLamps(false);
        getHud()->hideGuide();
        break;
    case State::RESULT: {
        using Banner = CBoxingHud::Banner;
        // Player 1's win shows P1_WINS in battle and YOU_WIN in single mode, player 2's shows
        // P2_WINS or YOU_LOSE, and any other winner value, such as RESULT_DRAW, keeps DRAW.
        Banner banner = Banner::DRAW;
        if (m_winner == RESULT_P1) {
            banner = isBattle() ? Banner::P1_WINS : Banner::YOU_WIN;
        } else if (m_winner == RESULT_P2) {
            banner = isBattle() ? Banner::P2_WINS : Banner::YOU_LOSE;
        }
        getHud()->showBanner(banner);
        break;
    }
    case State::HAND_OVER:
        // startTicketMove is told whether player 1 won; the ticket sound plays only when it
        // reports that a move started.
        if (startTicketMove(m_winner == RESULT_P1)) {
            EventSound::playSe(isBattle() ? common_sound::DELETE_TICKET_MULTI
                                          : common_sound::DELETE_TICKET);
        }
        buttonLampsOff();
        break;
    default:
        break;
    }
}

// The director's first state only names the next; the set-up is that state's entry.
void CBoxingDirector::updateIntroSetup() {
    m_state.set(State::SPLIT_INTRO);
}

// The stage hidden while the boxers are placed at their marks, unseen and idle.
void CBoxingDirector::setUpIntroduction() {
    setButtonLamps(false);
    EventSound::playSe(common_sound::BACKGROUND_CHEER);
    setStageShown(false);
    // The shadows are aimed once here from the fixed light; with no render queue this step is
    // skipped.
    if (CRenderQueue* const queue = CRenderQueue::getInstance(); queue != nullptr) {
        queue->calcShadowMatrix(SHADOW_LIGHT, SHADOW_POINT, UP, false);
    }
    // A missing boxer is skipped; each present one is reset, numbered, made inactive and hidden,
    // set idle and moved to its start mark.
    for (uint32_t i = 0; i < 2; ++i) {
        CBoxingPlayer* const b = getBoxer(i);
        if (b == nullptr) {
            continue;
        }
        b->reset();
        b->setPlayerNo(static_cast<uint8_t>(i));
        b->setActive(false);
        b->setVisible(false);
        if (CCharacter* const model = b->getModel(); model != nullptr) {
            model->setShadowEnable(true);
        }
        b->setState(BoxerState::IDLE);
        placeAtStart(*b, i);
    }
    // Only single mode makes these effects, and only for boxer 1.
    if (!isBattle() && getBoxer(1) != nullptr) {
        // The computer boxer's cues play on the game's own particle engine.
        getBoxer(1)->createEffects();
    }
}

// The state's handler runs once, so a state it sets gets its own handler only on the next frame;
// the crowd flash is tested against the state as it stands after the handler, and passFrame and
// the base update run every frame in every state.
void CBoxingDirector::updateGame(const float dt) {
    switch (m_state.get()) {
    case State::INTRO_SETUP:
        updateIntroSetup();
        break;
    case State::SPLIT_INTRO:
        updateSplitIntro();
        break;
    case State::INTRODUCTION:
        updateIntroduction();
        break;
    case State::WALK_IN:
        updateWalkIn();
        break;
    case State::BOUT_SETUP:
        updateBoutSetup();
        break;
    case State::BELL:
        updateBell();
        break;
    case State::READY:
        updateReady();
        break;
    case State::FIGHT:
        updateFight(dt);
        break;
    case State::VERDICT_SHOWN:
        updateVerdictShown();
        break;
    case State::VERDICT_HELD:
        updateVerdictHeld();
        break;
    case State::COVERED:
        updateCovered();
        break;
    case State::POSES:
        updatePoses();
        break;
    case State::CELEBRATION:
        updateCelebration();
        break;
    case State::POSES_PLAY:
        updatePosesPlay();
        break;
    case State::RESULT:
        updateResult();
        break;
    case State::HAND_OVER:
        updateHandOver();
        break;
    }
    if (isCrowdFlashing(m_state.get())) {
        crowdFlash(dt);
    }
    passFrame();
    CGameDirector::updateGame(dt);
}

// The split introduction starts as its wait is entered.
void CBoxingDirector::updateSplitIntro() {
    m_state.set(State::INTRODUCTION);
}

// Until its time is up or a button skips it.
void CBoxingDirector::updateIntroduction() {
    if (endsIntroduction(m_state.isTimedOut())) {
        m_state.set(State::WALK_IN);
    }
}

// Each boxer is turned to 0, put on its start position and set walking towards the other; its hips
// are read only after that, giving the mark updateWalkIn subtracts from the hips at the walk's
// end.
void CBoxingDirector::startWalkIn() {
    getHud()->endIntroduction();
    setSplitScreen(false);
    for (uint32_t i = 0; i < 2; ++i) {
        CBoxingPlayer* const b = getBoxer(i);
        if (b == nullptr) {
            continue;
        }
        b->setRotationY(0.0f);
        if (CCharacter* const model = b->getModel(); model != nullptr) {
            model->setShadowEnable(true);
        }
        b->setModelPosition(BOXER_POSITIONS[i], true);
        b->setState(i == 0 ? BoxerState::WALK_RIGHT : BoxerState::WALK_LEFT);
        m_walkMarks[i] = b->getBonePosition(HIPS);
    }
    selectCamera(CAMERA_WALK_IN);
    if (CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
        camera != nullptr) {
        // The field of view is set on the main camera after the walk-in camera is selected, and
        // only if there is a main camera.
        camera->setPerspectiveFov(FOV, ASPECT, NEAR, FAR);
    }
    buttonLampsOff();
}

// A missing boxer or one not walking is skipped, one whose walk has not ended keeps the state
// here, and one whose walk has ended is stood idle at the walk's end; the bout is set up once no
// boxer is still mid-walk.
void CBoxingDirector::updateWalkIn() {
    bool walking = false;
    for (uint32_t i = 0; i < 2; ++i) {
        CBoxingPlayer* const b = getBoxer(i);
        if (b == nullptr || !b->isWalking()) {
            continue;
        }
        if (!b->isActionEnded()) {
            walking = true;
            continue;
        }
        // The walk carried the hips; the model follows them and stands at the ring's height,
        // turned back (the turn replaces the whole local matrix, so it comes first).
        const ZqVector3 travel = b->getBonePosition(HIPS) - m_walkMarks[i];
        b->setState(BoxerState::IDLE);
        // For example, hips marked at (0, 1, 0) and ending at (2, 1.1, 0.5) give a travel of (2,
        // 0.1, 0.5); the model moves by that, then its height is replaced by RING_HEIGHT.
        ZqVector3 at = b->getModelPosition() + travel;
        at.y = RING_HEIGHT;
        b->setRotationY(BOXER_TURNS[i]);
        b->setModelPosition(at, true);
    }
    if (!walking) {
        m_state.set(State::BOUT_SETUP);
    }
}

// The bout's set-up and the bell last a frame each; the state that follows acts as it is
// entered.
void CBoxingDirector::updateBoutSetup() {
    m_state.set(State::BELL);
}

void CBoxingDirector::updateBell() {
    m_state.set(State::READY);
}

void CBoxingDirector::updateReady() {
    if (getHud()->isBannerEnded()) {
        m_state.set(State::FIGHT);
    }
}

// A missing boxer counts as standing, so the clock runs unless a present boxer is down or getting
// up.
void CBoxingDirector::updateFight(const float dt) {
    const CBoxingPlayer* const b1 = getBoxer(0);
    const CBoxingPlayer* const b2 = getBoxer(1);
    const auto lying = [](const CBoxingPlayer* b) {
        return b != nullptr && (b->isDown() || b->isGettingUp());
    };
    if (!lying(b1) && !lying(b2)) {
        m_fightMs += dt;
        // The clock never goes below 0: 10 ms left with a 16 ms frame gives 0, not -6.
        m_clockMs = std::max(m_clockMs - dt, 0.0f);
    }
    // Hits are resolved before the judgement, so judgeBout sees this frame's punches.
    resolveHits();
    const int32_t result = judgeBout();
    if (result != NOT_DECIDED) {
        m_periodResult = result;
        m_state.set(State::VERDICT_SHOWN);
    }
    // The dolly and the down watcher still step on the frame the verdict is reached.
    m_camera.stepDolly(dt);
    stepDownWatcher(dt);
}

void CBoxingDirector::updateVerdictShown() {
    if (getHud()->isBannerEnded()) {
        m_state.set(State::VERDICT_HELD);
    }
}

// Lasts one frame: music and sounds fade over MUSIC_FADE_MS while the screen fades to black over
// VERDICT_FADE_MS.
void CBoxingDirector::updateVerdictHeld() {
    EventSound::stopBgm(MUSIC_FADE_MS);
    EventSound::stopSeAll(MUSIC_FADE_MS);
    CGameFade::startFadeOut(static_cast<uint32_t>(VERDICT_FADE_MS));
    m_state.set(State::COVERED);
}

// Waits for the black screen, then swaps the heads-up and cameras behind it: battle mode shows the
// versus panel under the split result cameras, single mode hides the panel and uses one result
// camera.
void CBoxingDirector::updateCovered() {
    if (!CGameFade::isFadedOut()) {
        return;
    }
    getHud()->hideBout();
    if (isBattle()) {
        getHud()->showVersus();
        splitViews();
        playSplitCameras(CAMERA_RESULT, CAMERA_RESULT_SUB, SPLIT_ASPECT);
    } else {
        getPanel()->setVisible(false);
        getPanel()->setExtraVisible(false);
        selectCamera(CAMERA_RESULT);
        setCameraAspects(ASPECT, false);
    }
    m_state.set(State::POSES);
}

void CBoxingDirector::updatePoses() {
    CGameFade::startFadeIn(FADE_IN_MS);
    buttonLampsOff();
    for (uint32_t i = 0; i < 2; ++i) {
        if (CBoxingPlayer* const b = getBoxer(i); b != nullptr) {
            placeAtStart(*b, i);
        }
    }
    // m_winner indexes the two boxers directly, so RESULT_P1 and RESULT_P2 must stand for 0 and 1;
    // a winner at or above PERFECT_HEALTH gets the perfect win pose.
    m_winner = m_periodResult;
    CBoxingPlayer* const boxers[2] = {getBoxer(0), getBoxer(1)};
    if (m_winner == RESULT_DRAW) {
        for (CBoxingPlayer* const b : boxers) {
            b->setState(BoxerState::DRAW);
        }
    } else {
        CBoxingPlayer* const winner = boxers[m_winner];
        winner->setState(winner->getHealth() >= PERFECT_HEALTH ? BoxerState::PERFECT_WIN
                                                               : BoxerState::WIN);
        boxers[otherPlayer(static_cast<uint32_t>(m_winner))]->setState(BoxerState::LOSE);
    }
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAllOn(1);
    // Player 1's win always gets the win effect; player 2's only in battle mode, so a computer win
    // gets none.
    if (m_winner == RESULT_P1) {
        effects->playWin(0, WIN_EFFECT_POSITION, false);
    } else if (m_winner == RESULT_P2 && isBattle()) {
        effects->playWin(1, WIN_EFFECT_POSITION, false);
    }
    m_state.set(State::CELEBRATION);
}

// Waits until the fade is idle; fireworks go up only for a human winner, one burst on each side of
// it, FIRE_OFFSET out and FIRE_DROP lower, of a random kind from FIRE_FIRST_KIND on (a random
// value of 7 with FIRE_KINDS 3 gives FIRE_FIRST_KIND + 1).
void CBoxingDirector::updateCelebration() {
    if (!CGameFade::isFadeIdle()) {
        return;
    }
    const bool computerWon = !isBattle() && m_winner == RESULT_P2;
    if (m_winner != RESULT_DRAW && !computerWon) {
        const ZqVector3 at = getBoxer(static_cast<uint32_t>(m_winner))->getModelPosition();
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
    // In battle mode only a draw gets the lose jingle; in single mode anything but player 1's win,
    // a draw included, stops the sounds and plays it.
    if (isBattle()) {
        EventSound::playBgm(m_winner == RESULT_DRAW ? common_sound::LOSE_JINGLE
                                                    : common_sound::WIN_JINGLE);
    } else if (m_winner == RESULT_P1) {
        EventSound::playBgm(common_sound::WIN_JINGLE);
    } else {
        EventSound::stopSeAll(SE_FADE_MS);
        EventSound::playBgm(common_sound::LOSE_JINGLE);
    }
    m_state.set(State::POSES_PLAY);
}

// Stays here until every present boxer's pose has ended.
void CBoxingDirector::updatePosesPlay() {
    for (uint32_t i = 0; i < 2; ++i) {
        if (const CBoxingPlayer* const b = getBoxer(i); b != nullptr && !b->isActionEnded()) {
            return;
        }
    }
    m_state.set(State::RESULT);
}

void CBoxingDirector::updateResult() {
    // The result banner was started as RESULT was entered; the hand-over waits for it to end.
    if (getHud()->isBannerEnded()) {
        m_state.set(State::HAND_OVER);
    }
}

void CBoxingDirector::updateHandOver() {
    // Nothing below runs until handOverOnceMoved returns true; the lambda it is handed fades the
    // sounds over SE_FADE_MS.
    if (!handOverOnceMoved([] { fadeOutSounds(SE_FADE_MS); })) {
        return;
    }
    getHud()->endBout();
    storeResults();
}
