/*
 * Shows the local ranking tables one event at a time. The operator can step through the ten
 * events, mark all data for clearing, and save or discard that. main1 drives a step machine in
 * which each change through setState zeroes a frame counter and a seconds timer; menu(),
 * savePrompt() and the timed states rely on these. Clearing has two stages: the confirm dialog
 * only sets m_cleared, which makes the lists show reset tables, and resetRankingData runs only in
 * SAVE. The rank, entry and menu displays are drawn together unless the dialog replaces them.
 */
#include "dorvanex/operator/CSceneTestRankingData.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/play/RankingStore.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

enum MENU_LINE : int32_t {
    LINE_SOURCE = 4,
    LINE_EVENT = 5,
    LINE_EVENTS = 6,
    LINE_TITLE = 7,
    LINE_EVENT_TITLE = 8,
    NR_MENU_LINES = 9
};
constexpr uint32_t GREY = 0xFF808080u;

constexpr TestLineDesc MENU_LINES[NR_MENU_LINES] = {
    {"PAGE", 380, 334, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"CLEAR ALL DATA", 380, 352, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"SAVE AND EXIT", 380, 370, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"EXIT", 380, 388, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"%s", 730, 316, 18, TEST_GREEN, TestArg::str(""), {}, TestLineKind::FORMAT_TEXT, 0},
    {"%01d", 730, 334, 18, TEST_GREEN, TestArg::num(1), {}, TestLineKind::FORMAT_NUMBERS, 0},
    {"/%01d",
     748,
     334,
     18,
     TEST_WHITE,
     TestArg::num(CSceneTestRankingData::NR_EVENTS),
     {},
     TestLineKind::FORMAT_NUMBERS,
     0},
    {"          RANKING DATA", 404, 50, 32, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"%s", 440, 70, 8, GREY, TestArg::str(""), {}, TestLineKind::FORMAT_TEXT, 0},
};

constexpr const char* EVENT_TITLES[CSceneTestRankingData::NR_EVENTS] = {
    "          100M", "          110M", "          JUMP",  "       JAVELIN", "        BOXING",
    "        SHOOT",  "         VAULT", "        LIFTING", "      PINGPANG", "       FENCING",
};
// Indexed by an entry's character; entryText shows ? for any index outside these ten.
constexpr const char* CHARACTER_NAMES[] = {"China", "Japan",   "Korean", "Jamaica", "Kenya",
                                           "USA",   "Russian", "French", "English", "Italian"};
// Shown in place of the lists when any table cannot be read.
constexpr char16_t NOT_FETCHED[] =
    u"\u30CD\u30C3\u30C8\u30EF\u30FC\u30AF\u30E9\u30F3\u30AD\u30F3\u30B0\u30C7\u30FC\u30BF"
    u"\u304C\u672A\u53D6\u5F97\u3067\u3059";

constexpr TestLineDesc EMPTY_LINE = {"", 0, 0, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0};

// Dialog steps: the chosen answer of each question, then the erasing wait.
enum DIALOG_STEP : int32_t {
    // A question starts on its NO step, so a GREEN pressed without moving the choice backs out.
    FIRST_YES = 1,
    FIRST_NO = 2,
    SECOND_YES = 3,
    SECOND_NO = 4,
    ERASING = 5
};

enum class PageState : int32_t {
    SET_UP = 0,
    MENU = 1,
    DIALOG = 2,
    PROMPT = 3,
    SAVE = 4,
    OUTCOME = 5,
    END = 6
};

bool blueOrRed() {
    return isPlayerButtonOn(0, CInputManager::BUTTON_2) ||
           isPlayerButtonOn(0, CInputManager::BUTTON_0);
}

bool green() {
    return isPlayerButtonOn(0, CInputManager::BUTTON_1);
}

} // namespace

CSceneTestRankingData::CSceneTestRankingData() = default;

CSceneTestRankingData::~CSceneTestRankingData() = default;

// Joins name, country and score into one line. A score of 9.58 prints with %09f as 09.580000.
// snprintf cuts the whole text to TEXT_CHARS - 1 characters.
std::string CSceneTestRankingData::entryText(const char* const name, const int32_t character,
                                             const float value) {
    // The stored name need not end inside its field: at most the store's eight characters.
    const size_t length = strnlen(name, RANKING_NAME_KEPT - 1);
    const std::string shownName(name, length);
    const char* const country =
        character >= 0 && static_cast<uint32_t>(character) < std::size(CHARACTER_NAMES)
            ? CHARACTER_NAMES[character]
            : "?";
    char text[CTestDisp::TEXT_CHARS] = {};
    std::snprintf(text, sizeof text, " %s     %s     %09f", shownName.c_str(), country,
                  static_cast<double>(value));
    return text;
}

uint32_t CSceneTestRankingData::init() {
    CTMScene::init();
    m_cursor = CURSOR_PAGE;
    m_dialogStep = 0;
    m_event = 0;
    m_source = 0;
    m_cleared = false;
    m_promptChoice = 0;
    // -1 is passed to the menu display until the prompt or a save sets another status.
    m_statusToShow = -1;
    return 0;
}

void CSceneTestRankingData::quit() {
    m_pDialog.reset();
    m_pRanks.reset();
    m_pList.reset();
    m_pMenu.reset();
    m_status = -1;
}

// Every state change goes through here, so the new state's first frame sees a counter and timer of
// 0.
void CSceneTestRankingData::setState(const int32_t state) {
    m_step.setState(state);
    m_stepCounter = 0;
    m_stepTimer = 0.0f;
}

// Both lists start as ten empty lines for fillLists to fill. Called again when the dialog closes,
// because opening the dialog drops both lists.
void CSceneTestRankingData::buildLists() {
    const TestLineDesc empty[NR_ROWS] = {EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE,
                                         EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE,
                                         EMPTY_LINE, EMPTY_LINE};
    m_pList = std::make_unique<CTestDisp>(NR_ROWS, empty);
    m_pRanks = std::make_unique<CTestDisp>(NR_ROWS, empty);
}

void CSceneTestRankingData::buildMenu() {
    buildLists();
    m_pMenu = std::make_unique<CTestDisp>(NR_MENU_LINES, MENU_LINES);
    m_pMenu->select(m_cursor);
}

void CSceneTestRankingData::fillLists() {
    // Static, so the ten tables keep one place across calls instead of sitting on the stack.
    static RankingEntry tables[NR_EVENTS][RANKING_TABLE_SIZE];
    bool read = true;
    for (int32_t e = 0; e < NR_EVENTS; ++e) {
        // After an unsaved clear, the tables are reset in memory instead of read. The lists then
        // preview the cleared state while the stored data is untouched.
        if (m_cleared) {
            resetRankingTable(tables[e], static_cast<uint32_t>(e));
        } else {
            // The read is evaluated before && read, so every event's table is still read after one
            // fails.
            read = getLocalRankingTable(0, tables[e], static_cast<uint32_t>(e)) && read;
        }
    }
    for (int32_t i = 0; i < NR_ROWS; ++i) {
        m_pList->setupItem(i, EMPTY_LINE);
        m_pRanks->setupItem(i, EMPTY_LINE);
    }
    // On any failure, every row stays empty and only the message appears, even for events whose
    // table did read.
    if (!read) {
        m_pList->setPosition(0, 336.0f, 100.0f);
        m_pList->setWideText(0, NOT_FETCHED);
        return;
    }
    for (int32_t i = 0; i < NR_ROWS; ++i) {
        const RankingEntry& entry = tables[m_event][i];
        // A negative score marks an unused slot, and its row stays empty.
        if (entry.score < 0.0f) {
            continue;
        }
        // Stored in a member rather than a local, because the line is given only the c_str()
        // pointer.
        m_listTexts[i] = entryText(entry.name, entry.character, entry.score);
        TestLineDesc line = {m_listTexts[i].c_str(),
                             416,
                             100 + 18 * i,
                             18,
                             entry.played == 0 ? TEST_GREEN : TEST_RED,
                             {},
                             {},
                             TestLineKind::PLAIN,
                             0};
        m_pList->setupItem(i, line);
        // The rank is printed from the zero-based row: the first row reads 00 at y 100, and the
        // tenth reads 09 at y 262.
        const TestLineDesc rank = {"%02d",
                                   380,
                                   100 + 18 * i,
                                   18,
                                   TEST_WHITE,
                                   TestArg::num(i),
                                   {},
                                   TestLineKind::FORMAT_NUMBERS,
                                   0};
        m_pRanks->setupItem(i, rank);
    }
}

void CSceneTestRankingData::refresh() {
    // The event number shows m_event + 1 (1 to 10), green on the first event and red on the
    // others.
    TestLineDesc event = MENU_LINES[LINE_EVENT];
    event.arg1 = TestArg::num(m_event + 1);
    event.colour = m_event == 0 ? TEST_GREEN : TEST_RED;
    m_pMenu->setupItem(LINE_EVENT, event);
    m_pMenu->setupItem(LINE_SOURCE, MENU_LINES[LINE_SOURCE]);
    m_pMenu->setupItem(LINE_EVENTS, MENU_LINES[LINE_EVENTS]);
    TestLineDesc title = MENU_LINES[LINE_EVENT_TITLE];
    title.arg1 = TestArg::str(EVENT_TITLES[m_event]);
    m_pMenu->setupItem(LINE_EVENT_TITLE, title);
    m_pMenu->select(m_cursor);
    // Refills both lists for the current event after the menu lines are set.
    fillLists();
}

void CSceneTestRankingData::menu() {
    // A counter of 0 marks the first frame in MENU, including the return from the dialog, whose
    // rebuilt lists stay empty until this refresh.
    if (m_stepCounter == 0) {
        refresh();
    }
    bool changed = false;
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2)) {
        // Cursor moves wrap over the four entries: (c + 3) % 4 is one step back, taking 0 to 3.
        m_cursor = (m_cursor + 3) % 4;
        changed = true;
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
        m_cursor = (m_cursor + 1) % 4;
        changed = true;
    } else if (m_cursor == CURSOR_PAGE) {
        // On PAGE, player 1's BUTTON_0 or GREEN moves to the next event and player 1's BUTTON_2 to
        // the previous one, both wrapping over ten events.
        if (isPlayerButtonOn(1, CInputManager::BUTTON_0) || green()) {
            m_event = (m_event + 1) % NR_EVENTS;
            changed = true;
        } else if (isPlayerButtonOn(1, CInputManager::BUTTON_2)) {
            m_event = (m_event + NR_EVENTS - 1) % NR_EVENTS;
            changed = true;
        }
    } else if (green()) {
        switch (m_cursor) {
        case CURSOR_CLEAR:
            // The lists are dropped while the dialog is up, and draw shows the dialog alone.
            m_pList.reset();
            m_pRanks.reset();
            m_pDialog = makeClearDialog("RANKING DATA", 404);
            m_dialogStep = FIRST_NO;
            setState(static_cast<int32_t>(PageState::DIALOG));
            return;
        case CURSOR_SAVE:
            setState(static_cast<int32_t>(PageState::SAVE));
            return;
        default:
            // EXIT asks about saving only when a clear is still unsaved.
            setState(static_cast<int32_t>(m_cleared ? PageState::PROMPT : PageState::END));
            return;
        }
    }
    if (changed) {
        refresh();
    }
}

void CSceneTestRankingData::dialog() {
    // Closing rebuilds empty lists and returns to MENU, whose first frame refills them.
    const auto closeDialog = [this] {
        m_pDialog.reset();
        buildLists();
        m_pMenu->select(m_cursor);
        setState(static_cast<int32_t>(PageState::MENU));
    };
    switch (m_dialogStep) {
    case FIRST_YES:
    case FIRST_NO:
        if (blueOrRed()) {
            m_dialogStep = m_dialogStep == FIRST_NO ? FIRST_YES : FIRST_NO;
            m_pDialog->setColor(CLEAR_DIALOG_YES,
                                m_dialogStep == FIRST_YES ? TEST_RED : TEST_WHITE);
            m_pDialog->setColor(CLEAR_DIALOG_NO, m_dialogStep == FIRST_NO ? TEST_RED : TEST_WHITE);
        } else if (green()) {
            if (m_dialogStep == FIRST_NO) {
                closeDialog();
                return;
            }
            // Yes on the first question moves to the second, which again starts on NO.
            m_dialogStep = SECOND_NO;
            m_pDialog->setColor(CLEAR_DIALOG_SURE, TEST_WHITE);
            m_pDialog->setColor(CLEAR_DIALOG_SURE_YES, TEST_WHITE);
            m_pDialog->setColor(CLEAR_DIALOG_SURE_NO, TEST_RED);
        }
        break;
    case SECOND_YES:
    case SECOND_NO:
        if (blueOrRed()) {
            m_dialogStep = m_dialogStep == SECOND_NO ? SECOND_YES : SECOND_NO;
            m_pDialog->setColor(CLEAR_DIALOG_SURE_YES,
                                m_dialogStep == SECOND_YES ? TEST_RED : TEST_WHITE);
            m_pDialog->setColor(CLEAR_DIALOG_SURE_NO,
                                m_dialogStep == SECOND_NO ? TEST_RED : TEST_WHITE);
        } else if (green()) {
            if (m_dialogStep == SECOND_NO) {
                closeDialog();
                return;
            }
            m_dialogStep = ERASING;
            m_pDialog->setText(CLEAR_DIALOG_OUTCOME, "NOW ERASING");
            // Zeroed by hand because the state stays DIALOG and setState is not called. main1
            // keeps adding frame time to this timer.
            m_stepTimer = 0.0f;
        }
        break;
    case ERASING:
    default:
        if (m_stepTimer >= ERASE_SECONDS) {
            // Only marks the data as cleared; resetRankingData waits for SAVE.
            m_cleared = true;
            closeDialog();
        }
        break;
    }
}

void CSceneTestRankingData::savePrompt() {
    if (m_stepCounter == 0) {
        m_promptChoice = 0;
        m_pMenu->setPrompt(true);
        m_pMenu->setPromptChoice(0);
    }
    if (blueOrRed()) {
        m_promptChoice = m_promptChoice == 0 ? 1 : 0;
        m_pMenu->setPromptChoice(m_promptChoice);
    } else if (green()) {
        m_pMenu->setPrompt(false);
        // Choice 0 discards: the clear is forgotten and status 1 is shown. Choice 1 shows status 2
        // and goes to SAVE, which then replaces that status with STATUS_SAVING.
        m_statusToShow = m_promptChoice + 1;
        if (m_promptChoice == 0) {
            m_cleared = false;
            setState(static_cast<int32_t>(PageState::OUTCOME));
        } else {
            setState(static_cast<int32_t>(PageState::SAVE));
        }
    }
}

uint32_t CSceneTestRankingData::main1(const float timeTick) {
    const int32_t stateBefore = m_step.getState();
    switch (static_cast<PageState>(stateBefore)) {
    case PageState::SET_UP:
        buildMenu();
        setState(static_cast<int32_t>(PageState::MENU));
        break;
    case PageState::MENU:
        menu();
        break;
    case PageState::DIALOG:
        dialog();
        break;
    case PageState::PROMPT:
        savePrompt();
        break;
    case PageState::SAVE:
        // SAVE erases only when a clear is pending; without one, it just shows the saving status.
        if (m_cleared) {
            resetRankingData();
        }
        m_statusToShow = CTestDisp::STATUS_SAVING;
        setState(static_cast<int32_t>(PageState::OUTCOME));
        break;
    case PageState::OUTCOME:
        // OUTCOME holds the shown status for OUTCOME_SECONDS before the page ends.
        if (m_stepTimer >= OUTCOME_SECONDS) {
            setState(static_cast<int32_t>(PageState::END));
        }
        break;
    case PageState::END:
    default:
        // END returns before setStatus and the draw task.
        quit();
        return RESULT_REMOVE;
    }
    // Counter and timer advance only on frames that kept their state, so a state entered this
    // frame starts from 0 on its first frame.
    if (m_step.getState() == stateBefore) {
        ++m_stepCounter;
        m_stepTimer += timeTick * 0.001f;
    }
    if (m_pMenu) {
        m_pMenu->setStatus(m_statusToShow);
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

void CSceneTestRankingData::draw(float) {
    clearOperatorScreen();
    // The dialog is drawn alone. Otherwise both lists and the menu are drawn, skipping any display
    // that is null.
    if (m_pDialog) {
        m_pDialog->draw();
        return;
    }
    for (const CTestDisp* const display : {m_pList.get(), m_pRanks.get(), m_pMenu.get()}) {
        if (display != nullptr) {
            display->draw();
        }
    }
}
