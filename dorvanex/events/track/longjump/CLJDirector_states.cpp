// The long jump director's state handlers, each naming the next state, and what they share:
// the attempt set-up, the final result, the per-jumper prompts, lamps, cameras and marks.
#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/events/track/longjump/CLJCamera.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/longjump/CLJHud.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/events/track/longjump/CLJScene.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CSPModel.h"

using namespace longjump;
using Mode = CLJHud::Mode;
using JState = CLJPlayer::State;

namespace {

constexpr int32_t SUCCESSOR = chapterNumber(ChapterId::SELECT_GAME);

CCameraAnm* animatedCamera(CBaseCamera* const camera) {
    return dynamic_cast<CCameraAnm*>(camera);
}

void lamp(const uint32_t player, const uint32_t button, const bool on) {
    if (on) {
        setLampOn(playerButtonLamp(player, button));
    } else {
        setLampOff(playerButtonLamp(player, button));
    }
}

} // namespace

void CLJDirector::setState(const State state) {
    m_state = state;
}

bool CLJDirector::anyButton(const bool eitherPlayer) const {
    return m_buttons.any(eitherPlayer ? 2 : 1);
}

void CLJDirector::updateGame(const float dt) {
    m_buttons.read();
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        getJumper(p)->setButtons(m_buttons.isOn(p, BUTTON_RUN_A), m_buttons.isOn(p, BUTTON_JUMP),
                                 m_buttons.isOn(p, BUTTON_RUN_B));
    }
    switch (m_state) {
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
        updateRankBoard(dt);
        break;
    case State::GO:
        for (uint32_t p = 0; p < getNrJumpers(); ++p) {
            getJumper(p)->enter(JState::READY);
        }
        setState(State::MAIN);
        break;
    case State::MAIN:
        updateMain();
        break;
    case State::END_WAITING:
        updateEndWaiting(dt);
        break;
    case State::RESULT:
        updateResult();
        break;
    case State::RESULT_WAIT:
        updateResultWait(dt);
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
    CCommonEffectFire::getInstance()->update(dt);
    if (m_state <= State::RESULT_WAIT) {
        updateCrowdFlashes(dt);
    }
    CGameDirector::updateGame(dt);
}

void CLJDirector::updateIntroduction() {
    placeJumpers();
    m_attempt = 1;
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        lamp(p, BUTTON_RUN_A, true);
        lamp(p, BUTTON_JUMP, true);
        lamp(p, BUTTON_RUN_B, true);
    }
    CSoundManager::getInstance()->playSe(sound::CHEER);
    if (isBattle()) {
        setSplitScreen(true);
    }
    m_pLayout->play(SLOT_PROMPT_1, layer::INTRO_PROMPT, Mode::STAY);
    m_pLayout->play(SLOT_GAUGE, isBattle() ? layer::GAUGE_BATTLE : layer::GAUGE_SINGLE, Mode::LOOP);
    if (isBattle()) {
        m_pLayout->play(SLOT_ATTEMPT, layer::ATTEMPT_BATTLE, Mode::STAY);
    }
    m_camera->setEntry(ENTRY_INTRO);
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        getJumper(p)->enter(JState::INTRODUCTION);
    }
    setState(State::INTRODUCTION_CAMERA);
}

void CLJDirector::updateIntroductionCamera() {
    if (m_pLayout->getLayerIndex(SLOT_PROMPT_1) == layer::INTRO_PROMPT &&
        m_pLayout->isEnd(SLOT_PROMPT_1)) {
        m_pLayout->play(SLOT_PROMPT_1, layer::INTRO_PROMPT_LOOP, Mode::LOOP);
    }
    const CCameraAnm* const camera = animatedCamera(CCameraManager::getInstance()->getMainCamera());
    const bool pressed = anyButton(isBattle());
    if (pressed) {
        CSoundManager::getInstance()->playSe(sound::CURSOR_OK);
    }
    if (camera == nullptr || camera->isEnd() || getJumper(0)->isAnimationEnd() || pressed) {
        m_pLayout->hide(SLOT_GAUGE);
        m_pLayout->play(SLOT_PROMPT_1, layer::INTRO_PROMPT_OUT, Mode::HIDE);
        setState(State::FADE);
    }
}

void CLJDirector::updateFade() {
    lamp(0, BUTTON_JUMP, false);
    if (isBattle()) {
        lamp(1, BUTTON_JUMP, false);
    }
    if (!m_fadeStarted) {
        CGameFade::startFadeOut(FADE_MS);
        m_fadeStarted = true;
        m_attemptRunning = true;
        return;
    }
    if (!m_fadeDone) {
        if (CGameFade::isFadedOut()) {
            CGameFade::startFadeIn(FADE_MS);
            setUpAttempt();
            m_fadeDone = true;
        }
        return;
    }
    if (!CGameFade::isFadeIdle()) {
        return;
    }
    m_fadeStarted = false;
    m_fadeDone = false;
    if (isBattle()) {
        announceTry();
        setState(State::GO);
        return;
    }
    if (CCameraAnm* const main = animatedCamera(CCameraManager::getInstance()->getMainCamera());
        main != nullptr) {
        main->hold();
    }
    drawRivals();
    std::array<CRankRecord, NR_COMPETITORS> records;
    for (uint32_t i = 0; i < NR_COMPETITORS; ++i) {
        records[i] = {m_standings[i].competitor, m_standings[i].id, m_standings[i].best};
    }
    m_pRankBoard->setRecords(records.data(), NR_COMPETITORS);
    m_pRankBoard->show();
    setState(State::RANK_BOARD);
}

void CLJDirector::updateRankBoard(const float dt) {
    m_camera->updateSpeed();
    if (m_pRankBoard->update(dt)) {
        return;
    }
    if (CCameraAnm* const main = animatedCamera(CCameraManager::getInstance()->getMainCamera());
        main != nullptr) {
        main->play();
    }
    announceTry();
    setState(State::GO);
}

void CLJDirector::updateMain() {
    if (!m_startPromptShown && getJumper(0)->isReady()) {
        m_pLayout->play(SLOT_READY_1, layer::GO, Mode::HIDE);
        CSoundManager::getInstance()->playSe(sound::START);
        m_startPromptShown = true;
    }
    bool allFinished = true;
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        updateJumper(p);
        allFinished = allFinished && getJumper(p)->state() == JState::FINISHED;
    }
    m_camera->updateSpeed();
    if (!allFinished) {
        return;
    }
    if (!isBattle()) {
        if (getJumper(0)->isFoul()) {
            m_pLayout->play(SLOT_READY_1, layer::FOUL, Mode::HIDE);
        }
    } else {
        if (getJumper(0)->isFoul()) {
            m_pLayout->play(SLOT_READY_1, layer::BATTLE_RESULT_1, Mode::HIDE);
        }
        if (getJumper(1)->isFoul()) {
            m_pLayout->play(SLOT_READY_2, layer::BATTLE_RESULT_2, Mode::HIDE);
        }
    }
    m_attemptRunning = false;
    m_endWaitTimer = 0.0f;
    setState(State::END_WAITING);
}

void CLJDirector::updateJumper(const uint32_t p) {
    CLJPlayer* const j = getJumper(p);
    PerPlayer& per = m_per[p];
    const JState s = j->state();
    if (s == JState::READY) {
        lamp(p, BUTTON_RUN_A, true);
        lamp(p, BUTTON_RUN_B, true);
        lamp(p, BUTTON_JUMP, false);
    } else if (j->isWindowOpen()) {
        lamp(p, BUTTON_RUN_A, false);
        lamp(p, BUTTON_RUN_B, false);
        lamp(p, BUTTON_JUMP, true);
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
    m_pHud->setGauge(std::clamp(j->getSpeedRatio(), 0.0f, 1.0f), p);

    // Prompts: tapping during the run-up, the jump button in the window.
    const uint32_t prompt = SLOT_PROMPT_1 + p;
    if (s == JState::RUN_UP && !per.runPrompt) {
        per.runPrompt = true;
        const uint32_t tap =
            !isBattle() ? layer::TAP_SINGLE : (p == 0 ? layer::TAP_1 : layer::TAP_2);
        m_pLayout->play(prompt, tap, Mode::LOOP);
    }
    if (per.runPrompt && !per.jumpPrompt && j->getSpeed() > SPEED_PROMPT_OFF &&
        m_pLayout->isShown(prompt)) {
        m_pLayout->hide(prompt);
    }
    if (j->isWindowOpen() && !per.jumpPrompt) {
        per.jumpPrompt = true;
        const uint32_t jump =
            !isBattle() ? layer::JUMP_SINGLE : (p == 0 ? layer::JUMP_1 : layer::JUMP_2);
        m_pLayout->play(prompt, jump, Mode::LOOP);
    }
    if (per.jumpPrompt && !per.jumpPromptDone &&
        (m_buttons.isOn(p, BUTTON_JUMP) || !j->isWindowOpen() || j->isFoul())) {
        per.jumpPromptDone = true;
        m_pLayout->hide(prompt);
    }

    // The speed bar's frame follows the run-up, the take-off and the window.
    const uint32_t bar = SLOT_SPEED_BAR_1 + p;
    if (s == JState::RUN_UP && !per.runGauge) {
        per.runGauge = true;
        m_pLayout->play(bar, layer::BAR_RUN, Mode::STAY);
    } else if (s == JState::TAKE_OFF && !per.takeOffGauge) {
        per.takeOffGauge = true;
        m_pLayout->play(bar, layer::BAR_TAKE_OFF, Mode::STAY);
    }
    if (j->isWindowOpen() && !j->isFoul() && !per.windowGauge) {
        per.windowGauge = true;
        m_pLayout->play(bar, layer::BAR_WINDOW, Mode::STAY);
    } else if (per.windowGauge && (!j->isWindowOpen() || j->isFoul()) && m_pLayout->isShown(bar)) {
        m_pLayout->hide(bar);
    }

    // Battle: who has finished, and who waits for the other.
    if (isBattle() && s == JState::FINISHED && !per.finishedShown) {
        per.finishedShown = true;
        const CLJPlayer* const other = getJumper(1 - p);
        if (j->isFoul()) {
            m_pLayout->play(SLOT_READY_1 + p, layer::BATTLE_FOUL_1 + 2 * p, Mode::HIDE);
        } else if (other->state() != JState::FINISHED) {
            m_pLayout->play(SLOT_READY_1 + p, layer::BATTLE_DONE_1 - 3 * p, Mode::HIDE);
        }
    }
    placeMarks(p);
}

void CLJDirector::placeMarks(const uint32_t p) {
    CLJPlayer* const j = getJumper(p);
    PerPlayer& per = m_per[p];
    CScene* const scene = getScene();
    if (j->state() == JState::FLIGHT && !per.footPlaced) {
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

void CLJDirector::updateEndWaiting(const float dt) {
    m_endWaitTimer += dt;
    if (m_endWaitTimer < END_WAIT_MS) {
        return;
    }
    recordDistances();
    showResultScores(true);
    CSoundManager* const sounds = CSoundManager::getInstance();
    if (isBattle()) {
        m_pLayout->play(SLOT_RESULT, layer::RESULT_BATTLE, Mode::STAY);
        sounds->playSe(sound::FADE_IN_RESULT_MULTI);
    } else {
        sounds->playSe(sound::FADE_IN_RESULT);
        const float record = CGameWork::getInstance().getEventBestValue(EVENT);
        if (m_attempt == 2 && std::trunc(100.0f * record) < std::trunc(100.0f * getBest(0))) {
            m_newRecord = true;
            m_pLayout->play(SLOT_RECORD, layer::RECORD_IN, Mode::STAY);
            sounds->playSe(sound::NEW_RECORD);
        }
        m_pLayout->play(SLOT_RESULT, layer::RESULT_SINGLE, Mode::STAY);
    }
    setState(State::RESULT);
}

void CLJDirector::updateResult() {
    if (!m_pLayout->isEnd(SLOT_RESULT)) {
        return;
    }
    if (isBattle()) {
        m_pLayout->play(SLOT_RESULT, layer::RESULT_LOOP_BATTLE, Mode::LOOP);
    } else {
        if (m_newRecord) {
            m_pLayout->play(SLOT_RECORD, layer::RECORD_LOOP, Mode::STAY);
        }
        m_pLayout->play(SLOT_RESULT, layer::RESULT_LOOP_SINGLE, Mode::LOOP);
        m_pLayout->play(SLOT_BADGE, layer::BADGE, Mode::LOOP);
    }
    m_resultTimer = 0.0f;
    setState(State::RESULT_WAIT);
}

void CLJDirector::updateResultWait(const float dt) {
    m_resultTimer += dt;
    const bool pressed = anyButton(isBattle());
    if (m_resultTimer < (m_newRecord ? RECORD_WAIT_MS : RESULT_WAIT_MS) && !pressed) {
        return;
    }
    CSoundManager::getInstance()->playSe(sound::FADE_OUT_RESULT);
    m_pLayout->hide(SLOT_BADGE);
    if (m_attempt == 1) {
        nextAttempt();
        setState(State::FADE);
    } else {
        finalResult(pressed);
    }
}

void CLJDirector::updateFinal() {
    if (!m_pLayout->isEnd(SLOT_RESULT)) {
        return;
    }
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        if (getJumper(p)->state() != JState::POSE_ENDED) {
            return;
        }
    }
    uint32_t banner = layer::DRAW;
    if (m_state == State::WIN) {
        banner = isBattle() ? layer::WIN_BATTLE : layer::WIN_SINGLE;
    } else if (m_state == State::LOSE) {
        banner = isBattle() ? layer::LOSE_BATTLE : layer::LOSE_SINGLE;
    }
    m_pLayout->play(SLOT_READY_1, banner, Mode::HIDE);
    setState(State::TICKETS);
}

void CLJDirector::updateTickets() {
    if (isFinished() || !m_pLayout->isEnd(SLOT_READY_1)) {
        return;
    }
    if (!m_ticketsHandled) {
        m_ticketsHandled = true;
        // The attract demo plays without tickets; a single player first in the standings keeps
        // the ticket.
        const bool ticket = isBattle() || m_standings[0].competitor != 0;
        if (ticket && !CGameWork::getInstance().isDemo()) {
            CSoundManager::getInstance()->playSe(isBattle() ? sound::DELETE_TICKET_MULTI
                                                            : sound::DELETE_TICKET);
            m_pHud->startTicketMove(true);
            m_ticketUsed = true;
        }
    }
    if (!m_pHud->isTicketMoveDone()) {
        return;
    }
    CSoundManager::getInstance()->stopBgm(EXIT_MUSIC_FADE_MS);
    CSequenceManager::getInstance()->setNextSequence(SUCCESSOR);
    setFinished(true);
}

void CLJDirector::placeJumpers() {
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        CLJPlayer* const j = getJumper(p);
        const int32_t c = j->getCharacter();
        j->setVisible(true);
        j->setRotationY(JUMPER_TURN);
        j->setPosition(ZqVector3(-1.0f, 0.0f, 0.0f));
        j->placeAt(ZqVector3(RUNWAY_START[0] + START_OFFSETS[c >= 0 && c < 10 ? c : 0],
                             RUNWAY_START[1], RUNWAY_START[2]));
        j->setMarkerVisible(true);
        j->enter(JState::IDLE);
    }
}

void CLJDirector::setUpAttempt() {
    m_tie = false;
    if (!isBattle()) {
        m_pHud->resetGauges();
    }
    // The marks of the last attempt go.
    for (uint32_t i = CLJScene::FOOTPRINT_1; i <= CLJScene::LANDING_MARK_2; ++i) {
        if (CSPModel* const mark = getScene()->getObject(i); mark != nullptr) {
            mark->setVisible(false);
        }
    }
    placeJumpers();
    m_camera->setEntry(ENTRY_RUN_UP);
    CSoundManager::getInstance()->playBgm(sound::BGM);
}

void CLJDirector::announceTry() {
    const bool first = m_attempt == 1;
    m_pLayout->play(SLOT_READY_1, first ? layer::FIRST_TRY : layer::SECOND_TRY, Mode::HIDE);
    CSoundManager::getInstance()->playSe(first ? sound::FIRST_TRY : sound::SECOND_TRY);
}

void CLJDirector::nextAttempt() {
    showResultScores(false);
    if (!isBattle() && m_newRecord) {
        m_pLayout->play(SLOT_RECORD, layer::RECORD_OUT, Mode::STAY);
    }
    m_pLayout->play(SLOT_RESULT, isBattle() ? layer::RESULT_OUT_BATTLE : layer::RESULT_OUT_SINGLE,
                    Mode::HIDE);
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        getJumper(p)->resetAttempt();
    }
    ++m_attempt;
    m_resultTimer = 0.0f;
    m_endWaitTimer = 0.0f;
    m_startPromptShown = false;
    for (PerPlayer& per : m_per) {
        const bool scaled = per.footScaled;
        per = {};
        per.footScaled = scaled;
    }
}

void CLJDirector::finalResult(const bool byButton) {
    CSoundManager* const sounds = CSoundManager::getInstance();
    sounds->stopBgm(FINAL_MUSIC_FADE_MS);
    if (byButton) {
        sounds->playSe(sound::CURSOR_OK);
    }
    CGameWork& work = CGameWork::getInstance();
    int32_t winner = -1;
    if (!isBattle()) {
        const float best = getBest(0);
        int32_t ahead = 0;
        for (uint32_t i = 1; i <= NR_RIVALS; ++i) {
            ahead += getBest(i) > best ? 1 : 0;
        }
        const uint8_t win = ahead == 0 ? 1 : 0;
        CLJPlayer* const j = getJumper(0);
        j->setResultPose(win != 0 ? 2 : ahead);
        j->enter(win != 0 ? JState::WIN_POSE : JState::LOSE_POSE);
        sounds->playBgm(win != 0 ? sound::WIN_JINGLE : sound::LOSE_JINGLE);
        work.storeEventResult(EVENT, 0, win, best, win, ahead, m_newRecord ? 1 : 0);
        winner = win != 0 ? 0 : -1;
        setState(win != 0 ? State::WIN : State::LOSE);
    } else {
        const State outcome = battleOutcome(getBest(0), getBest(1));
        m_tie = outcome == State::DRAW;
        winner = outcome == State::WIN ? 0 : (outcome == State::LOSE ? 1 : -1);
        for (uint32_t p = 0; p < 2; ++p) {
            CLJPlayer* const j = getJumper(p);
            const bool won = winner == static_cast<int32_t>(p);
            j->setResultPose(winner >= 0 ? 3 : 1);
            j->enter(won ? JState::WIN_POSE : JState::LOSE_POSE);
            work.storeEventResult(EVENT, p, won ? 1 : 0, getBest(p), 0, -1, 0);
        }
        sounds->playBgm(winner >= 0 ? sound::WIN_JINGLE : sound::LOSE_JINGLE);
        setState(outcome);
    }
    // The result board's loop never ends by itself: it plays out with the closing layer, so
    // that the final states' wait for it ends; its figures go with it.
    showResultScores(false);
    m_pLayout->play(SLOT_RESULT, isBattle() ? layer::RESULT_OUT_BATTLE : layer::RESULT_OUT_SINGLE,
                    Mode::HIDE);
    m_camera->showResult();
    startCelebration(winner);
    lampsOff();
    CEffectManager* const effects = CEffectManager::getInstance();
    effects->stopAll();
    if (winner >= 0) {
        const ZqVector3 at = getJumper(static_cast<uint32_t>(winner))->getModelPosition();
        effects->playWin(static_cast<uint32_t>(winner), ZqVector3(at.x, WINNER_EFFECT_HEIGHT, at.z),
                         false);
    }
}

void CLJDirector::lampsOff() {
    for (uint32_t p = 0; p < getNrJumpers(); ++p) {
        lamp(p, BUTTON_RUN_A, false);
        lamp(p, BUTTON_JUMP, false);
        lamp(p, BUTTON_RUN_B, false);
    }
}
