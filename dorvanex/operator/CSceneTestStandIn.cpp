/*
 * Shows one operator-menu entry that has no page of its own. setEntry names the entry before the
 * page opens, and init builds a two-line display with the name large and a note under it. main1
 * redraws the display each frame until player 1's BUTTON_1 removes the page.
 */
#include "dorvanex/operator/CSceneTestStandIn.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/operator/CTestDisp.h"

namespace {

constexpr int32_t HELP_EXIT = 2;
// Menu entries whose pages come with the bookkeeping and ranking pages; the rest with the
// checks and options.
constexpr int32_t ENTRY_BOOKKEEPING = 7;
constexpr int32_t ENTRY_RANKING = 8;

} // namespace

CSceneTestStandIn::CSceneTestStandIn() = default;

CSceneTestStandIn::~CSceneTestStandIn() = default;

void CSceneTestStandIn::setEntry(const char* const name, const int32_t entry) {
    m_name = name;
    // Entries 7 and 8 get one note and every other entry gets the other; the menu number is only
    // compared here, never stored.
    m_until = entry == ENTRY_BOOKKEEPING || entry == ENTRY_RANKING ? "stand-in until #63"
                                                                   : "stand-in until #62";
}

uint32_t CSceneTestStandIn::init() {
    CTMScene::init();
    const TestLineDesc lines[2] = {
        {m_name.c_str(), 422, 50, 36, TEST_WHITE, {}, {}, 0, 0},
        {m_until.c_str(), 422, 100, 18, TEST_WHITE, {}, {}, 0, HELP_EXIT},
    };
    m_pDisplay = std::make_unique<CTestDisp>(2, lines);
    m_pDisplay->select(1);
    return 0;
}

void CSceneTestStandIn::quit() {
    m_pDisplay.reset();
    m_status = -1;
}

uint32_t CSceneTestStandIn::main1(float) {
    if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        quit();
        return RESULT_REMOVE;
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

void CSceneTestStandIn::draw(float) {
    clearOperatorScreen();
    if (m_pDisplay) {
        m_pDisplay->draw();
    }
}
