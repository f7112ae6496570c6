// The pole vault's states: their entry actions, their rules each frame and their time-outs;
// the layout sequences they run and the hand-over at the end.
#include "dorvanex/events/track/polevault/CVaultDirector.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/events/track/polevault/CVaultCamera.h"
#include "dorvanex/events/track/polevault/CVaultHud.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CCommonEffectFire.h"

namespace {

using namespace vault;
using VState = CVaultPlayer::State;

void lamp(const uint32_t player, const uint32_t button) {
    setLampOn(playerButtonLamp(player, button));
}

} // namespace

bool CVaultDirector::anyButton() const {
    return m_buttons.any(isBattle() ? 2 : 1);
}

void CVaultDirector::lampsOff() const {
    for (uint32_t p = 0; p < EventButtons::NR_PLAYERS; ++p) {
        for (uint32_t b = 0; b < NR_BUTTONS; ++b) {
            setLampOff(playerButtonLamp(p, b));
        }
    }
}

void CVaultDirector::setState(const State state) {
    m_stateTime = 0.0f;
    if (state == m_state) {
        return;
    }
    m_state = state;
    enterState();
}

void CVaultDirector::enterState() {
    CGameWork& work = CGameWork::getInstance();
    const uint32_t vaulters = getNrVaulters();
    CEventHud* const panel = m_hud->getPanel();
    switch (m_state) {
    case State::PLAYER_INTRODUCTION:
        playSe(SE_BACKGROUND);
        lamp(0, BUTTON_MIDDLE);
        if (isBattle()) {
            lamp(1, BUTTON_MIDDLE);
            setSplitScreen(true);
            m_hud->play(E_DIVIDER, CDldLayer::END_LOOP);
        }
        m_hud->play(E_INTRO_IN, CDldLayer::END_STOP);
        m_step = 0;
        for (uint32_t i = 0; i < vaulters; ++i) {
            getVaulter(i)->setVaultState(VState::INTRODUCTION);
            m_hud->play(E_PLATE_1 + i, CDldLayer::END_LOOP);
            m_camera->setAnimation(CAMERA_INTRODUCTION, true, i, false);
        }
        break;
    case State::PLAYER_CLOSE_UP:
        for (uint32_t i = 0; i < vaulters; ++i) {
            getVaulter(i)->reset();
            getVaulter(i)->setVaultState(VState::CLOSE_UP);
        }
        m_draw = false;
        m_waiting[0] = false;
        m_waiting[1] = false;
        m_newRecord = false;
        m_won = false;
        m_waitTime = 0.0f;
        m_entryPoseSounded = false;
        m_place = 4;
        m_hud->resetRanks();
        if (m_attempt != 0 && panel != nullptr) {
            panel->resetGauges();
        }
        placeVaulters();
        CGameFade::startFadeIn(CLOSE_UP_FADE_MS);
        for (uint32_t i = 0; i < vaulters; ++i) {
            m_camera->setAnimation(CAMERA_CLOSE_UP + static_cast<int32_t>(i), true, i, false);
            m_camera->pause(i, true);
        }
        if (panel != nullptr) {
            panel->setVisible(true);
        }
        m_hud->hide(E_PLATE_1);
        m_hud->hide(E_PLATE_1 + 1);
        if (!isBattle()) {
            computeStandings();
            if (CRankBoard* const board = m_hud->getRankBoard()) {
                CRankRecord records[NR_ROWS];
                for (uint32_t r = 0; r < NR_ROWS; ++r) {
                    records[r] = {m_standings[r].entrant == 0 ? 0 : 4, m_standings[r].character,
                                  m_standings[r].total};
                }
                board->setRecords(records, NR_ROWS);
                board->show();
            }
            if (panel != nullptr) {
                panel->setExtraVisible(true);
            }
        }
        playBgm(BGM_EVENT);
        break;
    case State::START:
        for (uint32_t i = 0; i < vaulters; ++i) {
            getVaulter(i)->setVaultState(VState::READY);
            m_camera->pause(i, false);
        }
        if (m_attempt != 0) {
            m_hud->setLayer(E_VAULT_BANNER, LAYER_SECOND_VAULT);
        }
        m_hud->play(E_VAULT_BANNER, CDldLayer::END_HIDE);
        playSe(m_attempt != 0 ? SE_SECOND_TRY : SE_FIRST_TRY);
        lampsOff();
        lamp(0, BUTTON_RIGHT);
        lamp(0, BUTTON_LEFT);
        if (isBattle()) {
            lamp(1, BUTTON_RIGHT);
            lamp(1, BUTTON_LEFT);
        }
        break;
    case State::IN_GAME:
        m_hud->setLayer(E_VAULT_BANNER, LAYER_START_SIGNAL);
        m_hud->play(E_VAULT_BANNER, CDldLayer::END_HIDE);
        playSe(SE_START);
        m_step = 0;
        break;
    case State::RESULT_DISPLAY:
        computeStandings();
        if (m_attempt != 0) {
            storeResult();
            CSoundManager::getInstance()->stopBgm(BGM_RESULT_FADE_MS);
        }
        m_step = 0;
        m_hud->showResult();
        lampsOff();
        lamp(0, BUTTON_MIDDLE);
        if (isBattle()) {
            lamp(1, BUTTON_MIDDLE);
        }
        break;
    case State::TURN_TO_SECOND_TIME:
        CGameFade::startFadeOut(TURN_FADE_MS);
        break;
    case State::END_ANIME:
        enterEndAnime();
        break;
    case State::END_AEP:
        m_endElement = m_draw ? E_END_DRAW : (m_won ? E_END_WIN : E_END_LOSE);
        m_hud->play(m_endElement, CDldLayer::END_STOP);
        m_ticketPending = isBattle() || !m_won;
        m_step = 0;
        break;
    case State::NR:
        if (m_ticketPending) {
            // The attract demo plays without tickets.
            if (panel != nullptr && !work.isDemo()) {
                panel->startTicketMove(true);
            }
            playSe(isBattle() ? SE_DELETE_TICKET_MULTI : SE_DELETE_TICKET);
        }
        break;
    case State::SCENE_INTRODUCTION:
    case State::HOW_TO_PLAY:
    case State::NONE:
        break;
    }
}

void CVaultDirector::enterEndAnime() {
    CSoundManager::getInstance()->stopSeAll(SE_STOP_MS);
    if (isBattle()) {
        playBgm(m_draw ? BGM_FALSE : BGM_WIN);
    } else {
        playBgm(m_won ? BGM_WIN : BGM_FALSE);
    }
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        CVaultPlayer* const v = getVaulter(i);
        v->setVaultState(VState::END_POSE);
        if (m_draw) {
            v->endPose(false, 0);
        } else if (!isBattle()) {
            if (m_won) {
                v->endPose(true, m_newRecord ? 2 : 1);
            } else {
                v->endPose(false, m_place - 1);
            }
        } else {
            const bool leader = (i == 0) == m_won;
            v->endPose(leader, 2);
        }
    }
    m_camera->showEnd();
    playWinnerEffects();
    lampsOff();
    if (!isBattle() && m_hud->getPanel() != nullptr) {
        m_hud->getPanel()->setExtraVisible(false);
    }
}

// ---- each frame ----

bool CVaultDirector::update(const float dt) {
    m_buttons.read();
    if (!isPaused() && !isFinished()) {
        m_stateTime += dt;
        const int32_t s = static_cast<int32_t>(m_state);
        const float limit =
            s >= 0 && s < static_cast<int32_t>(NR_TIMED_STATES) ? STATE_LIMIT_MS[s] : 0.0f;
        if (limit > 0.0f && m_stateTime >= limit) {
            if (m_state == State::TURN_TO_SECOND_TIME) {
                // A fade that never covers the screen still leads to the second vault: the
                // result is stored only after it.
                ++m_attempt;
                setState(State::PLAYER_CLOSE_UP);
            } else {
                setState(static_cast<State>(s + 1));
            }
        }
    }
    if (!isFinished()) {
        if (m_state == State::PLAYER_INTRODUCTION) {
            m_hud->placeNamePlates();
        }
        m_hud->update(dt);
        updateEmitters(dt);
        CCommonEffectFire::getInstance()->update(dt);
    }
    return CGameDirector::update(dt);
}

void CVaultDirector::updateGame(const float dt) {
    switch (m_state) {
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
    case State::SCENE_INTRODUCTION:
    case State::HOW_TO_PLAY:
    case State::NONE:
        break;
    }
    CGameDirector::updateGame(dt);
}

void CVaultDirector::updateIntroduction() {
    if (m_fadeStarted) {
        if (CGameFade::isFadedOut() && !m_fadeHeld) {
            setState(State::PLAYER_CLOSE_UP);
        }
        return;
    }
    switch (m_step) {
    case 0:
        if (m_hud->isEnded(E_INTRO_IN)) {
            m_hud->hide(E_INTRO_IN);
            m_hud->play(E_INTRO_HOLD, CDldLayer::END_LOOP);
            m_step = 1;
        }
        break;
    case 1: {
        bool allDone = true;
        for (uint32_t i = 0; i < getNrVaulters(); ++i) {
            allDone = allDone && getVaulter(i)->isAnimationDone();
        }
        const bool pressed = anyButton();
        if (pressed) {
            playCursorOkSound();
        }
        if (allDone || pressed) {
            m_hud->hide(E_INTRO_HOLD);
            m_hud->play(E_INTRO_OUT, CDldLayer::END_HIDE);
            m_step = 2;
        }
        break;
    }
    default:
        if (m_hud->isEnded(E_INTRO_OUT)) {
            CGameFade::startFadeOut(INTRO_FADE_MS);
            m_fadeStarted = true;
        }
        break;
    }
}

void CVaultDirector::updateCloseUp() {
    if (!isBattle()) {
        const CRankBoard* const board = m_hud->getRankBoard();
        if (board == nullptr || board->getState() == CRankBoard::State::Idle) {
            setState(State::START);
        }
        return;
    }
    if (anyButton() || m_stateTime > BATTLE_CLOSE_UP_MS) {
        setState(State::START);
    }
}

void CVaultDirector::updateStart() {
    if (!m_hud->isEnded(E_VAULT_BANNER)) {
        return;
    }
    if (!m_entryPoseSounded) {
        m_entryPoseSounded = true;
        playSe(SE_ENTRY_POSE);
    }
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        if (getVaulter(i)->isReadyToRun()) {
            setState(State::IN_GAME);
            return;
        }
    }
}

void CVaultDirector::updateInGame(const float dt) {
    if (!isBattle()) {
        if (getVaulter(0)->isFinished()) {
            setState(State::RESULT_DISPLAY);
        }
        return;
    }
    const bool done[2] = {getVaulter(0)->isFinished(), getVaulter(1)->isFinished()};
    const uint32_t banner = m_waiting[0] ? E_FINISHED_1 : E_FINISHED_2;
    if (done[0] && done[1]) {
        if (!m_waiting[0] && !m_waiting[1]) {
            setState(State::RESULT_DISPLAY);
            return;
        }
        // The banner of the vaulter that waited plays out.
        if (m_step == 0) {
            m_hud->play(banner + 2, CDldLayer::END_HIDE);
            m_hud->hide(banner);
            m_step = 2;
        } else if (m_step == 1) {
            m_hud->play(banner + 2, CDldLayer::END_HIDE);
            m_hud->hide(banner + 1);
            m_step = 2;
        } else if (m_hud->isEnded(banner + 2)) {
            m_hud->hide(banner + 2);
            setState(State::RESULT_DISPLAY);
        }
        return;
    }
    if (done[0] != done[1]) {
        m_waitTime += dt;
        const uint32_t side = done[0] ? 0 : 1;
        bool& flag = m_waiting[side];
        const uint32_t in = side == 0 ? E_FINISHED_1 : E_FINISHED_2;
        if (m_waitTime > WAIT_BANNER_MS && !flag) {
            flag = true;
            m_hud->play(in, CDldLayer::END_HIDE);
            m_step = 0;
        } else if (flag && m_step == 0 && m_hud->isEnded(in)) {
            m_hud->play(in + 1, CDldLayer::END_LOOP);
            m_step = 1;
        }
    }
}

void CVaultDirector::updateResult() {
    if (runLayoutSequence(E_RESULT_IN, E_RESULT_HOLD, E_RESULT_OUT,
                          m_newRecord ? RECORD_HOLD_MS : RESULT_HOLD_MS)) {
        m_hud->hideScores();
        setState(m_attempt != 0 ? State::END_ANIME : State::TURN_TO_SECOND_TIME);
    }
}

void CVaultDirector::updateTurn() {
    if (CGameFade::isFadedOut() && !m_fadeHeld) {
        ++m_attempt;
        setState(State::PLAYER_CLOSE_UP);
    }
}

void CVaultDirector::updateEndAnime() {
    bool allDone = true;
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        allDone = allDone && getVaulter(i)->isAnimationDone();
    }
    if (allDone) {
        setState(State::END_AEP);
    }
}

void CVaultDirector::updateEndLayout() {
    if (!m_hud->isEnded(m_endElement)) {
        return;
    }
    if (m_ticketPending) {
        setState(State::NR);
    } else {
        finish();
    }
}

void CVaultDirector::updateTicket() {
    const CEventHud* const panel = m_hud->getPanel();
    if (panel == nullptr || panel->isTicketMoveDone()) {
        finish();
    }
}

void CVaultDirector::finish() {
    if (isFinished()) {
        return;
    }
    CSoundManager::getInstance()->stopBgm(BGM_STOP_MS);
    if (CEventHud* const panel = m_hud->getPanel()) {
        panel->setVisible(false);
    }
    m_hud->hide(E_INTRO_HOLD);
    const ChapterId next =
        CGameWork::getInstance().hasNoTicketLeft() ? ChapterId::CONTINUE : ChapterId::SELECT_GAME;
    CSequenceManager::getInstance()->setNextSequence(chapterNumber(next));
    setFinished(true);
}

bool CVaultDirector::runLayoutSequence(const uint32_t in, const uint32_t hold, const uint32_t out,
                                       const float holdMs) {
    switch (m_step) {
    case 0:
        if (m_hud->isEnded(in)) {
            m_hud->play(hold, CDldLayer::END_LOOP);
            m_hud->hide(in);
            m_step = 1;
            if (in == E_RESULT_IN) {
                m_hud->startRankRows();
            }
        }
        return false;
    case 1: {
        const bool endBanner = in >= E_END_WIN && in <= E_END_DRAW;
        bool close = m_stateTime >= holdMs;
        if (!close && !endBanner && anyButton()) {
            playCursorOkSound();
            close = true;
        }
        if (!close) {
            return false;
        }
        if (m_state == State::RESULT_DISPLAY) {
            m_hud->hideScores();
            m_hud->hide(E_NEW_RECORD);
            playSe(SE_FADE_OUT_RESULT);
        }
        m_hud->play(out, CDldLayer::END_HIDE);
        m_hud->hide(hold);
        m_step = 2;
        return false;
    }
    default:
        if (m_hud->isEnded(out)) {
            m_hud->hide(out);
            return true;
        }
        return false;
    }
}
