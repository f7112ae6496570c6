/*
 * Runs the I/O check as three tasks under a controller. The controller adds the menu as a child
 * and waits for it to finish. It then adds either the input check or the lamp check, and removes
 * itself once that child has gone or EXIT was chosen. The menu lets player 0 move through three
 * entries and stores the chosen one in m_result. The input check polls eight cabinet buttons
 * through the input manager each frame and the coin line directly from a device. It redraws a line
 * only when that input changes, and ends when both players hold button 1.
 */
#include "dorvanex/operator/CSceneTestIOCheck.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/operator/CSceneTestLampCheck.h"
#include "dorvanex/operator/CTestDisp.h"
#include "zq/zq.h"

namespace {

constexpr TestLineDesc MENU_LINES[4] = {
    {"  INPUT CHECK", 422, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"  LAMP CHECK", 422, 118, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"  EXIT", 422, 172, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"I/O CHECK", 431, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};
constexpr int32_t NR_MENU_ENTRIES = CSceneTestIOMenu::ENTRY_EXIT + 1;

// Name lines are white plain text. State lines start green with "OFF" until show changes them.
constexpr TestLineDesc name(const char* text, const int32_t x, const int32_t y) {
    return {text, x, y, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0};
}
constexpr TestLineDesc state(const int32_t x, const int32_t y) {
    return {"%s", x, y, 18, TEST_GREEN, TestArg::str("OFF"), {}, TestLineKind::FORMAT_TEXT, 0};
}

constexpr int32_t NR_INPUT_LINES = 23;
constexpr int32_t LINE_HELP = 22;
constexpr TestLineDesc INPUT_LINES[NR_INPUT_LINES] = {
    name("RED", 166, 136),
    state(346, 136),
    name("BLUE", 166, 154),
    state(346, 154),
    name("GREEN", 166, 172),
    state(346, 172),
    name("RED", 678, 136),
    state(858, 136),
    name("BLUE", 678, 154),
    state(858, 154),
    name("GREEN", 678, 172),
    state(858, 172),
    name("TEST BUTTON", 422, 380),
    state(602, 380),
    name("SERVICE BUTTON", 422, 398),
    state(602, 398),
    name("COIN MECH", 422, 416),
    state(602, 416),
    {"        I/O CHECK", 431, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    name("INPUT CHECK", 462, 86),
    name("PLAYER1", 229, 100),
    name("PLAYER2", 741, 100),
    {"", 0, 0, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 3},
};

// The cabinet inputs in line order: player and button of the game's inputs.
struct CabinetInput {
    uint32_t player;
    uint32_t button;
};
// One entry for each button input, in line order. INPUT_COIN is both the size of this table and
// the coin's index, and the coin is read from a device instead.
constexpr CabinetInput INPUTS[CSceneTestInputCheck::INPUT_COIN] = {
    {0, CInputManager::BUTTON_0},    {0, CInputManager::BUTTON_2},
    {0, CInputManager::BUTTON_1},    {1, CInputManager::BUTTON_0},
    {1, CInputManager::BUTTON_2},    {1, CInputManager::BUTTON_1},
    {0, CInputManager::BUTTON_TEST}, {0, CInputManager::BUTTON_SERVICE},
};

// Reads as off when there is no input manager.
bool held(const uint32_t player, const uint32_t button) {
    const CInputManager* const input = CInputManager::getInstance();
    return input != nullptr && input->getButton(player, button);
}

// The values of m_step in each of the three tasks.
enum class MenuState : int32_t { SET_UP = 0, CHOOSE = 1, END = 2 };
enum class CheckState : int32_t { SET_UP = 0, CHECK = 1, END = 2 };
enum class ControlState : int32_t { START = 0, MENU = 1, OPEN_CHECK = 2, BACK = 3 };

} // namespace

// The I/O menu.

CSceneTestIOMenu::CSceneTestIOMenu() = default;

CSceneTestIOMenu::~CSceneTestIOMenu() = default;

// Each run of the menu starts on INPUT CHECK.
uint32_t CSceneTestIOMenu::init() {
    CTMScene::init();
    m_status = 0;
    m_cursor = ENTRY_INPUT;
    return 0;
}

void CSceneTestIOMenu::quit() {
    m_pDisplay.reset();
}

uint32_t CSceneTestIOMenu::main1(float) {
    switch (static_cast<MenuState>(m_step.getState())) {
    case MenuState::SET_UP:
        // The display is built on the first frame and highlights the current cursor.
        m_pDisplay = std::make_unique<CTestDisp>(4, MENU_LINES);
        m_pDisplay->select(m_cursor);
        m_step.setState(static_cast<int32_t>(MenuState::CHOOSE));
        break;
    case MenuState::CHOOSE:
        if (isPlayerButtonOn(0, CInputManager::BUTTON_2)) {
            // Wraps over three entries: (0 + 3 - 1) % 3 = 2, so up from INPUT CHECK reaches EXIT.
            m_cursor = (m_cursor + NR_MENU_ENTRIES - 1) % NR_MENU_ENTRIES;
            m_pDisplay->select(m_cursor);
        } else if (isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
            m_cursor = (m_cursor + 1) % NR_MENU_ENTRIES;
            m_pDisplay->select(m_cursor);
        } else if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
            // The controller reads this choice once m_status becomes non-zero.
            m_result = m_cursor;
            m_step.setState(static_cast<int32_t>(MenuState::END));
        }
        break;
    case MenuState::END:
    default:
        // END drops the display and sets m_status, so this frame returns RESULT_REMOVE and adds no
        // draw task.
        m_pDisplay.reset();
        m_status = -1;
        break;
    }
    if (m_status != 0) {
        return RESULT_REMOVE;
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

// The input check.

CSceneTestInputCheck::CSceneTestInputCheck() = default;

CSceneTestInputCheck::~CSceneTestInputCheck() = default;

// m_last is zeroed, so every input counts as off at the start and matches the green "OFF" lines.
uint32_t CSceneTestInputCheck::init() {
    CTMScene::init();
    for (int32_t& last : m_last) {
        last = 0;
    }
    m_coinHold = 0.0f;
    m_pDisplay = std::make_unique<CTestDisp>(NR_INPUT_LINES, INPUT_LINES);
    m_pDisplay->select(LINE_HELP);
    // Coins seen here must never become credits.
    CCredit::setCoinAccept(false);
    return 0;
}

void CSceneTestInputCheck::quit() {
    // Leaving keeps coin acceptance off and resets the credit manager's coins. It also sets
    // m_status.
    CCredit::setCoinAccept(false);
    CCredit::resetCoins();
    m_pDisplay.reset();
    m_status = -1;
}

void CSceneTestInputCheck::show(const int32_t input, const bool on) {
    TestLineDesc line = INPUT_LINES[2 * input + 1];
    line.arg1 = TestArg::str(on ? "ON" : "OFF");
    line.colour = on ? TEST_RED : TEST_GREEN;
    m_pDisplay->setupItem(2 * input + 1, line);
}

void CSceneTestInputCheck::check(const float seconds) {
    // Counts the coin's display hold down by the frame time.
    if (m_coinHold > 0.0f) {
        m_coinHold -= seconds;
    }
    for (int32_t i = 0; i < NR_INPUTS; ++i) {
        bool on = false;
        if (i == INPUT_COIN) {
            // A pulse shorter than a frame is over before the frame reads the held state;
            // its went-on edge still counts.
            const ZqInput* const board = ZqInput::getDevice(COIN_DEVICE);
            on = board != nullptr &&
                 (board->getButton(COIN_BUTTON) != 0 || board->getButtonOn(COIN_BUTTON) != 0);
        } else {
            on = held(INPUTS[i].player, INPUTS[i].button);
        }
        // An input whose state has not changed is skipped, so lines are redrawn only on a change.
        if (on == (m_last[i] != 0)) {
            continue;
        }
        if (on) {
            if (i == INPUT_COIN) {
                // A coin going on starts the hold, so even a one-frame pulse stays ON for
                // COIN_HOLD_SECONDS.
                m_coinHold = COIN_HOLD_SECONDS;
            }
        } else if (i == INPUT_COIN && m_coinHold > 0.0f) {
            // While the hold runs, the coin's off edge is ignored and m_last stays 1. On the first
            // frame after the hold ends, off differs from m_last and the line shows OFF.
            continue;
        }
        m_last[i] = on ? 1 : 0;
        show(i, on);
    }
    // Holding button 1 of both players, the two GREEN inputs, ends the check.
    if (held(0, CInputManager::BUTTON_1) && held(1, CInputManager::BUTTON_1)) {
        m_step.setState(static_cast<int32_t>(CheckState::END));
    }
}

uint32_t CSceneTestInputCheck::main1(const float timeTick) {
    switch (static_cast<CheckState>(m_step.getState())) {
    case CheckState::SET_UP:
        m_step.setState(static_cast<int32_t>(CheckState::CHECK));
        // check expects seconds, so timeTick is scaled by 0.001. For example, 16.7 becomes 0.0167.
        check(timeTick * 0.001f);
        break;
    case CheckState::CHECK:
        check(timeTick * 0.001f);
        break;
    case CheckState::END:
    default:
        // quit releases the display and the coin state before the task is removed.
        quit();
        return RESULT_REMOVE;
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

// The controller.

CSceneTestIOCheck::CSceneTestIOCheck()
    : m_pMenu(std::make_unique<CSceneTestIOMenu>()),
      m_pInput(std::make_unique<CSceneTestInputCheck>()),
      m_pLamp(std::make_unique<CSceneTestLampCheck>()) {}

// Takes all three children out of the task tree before the unique_ptr members free them, because
// the destructor body runs before the members are destroyed.
CSceneTestIOCheck::~CSceneTestIOCheck() {
    removeTask(m_pMenu.get());
    removeTask(m_pInput.get());
    removeTask(m_pLamp.get());
}

uint32_t CSceneTestIOCheck::init() {
    CTMScene::init();
    m_status = 0;
    m_menuOpen = false;
    m_chosen = 0;
    return 0;
}

uint32_t CSceneTestIOCheck::main1(float) {
    // Waits while the menu or a check runs as a child.
    if (getNrChildren() != 0) {
        return 0;
    }
    // Set by OPEN_CHECK or BACK. Because of the check above, this is reached only after the added
    // check has left the tree.
    if (m_status != 0) {
        return RESULT_REMOVE;
    }
    switch (static_cast<ControlState>(m_step.getState())) {
    case ControlState::START:
        m_step.setState(static_cast<int32_t>(ControlState::MENU));
        break;
    case ControlState::MENU:
        if (!m_menuOpen) {
            m_menuOpen = true;
            // The first MENU frame adds the menu. Later frames return early until it removes
            // itself, and then read its status and result.
            addChildTask(m_pMenu.get(), UPDATE_PRIORITY);
        } else if (m_pMenu->getStatus() != 0) {
            m_chosen = m_pMenu->getResult();
            // EXIT ends the controller. Either check entry opens that check.
            m_step.setState(static_cast<int32_t>(m_chosen == CSceneTestIOMenu::ENTRY_EXIT
                                                     ? ControlState::BACK
                                                     : ControlState::OPEN_CHECK));
        }
        break;
    case ControlState::OPEN_CHECK:
        // The menu has left the task tree: this runs only without children.
        addChildTask(m_chosen == CSceneTestIOMenu::ENTRY_INPUT
                         ? static_cast<ZqTask*>(m_pInput.get())
                         : static_cast<ZqTask*>(m_pLamp.get()),
                     UPDATE_PRIORITY);
        // Set together with adding the check. The controller then waits on the check and removes
        // itself after the check is gone.
        m_status = -1;
        break;
    case ControlState::BACK:
    default:
        // EXIT from the menu: removed on the next frame.
        m_status = -1;
        break;
    }
    return 0;
}
