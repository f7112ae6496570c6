// The operator side's rules as tables: the error manager's priorities and refusals, the
// records and display codes, the error frame's message lines and blink, the text display's
// formatter and lines, the clock page's offset and date, and the bookkeeping page's screens over
// a store filled through its own calls.
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/CErrorFrame.h"
#include "dorvanex/operator/CSceneTestBookkeeping.h"
#include "dorvanex/operator/CSceneTestClock.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/CTestDisp_test.h"
#include "dorvanex/operator/OperatorErrorTable.h"
#include "tests/support/GameRun.h"
#include "zq/platform/os/calendar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Post {
    int32_t row;
    uint16_t subCode;
};

TEST(OperatorErrors, PriorityDecidesWhichPostStaysPending) {
    struct Case {
        int line;
        std::vector<Post> posts;
        int32_t pending;
        uint16_t subCode;
    };
    const Case cases[] = {
        {__LINE__, {}, -1, 0},
        // A higher priority replaces; a lower one afterwards is dropped.
        {__LINE__, {{DATACHK5, 0}, {DAKTERROR, 7}, {COMMVER, 1}}, DAKTERROR, 7},
        // Equal priority: the later post wins, with its sub-code.
        {__LINE__, {{DATACHK2, 1}, {DATACHK2, 9}}, DATACHK2, 9},
        {__LINE__, {{COMMVER, 0}, {PCONFIRM, 0}}, PCONFIRM, 0},
        {__LINE__, {{PCONFIRM, 0}, {INFINIT, 0}}, INFINIT, 0},
        // Indices outside the table and the four without a row are ignored.
        {__LINE__, {{-1, 0}, {31, 0}, {2, 0}, {3, 0}, {6, 0}, {7, 0}}, -1, 0},
        {__LINE__, {{COMMVER, 0}, {7, 0}}, COMMVER, 0},
    };
    for (const Case& c : cases) {
        clearOperatorError();
        for (const Post& p : c.posts) {
            postOperatorError(p.row, p.subCode);
        }
        int32_t row = -2;
        const ErrorRecord* const record = getOperatorError(&row);
        EXPECT_EQ(row, c.pending) << "line " << c.line;
        EXPECT_EQ(hasOperatorError(), c.pending >= 0 ? -1 : 0) << "line " << c.line;
        EXPECT_EQ(record != nullptr, c.pending >= 0) << "line " << c.line;
        EXPECT_EQ(CDekaErrorManager::getInstance().getSubCode(), c.subCode) << "line " << c.line;
    }
    clearOperatorError();
}

TEST(OperatorErrors, RecordsCarryTheTextsAndTheirDisplayCodes) {
    struct Case {
        int line;
        int32_t row;
        int16_t subCode;
        int32_t result;
        const char* displayCode;
        const char* logCode;
        const char* title;
    };
    const Case cases[] = {
        {__LINE__, DAKTERROR, 3, 0, "5-1503-0003", "5_1503_XXXX", "PCB ERROR"},
        {__LINE__, DATACHK1, 7, 0, "5-2501-0000", "5_2501_0000",
         "The data of the static test mode has been damaged."},
        {__LINE__, COMRT, 0, 0, "5-2000-0000", "5_2000_XXXX", "Router unconnection"},
        {__LINE__, 29, 0, 0, "5-3502-0000", "5_3502_XXXX", "Sceen options settings changed."},
        {__LINE__, 8, 5, 0, "5-1550-0000", "5_1550_0000", "System data check error."},
        // Every index outside 0..30 is refused, negative ones too, and so are the empty rows.
        {__LINE__, -1, 0, -1, "", "", ""},
        {__LINE__, -100, 0, -1, "", "", ""},
        {__LINE__, 31, 0, -1, "", "", ""},
        {__LINE__, 6, 0, -1, "", "", ""},
    };
    for (const Case& c : cases) {
        ErrorRecord record{};
        EXPECT_EQ(copyErrorRecord(record, c.row, c.subCode), c.result) << "line " << c.line;
        EXPECT_STREQ(record.displayCode, c.displayCode) << "line " << c.line;
        EXPECT_STREQ(record.logCode, c.logCode) << "line " << c.line;
        EXPECT_STREQ(record.title, c.title) << "line " << c.line;
    }
    ErrorRecord record{};
    ASSERT_EQ(copyErrorRecord(record, DAKTERROR, -1), 0);
    EXPECT_EQ(record.subCode, -1);
    EXPECT_EQ(record.prefix, 5);
}

std::vector<std::string> linesOf(const CErrorFrame& frame) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < CErrorFrame::NR_LINES; ++i) {
        lines.push_back(frame.getText().shownText(i));
    }
    return lines;
}

TEST(ErrorFrame, MessagesFillTheirLinesAndLongPiecesGoOn) {
    ErrorRecord record{};
    ASSERT_EQ(copyErrorRecord(record, 1, 0), 0);
    CErrorFrame frame(CErrorFrame::layoutFor(record.errorClass));
    frame.setError(record);
    std::vector<std::string> lines = linesOf(frame);
    EXPECT_EQ(lines[0], "IC CARD ERROR");
    EXPECT_EQ(lines[1], "5-1504-0000");
    EXPECT_EQ(lines[2], "IC card cannot be used.");
    EXPECT_EQ(lines[5], "and reboot.");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[8], "\u25B2");
    EXPECT_EQ(lines[9], "\uFF01");
    EXPECT_EQ(lines[10], "") << "an empty message 2 leaves its lines empty";
    EXPECT_EQ(frame.getText().getColor(1), 0xFFFF0000u) << "class 1: red code";

    // Seven lines show six; a 300-character piece goes on in the next line; message 2 keeps two.
    std::strcpy(record.message1, "1\n2\n3\n4\n5\n6\n7");
    const std::string longPiece(300, 'x');
    std::strcpy(record.message2, (longPiece + "\nthird").c_str());
    record.errorClass = 2;
    CErrorFrame notice(CErrorFrame::layoutFor(record.errorClass));
    notice.setError(record);
    lines = linesOf(notice);
    EXPECT_EQ((std::vector<std::string>(lines.begin() + 2, lines.begin() + 8)),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(lines[10], std::string(255, 'x'));
    EXPECT_EQ(lines[11], std::string(45, 'x'));
    EXPECT_EQ(notice.getText().getColor(1), 0xFFFFFF00u) << "classes 2 and 3: yellow code";
    EXPECT_GE(notice.getJitterX(), 0.0f);
    EXPECT_LE(notice.getJitterX(), 10.0f);
}

TEST(ErrorFrame, ShowsWhileTheCounterIs165OrLessAndWrapsAt180) {
    CErrorFrame frame(CErrorFrame::Layout::SYSTEM);
    for (int32_t n = 1; n <= 2 * CErrorFrame::BLINK_PERIOD; ++n) {
        frame.update();
        const int32_t count = n % CErrorFrame::BLINK_PERIOD;
        ASSERT_EQ(frame.getBlinkCounter(), count) << n;
        ASSERT_EQ(frame.isShown(), count <= 165) << n;
        ASSERT_EQ(frame.getText().isVisible(0), count <= 165) << n;
    }
}

TEST(TestDisp, FormatsNarrowTextWithTypedArguments) {
    using A = TestArg;
    struct Case {
        int line;
        const char* format;
        TestArg a1;
        TestArg a2;
        const char* shown;
    };
    const Case cases[] = {
        {__LINE__, "%s I/O CHECK%s", A::str("> "), A::str(" <"), ">  I/O CHECK <"},
        {__LINE__, "%02d", A::num(7), {}, "07"},
        {__LINE__, "%d%%", A::num(50), {}, "50%"},
        {__LINE__, "%-4d|%+d|% d", A::num(5), A::num(6), "5   |+6|"},
        {__LINE__, "[%5s]", A::str("ab"), {}, "[   ab]"},
        {__LINE__, "%hs", A::str("narrow"), {}, "narrow"},
        // A conversion whose argument has the other type prints nothing.
        {__LINE__, "a%db", A::str("text"), {}, "ab"},
        {__LINE__, "a%sb", A::num(3), {}, "ab"},
        {__LINE__, "%d %d %d", A::num(1), A::num(2), "1 2 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatTestText(c.format, c.a1, c.a2), c.shown) << "line " << c.line;
    }
    EXPECT_EQ(formatTestText(std::string(300, 'y').c_str(), {}, {}).size(), 256u);
}

TEST(TestDisp, LinesSelectHideAndShowThePrompt) {
    const TestLineDesc lines[] = {
        {"100% plain", 10, 20, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 4},
        {"%d", 10, 38, 18, TEST_GREEN, TestArg::num(3), {}, TestLineKind::FORMAT_NUMBERS, 8},
        {"third", 10, 56, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    };
    const int32_t before = CTestDisp::liveLines();
    {
        CTestDisp display(3, lines);
        EXPECT_EQ(CTestDisp::liveLines(), before + 3);
        testdisp::test::View view;
        ASSERT_TRUE(testdisp::test::latest(view));
        EXPECT_EQ(view.lines[0].text, "100% plain") << "kind 0 shows % unchanged";
        EXPECT_EQ(view.lines[1].text, "3");
        EXPECT_EQ(view.selected, -1);
        EXPECT_EQ(view.lines[1].colour, TEST_GREEN);

        display.select(1);
        EXPECT_EQ(display.getColor(0), TEST_WHITE) << "others keep their normal colour";
        EXPECT_EQ(display.getColor(1), TEST_RED);
        EXPECT_EQ(display.getHelpSet(), 8);
        display.select(2);
        EXPECT_EQ(display.getColor(1), TEST_GREEN);
        EXPECT_EQ(display.getColor(2), TEST_RED);
        EXPECT_EQ(display.getHelpSet(), 1);

        display.setVisible(0, false);
        EXPECT_FALSE(display.isVisible(0));
        display.setVisible(0, true);
        EXPECT_EQ(display.shownText(0), "100% plain");

        EXPECT_FALSE(display.isPromptShown());
        display.setPrompt(true);
        display.setPromptChoice(0);
        ASSERT_TRUE(testdisp::test::latest(view));
        EXPECT_TRUE(view.prompt);
        EXPECT_EQ(view.promptChoice, 0);
    }
    EXPECT_EQ(CTestDisp::liveLines(), before);
    EXPECT_EQ(testdisp::test::helpSetTexts(13)[2], "P1\t GREEN   BUTTON = EXECUTE");
}

TEST(ClockPage, OffsetWrapsAtTwelveHoursAndTheDateFollows) {
    constexpr int64_t H = 3600000;
    EXPECT_EQ(CSceneTestClock::wrapOffset(12 * H), 12 * H);
    EXPECT_EQ(CSceneTestClock::wrapOffset(13 * H), -12 * H);
    EXPECT_EQ(CSceneTestClock::wrapOffset(-12 * H - 1000), 12 * H);
    // +12 h stepped forward gives -12 h: the same hour, the date one day back.
    setenv("TZ", "UTC", 1);
    zqp::reloadTimeZone();
    const int64_t start = 1775037600; // 2026-04-01 10:00 UTC, a Wednesday
    EXPECT_EQ(CSceneTestClock::dateText(start + 12 * 3600), "2026-04-01(Wed)");
    EXPECT_EQ(CSceneTestClock::dateText(start - 12 * 3600), "2026-03-31(Tue)");
}

TEST(BookkeepingPage, FieldsAlignRightWithOneBlankPerPowerNotReachedAndCap) {
    struct Case {
        int32_t value, width;
        const char* text;
    };
    const Case cases[] = {
        {0, 9, "        0"},         {5, 9, "        5"},          {10, 9, "       10"},
        {999999999, 9, "999999999"}, {1234567890, 9, "999999999"}, {99999, 6, " 99999"},
        {1000000, 6, "999999"},      {12345, 4, "9999"},           {100, 4, " 100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSceneTestBookkeeping::rightAligned(c.value, c.width), c.text)
            << c.value << " in " << c.width;
    }
}

// The bookkeeping clock moved back by whole days while coins go in.
void addCoinsDaysAgo(const int32_t days, const int32_t coins) {
    const int64_t now = zqp::calendarSeconds();
    ASSERT_EQ(bookkeepingSetClock(now - 86400 * static_cast<int64_t>(days), 0), 0);
    bookkeepingAddCoin(coins);
    ASSERT_EQ(bookkeepingSetClock(now, 0), 0);
}

// One single-mode play: JAMAICA, two continues, five minutes, two 100 m runs of 50 and 80 s
// (one success, one failure), a 110 m hurdles success, a long jump failure, a foul in boxing
// and a third place in fencing.
std::vector<int32_t> playRecord() {
    std::vector<int32_t> r(bookkeeping::RECORD_FIELDS, 0);
    r[0] = 0;
    r[1] = 3;
    r[2] = -1;
    r[3] = 2;
    const int32_t five[4] = {1, 300, 300, 300};
    std::copy(five, five + 4, r.begin() + 4);
    const int32_t runs[4] = {2, 130, 50, 80};
    std::copy(runs, runs + 4, r.begin() + 16);
    r[76] = 1;
    r[77] = 1;
    r[78] = 1;
    r[81] = 1;
    r[56 + 2 * 4] = 1;
    r[96 + 4 * 9 + 2] = 1;
    return r;
}

TEST(BookkeepingPage, ScreensShowTheStoreCountsInTheirFormats) {
    const zqtest::GameServices services(zqtest::GameServices::OPDATA);
    bookkeepingClearAll();
    addCoinsDaysAgo(0, 5);
    addCoinsDaysAgo(1, 3);
    addCoinsDaysAgo(3, 1234567890);
    bookkeepingAddPlayRecord(playRecord().data());
    // A battle play: JAMAICA for player 1 again, KENYA for player 2.
    std::vector<int32_t> battle(bookkeeping::RECORD_FIELDS, 0);
    battle[0] = 1;
    battle[1] = 3;
    battle[2] = 4;
    bookkeepingAddPlayRecord(battle.data());

    const std::string missing = "        -";
    // The weekday (Monday first) and the hour the coins came at, on the bookkeeping clock.
    int32_t fields[9] = {};
    ASSERT_TRUE(bookkeeping::breakDown(bookkeepingNow(), fields));
    const size_t hour = static_cast<size_t>(fields[2]);
    const auto weekday = [&fields](const int32_t daysAgo) {
        return static_cast<size_t>((fields[6] + 6 - daysAgo + 7) % 7);
    };
    struct Case {
        int line;
        int32_t screen;
        size_t value;
        std::string text;
    };
    // The coins of the three days all came at the same hour.
    const Case cases[] = {
        {__LINE__, 0, 0, "        5"},           // today
        {__LINE__, 0, 2, "999999999"},           // the seven days' total, capped
        {__LINE__, 0, 3, "        3"},           // yesterday
        {__LINE__, 0, 4, missing},               // two days ago: no data
        {__LINE__, 0, 5, "999999999"},           // three days ago
        {__LINE__, 2, weekday(1), "        3"},  // yesterday's weekday
        {__LINE__, 2, weekday(0), "        5"},  // today's
        {__LINE__, 2, weekday(2), missing},      // two days ago
        {__LINE__, 3, hour, "9999"},             // the hour, capped to four places
        {__LINE__, 3, (hour + 1) % 24, missing}, // the next
        {__LINE__, 4, 0, "        1"},           // starts today, single
        {__LINE__, 4, 1, missing},               // starts today, vs
        {__LINE__, 4, 6, "        2"},           // continues today, single
        {__LINE__, 5, 0, "       1"},            // plays today, single
        {__LINE__, 6, 0, "    00:05:00"},        // play time today: average
        {__LINE__, 6, 3, missing},               // yesterday's average over no plays
        {__LINE__, 9, 0, "    00:01:05"},        // 100 m today: average
        {__LINE__, 9, 1, "    00:01:20"},        // longest
        {__LINE__, 9, 2, "    00:00:50"},        // shortest
        {__LINE__, 9, 21, missing},              // vs today
        {__LINE__, 19, 6, "       2"},           // JAMAICA, player 1 (single and battle)
        {__LINE__, 19, 7, missing},              // JAMAICA, player 2
        {__LINE__, 19, 8, missing},              // KENYA, player 1
        {__LINE__, 19, 9, "       1"},           // KENYA, player 2
        {__LINE__, 20, 0, "       2"},           // 100 m runs, single
        {__LINE__, 21, 0, "       1"},           // 100 m successes
        {__LINE__, 21, 1, "       1"},           // and failures
        {__LINE__, 21, 2, "       0.500000"},    // the rate
        {__LINE__, 21, 5, "       1.000000"},    // 110 m: no failure
        {__LINE__, 21, 8, "       0.000000"},    // long jump: no success
        {__LINE__, 21, 11, missing},             // javelin: neither
        {__LINE__, 22, 8, "       1"},           // boxing fouls
        {__LINE__, 23, 4 * 9 + 2, "       1"},   // fencing, third place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<CSceneTestBookkeeping::Value> values =
            CSceneTestBookkeeping::screenValues(c.screen);
        ASSERT_LT(c.value, values.size());
        EXPECT_EQ(values[c.value].text, c.text);
        EXPECT_EQ(values[c.value].present, c.text != missing);
    }
    EXPECT_EQ(CSceneTestBookkeeping::subTitle(9), "GAME TIME STATISTIC (100M)");
    EXPECT_EQ(CSceneTestBookkeeping::subTitle(18), "GAME TIME STATISTIC (FENCING)");
    // Characters are counted per player, events per mode.
    EXPECT_EQ(CSceneTestBookkeeping::columnTitles(19),
              (std::vector<std::string>{"PLAYER 1", "PLAYER 2"}));
    EXPECT_EQ(CSceneTestBookkeeping::columnTitles(20), (std::vector<std::string>{"SINGLE", "VS"}));

    // Without a store every screen keeps its placeholders.
    bookkeepingDestroy();
    for (int32_t screen = 0; screen < CSceneTestBookkeeping::NR_SCREENS; ++screen) {
        for (const CSceneTestBookkeeping::Value& v : CSceneTestBookkeeping::screenValues(screen)) {
            EXPECT_FALSE(v.present) << "screen " << screen;
        }
    }
    bookkeepingCreate();
}

} // namespace
