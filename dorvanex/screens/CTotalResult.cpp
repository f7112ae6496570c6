/*
 * Shows the ten events' result rows inside an animated frame. Its states run in a fixed order:
 * wait for the upload, play the frame and the rows in, wait for a confirm, play them out, then go
 * to the next chapter. The frame layer's user callback draws each row's name, value and place when
 * the anchor cell comes up. onCreate() must fill m_rows before start() seeds the score objects
 * from them. m_valuesShown gates both the drawn values and getShownValue().
 */
#include "dorvanex/screens/CTotalResult.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/screens/ResultDraw.h"
#include "dorvanex/screens/ResultRows.h"
#include "dorvanex/screens/ScreenParts.h"

#include <string>

namespace {

// Places 1-3 have their own mark; the others show their number and the fourth mark.
constexpr int32_t OWN_PLACE_MARKS = 3;

} // namespace

// The count 1 + NR_ROWS matches the layers start() adds: the frame and one record layer per row.
CTotalResult::CTotalResult() : CScreen(1 + NR_ROWS, {result_archive::TOTAL_RESULT}) {}

bool CTotalResult::onCreate() {
    coverLoading();
    buildTotalResultList(m_rows);
    return true;
}

bool CTotalResult::start() {
    CDldFile* const layout = screen::findLayout(result_row::TOTAL_RESULT_LAYOUT);
    m_pFrame = screen::addLayer(list(), layout, LAYER_FRAME_IN, 18);
    if (CDldLayer* const frame = screen::layerOf(m_pFrame); frame != nullptr) {
        // Every cell of the frame is then drawn through drawFrame(), which gets this object back
        // as its user pointer.
        frame->setUserCallback(&CTotalResult::drawFrame, this);
    }
    screen::show(m_pFrame, false);
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        m_values[r].createFromLayout(layout);
        m_values[r].setEvent(m_rows[r].event);
        m_values[r].setValue(m_rows[r].value, false);
        m_places[r].createFromLayout(layout);
        m_places[r].setLeaveUnits(true);
        // Places are shown 1-based: key 0 shows 1 and key 4 shows 5. drawRows() skips a negative
        // key, so its value here is never drawn.
        m_places[r].setValue(static_cast<float>(m_rows[r].key + 1), false);
        m_pRows[r] = screen::addLayer(list(), layout, LAYER_RECORD_IN, 19);
        if (CDldLayer* const row = screen::layerOf(m_pRows[r]); row != nullptr) {
            // Row r sits r * TOTAL_ROW_STEP down, the same step drawRows() uses for the row's
            // text, so each record animation lines up with its row.
            row->getTransform().setPosition(0.0f,
                                            static_cast<float>(r) * result_cells::TOTAL_ROW_STEP);
        }
        screen::show(m_pRows[r], false);
    }
    // Prepared stopped and hidden: the 5 s only start counting once the upload wait is over and
    // the frame comes in.
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setTime(LIMIT_SECONDS);
        timer->setRunning(false);
        timer->setVisible(false);
    }
    uncoverWhenDrawn();
    m_state = State::WAIT_UPLOAD;
    return true;
}

void CTotalResult::release() {
    setLampOff(RESULT_LAMP);
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setRunning(false);
        timer->setVisible(false);
    }
    m_pFrame = nullptr;
    for (CDldElement*& row : m_pRows) {
        row = nullptr;
    }
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        m_values[r].release();
        m_places[r].release();
    }
    CScreen::release();
}

std::string CTotalResult::getShownValue(const uint32_t i) const {
    if (!m_valuesShown || i >= NR_ROWS || m_rows[i].hasResult == 0) {
        return "";
    }
    return m_values[i].getText();
}

bool CTotalResult::recordRowsEnded() const {
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        // Rows whose extra is 0 are never played by playRecordRows(), so they are skipped. If
        // every row has extra 0, this returns true at once and the state moves on in the same
        // update.
        if (m_rows[r].extra != 0 && !screen::isEnded(m_pRows[r])) {
            return false;
        }
    }
    return true;
}

void CTotalResult::playRecordRows(const uint32_t layer, const bool loop) {
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        if (m_rows[r].extra == 0) {
            continue;
        }
        if (loop) {
            screen::playLoop(m_pRows[r], layer);
        } else {
            screen::playOnce(m_pRows[r], layer);
        }
    }
}

bool CTotalResult::confirmed() const {
    const CLimitTimer* const timer = getLimitTimer();
    return isPlayerButtonOn(0, CInputManager::BUTTON_0) ||
           isPlayerButtonOn(0, CInputManager::BUTTON_1) ||
           isPlayerButtonOn(0, CInputManager::BUTTON_2) || (timer != nullptr && timer->isTimeUp());
}

bool CTotalResult::update(const float timeTick) {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->update(timeTick);
    }
    switch (m_state) {
    case State::WAIT_UPLOAD:
        // Only a pending upload is waited for: a finished one, whatever its status, goes on.
        if (CGameWork::getInstance().getUploadStatus(nullptr)) {
            // Values become visible, the timer starts and the lamp lights in the same tick the
            // frame starts playing in.
            screen::playOnce(m_pFrame, LAYER_FRAME_IN);
            m_valuesShown = true;
            if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
                timer->start();
                timer->setVisible(true);
            }
            setLampOn(RESULT_LAMP);
            m_state = State::FRAME_IN;
        }
        break;
    case State::FRAME_IN:
        if (screen::isEnded(m_pFrame)) {
            screen::playLoop(m_pFrame, LAYER_FRAME);
            playRecordRows(LAYER_RECORD_IN, false);
            m_state = State::RECORDS_IN;
        }
        break;
    case State::RECORDS_IN:
        if (recordRowsEnded()) {
            playRecordRows(LAYER_RECORD, true);
            m_state = State::WAITING;
        }
        break;
    case State::WAITING:
        if (confirmed()) {
            // The OK sound plays only for a button press, so a confirm by time-up stays silent.
            // The timer is then stopped so it stops counting while the rows leave.
            if (!getLimitTimer() || !getLimitTimer()->isTimeUp()) {
                playCursorOkSound();
            }
            if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
                timer->setRunning(false);
            }
            playRecordRows(LAYER_RECORD_OUT, false);
            m_state = State::RECORDS_OUT;
        }
        break;
    case State::RECORDS_OUT:
        if (recordRowsEnded()) {
            // The frame plays out only after every played record row has ended its out animation.
            screen::playOnce(m_pFrame, LAYER_FRAME_OUT);
            screen::playSe(screen::SOUND_CHANGE_MENU);
            m_state = State::FRAME_OUT;
        }
        break;
    case State::FRAME_OUT:
        if (screen::isEnded(m_pFrame)) {
            // With the values hidden, drawRows() draws names only and getShownValue() returns the
            // empty string from here on.
            m_valuesShown = false;
            const bool all = CGameWork::getInstance().isAllEventsDone();
            return leaveCovered(chapterNumber(all ? ChapterId::STAFF_ROLL : ChapterId::GAME_OVER));
        }
        break;
    }
    updateList(timeTick);
    return false;
}

void CTotalResult::renderOver() {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->draw();
    }
}

// A missing frame layer or file draws nothing, so drawRows() can rely on both. The anchor cell is
// replaced by the rows; every other cell is drawn as in the layout.
void CTotalResult::drawFrame(const CDldCellInfo& info, void* const user) {
    CTotalResult* const self = static_cast<CTotalResult*>(user);
    const CDldLayer* const layer = screen::layerOf(self->m_pFrame);
    if (layer == nullptr || layer->getFile() == nullptr) {
        return;
    }
    if (info.cell == result_cells::TOTAL_ROW_ANCHOR) {
        self->drawRows(info);
        return;
    }
    dldDrawCellById(*layer->getFile(), info.cell, *info.info, *info.matrix, info.clip);
}

// Positions are relative to the anchor cell's place. Each row always gets its event name, but gets
// its value and place only while values are shown and the row has a result.
void CTotalResult::drawRows(const CDldCellInfo& info) {
    using namespace result_cells;
    const CDldFile& file = *screen::layerOf(m_pFrame)->getFile();
    const HudPlace anchor = getHudPlace(*info.matrix);
    // Scores at their place in the row, in the frame's own draw order.
    const auto drawScore = [&anchor](CTotalResultScore& score, const float x, const float y) {
        score.setPosition(anchor.x + x, anchor.y + y);
        score.setPriority(dldGetCurrentPriority());
        score.draw();
    };
    for (uint32_t r = 0; r < NR_ROWS; ++r) {
        const CTotalResultEntry& row = m_rows[r];
        const float y = static_cast<float>(r) * TOTAL_ROW_STEP;
        result_draw::cellAt(file, TOTAL_EVENT_NAME + row.event, info, TOTAL_NAME_X, y);
        if (!m_valuesShown || row.hasResult == 0) {
            continue;
        }
        drawScore(m_values[r], TOTAL_VALUE_X, y);
        if (row.key < 0) {
            continue;
        }
        // Keys 0 to 2 draw their own place mark. From key 3 on, the number is drawn and the fourth
        // mark follows it: key 5 shows 6 at TOTAL_PLACE_X, with the mark at TOTAL_PLACE_X plus the
        // number's width.
        if (row.key < OWN_PLACE_MARKS) {
            result_draw::cellAt(file, TOTAL_PLACE + static_cast<uint32_t>(row.key), info,
                                TOTAL_PLACE_X, y);
        } else {
            drawScore(m_places[r], TOTAL_PLACE_X, y);
            result_draw::cellAt(file, TOTAL_PLACE + OWN_PLACE_MARKS, info,
                                TOTAL_PLACE_X + m_places[r].getWidth(), y);
        }
    }
}
