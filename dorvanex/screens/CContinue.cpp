/*
 * Runs the continue screen as a per-frame state machine: update goes from the frame's intro
 * through a looping frame and the count to the frame's exit, then leaves for m_next. While
 * counting, updateCount lowers m_remaining, derives the shown digit and steps a digit phase that
 * decides when presses are read. updateInput, called before the count on each counting frame,
 * either buys a continue or skips a second. The digit is drawn by a layer callback that reads
 * m_digit.
 */
#include "dorvanex/screens/CContinue.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/COperationLog.h"
#include "dorvanex/core/opdata/CPlayRecorder.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/screens/ResultDraw.h"
#include "dorvanex/screens/ResultRows.h"
#include "dorvanex/screens/ScreenParts.h"
#include "dorvanex/screens/ScreenRows.h"

#include <algorithm>

namespace {

constexpr char16_t DIGIT_SOUND[] = u"SPCommonContinue.adpcm.sound";
// The count ends once m_remaining drops below this, which also catches a remaining of exactly
// zero.
constexpr float COUNT_END = 0.0001f;
constexpr float SECOND_MS = 1000.0f;

} // namespace

CContinue::CContinue() : CScreen(2, {result_archive::CONTINUE}) {}

// Battle mode goes to game over whatever the upload setting; otherwise the network ranking setting
// picks the upload or the total result.
int32_t CContinue::timeOutChapter() {
    const CGameWork& work = CGameWork::getInstance();
    if (work.isBattleMode()) {
        return chapterNumber(ChapterId::GAME_OVER);
    }
    return chapterNumber(work.isRankingUploadEnabled() ? ChapterId::UPLOAD_RESULT
                                                       : ChapterId::TOTAL_RESULT);
}

bool CContinue::onCreate() {
    coverLoading();
    resetCount();
    return true;
}

// NO_DIGIT in both digits means no digit is drawn and a skip press is ignored until updateCount
// derives the first digit.
void CContinue::resetCount() {
    m_remaining = COUNT_MS;
    m_previousDigit = NO_DIGIT;
    m_digit = NO_DIGIT;
}

bool CContinue::start() {
    // The results go into the local ranking before the player decides; a continue keeps
    // them, and CGameWork enters each one only once.
    m_next = timeOutChapter();
    CGameWork& work = CGameWork::getInstance();
    if (!work.isBattleMode() && !work.isRankingUploadEnabled()) {
        work.registerLocalRanking();
    }
    uncoverWhenDrawn();
    CDldFile* const layout = screen::findLayout(result_row::CONTINUE_LAYOUT);
    m_pFrame = screen::addLayer(list(), layout, LAYER_FRAME_IN, 27);
    m_pDigit = screen::addLayer(list(), layout, LAYER_DIGIT, 28);
    // The callback gets this screen as user data, so drawDigit reads this screen's m_digit.
    if (CDldLayer* const digit = screen::layerOf(m_pDigit); digit != nullptr) {
        digit->setUserCallback(&CContinue::drawDigit, this);
    }
    screen::playOnce(m_pFrame, LAYER_FRAME_IN);
    screen::show(m_pDigit, false);
    CCredit::setDisplay(true);
    CCredit::setCoinAccept(true);
    m_state = State::INTRO;
    return true;
}

void CContinue::release() {
    m_pFrame = nullptr;
    m_pDigit = nullptr;
    CScreen::release();
}

CDldLayer* CContinue::getDigitLayer() const {
    return screen::layerOf(m_pDigit);
}

void CContinue::newDigit() {
    m_phase = DigitPhase::NEW_DIGIT;
}

void CContinue::updateInput() {
    if (!m_inputEnabled) {
        return;
    }
    const int32_t mode = CGameWork::getInstance().getMode();
    const bool decide = isAnyPlayerButtonOn(CInputManager::BUTTON_1);
    // Buying a continue adds the session time and counts the continue before a new session starts,
    // then resets the play state; input is turned off so the same press is not read twice.
    if (decide && CCredit::getContinueState(mode) == CCredit::CREDIT_ENOUGH) {
        if (COperationLog* const log = getOperationLog(); log != nullptr) {
            log->addRecord(COperationLog::GAME_CONTINUE, -1.0f, -1.0f, -1.0f);
        }
        CCredit::consumeContinue(mode);
        playRecordAddSessionTime();
        playRecordCountContinue();
        playRecordStartSession();
        CGameWork::getInstance().resetForContinue();
        m_next = chapterNumber(ChapterId::SELECT_GAME);
        playCursorOkSound();
        m_inputEnabled = false;
        m_state = State::LEAVE;
        return;
    }
    const bool other = decide || isAnyPlayerButtonOn(CInputManager::BUTTON_0) ||
                       isAnyPlayerButtonOn(CInputManager::BUTTON_2);
    // Example: at 6400 ms the digit is 6; a press sets 6000 ms and digit 5, and the next
    // updateCount (say 5984 ms) keeps 5 and plays its animation. A press on 0 sets 0 ms, which
    // ends the count on the next frame.
    if (other && m_digit != NO_DIGIT) {
        // The count skips to the start of the next lower second.
        m_remaining = static_cast<float>(m_digit) * SECOND_MS;
        m_previousDigit = std::max(m_previousDigit - 1, 0);
        m_digit = std::max(m_digit - 1, 0);
        newDigit();
    }
}

void CContinue::updateCount(const float timeTick) {
    // The end is checked before subtracting, so the frame that crosses zero still draws digit 0
    // and the leave starts one frame later.
    if (m_remaining < COUNT_END) {
        m_remaining = 0.0f;
        m_previousDigit = 0;
        m_digit = 0;
        m_phase = DigitPhase::IDLE;
        m_inputEnabled = false;
        m_state = State::LEAVE;
        return;
    }
    // Input stays off while a digit animates; every new digit turns it off again until its
    // animation has ended.
    m_inputEnabled = false;
    m_remaining -= timeTick;
    // The clamp keeps the digit in 0..9: the first tick of 16 ms gives 9984 ms, digit 9, which
    // differs from NO_DIGIT and starts the first animation.
    const int32_t digit = std::clamp(static_cast<int32_t>(m_remaining / SECOND_MS), 0, 9);
    if (digit != m_digit) {
        m_previousDigit = m_digit;
        m_digit = digit;
        newDigit();
    }
    switch (m_phase) {
    case DigitPhase::NEW_DIGIT:
        screen::playOnce(m_pDigit, LAYER_DIGIT);
        screen::playSe(DIGIT_SOUND);
        m_phase = DigitPhase::ANIMATING;
        break;
    case DigitPhase::ANIMATING:
        if (!screen::isEnded(m_pDigit)) {
            break;
        }
        // The digit has shown: presses count from the next frame on, not a frame later.
        m_phase = DigitPhase::WAITING;
        [[fallthrough]];
    case DigitPhase::WAITING:
        m_inputEnabled = true;
        break;
    case DigitPhase::IDLE:
        break;
    }
}

bool CContinue::update(const float timeTick) {
    // Coins start the count again in every state, the count itself included.
    if (CCredit::getCoinsInserted() > 0) {
        resetCount();
    }
    // Input of the frame before the count: a press in the last second still counts.
    if (m_state == State::COUNTING) {
        updateInput();
    }
    switch (m_state) {
    case State::INTRO:
        if (screen::isEnded(m_pFrame)) {
            m_state = State::INTRO_ENDED;
        }
        break;
    case State::INTRO_ENDED:
        screen::playLoop(m_pFrame, LAYER_FRAME);
        m_state = State::COUNTING;
        break;
    case State::COUNTING:
        updateCount(timeTick);
        break;
    // LEAVE lasts one frame: it starts the frame's exit and goes on to LEAVING.
    case State::LEAVE:
        screen::playOnce(m_pFrame, LAYER_FRAME_OUT);
        // The background holds this screen's ground while the next one loads: the ground it
        // showed before (an event select's, long before) would flash between the two.
        CTaskBackGround::setLayer(background_layer::CONTINUE_LEAVE, 0);
        screen::show(m_pDigit, false);
        screen::playSe(screen::SOUND_CHANGE_MENU);
        m_state = State::LEAVING;
        break;
    case State::LEAVING:
        if (screen::isEnded(m_pFrame)) {
            // On the leaving frame updateList is skipped and the result of leaveCovered is
            // returned.
            return leaveCovered(m_next);
        }
        break;
    }
    updateList(timeTick);
    return false;
}

void CContinue::drawDigit(const CDldCellInfo& info, void* const user) {
    const CContinue* const self = static_cast<const CContinue*>(user);
    const CDldLayer* const layer = screen::layerOf(self->m_pDigit);
    // Nothing is drawn while the digit is NO_DIGIT; digit 3 draws cell CONTINUE_DIGITS + 3.
    if (layer == nullptr || layer->getFile() == nullptr || self->m_digit == NO_DIGIT) {
        return;
    }
    const uint32_t cell = result_cells::CONTINUE_DIGITS + static_cast<uint32_t>(self->m_digit);
    result_draw::cellAt(*layer->getFile(), cell, info, 0.0f, 0.0f);
}
