/*
 * Runs the operator menu. COptionScene, a sequence chapter, turns TEST off, clears any fade and
 * resets the session, then adds CSceneTestmenu as its child. The menu owns one page per entry
 * except GAME MODE and builds its list on its first frame. It moves the cursor with BUTTON_2 and
 * BUTTON_0 and chooses with BUTTON_1. A chosen page becomes the menu's child, and the menu idles
 * while it has children. GAME MODE makes the menu remove itself, and the chapter's update sees
 * that result and switches to the warning chapter.
 */
#include "dorvanex/operator/CSceneTestmenu.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/operator/CSceneTestAllFactorySetting.h"
#include "dorvanex/operator/CSceneTestBookkeeping.h"
#include "dorvanex/operator/CSceneTestClock.h"
#include "dorvanex/operator/CSceneTestCoinOption.h"
#include "dorvanex/operator/CSceneTestGameOption.h"
#include "dorvanex/operator/CSceneTestIOCheck.h"
#include "dorvanex/operator/CSceneTestRankingData.h"
#include "dorvanex/operator/CSceneTestRomCheck.h"
#include "dorvanex/operator/CSceneTestScreenCheck.h"
#include "dorvanex/operator/CSceneTestSoundOption.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/play/CGameWork.h"

namespace {

constexpr const char* BLANKS = "    ";
constexpr int32_t HELP_MENU = 1;
constexpr int32_t LINE_CLOCK = CSceneTestmenu::ENTRY_CLOCK;

constexpr TestLineDesc entry(const char* text, const int32_t y) {
    return {text, 422, y, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, HELP_MENU};
}

constexpr TestLineDesc MENU[CSceneTestmenu::NR_LINES] = {
    {"%s I/O CHECK%s", 422, 100, 18, TEST_WHITE, TestArg::str(BLANKS), TestArg::str(BLANKS),
     TestLineKind::FORMAT_TEXT, HELP_MENU},
    entry("    SCREEN CHECK", 118),
    entry("    COLOR CHECK", 136),
    entry("    ROM CHECK", 154),
    entry("    SOUND OPTIONS", 172),
    entry("    GAME OPTIONS", 190),
    entry("    COIN OPTIONS", 208),
    entry("    BOOKKEEPING", 226),
    entry("    RANKING DATA", 244),
    {"%sCLOCK%s", 422, 262, 18, TEST_WHITE, TestArg::str(BLANKS), TestArg::str(BLANKS),
     TestLineKind::FORMAT_TEXT, HELP_MENU},
    entry("    ALL FACTORY SETTINGS", 298),
    entry("    GAME MODE", 352),
    {"  MAIN MENU", 431, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, HELP_MENU},
};

// The CLOCK entry between marks until the clock has been set once.
TestLineDesc clockLine(const bool clockSet) {
    TestLineDesc line = MENU[LINE_CLOCK];
    if (!clockSet) {
        line.arg1 = TestArg::str("> ");
        line.arg2 = TestArg::str(" <");
    }
    return line;
}

int32_t clockSetting() {
    const CGameSettings* const settings = CGameSettings::getInstance();
    // Without a settings instance the clock counts as unset, so CLOCK stays between marks.
    return settings != nullptr ? settings->getValue(GameSetting::CLOCK_SET) : 0;
}

enum class MenuState : int32_t { SET_UP = 0, NAVIGATE = 1, TEAR_DOWN = 2 };

} // namespace

CSceneTestmenu::CSceneTestmenu() {
    m_pPages[ENTRY_IO_CHECK] = std::make_unique<CSceneTestIOCheck>();
    m_pPages[ENTRY_SCREEN_CHECK] = std::make_unique<CSceneTestScreenCheck>();
    m_pPages[ENTRY_COLOR_CHECK] = std::make_unique<CSceneTestColorCheck>();
    m_pPages[ENTRY_ROM_CHECK] = std::make_unique<CSceneTestRomCheck>();
    m_pPages[ENTRY_SOUND_OPTIONS] = std::make_unique<CSceneTestSoundOption>();
    m_pPages[ENTRY_GAME_OPTIONS] = std::make_unique<CSceneTestGameOption>();
    m_pPages[ENTRY_COIN_OPTIONS] = std::make_unique<CSceneTestCoinOption>();
    m_pPages[ENTRY_BOOKKEEPING] = std::make_unique<CSceneTestBookkeeping>();
    m_pPages[ENTRY_RANKING_DATA] = std::make_unique<CSceneTestRankingData>();
    m_pPages[ENTRY_CLOCK] = std::make_unique<CSceneTestClock>();
    m_pPages[ENTRY_FACTORY_SETTINGS] = std::make_unique<CSceneTestAllFactorySetting>();
}

CSceneTestmenu::~CSceneTestmenu() {
    // Each owned page is taken out of the task tree with removeTask before the array destroys it.
    for (const auto& page : m_pPages) {
        removeTask(page.get());
    }
}

uint32_t CSceneTestmenu::init() {
    CTMScene::init();
    m_status = 0;
    m_cursor = 0;
    m_pageWasOpen = false;
    return 0;
}

void CSceneTestmenu::quit() {
    // Leaving undoes setUp's credit changes: coins are reset again, the credit line is shown and
    // coins are accepted.
    CCredit::resetCoins();
    CCredit::setDisplay(true);
    CCredit::setCoinAccept(true);
    m_pDisplay.reset();
    m_status = -1;
}

const CTMScene* CSceneTestmenu::getPage(const int32_t entry) const {
    // Index 11 (GAME MODE) and anything outside 0 to 10 answer null.
    return entry >= 0 && entry < ENTRY_GAME_MODE ? m_pPages[entry].get() : nullptr;
}

void CSceneTestmenu::setUp() {
    // The clock setting seen now is kept so that main1 can notice a change while the menu runs.
    m_clockSet = clockSetting();
    TestLineDesc lines[NR_LINES];
    for (int32_t i = 0; i < NR_LINES; ++i) {
        lines[i] = MENU[i];
    }
    lines[LINE_CLOCK] = clockLine(m_clockSet != 0);
    m_pDisplay = std::make_unique<CTestDisp>(NR_LINES, lines);
    m_pDisplay->select(m_cursor);
    m_step.setState(static_cast<int32_t>(MenuState::NAVIGATE));
    CCredit::resetCoins();
    CCredit::setDisplay(false);
    CCredit::setCoinAccept(false);
}

void CSceneTestmenu::navigate() {
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2)) {
        // BUTTON_2 moves up and wraps from entry 0 to GAME MODE (11); BUTTON_0 moves down and
        // wraps from 11 back to 0.
        m_cursor = m_cursor == 0 ? NR_ENTRIES - 1 : m_cursor - 1;
        m_pDisplay->select(m_cursor);
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
        m_cursor = m_cursor == NR_ENTRIES - 1 ? 0 : m_cursor + 1;
        m_pDisplay->select(m_cursor);
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        // The choice is only stored here; main1 acts on it later in the same frame.
        m_result = m_cursor;
    }
}

uint32_t CSceneTestmenu::main1(float) {
    // The line is rebuilt only when the setting turns nonzero: CLOCK loses its marks, and the
    // selection is reapplied to the rebuilt line.
    if (m_pDisplay && clockSetting() != m_clockSet) {
        m_clockSet = clockSetting();
        if (m_clockSet != 0) {
            m_pDisplay->setupItem(LINE_CLOCK, clockLine(true));
            m_pDisplay->select(m_cursor);
        }
    }
    // While a page is open, the menu neither reads keys nor queues its own draw.
    if (getNrChildren() != 0) {
        m_pageWasOpen = true;
        return 0;
    }
    if (m_pageWasOpen) {
        m_pageWasOpen = false;
        addDrawTask(DRAW_PRIORITY, 0.0f);
        return 0;
    }
    switch (static_cast<MenuState>(m_step.getState())) {
    case MenuState::SET_UP:
        setUp();
        break;
    case MenuState::NAVIGATE:
        navigate();
        break;
    case MenuState::TEAR_DOWN:
        quit();
        break;
    // An unknown state sets status 1 and, with no result, keeps drawing.
    default:
        m_status = 1;
        break;
    }
    if (m_result == -1) {
        addDrawTask(DRAW_PRIORITY, 0.0f);
        return 0;
    }
    // Entries 0 to 10 open their page as a child and clear the result, so the menu waits on the
    // page. Only GAME MODE (11) falls through to removal and keeps its result for
    // COptionScene::update.
    if (m_result >= 0 && m_result < ENTRY_GAME_MODE) {
        addChildTask(m_pPages[m_result].get(), UPDATE_PRIORITY);
        m_result = -1;
        return 0;
    }
    return RESULT_REMOVE;
}

COptionScene::COptionScene() : m_pMenu(std::make_unique<CSceneTestmenu>()) {}

COptionScene::~COptionScene() {
    removeTask(m_pMenu.get());
}

bool COptionScene::create() {
    // TEST must not open the menu again while it runs.
    setTestButtonEnabled(false);
    // The operator's screens are never covered: TEST may come in the middle of a fade out.
    CGameFade::clear();
    // The play session and the entry words are reset on entry, whatever state the game left them
    // in.
    CGameWork& work = CGameWork::getInstance();
    work.resetSession();
    work.clearEntryWords();
    return true;
}

bool COptionScene::load() {
    // The menu, made once in the constructor, becomes the chapter's child task.
    addChildTask(m_pMenu.get(), CTMScene::UPDATE_PRIORITY);
    return true;
}

bool COptionScene::start() {
    CGameWork::getInstance().resetDemoRotation();
    return true;
}

bool COptionScene::update(float) {
    // A page's entry number never reaches this check, because the menu clears it as soon as the
    // page opens.
    if (m_pMenu->getResult() != CSceneTestmenu::ENTRY_GAME_MODE) {
        return false;
    }
    // The chapter is deleted by the switch; nothing of it may be touched afterwards.
    return CSequenceManager::getInstance()->changeSequence(chapterNumber(ChapterId::WARNING));
}

void COptionScene::release() {
    setTestButtonEnabled(true);
}
