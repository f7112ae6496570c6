// The weight-lifting director's state machine: the entry actions, one handler per state, and
// the operations they share.
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/arena/weightlifting/CWLCamera.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLHud.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/events/arena/weightlifting/CWLScene.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"

using namespace lifting;

namespace {

using LiftState = CWLPlayer::State;

} // namespace

// Runs once a frame. The current state's handler goes first, so the lifters then play this frame's
// buttons in whatever state that handler left. The heads-up follows the lifts last. WON, LOST and
// DRAW share one handler.
void CWLDirector::updateGame(const float dt) {
    switch (m_state.get()) {
    case State::INTRODUCTION:
        updateIntroduction();
        break;
    case State::INTRODUCTION_END:
        updateIntroductionEnd();
        break;
    case State::ATTEMPT_FADE:
        updateAttemptFade();
        break;
    case State::RANK_BOARD:
        updateRankBoard();
        break;
    case State::CHOICE_START:
        updateChoiceStart();
        break;
    case State::CHOICE:
        updateChoice();
        break;
    case State::START_SIGNAL:
        updateStartSignal();
        break;
    case State::LIFT:
        updateLift();
        break;
    case State::LIFT_RESULT:
        updateLiftResult();
        break;
    case State::RESULT_SHOWN:
        updateResultShown();
        break;
    case State::JUDGE:
        updateJudge();
        break;
    case State::WON:
    case State::LOST:
    case State::DRAW:
        updateOutcome();
        break;
    case State::TICKET:
        updateTicket();
        break;
    }
    // The lifters play with this frame's buttons; the heads-up shows the choice's buttons they
    // pressed.
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        // getLifter is not null here, since p stays under getNrLifters. control returns the choice
        // buttons pressed on this frame, and each is passed on to that lifter's side of the
        // heads-up.
        const CWLPlayer::ChoicePress pressed = getLifter(p)->control(dt, getButtons());
        if (pressed.heavier) {
            getHud()->pressHeavier(p);
        }
        if (pressed.lighter) {
            getHud()->pressLighter(p);
        }
    }
    // The lift displays follow the lifts as these buttons left them: a lift held or lost on
    // this frame shows no more prompts on it.
    if (m_state.is(State::LIFT)) {
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            // The view is taken after control, so it holds the gauges and flags as this frame's
            // presses left them.
            getHud()->followLift(p, isBattle(), makeLifterView(p));
        }
    }
}

// The machine's entry action. INTRODUCTION, INTRODUCTION_END, JUDGE and TICKET do nothing on
// entry; their handlers do the work.
void CWLDirector::enterState(const State state) {
    switch (state) {
    // The variant is drawn on entry, before the fade's handler calls startAttempt.
    // updateRecords(true) then reads it through cpuLiftWeight, so each attempt's computer weights
    // come from that attempt's own draw.
    case State::ATTEMPT_FADE:
        // A new attempt draws the computers' variant.
        m_variant = static_cast<int32_t>(getGameRandom() % NR_VARIANTS);
        break;
    case State::RANK_BOARD: {
        // RANK_BOARD is reached only in single mode, so all four rows go to the board. They were
        // sorted in startAttempt, just before this state was set.
        CRankRecord rows[NR_RECORDS];
        for (uint32_t r = 0; r < NR_RECORDS; ++r) {
            rows[r] = {m_records[r].id, m_records[r].character, m_records[r].weight};
        }
        getHud()->showStandings(rows, NR_RECORDS);
        break;
    }
    case State::CHOICE_START:
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            // updateChoiceStart waits only on lifter 1's camera. A camera without its animation
            // reports ended, so this wait always ends.
            camera(CAMERA_ANNOUNCE, p);
        }
        break;
    case State::CHOICE:
        getHud()->showChoiceCaption();
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            getHud()->showWeightChoice(p);
            getLifter(p)->enableSelection();
        }
        // The battle offset is undone by closeChoice and again by release, so the single-mode
        // corner position is never left shifted.
        if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
            // In battle the corner is player 2's plate: the counter of both stands at the top
            // of the divider.
            if (isBattle()) {
                timer->setOffset(BATTLE_COUNTER_OFFSET.x, BATTLE_COUNTER_OFFSET.y);
            }
            timer->setTime(CHOICE_SECONDS);
            timer->start();
            timer->setVisible(true);
            timer->setRunning(true);
        }
        // All three buttons are lit while the weight is chosen.
        setLampsInPlay(true, true, true);
        break;
    case State::START_SIGNAL:
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            camera(CAMERA_LIFT, p);
            // PREPARE is the state updateStartSignal watches: lifter 1's preparation frame decides
            // when the signal is given.
            getLifter(p)->setState(LiftState::PREPARE);
        }
        break;
    case State::LIFT:
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            // Rate 1 undoes the freeze that updateStartSignal set when the signal appeared.
            getLifter(p)->setAnimationRate(1.0f);
            getHud()->showLiftDisplay(p, isBattle());
        }
        break;
    case State::LIFT_RESULT:
        setLampsInPlay(false, false, false);
        break;
    case State::RESULT_SHOWN:
        // The second attempt's music fades as its result comes in. The first attempt's music fades
        // in updateJudge instead.
        if (m_attempt == 2) {
            EventSound::stopBgm(MUSIC_FADE_MS);
        }
        setLampsInPlay(false, true, false);
        // With false, only the held weights go into the attempt's column: no new computer weights
        // and no new proposal. After sorting, getHumanPlace and judgeResult read the rows in
        // ranking order.
        updateRecords(false);
        sortRecords(m_records, isBattle(), m_tie);
        getHud()->layOutScores(m_records, m_attemptWeights);
        if (!isBattle()) {
            EventSound::playSe(common_sound::FADE_IN_RESULT);
            if (m_attempt == 2) {
                // Set only on the second attempt in single mode; it stays false in battle, so
                // judgeMs gives JUDGE_MS there. getHumanPlace returns 1 to 4, hence the minus one.
                // Example: a stored best of 180.0 and a human row of 190.0 give true.
                m_newRecord = CGameWork::getInstance().getEventBestValue(EVENT) <
                              m_records[getHumanPlace() - 1].weight;
            }
            if (m_newRecord) {
                EventSound::playSe(common_sound::NEW_RECORD);
            }
        } else {
            EventSound::playSe(common_sound::FADE_IN_RESULT_MULTI);
        }
        // The same judgeMs that updateJudge waits on, so the panel and the state hold for the same
        // time.
        getHud()->showResult(m_newRecord, judgeMs());
        break;
    case State::WON:
    case State::LOST:
    case State::DRAW:
        celebrate(state);
        break;
    default:
        break;
    }
}

// The introduction's first frame: the lifters at the side, the heads-up's frame and captions,
// the split screen in battle mode, each lifter's camera and introduction.
void CWLDirector::updateIntroduction() {
    // This handler runs for one frame only: it ends by moving to INTRODUCTION_END.
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        CWLPlayer* const lifter = getLifter(p);
        lifter->setPosition(WAIT_FACING);
        lifter->setModelPosition(WAIT_POSITION, true);
        lifter->setState(LiftState::BASE);
        lifter->setVisible(true);
    }
    EventSound::playSe(common_sound::BACKGROUND_CHEER);
    setLampsInPlay(false, true, false);
    if (isBattle()) {
        splitViews();
    }
    getHud()->showIntroduction(isBattle());
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        camera(CAMERA_INTRODUCTION, p);
        getLifter(p)->setState(LiftState::INTRODUCE);
        // The markers show through the introduction. startAttempt hides them when the first
        // attempt is set up.
        m_markerVisible[p] = true;
    }
    m_state.set(State::INTRODUCTION_END);
}

void CWLDirector::updateIntroductionEnd() {
    const CWLPlayer* const p1 = getLifter(0);
    // A press cuts the introduction short while its camera still plays.
    const bool skipped = !cameraEnded(0) && anyPressed();
    if (skipped) {
        EventSound::playSe(common_sound::CURSOR_OK);
    }
    // Only lifter 1 is watched, even in battle. Its camera's end, a skip or its animation's end
    // each close the introduction, whichever comes first.
    if (cameraEnded(0) || skipped || (p1 != nullptr && p1->isAnimationEnded())) {
        getHud()->endIntroduction();
        m_state.set(State::ATTEMPT_FADE);
    }
}

void CWLDirector::updateAttemptFade() {
    getHud()->hideFrame();
    setLampsInPlay(false, false, false);
    // The state's first frame starts the fade-out; the fade's own state leads the rest: once
    // covered the attempt is set up under it and the fade-in starts.
    if (m_state.isFirstFrame()) {
        CGameFade::startFadeOut(FADE_MS);
        return;
    }
    // startAttempt runs under the covered screen, on the frame the fade-in is started, so the
    // lifters' moves and the new records are never seen mid-change. Later frames wait for the fade
    // to go idle.
    if (CGameFade::isFadedOut()) {
        CGameFade::startFadeIn(FADE_MS);
        startAttempt();
        return;
    }
    if (!CGameFade::isFadeIdle()) {
        return;
    }
    // Single mode shows the standings board before the banner. Battle mode goes straight to the
    // banner.
    if (!isBattle()) {
        m_state.set(State::RANK_BOARD);
        return;
    }
    if (announce()) {
        m_state.set(State::CHOICE_START);
    }
}

void CWLDirector::startAttempt() {
    // The count goes 0 to 1, then 1 to 2. It must rise before updateRecords(true), which asserts
    // the attempt is 1 to NR_ATTEMPTS and writes into column attempt - 1.
    ++m_attempt;
    // Each lifter's view goes to the platform with it: in battle lifter 2's half would otherwise
    // hold the introduction's view of the spot the lifters waited on.
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        camera(CAMERA_LIFT, p);
    }
    // The second attempt resets the lifters and the tie and turns the success lights off. The
    // first attempt shows the panel (the extra part in single mode only), hides the markers and
    // moves the lifters onto the platform.
    if (m_attempt == 2) {
        m_tie = false;
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            getLifter(p)->reset();
            getHud()->showTimeGauge(p);
            if (CWLScene* const scene = getLiftScene(); scene != nullptr) {
                scene->hideSuccessLights(p);
            }
        }
        if (CWLScene* const scene = getLiftScene(); scene != nullptr) {
            scene->hideSuccessLights(0);
            scene->hideSuccessLights(1);
        }
    } else {
        getHud()->setPanelVisible(true);
        getHud()->setExtraVisible(!isBattle());
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            m_markerVisible[p] = false;
            CWLPlayer* const lifter = getLifter(p);
            lifter->setModelPosition(PLATFORM_POSITION, true);
            lifter->setState(LiftState::BASE);
            getHud()->showTimeGauge(p);
        }
    }
    // With true, the computers lift this attempt's weights in single mode, and each lifter is
    // proposed a weight above the best so far. The records are then sorted for the board and the
    // panel.
    updateRecords(true);
    sortRecords(m_records, isBattle(), m_tie);
}

bool CWLDirector::announce() {
    // The first call shows the banner, plays its call and returns false. Each later call returns
    // whether the banner has ended. Callers keep calling once a frame until it is true.
    if (!getHud()->isAttemptBannerShown(m_attempt)) {
        getHud()->showAttemptBanner(m_attempt);
        EventSound::playSe(SOUNDS[m_attempt == 1 ? SOUND_FIRST_TRY : SOUND_SECOND_TRY]);
        return false;
    }
    return getHud()->isAttemptBannerEnded();
}

// A press cuts the board's hold short.
void CWLDirector::updateRankBoard() {
    // A press cuts the board short, but the state still waits for the board to end and then for
    // the banner.
    if (anyPressed()) {
        getHud()->skipStandings();
    }
    if (!getHud()->isStandingsEnded()) {
        return;
    }
    if (announce()) {
        m_state.set(State::CHOICE_START);
    }
}

void CWLDirector::updateChoiceStart() {
    // Only lifter 1's camera is waited on, in both modes.
    if (cameraEnded(0)) {
        m_state.set(State::CHOICE);
    }
}

void CWLDirector::closeChoice() {
    // Undoes the choice's entry: the timer is hidden, stopped and put back at offset 0, the
    // caption goes and the lamps go off. With the caption gone, updateChoice passes to its camera
    // phase.
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setVisible(false);
        timer->setRunning(false);
        timer->setOffset(0.0f, 0.0f);
    }
    getHud()->hideChoiceCaption();
    setLampsInPlay(false, false, false);
}

// While the choice caption shows, the lifters choose; once it is closed the chosen weights'
// cameras play (in battle mode after the waiting messages), then the start signal.
void CWLDirector::updateChoice() {
    // The markers follow the weight before this frame's step.
    for (uint32_t p = 0; p < getNrLifters(); ++p) {
        // The limits follow the weight only while the panel shows and the weight is still open.
        if (getHud()->isWeightChoiceShown(p) && !getLifter(p)->isWeightChosen()) {
            getHud()->showWeightLimits(p, getLifter(p)->getWeightKg());
        }
    }
    const CLimitTimer* const timer = getLimitTimer();
    const bool timeUp = timer != nullptr && timer->isTimeUp();
    const bool open = getHud()->isChoiceCaptionShown();
    CWLPlayer* const p1 = getLifter(0);
    // In single mode the caption stays open until player 1 chooses or time runs out; forceChoice
    // then settles the weight. On the following frames only the chosen camera is waited on.
    if (!isBattle()) {
        if (open) {
            if (!p1->isWeightChosen() && !timeUp) {
                return;
            }
            p1->forceChoice();
            camera(CAMERA_CHOSEN, 0);
            getHud()->hideWeightChoice(0);
            closeChoice();
            return;
        }
        if (cameraEnded(0)) {
            m_state.set(State::START_SIGNAL);
        }
        return;
    }
    if (open) {
        for (uint32_t p = 0; p < 2; ++p) {
            CWLPlayer* const lifter = getLifter(p);
            // When time is up, both weights are forced. A lifter that chose while the other still
            // chooses has its panel hidden and gets the waiting message. The isWeightChoiceShown
            // check lets that happen once.
            if (timeUp) {
                lifter->forceChoice();
            }
            if (lifter->isWeightChosen() && getHud()->isWeightChoiceShown(p)) {
                getHud()->hideWeightChoice(p);
                if (!getLifter(otherPlayer(p))->isWeightChosen()) {
                    getHud()->startWaitingMessage(p);
                }
            }
        }
        if (getLifter(0)->isWeightChosen() && getLifter(1)->isWeightChosen()) {
            getHud()->hideWeightChoice(0);
            getHud()->hideWeightChoice(1);
            closeChoice();
        }
        return;
    }
    // Once the caption is closed, the waiting messages must end first. The chosen cameras are then
    // set once: the index check tells the phase's first frame from the rest. Then both cameras are
    // awaited.
    getHud()->closeWaitingMessages();
    if (!getHud()->isWaitingEnded()) {
        return;
    }
    if (m_pCamera->getIndex(0) != CAMERA_CHOSEN) {
        camera(CAMERA_CHOSEN, 0);
        camera(CAMERA_CHOSEN, 1);
        return;
    }
    if (cameraEnded(0) && cameraEnded(1)) {
        m_state.set(State::START_SIGNAL);
    }
}

void CWLDirector::updateStartSignal() {
    if (!getHud()->isStartSignalShown()) {
        // A preparation shorter than the signal's frame has already taken lifter 1 on to the
        // lift: the signal is given all the same.
        const CWLPlayer* const p1 = getLifter(0);
        // A lifter still in PREPARE counts as prepared once past START_SIGNAL_FRAME. Any state
        // other than PREPARE or BASE means the preparation is already over.
        const bool prepared = p1->getState() == LiftState::PREPARE
                                  ? p1->getAnimationFrame() > START_SIGNAL_FRAME
                                  : p1->getState() != LiftState::BASE;
        if (!prepared) {
            return;
        }
        for (uint32_t p = 0; p < getNrLifters(); ++p) {
            // Rate 0 holds the lifters in their preparation pose while the signal plays; LIFT's
            // entry sets it back to 1.
            getLifter(p)->setAnimationRate(0.0f);
        }
        getHud()->showStartSignal();
        EventSound::playSe(common_sound::START);
        // The music starts with the signal. It is stopped in updateJudge after the first attempt
        // and on RESULT_SHOWN's entry after the second.
        EventSound::playBgm(SOUNDS[SOUND_BGM]);
        return;
    }
    if (getHud()->isStartSignalEnded()) {
        m_state.set(State::LIFT);
    }
}

// In the mash phases, both gauges at GAUGE_FULL light the middle button and anything less lights
// the two outer ones. An unfinished balance phase lights the outer ones. Any other state leaves
// the lamps as they were.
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
        // The balance camera from the balance's first frame on (setting it again does
        // nothing).
        if (getLifter(p)->isBalancePhase()) {
            camera(CAMERA_BALANCE, p);
        }
    }
    const CWLPlayer* const p1 = getLifter(0);
    const auto ended = [](const CWLPlayer* const l) { return l->isLiftEnded(); };
    if (!isBattle()) {
        // The success lights come on as soon as the lift is held to the end, before the lift's end
        // moves the state on.
        if (p1->isHeldToEnd()) {
            if (CWLScene* const scene = getLiftScene(); scene != nullptr) {
                scene->showSuccessLights(0);
            }
        }
        if (ended(p1)) {
            m_state.set(State::LIFT_RESULT);
        }
        return;
    }
    const CWLPlayer* const p2 = getLifter(1);
    // While exactly one lift has ended, that lifter is shown the waiting message. Once both have
    // ended, the messages close, and the result waits for them to finish.
    if (ended(p1) != ended(p2)) {
        getHud()->startWaitingMessage(ended(p1) ? 0 : 1);
    }
    if (ended(p1) && ended(p2)) {
        getHud()->closeWaitingMessages();
        if (getHud()->isWaitingEnded()) {
            m_state.set(State::LIFT_RESULT);
        }
    }
}

void CWLDirector::updateLiftResult() {
    // The state holds until the machine's limit for LIFT_RESULT runs out.
    if (m_state.isTimedOut()) {
        m_state.set(State::RESULT_SHOWN);
    }
}

void CWLDirector::updateResultShown() {
    if (getHud()->isResultEntranceEnded()) {
        m_state.set(State::JUDGE);
    }
}

// The panel holds its time (the heads-up's, from the same number) or until a skip.
void CWLDirector::updateJudge() {
    const bool skipped = anyPressed();
    if (skipped) {
        EventSound::playSe(common_sound::CURSOR_OK);
    }
    // time is the milliseconds since the state's entry. Without a skip, a new record holds the
    // panel for JUDGE_RECORD_MS and anything else for JUDGE_MS.
    if (!skipped && m_state.time() < judgeMs()) {
        return;
    }
    if (skipped) {
        getHud()->skipResult();
    }
    EventSound::playSe(common_sound::FADE_OUT_RESULT);
    // After the first attempt, ATTEMPT_FADE draws a new variant and sets up the second attempt.
    if (m_attempt < 2) {
        EventSound::stopBgm(MUSIC_FADE_MS);
        m_state.set(State::ATTEMPT_FADE);
        return;
    }
    EventSound::stopSeAll(SE_FADE_MS);
    // stopSeAll has just faded out the cursor sound played above, so a skip plays it once more.
    if (skipped) {
        EventSound::playSe(common_sound::CURSOR_OK);
    }
    m_state.set(judgeResult());
    setLampsInPlay(false, false, false);
}

CWLDirector::State CWLDirector::judgeResult() {
    const bool battle = isBattle();
    const int32_t humanRank = getHumanPlace();
    // The top row decides: the human's id 0 there is a win. In battle LOST means lifter 2 won, and
    // a tie overrides both as DRAW.
    State outcome = m_records[0].id == 0 ? State::WON : State::LOST;
    if (battle && m_tie) {
        outcome = State::DRAW;
    }
    const bool won = outcome == State::WON;
    // Looks a record up by id rather than by row, since the rows are sorted. An id with no record
    // gives 0.0.
    const auto weightOf = [this](const int32_t id) {
        for (const Record& r : m_records) {
            if (r.id == id) {
                return r.weight;
            }
        }
        return 0.0f;
    };
    if (battle) {
        storeBattleResult(0, won, weightOf(0));
        storeBattleResult(1, outcome == State::LOST, weightOf(1));
    } else {
        // The human's place is 1 to 4; the result takes it counted from 0.
        storeSingleResult(won, weightOf(0), humanRank - 1, m_newRecord);
    }
    return outcome;
}

void CWLDirector::celebrate(const State outcome) {
    const bool battle = isBattle();
    // The win effect over the winner.
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAllOn(1);
    const auto winAt = [this](const uint32_t p) {
        ZqVector3 at = getLifter(p)->getModelPosition();
        at.y = WIN_EFFECT_HEIGHT;
        return at;
    };
    // In battle LOST means lifter 2 won, so its effect plays over lifter 2. A draw or a
    // single-mode loss plays none.
    if (outcome == State::WON) {
        effects->playWin(0, winAt(0), true);
    } else if (battle && outcome == State::LOST) {
        effects->playWin(1, winAt(1), true);
    }
    // The poses: a draw gives both lifters the loser's pose of the second place.
    if (!battle) {
        // The single-mode pose follows the human's place, 1 to 4.
        getLifter(0)->setResultPose(getHumanPlace(), false);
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
    // In single mode only a win is happy. In battle any outcome but a draw has a winner: lifter 1
    // on WON, lifter 2 on LOST.
    const bool happy = battle ? outcome != State::DRAW : outcome == State::WON;
    EventSound::playBgm(happy ? common_sound::WIN_JINGLE : common_sound::LOSE_JINGLE);
    if (happy) {
        const uint32_t winner = outcome == State::WON ? 0 : 1;
        const ZqVector3 at = getLifter(winner)->getModelPosition();
        CCommonEffectFire* const fires = CCommonEffectFire::getInstance();
        // One burst on each side of the winner, FIRE_SPREAD away and FIRE_DROP lower, each with
        // its own random kind.
        for (const float side : {-1.0f, 1.0f}) {
            CCommonEffectFire::Burst burst;
            burst.position = at;
            burst.position.x += side * FIRE_SPREAD;
            burst.position.y -= FIRE_DROP;
            burst.kind = FIRE_FIRST_KIND + getGameRandom() % FIRE_KINDS;
            burst.side = viewOf(battle && isSplitScreen(), winner);
            fires->addBurst(burst);
        }
        fires->startSmoke();
    }
}

void CWLDirector::updateOutcome() {
    // Waits for both the heads-up's result and lifter 1's pose, which ends in state NONE.
    if (!getHud()->isResultEnded() || getLifter(0)->getState() != LiftState::NONE) {
        return;
    }
    CWLHud::Outcome outcome = CWLHud::Outcome::DRAW;
    if (m_state.is(State::WON)) {
        outcome = CWLHud::Outcome::WON;
    } else if (m_state.is(State::LOST)) {
        outcome = CWLHud::Outcome::LOST;
    }
    getHud()->showOutcome(outcome, isBattle());
    m_state.set(State::TICKET);
}

void CWLDirector::updateTicket() {
    if (!getHud()->isOutcomeEnded()) {
        return;
    }
    // The base takes the ticket once; the frames after only wait for its move.
    if (startTicketMove(m_records[0].id == 0)) {
        EventSound::playSe(isBattle() ? common_sound::DELETE_TICKET_MULTI
                                      : common_sound::DELETE_TICKET);
    }
    // Called on every frame of TICKET: it passes on once the ticket's move is done.
    handOverOnceMoved();
}
