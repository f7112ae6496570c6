/*
 * Runs the event wheel: onCreate marks which of the ten slots are still open from the play records
 * and puts the cursor on an open slot, start builds the wheel, caption, background and two side
 * panels, and update drives a state machine from the wheel's entry through waiting and moving to
 * leaving. Each update reads input first, then advances the state, the limit timer and the element
 * list. A move walks the wheel one slot per sub-step until it reaches the next open slot, while
 * drawWheel repaints the wheel rows from m_cursor and m_available through a layer callback. The
 * decided event is stored as the play word before its chapter starts.
 */
#include "dorvanex/screens/CSelectGame.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CPlayRecorder.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/screens/ScreenParts.h"
#include "dorvanex/screens/ScreenRows.h"

namespace {

// Each event's title announcement, by event.
constexpr const char16_t* TITLE_SOUNDS[] = {
    u"SPCommon100Mrun.adpcm.sound",  u"SPCommonHurdle.adpcm.sound",
    u"SPCommonLongJump.adpcm.sound", u"SPCommonJavelin.adpcm.sound",
    u"SPCommonBoxing.adpcm.sound",   u"SPCommonShoot.adpcm.sound",
    u"SPCommonVault.adpcm.sound",    u"SPCommonWeightLifting.adpcm.sound",
    u"SPCommonPingpang.adpcm.sound", u"SPCommonFencing.adpcm.sound"};
// Passed to the shared background when the wheel enters, and again with 1 once the wheel's entry
// has ended.
constexpr uint32_t BACKGROUND_LOOP = background_layer::EVENT;
// Turns PREVIEW_SECONDS into the frame count over which m_previewFrames cycles.
constexpr int32_t FRAMES_PER_SECOND = 60;
// Where the side panels show on the screen.
constexpr float PANEL_X[2] = {40.0f, 818.0f};
// Together with PANEL_X this places each panel's frame; the rect cut from the texture uses PANEL_Y
// instead.
constexpr float PANEL_SCREEN_Y = 300.0f;

} // namespace

CSelectGame::CSelectGame() : CScreen(5, {screen_archive::SELECT_GAME}) {}

// Linear search of SLOT_EVENTS, so slotOfEvent(2) returns 1; an event not on the wheel falls back
// to slot 0.
int32_t CSelectGame::slotOfEvent(const int32_t event) {
    for (int32_t i = 0; i < NR_SLOTS; ++i) {
        if (SLOT_EVENTS[i] == event) {
            return i;
        }
    }
    return 0;
}

bool CSelectGame::onCreate() {
    coverLoading();
    const CGameWork& work = CGameWork::getInstance();
    m_nrAvailable = 0;
    for (int32_t i = 0; i < NR_SLOTS; ++i) {
        const CGameWork::EventRecord* const record =
            work.getEventRecord(static_cast<uint32_t>(SLOT_EVENTS[i]));
        // A slot is open only when its event has a record whose played count is 0; a missing
        // record counts as played.
        m_available[i] = record != nullptr && record->played == 0;
        m_nrAvailable += m_available[i] ? 1 : 0;
    }
    // Only developer chapters reach here with every event played: all count as available.
    if (m_nrAvailable == 0) {
        for (bool& available : m_available) {
            available = true;
        }
        m_nrAvailable = NR_SLOTS;
    }
    // The cursor starts on the last play word's slot and, if that event is played, moves forward
    // to the next open slot. For example, with slots 3 and 4 closed and 5 open, stepsTo(1) is 2
    // and the cursor becomes 5. stepsTo reads m_cursor, so m_cursor must be set first.
    m_cursor = slotOfEvent(work.getPlayWord());
    if (!m_available[m_cursor]) {
        m_cursor = (m_cursor + stepsTo(1)) % NR_SLOTS;
    }
    // No move is under way, so the previous and target slots match the cursor.
    m_previous = m_cursor;
    m_target = m_cursor;
    screen::setSelectionLamps(screen::LAMPS_OFF);
    return true;
}

bool CSelectGame::start() {
    CDldFile* const layout = screen::findLayout(screen_row::EVENT_LAYOUT);
    // Draw orders 27 to 29 go to the background, wheel and caption, and the panels follow at 30
    // and 31.
    m_pBackground = screen::addLayer(list(), layout, LAYER_BACKGROUND, 27);
    m_pWheel = screen::addLayer(list(), layout, LAYER_WHEEL_IN, 28);
    m_pCaption = screen::addLayer(list(), layout, LAYER_CAPTION, 29);
    for (uint32_t i = 0; i < 2; ++i) {
        // Each panel is a PANEL_W by PANEL_H rect cut side by side from the layout's first
        // texture, with panel i starting at x = i * 166 and y 820. It stays null when there is no
        // list.
        m_pPanels[i] = list() != nullptr
                           ? list()->addRect(layout != nullptr ? layout->getTexture(0) : nullptr,
                                             static_cast<uint16_t>(i * PANEL_W), PANEL_Y, PANEL_W,
                                             PANEL_H, 30 + i)
                           : nullptr;
        if (m_pPanels[i] != nullptr && m_pPanels[i]->getFrame() != nullptr) {
            m_pPanels[i]->getFrame()->getTransform().setPosition(PANEL_X[i], PANEL_SCREEN_Y);
        }
    }
    if (CDldLayer* const wheel = screen::layerOf(m_pWheel); wheel != nullptr) {
        // The wheel's cells are drawn by drawWheel with this screen as user data, so the rows
        // follow m_cursor and m_available.
        wheel->setUserCallback(&CSelectGame::drawWheel, this);
    }
    // The screen's own ground from the first frame: the shared background's ground under the
    // wheel's entry shows its edge bands, which the screen's ground then covered a moment later.
    screen::playLoop(m_pBackground, LAYER_BACKGROUND);
    screen::show(m_pWheel, false);
    screen::show(m_pCaption, false);
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setTime(LIMIT_SECONDS);
        // Shown again after the previous choice hid it.
        timer->setVisible(true);
    }
    // Coming back from the character select, the cursor's event is announced at once; from any
    // other chapter the mode-select music starts instead.
    if (CSequenceManager::getInstance()->getPreviousSequence() ==
        chapterNumber(ChapterId::SELECT_CHARACTER)) {
        playTitleSound();
    } else {
        CSoundManager::getInstance()->playBgm(screen::BGM_MODE_SELECT);
    }
    const bool battle = CGameWork::getInstance().isBattleMode();
    screen::setSelectionLamps(battle ? screen::LAMPS_ALL : screen::LAMPS_PLAYER_1);
    playRecordStartGame();
    uncoverWhenDrawn();
    // The next update's WHEEL_IN case starts the wheel's entry.
    m_state = State::WHEEL_IN;
    return true;
}

void CSelectGame::playTitleSound() const {
    // TITLE_SOUNDS is indexed by event, not by slot, which is why the lookup goes through
    // SLOT_EVENTS.
    screen::playSe(TITLE_SOUNDS[SLOT_EVENTS[m_cursor]]);
}

int32_t CSelectGame::stepsTo(const int32_t direction) const {
    // Counting starts at 1, so the cursor's own slot is never the answer. The double modulo keeps
    // negative indices in range: cursor 0, direction -1, step 1 gives (-1 % 10 + 10) % 10 = 9.
    // With no other open slot the loop stops at NR_SLOTS.
    int32_t steps = 1;
    while (steps < NR_SLOTS &&
           !m_available[((m_cursor + direction * steps) % NR_SLOTS + NR_SLOTS) % NR_SLOTS]) {
        ++steps;
    }
    return steps;
}

void CSelectGame::startMove(const int32_t direction) {
    const int32_t steps = stepsTo(direction);
    // With no other open slot the press does nothing, and no sound plays.
    if (steps >= NR_SLOTS) {
        return;
    }
    m_previous = m_cursor;
    m_target = ((m_cursor + direction * steps) % NR_SLOTS + NR_SLOTS) % NR_SLOTS;
    // One STEP_OUT and STEP pair plays for each slot walked, played or not. For example, from slot
    // 2 with slots 3 and 4 played, a forward move walks three slots to 5.
    m_remaining = steps;
    m_subStep = SubStep::STEP_OUT;
    screen::playOnce(m_pWheel, LAYER_WHEEL_STEP);
    screen::playCursorSound();
    // Input stays off until the STOP sub-step ends, though updateInput still lets a direction
    // press through during STOP.
    m_inputEnabled = false;
    // The preview cycle restarts for the new event.
    m_previewFrames = 0;
    m_state = direction < 0 ? State::MOVING_PREVIOUS : State::MOVING_NEXT;
}

bool CSelectGame::isTitleSoundPlaying() const {
    const CSoundManager* const sound = CSoundManager::getInstance();
    // With no sound manager this reports false, so the stop ends on the next update.
    return sound != nullptr && sound->isPlayingSe(TITLE_SOUNDS[SLOT_EVENTS[m_cursor]]);
}

void CSelectGame::updateMove() {
    // The stop ends with the new event's announcement, not with the wheel's layer: the player
    // hears the whole name before the wheel waits again.
    const bool stepEnded =
        m_subStep == SubStep::STOP ? !isTitleSoundPlaying() : screen::isEnded(m_pWheel);
    if (!stepEnded) {
        return;
    }
    const int32_t direction = m_state == State::MOVING_PREVIOUS ? -1 : 1;
    switch (m_subStep) {
    case SubStep::STEP_OUT:
        screen::playOnce(m_pWheel, direction < 0 ? LAYER_WHEEL_PREVIOUS : LAYER_WHEEL_NEXT);
        m_subStep = SubStep::STEP;
        break;
    case SubStep::STEP:
        // Each STEP moves the cursor by one slot, so drawWheel shows the played slots passed on
        // the way.
        m_cursor = ((m_cursor + direction) % NR_SLOTS + NR_SLOTS) % NR_SLOTS;
        if (--m_remaining > 0) {
            screen::playOnce(m_pWheel, LAYER_WHEEL_STEP);
            m_subStep = SubStep::STEP_OUT;
        } else {
            screen::playOnce(m_pWheel, LAYER_WHEEL_STOP);
            // After the last step the cursor already equals m_target, and the title sound that
            // follows reads this cursor.
            m_cursor = m_target;
            playTitleSound();
            m_subStep = SubStep::STOP;
        }
        break;
    case SubStep::STOP:
        screen::playLoop(m_pWheel, LAYER_WHEEL);
        m_inputEnabled = true;
        m_state = State::WAITING;
        break;
    }
}

void CSelectGame::updateInput() {
    const bool waiting = m_inputEnabled && m_state == State::WAITING;
    // In a move's last sub-step the cursor already stands on the target: a direction press
    // carries on from there rather than being lost.
    const bool stopping = (m_state == State::MOVING_PREVIOUS || m_state == State::MOVING_NEXT) &&
                          m_subStep == SubStep::STOP;
    if (!waiting && !stopping) {
        return;
    }
    const bool battle = CGameWork::getInstance().isBattleMode();
    const CLimitTimer* const timer = getLimitTimer();
    // In battle either player's button 1 decides; in single only player 0's does.
    const bool decide = battle ? isAnyPlayerButtonOn(CInputManager::BUTTON_1)
                               : isPlayerButtonOn(0, CInputManager::BUTTON_1);
    // Time-up decides like the button but only while waiting, so during a move's stop the choice
    // waits for WAITING.
    if (waiting && (decide || (timer != nullptr && timer->isTimeUp())) && m_available[m_cursor]) {
        playCursorOkSound();
        m_inputEnabled = false;
        // The wheel's countdown ends with the choice: the event that follows draws the counter
        // only for a limit of its own.
        if (CLimitTimer* const counter = getLimitTimer(); counter != nullptr) {
            counter->setRunning(false);
            counter->setVisible(false);
        }
        m_state = State::DECIDED;
        return;
    }
    // In battle both players steer the wheel; in single only player 0 does. Button 2 goes to the
    // previous open slot, button 0 to the next.
    const auto pressed = [battle](const uint32_t button) {
        return screen::isPressedOrRepeated(0, button) ||
               (battle && screen::isPressedOrRepeated(1, button));
    };
    if (pressed(CInputManager::BUTTON_2)) {
        startMove(-1);
    } else if (pressed(CInputManager::BUTTON_0)) {
        startMove(1);
    }
}

bool CSelectGame::update(const float timeTick) {
    CLimitTimer* const timer = getLimitTimer();
    // Input is read before the state advances, so a decision reaches the DECIDED case in this same
    // update and the wheel's exit starts at once.
    updateInput();
    switch (m_state) {
    case State::WHEEL_IN:
        // The wheel's entry plays once, the panels appear, and the caption loop starts while still
        // hidden.
        screen::enterSelection(BACKGROUND_LOOP, m_pWheel, LAYER_WHEEL_IN);
        for (CDldElement* const panel : m_pPanels) {
            if (panel != nullptr && panel->getFrame() != nullptr) {
                panel->getFrame()->show();
            }
        }
        screen::playLoop(m_pCaption, LAYER_CAPTION);
        screen::show(m_pCaption, false);
        m_state = State::WHEEL;
        break;
    case State::WHEEL:
        // Once the entry layer ends, the background, wheel and caption switch to their loops and
        // the caption appears.
        if (screen::isEnded(m_pWheel)) {
            CTaskBackGround::setLayer(BACKGROUND_LOOP, 1);
            screen::playLoop(m_pBackground, LAYER_BACKGROUND);
            screen::playLoop(m_pWheel, LAYER_WHEEL);
            screen::show(m_pCaption, true);
            m_state = State::WAITING;
        }
        break;
    case State::WAITING:
        // Counts frames through the cursor event's preview cycle. For example, event 4 with 4 s
        // loops over 240 frames, from 0 to 239.
        m_previewFrames =
            (m_previewFrames + 1) % (PREVIEW_SECONDS[SLOT_EVENTS[m_cursor]] * FRAMES_PER_SECOND);
        // Input opens on the frame after WAITING is first reached, because updateInput runs before
        // this case.
        m_inputEnabled = true;
        break;
    case State::MOVING_PREVIOUS:
    case State::MOVING_NEXT:
        updateMove();
        break;
    case State::DECIDED:
        // The wheel plays its exit while caption and background hide, and LEAVING waits for that
        // exit to end.
        screen::playOnce(m_pWheel, LAYER_WHEEL_OUT);
        screen::show(m_pCaption, false);
        screen::show(m_pBackground, false);
        screen::playSe(screen::SOUND_CHANGE_MENU);
        m_state = State::LEAVING;
        break;
    case State::LEAVING:
        if (screen::isEnded(m_pWheel)) {
            const int32_t event = SLOT_EVENTS[m_cursor];
            // The play word that onCreate reads to place the cursor next time is set before the
            // event's chapter starts. This frame skips the timer and list updates.
            CGameWork::getInstance().setPlayWord(event);
            return CSequenceManager::getInstance()->changeSequence(FIRST_EVENT_CHAPTER + event);
        }
        break;
    }
    if (timer != nullptr) {
        timer->update(timeTick);
    }
    updateList(timeTick);
    return false;
}

void CSelectGame::drawWheel(const CDldCellInfo& info, void* const user) {
    const CSelectGame* const self = static_cast<const CSelectGame*>(user);
    const CDldLayer* const wheel = screen::layerOf(self->m_pWheel);
    const CDldFile* const file = wheel != nullptr ? wheel->getFile() : nullptr;
    // Called for each wheel cell with the screen as user data; cells at or past EVENT_WHEEL_ROWS
    // are drawn unchanged.
    if (file == nullptr || info.info == nullptr || info.matrix == nullptr) {
        return;
    }
    if (info.cell >= screen_cells::EVENT_WHEEL_ROWS) {
        dldDrawCellById(*file, info.cell, *info.info, *info.matrix, info.clip);
        return;
    }
    // Row k shows the slot k - 2 away from the cursor, its played look when played.
    const int32_t slot =
        ((self->m_cursor + static_cast<int32_t>(info.cell) - 2) % NR_SLOTS + NR_SLOTS) % NR_SLOTS;
    const uint32_t event = static_cast<uint32_t>(SLOT_EVENTS[slot]);
    // The cell id is a base plus the event: the name cell for open slots, the played cell
    // otherwise. Ids past the file's cell count are not drawn.
    const uint32_t cell = (self->m_available[slot] ? screen_cells::EVENT_NAME_CELL
                                                   : screen_cells::EVENT_PLAYED_CELL) +
                          event;
    if (cell < file->getTables().getCellCount()) {
        dldDrawCellById(*file, cell, *info.info, *info.matrix, info.clip);
    }
}

void CSelectGame::renderOver() {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        // The timer is drawn over the screen's list.
        timer->draw();
    }
}
