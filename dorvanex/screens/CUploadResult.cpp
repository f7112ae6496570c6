/*
 * Asks whether to send the results, with sending preselected. Each state waits for the current
 * message animation to end before playing the next. A send starts the upload and polls its status,
 * and m_sendWait bounds that wait by cancelling the request. The outcome picks the next chapter,
 * which is stored in m_next and entered once the closing animation ends. The limit timer runs
 * during the question and the result and is stopped while sending.
 */
#include "dorvanex/screens/CUploadResult.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/ResultRows.h"
#include "dorvanex/screens/ScreenParts.h"

// Two layers: the message and the cursor.
CUploadResult::CUploadResult() : CScreen(2, {result_archive::UPLOAD_RESULT}) {}

bool CUploadResult::onCreate() {
    coverLoading();
    return true;
}

int32_t CUploadResult::endChapter() {
    return chapterNumber(CGameWork::getInstance().isAllEventsDone() ? ChapterId::THANKS
                                                                    : ChapterId::GAME_OVER);
}

bool CUploadResult::start() {
    CDldFile* const layout = screen::findLayout(result_row::UPLOAD_LAYOUT);
    m_pMessage = screen::addLayer(list(), layout, LAYER_ASK_INTRO, 18);
    m_pCursor = screen::addLayer(list(), layout, LAYER_CURSOR_ASK, 19);
    screen::show(m_pCursor, false);
    uncoverWhenDrawn();
    screen::playOnce(m_pMessage, LAYER_ASK_INTRO);
    CTaskBackGround::setLayer(BACKGROUND_ASK, 1);
    // The 5 s start with the intro, but a time-up is only acted on once ASK is reached.
    startLimit();
    m_state = State::ASK_INTRO;
    return true;
}

void CUploadResult::release() {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setRunning(false);
        timer->setVisible(false);
    }
    m_pMessage = nullptr;
    m_pCursor = nullptr;
    CScreen::release();
}

void CUploadResult::startLimit() {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setTime(LIMIT_SECONDS);
        timer->start();
        timer->setVisible(true);
    }
}

bool CUploadResult::limitEnded() const {
    const CLimitTimer* const timer = getLimitTimer();
    return timer != nullptr && timer->isTimeUp();
}

// Button 2 selects SEND only while KEEP is selected, and button 0 selects KEEP only while SEND is;
// each plays its switch animation. Input is not read during that animation, though the timer keeps
// running. Button 1 or a time-up confirms the current selection, so with no input the default SEND
// is sent.
void CUploadResult::updateAsk() {
    const bool send = m_selection == SEND;
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2) && !send) {
        screen::playOnce(m_pMessage, LAYER_TO_SEND);
        m_selection = SEND;
        screen::playCursorSound();
        m_state = State::ASK_TO_SEND;
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_0) && send) {
        screen::playOnce(m_pMessage, LAYER_TO_KEEP);
        m_selection = KEEP;
        screen::playCursorSound();
        m_state = State::ASK_TO_KEEP;
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_1) || limitEnded()) {
        playCursorOkSound();
        m_state = State::ASK_CONFIRMED;
        screen::show(m_pCursor, false);
        // KEEP fixes the next chapter now; for SEND it waits for the server's status.
        if (m_selection == SEND) {
            screen::playOnce(m_pMessage, LAYER_SEND_CHOSEN);
        } else {
            screen::playOnce(m_pMessage, LAYER_KEEP_CHOSEN);
            m_next = endChapter();
            CTaskBackGround::setLayer(BACKGROUND_LEAVE, 0);
        }
    }
}

void CUploadResult::updateResult() {
    if (isPlayerButtonOn(0, CInputManager::BUTTON_1) || limitEnded()) {
        playCursorOkSound();
        // Only status 200 counts as accepted and leads to the total result; any other status, such
        // as 0, leads to endChapter().
        const bool ok = m_status == STATUS_OK;
        screen::playOnce(m_pMessage, ok ? LAYER_SENT_OUT : LAYER_FAILED_OUT);
        m_next = ok ? chapterNumber(ChapterId::TOTAL_RESULT) : endChapter();
        screen::show(m_pCursor, false);
        CTaskBackGround::setLayer(BACKGROUND_LEAVE, 0);
        m_state = State::RESULT_CONFIRMED;
    }
}

bool CUploadResult::update(const float timeTick) {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->update(timeTick);
    }
    switch (m_state) {
    case State::ASK_INTRO:
        if (screen::isEnded(m_pMessage)) {
            screen::playLoop(m_pMessage, LAYER_ASK_SEND);
            screen::playLoop(m_pCursor, LAYER_CURSOR_ASK);
            m_state = State::ASK;
        }
        break;
    case State::ASK:
        updateAsk();
        break;
    case State::ASK_TO_SEND:
    case State::ASK_TO_KEEP:
        if (screen::isEnded(m_pMessage)) {
            screen::playLoop(m_pMessage, m_selection == SEND ? LAYER_ASK_SEND : LAYER_ASK_KEEP);
            m_state = State::ASK;
        }
        break;
    case State::ASK_CONFIRMED:
        if (!screen::isEnded(m_pMessage)) {
            break;
        }
        // KEEP leaves here with the chapter set in updateAsk(); SEND goes on to the upload.
        if (m_selection != SEND) {
            return leaveCovered(m_next);
        }
        // The timer is stopped and hidden so it cannot run out while sending; startLimit()
        // restarts it for the result.
        if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
            timer->setRunning(false);
            timer->setVisible(false);
        }
        screen::playOnce(m_pMessage, LAYER_SEND_INTRO);
        CGameWork::getInstance().uploadEventRecords();
        // The wait starts in the same tick as the upload request, so the time-out counts from the
        // request.
        m_sendWait.start();
        m_state = State::SEND_INTRO;
        break;
    case State::SEND_INTRO:
        if (screen::isEnded(m_pMessage)) {
            screen::playLoop(m_pMessage, LAYER_SENDING);
            m_state = State::SENDING;
        }
        break;
    case State::SENDING:
        // However the server behaves, the player leaves this screen once the time-out is over:
        // the upload is given up as failed and the results stay pending.
        if (m_sendWait.isOver()) {
            cancelRankingRequest();
        }
        // A true return means the upload has finished; its status decides the result message and
        // the next chapter.
        if (int32_t status = 0; CGameWork::getInstance().getUploadStatus(&status)) {
            m_status = status;
            screen::playOnce(m_pMessage, LAYER_SEND_END);
            m_state = State::SEND_END;
        }
        break;
    case State::SEND_END:
        if (screen::isEnded(m_pMessage)) {
            screen::playOnce(m_pMessage, m_status == STATUS_OK ? LAYER_SENT_IN : LAYER_FAILED_IN);
            // A fresh 5 s for confirming the result.
            startLimit();
            m_state = State::RESULT_INTRO;
        }
        break;
    case State::RESULT_INTRO:
        if (screen::isEnded(m_pMessage)) {
            screen::playLoop(m_pMessage, m_status == STATUS_OK ? LAYER_SENT : LAYER_FAILED);
            screen::playLoop(m_pCursor, LAYER_CURSOR_RESULT);
            m_state = State::RESULT;
        }
        break;
    case State::RESULT:
        updateResult();
        break;
    case State::RESULT_CONFIRMED:
        if (screen::isEnded(m_pMessage)) {
            return leaveCovered(m_next);
        }
        break;
    }
    updateList(timeTick);
    return false;
}

void CUploadResult::renderOver() {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->draw();
    }
}
