/*
 * Runs the choice between single and battle play. onCreate resets the session and entry words,
 * start builds the panel, header and two plates and starts the 30-second limit, and update reads
 * input before advancing a state machine. Each plate plays an intro, then a queued loop, then an
 * exit, and drawPlate fills the credit cell from the current credits. Confirming needs enough
 * credit for the chosen mode, consumes the play and leads to the character select; the limit
 * running out leads to the warning chapter instead, and inserted coins restart the limit.
 */
#include "dorvanex/screens/CSelectMode.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/COperationLog.h"
#include "dorvanex/core/opdata/CPlayRecorder.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/ScreenParts.h"
#include "dorvanex/screens/ScreenRows.h"

#include <algorithm>

namespace {

// Announcements played when the screen opens on single and on each toggle.
constexpr char16_t SINGLE_SOUND[] = u"SPCommonSingleMode.adpcm.sound";
constexpr char16_t BATTLE_SOUND[] = u"SPCommonBattleMode.adpcm.sound";

// The background's layers on this screen.
constexpr uint32_t BACKGROUND_LOOP = background_layer::MODE;
// Set on the background as the screen leaves, whether by confirm or by time-up.
constexpr uint32_t BACKGROUND_LEAVE = background_layer::MODE_LEAVE;

// Plate layers: intro, loop (intro + 1) and the exit layer of each pair.
struct PlatePair {
    uint32_t intro, exit;
};
// playExit looks up the plate's shown layer here: showing 15 or 16 plays exit 17.
constexpr PlatePair PLATE_PAIRS[] = {{2, 4}, {6, 8}, {15, 17}, {18, 20}, {21, 23}};
// While battle lacks credit, plates 0 and 1 show CREDIT and CREDIT_2, and READY and READY_2 once
// it has enough. The single panel uses READY on plate 0 alone.
constexpr uint32_t PLATE_CREDIT = 2;
constexpr uint32_t PLATE_CREDIT_2 = 6;
constexpr uint32_t PLATE_READY = 15;
constexpr uint32_t PLATE_READY_2 = 21;
// Played on both plates when battle credit arrives while battle is selected.
constexpr uint32_t PLATE_CREDIT_OUT = 4;
constexpr uint32_t PLATE_CREDIT_2_OUT = 8;

// Panel moves: {to battle, to single} for button 2 and button 0.
constexpr uint32_t PANEL_MOVE[2][2] = {{33, 29}, {31, 28}};

// The play state's mode-choice word after a confirm.
constexpr int32_t ENTRY_SINGLE = 0;
constexpr int32_t ENTRY_BATTLE = 2;
// Operation-log records.
constexpr int32_t LOG_GAME_START = 0;
constexpr int32_t LOG_MODE = 2;

// Callers compare the result against CREDIT_ENOUGH only.
int32_t creditState(const int32_t selection) {
    return CCredit::getCreditState(selection);
}

} // namespace

CSelectMode::CSelectMode() : CScreen(4, {screen_archive::SELECT_MODE}) {}

bool CSelectMode::onCreate() {
    CGameWork& work = CGameWork::getInstance();
    // Each pass through the mode select starts a fresh session, with no entries and no pending
    // rank entries.
    work.resetSession();
    work.clearEntryWords();
    clearPendingRankEntries();
    // When battle credit is already enough on entry, the credit-to-ready swap in WAITING never
    // plays.
    m_battleCreditShown = creditState(BATTLE) == CCredit::CREDIT_ENOUGH;
    screen::setSelectionLamps(screen::LAMPS_OFF);
    // The white the screen fades from covers it while it loads and lifts from its first drawn
    // frame (a white lifting while nothing is drawn yet shows as a flat grey frame); after the
    // warning, black covers the loading instead.
    coverLoading(fadesFromWhite() ? CGameFade::COLOR_WHITE : CGameFade::COLOR_BLACK);
    return true;
}

bool CSelectMode::fadesFromWhite() {
    return CSequenceManager::getInstance()->getPreviousSequence() !=
           chapterNumber(ChapterId::WARNING);
}

bool CSelectMode::start() {
    // From the warning chapter the black cover lifts once the screen is drawn; otherwise the white
    // fades in over FADE_FROM_WHITE_MS.
    if (fadesFromWhite()) {
        CGameFade::startFadeInColor(CGameFade::COLOR_WHITE, FADE_FROM_WHITE_MS);
    } else {
        uncoverWhenDrawn();
    }
    CDldFile* const layout = screen::findLayout(screen_row::MODE_LAYOUT);
    m_pPanel = screen::addLayer(list(), layout, LAYER_PANEL_IN, 27);
    m_pHeader = screen::addLayer(list(), layout, LAYER_HEADER, 28);
    // Both plates use the same layer; what each shows depends on which intro, loop or exit plays
    // on it.
    m_plates[0].element = screen::addLayer(list(), layout, LAYER_PLATE, 29);
    m_plates[1].element = screen::addLayer(list(), layout, LAYER_PLATE, 29);
    for (const Plate& plate : m_plates) {
        if (CDldLayer* const layer = screen::layerOf(plate.element); layer != nullptr) {
            // The user data is the layer itself, which drawPlate needs only for its file. The
            // callback is set only when the layer exists, so drawPlate can dereference it.
            layer->setUserCallback(&CSelectMode::drawPlate, layer);
        }
    }
    screen::playLoop(m_pPanel, LAYER_PANEL_IN);
    screen::playLoop(m_plates[0].element, LAYER_PLATE);
    // Plate 1 serves battle only and stays hidden on the single panel.
    screen::show(m_plates[1].element, false);
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setTime(LIMIT_SECONDS);
        // A play's first counter is shown whatever the last event's choice left.
        timer->setVisible(true);
    }
    // The mode byte is 0 here and becomes 1 only when the limit runs out.
    CGameWork::getInstance().setModeByte(0);
    screen::playSe(SINGLE_SOUND);
    CSoundManager::getInstance()->playBgm(screen::BGM_MODE_SELECT);
    m_state = State::PANEL_IN;
    return true;
}

void CSelectMode::release() {
    // m_next is the warning chapter only after time-up; the music then stops with a fade and the
    // entry words are cleared.
    if (m_next == chapterNumber(ChapterId::WARNING)) {
        CSoundManager::getInstance()->stopBgm(TIME_OUT_BGM_STOP_MS);
        CGameWork::getInstance().clearEntryWords();
    }
    screen::setSelectionLamps(screen::LAMPS_OFF);
    CScreen::release();
}

// The intro plays once, and WAITING starts the queued loop (intro + 1) after the intro ends, so
// intro 15 is followed by loop 16.
void CSelectMode::playIntro(Plate& plate, const uint32_t intro) {
    screen::playOnce(plate.element, intro);
    plate.queuedLoop = static_cast<int32_t>(intro + 1);
}

void CSelectMode::playExit(Plate& plate) {
    const CDldLayer* const layer = screen::layerOf(plate.element);
    // With no layer the index is 0, which matches no pair.
    const uint32_t shown = layer != nullptr ? layer->getIndex() : 0;
    // Finds the pair whose intro or loop is shown, so layer 7 plays exit 8. When none matches, no
    // exit plays, but the queued loop is still dropped so WAITING starts no loop.
    for (const PlatePair& p : PLATE_PAIRS) {
        if (shown == p.intro || shown == p.intro + 1) {
            screen::playOnce(plate.element, p.exit);
        }
    }
    plate.queuedLoop = -1;
}

void CSelectMode::showPanelOfSelection() {
    if (m_selection == SINGLE) {
        screen::playLoop(m_pPanel, LAYER_PANEL_SINGLE);
        playIntro(m_plates[0], PLATE_READY);
        screen::show(m_plates[1].element, false);
        screen::setSelectionLamps(SINGLE_LAMPS);
    } else {
        screen::playLoop(m_pPanel, LAYER_PANEL_BATTLE);
        // Battle plates show the credit notice until battle credit is enough.
        const bool enough = creditState(BATTLE) == CCredit::CREDIT_ENOUGH;
        playIntro(m_plates[0], enough ? PLATE_READY : PLATE_CREDIT);
        playIntro(m_plates[1], enough ? PLATE_READY_2 : PLATE_CREDIT_2);
        screen::setSelectionLamps(screen::LAMPS_ALL);
    }
    screen::playLoop(m_pHeader, LAYER_HEADER);
}

void CSelectMode::confirm() {
    CGameWork& work = CGameWork::getInstance();
    playRecordBegin();
    playRecordSetMode(m_selection);
    playRecordStartSession();
    // Entry state 1 becomes 2 on confirm; other states stay as they are.
    for (uint32_t p = 0; p < 2; ++p) {
        if (work.getEntryState(p) == 1) {
            work.setEntryState(p, 2);
        }
    }
    if (COperationLog* const log = getOperationLog(); log != nullptr) {
        log->addRecord(LOG_GAME_START, -1.0f, -1.0f, -1.0f);
        log->addRecord(LOG_MODE, static_cast<float>(m_selection), -1.0f, -1.0f);
    }
    // The play is consumed only here, after updateInput has checked the credit.
    CCredit::consumePlay(m_selection);
    work.setMode(m_selection);
    m_next = chapterNumber(ChapterId::SELECT_CHARACTER);
    playCursorOkSound();
    m_state = State::LEAVE;
}

void CSelectMode::toggle(const uint32_t button) {
    // For example, from single, button 2 turns to battle with row 1, column 0, layer 31, and
    // button 0 gives row 0, layer 33. Going back to single with button 2 gives layer 28.
    m_selection = m_selection == SINGLE ? BATTLE : SINGLE;
    const uint32_t row = button == CInputManager::BUTTON_2 ? 1 : 0;
    screen::playOnce(m_pPanel, PANEL_MOVE[row][m_selection == BATTLE ? 0 : 1]);
    // The header and plates leave during the panel move; once the move layer ends, MOVED brings
    // them back through showPanelOfSelection.
    screen::show(m_pHeader, false);
    playExit(m_plates[0]);
    playExit(m_plates[1]);
    screen::playSe(m_selection == BATTLE ? BATTLE_SOUND : SINGLE_SOUND);
    screen::playCursorSound();
    m_inputEnabled = false;
    m_state = State::MOVED;
}

void CSelectMode::updateInput() {
    if (!m_inputEnabled) {
        return;
    }
    const CLimitTimer* const timer = getLimitTimer();
    // Time-up is checked before the buttons, so it wins over a press in the same frame and leaves
    // for the warning chapter with mode byte 1.
    if (timer != nullptr && timer->isTimeUp()) {
        m_next = chapterNumber(ChapterId::WARNING);
        CGameWork::getInstance().setModeByte(1);
        m_inputEnabled = false;
        m_state = State::LEAVE;
        return;
    }
    if (m_selection == SINGLE) {
        // Single needs player 0's button 1 and enough single credit; without that credit the press
        // is ignored silently. Player 1's button 1 gives the error sound.
        if (isPlayerButtonOn(0, CInputManager::BUTTON_1) &&
            creditState(SINGLE) == CCredit::CREDIT_ENOUGH) {
            CGameWork::getInstance().setModeChoice(ENTRY_SINGLE);
            playExit(m_plates[0]);
            m_inputEnabled = false;
            confirm();
            return;
        }
        if (isPlayerButtonOn(1, CInputManager::BUTTON_1)) {
            screen::playErrorSound();
        }
    } else if (isAnyPlayerButtonOn(CInputManager::BUTTON_1)) {
        // In battle either player's button 1 confirms when credit is enough; otherwise the error
        // sound plays and the frame goes on to the direction check.
        if (creditState(BATTLE) == CCredit::CREDIT_ENOUGH) {
            CGameWork::getInstance().setModeChoice(ENTRY_BATTLE);
            playExit(m_plates[0]);
            playExit(m_plates[1]);
            m_inputEnabled = false;
            confirm();
            return;
        }
        screen::playErrorSound();
    }
    // Once player 2 has joined, the mode stays as it is.
    if (CGameWork::getInstance().getEntryState(1) != 0) {
        return;
    }
    // Button 2 wins over button 0 when both are pressed.
    if (isAnyPlayerButtonOn(CInputManager::BUTTON_2)) {
        toggle(CInputManager::BUTTON_2);
    } else if (isAnyPlayerButtonOn(CInputManager::BUTTON_0)) {
        toggle(CInputManager::BUTTON_0);
    }
}

bool CSelectMode::update(const float timeTick) {
    CLimitTimer* const timer = getLimitTimer();
    // Any inserted coin restarts the 30-second limit, and it does so on every frame while
    // getCoinsInserted reports more than zero.
    if (CCredit::getCoinsInserted() > 0 && timer != nullptr) {
        timer->setTime(LIMIT_SECONDS);
    }
    // Input is read before the state machine, so confirm and time-up reach LEAVE, and its case
    // runs in this same frame.
    updateInput();
    switch (m_state) {
    case State::PANEL_IN:
        // PANEL_IN lasts one frame: the entry plays and HEADER_IN waits for it to end.
        screen::enterSelection(BACKGROUND_LOOP, m_pPanel, LAYER_PANEL_IN);
        screen::show(m_pHeader, false);
        screen::setSelectionLamps(SINGLE_LAMPS);
        m_state = State::HEADER_IN;
        break;
    case State::HEADER_IN:
        if (screen::isEnded(m_pPanel)) {
            screen::playLoop(m_pPanel, LAYER_PANEL_SINGLE);
            screen::playLoop(m_pHeader, LAYER_HEADER);
            playIntro(m_plates[0], PLATE_READY);
            m_state = State::WAITING;
        }
        break;
    case State::WAITING:
        for (Plate& plate : m_plates) {
            // A plate's queued loop starts once its intro has ended, and only once, because the
            // queue is then cleared.
            if (plate.queuedLoop >= 0 && screen::isEnded(plate.element)) {
                screen::playLoop(plate.element, static_cast<uint32_t>(plate.queuedLoop));
                plate.queuedLoop = -1;
            }
        }
        m_inputEnabled = true;
        // Battle credit arriving while battle is shown swaps the credit plates for ready plates
        // once. Both plates play their credit exits, BATTLE_CREDIT waits on plate 1's exit and
        // plays the ready intros, and BATTLE_PLATES waits on plate 1's intro before WAITING starts
        // the loops.
        if (m_selection == BATTLE && !m_battleCreditShown &&
            creditState(BATTLE) == CCredit::CREDIT_ENOUGH) {
            m_battleCreditShown = true;
            screen::playOnce(m_plates[0].element, PLATE_CREDIT_OUT);
            screen::playOnce(m_plates[1].element, PLATE_CREDIT_2_OUT);
            m_state = State::BATTLE_CREDIT;
        }
        break;
    case State::BATTLE_CREDIT:
        if (screen::isEnded(m_plates[1].element)) {
            playIntro(m_plates[0], PLATE_READY);
            playIntro(m_plates[1], PLATE_READY_2);
            m_state = State::BATTLE_PLATES;
        }
        break;
    case State::BATTLE_PLATES:
        if (screen::isEnded(m_plates[1].element)) {
            m_state = State::WAITING;
        }
        break;
    case State::MOVED:
        if (screen::isEnded(m_pPanel)) {
            showPanelOfSelection();
            m_state = State::WAITING;
        }
        break;
    case State::LEAVE:
        // The exit panel follows the selection on time-up as well.
        screen::playOnce(m_pPanel,
                         m_selection == BATTLE ? LAYER_PANEL_BATTLE_OUT : LAYER_PANEL_SINGLE_OUT);
        CTaskBackGround::setLayer(BACKGROUND_LEAVE, 0);
        screen::show(m_pHeader, false);
        screen::playSe(screen::SOUND_CHANGE_MENU);
        m_state = State::LEAVING;
        break;
    case State::LEAVING:
        if (screen::isEnded(m_pPanel)) {
            // m_next is the character select after confirm or the warning chapter after time-up;
            // this frame skips the timer and list updates.
            return CSequenceManager::getInstance()->changeSequence(m_next);
        }
        break;
    }
    if (timer != nullptr) {
        timer->update(timeTick);
    }
    updateList(timeTick);
    return false;
}

void CSelectMode::drawPlate(const CDldCellInfo& info, void* const user) {
    const CDldLayer* const layer = static_cast<const CDldLayer*>(user);
    const CDldFile* const file = layer->getFile();
    if (file == nullptr || info.info == nullptr || info.matrix == nullptr) {
        return;
    }
    uint32_t cell = info.cell;
    if (cell == screen_cells::MODE_CREDIT_CELL) {
        // The credit cell becomes one of three cells, chosen by credits clamped to 0..2. For
        // example, 5 credits draws MODE_CREDIT_CELL + 2, and no credits draws the cell itself.
        cell += static_cast<uint32_t>(std::clamp(CCredit::getCredits(), 0, 2));
    }
    if (cell < file->getTables().getCellCount()) {
        dldDrawCellById(*file, cell, *info.info, *info.matrix, info.clip);
    }
}

void CSelectMode::renderOver() {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        // The timer is drawn over the screen's list.
        timer->draw();
    }
}
