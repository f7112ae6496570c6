// The 100 m race states: the entry actions (enterState), one handler per state, dispatched once
// a frame from updateGame; the states the sprint races share run in CRaceDirector, with the
// 100 m's hooks here. A state set in a handler runs from the next frame.
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/100m/C100MDirector.h"
#include "dorvanex/events/track/100m/C100MHud.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/events/track/100m/CScene100M.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"

using namespace sprint100m;
using namespace track_race;

// Entering a state is handed to the shared race code together with this event's state table,
// RACE_STATES.
void C100MDirector::enterState(const State state) {
    enterRaceState(RACE_STATES, state);
}

void C100MDirector::updateOwnState(const float dt) {
    // Runs the handler of the current state once a frame. END_WAITING has no handler of its own:
    // it lasts exactly one frame and then moves on to RESULT.
    switch (m_state.get()) {
    case State::READY_1_WAITING:
        updateReady1Waiting();
        break;
    case State::READY_2_WAITING:
        updateReady2Waiting();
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
    case State::END_WAITING:
        m_state.set(State::RESULT);
        break;
    case State::RESULT_WAITING:
        updateResultWaiting();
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
    default:
        // OUT, INIT, INIT_CAMERA and RETURN wait for nothing.
        break;
    }
}

void C100MDirector::placeRunnersForIntroduction() {
    // These resets let a repeated introduction start its camera hold from zero. A false start
    // index of -1 means no runner has fouled.
    m_cameraHoldTimer = 0.0f;
    m_cameraEnded = false;
    m_falseStartIndex = -1;
    getScene100M()->placeRunnersAtBlocks();
}

void C100MDirector::onIntroduction() {
    getScene100M()->selectRaceCamera(CScene100M::CAMERA_INTRO, true, -1, 0);
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        if (CPlayer100M* const runner = getRunner(lane); runner != nullptr) {
            runner->setState(CPlayer100M::State::INTRO);
        }
    }
}

void C100MDirector::updateIntroductionHold(const float dt) {
    // A camera whose path is missing counts as ended: the hold still ends the state.
    const auto* const camera = dynamic_cast<const CCameraAnm*>(
        CCameraManager::getInstance()->getCamera(CScene100M::CAMERA_INTRO));
    // m_cameraEnded latches once it is set, so the hold keeps counting even if the camera later
    // stops reporting its end. The timer grows by dt in the same frame the end is first seen.
    if (!m_cameraEnded && (camera == nullptr || camera->isEnd())) {
        m_cameraEnded = true;
    }
    if (m_cameraEnded) {
        m_cameraHoldTimer += dt;
    }
}

bool C100MDirector::isIntroductionEnded() const {
    // Both conditions are needed. For example, a camera that ended with a timer of half
    // CAMERA_HOLD_MS keeps the introduction running. A timer is never reached before the camera
    // has ended, because it only counts after that.
    return m_cameraEnded && m_cameraHoldTimer >= CAMERA_HOLD_MS;
}

void C100MDirector::onIntroductionOver() {
    setLamps(RaceLamps::AllOff);
    CGameFade::startFadeOut(FADE_MS);
    getHud()->hideIntroductionPanel();
}

void C100MDirector::selectRaceCameras() {
    // Battle splits the screen between the two race cameras. Single mode follows lane 0 with the
    // one race camera.
    if (isBattle()) {
        getScene100M()->selectSplitCameras(CScene100M::CAMERA_RACE, CScene100M::CAMERA_RACE_2);
    } else {
        getScene100M()->selectRaceCamera(CScene100M::CAMERA_RACE, true, 0, 0);
    }
}

void C100MDirector::onMarks() {
    // The cameras are chosen before split screen is switched on.
    selectRaceCameras();
    if (isBattle()) {
        setSplitScreen(true);
    }
    getHud()->showMarks();
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        if (CPlayer100M* const runner = getRunner(lane); runner != nullptr) {
            runner->setState(CPlayer100M::State::ON_MARKS);
        }
    }
}

void C100MDirector::updateReady1Waiting() {
    if (m_state.isTimedOut()) {
        m_state.set(State::READY_2);
    }
}

void C100MDirector::onSet() {
    getHud()->hidePrompt(0);
    if (isBattle()) {
        // In battle only the second player's runner is put into SET here. In single mode the
        // computer runners in lanes 1 and up only play the SET clip, so their state is left as it
        // was. Runner 0 enters SET in both modes.
        getRunner(1)->setState(CPlayer100M::State::SET);
    } else {
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            if (CPlayer100M* const runner = getRunner(lane); runner != nullptr) {
                runner->playAnimation(action::SET, false);
            }
        }
    }
    getRunner(0)->setState(CPlayer100M::State::SET);
}

void C100MDirector::updateReady2Waiting() {
    if (m_state.isTimedOut()) {
        m_state.set(State::GO);
    }
}

void C100MDirector::updateGo() {
    // GO lasts a single frame before MAIN.
    m_state.set(State::MAIN);
}

void C100MDirector::fireGun() {
    EventSound::playSe(common_sound::START_GUN);
    EventSound::playBgm(SOUNDS[SOUND_BGM]);
    EventSound::playSe(common_sound::BACKGROUND_CHEER);
    // Clears any foul index left over from before the gun.
    m_falseStartIndex = -1;
    // The start caption goes once it has played: held, it would stand over the race and the
    // result board.
    getHud()->showGun();
    if (!isBattle()) {
        // Only runners that cast to CPlayer100MAI receive the start signal. In battle no lane is
        // signalled here.
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            if (auto* const runner = dynamic_cast<CPlayer100MAI*>(getRunner(lane)); runner) {
                runner->giveStartSignal();
            }
        }
    }
    getHud()->showTapPrompts();
    getHud()->runClocks();
}

void C100MDirector::updateMain(const float dt) {
    m_raceClock += dt;
    CPlayer100M* const p1 = getRunner(0);
    if (m_records[0].finished) {
        getHud()->hidePrompt(0);
    }
    // Maps the speed onto 0–1 between the runner's minimum and maximum, clamped at both ends, with
    // 0 used for an empty range. Example: minimum 2, maximum 10 and speed 6 give 0.5, while speed
    // 12 clamps to 1.
    auto gauge = [this](const CPlayer100M* const runner, const uint32_t player) {
        const float range = runner->getMaxSpeed() - runner->getMinSpeed();
        const float value =
            range > 0.0f ? (runner->getSpeed() - runner->getMinSpeed()) / range : 0.0f;
        getHud()->setGauge(value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value), player);
    };
    gauge(p1, 0);
    // Finishers are recorded before the stopped test and the overtake count, so both of those see
    // this frame's finish flags.
    recordFinishers(dt);
    bool allStopped = true;
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        const CPlayer100M* const runner = getRunner(lane);
        // A missing runner keeps allStopped false, so the race does not end. With no runners at
        // all, the loop leaves it true.
        allStopped =
            allStopped && runner != nullptr && runner->getState() == CPlayer100M::State::STOPPED;
    }
    if (isBattle()) {
        gauge(getRunner(1), 1);
        if (m_records[1].finished) {
            getHud()->hidePrompt(1);
        }
    } else {
        const CPlayer100M::State s = p1->getState();
        // Not while player 1 slows down or stands after the line.
        getScene100M()->updateSeeThrough(s != CPlayer100M::State::SLOW_DOWN &&
                                         s != CPlayer100M::State::STOPPED);
    }
    if (allStopped) {
        // The rest of this frame's work still runs after END is set, because the new state takes
        // effect from the next frame.
        m_state.set(State::END);
    }
    // The overtaking cheer.
    int32_t count = 0;
    if (isBattle()) {
        // In battle, count is 1 while player 1 is level with or behind player 2 along x. A
        // negative stored count skips the comparison. Any change plays the cheer, in either
        // direction, but only while neither player has finished.
        count = p1->getModelPosition().x - getRunner(1)->getModelPosition().x <= 0.0f ? 1 : 0;
        const bool changed = m_overtakeCount >= 0 && count != m_overtakeCount;
        if (changed && !m_records[0].finished && !m_records[1].finished &&
            !EventSound::isPlayingSe(common_sound::CHEER_BIG)) {
            EventSound::playSe(common_sound::CHEER_BIG);
        }
    } else {
        const float x = p1->getModelPosition().x;
        // In single mode, count is the number of computer runners at or ahead of player 1, or
        // already finished. The cheer plays only when the count drops, for example from 2 to 1 as
        // player 1 passes someone; being passed raises the count and stays silent.
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            const CPlayer100M* const runner = getRunner(lane);
            if (runner->getModelPosition().x >= x || m_records[lane].finished) {
                ++count;
            }
        }
        if (m_overtakeCount >= 0 && count < m_overtakeCount &&
            !EventSound::isPlayingSe(common_sound::CHEER_BIG)) {
            EventSound::playSe(common_sound::CHEER_BIG);
        }
    }
    // Kept for the next frame's comparison.
    m_overtakeCount = count;
    updateFaces();
}

void C100MDirector::updateFoul() {
    getHud()->hidePrompt(0);
    if (isBattle()) {
        getHud()->hidePrompt(1);
    }
    const CPlayer100M* const fouler =
        m_falseStartIndex >= 0 ? getRunner(static_cast<uint32_t>(m_falseStartIndex)) : nullptr;
    // Waits for the fouling runner's clip to end. With no fouler recorded (index -1), the restart
    // happens at once.
    if (fouler != nullptr && !fouler->isAnimationEnded()) {
        return;
    }
    m_falseStartIndex = -1;
    // Runners go back to the blocks and the cameras are chosen again, then the start sequence runs
    // again from READY_1.
    getScene100M()->placeRunnersAtBlocks();
    selectRaceCameras();
    m_state.set(State::READY_1);
}

void C100MDirector::onRaceEnd() {
    makePlaceTable();
}

void C100MDirector::showResultRows() {
    const uint32_t rows = isBattle() ? 2 : NR_LANES;
    for (uint32_t i = 0; i < rows; ++i) {
        // Row i shows the time of the lane placed i-th. Only two rows appear in battle.
        getHud()->showResultRow(i, m_records[m_places[i].lane].time);
    }
}

void C100MDirector::updateResultWaiting() {
    // The board is timed by how long this state has run.
    if (!isBoardEnded(m_state.time())) {
        return;
    }
    acknowledgeBoardSkip();
    takeBoardAway();
    m_state.set(State::WIN_LOSE);
    setLamps(RaceLamps::AllOff);
}

void C100MDirector::poseResults() {
    for (uint32_t i = 0; i < getNrRunners(); ++i) {
        // m_places is read in place order, so each runner receives the place of its own lane.
        if (CPlayer100M* const runner = getRunner(static_cast<uint32_t>(m_places[i].lane));
            runner != nullptr) {
            runner->setPlace(m_places[i].place);
        }
    }
    CPlayer100M* const p1 = getRunner(0);
    if (!isBattle()) {
        if (hasPlayer1Won()) {
            // Variant 1 marks a new record.
            p1->setWinVariant(m_newRecord ? 1 : 0);
            p1->setState(CPlayer100M::State::WIN);
            for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
                getRunner(lane)->setState(CPlayer100M::State::DEFEAT);
            }
            EventSound::playBgm(common_sound::WIN_JINGLE);
        } else {
            EventSound::playBgm(common_sound::LOSE_JINGLE);
            p1->setState(CPlayer100M::State::DEFEAT);
            for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
                // When player 1 loses a single race, the computer runner in first place
                // (m_places[0].lane) wins and every other lane is defeated.
                getRunner(lane)->setState(static_cast<int32_t>(lane) == m_places[0].lane
                                              ? CPlayer100M::State::WIN
                                              : CPlayer100M::State::DEFEAT);
            }
        }
        getHud()->hideResultRows(CTrackLayout::NR_RESULT_ROWS);
        for (uint32_t lane = 1; lane < NR_LANES; ++lane) {
            // The computer runners are hidden once they have their poses. Single mode then
            // returns, so none of the battle steps below run.
            getRunner(lane)->setVisible(false);
        }
        getScene100M()->setupResultCameras();
        storeResult();
        getHud()->hidePanelExtra();
        return;
    }
    CPlayer100M* const p2 = getRunner(1);
    // A tie in battle plays the losing jingle and poses both runners as defeated.
    if (isTie()) {
        EventSound::playBgm(common_sound::LOSE_JINGLE);
        p1->setState(CPlayer100M::State::DEFEAT);
        p2->setState(CPlayer100M::State::DEFEAT);
    } else {
        EventSound::playBgm(common_sound::WIN_JINGLE);
        CPlayer100M* const winner = hasPlayer1Won() ? p1 : p2;
        CPlayer100M* const loser = hasPlayer1Won() ? p2 : p1;
        winner->setWinVariant(0);
        winner->setState(CPlayer100M::State::WIN);
        loser->setState(CPlayer100M::State::DEFEAT);
    }
    getHud()->hideResultRows(2);
    storeResult();
    getScene100M()->setupResultCameras();
}

void C100MDirector::updateWinLose() {
    if (!getHud()->isResultEnded()) {
        return;
    }
    // Only runs once the heads-up reports its result finished. Sound effects are faded out first,
    // then the runners are posed.
    EventSound::stopSeAll(SE_FADE_RESULT_MS);
    poseResults();
    const bool tie = isTie();
    const bool p1Won = hasPlayer1Won();
    // Celebrated means any battle that is not a tie, or a single race that player 1 won.
    m_celebrated = !tie && (isBattle() || p1Won);
    getScene100M()->celebrate(tie, p1Won);
    m_state.set(State::WIN_LOSE_WAITING);
}

void C100MDirector::updateWinLoseWaiting() {
    // Publishing waits for player 1's result clip to end.
    if (getRunner(0)->isAnimationEnded()) {
        m_state.set(State::PUBLISH);
    }
}

void C100MDirector::updatePublish() {
    if (!getHud()->isResultEnded()) {
        return;
    }
    // Single races map to WinSingle or LoseSingle. Battles map to Draw, WinPlayer1 or WinPlayer2,
    // and a tie is checked first.
    RaceOutcome outcome = hasPlayer1Won() ? RaceOutcome::WinSingle : RaceOutcome::LoseSingle;
    if (isBattle()) {
        outcome = isTie() ? RaceOutcome::Draw
                          : (hasPlayer1Won() ? RaceOutcome::WinPlayer1 : RaceOutcome::WinPlayer2);
    }
    getHud()->showOutcome(outcome);
    m_state.set(State::TICKET);
}
