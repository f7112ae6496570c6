/*
 * Runs the operator's bookkeeping page as a per-frame state machine: main1 dispatches on the page
 * state to setUp, then to the statistics view, the menu, the exit prompt or the clear dialog, then
 * to outcome and back. The anonymous namespace turns each of the 24 screens into a Layout of
 * labels and value cells and formats store counters into Values. screenValues fills the cells in
 * the same order layoutOf lays them out, and buildScreen pairs the two into display lines. Menu,
 * dialog and outcome share m_switch, m_choice and the two timers, and the setting itself is
 * written only in outcome.
 */
#include "dorvanex/operator/CSceneTestBookkeeping.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/operator/CTestDisp.h"
#include "zq/platform/os/calendar.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

enum MENU_LINE : int32_t {
    LINE_VALUE = 5,
    LINE_WARNING_1 = 6,
    LINE_WARNING_2 = 7,
    NR_MENU_LINES = 8
};
// The menu's starting lines, with LINE_VALUE as a green OFF and both warning lines empty;
// refreshMenu copies an entry and overrides only its argument and colour.
constexpr TestLineDesc MENU_LINES[NR_MENU_LINES] = {
    {"BOOKKEEPING", 280, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"CLEAR ALL DATA", 280, 118, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"SAVE AND EXIT", 280, 154, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"EXIT", 280, 172, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"BOOKKEEPING", 462, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 12},
    {"%s", 630, 100, 18, TEST_GREEN, TestArg::str("OFF"), {}, TestLineKind::FORMAT_TEXT, 0},
    {"%s", 280, 280, 24, TEST_WHITE, TestArg::str(""), {}, TestLineKind::FORMAT_TEXT, 0},
    {"%s", 280, 310, 24, TEST_WHITE, TestArg::str(""), {}, TestLineKind::FORMAT_TEXT, 0},
};
// The two warning lines, shown in red while m_warningTimer runs after an attempt to switch on with
// the clock not set.
constexpr const char* WARNING_TEXTS[2] = {"FIRST,SET THE CLOCK", "\"CLOCK\" ITEM IS IN MAIN MENU."};

// The clear dialog's steps: the first question, "SURE?", the outcome shown for two seconds.
enum CLEAR_STEP : int32_t { CLEAR_ASK = 0, CLEAR_SURE = 1, CLEAR_OUTCOME = 2 };

// The page's states as held in m_step. SET_UP builds the first view, INTERACT routes input to the
// current view, OUTCOME waits out a status and commits, and RETURN either reopens the statistics
// or leads to END, where main1 asks for removal.
enum class PageState : int32_t { SET_UP = 0, INTERACT = 1, OUTCOME = 2, RETURN = 3, END = 4 };

// Upper bound that the calendar time is clamped to before it is given to the store's clock.
constexpr int64_t LAST_CLOCK_SECONDS = 32535215999;
// Text of every missing value; buildScreen draws it in red.
constexpr const char* MISSING = "        -";
constexpr int32_t NR_EVENTS = 10;
constexpr int32_t NR_DAYS = 7;
// Short event names for the event-time sub-titles; EVENT_LABELS holds the same names padded for
// the grids' row labels.
constexpr const char* EVENT_NAMES[NR_EVENTS] = {"100M",     "HUNDLE", "JUMP",  "JAVELIN",
                                                "BOXING",   "SHOOT",  "VAULT", "LIFTING",
                                                "PINGPONG", "FENCING"};
constexpr const char* EVENT_LABELS[NR_EVENTS] = {
    "100M     ", "HUNDLE   ", "JUMP     ", "JAVELIN  ", "BOXING   ",
    "SHOOT    ", "VAULT    ", "LIFTING  ", "PINGPONG ", "FENCING  ",
};
constexpr const char* CHARACTER_LABELS[10] = {"CHINA   ", "JAPAN   ", "KOREA   ", "JAMAICA ",
                                              "KENYA   ", "USA     ", "RUSSIAN ", "FRENCH  ",
                                              "ENGLISH ", "ITALIAN "};
// Row labels of the seven-day blocks; index d reads the store's day record d.
constexpr const char* DAY_LABELS[NR_DAYS] = {"CURR DAY", "-1 DAY", "-2 DAY", "-3 DAY",
                                             "-4 DAY",   "-5 DAY", "-6 DAY"};
constexpr const char* MODE_LABELS[2] = {"SINGLE", "VS"};

// The fixed screens and the first of the ten event-time screens.
enum SCREEN : int32_t {
    SCREEN_COINS_7_DAYS = 0,
    SCREEN_COINS_52_WEEKS = 1,
    SCREEN_COINS_WEEKDAY = 2,
    SCREEN_COINS_HOUR = 3,
    SCREEN_PLAY_DETAIL = 4,
    SCREEN_MODE_TIMES = 5,
    SCREEN_PLAY_TIME = 6,
    SCREEN_CREDIT_TIME = 7,
    SCREEN_LIFE_TIME = 8,
    // Screens 9 to 18 are the ten event-time screens, one per EVENT_NAMES entry, which is why
    // SCREEN_AVATARS is 19.
    SCREEN_FIRST_EVENT_TIME = 9,
    SCREEN_AVATARS = 19,
    SCREEN_GAMES = 20,
    SCREEN_SUCCESS = 21,
    SCREEN_FAILURE = 22,
    SCREEN_RANKS = 23,
};

// Header rows sit at ROW_Y and data rows follow ROW_STEP apart; columnTitles picks headers by an
// exact match on this y.
constexpr int32_t ROW_Y = 180;
constexpr int32_t ROW_STEP = 27;

struct Label {
    std::string text;
    int32_t x;
    int32_t y;
};
// A value cell's position; its text comes from the matching entry of screenValues.
struct Cell {
    int32_t x;
    int32_t y;
};
// Where a screen's labels and value lines stand; the values come in the cells' order.
struct Layout {
    std::vector<Label> labels;
    std::vector<Cell> cells;
};

// A grid of row labels and value columns under column headers at ROW_Y.
void grid(Layout& out, const char* const* rows, const int32_t nrRows,
          const std::vector<const char*>& columns, const int32_t labelX, const int32_t firstX,
          const int32_t columnStep) {
    // Column headers at ROW_Y, each columnStep to the right of the one before, starting at firstX.
    for (size_t c = 0; c < columns.size(); ++c) {
        out.labels.push_back({columns[c], firstX + columnStep * static_cast<int32_t>(c), ROW_Y});
    }
    for (int32_t r = 0; r < nrRows; ++r) {
        // Data rows start one step below the headers: row 0 at y 207, row 1 at 234.
        const int32_t y = ROW_Y + ROW_STEP * (r + 1);
        out.labels.push_back({rows[r], labelX, y});
        // Cells go in row by row, columns left to right, so the value list must follow that order;
        // 10 rows and 2 columns give 20 cells.
        for (size_t c = 0; c < columns.size(); ++c) {
            out.cells.push_back({firstX + columnStep * static_cast<int32_t>(c), y});
        }
    }
}

// Builds the positions of a screen's texts and value cells. Any screen not named in the switch,
// which includes 6 to 18, gets the time-statistics layout.
Layout layoutOf(const int32_t screen) {
    Layout out;
    switch (screen) {
    case SCREEN_COINS_7_DAYS: {
        static constexpr const char* ROWS[10] = {"TODAY",
                                                 "LAST 7 DAYS AVERAGE",
                                                 "LAST 7 DAYS TOTAL",
                                                 "YESTERDAY",
                                                 "-2 DAYS",
                                                 "-3 DAYS",
                                                 "-4 DAYS",
                                                 "-5 DAYS",
                                                 "-6 DAYS",
                                                 "-7 DAYS"};
        // No header row here: the first row sits at ROW_Y itself and each row has one cell at x
        // 620.
        for (int32_t r = 0; r < 10; ++r) {
            out.labels.push_back({ROWS[r], 300, ROW_Y + ROW_STEP * r});
            out.cells.push_back({620, ROW_Y + ROW_STEP * r});
        }
        break;
    }
    case SCREEN_COINS_52_WEEKS:
        // Four columns of 13 weeks: index 14 (label -15:) lands in column 1 at x 330, row 1 at y
        // 207, with its cell 50 pixels to the right at 380.
        for (int32_t w = 0; w < 52; ++w) {
            char label[8];
            std::snprintf(label, sizeof label, "-%02d:", w + 1);
            const int32_t x = 130 + 200 * (w / 13);
            const int32_t y = ROW_Y + ROW_STEP * (w % 13);
            out.labels.push_back({label, x, y});
            out.cells.push_back({x + 50, y});
        }
        break;
    case SCREEN_COINS_WEEKDAY: {
        static constexpr const char* ROWS[7] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                                "FRIDAY", "SATURDAY", "SUNDAY"};
        for (int32_t r = 0; r < 7; ++r) {
            out.labels.push_back({ROWS[r], 340, ROW_Y + ROW_STEP * r});
            out.cells.push_back({580, ROW_Y + ROW_STEP * r});
        }
        break;
    }
    case SCREEN_COINS_HOUR:
        // Three columns of eight hours: hour 9 lands at x 430, y 207, with its cell at 510.
        for (int32_t h = 0; h < 24; ++h) {
            char label[8];
            std::snprintf(label, sizeof label, "%02d:00", h);
            const int32_t x = 190 + 240 * (h / 8);
            const int32_t y = ROW_Y + ROW_STEP * (h % 8);
            out.labels.push_back({label, x, y});
            out.cells.push_back({x + 80, y});
        }
        break;
    case SCREEN_PLAY_DETAIL: {
        static constexpr const char* DAYS[3] = {"-0 DAY", "-1 DAY", "-2 DAY"};
        out.labels.push_back({MODE_LABELS[0], 560, ROW_Y});
        out.labels.push_back({MODE_LABELS[1], 760, ROW_Y});
        // Two groups of three days, START TIMES then CONTINUE TIMES. Group 1 begins four steps
        // below the header (1 + 3), right after group 0, and each day row has a SINGLE cell at 480
        // and a VS cell at 680.
        for (int32_t g = 0; g < 2; ++g) {
            const int32_t top = ROW_Y + ROW_STEP * (1 + 3 * g);
            out.labels.push_back({g == 0 ? "   START TIMES" : "CONTINUE TIMES", 200, top});
            for (int32_t d = 0; d < 3; ++d) {
                const int32_t y = top + ROW_STEP * d;
                out.labels.push_back({DAYS[d], 400, y});
                out.cells.push_back({480, y});
                out.cells.push_back({680, y});
            }
        }
        break;
    }
    case SCREEN_MODE_TIMES:
        grid(out, DAY_LABELS, NR_DAYS, {MODE_LABELS[0], MODE_LABELS[1]}, 300, 500, 200);
        break;
    case SCREEN_AVATARS:
        // The store counts each character's plays by the player who chose it (player 2 only
        // in battle play), not by mode: the columns say so.
        grid(out, CHARACTER_LABELS, 10, {"PLAYER 1", "PLAYER 2"}, 300, 500, 200);
        break;
    case SCREEN_GAMES:
        grid(out, EVENT_LABELS, NR_EVENTS, {MODE_LABELS[0], MODE_LABELS[1]}, 300, 500, 200);
        break;
    case SCREEN_SUCCESS:
        grid(out, EVENT_LABELS, NR_EVENTS, {"SUCCESS", "FAILURE", "SUCCESS PER"}, 200, 380, 190);
        break;
    case SCREEN_FAILURE:
        grid(out, EVENT_LABELS, NR_EVENTS, {"FOUL", "RANK MATCH"}, 300, 500, 200);
        break;
    case SCREEN_RANKS:
        grid(out, EVENT_LABELS, NR_EVENTS, {"1ST", "2ND", "3RD", "4TH"}, 200, 360, 150);
        break;
    default: {
        // The time screens: a block of seven days for each mode under three columns.
        static constexpr const char* COLUMNS[3] = {"AVG", "LONGEST", "SHORTEST"};
        for (int32_t c = 0; c < 3; ++c) {
            out.labels.push_back({COLUMNS[c], 330 + 200 * c, ROW_Y});
        }
        for (int32_t m = 0; m < 2; ++m) {
            // Mode m's block begins after the header and the seven rows of any block before it:
            // mode 0 at y 207, mode 1 at 180 + 27 × 8 = 396.
            const int32_t top = ROW_Y + ROW_STEP * (1 + NR_DAYS * m);
            out.labels.push_back({MODE_LABELS[m], 60, top});
            for (int32_t d = 0; d < NR_DAYS; ++d) {
                const int32_t y = top + ROW_STEP * d;
                out.labels.push_back({DAY_LABELS[d], 160, y});
                for (int32_t c = 0; c < 3; ++c) {
                    // Three cells per day row, in AVG, LONGEST, SHORTEST order, each 40 pixels
                    // left of its column header.
                    out.cells.push_back({290 + 200 * c, y});
                }
            }
        }
        break;
    }
    }
    return out;
}

using Value = CSceneTestBookkeeping::Value;

// The placeholder value: the MISSING text, flagged not present.
Value missing() {
    return {MISSING, false};
}

// A negative counter counts as no data; otherwise the value is printed through the format, so 5
// with COUNT_FORMAT gives seven blanks then 5.
Value count(const int32_t value, const char* const format) {
    if (value < 0) {
        return missing();
    }
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return {text, true};
}

// The same negative rule as count, but padded by rightAligned to a fixed digit width.
Value field(const int32_t value, const int32_t width) {
    if (value < 0) {
        return missing();
    }
    return {CSceneTestBookkeeping::rightAligned(value, width), true};
}

// Seconds as hours:minutes:seconds after four blanks; 3725 gives 01:02:05. Hours are not wrapped,
// so 90000 seconds shows 25 hours.
Value duration(const int32_t seconds) {
    if (seconds < 0) {
        return missing();
    }
    char text[40];
    std::snprintf(text, sizeof text, "    %.2d:%.2d:%.2d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return {text, true};
}

// A time statistic {count, total, shortest, longest}: average, longest, shortest.
void timeValues(std::vector<Value>& out, const int32_t* const statistic) {
    // An average needs at least one counted run and a non-negative total. It is the truncated
    // quotient, so 4 runs totalling 102 seconds show 00:00:25.
    const int32_t nr = statistic[0];
    out.push_back(nr >= 1 && statistic[1] >= 0 ? duration(statistic[1] / nr) : missing());
    // Columns run AVG, LONGEST, SHORTEST, so index 3 is pushed before index 2.
    out.push_back(duration(statistic[3]));
    out.push_back(duration(statistic[2]));
}

// Share of successes among all attempts, printed with %f: 3 successes and 1 failure give 0.750000.
// With neither counted the value is missing; successes with no failures give 1.0, failures only
// give 0.0.
Value successRate(const int32_t successes, const int32_t failures) {
    if (successes < 1 && failures < 1) {
        return missing();
    }
    double rate = 1.0;
    if (successes < 1) {
        rate = 0.0;
    } else if (failures >= 1) {
        rate = static_cast<double>(successes) / (static_cast<double>(successes) + failures);
    }
    char text[40];
    std::snprintf(text, sizeof text, "       %f", rate);
    return {text, true};
}

// The first counter of the time block a time screen shows (of mode 0; mode 1 follows).
int32_t timeBlock(const int32_t screen) {
    switch (screen) {
    case SCREEN_PLAY_TIME:
        return bookkeeping::MODE_TIMES;
    case SCREEN_CREDIT_TIME:
        return bookkeeping::SESSION_TIMES;
    case SCREEN_LIFE_TIME:
        return bookkeeping::TICKET_TIMES;
    default:
        // Each event's time data spans 8 counters, two modes of 4, so screen 11 (the third event)
        // starts at EVENT_TIMES + 16.
        return bookkeeping::EVENT_TIMES + 8 * (screen - SCREEN_FIRST_EVENT_TIME);
    }
}

constexpr const char* COUNT_FORMAT = "       %d";

// Every input check of the page goes through here, with player 0 or 1 and a CInputManager button.
bool pressed(const uint32_t player, const uint32_t button) {
    return isPlayerButtonOn(player, button);
}

} // namespace

CSceneTestBookkeeping::CSceneTestBookkeeping() = default;

CSceneTestBookkeeping::~CSceneTestBookkeeping() = default;

// Example: width 4 gives cap 10000, and 37 is below 100 and 1000 but not 10, so two blanks precede
// it: "  37". Values above 9999 show as 9999 and negatives as 0.
std::string CSceneTestBookkeeping::rightAligned(const int32_t value, const int32_t width) {
    int64_t cap = 1;
    for (int32_t i = 0; i < width; ++i) {
        cap *= 10;
    }
    const int64_t shown = std::min<int64_t>(std::max(value, 0), cap - 1);
    std::string text;
    for (int64_t power = 10; power < cap; power *= 10) {
        if (shown < power) {
            text += ' ';
        }
    }
    return text + std::to_string(shown);
}

// Maps screen ranges to titles: 0 to 8 from TITLES, 9 to 18 built from EVENT_NAMES, 19 to 23 from
// LATER_TITLES; any other number gets an empty title.
std::string CSceneTestBookkeeping::subTitle(const int32_t screen) {
    static constexpr const char* TITLES[SCREEN_FIRST_EVENT_TIME] = {
        "COIN DATA OF LAST 7 DAYS", "COIN DATA OF LAST 52 WEEKS", "COIN DATA OF EACH DAY",
        "COIN DATA OF EACH HOUR",   "PLAY TIMES DETAIL",          "MODE TIMES STATISTIC",
        "PLAY TIME STATISTIC",      "CREDIT TIME STATISTIC",      "LIFE TIME STATISTIC"};
    static constexpr const char* LATER_TITLES[] = {"AVATAR TIMES STATISTIC", "GAME TIMES STATISTIC",
                                                   "SUCCESS PERCENTAGE", "FAILURE REASON",
                                                   "RANK DISTRIBUTION"};
    if (screen >= 0 && screen < SCREEN_FIRST_EVENT_TIME) {
        return TITLES[screen];
    }
    if (screen >= SCREEN_FIRST_EVENT_TIME && screen < SCREEN_AVATARS) {
        return formatTestText("GAME TIME STATISTIC (%s)",
                              TestArg::str(EVENT_NAMES[screen - SCREEN_FIRST_EVENT_TIME]), {});
    }
    if (screen >= SCREEN_AVATARS && screen < NR_SCREENS) {
        return LATER_TITLES[screen - SCREEN_AVATARS];
    }
    return "";
}

// Collects the labels that stand at ROW_Y, in the order layoutOf pushed them, which for the grids
// is left to right.
std::vector<std::string> CSceneTestBookkeeping::columnTitles(const int32_t screen) {
    std::vector<std::string> titles;
    for (const Label& label : layoutOf(screen).labels) {
        if (label.y == ROW_Y) {
            titles.push_back(label.text);
        }
    }
    return titles;
}

// Builds one Value per layout cell from the store query that belongs to the screen. The cell count
// comes from layoutOf, so the buffers and the closing size check match what buildScreen indexes.
std::vector<CSceneTestBookkeeping::Value>
CSceneTestBookkeeping::screenValues(const int32_t screen) {
    const size_t cells = layoutOf(screen).cells.size();
    std::vector<Value> out;
    out.reserve(cells);
    switch (screen) {
    case SCREEN_COINS_7_DAYS:
    case SCREEN_COINS_52_WEEKS:
    case SCREEN_COINS_WEEKDAY:
    case SCREEN_COINS_HOUR: {
        struct Query {
            int32_t (*read)(int32_t*);
            int32_t width;
        };
        // Indexed by screen 0 to 3; a zero return from the query is treated as failure, and the
        // width is the digit field handed to rightAligned.
        static constexpr Query QUERIES[4] = {{bookkeepingGetCoinDataOfLast7Days, 9},
                                             {bookkeepingGetCoinDataOfLast52Weeks, 6},
                                             {bookkeepingGetCoinDataOfEachDay, 9},
                                             {bookkeepingGetCoinDataOfEachHour, 4}};
        // Pre-filled with -1, one int per cell, so any slot the query leaves unwritten shows as
        // missing.
        std::vector<int32_t> coins(cells, -1);
        if (QUERIES[screen].read(coins.data()) == 0) {
            break;
        }
        for (const int32_t c : coins) {
            out.push_back(field(c, QUERIES[screen].width));
        }
        break;
    }
    case SCREEN_AVATARS:
    case SCREEN_GAMES:
    case SCREEN_SUCCESS:
    case SCREEN_FAILURE:
    case SCREEN_RANKS: {
        // One buffer serves all five screens; each screen picks its own pair or quad of counters
        // for each row.
        int32_t s[bookkeeping::STATISTIC_COUNTERS] = {};
        if (bookkeepingGetGameTimesStatistic(s) == 0) {
            break;
        }
        for (int32_t row = 0; row < NR_EVENTS; ++row) {
            switch (screen) {
            case SCREEN_AVATARS:
                // Row r reads counters 116 + 2r and 117 + 2r, so row 3 reads 122 and 123.
                out.push_back(count(s[116 + 2 * row], COUNT_FORMAT));
                out.push_back(count(s[117 + 2 * row], COUNT_FORMAT));
                break;
            case SCREEN_GAMES:
                out.push_back(count(s[96 + 2 * row], COUNT_FORMAT));
                out.push_back(count(s[97 + 2 * row], COUNT_FORMAT));
                break;
            case SCREEN_SUCCESS:
                out.push_back(count(s[76 + 2 * row], COUNT_FORMAT));
                out.push_back(count(s[77 + 2 * row], COUNT_FORMAT));
                out.push_back(successRate(s[76 + 2 * row], s[77 + 2 * row]));
                break;
            case SCREEN_FAILURE:
                out.push_back(count(s[56 + 2 * row], COUNT_FORMAT));
                out.push_back(count(s[57 + 2 * row], COUNT_FORMAT));
                break;
            default:
                // Four places per row: row 2's 1ST to 4TH are counters 24 to 27.
                for (int32_t place = 0; place < 4; ++place) {
                    out.push_back(count(s[16 + 4 * row + place], COUNT_FORMAT));
                }
                break;
            }
        }
        break;
    }
    default: {
        // Seven day records laid end to end, COUNTERS each; day(d) points at the start of record
        // d.
        std::vector<int32_t> days(static_cast<size_t>(NR_DAYS) * bookkeeping::COUNTERS, -1);
        if (bookkeepingGetLast7DayRecords(days.data()) == 0) {
            break;
        }
        const auto day = [&days](const int32_t d) {
            return &days[static_cast<size_t>(d) * bookkeeping::COUNTERS];
        };
        if (screen == SCREEN_PLAY_DETAIL) {
            for (int32_t g = 0; g < 2; ++g) {
                for (int32_t d = 0; d < 3; ++d) {
                    for (int32_t m = 0; m < 2; ++m) {
                        // START TIMES read the first counter of mode m's block, the run count that
                        // timeValues divides by; CONTINUE TIMES read the per-mode continue
                        // counters. Loop order g, d, m matches the cell order layoutOf gives this
                        // screen.
                        const int32_t value = g == 0 ? day(d)[bookkeeping::MODE_TIMES + 4 * m]
                                                     : day(d)[bookkeeping::CONTINUES + m];
                        out.push_back(count(value, "        %d"));
                    }
                }
            }
        } else if (screen == SCREEN_MODE_TIMES) {
            for (int32_t d = 0; d < NR_DAYS; ++d) {
                for (int32_t m = 0; m < 2; ++m) {
                    out.push_back(count(day(d)[bookkeeping::MODE_TIMES + 4 * m], COUNT_FORMAT));
                }
            }
        } else {
            // Mode outer, day inner, then timeValues' three columns, matching the block order of
            // the time layout; mode 1's statistic lies 4 counters after mode 0's.
            const int32_t block = timeBlock(screen);
            for (int32_t m = 0; m < 2; ++m) {
                for (int32_t d = 0; d < NR_DAYS; ++d) {
                    timeValues(out, day(d) + block + 4 * m);
                }
            }
        }
        break;
    }
    }
    // A query that failed leaves the placeholders.
    if (out.size() != cells) {
        // This also gives buildScreen exactly one value per cell, whatever any query returned.
        out.assign(cells, missing());
    }
    return out;
}

// Resets view and dialog state to a fresh page on screen 0 with no display; RETURN calls it before
// setUp to reopen the statistics.
uint32_t CSceneTestBookkeeping::init() {
    CTMScene::init();
    m_screen = 0;
    m_pDisplay.reset();
    m_switch = 0;
    m_statisticsView = 0;
    m_dialog = DIALOG_NONE;
    m_cursor = CURSOR_SWITCH;
    m_choice = 0;
    m_warningTimer = 0.0f;
    m_outcomeTimer = 0.0f;
    m_saved = 0;
    m_backToStatistics = 0;
    m_statusToShow = 0;
    return 0;
}

// Releases the display, so getDisplay returns null from here on.
void CSceneTestBookkeeping::quit() {
    m_pDisplay.reset();
    m_status = -1;
}

// Replaces whatever display is up with a new menu, leaves the statistics view and any dialog, then
// draws the live values over the static lines.
void CSceneTestBookkeeping::buildMenu() {
    m_pDisplay = std::make_unique<CTestDisp>(NR_MENU_LINES, MENU_LINES);
    m_statisticsView = 0;
    m_dialog = DIALOG_NONE;
    refreshMenu();
}

// Rewrites the switch value (red ON or green OFF) and the two warning lines from current state,
// then moves the selection to the cursor entry. menu calls this every frame, so the warning clears
// once its timer reaches zero.
void CSceneTestBookkeeping::refreshMenu() {
    TestLineDesc value = MENU_LINES[LINE_VALUE];
    value.arg1 = TestArg::str(m_switch != 0 ? "ON" : "OFF");
    value.colour = m_switch != 0 ? TEST_RED : TEST_GREEN;
    m_pDisplay->setupItem(LINE_VALUE, value);
    const bool warning = m_warningTimer > 0.0f;
    for (int32_t i = 0; i < 2; ++i) {
        TestLineDesc line = MENU_LINES[LINE_WARNING_1 + i];
        line.arg1 = TestArg::str(warning ? WARNING_TEXTS[i] : "");
        line.colour = warning ? TEST_RED : TEST_WHITE;
        m_pDisplay->setupItem(LINE_WARNING_1 + i, line);
    }
    m_pDisplay->select(m_cursor);
}

void CSceneTestBookkeeping::buildScreen() {
    const Layout layout = layoutOf(m_screen);
    const std::string title = subTitle(m_screen);
    std::vector<TestLineDesc> lines;
    lines.reserve(3 + layout.labels.size() + layout.cells.size());
    lines.push_back({"", 0, 0, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 12});
    lines.push_back({"BOOKKEEPING", 462, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0});
    // The sub-title about centred under the title.
    const int32_t titleX = 512 - 4 * static_cast<int32_t>(title.size());
    // Four pixels per character left of 512: the 17-character RANK DISTRIBUTION starts at x 444.
    lines.push_back({title.c_str(), titleX, 86, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0});
    for (const Label& label : layout.labels) {
        lines.push_back(
            {label.text.c_str(), label.x, label.y, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0});
    }
    // screenValues returns exactly one value per cell, so values[i] is in range for each cell.
    const std::vector<Value> values = screenValues(m_screen);
    for (size_t i = 0; i < layout.cells.size(); ++i) {
        const Value& v = values[i];
        lines.push_back({"%s",
                         layout.cells[i].x,
                         layout.cells[i].y,
                         18,
                         v.present ? TEST_WHITE : TEST_RED,
                         TestArg::str(v.text.c_str()),
                         {},
                         TestLineKind::FORMAT_TEXT,
                         0});
    }
    // The new display replaces the previous one, and the page is now in the statistics view that
    // main1 routes to statistics.
    m_pDisplay = std::make_unique<CTestDisp>(static_cast<int32_t>(lines.size()), lines.data());
    m_pDisplay->select(0);
    m_statisticsView = 1;
}

// clearDialog then addresses this display's lines through the CLEAR_DIALOG_ indices.
void CSceneTestBookkeeping::buildDialog() {
    m_pDisplay = makeClearDialog("BOOKKEEPING", 462);
}

// Picks the first view from the stored BOOKKEEPING setting: on opens the statistics with the
// switch reading ON, otherwise (or with no settings) the menu opens with it OFF. Timers, flags and
// dialog are cleared, and the page moves to INTERACT.
void CSceneTestBookkeeping::setUp() {
    const CGameSettings* const settings = CGameSettings::getInstance();
    m_statisticsView = settings != nullptr ? settings->getValue(GameSetting::BOOKKEEPING) : 0;
    if (m_statisticsView != 0) {
        // Today's record is brought up to date before it is shown.
        bookkeepingSave();
    }
    m_warningTimer = 0.0f;
    m_outcomeTimer = 0.0f;
    m_saved = 0;
    m_backToStatistics = 0;
    m_statusToShow = 0;
    m_dialog = DIALOG_NONE;
    m_step.setState(static_cast<int32_t>(PageState::INTERACT));
    if (m_statisticsView != 0) {
        m_switch = 1;
        buildScreen();
    } else {
        m_switch = 0;
        buildMenu();
    }
}

// Player 0's BUTTON_2 and BUTTON_0 step back and forward through the 24 screens, wrapping both
// ways, so back from 0 gives 23. Player 1's BUTTON_1 opens the menu and player 0's BUTTON_1 ends
// the page; both return before any rebuild.
void CSceneTestBookkeeping::statistics() {
    const int32_t before = m_screen;
    if (pressed(0, CInputManager::BUTTON_2)) {
        m_screen = m_screen == 0 ? NR_SCREENS - 1 : m_screen - 1;
    } else if (pressed(0, CInputManager::BUTTON_0)) {
        m_screen = (m_screen + 1) % NR_SCREENS;
    }
    if (pressed(1, CInputManager::BUTTON_1)) {
        m_cursor = CURSOR_SWITCH;
        buildMenu();
        return;
    }
    if (pressed(0, CInputManager::BUTTON_1)) {
        m_step.setState(static_cast<int32_t>(PageState::END));
        return;
    }
    // Rebuilt only on a change, because buildScreen queries the store afresh.
    if (m_screen != before) {
        buildScreen();
    }
}

// Handles one frame of the four-entry menu, taking at most one action per frame in this order: the
// warning hold, up, down, a switch toggle, then a chosen entry.
void CSceneTestBookkeeping::menu(const float seconds) {
    const bool up = pressed(0, CInputManager::BUTTON_2);
    const bool down = pressed(0, CInputManager::BUTTON_0);
    const bool choose = pressed(0, CInputManager::BUTTON_1);
    const CGameSettings* const settings = CGameSettings::getInstance();
    const int32_t stored = settings != nullptr ? settings->getValue(GameSetting::BOOKKEEPING) : 0;
    const bool waiting = m_cursor == CURSOR_SWITCH && m_warningTimer > 0.0f;
    if (waiting) {
        // Input on the entry waits for the clock warning to end.
    } else if (up) {
        // Adding 3 modulo 4 steps up with wrap: from SWITCH (0) to EXIT (3).
        m_cursor = (m_cursor + 3) % 4;
    } else if (down) {
        m_cursor = (m_cursor + 1) % 4;
    } else if (m_cursor == CURSOR_SWITCH) {
        // The switch toggles on player 1's BUTTON_2 or BUTTON_0 or player 0's BUTTON_1. Turning it
        // on while the clock is unset starts the warning instead and leaves it off.
        if (pressed(1, CInputManager::BUTTON_2) || pressed(1, CInputManager::BUTTON_0) || choose) {
            const bool clockSet =
                settings != nullptr && settings->getValue(GameSetting::CLOCK_SET) != 0;
            if (m_switch == 0 && !clockSet) {
                m_warningTimer = WARNING_SECONDS;
            } else {
                m_switch = m_switch != 0 ? 0 : 1;
            }
        }
    } else if (choose) {
        switch (m_cursor) {
        case CURSOR_CLEAR:
            m_dialog = DIALOG_CLEAR;
            m_dialogStep = CLEAR_ASK;
            m_choice = 0;
            buildDialog();
            return;
        // SAVE AND EXIT commits in outcome after the saving status has shown for OUTCOME_SECONDS.
        case CURSOR_SAVE:
            m_backToStatistics = m_switch;
            m_outcomeTimer = OUTCOME_SECONDS;
            m_saved = 1;
            m_statusToShow = CTestDisp::STATUS_SAVING;
            m_step.setState(static_cast<int32_t>(PageState::OUTCOME));
            break;
        // EXIT with an unsaved change asks through the prompt first; with nothing changed it goes
        // to outcome with a zero timer and nothing marked to save.
        default:
            if (m_switch != stored) {
                m_dialog = DIALOG_PROMPT;
                m_choice = 0;
                m_pDisplay->setPrompt(true);
                m_pDisplay->setPromptChoice(0);
            } else {
                m_outcomeTimer = 0.0f;
                m_saved = 0;
                m_statusToShow = CTestDisp::STATUS_NONE;
                m_step.setState(static_cast<int32_t>(PageState::OUTCOME));
            }
            break;
        }
    }
    // The warning counts down after input is handled, so it holds the switch entry for about
    // WARNING_SECONDS.
    m_warningTimer = std::max(0.0f, m_warningTimer - seconds);
    refreshMenu();
}

// Runs the save-on-exit prompt: player 0's BUTTON_2 or BUTTON_0 flips the answer and BUTTON_1
// confirms. Choice 0 drops the change by reloading m_switch from the setting, choice 1 marks it to
// be saved; either way m_choice + 1 becomes the status shown during the two-second outcome.
void CSceneTestBookkeeping::prompt() {
    if (pressed(0, CInputManager::BUTTON_2) || pressed(0, CInputManager::BUTTON_0)) {
        m_choice = m_choice == 0 ? 1 : 0;
        m_pDisplay->setPromptChoice(m_choice);
        return;
    }
    if (!pressed(0, CInputManager::BUTTON_1)) {
        return;
    }
    m_pDisplay->setPrompt(false);
    m_outcomeTimer = OUTCOME_SECONDS;
    if (m_choice == 0) {
        m_saved = 0;
        const CGameSettings* const settings = CGameSettings::getInstance();
        m_switch = settings != nullptr ? settings->getValue(GameSetting::BOOKKEEPING) : 0;
        refreshMenu();
    } else {
        m_saved = 1;
    }
    m_statusToShow = m_choice + 1;
    m_dialog = DIALOG_NONE;
    m_step.setState(static_cast<int32_t>(PageState::OUTCOME));
}

// Two confirmations before erasing: YES at the first question leads to SURE? with the answer reset
// to NO, and only YES there erases. NO at either step shows NOT CLEARED. The outcome stays up for
// OUTCOME_SECONDS, then the menu returns with the cursor on CLEAR ALL DATA.
void CSceneTestBookkeeping::clearDialog(const float seconds) {
    const bool toggle = pressed(0, CInputManager::BUTTON_2) || pressed(0, CInputManager::BUTTON_0);
    const bool choose = pressed(0, CInputManager::BUTTON_1);
    // The chosen answer of a YES/NO pair in red, the other white.
    const auto showChoice = [this](const int32_t yes, const int32_t no) {
        m_pDisplay->setColor(yes, m_choice != 0 ? TEST_RED : TEST_WHITE);
        m_pDisplay->setColor(no, m_choice == 0 ? TEST_RED : TEST_WHITE);
    };
    switch (m_dialogStep) {
    case CLEAR_ASK:
        if (toggle) {
            m_choice = m_choice == 0 ? 1 : 0;
            showChoice(CLEAR_DIALOG_YES, CLEAR_DIALOG_NO);
        } else if (choose && m_choice != 0) {
            m_dialogStep = CLEAR_SURE;
            m_choice = 0;
            m_pDisplay->setColor(CLEAR_DIALOG_SURE, TEST_WHITE);
            showChoice(CLEAR_DIALOG_SURE_YES, CLEAR_DIALOG_SURE_NO);
        } else if (choose) {
            m_dialogStep = CLEAR_OUTCOME;
            m_outcomeTimer = OUTCOME_SECONDS;
            m_pDisplay->setText(CLEAR_DIALOG_OUTCOME, "NOT CLEARED");
            m_pDisplay->setColor(CLEAR_DIALOG_OUTCOME, TEST_WHITE);
        }
        break;
    case CLEAR_SURE:
        if (toggle) {
            m_choice = m_choice == 0 ? 1 : 0;
            showChoice(CLEAR_DIALOG_SURE_YES, CLEAR_DIALOG_SURE_NO);
        } else if (choose) {
            m_dialogStep = CLEAR_OUTCOME;
            m_outcomeTimer = OUTCOME_SECONDS;
            m_pDisplay->setText(CLEAR_DIALOG_OUTCOME,
                                m_choice != 0 ? "NOW ERASING" : "NOT CLEARED");
            m_pDisplay->setColor(CLEAR_DIALOG_OUTCOME, m_choice != 0 ? TEST_RED : TEST_WHITE);
        }
        break;
    default:
        m_outcomeTimer -= seconds;
        if (m_outcomeTimer > 0.0f) {
            break;
        }
        // m_choice still holds the SURE answer here, since confirming at that step leaves it as it
        // was.
        if (m_choice != 0) {
            bookkeepingAddCoin(0);
            bookkeepingClearAll();
            bookkeepingSave();
        }
        m_choice = 0;
        m_cursor = CURSOR_CLEAR;
        buildMenu();
        break;
    }
}

// Waits out m_outcomeTimer, then commits a marked save: switching on from off also sets the
// store's clock and clears the store before the setting is written. The view that follows depends
// on the setting afterwards.
void CSceneTestBookkeeping::outcome(const float seconds) {
    m_outcomeTimer -= seconds;
    if (m_outcomeTimer >= 0.0f) {
        return;
    }
    CGameSettings* const settings = CGameSettings::getInstance();
    if (m_saved != 0 && settings != nullptr) {
        const bool switchedOn = m_switch != 0 && settings->getValue(GameSetting::BOOKKEEPING) == 0;
        if (switchedOn) {
            // The store first: on a cabinet that never kept bookkeeping there is no store file
            // yet, and a power cut between the two saves must not leave bookkeeping on without
            // one.
            const int64_t now = std::clamp<int64_t>(zqp::calendarSeconds(), 0, LAST_CLOCK_SECONDS);
            const int32_t offsetSeconds =
                static_cast<int32_t>(static_cast<uint32_t>(settings->getClockOffset())) / 1000;
            bookkeepingSetClock(now, offsetSeconds);
            bookkeepingAddCoin(0);
            bookkeepingClearAll();
            bookkeepingSave();
        }
        settings->setValue(GameSetting::BOOKKEEPING, m_switch);
        settings->save();
    }
    // Read back from settings, so a dropped change routes by what is stored, and with no settings
    // the page ends.
    m_backToStatistics =
        settings != nullptr && settings->getValue(GameSetting::BOOKKEEPING) != 0 ? 1 : 0;
    m_statusToShow = CTestDisp::STATUS_NONE;
    m_step.setState(static_cast<int32_t>(PageState::RETURN));
}

// Runs one frame: timeTick is scaled by 0.001 to the seconds the timers count in, the current
// state's handler runs, and the frame is drawn with m_statusToShow. Only END returns RESULT_REMOVE
// without drawing.
uint32_t CSceneTestBookkeeping::main1(const float timeTick) {
    const float seconds = timeTick * 0.001f;
    switch (static_cast<PageState>(m_step.getState())) {
    case PageState::SET_UP:
        setUp();
        break;
    case PageState::INTERACT:
        // Within INTERACT the statistics view comes first, then an open prompt, then the clear
        // dialog; the menu handles the rest.
        if (m_statisticsView != 0) {
            statistics();
        } else if (m_dialog == DIALOG_PROMPT) {
            prompt();
        } else if (m_dialog == DIALOG_CLEAR) {
            clearDialog(seconds);
        } else {
            menu(seconds);
        }
        break;
    case PageState::OUTCOME:
        outcome(seconds);
        break;
    case PageState::RETURN:
        // Reopening goes through init, so the statistics start again at screen 0.
        if (m_backToStatistics != 0) {
            init();
            setUp();
        } else {
            m_step.setState(static_cast<int32_t>(PageState::END));
        }
        break;
    case PageState::END:
    default:
        // The task tree calls quit, which tears the page down.
        return RESULT_REMOVE;
    }
    return showFrame(m_statusToShow);
}
