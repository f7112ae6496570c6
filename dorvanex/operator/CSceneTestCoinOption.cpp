#include "dorvanex/operator/CSceneTestCoinOption.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/OptionValues.h"

namespace {

// Seven entries, 0 to 6, used as the modulus for cursor wrapping.
constexpr int32_t NR_ENTRIES = CSceneTestCoinOption::CURSOR_EXIT + 1;
constexpr int32_t LINE_FREE_PLAY_VALUE = 7;
// The value line of entry n (1..3) is line VALUE_OFFSET + n.
constexpr int32_t VALUE_OFFSET = 7;
constexpr int32_t NR_LINES = 12;
constexpr int32_t ROW_LOW = 1;
// The coin rate row runs from 1 to the number of rows in the credit manager's coin table.
constexpr int32_t ROW_HIGH = static_cast<int32_t>(CCredit::NR_COIN_ROWS);
constexpr int32_t CREDITS_LOW = 1;
constexpr int32_t CREDITS_HIGH = 16;

constexpr TestLineDesc LINES[NR_LINES] = {
    {"FREE PLAY", 120, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"COIN SLOT", 120, 118, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"START", 120, 136, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"CONTINUATION", 120, 154, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"FACTORY SETTINGS", 120, 190, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"SAVE AND EXIT", 120, 208, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"EXIT", 120, 226, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"%s", 320, 100, 18, TEST_WHITE, TestArg::str(" OFF"), {}, TestLineKind::FORMAT_TEXT, 0},
    {"", 320, 118, 18, TEST_WHITE, TestArg::num(0), TestArg::num(0), TestLineKind::FORMAT_NUMBERS,
     0},
    {"", 320, 136, 18, TEST_WHITE, TestArg::num(0), {}, TestLineKind::FORMAT_NUMBERS, 0},
    {"", 320, 154, 18, TEST_WHITE, TestArg::num(0), {}, TestLineKind::FORMAT_NUMBERS, 0},
    {"          COIN OPTIONS", 404, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};

// Indexed by coinFormat: +1 for more than one coin, +2 for two or more credits.
constexpr const char* COIN_FORMATS[4] = {
    "%2d COIN  %2d CREDIT",
    "%2d COINS %2d CREDIT",
    "%2d COIN  %2d CREDITS",
    "%2d COINS %2d CREDITS",
};
// Index 0 is for one credit, index 1 for two or more.
constexpr const char* START_FORMATS[2] = {"%2d CREDIT  TO START", "%2d CREDITS TO START"};
constexpr const char* CONTINUE_FORMATS[2] = {"%2d CREDIT  TO CONTINUE", "%2d CREDITS TO CONTINUE"};

// The six values as `read` gives them: the stored ones or the factory defaults.
CSceneTestCoinOption::Values readValues(int32_t (*const read)(GameSetting)) {
    CSceneTestCoinOption::Values v;
    v.row = read(GameSetting::COIN_RATE);
    v.start = read(GameSetting::START_CREDITS);
    v.cont = read(GameSetting::CONTINUE_CREDITS);
    v.coinFourth = read(GameSetting::COIN_FOURTH);
    v.freePlay = read(GameSetting::FREE_PLAY);
    v.coinFifth = read(GameSetting::COIN_FIFTH);
    return v;
}

} // namespace

CSceneTestCoinOption::CSceneTestCoinOption() : COptionPage(CURSOR_EXIT) {}

CSceneTestCoinOption::~CSceneTestCoinOption() = default;

// Example: 1 coin and 2 credits gives 0 + 2 = 2, "COIN ... CREDITS". 3 coins and 1 credit gives 1,
// "COINS ... CREDIT".
const char* CSceneTestCoinOption::coinFormat(const int32_t coins, const int32_t credits) {
    return COIN_FORMATS[(coins > 1 ? 1 : 0) + (credits >= 2 ? 2 : 0)];
}

void CSceneTestCoinOption::setUp() {
    uint8_t row = 0, start = 0, cont = 0, s7 = 0, s9 = 0, freePlay = 0;
    // getCoinSettings returns the bytes with free play last. The brace list reorders them into the
    // Values layout, where freePlay comes before coinFifth: s7 becomes coinFourth and s9 becomes
    // coinFifth.
    CCredit::getCoinSettings(&row, &start, &cont, &s7, &s9, &freePlay);
    m_values = {row, start, cont, s7, freePlay, s9};
    m_pDisplay = std::make_unique<CTestDisp>(NR_LINES, LINES);
    m_pDisplay->select(m_cursor);
    refresh();
    toState(PageState::EDIT);
}

void CSceneTestCoinOption::refreshCoinLine(const int32_t entry) {
    // entry is 1 to 3. The name is line entry and the value is line entry + 7.
    TestLineDesc name = LINES[entry];
    TestLineDesc value = LINES[VALUE_OFFSET + entry];
    // With free play on, both lines get empty text and the value becomes PLAIN, so the coin lines
    // show blank.
    if (m_values.freePlay != 0) {
        name.text = "";
        value.text = "";
        value.kind = TestLineKind::PLAIN;
    } else if (entry == CURSOR_COIN_SLOT) {
        const CCredit::CoinPair pair =
            CCredit::getCoinTableEntry(static_cast<uint32_t>(m_values.row));
        value.text = coinFormat(pair.coins, pair.credits);
        value.arg1 = TestArg::num(pair.coins);
        value.arg2 = TestArg::num(pair.credits);
        value.colour = optionColour(GameSetting::COIN_RATE, m_values.row);
    } else {
        const bool start = entry == CURSOR_START;
        const int32_t credits = start ? m_values.start : m_values.cont;
        // One credit uses the singular format, two or more the plural.
        value.text = (start ? START_FORMATS : CONTINUE_FORMATS)[credits >= 2 ? 1 : 0];
        value.arg1 = TestArg::num(credits);
        value.colour = optionColour(
            start ? GameSetting::START_CREDITS : GameSetting::CONTINUE_CREDITS, credits);
    }
    m_pDisplay->setupItem(entry, name);
    m_pDisplay->setupItem(VALUE_OFFSET + entry, value);
}

void CSceneTestCoinOption::refresh() {
    TestLineDesc freePlay = LINES[LINE_FREE_PLAY_VALUE];
    freePlay.arg1 = TestArg::str(m_values.freePlay != 0 ? " ON" : " OFF");
    freePlay.colour = optionColour(GameSetting::FREE_PLAY, m_values.freePlay);
    m_pDisplay->setupItem(LINE_FREE_PLAY_VALUE, freePlay);
    for (int32_t entry = CURSOR_COIN_SLOT; entry <= CURSOR_CONTINUE; ++entry) {
        refreshCoinLine(entry);
    }
    // A line set up again loses its highlight.
    m_pDisplay->select(m_cursor);
}

// With free play on, up from FACTORY jumps to FREE PLAY and down from FREE PLAY jumps to FACTORY,
// skipping the blank coin lines. Every other move wraps over seven entries; for example, up from 0
// gives (0 + 7 - 1) % 7 = 6, which is EXIT.
void CSceneTestCoinOption::moveCursor(const bool up) {
    const bool freePlay = m_values.freePlay != 0;
    if (up) {
        m_cursor = freePlay && m_cursor == CURSOR_FACTORY
                       ? CURSOR_FREE_PLAY
                       : (m_cursor + NR_ENTRIES - 1) % NR_ENTRIES;
    } else {
        m_cursor =
            freePlay && m_cursor == CURSOR_FREE_PLAY ? CURSOR_FACTORY : (m_cursor + 1) % NR_ENTRIES;
    }
    m_pDisplay->select(m_cursor);
}

// FREE PLAY toggles whatever the step's sign. The other three values pass through wrapOption with
// their own low and high bounds.
void CSceneTestCoinOption::change(const int32_t step) {
    switch (m_cursor) {
    case CURSOR_FREE_PLAY:
        m_values.freePlay = m_values.freePlay != 0 ? 0 : 1;
        break;
    case CURSOR_COIN_SLOT:
        m_values.row = wrapOption(m_values.row + step, ROW_LOW, ROW_HIGH);
        break;
    case CURSOR_START:
        m_values.start = wrapOption(m_values.start + step, CREDITS_LOW, CREDITS_HIGH);
        break;
    case CURSOR_CONTINUE:
        m_values.cont = wrapOption(m_values.cont + step, CREDITS_LOW, CREDITS_HIGH);
        break;
    // FACTORY, SAVE and EXIT are not values, so a change on them does nothing.
    default:
        break;
    }
}

void CSceneTestCoinOption::save() {
    if (CGameSettings* const settings = CGameSettings::getInstance()) {
        // Settings are written only when an instance exists.
        settings->setValue(GameSetting::COIN_RATE, m_values.row);
        settings->setValue(GameSetting::START_CREDITS, m_values.start);
        settings->setValue(GameSetting::CONTINUE_CREDITS, m_values.cont);
        settings->setValue(GameSetting::COIN_FOURTH, m_values.coinFourth);
        settings->setValue(GameSetting::FREE_PLAY, m_values.freePlay);
        settings->setValue(GameSetting::COIN_FIFTH, m_values.coinFifth);
        settings->save();
    }
    // The credit manager gets the new values in every case, with coinFifth before freePlay, the
    // same order getCoinSettings uses.
    CCredit::setCoinSettings(
        static_cast<uint8_t>(m_values.row), static_cast<uint8_t>(m_values.start),
        static_cast<uint8_t>(m_values.cont), static_cast<uint8_t>(m_values.coinFourth),
        static_cast<uint8_t>(m_values.coinFifth), static_cast<uint8_t>(m_values.freePlay));
    m_end.saved(CTestDisp::STATUS_SAVING);
    toState(PageState::OUTCOME);
}

void CSceneTestCoinOption::discard() {
    // Throws away the edits and reloads the stored settings.
    m_values = readValues(optionSetting);
    refresh();
}

void CSceneTestCoinOption::execute() {
    switch (m_cursor) {
    case CURSOR_FACTORY:
        // Loads only the defaults into m_values. Nothing is stored until SAVE AND EXIT.
        m_values = readValues(optionDefault);
        break;
    case CURSOR_SAVE:
        save();
        break;
    case CURSOR_EXIT:
        // exit is told whether m_values differs from the stored settings. The page moves to the
        // outcome only when exit returns true.
        if (m_end.exit(*m_pDisplay, !(m_values == readValues(optionSetting)))) {
            toState(PageState::OUTCOME);
        }
        break;
    default:
        break;
    }
}

// Only one press is handled per frame. The first matching button wins, in this order: cursor up,
// cursor down, value down, value up, execute.
void CSceneTestCoinOption::edit(float) {
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2)) {
        moveCursor(true);
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
        moveCursor(false);
    } else if (isPlayerButtonOn(1, CInputManager::BUTTON_2)) {
        change(-1);
        refresh();
    } else if (isPlayerButtonOn(1, CInputManager::BUTTON_0)) {
        change(1);
        refresh();
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        execute();
        // Redraws after execute, because FACTORY replaces the values.
        refresh();
    }
}
