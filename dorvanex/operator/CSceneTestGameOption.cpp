/*
 * Runs the game options page for two values, difficulty and tickets. reload copies them from the
 * settings into members, and they are edited in memory. save writes them to the settings and to
 * CGameWork. Each edit frame acts on at most one press and redraws the two value lines through
 * refresh. The cursor values 0 to 4 equal the first five LINE indices, so select(m_cursor)
 * highlights the matching entry line.
 */
#include "dorvanex/operator/CSceneTestGameOption.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/OptionValues.h"
#include "dorvanex/play/CGameWork.h"

namespace {

enum LINE : int32_t {
    LINE_DIFFICULTY,
    LINE_TICKETS,
    LINE_FACTORY,
    LINE_SAVE,
    LINE_EXIT,
    LINE_DIFFICULTY_VALUE,
    LINE_TICKETS_VALUE,
    LINE_TITLE,
    LINE_NORMAL,
    NR_LINES
};

// Five entries, 0 to 4, used as the modulus for cursor wrapping.
constexpr int32_t NR_ENTRIES = CSceneTestGameOption::CURSOR_EXIT + 1;
// Editing cycles the difficulty through 1 to 3 only. Stored values outside that range still show
// through difficultyName.
constexpr int32_t DIFFICULTY_LOW = 1;
constexpr int32_t DIFFICULTY_HIGH = 3;
constexpr int32_t TICKETS_LOW = 1;
constexpr int32_t TICKETS_HIGH = 5;

constexpr TestLineDesc LINES[NR_LINES] = {
    {"DIFFICULTY LEVEL", 187, 118, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"TICKETS", 187, 136, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"FACTORY SETTINGS", 115, 334, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"SAVE AND EXIT", 115, 352, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"EXIT", 115, 370, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"%hs", 465, 118, 18, TEST_WHITE, TestArg::str(""), {}, TestLineKind::FORMAT_TEXT, 0},
    {"%d", 465, 136, 18, TEST_WHITE, TestArg::num(0), {}, TestLineKind::FORMAT_NUMBERS, 0},
    {"          GAME OPTIONS", 416, 50, 32, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"NORMAL", 115, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};

// Indexed by the difficulty value. Entry 0 is also the fallback for out-of-range values.
constexpr const char* DIFFICULTY_NAMES[] = {"UNDEFINED", "EASY", "MEDIUM", "HARD", "HARDCORE"};

// Values such as -1 or 5 show as entry 0 instead of reading past the table. A value of 4 is inside
// the table, although change never produces it.
const char* difficultyName(const int32_t value) {
    return value >= 0 && value < static_cast<int32_t>(std::size(DIFFICULTY_NAMES))
               ? DIFFICULTY_NAMES[value]
               : DIFFICULTY_NAMES[0];
}

} // namespace

CSceneTestGameOption::CSceneTestGameOption() : COptionPage(CURSOR_EXIT) {}

CSceneTestGameOption::~CSceneTestGameOption() = default;

void CSceneTestGameOption::reload() {
    // Reads the stored values, or the settings layer's answer when nothing is stored.
    m_difficulty = optionSetting(GameSetting::DIFFICULTY);
    m_tickets = optionSetting(GameSetting::TICKETS);
}

void CSceneTestGameOption::setUp() {
    reload();
    m_pDisplay = std::make_unique<CTestDisp>(NR_LINES, LINES);
    m_pDisplay->select(m_cursor);
    refresh();
    toState(PageState::EDIT);
}

void CSceneTestGameOption::refresh() {
    TestLineDesc difficulty = LINES[LINE_DIFFICULTY_VALUE];
    difficulty.arg1 = TestArg::str(difficultyName(m_difficulty));
    difficulty.colour = optionColour(GameSetting::DIFFICULTY, m_difficulty);
    // Only the two value lines are set up again. The labels and entries keep their setup from
    // construction.
    m_pDisplay->setupItem(LINE_DIFFICULTY_VALUE, difficulty);
    TestLineDesc tickets = LINES[LINE_TICKETS_VALUE];
    tickets.arg1 = TestArg::num(m_tickets);
    tickets.colour = optionColour(GameSetting::TICKETS, m_tickets);
    m_pDisplay->setupItem(LINE_TICKETS_VALUE, tickets);
}

void CSceneTestGameOption::change(const int32_t step) {
    // On FACTORY, SAVE or EXIT a change does nothing.
    if (m_cursor == CURSOR_DIFFICULTY) {
        m_difficulty = wrapOption(m_difficulty + step, DIFFICULTY_LOW, DIFFICULTY_HIGH);
    } else if (m_cursor == CURSOR_TICKETS) {
        m_tickets = wrapOption(m_tickets + step, TICKETS_LOW, TICKETS_HIGH);
    }
}

void CSceneTestGameOption::save() {
    if (CGameSettings* const settings = CGameSettings::getInstance()) {
        settings->setValue(GameSetting::DIFFICULTY, m_difficulty);
        settings->setValue(GameSetting::TICKETS, m_tickets);
        settings->save();
    }
    // CGameWork is updated even when no settings instance exists.
    CGameWork& work = CGameWork::getInstance();
    work.setDifficulty(m_difficulty);
    work.setTicketsPerCredit(m_tickets);
    m_end.saved(CTestDisp::STATUS_SAVING);
    toState(PageState::OUTCOME);
}

void CSceneTestGameOption::discard() {
    reload();
    refresh();
}

void CSceneTestGameOption::execute() {
    switch (m_cursor) {
    case CURSOR_FACTORY:
        // Only the members change. Nothing is stored until SAVE AND EXIT.
        m_difficulty = optionDefault(GameSetting::DIFFICULTY);
        m_tickets = optionDefault(GameSetting::TICKETS);
        break;
    case CURSOR_SAVE:
        save();
        break;
    case CURSOR_EXIT: {
        // Compares the edits with the stored settings, so exit knows whether unsaved changes
        // exist.
        const bool changed = m_difficulty != optionSetting(GameSetting::DIFFICULTY) ||
                             m_tickets != optionSetting(GameSetting::TICKETS);
        if (m_end.exit(*m_pDisplay, changed)) {
            toState(PageState::OUTCOME);
        }
        break;
    }
    default:
        break;
    }
}

void CSceneTestGameOption::edit(float) {
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2)) {
        m_cursor = (m_cursor + NR_ENTRIES - 1) % NR_ENTRIES;
        m_pDisplay->select(m_cursor);
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
        m_cursor = (m_cursor + 1) % NR_ENTRIES;
        m_pDisplay->select(m_cursor);
    } else if (isPlayerButtonOn(1, CInputManager::BUTTON_2)) {
        // Wraps over five entries: (0 + 5 - 1) % 5 = 4, so up from DIFFICULTY reaches EXIT.
        change(-1);
        refresh();
    } else if (isPlayerButtonOn(1, CInputManager::BUTTON_0)) {
        change(1);
        refresh();
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        execute();
        // Redraws after execute only while a display exists.
        if (m_pDisplay) {
            refresh();
        }
    }
}
