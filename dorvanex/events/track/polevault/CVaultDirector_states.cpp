// The pole vault's states: their entry actions, their rules each frame and their time-outs;
// the layout sequences they run and the hand-over at the end.
#include "dorvanex/events/track/polevault/CVaultDirector.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/flow/CSequenceManager.h"
#include "dorvanex/core/flow/ChapterId.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/scene/CCommonEffectFire.h"

namespace {

using State = CVaultDirector::State;
using VState = CVaultPlayer::State;

// Layers of layout 73 the vault banner switches to.
constexpr uint32_t LAYER_SECOND_VAULT = 4;
constexpr uint32_t LAYER_START_SIGNAL = 41;
constexpr uint32_t INTRO_FADE_MS = 1000;
constexpr uint32_t CLOSE_UP_FADE_MS = 500;
constexpr uint32_t TURN_FADE_MS = 1000;
constexpr float BATTLE_CLOSE_UP_MS = 500.0f;
constexpr float RESULT_HOLD_MS = 2000.0f;
constexpr float RECORD_HOLD_MS = 4000.0f;
constexpr float BGM_RESULT_FADE_MS = 2000.0f;
constexpr float SE_END_FADE_MS = 2000.0f;
constexpr float BGM_STOP_MS = 1500.0f;
// Music of the director's table.
enum : int32_t { BGM_EVENT = 0, BGM_WIN = 1, BGM_FALSE = 2 };
// Camera animations of the event's list.
constexpr int32_t CAMERA_INTRODUCTION = 2;
constexpr int32_t CAMERA_CLOSE_UP = 7;
constexpr uint32_t FIRST_LAMP = 29;
constexpr uint32_t LAST_LAMP = 34;

void allLampsOff() {
    for (uint32_t lamp = FIRST_LAMP; lamp <= LAST_LAMP; ++lamp) {
        setLampOff(lamp);
    }
}

} // namespace

bool CVaultDirector::anyButton() const {
    const uint32_t players = isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        for (uint32_t b = 0; b < 3; ++b) {
            if (isPlayerButtonOn(p, b)) {
                return true;
            }
        }
    }
    return false;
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
    switch (m_state) {
    case State::PLAYER_INTRODUCTION:
        playSe(SE_BACKGROUND);
        setLampOn(30);
        if (isBattle()) {
            setLampOn(33);
            setSplitScreen(true);
            playElement(E_DIVIDER, CDldLayer::END_LOOP);
        }
        playElement(E_INTRO_IN, CDldLayer::END_STOP);
        m_step = 0;
        for (uint32_t i = 0; i < vaulters; ++i) {
            getVaulter(i)->setState(static_cast<int32_t>(VState::INTRODUCTION));
            playElement(E_PLATE_1 + i, CDldLayer::END_LOOP);
            setCameraAnimation(CAMERA_INTRODUCTION, true, i, false);
        }
        break;
    case State::PLAYER_CLOSE_UP:
        for (uint32_t i = 0; i < vaulters; ++i) {
            getVaulter(i)->reset();
            getVaulter(i)->setState(static_cast<int32_t>(VState::CLOSE_UP));
        }
        m_draw = 0;
        m_p1Waiting = 0;
        m_p2Waiting = 0;
        m_newRecord = 0;
        m_won = 0;
        m_waitTime = 0.0f;
        m_entryPoseSounded = 0;
        m_place = 4;
        m_rankRow = 4;
        for (int32_t r = 0; r < static_cast<int32_t>(vault::NR_ROWS); ++r) {
            m_rankOrder[r] = r;
        }
        if (m_attempt != 0 && m_pHud) {
            m_pHud->resetGauges();
        }
        placeVaulters();
        CGameFade::startFadeIn(CLOSE_UP_FADE_MS);
        for (uint32_t i = 0; i < vaulters; ++i) {
            setCameraAnimation(CAMERA_CLOSE_UP + static_cast<int32_t>(i), true, i, false);
            pauseCamera(i, true);
        }
        if (m_pHud) {
            m_pHud->setVisible(true);
        }
        hideElement(E_PLATE_1);
        hideElement(E_PLATE_1 + 1);
        if (!isBattle()) {
            computeStandings();
            if (m_pRankBoard) {
                CRankRecord records[vault::NR_ROWS];
                for (uint32_t r = 0; r < vault::NR_ROWS; ++r) {
                    records[r] = {m_standings[r].entrant == 0 ? 0 : 4, m_standings[r].character,
                                  m_standings[r].total};
                }
                m_pRankBoard->setRecords(records, vault::NR_ROWS);
                m_pRankBoard->show();
            }
            if (m_pHud) {
                m_pHud->setExtraVisible(true);
            }
        }
        playBgm(BGM_EVENT);
        break;
    case State::START:
        for (uint32_t i = 0; i < vaulters; ++i) {
            getVaulter(i)->setState(static_cast<int32_t>(VState::READY));
            pauseCamera(i, false);
        }
        if (m_attempt != 0) {
            setElementLayer(E_VAULT_BANNER, LAYER_SECOND_VAULT);
        }
        playElement(E_VAULT_BANNER, CDldLayer::END_HIDE);
        playSe(m_attempt != 0 ? SE_SECOND_TRY : SE_FIRST_TRY);
        allLampsOff();
        setLampOn(31);
        setLampOn(29);
        if (isBattle()) {
            setLampOn(34);
            setLampOn(32);
        }
        break;
    case State::IN_GAME:
        setElementLayer(E_VAULT_BANNER, LAYER_START_SIGNAL);
        playElement(E_VAULT_BANNER, CDldLayer::END_HIDE);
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
        showResult();
        allLampsOff();
        setLampOn(30);
        if (isBattle()) {
            setLampOn(33);
        }
        break;
    case State::TURN_TO_SECOND_TIME:
        CGameFade::startFadeOut(TURN_FADE_MS);
        break;
    case State::END_ANIME:
        enterEndAnime();
        break;
    case State::END_AEP:
        m_endElement = m_draw != 0 ? E_END_DRAW : (m_won != 0 ? E_END_WIN : E_END_LOSE);
        playElement(m_endElement, CDldLayer::END_STOP);
        m_ticketPending = isBattle() || m_won == 0 ? 1 : 0;
        m_step = 0;
        break;
    case State::NR:
        if (m_ticketPending != 0) {
            // The attract demo plays without tickets.
            if (m_pHud && !work.isDemo()) {
                m_pHud->startTicketMove(true);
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
    CSoundManager::getInstance()->stopSeAll(SE_END_FADE_MS);
    if (isBattle()) {
        playBgm(m_draw != 0 ? BGM_FALSE : BGM_WIN);
    } else {
        playBgm(m_won != 0 ? BGM_WIN : BGM_FALSE);
    }
    for (uint32_t i = 0; i < getNrVaulters(); ++i) {
        CVaultPlayer* const v = getVaulter(i);
        v->setState(static_cast<int32_t>(VState::END_POSE));
        if (m_draw != 0) {
            v->endPose(false, 0);
        } else if (!isBattle()) {
            if (m_won != 0) {
                v->endPose(true, m_newRecord != 0 ? 2 : 1);
            } else {
                v->endPose(false, m_place - 1);
            }
        } else {
            const bool leader = (i == 0) == (m_won != 0);
            v->endPose(leader, 2);
        }
    }
    placeEndCameras();
    playWinnerEffects();
    allLampsOff();
    if (!isBattle() && m_pHud) {
        m_pHud->setExtraVisible(false);
    }
}

// ---- each frame ----

bool CVaultDirector::update(const float dt) {
    if (!isPaused() && !isFinished()) {
        m_stateTime += dt;
        const int32_t s = static_cast<int32_t>(m_state);
        const float limit = s >= 0 && s <= 10 ? STATE_LIMIT_MS[s] : 0.0f;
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
            updateNamePlates();
        }
        if (m_pHud) {
            m_pHud->update(dt);
        }
        if (m_pRankBoard) {
            m_pRankBoard->update(dt, 0);
        }
        if (m_pLayout != nullptr) {
            m_pLayout->updateAll(dt);
        }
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
    if (m_fadeStarted != 0) {
        if (CGameFade::isFadedOut() && !m_fadeHeld) {
            setState(State::PLAYER_CLOSE_UP);
        }
        return;
    }
    switch (m_step) {
    case 0:
        if (isElementEnded(E_INTRO_IN)) {
            hideElement(E_INTRO_IN);
            playElement(E_INTRO_HOLD, CDldLayer::END_LOOP);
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
            hideElement(E_INTRO_HOLD);
            playElement(E_INTRO_OUT, CDldLayer::END_HIDE);
            m_step = 2;
        }
        break;
    }
    default:
        if (isElementEnded(E_INTRO_OUT)) {
            CGameFade::startFadeOut(INTRO_FADE_MS);
            m_fadeStarted = 1;
        }
        break;
    }
}

void CVaultDirector::updateCloseUp() {
    if (!isBattle()) {
        if (m_pRankBoard == nullptr || m_pRankBoard->getState() == CRankBoard::State::Idle) {
            setState(State::START);
        }
        return;
    }
    if (anyButton() || m_stateTime > BATTLE_CLOSE_UP_MS) {
        setState(State::START);
    }
}

void CVaultDirector::updateStart() {
    if (!isElementEnded(E_VAULT_BANNER)) {
        return;
    }
    if (m_entryPoseSounded == 0) {
        m_entryPoseSounded = 1;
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
    const uint8_t waiting[2] = {m_p1Waiting, m_p2Waiting};
    const uint32_t banner = waiting[0] != 0 ? E_FINISHED_1 : E_FINISHED_2;
    if (done[0] && done[1]) {
        if (waiting[0] == 0 && waiting[1] == 0) {
            setState(State::RESULT_DISPLAY);
            return;
        }
        // The banner of the vaulter that waited plays out.
        if (m_step == 0) {
            playElement(banner + 2, CDldLayer::END_HIDE);
            hideElement(banner);
            m_step = 2;
        } else if (m_step == 1) {
            playElement(banner + 2, CDldLayer::END_HIDE);
            hideElement(banner + 1);
            m_step = 2;
        } else if (isElementEnded(banner + 2)) {
            hideElement(banner + 2);
            setState(State::RESULT_DISPLAY);
        }
        return;
    }
    if (done[0] != done[1]) {
        m_waitTime += dt;
        const uint32_t side = done[0] ? 0 : 1;
        uint8_t& flag = side == 0 ? m_p1Waiting : m_p2Waiting;
        const uint32_t in = side == 0 ? E_FINISHED_1 : E_FINISHED_2;
        if (m_waitTime > WAIT_BANNER_MS && flag == 0) {
            flag = 1;
            playElement(in, CDldLayer::END_HIDE);
            m_step = 0;
        } else if (flag != 0 && m_step == 0 && isElementEnded(in)) {
            playElement(in + 1, CDldLayer::END_LOOP);
            m_step = 1;
        }
    }
}

void CVaultDirector::updateResult() {
    if (runLayoutSequence(E_RESULT_IN, E_RESULT_HOLD, E_RESULT_OUT,
                          m_newRecord != 0 ? RECORD_HOLD_MS : RESULT_HOLD_MS)) {
        hideScores();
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
    if (!isElementEnded(m_endElement)) {
        return;
    }
    if (m_ticketPending != 0) {
        setState(State::NR);
    } else {
        finish();
    }
}

void CVaultDirector::updateTicket() {
    if (!m_pHud || m_pHud->isTicketMoveDone()) {
        finish();
    }
}

void CVaultDirector::finish() {
    if (isFinished()) {
        return;
    }
    CSoundManager::getInstance()->stopBgm(BGM_STOP_MS);
    if (m_pHud) {
        m_pHud->setVisible(false);
    }
    hideElement(E_INTRO_HOLD);
    const ChapterId next =
        CGameWork::getInstance().hasNoTicketLeft() ? ChapterId::CONTINUE : ChapterId::SELECT_GAME;
    CSequenceManager::getInstance()->setNextSequence(chapterNumber(next));
    setFinished(true);
}

bool CVaultDirector::runLayoutSequence(const uint32_t in, const uint32_t hold, const uint32_t out,
                                       const float holdMs) {
    switch (m_step) {
    case 0:
        if (isElementEnded(in)) {
            playElement(hold, CDldLayer::END_LOOP);
            hideElement(in);
            m_step = 1;
            if (in == E_RESULT_IN) {
                startRankRows();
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
            hideScores();
            hideElement(E_NEW_RECORD);
            playSe(SE_FADE_OUT_RESULT);
        }
        playElement(out, CDldLayer::END_HIDE);
        hideElement(hold);
        m_step = 2;
        return false;
    }
    default:
        if (isElementEnded(out)) {
            hideElement(out);
            return true;
        }
        return false;
    }
}
