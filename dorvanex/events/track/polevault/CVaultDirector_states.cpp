// The pole vault's states: their entry actions, their rules each frame and their time-outs;
// the layout sequences they run and the hand-over at the end.
#include "dorvanex/events/track/polevault/CVaultDirector.h"

#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/polevault/CVaultCamera.h"
#include "dorvanex/events/track/polevault/CVaultHud.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"

namespace {

using namespace vault;
using VState = CVaultPlayer::State;

} // namespace

// Entry actions for each state: runs once when the state is set, before that state's update
// handler sees it. getNrVaulters is read once for every loop below.
void CVaultDirector::enterState(const State state) {
    const uint32_t vaulters = getNrVaulters();
    switch (state) {
    case State::PLAYER_INTRODUCTION:
        EventSound::playSe(common_sound::BACKGROUND_CHEER);
        setButtonLamp(0, BUTTON_MIDDLE, true);
        if (isBattle()) {
            setButtonLamp(1, BUTTON_MIDDLE, true);
            setSplitScreen(true);
        }
        getHud()->showIntroduction(vaulters);
        // Cleared so updateIntroduction waits for the heads-up's introduction to end before it
        // starts the fade-out.
        m_introductionFading = false;
        for (uint32_t i = 0; i < vaulters; ++i) {
            getVaulter(i)->setState(VState::INTRODUCTION);
            m_camera->setAnimation(CAMERA_INTRODUCTION, true, i, false);
        }
        break;
    case State::PLAYER_CLOSE_UP:
        for (uint32_t i = 0; i < vaulters; ++i) {
            // Each vaulter is reset with the current attempt number: 0 on the first vault, and 1
            // after updateTurn has raised it.
            getVaulter(i)->reset(static_cast<uint32_t>(m_attempt));
            m_speedPrompt[i] = false;
            getVaulter(i)->setState(VState::CLOSE_UP);
        }
        m_draw = false;
        m_waiting[0] = false;
        m_waiting[1] = false;
        m_newRecord = false;
        m_won = false;
        m_waitTime = 0.0f;
        // The place starts at 4 on every vault. enterEndAnime poses a losing single vaulter with
        // m_place - 1, which is 3 if nothing else lowers it.
        m_place = 4;
        getHud()->resetRanks();
        // On the first vault showIntroduction has already shown the divider, so the gauges and
        // divider are reset here only for the second vault.
        if (m_attempt != 0) {
            getHud()->resetGauges();
            getHud()->showDivider();
        }
        placeVaulters();
        // The fade-in starts after placeVaulters, so the first visible frame already has the
        // vaulters in place.
        CGameFade::startFadeIn(CLOSE_UP_FADE_MS);
        for (uint32_t i = 0; i < vaulters; ++i) {
            m_camera->setAnimation(CAMERA_CLOSE_UP + static_cast<int32_t>(i), true, i, false);
            // The close-up cameras stay paused until entering START unpauses them.
            m_camera->pause(i, true);
        }
        getHud()->showPanel(true);
        getHud()->hideNamePlates();
        // Only single play shows the standings board, and updateCloseUp waits on isStandingsEnded
        // for it. In battle play a button or a fixed time ends the close-up instead.
        if (!isBattle()) {
            computeStandings();
            // Only its time ends the board's hold.
            CRankRecord rows[NR_ROWS];
            for (uint32_t r = 0; r < NR_ROWS; ++r) {
                const Standing& row = m_standings[r];
                // Rows whose entrant is 0 get 0 as their first field, and every other row gets 4.
                rows[r] = {row.entrant == 0 ? 0 : 4, row.character, row.total};
            }
            getHud()->showStandings(rows, NR_ROWS);
            getHud()->showPanelExtra(true);
        }
        EventSound::playBgm(SOUNDS[SOUND_BGM]);
        break;
    case State::START:
        for (uint32_t i = 0; i < vaulters; ++i) {
            getVaulter(i)->setState(VState::READY);
            m_camera->pause(i, false);
        }
        getHud()->showVaultBanner(m_attempt);
        m_posed = false;
        // The second-try call plays whenever m_attempt is non-zero.
        EventSound::playSe(SOUNDS[m_attempt != 0 ? SOUND_SECOND_TRY : SOUND_FIRST_TRY]);
        buttonLampsOff();
        setLampsInPlay(true, false, true);
        break;
    case State::IN_GAME:
        getHud()->showStartSignal();
        EventSound::playSe(common_sound::START);
        break;
    case State::RESULT_DISPLAY:
        computeStandings();
        // The result is stored and the music faded only after the second vault. The first vault's
        // result display leads to TURN_TO_SECOND_TIME instead.
        if (m_attempt != 0) {
            storeResult();
            EventSound::stopBgm(BGM_RESULT_FADE_MS);
        }
        m_resultLeaving = false;
        getHud()->showResult(makeResult());
        if (m_newRecord) {
            EventSound::playSe(common_sound::NEW_RECORD);
        }
        EventSound::playSe(isBattle() ? common_sound::FADE_IN_RESULT_MULTI
                                      : common_sound::FADE_IN_RESULT);
        setButtonLamps(false);
        break;
    case State::TURN_TO_SECOND_TIME:
        CGameFade::startFadeOut(TURN_FADE_MS);
        break;
    case State::END_ANIME:
        enterEndAnime();
        break;
    case State::END_AEP:
        // A draw outranks the win flag. WIN or LOSE is chosen from m_won only when m_draw is
        // false.
        getHud()->showOutcome(m_draw
                                  ? CVaultHud::Outcome::DRAW
                                  : (m_won ? CVaultHud::Outcome::WIN : CVaultHud::Outcome::LOSE));
        break;
    case State::NR:
        // Entered only when the ticket is not kept; the attract demo starts no move and plays
        // no sound.
        if (startTicketMove(keepsTicket())) {
            EventSound::playSe(isBattle() ? common_sound::DELETE_TICKET_MULTI
                                          : common_sound::DELETE_TICKET);
        }
        break;
    case State::SCENE_INTRODUCTION:
    case State::HOW_TO_PLAY:
    case State::NONE:
        break;
    }
}

// The jingle follows m_draw in battle play (draw: lose jingle) and m_won in single play.
void CVaultDirector::enterEndAnime() {
    EventSound::stopSeAll(SE_STOP_MS);
    if (isBattle()) {
        EventSound::playBgm(m_draw ? common_sound::LOSE_JINGLE : common_sound::WIN_JINGLE);
    } else {
        EventSound::playBgm(m_won ? common_sound::WIN_JINGLE : common_sound::LOSE_JINGLE);
    }
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        CVaultPlayer* const v = getVaulter(i);
        v->setState(VState::END_POSE);
        if (m_draw) {
            // On a draw every vaulter gets the non-leading pose 0, whatever the mode.
            v->endPose(false, 0);
        } else if (!isBattle()) {
            if (m_won) {
                // A single-play winner poses 2 with a new record and 1 without one.
                v->endPose(true, m_newRecord ? 2 : 1);
            } else {
                v->endPose(false, m_place - 1);
            }
        } else {
            // Side 0 leads when m_won is set and side 1 leads when it is not. For example, with
            // m_won false, i = 1 gives (false) == false, so side 1 is the leader.
            const bool leader = (i == 0) == m_won;
            v->endPose(leader, 2);
        }
    }
    m_camera->showEnd();
    playWinnerEffects();
    buttonLampsOff();
    // The extra panel is only turned on in single play (by PLAYER_CLOSE_UP), so only single play
    // turns it off.
    if (!isBattle()) {
        getHud()->showPanelExtra(false);
    }
}

// ---- each frame ----

// The name plates over where the vaulters stood, and the effects of the frame.
void CVaultDirector::onFrameStart(const float dt) {
    // Name plates follow the vaulters only while they are being introduced. Entering
    // PLAYER_CLOSE_UP hides them.
    if (m_state.is(State::PLAYER_INTRODUCTION)) {
        placeNamePlates();
    }
    updateEmitters(dt);
}

// The vaulters take the frame's buttons and what their marks have played; then the state's
// handler, which names the state that follows, when its wait is over and when its time limit
// has passed.
void CVaultDirector::updateGame(const float dt) {
    // Vaulters take this frame's buttons before the state handler runs, so any state change below
    // already sees this frame's input and mark state.
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        getVaulter(i)->takeFrame(getButtons(), getHud()->isSequenceEnded(i));
    }
    switch (m_state.get()) {
    case State::SCENE_INTRODUCTION:
        updateSceneIntroduction();
        break;
    case State::HOW_TO_PLAY:
        updateHowToPlay();
        break;
    case State::PLAYER_INTRODUCTION:
        updateIntroduction();
        break;
    case State::PLAYER_CLOSE_UP:
        updateCloseUp();
        break;
    case State::START:
        updateStart();
        break;
    case State::IN_GAME:
        updateInGame(dt);
        break;
    case State::RESULT_DISPLAY:
        updateResult();
        break;
    case State::TURN_TO_SECOND_TIME:
        updateTurn();
        break;
    case State::END_ANIME:
        updateEndAnime();
        break;
    case State::END_AEP:
        updateEndLayout();
        break;
    case State::NR:
        updateTicket();
        break;
    case State::NONE:
        break;
    }
    // The base director updates after the state handler, so it works with the state chosen this
    // frame.
    CGameDirector::updateGame(dt);
}

void CVaultDirector::updateSceneIntroduction() {
    if (m_state.isTimedOut()) {
        m_state.set(State::HOW_TO_PLAY);
    }
}

void CVaultDirector::updateHowToPlay() {
    if (m_state.isTimedOut()) {
        m_state.set(State::PLAYER_INTRODUCTION);
    }
}

// The banner holds until the vaulters' introductions have played or a button cuts it short;
// once it has gone the screen fades out.
void CVaultDirector::updateIntroduction() {
    // A time-out moves on even if the banner or the fade has not finished.
    if (m_state.isTimedOut()) {
        m_state.set(State::PLAYER_CLOSE_UP);
        return;
    }
    if (m_introductionFading) {
        // Once fading, the handler waits for a full fade-out that is not held, and ignores buttons
        // meanwhile.
        if (CGameFade::isFadedOut() && !m_fadeHeld) {
            m_state.set(State::PLAYER_CLOSE_UP);
        }
        return;
    }
    if (getHud()->isIntroductionEnded()) {
        CGameFade::startFadeOut(INTRO_FADE_MS);
        m_introductionFading = true;
        return;
    }
    // allDone is true only when every vaulter's introduction animation has ended.
    bool allDone = true;
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        allDone = allDone && getVaulter(i)->isAnimationEnded();
    }
    const bool pressed = anyPressed();
    // endIntroduction is tried after all animations end or on a press. It refuses until the banner
    // has held for a frame, so the check repeats each frame. The confirm sound plays only when a
    // press actually closed it.
    if ((allDone || pressed) && getHud()->endIntroduction() && pressed) {
        EventSound::playCursorOk();
    }
}

void CVaultDirector::updateCloseUp() {
    if (m_state.isTimedOut()) {
        m_state.set(State::START);
        return;
    }
    if (!isBattle()) {
        if (getHud()->isStandingsEnded()) {
            m_state.set(State::START);
        }
        return;
    }
    // In battle play a press or BATTLE_CLOSE_UP_MS in the state ends the close-up.
    if (anyPressed() || m_state.time() > BATTLE_CLOSE_UP_MS) {
        m_state.set(State::START);
    }
}

// Once the banner has played the vaulters take their pose.
void CVaultDirector::updateStart() {
    if (m_state.isTimedOut()) {
        m_state.set(State::IN_GAME);
        return;
    }
    if (!getHud()->isVaultBannerEnded()) {
        return;
    }
    // m_posed makes the pose sound play once per START. Entering START clears it.
    if (!m_posed) {
        m_posed = true;
        EventSound::playSe(SOUNDS[SOUND_ENTRY_POSE]);
    }
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        // The first vaulter that is ready to run starts the game for both.
        if (getVaulter(i)->isReadyToRun()) {
            m_state.set(State::IN_GAME);
            return;
        }
    }
}

void CVaultDirector::updateInGame(const float dt) {
    if (m_state.isTimedOut()) {
        m_state.set(State::RESULT_DISPLAY);
        return;
    }
    if (!isBattle()) {
        // In single play the result follows as soon as vaulter 0 finishes.
        if (getVaulter(0)->isFinished()) {
            m_state.set(State::RESULT_DISPLAY);
        }
        return;
    }
    // The finished banner over the vaulter that waits holds until the other has finished.
    const bool done[NR_SIDES] = {getVaulter(0)->isFinished(), getVaulter(1)->isFinished()};
    // If neither side waited, waiter is 1. It only matters when one of the flags is set.
    const uint32_t waiter = m_waiting[0] ? 0 : 1;
    if (done[0] && done[1]) {
        // When both finish before a banner was shown, the result follows at once. Otherwise
        // endFinished is repeated each frame; it does nothing once the banner is going out, until
        // that banner has ended.
        if (!m_waiting[0] && !m_waiting[1]) {
            m_state.set(State::RESULT_DISPLAY);
            return;
        }
        // The banner of the vaulter that waited plays out.
        if (getHud()->isFinishedEnded(waiter)) {
            m_state.set(State::RESULT_DISPLAY);
        } else {
            getHud()->endFinished(waiter);
        }
        return;
    }
    if (done[0] != done[1]) {
        // m_waitTime adds up dt only while exactly one side is done, and is cleared only on
        // entering PLAYER_CLOSE_UP. The finished side's banner is shown once, after
        // WAIT_BANNER_MS, guarded by its flag.
        m_waitTime += dt;
        const uint32_t side = done[0] ? 0 : 1;
        bool& flag = m_waiting[side];
        if (m_waitTime > WAIT_BANNER_MS && !flag) {
            flag = true;
            getHud()->showFinished(side);
        }
    }
}

// The panel holds its time (the heads-up's) or until a button; its leaving is heard.
void CVaultDirector::updateResult() {
    // After the hold ends, the state waits for the panel to play out. It then goes to the second
    // vault after attempt 0, or to the end animation after it.
    if (m_resultLeaving) {
        if (getHud()->isResultEnded()) {
            m_state.set(m_attempt != 0 ? State::END_ANIME : State::TURN_TO_SECOND_TIME);
        }
        return;
    }
    // skipResult succeeds only once the panel has held for a frame. The confirm sound marks only a
    // successful skip.
    if (anyPressed() && getHud()->skipResult()) {
        EventSound::playCursorOk();
    }
    // This becomes true as soon as the panel starts leaving, whether by skip or by hold time, so
    // the leaving sound plays once.
    if (getHud()->isResultHoldEnded()) {
        m_resultLeaving = true;
        EventSound::playSe(common_sound::FADE_OUT_RESULT);
    }
}

// A fade that never covers the screen still leads to the second vault: the result is stored
// only after it.
void CVaultDirector::updateTurn() {
    if (m_state.isTimedOut() || (CGameFade::isFadedOut() && !m_fadeHeld)) {
        // The attempt is raised before PLAYER_CLOSE_UP is set, so its entry action resets the
        // vaulters and gauges for the second vault.
        ++m_attempt;
        m_state.set(State::PLAYER_CLOSE_UP);
    }
}

void CVaultDirector::updateEndAnime() {
    if (m_state.isTimedOut()) {
        m_state.set(State::END_AEP);
        return;
    }
    bool allDone = true;
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        allDone = allDone && getVaulter(i)->isAnimationEnded();
    }
    // The outcome banner follows when every vaulter's end pose has played, or at the time-out.
    if (allDone) {
        m_state.set(State::END_AEP);
    }
}

void CVaultDirector::updateEndLayout() {
    if (!getHud()->isOutcomeEnded()) {
        return;
    }
    // A kept ticket ends the event here. Otherwise the NR state moves the ticket first and hands
    // over once it has moved.
    if (!keepsTicket()) {
        m_state.set(State::NR);
    } else {
        finish();
    }
}

void CVaultDirector::updateTicket() {
    handOverOnceMoved([this] { putAway(); });
}

void CVaultDirector::finish() {
    // The guard keeps a second call from putting away and handing over again.
    if (isFinished()) {
        return;
    }
    putAway();
    handOver();
}

void CVaultDirector::putAway() {
    // Stops the music, hides the panel and stops the introduction's hold. Both finish and the
    // ticket hand-over use it.
    EventSound::stopBgm(BGM_STOP_MS);
    getHud()->showPanel(false);
    getHud()->hideIntroduction();
}
