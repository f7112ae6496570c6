/*
 * Runs the lamp check page as a three-state step machine: main1 first builds the page and switches
 * the background's lamp animation off, then each frame reads player 0's buttons to move over the
 * 37 entries or leave, and finally clears the lamps and asks to be removed. Every entry owns a
 * name line and an ON/OFF state line. apply() turns the cursor, or AUTO's running index, into a
 * bit mask and touches only the lamps and lines whose bit differs from m_lastMask, the mask it
 * last applied.
 */
#include "dorvanex/operator/CSceneTestLampCheck.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/play/CTaskBackGround.h"

#include <array>

namespace {

// Two lines per entry, the name at 2*entry and the state at 2*entry+1, then the five headings:
// 2*37+5 = 79 lines, with the headings at 74 to 78.
constexpr int32_t NR_LINES = 2 * CSceneTestLampCheck::NR_ENTRIES + 5;
constexpr int32_t HELP_SELECT_EXIT = 4;
constexpr uint8_t FULL = 255;

// A group of entries whose lines stand in one column, 18 pixels apart.
struct LampGroup {
    int32_t first;
    int32_t count;
    int32_t nameX;
    int32_t stateX;
    int32_t y;
};
// The groups cover entries 0 to 36 once each. Entry first+k sits at y + 18*k, so the title's last
// entry (k 10) lands at 226 + 180 = 406.
constexpr LampGroup GROUPS[] = {
    {0, 9, 166, 346, 226},   // player 1 side
    {9, 9, 678, 858, 226},   // player 2 side
    {18, 11, 422, 602, 226}, // title
    {29, 3, 166, 346, 406},  // player 1 buttons
    {32, 3, 678, 858, 406},  // player 2 buttons
    {35, 2, 422, 602, 100},  // ALL, AUTO
};

constexpr const char* SIDE_NAMES[9] = {
    "RIGHT RED",   "RIGHT GREEN", "RIGHT BLUE", "MIDDLE RED", "MIDDLE GREEN",
    "MIDDLE BLUE", "LEFT RED",    "LEFT GREEN", "LEFT BLUE",
};
constexpr const char* TITLE_NAMES[11] = {
    "TOP LEFT",   "TOP RIGHT", "BUTTOM LEFT", "BUTTOM MIDDLE", "BUTTOM RIGHT", "LEFT RED",
    "LEFT GREEN", "LEFT BLUE", "RIGHT RED",   "RIGHT GREEN",   "RIGHT BLUE",
};
constexpr const char* BUTTON_NAMES[3] = {"BUTTON RED", "BUTTON GREEN", "BUTTON BLUE"};

// Uses the same ranges as GROUPS. Entries 0 to 17 reuse the nine side names (entry 12 gives
// SIDE_NAMES[3]), 29 to 34 reuse the three button names, and anything from 36 on is AUTO.
const char* entryName(const int32_t entry) {
    if (entry < 18) {
        return SIDE_NAMES[entry % 9];
    }
    if (entry < 29) {
        return TITLE_NAMES[entry - 18];
    }
    if (entry < 35) {
        return BUTTON_NAMES[(entry - 29) % 3];
    }
    return entry == CSceneTestLampCheck::ENTRY_ALL ? "ALL" : "AUTO";
}

constexpr TestLineDesc FURTHER_LINES[5] = {
    {"         I/O CHECK", 431, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"LAMP CHECK", 467, 86, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"PLAYER1", 229, 190, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"TITLE", 485, 190, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"PLAYER2", 741, 190, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};

// State lines start as green OFF, which matches m_lastMask of 0, so apply() only has to rewrite
// the entries that turn on.
std::array<TestLineDesc, NR_LINES> buildLines() {
    std::array<TestLineDesc, NR_LINES> lines{};
    for (const LampGroup& g : GROUPS) {
        for (int32_t k = 0; k < g.count; ++k) {
            const int32_t entry = g.first + k;
            const int32_t y = g.y + 18 * k;
            lines[static_cast<size_t>(2 * entry)] = {
                entryName(entry),    g.nameX,         y, 18, TEST_WHITE, {}, {},
                TestLineKind::PLAIN, HELP_SELECT_EXIT};
            lines[static_cast<size_t>(2 * entry + 1)] = {"%s",       g.stateX,
                                                         y,          18,
                                                         TEST_GREEN, TestArg::str("OFF"),
                                                         {},         TestLineKind::FORMAT_TEXT,
                                                         0};
        }
    }
    for (size_t i = 0; i < std::size(FURTHER_LINES); ++i) {
        lines[2 * CSceneTestLampCheck::NR_ENTRIES + i] = FURTHER_LINES[i];
    }
    return lines;
}

enum class LampState : int32_t { SET_UP = 0, CHOOSE = 1, END = 2 };

} // namespace

CSceneTestLampCheck::CSceneTestLampCheck() = default;

CSceneTestLampCheck::~CSceneTestLampCheck() = default;

// For ALL, (1 << 36) - 1 sets bits 0 to 35: all 35 lamps plus ALL's own state line. An entry
// outside 0..36 gives an empty mask, so nothing shows ON for it.
uint64_t CSceneTestLampCheck::entryMask(const int32_t entry) {
    if (entry == ENTRY_ALL) {
        return (uint64_t{1} << (ENTRY_ALL + 1)) - 1;
    }
    return entry >= 0 && entry < NR_ENTRIES ? uint64_t{1} << entry : 0;
}

uint32_t CSceneTestLampCheck::init() {
    CTMScene::init();
    m_autoTimer = 0.0f;
    m_cursor = ENTRY_ALL;
    m_autoIndex = 0;
    m_lastMask = 0;
    return 0;
}

void CSceneTestLampCheck::quit() {
    m_pDisplay.reset();
}

void CSceneTestLampCheck::setUp() {
    // Turned off before clearLamps so the page alone drives the lamps. tearDown undoes both steps
    // in reverse order.
    getBackGround().setLampAnimation(false);
    clearLamps();
    const std::array<TestLineDesc, NR_LINES> lines = buildLines();
    m_pDisplay = std::make_unique<CTestDisp>(NR_LINES, lines.data());
    m_pDisplay->select(2 * m_cursor);
    apply();
    m_step.setState(static_cast<int32_t>(LampState::CHOOSE));
}

void CSceneTestLampCheck::apply() {
    // On AUTO the mask is the running entry plus AUTO's own bit, so AUTO's line stays ON for the
    // whole round. Index 35 (ALL) gives bits 0 to 36; index 36 gives bit 36 alone.
    const uint64_t wanted = m_cursor == ENTRY_AUTO ? entryMask(m_autoIndex) | entryMask(ENTRY_AUTO)
                                                   : entryMask(m_cursor);
    for (int32_t i = 0; i < NR_ENTRIES; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        // Bits that match the last applied mask are skipped, so lamps and lines already in the
        // right state are left alone.
        if (((wanted ^ m_lastMask) & bit) == 0) {
            continue;
        }
        const bool on = (wanted & bit) != 0;
        TestLineDesc line = {"%s",
                             0,
                             0,
                             18,
                             on ? TEST_RED : TEST_GREEN,
                             TestArg::str(on ? "ON" : "OFF"),
                             {},
                             TestLineKind::FORMAT_TEXT,
                             0};
        // The new description is built with x and y of 0, so the existing item's place is copied
        // in to keep the line where buildLines put it.
        const CTestDisp::Item* const item = m_pDisplay->getItem(2 * i + 1);
        line.x = item->x;
        line.y = item->y;
        m_pDisplay->setupItem(2 * i + 1, line);
        // Bits 35 and 36 belong to ALL and AUTO, which have a state line but no lamp.
        if (i < NR_LAMPS) {
            if (on) {
                setLampValue(static_cast<uint32_t>(i), FULL);
                setLampOn(static_cast<uint32_t>(i));
            } else {
                setLampOff(static_cast<uint32_t>(i));
            }
        }
    }
    m_lastMask = wanted;
}

void CSceneTestLampCheck::choose(const float seconds) {
    bool moved = false;
    // Only player 0's buttons count, and at most one acts per frame. BUTTON_2 steps back and
    // BUTTON_0 forward, both wrapping over all 37 entries (back from 0 gives 36). BUTTON_1 ends
    // the page.
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2)) {
        m_cursor = (m_cursor + NR_ENTRIES - 1) % NR_ENTRIES;
        moved = true;
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
        m_cursor = (m_cursor + 1) % NR_ENTRIES;
        moved = true;
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        m_step.setState(static_cast<int32_t>(LampState::END));
        return;
    }
    if (moved) {
        if (m_cursor == ENTRY_AUTO) {
            m_autoIndex = 0;
            m_autoTimer = 0.0f;
        }
        m_pDisplay->select(2 * m_cursor);
    }
    bool advanced = false;
    if (m_cursor == ENTRY_AUTO) {
        m_autoTimer += seconds;
        // The timer is zeroed rather than reduced, so time beyond AUTO_SECONDS in a long frame is
        // dropped. The index wraps from 36 back to 0.
        if (m_autoTimer >= AUTO_SECONDS) {
            m_autoTimer = 0.0f;
            m_autoIndex = (m_autoIndex + 1) % NR_ENTRIES;
            advanced = true;
        }
    }
    if (moved || advanced) {
        apply();
    }
}

void CSceneTestLampCheck::tearDown() {
    clearLamps();
    getBackGround().setLampAnimation(true);
    m_pDisplay.reset();
    m_status = -1;
}

uint32_t CSceneTestLampCheck::main1(const float timeTick) {
    switch (static_cast<LampState>(m_step.getState())) {
    case LampState::SET_UP:
        setUp();
        break;
    case LampState::CHOOSE:
        choose(timeTick * 0.001f);
        break;
    case LampState::END:
    default:
        tearDown();
        // END returns before addDrawTask, so nothing is drawn on the frame the page is removed.
        return RESULT_REMOVE;
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}
