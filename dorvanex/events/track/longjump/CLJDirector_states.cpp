// The long jump director's state handlers, each naming the next state, and what they share:
// the attempt set-up, the final result, the per-jumper prompts, lamps, cameras and marks.
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/event/PlayerSides.h"
#include "dorvanex/events/track/longjump/CLJCamera.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/longjump/CLJHud.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/events/track/longjump/CLJScene.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CSPModel.h"

using namespace longjump;
using JState = CLJPlayer::State;

namespace {

CCameraAnm* animatedCamera(CBaseCamera* const camera) {
    return dynamic_cast<CCameraAnm*>(camera);
}

} // namespace

void CLJDirector::updateGame(const float dt) {
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        getJumper(p)->setButtons(getButtons().isOn(p, BUTTON_RUN_A),
                                 getButtons().isOn(p, BUTTON_JUMP),
                                 getButtons().isOn(p, BUTTON_RUN_B));
    }
    switch (m_state.get()) {
    case State::INTRODUCTION:
        updateIntroduction();
        break;
    case State::INTRODUCTION_CAMERA:
        updateIntroductionCamera();
        break;
    case State::FADE:
        updateFade();
        break;
    case State::RANK_BOARD:
        updateRankBoard();
        break;
    case State::GO:
        updateGo();
        break;
    case State::MAIN:
        updateMain();
        break;
    case State::END_WAITING:
        updateEndWaiting();
        break;
    case State::RESULT:
        updateResult();
        break;
    case State::RESULT_WAIT:
        updateResultWait();
        break;
    case State::WIN:
    case State::LOSE:
    case State::DRAW:
        updateFinal();
        break;
    case State::TICKETS:
        updateTickets();
        break;
    }
    // The crowd flashes up to the result's wait.
    const State state = m_state.get();
    if (state != State::WIN && state != State::LOSE && state != State::DRAW &&
        state != State::TICKETS) {
        updateCrowdFlashes(dt);
    }
    CGameDirector::updateGame(dt);
}

// What entering a state starts; the handlers only wait and name the next state.
void CLJDirector::enterState(const State state) {
    switch (state) {
    case State::RANK_BOARD:
        enterRankBoard();
        break;
    case State::GO:
        // The try's banner: the first or the second attempt.
        getHud()->showTry(m_attempt == 1);
        EventSound::playSe(m_attempt == 1 ? SOUNDS[SOUND_FIRST_TRY] : SOUNDS[SOUND_SECOND_TRY]);
        break;
    case State::END_WAITING:
        enterEndWaiting();
        break;
    case State::RESULT:
        enterResult();
        break;
    case State::WIN:
    case State::LOSE:
    case State::DRAW:
        showFinalResult(state);
        break;
    default:
        break;
    }
}

void CLJDirector::updateIntroduction() {
    placeJumpers(true);
    m_attempt = 1;
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        setPlayerLamps(p, true, true, true);
    }
    EventSound::playSe(common_sound::BACKGROUND_CHEER);
    if (isBattle()) {
        setSplitScreen(true);
    }
    getHud()->showIntroduction();
    m_camera->setEntry(ENTRY_INTRO);
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        getJumper(p)->setState(JState::INTRODUCTION);
    }
    m_state.set(State::INTRODUCTION_CAMERA);
}

void CLJDirector::updateIntroductionCamera() {
    const CCameraAnm* const camera = animatedCamera(CCameraManager::getInstance()->getMainCamera());
    const bool pressed = anyPressed();
    if (pressed) {
        EventSound::playSe(common_sound::CURSOR_OK);
    }
    if (camera == nullptr || camera->isEnd() || getJumper(0)->isAnimationEnded() || pressed) {
        getHud()->endIntroduction();
        m_state.set(State::FADE);
    }
}

// The attempt starts with the fade's first frame: the screen fades out, the attempt is set up
// under the cover, and once the fade-in is over the rank board (single) or the try's banner
// (battle) follows.
void CLJDirector::updateFade() {
    setButtonLamp(0, BUTTON_JUMP, false);
    if (isBattle()) {
        setButtonLamp(1, BUTTON_JUMP, false);
    }
    if (!m_attemptRunning) {
        CGameFade::startFadeOut(FADE_MS);
        m_attemptRunning = true;
        return;
    }
    if (CGameFade::isFadedOut()) {
        CGameFade::startFadeIn(FADE_MS);
        setUpAttempt();
        return;
    }
    if (!CGameFade::isFadeIdle()) {
        return;
    }
    m_state.set(isBattle() ? State::GO : State::RANK_BOARD);
}

// The standings with this attempt's rival distances on the board, the camera held under it.
void CLJDirector::enterRankBoard() {
    if (CCameraAnm* const main = animatedCamera(CCameraManager::getInstance()->getMainCamera());
        main != nullptr) {
        main->hold();
    }
    drawRivals();
    std::array<CRankRecord, NR_COMPETITORS> records;
    for (uint32_t i = 0; i < NR_COMPETITORS; ++i) {
        records[i] = {m_standings[i].competitor, m_standings[i].id, m_standings[i].best};
    }
    getHud()->showStandings(records.data(), NR_COMPETITORS);
}

// A press cuts the board's hold short.
void CLJDirector::updateRankBoard() {
    m_camera->updateSpeed();
    if (anyPressed()) {
        getHud()->skipStandings();
    }
    if (!getHud()->isStandingsEnded()) {
        return;
    }
    if (CCameraAnm* const main = animatedCamera(CCameraManager::getInstance()->getMainCamera());
        main != nullptr) {
        main->play();
    }
    m_state.set(State::GO);
}

void CLJDirector::updateGo() {
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        getJumper(p)->setState(JState::READY);
    }
    m_state.set(State::MAIN);
}

void CLJDirector::updateMain() {
    if (!m_startPromptShown && getJumper(0)->isReady()) {
        getHud()->showGo();
        EventSound::playSe(common_sound::START);
        m_startPromptShown = true;
    }
    bool allFinished = true;
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        updateJumper(p);
        allFinished = allFinished && getJumper(p)->getState() == JState::FINISHED;
    }
    m_camera->updateSpeed();
    if (allFinished) {
        m_state.set(State::END_WAITING);
    }
}

// The attempt is over: no one waits, the fouls' banners.
void CLJDirector::enterEndWaiting() {
    getHud()->endWaits();
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        if (getJumper(p)->isFoul()) {
            getHud()->showFoul(p);
        }
    }
    m_attemptRunning = false;
}

void CLJDirector::updateJumper(const uint32_t p) {
    CLJPlayer* const j = getJumper(p);
    PerPlayer& per = m_per[p];
    const JState s = j->getState();
    if (s == JState::READY) {
        setButtonLamp(p, BUTTON_RUN_A, true);
        setButtonLamp(p, BUTTON_RUN_B, true);
        setButtonLamp(p, BUTTON_JUMP, false);
    } else if (j->isWindowOpen()) {
        setButtonLamp(p, BUTTON_RUN_A, false);
        setButtonLamp(p, BUTTON_RUN_B, false);
        setButtonLamp(p, BUTTON_JUMP, true);
    }
    // Flight cameras, once each.
    const float mark = j->getLandingMark();
    if (s == JState::FLIGHT && !per.flightCamera) {
        if (mark > LONG_JUMP_CM) {
            m_camera->setPlayerEntry(p, ENTRY_LONG);
            per.flightCamera = true;
        } else if (mark > SHORT_JUMP_MIN_CM && mark < SHORT_JUMP_MAX_CM) {
            m_camera->setPlayerEntry(p, ENTRY_SHORT);
            per.flightCamera = true;
        }
    }
    if (s == JState::RUN_THROUGH && !per.runThroughCamera) {
        m_camera->setPlayerEntry(p, ENTRY_MISSED);
        per.runThroughCamera = true;
    }
    if (s == JState::FALL && !per.fallCamera) {
        m_camera->setPlayerEntry(p, ENTRY_MISSED);
        per.fallCamera = true;
    }
    getHud()->setGauge(std::clamp(j->getSpeedRatio(), 0.0f, 1.0f), p);

    // Prompts: tapping during the run-up, the jump button in the window.
    if (s == JState::RUN_UP && !per.runPrompt) {
        per.runPrompt = true;
        getHud()->showTapPrompt(p);
    }
    if (per.runPrompt && !per.jumpPrompt && j->getSpeed() > SPEED_PROMPT_OFF &&
        getHud()->isPromptShown(p)) {
        getHud()->hidePrompt(p);
    }
    if (j->isWindowOpen() && !per.jumpPrompt) {
        per.jumpPrompt = true;
        getHud()->showJumpPrompt(p);
    }
    if (per.jumpPrompt && !per.jumpPromptDone &&
        (getButtons().isOn(p, BUTTON_JUMP) || !j->isWindowOpen() || j->isFoul())) {
        per.jumpPromptDone = true;
        getHud()->hidePrompt(p);
    }

    // The speed bar's frame follows the run-up, the take-off and the window.
    using Bar = CLJHud::Bar;
    if (s == JState::RUN_UP && !per.runGauge) {
        per.runGauge = true;
        getHud()->showBar(p, Bar::RunUp);
    } else if (s == JState::TAKE_OFF && !per.takeOffGauge) {
        per.takeOffGauge = true;
        getHud()->showBar(p, Bar::TakeOff);
    }
    if (j->isWindowOpen() && !j->isFoul() && !per.windowGauge) {
        per.windowGauge = true;
        getHud()->showBar(p, Bar::Window);
    } else if (per.windowGauge && (!j->isWindowOpen() || j->isFoul()) && getHud()->isBarShown(p)) {
        getHud()->hideBar(p);
    }

    // Battle: who has finished, and who waits for the other.
    if (isBattle() && s == JState::FINISHED && !per.finishedShown) {
        per.finishedShown = true;
        const CLJPlayer* const other = getJumper(otherPlayer(p));
        if (j->isFoul() || other->getState() != JState::FINISHED) {
            getHud()->showFinished(p, j->isFoul());
        }
    }
    placeMarks(p);
}

void CLJDirector::placeMarks(const uint32_t p) {
    CLJPlayer* const j = getJumper(p);
    PerPlayer& per = m_per[p];
    CScene* const scene = getScene();
    if (j->getState() == JState::FLIGHT && !per.footPlaced) {
        per.footPlaced = true;
        const ZqVector3 at = j->getModelPosition() + CLJScene::footOffset(j->getCharacter());
        CSPModel* const foot = scene->getObject(CLJScene::FOOTPRINT_1 + p);
        if (foot != nullptr) {
            foot->setTransXYZ(at.x, at.y - FOOTPRINT_DROP, at.z);
            if (!per.footScaled) {
                per.footScaled = true;
                foot->setScale(1.0f, 1.0f, CLJScene::footFactor(j->getCharacter()));
            }
            foot->setVisible(true);
        }
    }
    if (j->hasLanded() && !per.marksPlaced) {
        per.marksPlaced = true;
        const ZqVector3 at = j->getModelPosition() + j->getPosition() * LANDING_MARK_AHEAD;
        CSPModel* const mark = scene->getObject(CLJScene::LANDING_MARK_1 + p);
        if (mark != nullptr) {
            mark->setTransXYZ(at.x + LANDING_MARK_SHIFT[0], at.y + LANDING_MARK_SHIFT[1],
                              at.z + LANDING_MARK_SHIFT[2]);
            mark->setVisible(true);
        }
    }
}

void CLJDirector::updateEndWaiting() {
    // A foul's call is read to its end before the board comes in where it stands.
    if (m_state.isTimedOut() && getHud()->areCallsEnded()) {
        m_state.set(State::RESULT);
    }
}

// The attempt's distances recorded and the result board brought in (single mode: with the new
// record after the second attempt).
void CLJDirector::enterResult() {
    recordDistances();
    getHud()->showScores(true, m_standings, m_distances);

    if (isBattle()) {
        EventSound::playSe(common_sound::FADE_IN_RESULT_MULTI);
    } else {
        EventSound::playSe(common_sound::FADE_IN_RESULT);
        const float record = CGameWork::getInstance().getEventBestValue(EVENT);
        if (m_attempt == 2 && std::trunc(100.0f * record) < std::trunc(100.0f * getBest(0))) {
            m_newRecord = true;
            EventSound::playSe(common_sound::NEW_RECORD);
        }
    }
    getHud()->showResult(m_newRecord, resultWaitMs());
}

void CLJDirector::updateResult() {
    if (getHud()->isResultEntranceEnded()) {
        m_state.set(State::RESULT_WAIT);
    }
}

// The board holds its time (the heads-up's, from the same number) or until a button.
void CLJDirector::updateResultWait() {
    const bool pressed = anyPressed();
    if (m_state.time() < resultWaitMs() && !pressed) {
        return;
    }
    if (pressed) {
        getHud()->skipResult();
    }
    EventSound::playSe(common_sound::FADE_OUT_RESULT);
    if (m_attempt == 1) {
        nextAttempt();
        m_state.set(State::FADE);
    } else {
        finalResult(pressed);
    }
}

void CLJDirector::updateFinal() {
    if (!getHud()->isResultEnded()) {
        return;
    }
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        if (getJumper(p)->getState() != JState::POSE_ENDED) {
            return;
        }
    }
    CLJHud::Outcome outcome = CLJHud::Outcome::DRAW;
    if (m_state.is(State::WIN)) {
        outcome = CLJHud::Outcome::WIN;
    } else if (m_state.is(State::LOSE)) {
        outcome = CLJHud::Outcome::LOSE;
    }
    getHud()->showOutcome(outcome);
    m_state.set(State::TICKETS);
}

void CLJDirector::updateTickets() {
    if (isFinished() || !getHud()->isBannerEnded()) {
        return;
    }
    // A single player first in the standings keeps the ticket. The base takes it once; the
    // frames after only wait for its move.
    if (startTicketMove(m_standings[0].competitor == 0)) {
        EventSound::playSe(isBattle() ? common_sound::DELETE_TICKET_MULTI
                                      : common_sound::DELETE_TICKET);
    }
    handOverOnceMoved([] { EventSound::stopBgm(EXIT_MUSIC_FADE_MS); });
}

void CLJDirector::placeJumpers(const bool markers) {
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        CLJPlayer* const j = getJumper(p);
        const int32_t c = j->getCharacter();
        j->setVisible(true);
        j->setRotationY(JUMPER_TURN);
        j->setPosition(ZqVector3(-1.0f, 0.0f, 0.0f));
        j->placeAt(ZqVector3(RUNWAY_START[0] + START_OFFSETS[CPlayerBase::characterIndex(c)],
                             RUNWAY_START[1], RUNWAY_START[2]));
        j->setMarkerVisible(markers);
        j->setState(JState::IDLE);
    }
}

void CLJDirector::setUpAttempt() {
    m_tie = false;
    if (!isBattle()) {
        getHud()->resetGauges();
    }
    // The marks of the last attempt go.
    for (uint32_t i = CLJScene::FOOTPRINT_1; i <= CLJScene::LANDING_MARK_2; ++i) {
        if (CSPModel* const mark = getScene()->getObject(i); mark != nullptr) {
            mark->setVisible(false);
        }
    }
    placeJumpers(false);
    m_camera->setEntry(ENTRY_RUN_UP);
    EventSound::playBgm(SOUNDS[SOUND_BGM]);
}

void CLJDirector::nextAttempt() {
    getHud()->showScores(false, m_standings, m_distances);
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        getJumper(p)->resetAttempt();
    }
    ++m_attempt;
    m_startPromptShown = false;
    for (PerPlayer& per : m_per) {
        const bool scaled = per.footScaled;
        per = {};
        per.footScaled = scaled;
    }
}

// The final result decided, stored and posed; entering the final state shows it.
void CLJDirector::finalResult(const bool byButton) {

    EventSound::stopBgm(FINAL_MUSIC_FADE_MS);
    if (byButton) {
        EventSound::playSe(common_sound::CURSOR_OK);
    }
    if (!isBattle()) {
        const float best = getBest(0);
        int32_t ahead = 0;
        for (uint32_t i = 1; i <= NR_RIVALS; ++i) {
            ahead += getBest(i) > best ? 1 : 0;
        }
        const uint8_t win = ahead == 0 ? 1 : 0;
        CLJPlayer* const j = getJumper(0);
        j->setResultPose(win != 0 ? 2 : ahead);
        j->setState(win != 0 ? JState::WIN_POSE : JState::LOSE_POSE);
        EventSound::playBgm(win != 0 ? common_sound::WIN_JINGLE : common_sound::LOSE_JINGLE);
        storeSingleResult(win != 0, best, ahead, m_newRecord);
        m_state.set(win != 0 ? State::WIN : State::LOSE);
        return;
    }
    const State outcome = battleOutcome(getBest(0), getBest(1));
    m_tie = outcome == State::DRAW;
    const int32_t winner = winnerOf(outcome);
    for (uint32_t p = 0; p < 2; ++p) {
        CLJPlayer* const j = getJumper(p);
        const bool won = winner == static_cast<int32_t>(p);
        j->setResultPose(winner >= 0 ? 3 : 1);
        j->setState(won ? JState::WIN_POSE : JState::LOSE_POSE);
        storeBattleResult(p, won, getBest(p));
    }
    EventSound::playBgm(winner >= 0 ? common_sound::WIN_JINGLE : common_sound::LOSE_JINGLE);
    m_state.set(outcome);
}

// The winning player of a final state: player 1 wins in WIN; in battle mode player 2 in LOSE;
// nobody (-1) in a single loss or a draw.
int32_t CLJDirector::winnerOf(const State outcome) const {
    if (outcome == State::WIN) {
        return 0;
    }
    return outcome == State::LOSE && isBattle() ? 1 : -1;
}

// The result board's figures go with it (the heads-up plays it out once its hold is over, and
// the final states wait for it); the result cameras, the celebration and the winner's effect.
void CLJDirector::showFinalResult(const State outcome) {
    const int32_t winner = winnerOf(outcome);
    getHud()->showScores(false, m_standings, m_distances);
    m_camera->showResult();
    startCelebration(winner);
    setLampsInPlay(false, false, false);
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAll();
    if (winner >= 0) {
        const ZqVector3 at = getJumper(static_cast<uint32_t>(winner))->getModelPosition();
        effects->playWin(static_cast<uint32_t>(winner), ZqVector3(at.x, WINNER_EFFECT_HEIGHT, at.z),
                         false);
    }
}
