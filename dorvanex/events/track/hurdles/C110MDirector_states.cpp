// The 110 m race states: the entry actions (enterState), one handler per state, dispatched once
// a frame from updateGame; the states the sprint races share run in CRaceDirector, with the
// hurdles' hooks here. A state set in a handler runs from the next frame.
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/events/track/hurdles/C110MHud.h"
#include "dorvanex/events/track/hurdles/C110MHurdle.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/events/track/hurdles/C110MScene.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CEffectManager.h"

using namespace hurdles110;
using namespace track_race;

// Every entry goes through enterRaceState with this event's RACE_STATES table; this function adds
// nothing of its own.
void C110MDirector::enterState(const State state) {
    enterRaceState(RACE_STATES, state);
}

void C110MDirector::updateOwnState(const float dt) {
    // Only the states listed here have a per-frame handler in this file, and only MAIN receives
    // dt. WIN, LOSE and DRAW share updatePose, which tells them apart by reading m_state again.
    switch (m_state.get()) {
    case State::READY_1_WAITING:
        updateReady1Waiting();
        break;
    case State::GO:
        updateGo();
        break;
    case State::MAIN:
        updateMain(dt);
        break;
    case State::FOUL_ONE:
        updateFoulOne();
        break;
    case State::RESULT:
        updateResult();
        break;
    case State::WIN:
    case State::LOSE:
    case State::DRAW:
        updatePose();
        break;
    default:
        // OUT, INIT, INIT_CAMERA, FOUL_TWO and OVER are never entered: the race begins at
        // INTRODUCTION.
        break;
    }
}

void C110MDirector::placeRunnersForIntroduction() {
    // This is the same reset that updateFoulOne uses before sending the race back to READY_1.
    resetToMarks();
}

void C110MDirector::onIntroduction() {
    getScene110M()->playCamera(C110MScene::CAMERA_INTRO, true, -1);
    // Empty runner slots are skipped here, so a missing lane does not stop the others from
    // standing.
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        if (C110MPlayer* const runner = getRunner(i); runner != nullptr) {
            runner->setState(C110MPlayer::State::STANDING);
        }
    }
    // Marker 0 is always shown and marker 1 only in a battle. onFadedIn hides both again.
    m_markerVisible[0] = true;
    m_markerVisible[1] = isBattle();
}

bool C110MDirector::isIntroductionEnded() const {
    // A camera without its animation counts as ended: nobody is held here for ever.
    const auto* const camera =
        dynamic_cast<const CCameraAnm*>(CCameraManager::getInstance()->getMainCamera());
    // The cast yields null for a main camera of any other type, and that also counts as ended.
    return camera == nullptr || !camera->hasPlayer() || camera->isEnd();
}

void C110MDirector::onFading() {
    // This runs on every frame of the fading state. The lamps are set each time, and only the fade
    // start is limited to the first frame.
    setLamps(RaceLamps::MiddleOff);
    // The fade-out starts on the state's first frame.
    if (m_state.isFirstFrame()) {
        CGameFade::startFadeOut(FADE_MS);
    }
}

void C110MDirector::onFadedIn() {
    getHud()->hideIntroductionPanel();
    m_markerVisible[0] = false;
    m_markerVisible[1] = false;
    // The race camera also starts again in updateGo once the gun has been fired.
    startRaceCamera();
}

void C110MDirector::startRaceCamera() {
    getScene110M()->playRaceCamera();
}

void C110MDirector::onMarks() {
    if (isBattle()) {
        // In a battle, player 0 gets the left half of the screen (x 0) and player 1 the right half
        // (x HALF_WIDTH), each at full height.
        setViewport(0, 0.0f, 0.0f, HALF_WIDTH, SCREEN_HEIGHT);
        setViewport(1, HALF_WIDTH, 0.0f, HALF_WIDTH, SCREEN_HEIGHT);
        setSplitScreen(true);
        getRunner(1)->setState(C110MPlayer::State::MARKS);
    } else {
        for (uint32_t i = 1; i < getNrRunners(); ++i) {
            getRunner(i)->setState(C110MPlayer::State::MARKS);
        }
    }
    // Runner 0 is put on its marks last in both modes. In a battle only runner 1 is set beside it.
    getRunner(0)->setState(C110MPlayer::State::MARKS);
}

void C110MDirector::updateReady1Waiting() {
    // The comparison is strict, so a state time exactly equal to READY_MS waits one more frame.
    // READY_2 then runs from the following frame.
    if (m_state.time() > READY_MS) {
        m_state.set(State::READY_2);
    }
}

void C110MDirector::onSet() {
    // Entering SET clears each runner's start verdict, jump verdict, judged flag and crouched flag
    // (see C110MPlayer::enterState). Every start, including a restart after a foul, is therefore
    // judged afresh.
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        getRunner(i)->setState(C110MPlayer::State::SET);
    }
}

void C110MDirector::updateGo() {
    if (m_state.time() > GUN_MS) {
        startRaceCamera();
        // From here updateMain adds each frame's dt to m_raceClock.
        m_state.set(State::MAIN);
    }
}

void C110MDirector::fireGun() {
    getHud()->showGun();
    EventSound::playBgm(SOUNDS[SOUND_BGM]);
    EventSound::playSe(common_sound::BACKGROUND_CHEER);
    EventSound::playSe(common_sound::START_GUN);
    getHud()->runClocks();
}

// Chooses the prompt for one player each frame. The jump prompt shows when the hurdle ratio is in
// [JUMP_WINDOW_BEGIN, JUMP_WINDOW_END) and the latch is clear. Otherwise the tap prompt shows when
// the latch is set, or when the runner is outside the window at no more than RUNNER_MAX_TAP_SPEED.
// Otherwise nothing shows. The flags record what is on screen, so the HUD is called only when the
// choice changes.
void C110MDirector::updatePrompts(const uint32_t player) {
    const C110MPlayer* const runner = getRunner(player);
    if (runner == nullptr) {
        return;
    }
    const float r = runner->getHurdleRatio();
    const bool inWindow = r >= JUMP_WINDOW_BEGIN && r < JUMP_WINDOW_END;
    if (!inWindow) {
        // The latch is set by updateKnockedHurdles after an early, perfect or clipped jump. It
        // holds the tap prompt through the rest of that window and is cleared as soon as the ratio
        // leaves it.
        m_promptLatch[player] = false;
    }
    const bool tap =
        (!inWindow && runner->getSpeed() <= RUNNER_MAX_TAP_SPEED) || m_promptLatch[player];
    const bool jump = inWindow && !m_promptLatch[player];
    if (jump) {
        if (!m_jumpPrompt[player]) {
            getHud()->showJumpPrompt(player);
        }
        m_jumpPrompt[player] = true;
        m_tapPrompt[player] = false;
    } else if (tap) {
        if (!m_tapPrompt[player]) {
            getHud()->showTapPrompt(player);
        }
        m_tapPrompt[player] = true;
        m_jumpPrompt[player] = false;
    } else {
        if (m_tapPrompt[player] || m_jumpPrompt[player]) {
            getHud()->hidePrompt(player);
        }
        m_tapPrompt[player] = false;
        m_jumpPrompt[player] = false;
    }
}

void C110MDirector::updateOvertaking() {
    const C110MPlayer* const p1 = getRunner(0);
    // Model x grows as runners move forward, so each rival found behind player 1 lowers the word
    // by one. For example, with two of three computer runners behind, word is PLACE_WORD_LAST
    // minus 2. In single mode, finished rivals are not counted.
    int32_t word = PLACE_WORD_LAST;
    if (isBattle()) {
        if (getRunner(1)->getModelPosition().x < p1->getModelPosition().x) {
            --word;
        }
    } else {
        for (uint32_t i = 1; i <= PLACE_WORD_LAST_LANE; ++i) {
            const C110MPlayer* const runner = getRunner(i);
            if (!runner->isFinished() && runner->getModelPosition().x < p1->getModelPosition().x) {
                --word;
            }
        }
    }
    // The big cheer plays only when player 1 has moved up a place since the last frame, and not
    // while the cheer is still sounding.
    if (word < m_placeWord && !EventSound::isPlayingSe(common_sound::CHEER_BIG)) {
        EventSound::playSe(common_sound::CHEER_BIG);
    }
    m_placeWord = word;
}

void C110MDirector::updateKnockedHurdles() {
    // Only human runners in JUMP_COMMANDED are examined. Early and perfect jumps only set the
    // prompt latch, and any verdict other than clipped or crashed is ignored.
    for (uint32_t p = 0; p < getNrHumans(); ++p) {
        const C110MPlayer* const runner = getRunner(p);
        if (runner == nullptr || runner->getState() != C110MPlayer::State::JUMP_COMMANDED) {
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
        // Only the latest knocked hurdle is tracked: a second knock replaces the first, and the
        // down-sound flag is armed again.
        hurdle->knock();
        m_pKnocked = hurdle;
        m_hurdleDownPlayed = false;
        if (verdict == CLIPPED) {
            m_promptLatch[p] = true;
        }
    }
    // The hurdle-down sound plays once for the tracked hurdle, when its animation reports its end.
    // m_hurdleDownSounds counts how often it has played.
    if (m_pKnocked != nullptr && !m_hurdleDownPlayed && m_pKnocked->isEnd()) {
        m_hurdleDownPlayed = true;
        ++m_hurdleDownSounds;
        EventSound::playSe(SOUNDS[SOUND_HURDLE_DOWN]);
    }
}

void C110MDirector::updateMain(const float dt) {
    m_raceClock += dt;
    for (uint32_t p = 0; p < getNrHumans(); ++p) {
        const C110MPlayer* const runner = getRunner(p);
        // The gauge is the speed's share of the MIN_SPEED to MAX_SPEED range, clamped to 0..1. If
        // those were 4 and 10, a speed of 7 would fill it halfway and a speed of 3 would show
        // empty.
        const float range = MAX_SPEED - MIN_SPEED;
        const float value = (runner->getSpeed() - MIN_SPEED) / range;
        getHud()->setGauge(value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value), p);
        updatePrompts(p);
    }
    if (!isBattle()) {
        // In a single race see-through is turned on every frame. When all runners are recorded,
        // the call below comes later in the same frame and turns it off.
        getScene110M()->updateSeeThrough(true);
    }
    updateOvertaking();
    updateKnockedHurdles();
    recordFinishers();
    bool allRecorded = true;
    bool allStopped = true;
    // END needs every runner both recorded by recordFinishers and in STOPPED, not only the humans.
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        allRecorded = allRecorded && m_recorded[i];
        allStopped = allStopped && getRunner(i)->getState() == C110MPlayer::State::STOPPED;
    }
    if (allRecorded && !isBattle()) {
        getScene110M()->updateSeeThrough(false);
    }
    // The prompt and clock of a finished human are hidden and stopped again on every later frame
    // of MAIN.
    for (uint32_t p = 0; p < getNrHumans(); ++p) {
        if (getRunner(p)->isFinished()) {
            getHud()->hidePrompt(p);
            getHud()->stopClock(p);
        }
    }
    if (allRecorded && allStopped) {
        m_state.set(State::END);
    }
}

void C110MDirector::updateFoulOne() {
    if (!isBattle()) {
        // Single mode waits for player 1's current clip to end, then puts every runner back on its
        // marks.
        if (!getRunner(0)->isAnimationEnded()) {
            return;
        }
        resetToMarks();
        // The new state only runs from the next frame, so the resets after this line still take
        // effect before READY_1.
        m_state.set(State::READY_1);
        getRunner(0)->resetDistance();
        getRunner(0)->setReturned();
        for (uint32_t i = 1; i < getNrRunners(); ++i) {
            // The cast takes every runner from lane 1 on in single mode to be a C110MPlayerAI.
            auto* const ai = static_cast<C110MPlayerAI*>(getRunner(i));
            ai->clearHold();
            ai->restartCount();
        }
        return;
    }
    C110MPlayer* const p1 = getRunner(0);
    C110MPlayer* const p2 = getRunner(1);
    // A battle waits until both players report isReturned. For a runner in FALSE_START, that flag
    // is set when its clip ends.
    if (!p1->isReturned() || !p2->isReturned()) {
        return;
    }
    resetToMarks();
    m_state.set(State::READY_1);
    p1->resetDistance();
    p2->resetDistance();
    if (m_pBystander != nullptr) {
        m_pBystander->clearCrash();
    }
    m_pBystander = nullptr;
}

void C110MDirector::onRaceEnd() {
    m_hurdleDownPlayed = false;
    if (!isBattle()) {
        const float best = CGameWork::getInstance().getEventBestValue(EVENT);
        // Both times are cut to whole hundredths before comparing. For example, 13.456 and a best
        // of 13.459 both become 1345, so that is no new record.
        m_newRecord =
            static_cast<int32_t>(getTime(0) * 100.0f) < static_cast<int32_t>(best * 100.0f);
    } else if (getTime(0) == getTime(1)) {
        m_draw = true;
        // The draw lists runner 0 first, runner 1 second.
        const float t = getTime(0);
        m_finishOrder.clear();
        m_finishOrder.emplace(t, 0);
        m_finishOrder.emplace(t, 1);
    }
}

void C110MDirector::showResultRows() {
    // A battle shows two rows and a single race shows NR_ROWS, each with its finisher's time.
    const uint32_t rows = isBattle() ? 2 : NR_ROWS;
    for (uint32_t n = 0; n < rows; ++n) {
        getHud()->showResultRow(n, getFinisherTime(n));
    }
}

// Reads m_state, so takeResult must set WIN, LOSE or DRAW before calling this. In a battle, WIN
// means player 1 won and LOSE means player 2 won. DRAW is only set in a battle, so p2 is present
// on that branch.
void C110MDirector::poseResults() {
    C110MPlayer* const p1 = getRunner(0);
    C110MPlayer* const p2 = isBattle() ? getRunner(1) : nullptr;
    if (m_state.is(State::WIN)) {
        if (p2 == nullptr) {
            p1->setResultPose(pose::WIN_SINGLE);
        } else {
            p1->setResultPose(pose::BATTLE);
            p2->setResultPose(pose::BATTLE);
            p2->setLoser();
        }
        p1->setWinner();
    } else if (m_state.is(State::LOSE)) {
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
    EventSound::stopSeAll(SE_FADE_RESULT_MS);
    if (!isBattle()) {
        getHud()->hidePanelExtra();
    }
    takeBoardAway();
    if (!isBattle()) {
        for (uint32_t i = 1; i < getNrRunners(); ++i) {
            getRunner(i)->setVisible(false);
        }
        getHud()->hideResultRows(CTrackLayout::NR_RESULT_ROWS);
    } else {
        getHud()->hideResultRows(2);
    }
    if (isBattle() && m_draw) {
        m_state.set(State::DRAW);
    } else {
        // The race is a win when runner 0 holds the first finishing place.
        m_state.set(getFinisher(0) == 0 ? State::WIN : State::LOSE);
    }
    poseResults();
    storeResult();
    const bool win = m_state.is(State::WIN);
    // A battle plays the win jingle whenever somebody won. A single race plays it only when player
    // 1 won.
    if ((!isBattle() && win) || (isBattle() && !m_draw)) {
        EventSound::playBgm(common_sound::WIN_JINGLE);
    } else {
        EventSound::playBgm(common_sound::LOSE_JINGLE);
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
        // The fireworks are told whether player 2 was the winner.
        getScene110M()->startFireworks(isBattle() && !win);
    }
    getScene110M()->setupResultCamera();
    setLamps(RaceLamps::BothPanelsOff);
}

void C110MDirector::updateResult() {
    // takeResult changes the state to WIN, LOSE or DRAW, so this handler acts only once.
    if (isBoardEnded(m_state.time())) {
        acknowledgeBoardSkip();
        takeResult();
    }
}

void C110MDirector::updatePose() {
    // Moves on only after the HUD's result has ended and every human's pose has ended. Computer
    // runners are not waited for.
    if (!getHud()->isResultEnded()) {
        return;
    }
    for (uint32_t p = 0; p < getNrHumans(); ++p) {
        if (!getRunner(p)->isPoseEnded()) {
            return;
        }
    }
    RaceOutcome outcome = RaceOutcome::Draw;
    if (m_state.is(State::WIN)) {
        // Battle outcomes name the winning player, because a LOSE in a battle is player 2's win.
        outcome = isBattle() ? RaceOutcome::WinPlayer1 : RaceOutcome::WinSingle;
    } else if (m_state.is(State::LOSE)) {
        outcome = isBattle() ? RaceOutcome::WinPlayer2 : RaceOutcome::LoseSingle;
    }
    getHud()->showOutcome(outcome);
    m_state.set(State::TICKET);
}
