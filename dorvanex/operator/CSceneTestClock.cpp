/*
 * Runs the operator's clock page as an option page. setUp reads whether the clock was set and the
 * stored offset. Each edit frame then redraws the time, reads one button action, moves the cursor
 * or the offset, and wraps the offset. The shown time is the calendar clock in milliseconds plus
 * m_offset, floored to whole seconds and split by toLocalTime into hour, minute, second and a date
 * text. Saving splits the 64-bit offset into two 32-bit settings, marks the clock set and hands
 * the offset to the bookkeeping. EXIT leaves without writing anything.
 */
#include "dorvanex/operator/CSceneTestClock.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/operator/CTestDisp.h"
#include "zq/platform/os/calendar.h"

#include <cstdio>

namespace {

// Offset steps in milliseconds. act picks one of the first three by the cursor of the hour, minute
// or second field.
constexpr int64_t HOUR_MS = 3600000;
constexpr int64_t MINUTE_MS = 60000;
constexpr int64_t SECOND_MS = 1000;

enum LINE : int32_t {
    LINE_HOUR,
    LINE_MINUTE,
    LINE_SECOND,
    LINE_SAVE,
    LINE_EXIT,
    LINE_SET_TIME,
    LINE_COLONS,
    LINE_DATE,
    LINE_TITLE,
    LINE_NOT_SET,
    NR_LINES
};

// Help sets passed as helpSet: one for the value fields, one for the menu entries, and 0 for the
// fixed labels.
constexpr int32_t HELP_VALUE = 8;
constexpr int32_t HELP_MENU = 1;

// The hour, minute and second fields: one line at three places.
constexpr TestLineDesc timeField(const int32_t x) {
    // The three fields differ only in x, 27 apart. arg1 starts at 0 and is replaced with the
    // current value on every refresh.
    return {.text = "%02d",
            .x = x,
            .y = 100,
            .size = 18,
            .colour = TEST_WHITE,
            .arg1 = TestArg::num(0),
            .arg2 = {},
            .kind = TestLineKind::FORMAT_NUMBERS,
            .helpSet = HELP_VALUE};
}

// Indexed by LINE. refresh copies entries from here and edits the copies, so this table stays
// constant.
constexpr TestLineDesc LINES[NR_LINES] = {
    timeField(580),
    timeField(607),
    timeField(634),
    {"SAVE AND EXIT", 280, 154, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, HELP_MENU},
    {"EXIT", 280, 172, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, HELP_MENU},
    {"SET TIME", 280, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"     :     :", 580, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"%s", 580, 118, 18, TEST_WHITE, TestArg::str(""), {}, TestLineKind::FORMAT_TEXT, 0},
    {"CLOCK", 467, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"CLOCK NOT SET", 742, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};

constexpr const char* WEEKDAYS[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Rounds toward minus infinity, where C++ division truncates toward zero. floorDiv(-1500, 1000):
// -1500 / 1000 = -1, the remainder is -500 and the signs differ, so the result is -2.
// floorDiv(1500, 1000) is 1. A moment before the epoch therefore still maps to the second it lies
// in.
int64_t floorDiv(const int64_t a, const int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

CSceneTestClock::CSceneTestClock() : COptionPage(CURSOR_EXIT) {}

CSceneTestClock::~CSceneTestClock() = default;

// Wraps instead of clamping, and drops any overshoot. Example: 43200000 + 3600000 = 46800000 is
// above the limit, so the result is -43200000, not -39600000.
int64_t CSceneTestClock::wrapOffset(const int64_t offset) {
    if (offset > OFFSET_LIMIT_MS) {
        return -OFFSET_LIMIT_MS;
    }
    if (offset < -OFFSET_LIMIT_MS) {
        return OFFSET_LIMIT_MS;
    }
    return offset;
}

std::string CSceneTestClock::dateText(const int64_t seconds) {
    zqp::CalendarTime t;
    // If the conversion fails, the date line shows an empty text.
    if (!zqp::toLocalTime(seconds, t)) {
        return "";
    }
    char text[32] = {};
    // The code adds 1900 to the year and 1 to the month before printing. The % 7 keeps a weekday
    // of 7 or more inside the seven names.
    std::snprintf(text, sizeof text, "%d-%02d-%02d(%s)", t.year + 1900, t.month + 1, t.day,
                  WEEKDAYS[t.weekDay % 7]);
    return text;
}

// The fields stay at -1 until the first refresh fills them from the clock.
uint32_t CSceneTestClock::init() {
    COptionPage::init();
    m_hour = -1;
    m_minute = -1;
    m_second = -1;
    return 0;
}

// Builds the display, then picks the starting entry. A set clock keeps the current cursor. An
// unset clock starts on SAVE AND EXIT, because EXIT is not offered then. Without a settings
// instance the clock counts as unset.
void CSceneTestClock::setUp() {
    m_pDisplay = std::make_unique<CTestDisp>(NR_LINES, LINES);
    m_pDisplay->select(m_cursor);
    const CGameSettings* const settings = CGameSettings::getInstance();
    m_clockSet = settings != nullptr ? settings->getValue(GameSetting::CLOCK_SET) : 0;
    if (m_clockSet != 0) {
        m_offset = settings->getClockOffset();
    } else {
        m_offset = 0;
        m_cursor = CURSOR_SAVE;
        // Selects again because the cursor changed after the first select.
        m_pDisplay->select(m_cursor);
    }
    toState(PageState::EDIT);
    // The keys of this frame count already.
    edit(0.0f);
}

void CSceneTestClock::refresh() {
    // Example: a calendar time of 10000500 ms with an offset of 3600000 gives 13600500, which
    // floorDiv turns into second 13600.
    const int64_t now = floorDiv(zqp::calendarMilliseconds() + m_offset, SECOND_MS);
    zqp::CalendarTime t;
    zqp::toLocalTime(now, t);
    m_hour = t.hour;
    m_minute = t.minute;
    m_second = t.second;
    m_dateText = dateText(now);

    const int32_t values[3] = {m_hour, m_minute, m_second};
    for (int32_t i = LINE_HOUR; i <= LINE_SECOND; ++i) {
        TestLineDesc line = LINES[i];
        line.arg1 = TestArg::num(values[i]);
        m_pDisplay->setupItem(i, line);
        // For the three fields the cursor value equals the line index, so only the field under the
        // cursor turns red.
        m_pDisplay->setColor(i, m_cursor == i ? TEST_RED : TEST_WHITE);
    }
    const bool set = m_clockSet != 0;
    m_pDisplay->setColor(LINE_SAVE, m_cursor == CURSOR_SAVE ? TEST_RED : TEST_WHITE);
    // EXIT is hidden while the clock is unset. This matches moveCursor, which then cycles only
    // entries 0 to 3.
    m_pDisplay->setColor(LINE_EXIT, !set                      ? TEST_CLEAR
                                    : m_cursor == CURSOR_EXIT ? TEST_RED
                                                              : TEST_WHITE);
    TestLineDesc date = LINES[LINE_DATE];
    date.arg1 = TestArg::str(m_dateText.c_str());
    m_pDisplay->setupItem(LINE_DATE, date);
    // The "CLOCK NOT SET" line shows only while the clock is unset.
    m_pDisplay->setColor(LINE_NOT_SET, set ? TEST_CLEAR : TEST_WHITE);
}

void CSceneTestClock::moveCursor(const int32_t step) {
    // With the clock unset there are four entries, so EXIT is never reached. Adding entries before
    // the % keeps the sum non-negative: (0 - 1 + 4) % 4 = 3, which is SAVE.
    const int32_t entries = m_clockSet != 0 ? CURSOR_EXIT + 1 : CURSOR_EXIT;
    m_cursor = (m_cursor + step + entries) % entries;
    m_pDisplay->select(m_cursor);
}

void CSceneTestClock::act(const bool forward) {
    // Indexed by the cursor, which is 0 to 2 on the fields.
    static constexpr int64_t STEPS[3] = {HOUR_MS, MINUTE_MS, SECOND_MS};
    // The field entries move the offset in both directions. SAVE and EXIT react only to a forward
    // action.
    if (m_cursor <= CURSOR_SECOND) {
        m_offset += forward ? STEPS[m_cursor] : -STEPS[m_cursor];
        return;
    }
    if (!forward) {
        return;
    }
    if (m_cursor == CURSOR_SAVE) {
        save();
        return;
    }
    // EXIT records STATUS_NOT_SET and goes to the outcome without touching any setting.
    m_end.saved(CTestDisp::STATUS_NOT_SET);
    toState(PageState::OUTCOME);
}

void CSceneTestClock::save() {
    if (CGameSettings* const settings = CGameSettings::getInstance()) {
        // The signed offset is split by its two's-complement bits, so -1 becomes 0xFFFFFFFF in
        // both halves.
        const auto bits = static_cast<uint64_t>(m_offset);
        settings->setValue(GameSetting::CLOCK_OFFSET_LOW, static_cast<int32_t>(bits & 0xFFFFFFFFu));
        settings->setValue(GameSetting::CLOCK_OFFSET_HIGH, static_cast<int32_t>(bits >> 32));
        settings->setValue(GameSetting::CLOCK_SET, 1);
        settings->save();
        // The bookkeeping books coins and plays on the new clock from now on, not from the
        // next power-on.
        bookkeepingSetOperatorClock(settings->getClockOffset());
    }
    // The page ends in the saving outcome even when no settings instance exists.
    m_end.saved(CTestDisp::STATUS_SAVING);
    toState(PageState::OUTCOME);
}

// Refreshes first, so the fields hold the current time before any action. At most one action is
// taken per frame, checked in this order: player 0 button 2 moves up, player 0 button 0 moves
// down, player 1 button 2 or player 0 button 1 acts forward, and player 1 button 0 acts backward.
void CSceneTestClock::edit(float) {
    refresh();
    if (isPlayerButtonRepeat(0, CInputManager::BUTTON_2)) {
        moveCursor(-1);
    } else if (isPlayerButtonRepeat(0, CInputManager::BUTTON_0)) {
        moveCursor(1);
    } else if (isPlayerButtonRepeat(1, CInputManager::BUTTON_2) ||
               isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        act(true);
    } else if (isPlayerButtonRepeat(1, CInputManager::BUTTON_0)) {
        act(false);
    }
    // Wrapping runs after every frame, so a single step goes past the limit at most once before it
    // wraps.
    m_offset = wrapOffset(m_offset);
    // act may already have moved the page to the outcome. The second refresh shows the new offset
    // and cursor only while still editing.
    if (m_step.getState() == static_cast<int32_t>(PageState::EDIT)) {
        refresh();
    }
}
