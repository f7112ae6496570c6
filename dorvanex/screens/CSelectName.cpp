/*
 * Runs the name entry as a state machine stepped once a frame. Each step first reads input through
 * updateInput, which can switch the state (a move, a commit, a confirm on time-up), and then
 * advances the state, which waits on its wheel, frame or message layer. The code under the cursor
 * goes into m_name and m_codes as soon as a wheel move ends, so the name string always follows the
 * wheel, and a commit only moves on to the next slot. confirm starts either the server check or
 * the local filter; refuse and fallBack lead back to editing or on to FINISHING, which writes the
 * final name into the play state.
 */
#include "dorvanex/screens/CSelectName.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/NameFilter.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/ScreenParts.h"
#include "dorvanex/screens/ScreenRows.h"

namespace {

// Written over all five slots, characters and codes side by side, when FINISHING falls back.
constexpr char GUEST_NAME[] = "GUEST";
constexpr int32_t GUEST_CODES[] = {6, 20, 4, 18, 19};
// The wheel's move layers of slots 0-4 towards the previous and the next code.
constexpr uint32_t MOVE_PREVIOUS_LAYERS[] = {12, 13, 14, 15, 16};
// Indexed by slot, so startMove clamps the slot to 0-4 before reading either table.
constexpr uint32_t MOVE_NEXT_LAYERS[] = {22, 24, 25, 26, 27};
// Cells a slot shows: its code and two neighbours either side.
constexpr uint32_t CELLS_PER_SLOT = 5;
constexpr int32_t NEIGHBOURS = 2;
// The play state's name-entry results.
constexpr int32_t RESULT_ACCEPTED = 0;
constexpr int32_t RESULT_NO_ANSWER = 1;
constexpr int32_t RESULT_REFUSED = 2;

// Any non-zero setting sends the name to the ranking server; zero leaves it to the local name
// filter.
bool isNetworkRanking() {
    return CGameSettings::valueOrDefault(GameSetting::NETWORK_RANKING) != 0;
}

} // namespace

// Only the standalone chapter clears the screen before drawing.
CSelectName::CSelectName(const bool standalone)
    : CScreen(3, {screen_archive::EDIT_NAME}), m_standalone(standalone) {
    setClearsScreen(standalone);
}

// Slot 5 is a valid index because both arrays hold one entry past the last slot; any slot outside
// 0-5 reads as blank.
int32_t CSelectName::getCode(const int32_t slot) const {
    return slot >= 0 && slot <= NR_SLOTS ? m_codes[slot] : CODE_BLANK;
}

bool CSelectName::start() {
    CDldFile* const layout = screen::findLayout(screen_row::NAME_LAYOUT);
    m_pWheel = screen::addLayer(list(), layout, LAYER_WHEEL_INTRO, 27);
    m_pFrame = screen::addLayer(list(), layout, LAYER_FRAME, 28);
    m_pMessage = screen::addLayer(list(), layout, LAYER_MESSAGE_CHECKING, 29);
    if (CDldLayer* const wheel = screen::layerOf(m_pWheel); wheel != nullptr) {
        // drawWheel gets this screen as its user pointer, so it can read the slot, the codes and
        // the state while the wheel draws.
        wheel->setUserCallback(&CSelectName::drawWheel, this);
    }
    // All three stay hidden until START and INTRO play them.
    screen::show(m_pWheel, false);
    screen::show(m_pFrame, false);
    screen::show(m_pMessage, false);
    m_state = State::START;
    return true;
}

// Called at START and on each refusal that leaves a retry, so the second try gets the full 30 s
// again.
void CSelectName::setLimit() {
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setTime(LIMIT_SECONDS);
    }
}

void CSelectName::resumeEditing() {
    // Only a name that filled all five slots arrives here with m_slot 5. Its last slot is blanked
    // and made current again, so editing goes on at slot 4 and not past the end. A shorter name
    // keeps its slot and its cursor code.
    if (m_slot == NR_SLOTS) {
        m_slot = NR_SLOTS - 1;
        m_codes[m_slot] = CODE_BLANK;
        m_name[m_slot] = ' ';
        m_current = CODE_BLANK;
    }
    m_waitFrames = 0;
    screen::show(m_pMessage, false);
    m_inputEnabled = true;
    m_state = State::EDITING;
}

void CSelectName::fallBack() {
    // FINISHING reads this flag and writes GUEST in place of the entered name.
    m_fallback = true;
    m_inputEnabled = false;
    m_state = State::FINISHING;
}

void CSelectName::refuse(const uint32_t message) {
    screen::playErrorSound();
    // m_retries starts at 1, so the first refusal, local or from the server, gives a fresh limit
    // and one more try, and the second ends the entry as GUEST. Only a server refusal records a
    // result; a second local refusal records none here.
    if (m_retries > 0) {
        --m_retries;
        setLimit();
        screen::playOnce(m_pMessage, message);
        m_inputEnabled = false;
        m_waitFrames = 0;
        m_state = State::REFUSED;
    } else {
        if (message == LAYER_MESSAGE_REFUSED) {
            CGameWork::getInstance().setNameEntryResult(RESULT_REFUSED);
        }
        fallBack();
    }
}

void CSelectName::confirm() {
    // Input is closed before either path, so the time-up check in updateInput cannot confirm a
    // second time.
    m_inputEnabled = false;
    if (isNetworkRanking()) {
        startNameCheck(m_name);
        // The wait starts with the request, so the time-out counts from the request and not from
        // the end of the checking message.
        m_checkWait.start();
        screen::playOnce(m_pMessage, LAYER_MESSAGE_CHECKING);
        m_state = State::CHECKING;
    } else if (isNameAllowed(m_name) != 0) {
        playCursorOkSound();
        m_state = State::FINISHING;
    } else {
        refuse(LAYER_MESSAGE_LOCAL_REFUSED);
    }
}

void CSelectName::startMove(const bool next) {
    // m_slot is 5 only after the last slot was committed; clamping keeps the index of the move
    // tables within 0-4.
    const uint32_t slot = static_cast<uint32_t>(m_slot < NR_SLOTS ? m_slot : NR_SLOTS - 1);
    m_from = m_current;
    // The ring wraps: the code before 0 (A) is 38 (blank), and the code after 38 is 0.
    m_to = next ? nextCode(m_current) : previousCode(m_current);
    screen::playOnce(m_pWheel, next ? MOVE_NEXT_LAYERS[slot] : MOVE_PREVIOUS_LAYERS[slot]);
    screen::playCursorSound();
    m_inputEnabled = false;
    m_state = next ? State::MOVING_NEXT : State::MOVING_PREVIOUS;
}

void CSelectName::updateInput() {
    // Checked before the input gate. Once the refusal message has ended, button 1 resumes editing
    // early, without waiting REFUSED_WAIT_FRAMES.
    if (m_state == State::REFUSED && screen::isEnded(m_pMessage) &&
        isAnyPlayerButtonOn(CInputManager::BUTTON_1)) {
        resumeEditing();
        return;
    }
    if (!m_inputEnabled) {
        return;
    }
    const CLimitTimer* const timer = getLimitTimer();
    // Time-up confirms whatever the wheel shows, also from REFUSED once its message has ended;
    // FINISHING then replaces a name with no committed slot by GUEST.
    if (timer != nullptr && timer->isTimeUp()) {
        confirm();
        return;
    }
    if (m_state != State::EDITING) {
        return;
    }
    if (isAnyPlayerButtonOn(CInputManager::BUTTON_1)) {
        // END needs at least one committed slot; with none, it only plays the error sound.
        if (m_current == CODE_END) {
            if (hasCharacters()) {
                confirm();
            } else {
                screen::playErrorSound();
            }
        } else if (m_current == CODE_BACK) {
            // BACK blanks the slot under the cursor and returns to the previous slot, which shows
            // its committed code again and can be changed or committed anew. At slot 0 there is
            // nothing to go back to.
            if (m_slot == 0) {
                screen::playErrorSound();
            } else {
                m_name[m_slot] = ' ';
                m_codes[m_slot] = CODE_BLANK;
                --m_slot;
                m_current = m_codes[m_slot];
                playCursorOkSound();
            }
        } else {
            // Any other code (a letter, a digit or the blank) is committed. It is already in
            // m_name, so COMMITTED only plays the frame and NEXT_SLOT advances.
            playCursorOkSound();
            m_inputEnabled = false;
            m_state = State::COMMITTED;
        }
        return;
    }
    // Button 2 of either player turns the wheel back and button 0 turns it forward, each on a
    // press or a repeat; when both are held, back wins.
    const bool previous = screen::isPressedOrRepeated(0, CInputManager::BUTTON_2) ||
                          screen::isPressedOrRepeated(1, CInputManager::BUTTON_2);
    const bool next = screen::isPressedOrRepeated(0, CInputManager::BUTTON_0) ||
                      screen::isPressedOrRepeated(1, CInputManager::BUTTON_0);
    if (previous) {
        startMove(false);
    } else if (next) {
        startMove(true);
    }
}

bool CSelectName::step(const float timeTick) {
    CLimitTimer* const timer = getLimitTimer();
    // Input runs before the switch, so a state it sets is stepped in this same frame.
    updateInput();
    switch (m_state) {
    case State::START:
        setLimit();
        if (timer != nullptr) {
            timer->start();
        }
        screen::playOnce(m_pWheel, LAYER_WHEEL_INTRO);
        m_state = State::INTRO;
        break;
    case State::INTRO:
        if (screen::isEnded(m_pWheel)) {
            screen::playLoop(m_pWheel, LAYER_WHEEL);
            screen::playLoop(m_pFrame, LAYER_FRAME);
            m_inputEnabled = true;
            m_state = State::EDITING;
        }
        break;
    case State::EDITING:
        m_inputEnabled = true;
        break;
    case State::COMMITTED:
        // The commit flash starts here; NEXT_SLOT follows on the next frame.
        screen::playOnce(m_pFrame, LAYER_FRAME_COMMIT);
        m_state = State::NEXT_SLOT;
        break;
    case State::NEXT_SLOT:
        screen::playLoop(m_pFrame, LAYER_FRAME);
        // Each new slot starts on the blank code.
        m_current = CODE_BLANK;
        m_from = CODE_BLANK;
        m_to = CODE_BLANK;
        ++m_slot;
        // After the fifth commit m_slot is 5, and the name is confirmed without waiting for END.
        if (m_slot < NR_SLOTS) {
            m_inputEnabled = true;
            m_state = State::EDITING;
        } else {
            confirm();
        }
        break;
    case State::MOVING_PREVIOUS:
    case State::MOVING_NEXT:
        if (screen::isEnded(m_pWheel)) {
            // The code is stored at once, before any commit. codeCharacter gives 0 for BACK and
            // END, which ends the C string at this slot: with A and B committed and the cursor on
            // END in slot 2, m_name reads "AB", and that is the name confirm checks.
            m_current = m_to;
            screen::playLoop(m_pWheel, LAYER_WHEEL);
            m_name[m_slot] = codeCharacter(m_current);
            m_codes[m_slot] = m_current;
            m_inputEnabled = true;
            m_state = State::EDITING;
        }
        break;
    case State::CHECKING: {
        // A server that never answers in full costs the player no more than the time-out:
        // the check is given up and read as no answer.
        if (m_checkWait.isOver()) {
            cancelRankingRequest();
        }
        bool ok = false;
        // Both the checking message and the answer must be over before the result is read, so the
        // message always plays to its end.
        if (!screen::isEnded(m_pMessage) || !getRankingRequestResult(&ok)) {
            break;
        }
        if (!ok) {
            // While this message plays, FINISHING waits.
            screen::playOnce(m_pMessage, LAYER_MESSAGE_NO_CONNECTION);
            screen::playErrorSound();
            CGameWork::getInstance().setNameEntryResult(RESULT_NO_ANSWER);
            fallBack();
        } else if (isNameAccepted()) {
            playCursorOkSound();
            screen::playOnce(m_pMessage, LAYER_MESSAGE_OK);
            m_state = State::ACCEPTED;
        } else {
            refuse(LAYER_MESSAGE_REFUSED);
        }
        break;
    }
    case State::REFUSED:
        if (screen::isEnded(m_pMessage)) {
            m_inputEnabled = true;
            // Once the message has ended, input reopens for button 1 and time-up, and frames are
            // counted; on the 61st frame after the end, editing resumes by itself.
            if (++m_waitFrames > REFUSED_WAIT_FRAMES) {
                resumeEditing();
            }
        }
        break;
    case State::ACCEPTED:
        // The OK message is hidden at once; the wheel's done layer follows in FINISHING.
        screen::show(m_pMessage, false);
        CGameWork::getInstance().setNameEntryResult(RESULT_ACCEPTED);
        m_state = State::FINISHING;
        break;
    case State::FINISHING: {
        const CDldLayer* const message = screen::layerOf(m_pMessage);
        // Holds only while the no-connection message is shown and still playing; every other
        // message is passed over.
        if (message != nullptr && message->getIndex() == LAYER_MESSAGE_NO_CONNECTION &&
            m_pMessage->isDrawEnabled() && !message->isEnd()) {
            break;
        }
        // The guest name fills all five slots and m_slot becomes 5, so drawWheel shows every slot
        // with its neighbours and no cursor; m_name[5] keeps its terminator.
        if (m_fallback || !hasCharacters()) {
            for (int32_t i = 0; i < NR_SLOTS; ++i) {
                m_name[i] = GUEST_NAME[i];
                m_codes[i] = GUEST_CODES[i];
            }
            m_slot = NR_SLOTS;
        }
        // The play state's name is always the wheel's final one, so that no empty name goes
        // into the rankings (an empty first byte marks a free slot there).
        CGameWork::getInstance().setPlayerName(m_name);
        screen::playOnce(m_pWheel, LAYER_WHEEL_DONE);
        screen::playSe(screen::SOUND_CHANGE_MENU);
        m_state = State::FINISHED;
        break;
    }
    case State::FINISHED:
        if (screen::isEnded(m_pWheel)) {
            // The list gets its update for this last frame here, because the return skips the
            // update at the end.
            updateList(timeTick);
            return true;
        }
        break;
    }
    // Only the standalone chapter ticks the limit timer.
    if (timer != nullptr && m_standalone) {
        timer->update(timeTick);
    }
    updateList(timeTick);
    return false;
}

bool CSelectName::update(const float timeTick) {
    if (!step(timeTick)) {
        return false;
    }
    // An owned entry only reports that it ended; the standalone chapter moves on to the test menu
    // chapter and passes on what changeSequence returns.
    if (!m_standalone) {
        return true;
    }
    return CSequenceManager::getInstance()->changeSequence(chapterNumber(ChapterId::TEST_MENU));
}

void CSelectName::drawWheel(const CDldCellInfo& info, void* const user) {
    const CSelectName* const self = static_cast<const CSelectName*>(user);
    const CDldLayer* const wheel = screen::layerOf(self->m_pWheel);
    const CDldFile* const file = wheel != nullptr ? wheel->getFile() : nullptr;
    if (file == nullptr || info.info == nullptr || info.matrix == nullptr) {
        return;
    }
    const uint32_t glyphCells = NR_SLOTS * CELLS_PER_SLOT;
    // Cells from 30 on (the glyph sheet, the cursor and any after them) are drawn as the layout
    // has them.
    if (info.cell >= CELL_FIRST_CURSOR + NR_SLOTS) {
        dldDrawCellById(*file, info.cell, *info.info, *info.matrix, info.clip);
        return;
    }
    const CDldTables& tables = file->getTables();
    // The cursor cell 46 must exist in the table; without it, no cell below 30 is drawn.
    if (tables.getCellCount() <= CELL_CURSOR) {
        return;
    }
    // Cells 25-29 are the slot cursors. Only the cursor of the current slot is drawn, as cell 46;
    // with m_slot 5, none matches.
    if (info.cell >= glyphCells) {
        if (static_cast<int32_t>(info.cell - CELL_FIRST_CURSOR) == self->m_slot) {
            dldDrawCellById(*file, CELL_CURSOR, *info.info, *info.matrix, info.clip);
        }
        return;
    }
    // Cells 0-24 come five to a slot, the middle one holding the slot's code. Cell 12 is slot 2
    // with offset 0; cell 10 is slot 2, two codes before it.
    const int32_t slot = static_cast<int32_t>(info.cell / CELLS_PER_SLOT);
    const int32_t offset = static_cast<int32_t>(info.cell % CELLS_PER_SLOT) - NEIGHBOURS;
    const int32_t centre = slot == self->m_slot ? self->m_current : self->m_codes[slot];
    // The finished name shows no BACK or END glyph in its centre.
    if (offset == 0 && self->m_state == State::FINISHED &&
        (centre == CODE_BACK || centre == CODE_END)) {
        return;
    }
    // A slot not reached yet shows only its blank: its neighbours (BACK, END, A, B round the
    // blank) would read as entries the player has not made.
    if (offset != 0 && slot > self->m_slot) {
        return;
    }
    // C++'s % keeps the sign of a negative sum, so adding NR_CODES brings it back into the ring.
    // Centre 0 with offset -2 gives -2 and then 37 (END); centre 38 with offset +2 gives 1.
    const int32_t code = ((centre + offset) % NR_CODES + NR_CODES) % NR_CODES;
    const uint32_t glyph = glyphOfCode(code);
    const CDldCell size = tables.getCell(CELL_GLYPH_SIZE);
    const CDldCell sheet = tables.getCell(CELL_GLYPH_SHEET);
    CDldCell cell;
    cell.texture = sheet.texture;
    // The glyph's place in the sheet, in rows of eight, each glyph the size of the size cell. BACK
    // (36) is glyph 42, in column 2 of row 5.
    cell.x = static_cast<uint16_t>(sheet.x + (glyph % GLYPHS_PER_ROW) * size.width);
    cell.y = static_cast<uint16_t>(sheet.y + (glyph / GLYPHS_PER_ROW) * size.height);
    cell.width = size.width;
    cell.height = size.height;
    dldDrawCell(*file, cell, *info.info, *info.matrix, info.clip);
}
