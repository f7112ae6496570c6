/*
 * Drives the factory-reset page through PageState. SET_UP builds a CTestDisp from the fixed
 * question lines and the rows of ALL_FACTORY_SETTING_ROWS, RUN hands the tick in seconds to run,
 * which dispatches on m_phase, and END removes the scene. Player 1's BUTTON_2 or BUTTON_0 moves
 * the cursor between YES and NO and BUTTON_1 decides. Two YES answers reset the settings, while NO
 * at either question only waits out PHASE_SECONDS.
 */
#include "dorvanex/operator/CSceneTestAllFactorySetting.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/operator/AllFactorySettingRows.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/play/CGameWork.h"

namespace {

enum LINE : int32_t {
    LINE_TITLE,
    LINE_QUESTION,
    LINE_YES,
    LINE_SLASH,
    LINE_NO,
    LINE_SURE,
    LINE_SURE_YES,
    LINE_SURE_NO,
    LINE_FIRST_ROW,
    LINE_KEYS = 12,
    LINE_CHECK = 13,
    LINE_SAVING = 14,
    LINE_DECIDE = 15,
    LINE_EXIT_HELP = 16,
    NR_LINES = 17
};
constexpr int32_t NR_ROWS = static_cast<int32_t>(std::size(ALL_FACTORY_SETTING_ROWS));
// Ties the row table's length to the line count: with 8 fixed lines it must hold 9 rows, the size
// of m_rowTexts.
static_assert(LINE_FIRST_ROW + NR_ROWS == NR_LINES);

// The SURE line and its YES and NO start in TEST_CLEAR and are only coloured by answerFirst.
constexpr TestLineDesc FIXED_LINES[LINE_FIRST_ROW] = {
    {"                    ALL FACTORY SETTINGS",
     332,
     50,
     36,
     TEST_WHITE,
     {},
     {},
     TestLineKind::PLAIN,
     0},
    {"     DO YOU WANT ALL FACTORY SETTINGS?",
     332,
     118,
     22,
     TEST_WHITE,
     {},
     {},
     TestLineKind::PLAIN,
     0},
    {"YES", 693, 154, 22, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"/", 726, 154, 22, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"NO", 737, 154, 22, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"SURE?            /", 446, 190, 22, TEST_CLEAR, {}, {}, TestLineKind::PLAIN, 0},
    {"YES", 512, 190, 22, TEST_CLEAR, {}, {}, TestLineKind::PLAIN, 0},
    {"NO", 556, 190, 22, TEST_CLEAR, {}, {}, TestLineKind::PLAIN, 0},
};

// The rows hold ASCII text as UTF-16.
std::string narrow(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != u'\0'; ++text) {
        // Any character from 0x80 up becomes '?'; a null pointer gives an empty string.
        out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    }
    return out;
}

enum class PageState : int32_t { SET_UP = 0, RUN = 1, END = 3 };

} // namespace

CSceneTestAllFactorySetting::CSceneTestAllFactorySetting() = default;

CSceneTestAllFactorySetting::~CSceneTestAllFactorySetting() = default;

// Returns the page so calls can be chained.
CSceneTestAllFactorySetting& CSceneTestAllFactorySetting::setPhase(const int32_t phase) {
    m_phase = phase;
    return *this;
}

uint32_t CSceneTestAllFactorySetting::init() {
    CTMScene::init();
    // No status line until a NO answer sets one; showFrame receives -1 meanwhile.
    m_statusToShow = -1;
    return 0;
}

void CSceneTestAllFactorySetting::quit() {
    m_pDisplay.reset();
    m_status = -1;
}

void CSceneTestAllFactorySetting::setUp() {
    // The row descriptors point at c_str of m_rowTexts and m_rowArguments, members that outlive
    // this local array.
    TestLineDesc lines[NR_LINES];
    for (int32_t i = 0; i < LINE_FIRST_ROW; ++i) {
        lines[i] = FIXED_LINES[i];
    }
    for (int32_t i = 0; i < NR_ROWS; ++i) {
        const TestTextRow& row = ALL_FACTORY_SETTING_ROWS[i];
        m_rowTexts[i] = narrow(row.text);
        m_rowArguments[i] = narrow(row.argument);
        lines[LINE_FIRST_ROW + i] = {m_rowTexts[i].c_str(),
                                     row.x,
                                     row.y,
                                     row.size,
                                     row.colour,
                                     TestArg::str(m_rowArguments[i].c_str()),
                                     {},
                                     row.kind,
                                     0};
    }
    m_pDisplay = std::make_unique<CTestDisp>(NR_LINES, lines);
    m_step.setState(static_cast<int32_t>(PageState::RUN));
    // The cursor starts on NO, drawn red, so a single press of BUTTON_1 changes nothing.
    m_cursor = LINE_NO;
    m_timer = 0.0f;
    setPhase(FIRST);
    m_pDisplay->setColor(LINE_NO, TEST_RED);
}

void CSceneTestAllFactorySetting::showText(const int32_t line, const char* const text) {
    // Only row lines (8 to 16) can be rebuilt; the row keeps its text and place and takes text as
    // its argument.
    const TestTextRow& row = ALL_FACTORY_SETTING_ROWS[line - LINE_FIRST_ROW];
    TestLineDesc d = {m_rowTexts[line - LINE_FIRST_ROW].c_str(),
                      row.x,
                      row.y,
                      row.size,
                      row.colour,
                      TestArg::str(text),
                      {},
                      row.kind,
                      0};
    m_pDisplay->setupItem(line, d);
}

void CSceneTestAllFactorySetting::ask(const int32_t yesLine, const int32_t noLine) {
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2) ||
        isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
        // Either move button flips between the two lines and recolours both, the chosen one red.
        m_cursor = m_cursor == yesLine ? noLine : yesLine;
        m_pDisplay->setColor(yesLine, m_cursor == yesLine ? TEST_RED : TEST_WHITE);
        m_pDisplay->setColor(noLine, m_cursor == noLine ? TEST_RED : TEST_WHITE);
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        // NO at either question shows NO MODIFICATION for PHASE_SECONDS and writes nothing.
        if (m_cursor == noLine) {
            m_statusToShow = CTestDisp::STATUS_NO_MODIFICATION;
            m_timer = 0.0f;
            setPhase(NOT_CHANGED);
        } else if (m_phase == FIRST) {
            answerFirst();
        } else {
            answerSecond();
        }
    }
}

void CSceneTestAllFactorySetting::answerFirst() {
    m_pDisplay->setColor(LINE_SURE, TEST_WHITE);
    m_pDisplay->setColor(LINE_SURE_YES, TEST_WHITE);
    m_pDisplay->setColor(LINE_SURE_NO, TEST_RED);
    // The second question also starts on NO; LINE_YES keeps its red from the first answer.
    m_cursor = LINE_SURE_NO;
    setPhase(SECOND);
}

void CSceneTestAllFactorySetting::answerSecond() {
    if (CGameSettings* const settings = CGameSettings::getInstance()) {
        settings->resetFactory();
    }
    // The play state follows at once, as after the game options page saves.
    CGameWork& work = CGameWork::getInstance();
    // The difficulty and tickets are read back after the reset and handed to CGameWork.
    work.setDifficulty(CGameSettings::valueOrDefault(GameSetting::DIFFICULTY));
    work.setTicketsPerCredit(CGameSettings::valueOrDefault(GameSetting::TICKETS));
    showText(LINE_SAVING, "NOW SAVING");
    m_timer = 0.0f;
    setPhase(SAVING);
}

void CSceneTestAllFactorySetting::run(const float seconds) {
    switch (m_phase) {
    case FIRST:
        ask(LINE_YES, LINE_NO);
        break;
    case SECOND:
        ask(LINE_SURE_YES, LINE_SURE_NO);
        break;
    case SAVING:
        m_timer += seconds;
        // After PHASE_SECONDS the key, saving and decide rows are blanked and the check and exit
        // help rows filled.
        if (m_timer >= PHASE_SECONDS) {
            showText(LINE_KEYS, "");
            showText(LINE_SAVING, "");
            showText(LINE_DECIDE, "");
            showText(LINE_CHECK, "CHECK ALL ITEMS BEFORE OPERATION");
            showText(LINE_EXIT_HELP, "P1 GREEN BUTTON = EXIT");
            setPhase(CHECK);
        }
        break;
    case CHECK:
        // Only BUTTON_1 ends the page once the check text is shown.
        if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
            m_step.setState(static_cast<int32_t>(PageState::END));
        }
        break;
    case NOT_CHANGED:
    default:
        // NOT_CHANGED and any unknown phase end the page after PHASE_SECONDS.
        m_timer += seconds;
        if (m_timer >= PHASE_SECONDS) {
            m_step.setState(static_cast<int32_t>(PageState::END));
        }
        break;
    }
}

uint32_t CSceneTestAllFactorySetting::main1(const float timeTick) {
    switch (static_cast<PageState>(m_step.getState())) {
    case PageState::SET_UP:
        setUp();
        break;
    case PageState::RUN:
        // The tick is in milliseconds and run works in seconds, so a 16 ms tick adds 0.016.
        run(timeTick * 0.001f);
        break;
    case PageState::END:
    default:
        // The task tree calls quit, which tears the page down.
        return RESULT_REMOVE;
    }
    // After set-up or a run step the frame is shown with the current status.
    return showFrame(m_statusToShow);
}
