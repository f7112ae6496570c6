/*
 * Implements two pages, each run as a step machine from main1. The options page copies ten network
 * settings into m_values. Player 0 moves the cursor, and the edit keys toggle the ranking, restore
 * defaults, save or exit. The end prompt and the outcome timing are handed to COptionPageEnd.
 * Choosing NETWORK CHECK drops the options display, adds a CSceneTestNetworkCheck as a child task,
 * and waits until no child is left before rebuilding. The check page loops a connection check,
 * redraws only the lines whose shown value changed, and restores the ranking time-out it replaced
 * when it ends.
 */
#include "dorvanex/operator/CSceneTestNetwork.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/OperatorErrorTable.h"
#include "dorvanex/operator/OptionValues.h"
#include "dorvanex/play/RankingStore.h"
#include "zq/zq.h"

#include <cstdio>

namespace {

// Null until setNetworkConfigReader is called; while it is null, readConfig falls back to
// zqGetNetworkConfig.
NetworkConfigReader g_reader = nullptr;

// The check page's lines: names 0 to 9 at x 280, their values 10 to 19 at x 630.
enum CHECK_LINE : int32_t {
    LINE_STATUS = 10,
    LINE_STATISTICS = 11,
    LINE_FIRST_CONFIG = 12,
    LINE_SERVER = 20,
    LINE_ARROW = 21,
    LINE_GAME = 22,
    LINE_TITLE = 23,
    LINE_HELP = 24,
};
constexpr const char* CHECK_NAMES[10] = {
    "STATUS",      "GAME TO SERVER", "IP ADDRESS", "SUBNET MASK", "DEFAULT GATEWAY",
    "DOMAIN NAME", "DNS SERVER",     "",           "DHCP SERVER", "MAC ADDRESS",
};
constexpr int32_t CHECK_Y[10] = {136, 154, 226, 244, 262, 280, 298, 316, 334, 352};
constexpr const char* ARROWS[4] = {"---", ">--", "->-", "-->"};

enum class CheckState : int32_t { SET_UP = 0, RUN = 1, END = 2 };

// The options page's lines.
enum OPTION_LINE : int32_t { LINE_RANKING_VALUE = 5, LINE_CHECK_VALUE = 6, NR_OPTION_LINES = 8 };
constexpr TestLineDesc OPTION_LINES[NR_OPTION_LINES] = {
    {"INTERNET RANKING", 330, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"NETWORK CHECK", 330, 118, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"FACTORY SETTINGS", 330, 352, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"SAVE AND EXIT", 330, 370, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"EXIT", 330, 388, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"%s", 680, 100, 18, TEST_WHITE, TestArg::str("OFF"), {}, TestLineKind::FORMAT_TEXT, 0},
    {"", 680, 118, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"NETWORK OPTIONS", 404, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};
constexpr int32_t NR_ENTRIES = CSceneTestNetworkOptions::CURSOR_EXIT + 1;
// The settings behind the ten values, in the page's order.
constexpr GameSetting VALUE_SETTINGS[CSceneTestNetworkOptions::NR_VALUES] = {
    GameSetting::NETWORK_RANKING, GameSetting::NETWORK_17, GameSetting::NETWORK_44,
    GameSetting::NETWORK_45,      GameSetting::NETWORK_18, GameSetting::NETWORK_19,
    GameSetting::NETWORK_20,      GameSetting::NETWORK_21, GameSetting::NETWORK_22,
    GameSetting::NETWORK_23,
};
// Values 4 to 9 (settings 18 to 23) are a block the factory settings clear to zeros.
constexpr int32_t FIRST_BLOCK_VALUE = 4;

enum class OptionState : int32_t {
    SET_UP = 0,
    BACK = 1,
    EDIT = 2,
    CHECK = 3,
    OUTCOME = 4,
    END = 5
};

} // namespace

void setNetworkConfigReader(const NetworkConfigReader reader) {
    g_reader = reader;
}

// The check page.

CSceneTestNetworkCheck::CSceneTestNetworkCheck() = default;

CSceneTestNetworkCheck::~CSceneTestNetworkCheck() = default;

uint32_t CSceneTestNetworkCheck::init() {
    CTMScene::init();
    m_status = 0;
    return 0;
}

void CSceneTestNetworkCheck::quit() {
    m_pDisplay.reset();
}

void CSceneTestNetworkCheck::show(const int32_t line, const char* const text,
                                  const uint32_t colour) {
    const bool value = line >= LINE_STATUS && line < LINE_SERVER;
    TestLineDesc d = {"%s",
                      value ? 630 : 0,
                      value ? CHECK_Y[line - LINE_STATUS] : 100,
                      18,
                      colour,
                      TestArg::str(text),
                      {},
                      TestLineKind::FORMAT_TEXT,
                      0};
    if (line == LINE_SERVER) {
        d = {text, 400, 100, 18, colour, {}, {}, TestLineKind::PLAIN, 0};
    } else if (line == LINE_ARROW) {
        d.x = 373;
    }
    m_pDisplay->setupItem(line, d);
}

void CSceneTestNetworkCheck::readConfig() {
    ZqNetworkConfig config;
    (g_reader != nullptr ? g_reader : zqGetNetworkConfig)(config);
    // The texts are kept in a member so they outlive this call, since show passes on only their
    // c_str() pointers.
    m_config = {config.address, config.mask, config.gateway,    config.hostName,
                config.dns1,    config.dns2, config.dhcpServer, config.mac};
    for (size_t i = 0; i < m_config.size(); ++i) {
        show(LINE_FIRST_CONFIG + static_cast<int32_t>(i), m_config[i].c_str(), TEST_WHITE);
    }
    // Counts reads so getConfigReads can report them.
    ++m_configReads;
}

void CSceneTestNetworkCheck::setUp() {
    TestLineDesc lines[NR_LINES] = {};
    for (int32_t i = 0; i < 10; ++i) {
        lines[i] = {CHECK_NAMES[i],      280, CHECK_Y[i], 18, TEST_WHITE, {}, {},
                    TestLineKind::PLAIN, 0};
        lines[LINE_STATUS + i] = {"%s",       630,
                                  CHECK_Y[i], 18,
                                  TEST_WHITE, TestArg::str("0.0.0.0"),
                                  {},         TestLineKind::FORMAT_TEXT,
                                  0};
    }
    lines[LINE_SERVER] = {"SERVER", 400, 100, 18, TEST_RED, {}, {}, TestLineKind::PLAIN, 0};
    lines[LINE_ARROW] = {
        "%s", 373, 100, 18, TEST_WHITE, TestArg::str(ARROWS[0]), {}, TestLineKind::FORMAT_TEXT, 0};
    lines[LINE_GAME] = {"GAME", 322, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0};
    lines[LINE_TITLE] = {"NETWORK CHECK", 395, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0};
    lines[LINE_HELP] = {"", 0, 0, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 2};
    m_pDisplay = std::make_unique<CTestDisp>(NR_LINES, lines);
    // The help line is the selected one; this page has no entries to move over.
    m_pDisplay->select(LINE_HELP);
    m_configReads = 0;
    readConfig();
    // The current time-out is saved here and restored only in main1's END state, so the connection
    // checks run under CHECK_TIMEOUT_MS for as long as the page is open.
    m_oldTimeout = getRankingTimeout();
    setRankingTimeout(CHECK_TIMEOUT_MS);
    m_statistics = "0/0(000%)";
    show(LINE_STATISTICS, m_statistics.c_str(), TEST_WHITE);
    m_cycle = 0;
    m_attempts = 0;
    m_successes = 0;
    m_checkTimer = 0.0f;
    m_arrowTimer = 0.0f;
    m_arrowPhase = 0;
    // A value of -1 matches no phase and no server state, so the first check() frame draws the
    // arrow, SERVER and STATUS lines. The shown counts start at the real 0/0, so the statistics
    // text set above stays until an attempt completes.
    m_shownArrow = -1;
    m_shownServer = -1;
    m_shownAttempts = 0;
    m_shownSuccesses = 0;
    m_step.setState(static_cast<int32_t>(CheckState::RUN));
}

void CSceneTestNetworkCheck::check(const float ms) {
    m_checkTimer += ms;
    m_arrowTimer += ms;
    // Cycle 0 sends a request and zeroes the timer; cycle 1 waits for the answer and counts it;
    // cycle 2 waits until CHECK_PERIOD_MS have passed since the request. If an answer takes 300
    // ms, the next request still goes out at 1000 ms.
    switch (m_cycle) {
    case 0:
        m_checkTimer = 0.0f;
        requestConnectionCheck();
        m_cycle = 1;
        break;
    case 1:
        if (isConnectionCheckDone()) {
            ++m_attempts;
            // A success is counted when the server reports online at the moment the check is done.
            m_successes += isRankingServerOnline() ? 1 : 0;
            m_cycle = 2;
        }
        break;
    default:
        if (m_checkTimer >= CHECK_PERIOD_MS) {
            m_cycle = 0;
        }
        break;
    }
    // Every ARROW_PERIOD_MS the arrow steps through ---, >--, ->- and -->, then wraps.
    if (m_arrowTimer >= ARROW_PERIOD_MS) {
        m_arrowTimer = 0.0f;
        m_arrowPhase = (m_arrowPhase + 1) % 4;
    }
    if (m_arrowPhase != m_shownArrow) {
        m_shownArrow = m_arrowPhase;
        show(LINE_ARROW, ARROWS[m_arrowPhase], TEST_WHITE);
    }
    if (m_attempts != m_shownAttempts || m_successes != m_shownSuccesses) {
        m_shownAttempts = m_attempts;
        m_shownSuccesses = m_successes;
        // Integer percent: for example, 2 successes of 3 attempts give 66 and the text 2/3( 66%).
        const int32_t percent = m_attempts == 0 ? 100 : m_successes * 100 / m_attempts;
        char text[64] = {};
        std::snprintf(text, sizeof text, "%d/%d(%3d%%)", m_successes, m_attempts, percent);
        m_statistics = text;
        show(LINE_STATISTICS, m_statistics.c_str(), TEST_WHITE);
    }
    const int32_t server = isRankingServerOnline() ? 1 : 0;
    if (server != m_shownServer) {
        // Each flip of the server state after the first re-reads the configuration. The first
        // display skips this because setUp has just read it.
        if (m_shownServer != -1) {
            readConfig();
        }
        m_shownServer = server;
        show(LINE_SERVER, "SERVER", server != 0 ? TEST_GREEN : TEST_RED);
        show(LINE_STATUS, server != 0 ? "CONNECTED" : "NOT CONNECTED",
             server != 0 ? TEST_GREEN : TEST_RED);
    }
    // The frame's redraws above still happen on the frame player 0's BUTTON_1 ends the page.
    if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        m_step.setState(static_cast<int32_t>(CheckState::END));
    }
}

uint32_t CSceneTestNetworkCheck::main1(const float timeTick) {
    switch (static_cast<CheckState>(m_step.getState())) {
    case CheckState::SET_UP:
        setUp();
        break;
    case CheckState::RUN:
        // timeTick is passed on unscaled; the periods it is compared with are in ms.
        check(timeTick);
        break;
    case CheckState::END:
    // Cleanup is done here rather than through quit(), and it includes putting back the saved
    // ranking time-out.
    default:
        m_pDisplay.reset();
        setRankingTimeout(m_oldTimeout);
        m_status = -1;
        return RESULT_REMOVE;
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

// The options page.

CSceneTestNetworkOptions::CSceneTestNetworkOptions() = default;

// Takes the check page out of the task tree, if it is still there, before the unique_ptr destroys
// it.
CSceneTestNetworkOptions::~CSceneTestNetworkOptions() {
    removeTask(m_pCheck.get());
}

uint32_t CSceneTestNetworkOptions::init() {
    CTMScene::init();
    m_cursor = CURSOR_EXIT;
    m_end.reset();
    m_rankingSwitched = false;
    return 0;
}

void CSceneTestNetworkOptions::quit() {
    removeTask(m_pCheck.get());
    m_pCheck.reset();
    m_pDisplay.reset();
    m_status = -1;
}

// Copies the stored settings over any unsaved edits.
void CSceneTestNetworkOptions::reload() {
    for (int32_t i = 0; i < NR_VALUES; ++i) {
        m_values[static_cast<size_t>(i)] = optionSetting(VALUE_SETTINGS[i]);
    }
}

void CSceneTestNetworkOptions::build() {
    m_pDisplay = std::make_unique<CTestDisp>(NR_OPTION_LINES, OPTION_LINES);
    m_pDisplay->select(m_cursor);
    refresh();
    m_step.setState(static_cast<int32_t>(OptionState::EDIT));
}

// Only the ranking value and the NETWORK CHECK entry depend on m_values. The check entry's text is
// blanked while ranking is off, matching moveCursor, which skips that entry.
void CSceneTestNetworkOptions::refresh() {
    const bool on = m_values[0] != 0;
    TestLineDesc value = OPTION_LINES[LINE_RANKING_VALUE];
    value.arg1 = TestArg::str(on ? "ON" : "OFF");
    value.colour = optionColour(GameSetting::NETWORK_RANKING, m_values[0]);
    m_pDisplay->setupItem(LINE_RANKING_VALUE, value);
    m_pDisplay->setText(CURSOR_CHECK, on ? "NETWORK CHECK" : "");
}

// With ranking off, the cursor jumps over CHECK: up from FACTORY lands on RANKING, and down from
// RANKING lands on FACTORY. Otherwise it wraps over five entries, so up from RANKING gives EXIT.
void CSceneTestNetworkOptions::moveCursor(const bool up) {
    const bool off = m_values[0] == 0;
    if (up) {
        m_cursor = off && m_cursor == CURSOR_FACTORY ? CURSOR_RANKING
                                                     : (m_cursor + NR_ENTRIES - 1) % NR_ENTRIES;
    } else {
        m_cursor = off && m_cursor == CURSOR_RANKING ? CURSOR_FACTORY : (m_cursor + 1) % NR_ENTRIES;
    }
    m_pDisplay->select(m_cursor);
}

void CSceneTestNetworkOptions::save() {
    // Compared before writing, because afterwards the stored setting equals m_values[0]. This flag
    // alone makes END post the operator error.
    m_rankingSwitched = m_values[0] != optionSetting(GameSetting::NETWORK_RANKING);
    // With no settings instance nothing is written, yet the page still shows the saving status and
    // moves to OUTCOME.
    if (CGameSettings* const settings = CGameSettings::getInstance()) {
        for (int32_t i = 0; i < NR_VALUES; ++i) {
            settings->setValue(VALUE_SETTINGS[i], m_values[static_cast<size_t>(i)]);
        }
        settings->save();
    }
    m_end.saved(CTestDisp::STATUS_SAVING);
    m_step.setState(static_cast<int32_t>(OptionState::OUTCOME));
}

void CSceneTestNetworkOptions::act(const bool down, const bool up) {
    switch (m_cursor) {
    case CURSOR_RANKING:
        if (down || up) {
            m_values[0] = m_values[0] != 0 ? 0 : 1;
            refresh();
        }
        break;
    case CURSOR_CHECK:
        if (down) {
            // The options display is dropped while the child runs and rebuilt in BACK.
            m_pDisplay.reset();
            m_pCheck = std::make_unique<CSceneTestNetworkCheck>();
            addChildTask(m_pCheck.get(), UPDATE_PRIORITY);
            m_step.setState(static_cast<int32_t>(OptionState::CHECK));
        }
        break;
    case CURSOR_FACTORY:
        if (down) {
            // The first four values return to their defaults; values 4 to 9 are zeroed instead.
            for (int32_t i = 0; i < FIRST_BLOCK_VALUE; ++i) {
                m_values[static_cast<size_t>(i)] = optionDefault(VALUE_SETTINGS[i]);
            }
            for (int32_t i = FIRST_BLOCK_VALUE; i < NR_VALUES; ++i) {
                m_values[static_cast<size_t>(i)] = 0;
            }
            refresh();
        }
        break;
    case CURSOR_SAVE:
        if (down) {
            save();
        }
        break;
    default:
        if (down) {
            bool changed = false;
            // Exit compares every value with its stored setting. When m_end.exit returns false,
            // the page stays in EDIT, and edit() hands the keys to the prompt while m_end reports
            // it shown.
            for (int32_t i = 0; i < NR_VALUES; ++i) {
                changed =
                    changed || m_values[static_cast<size_t>(i)] != optionSetting(VALUE_SETTINGS[i]);
            }
            if (m_end.exit(*m_pDisplay, changed)) {
                m_step.setState(static_cast<int32_t>(OptionState::OUTCOME));
            }
        }
        break;
    }
}

void CSceneTestNetworkOptions::edit() {
    if (m_end.isPromptShown()) {
        // A SAVE answer writes as the SAVE entry does, while DISCARD reloads the stored values
        // before the outcome.
        switch (m_end.promptKeys(*m_pDisplay)) {
        case COptionPageEnd::Answer::SAVE:
            save();
            break;
        case COptionPageEnd::Answer::DISCARD:
            reload();
            refresh();
            m_step.setState(static_cast<int32_t>(OptionState::OUTCOME));
            break;
        case COptionPageEnd::Answer::NONE:
            break;
        }
        return;
    }
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2)) {
        moveCursor(true);
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
        moveCursor(false);
    }
    // The edit key is player 1's BUTTON_2 or player 0's BUTTON_1. The other direction is player
    // 1's BUTTON_0, taken only when the edit key is not pressed. A cursor move and an action can
    // both happen in one frame.
    const bool down = isPlayerButtonOn(1, CInputManager::BUTTON_2) ||
                      isPlayerButtonOn(0, CInputManager::BUTTON_1);
    act(down, !down && isPlayerButtonOn(1, CInputManager::BUTTON_0));
}

uint32_t CSceneTestNetworkOptions::main1(const float timeTick) {
    switch (static_cast<OptionState>(m_step.getState())) {
    case OptionState::SET_UP:
        reload();
        build();
        break;
    // BACK rebuilds without reload, so edits made before opening the check survive it.
    case OptionState::BACK:
        build();
        break;
    case OptionState::EDIT:
        edit();
        break;
    case OptionState::CHECK:
        // The check page has ended once it left the task tree.
        if (getNrChildren() == 0) {
            m_pCheck.reset();
            m_step.setState(static_cast<int32_t>(OptionState::BACK));
        }
        return 0;
    case OptionState::OUTCOME:
        if (m_end.outcome(timeTick * 0.001f)) {
            m_step.setState(static_cast<int32_t>(OptionState::END));
        }
        break;
    case OptionState::END:
    default:
        if (m_rankingSwitched) {
            postOperatorError(INFUDOVK, 0);
        }
        quit();
        return RESULT_REMOVE;
    }
    return showFrame(m_end.statusToShow());
}
