// The javelin director's states: entry actions, and each state's frame, which names the state that
// follows when its wait is over or its time limit (the state table's) has passed.
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/javelin/CJavelinCamera.h"
#include "dorvanex/events/track/javelin/CJavelinDirector.h"
#include "dorvanex/events/track/javelin/CJavelinHud.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"

using namespace javelin;

// True only while the screen fade reports faded out and m_fadeHeld is clear. While the fade is
// held, updateIntroduction and updateTurn move on only when their state's time limit has passed.
bool CJavelinDirector::isFadedOut() const {
    return CGameFade::isFadedOut() && !m_fadeHeld;
}

// Only these three opening states count; BEFORE_START and every later state do not.
bool CJavelinDirector::isIntroducing() const {
    return m_state.is(State::SCENE_INTRODUCTION) || m_state.is(State::HOW_TO_PLAY) ||
           m_state.is(State::PLAYER_INTRODUCTION);
}

// Runs the entry actions of the state being entered. The mode is read once so that every branch
// sees the same value.
void CJavelinDirector::enterState(const State state) {
    const bool battle = isBattle();
    switch (state) {
    case State::PLAYER_INTRODUCTION:
        EventSound::playSe(common_sound::BACKGROUND_CHEER);
        // Player 0's middle lamp lights in both modes. Player 1's lamp, the split screen and the
        // divider are added only in a battle.
        setButtonLamp(0, BUTTON_MIDDLE, true);
        if (battle) {
            setButtonLamp(1, BUTTON_MIDDLE, true);
            setSplitScreen(true);
            getHud()->showDivider();
        }
        getHud()->showBanner(m_attempt);
        // Each thrower starts its introduction with its own camera setup, so p indexes the thrower
        // and the camera view alike.
        for (uint32_t p = 0; p < getNrThrowers(); ++p) {
            getThrower(p)->setState(ThrowState::INTRODUCTION);
            m_camera->setSetup(CJavelinCamera::SETUP_INTRODUCTION, true, p, false);
            getThrower(p)->setMarkerVisible(true);
        }
        break;
    case State::RANK_SHOW:
        // The place and draw flags start over for this attempt before computeStandings runs below.
        m_place = 4;
        m_draw = false;
        getHud()->reset(m_attempt);
        // Each thrower is reset for the attempt, its tap prompt is cleared, it is handed a javelin
        // and its camera is held. Placing at the start is done in a second pass, after every
        // thrower has been reset.
        for (uint32_t p = 0; p < getNrThrowers(); ++p) {
            CJavelinPlayer* const thrower = getThrower(p);
            thrower->reset(m_attempt);
            m_tapPrompt[p] = false;
            thrower->setState(ThrowState::WAIT);
            thrower->takeJavelin();
            m_camera->setSetup(CJavelinCamera::SETUP_ATTEMPT, true, p, false);
            m_camera->hold(p);
            thrower->setMarkerVisible(false);
        }
        for (uint32_t p = 0; p < getNrThrowers(); ++p) {
            getThrower(p)->placeAtStart();
        }
        // The screen is covered at this point, by the introduction's fade or by the turn's fade,
        // so this fade reveals the rank board.
        CGameFade::startFadeIn(RANK_FADE_IN_MS);
        computeStandings(true);
        if (!battle) {
            getHud()->showStandings(m_standings, NR_ROWS);
        }
        getHud()->setPanelVisible(true);
        if (!battle) {
            getHud()->setExtraVisible(true);
        }
        // In a battle the first attempt's divider was shown at PLAYER_INTRODUCTION. showResult
        // hides it, so from the second attempt on it must be shown again.
        if (battle && m_attempt != 0) {
            getHud()->showDivider();
        }
        // The background music starts only with the first attempt and runs on through the second.
        // It is stopped in RESULT_DISPLAY of the second attempt.
        if (m_attempt == 0) {
            EventSound::playBgm(SOUNDS[SOUND_BGM]);
        }
        break;
    case State::CHANCE_NUM_SHOW:
        getHud()->playAttemptNumber(m_attempt);
        EventSound::playSe(SOUNDS[m_attempt == 0 ? SOUND_FIRST_TRY : SOUND_SECOND_TRY]);
        break;
    case State::GAME_START:
        // The throwers go ready and the cameras held in RANK_SHOW are released.
        for (uint32_t p = 0; p < getNrThrowers(); ++p) {
            getThrower(p)->setState(ThrowState::READY);
            m_camera->release(p);
        }
        buttonLampsOff();
        setLampsInPlay(true, false, true);
        break;
    case State::IN_GAME:
        getHud()->playStartSignal();
        EventSound::playSe(common_sound::START);
        break;
    case State::RESULT_DISPLAY:
        computeStandings(false);
        getHud()->showResult(makeResult());
        EventSound::playSe(battle ? common_sound::FADE_IN_RESULT_MULTI
                                  : common_sound::FADE_IN_RESULT);
        if (!battle) {
            getHud()->setExtraVisible(false);
        }
        // Only the second attempt (m_attempt 1) stores the result and stops the music. A new
        // record counts only in single mode, where it gets its own sound and the longer record
        // fade.
        if (m_attempt == 1) {
            storeResult();
            if (!battle && m_newRecord) {
                EventSound::playSe(common_sound::NEW_RECORD);
                EventSound::stopBgm(MUSIC_FADE_RECORD_MS);
            } else {
                EventSound::stopBgm(MUSIC_FADE_MS);
            }
        }
        // The middle lamp is lit for player 1 in a battle and for player 0 otherwise.
        setButtonLamp(battle ? 1 : 0, BUTTON_MIDDLE, true);
        break;
    case State::TURN_TO_SECOND_TIME:
        CGameFade::startFadeOut(TURN_FADE_MS);
        break;
    case State::END_ANIME: {
        EventSound::stopSeAll(SE_STOP_MS);
        for (uint32_t p = 0; p < getNrThrowers(); ++p) {
            // Each thrower's end animation gets the same place, draw and record flags.
            getThrower(p)->end({m_place, m_draw != 0, m_newRecord != 0});
            m_camera->endShot(p);
        }
        // In a battle any result but a draw takes the win jingle. In single mode only place 0
        // does.
        const bool won = battle ? !m_draw : m_place == 0;
        EventSound::playBgm(won ? common_sound::WIN_JINGLE : common_sound::LOSE_JINGLE);
        CEffectManager* const effects = CEffectManager::getInstance();
        effects->stopAllOn(1);
        const ZqVector3 at(WIN_EFFECT_X, WIN_EFFECT_Y, 0.0f);
        // The win effect's first argument follows the place: 0 for place 0, and 1 for place 1 only
        // in a battle. A draw plays neither.
        if (!m_draw && m_place == 0) {
            effects->playWin(0, at, false);
        } else if (battle && !m_draw && m_place == 1) {
            effects->playWin(1, at, false);
        }
        startFireworks();
        buttonLampsOff();
        break;
    }
    case State::END_AEP:
        // DRAW is chosen only in a battle, which keeps showOutcome's assertion against a draw in
        // single mode. Otherwise place 0 gives WIN and any other place gives LOSE.
        getHud()->showOutcome(battle && m_draw ? CJavelinHud::Outcome::DRAW
                              : m_place == 0   ? CJavelinHud::Outcome::WIN
                                               : CJavelinHud::Outcome::LOSE);
        break;
    case State::TICKET:
        // Entered only when the ticket is not kept; the attract demo starts no move and plays
        // no sound.
        if (startTicketMove(keepsTicket())) {
            EventSound::playSe(battle ? common_sound::DELETE_TICKET_MULTI
                                      : common_sound::DELETE_TICKET);
        }
        break;
    case State::SCENE_INTRODUCTION:
    case State::HOW_TO_PLAY:
    case State::BEFORE_START:
        break;
    }
}

// The state's frame runs only while the director is neither paused nor finished. The throwers
// below are driven every frame regardless.
void CJavelinDirector::updateGame(const float dt) {
    if (!isPaused() && !isFinished()) {
        switch (m_state.get()) {
        case State::PLAYER_INTRODUCTION:
            updateIntroduction();
            break;
        case State::RANK_SHOW:
            updateRankShow();
            break;
        case State::CHANCE_NUM_SHOW:
            updateAttemptNumber();
            break;
        case State::GAME_START:
            updateStart();
            break;
        case State::IN_GAME:
            updateInGame();
            break;
        case State::RESULT_DISPLAY:
            updateResult();
            break;
        case State::TURN_TO_SECOND_TIME:
            updateTurn();
            break;
        case State::END_ANIME:
            updateEndAnimation();
            break;
        case State::END_AEP:
            updateEndLayout();
            break;
        case State::TICKET:
            updateTicket();
            break;
        case State::SCENE_INTRODUCTION:
        case State::HOW_TO_PLAY:
        case State::BEFORE_START:
            break;
        }
    }
    // The throwers take this frame's buttons and their go-ahead.
    for (uint32_t p = 0; p < getNrThrowers(); ++p) {
        // A missing thrower is skipped. Each present thrower is controlled first and then gets its
        // go-ahead.
        if (CJavelinPlayer* const thrower = getThrower(p); thrower != nullptr) {
            thrower->control(dt, getButtons());
            giveGoAhead(p, *thrower);
        }
    }
}

// Works in two phases split by m_introClosing. First it waits until every thrower's introduction
// has ended or any button is pressed, then closes the banner and starts the fade. After that it
// waits for the fade to cover the screen. The time limit moves on from either phase.
void CJavelinDirector::updateIntroduction() {
    bool over = false;
    if (!m_introClosing) {
        bool allDone = true;
        for (uint32_t p = 0; p < getNrThrowers(); ++p) {
            // With no throwers allDone stays true, so the banner closes on the first frame.
            allDone = allDone && getThrower(p)->isIntroductionEnded();
        }
        const bool pressed = anyPressed();
        if (pressed) {
            EventSound::playSe(common_sound::CURSOR_OK);
        }
        if (allDone || pressed) {
            getHud()->closeBanner();
            CGameFade::startFadeOut(INTRO_FADE_MS);
            m_introClosing = true;
        }
    } else {
        over = isFadedOut();
    }
    if (over || m_state.isTimedOut()) {
        m_state.set(State::RANK_SHOW);
    }
}

void CJavelinDirector::updateRankShow() {
    // Single mode: the rank board, until it has gone (a press cuts its hold short); battle mode:
    // the state's time.
    bool over = m_state.isTimedOut();
    // In single mode `over` is overwritten, so the state's time limit has no effect there; only
    // the board's end counts.
    if (!isBattle()) {
        if (anyPressed()) {
            getHud()->skipStandings();
        }
        over = getHud()->isStandingsEnded();
    }
    if (over) {
        m_state.set(State::CHANCE_NUM_SHOW);
    }
}

void CJavelinDirector::updateAttemptNumber() {
    if (getHud()->isAttemptNumberEnded() || m_state.isTimedOut()) {
        m_state.set(State::GAME_START);
    }
}

void CJavelinDirector::updateStart() {
    // Leaves at START_SIGNAL_MS of state time or at the state's limit, whichever comes first.
    if (m_state.time() >= START_SIGNAL_MS || m_state.isTimedOut()) {
        m_state.set(State::IN_GAME);
    }
}

void CJavelinDirector::updateInGame() {
    bool done = true;
    for (uint32_t p = 0; p < getNrThrowers(); ++p) {
        // Waits until each thrower reports its throw ended; with no throwers this passes at once.
        done = done && getThrower(p)->isThrowEnded();
    }
    if (done || m_state.isTimedOut()) {
        m_state.set(State::RESULT_DISPLAY);
    }
}

void CJavelinDirector::updateResult() {
    // A press while the table holds sends it away.
    if (anyPressed() && getHud()->isResultHeld()) {
        EventSound::playSe(common_sound::CURSOR_OK);
        getHud()->skipResult();
    }
    if (getHud()->isResultEnded() || m_state.isTimedOut()) {
        // After the second attempt the end animation follows; after the first comes the turn.
        m_state.set(m_attempt == 1 ? State::END_ANIME : State::TURN_TO_SECOND_TIME);
    }
}

void CJavelinDirector::updateTurn() {
    // A fade that never covers the screen must not end the event after one throw: the result
    // is stored only after the second.
    if (isFadedOut() || m_state.isTimedOut()) {
        // The attempt advances before RANK_SHOW is re-entered, because its entry action resets the
        // throwers and the HUD by m_attempt.
        ++m_attempt;
        m_state.set(State::RANK_SHOW);
    }
}

void CJavelinDirector::updateEndAnimation() {
    bool done = true;
    for (uint32_t p = 0; p < getNrThrowers(); ++p) {
        done = done && getThrower(p)->isEndAnimationEnded();
    }
    if (done || m_state.isTimedOut()) {
        m_state.set(State::END_AEP);
    }
}

void CJavelinDirector::updateEndLayout() {
    // The fireworks' sounds are faded out on every frame of this state, but only in a battle or
    // when the ticket is kept.
    if (isBattle() || keepsTicket()) {
        for (const char16_t* const name : common_sound::FIREWORKS) {
            EventSound::stopSe(name, FIREWORK_FADE_MS);
        }
    }
    // The verdict played out: the ticket's move, or the hand-over; past the time limit the
    // hand-over at once.
    if (getHud()->isOutcomeEnded() && !keepsTicket()) {
        m_state.set(State::TICKET);
    } else if (getHud()->isOutcomeEnded() || m_state.isTimedOut()) {
        finish();
    }
}

void CJavelinDirector::updateTicket() {
    // handOverOnceMoved is given putAway as its callback. Only when it returns false and the
    // state's time is up does finish put away and hand over directly.
    if (!handOverOnceMoved([this] { putAway(); }) && m_state.isTimedOut()) {
        finish();
    }
}

void CJavelinDirector::finish() {
    // Putting away always comes before the hand-over.
    putAway();
    handOver();
}

void CJavelinDirector::putAway() {
    getHud()->setPanelVisible(false);
    // The fire effect is reset only when the ticket is kept. In every case the panel is hidden and
    // all sound effects are stopped.
    if (keepsTicket()) {
        CCommonEffectFire::getInstance()->reset();
    }
    EventSound::stopSeAll(SE_STOP_MS);
}
