// The operator menu's check and option pages, the whole game run headless on the simulated
// board: each page opened from the main menu by its keys, what it shows and drives, what it
// saves, and what the next power-on makes of the saved values.
#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/CSceneTestBookkeeping.h"
#include "dorvanex/operator/CSceneTestCoinOption.h"
#include "dorvanex/operator/CSceneTestNetwork.h"
#include "dorvanex/operator/CSceneTestRankingData.h"
#include "dorvanex/operator/CSceneTestScreenCheck.h"
#include "dorvanex/operator/CSceneTestmenu.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/CTestDisp_test.h"
#include "dorvanex/operator/RomCheck.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/play/RankingStore.h"
#include "tests/dorvanex/screens/FrontEndRun.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GameRunOperator.h"
#include "tools/opdata/FilledStore.h"
#include "zq/net/ZqNetConfig.h"
#include "zq/platform/audio/audio.h"
#include "zq/platform/hid/hid_test.h"
#include "zq/platform/os/calendar.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zqtest::OperatorRun;

// Sequence numbers of the sequence manager's chapters. untilChapter waits on them, and menuShown
// compares the current sequence with MENU.
constexpr int32_t WARNING = 2;
constexpr int32_t TITLE = 3;
constexpr int32_t MENU = 40;
// The two keys the shared test support has no names for.
constexpr uint8_t KEY_P2_GREEN = 0x18; // O
constexpr uint8_t KEY_COIN = 0x06;     // 5
// ARGB colours as the test display reports them for each line.
constexpr uint32_t GREEN = 0xFF00FF00u;
constexpr uint32_t RED = 0xFFFF0000u;
// The main menu's line count, which tells it apart from the pages it opens.
constexpr size_t MENU_LINES = 13;

// Each entry's index on the main menu, as a count of red presses from the first entry. Index 8 is
// the ranking data entry, which the ranking test reaches with eight presses.
enum Entry : int32_t {
    IO_CHECK = 0,
    SCREEN_CHECK = 1,
    COLOR_CHECK = 2,
    ROM_CHECK = 3,
    SOUND = 4,
    GAME = 5,
    COIN = 6,
    BOOKKEEPING = 7,
    CLOCK = 9,
    FACTORY = 10,
};

// A snapshot of the latest test display: its lines, cursor, status and prompt flag.
testdisp::test::View view() {
    testdisp::test::View v;
    testdisp::test::latest(v);
    return v;
}

// Past the last line it gives "(no line)" with colour 0, so an expected pair never matches by
// accident and nothing reads out of range.
std::pair<std::string, uint32_t> line(const size_t i) {
    const testdisp::test::View v = view();
    return i < v.lines.size() ? std::make_pair(v.lines[i].text, v.lines[i].colour)
                              : std::make_pair(std::string("(no line)"), 0u);
}

// The line count and the sequence are both required, so another 13-line page inside a different
// chapter does not count as the menu.
bool menuShown() {
    return view().lines.size() == MENU_LINES &&
           CSequenceManager::getInstance()->getCurrentSequence() == MENU;
}

int32_t setting(const GameSetting s) {
    return CGameSettings::getInstance()->getValue(s);
}

// Boots on settings with the clock set (and the changes), then goes to the operator menu as
// TEST in the attract loop does.
void toMenu(OperatorRun& run, std::vector<std::pair<int32_t, int32_t>> changes = {}) {
    // Setting 32 is the clock-set flag. It is appended after the caller's changes and written into
    // testmode.dat before the boot reads it.
    changes.emplace_back(32, 1);
    run.writeFile("testmode.dat", zqtest::settingsPayload(changes));
    run.untilChapter(WARNING)
        .then("TEST",
              [] {
                  // Jumps from the warning chapter straight to the menu. setNextSequence alone
                  // only queues the change, and applyNextSequence carries it out.
                  CSequenceManager* const manager = CSequenceManager::getInstance();
                  manager->setNextSequence(MENU);
                  manager->applyNextSequence();
                  return true;
              })
        .untilChapter(MENU)
        .then("the main menu", menuShown);
}

// From the main menu's first entry: red down to the entry, green.
void open(OperatorRun& run, const int32_t entry, const size_t lines) {
    // Starts wherever the menu cursor is. A later open(run, 0, n) therefore reopens the entry the
    // cursor was left on. The page is recognised only by its line count.
    for (int32_t i = 0; i < entry; ++i) {
        run.press("red", zqtest::KEY_P1_RED);
    }
    run.press("green", zqtest::KEY_P1_GREEN)
        .then("page of " + std::to_string(lines) + " lines",
              [lines] { return view().lines.size() == lines; });
}

TEST(OperatorPages, GameOptionsWrapSaveAndApplyAtOnce) {
    // The process id keeps parallel runs from sharing the folder that carries the saved drives
    // into the second boot.
    const std::filesystem::path keep =
        std::filesystem::temp_directory_path() / ("dorvanex-opt-" + std::to_string(getpid()));
    {
        OperatorRun run;
        toMenu(run);
        open(run, GAME, 9);
        // Defaults show in green. Down from MEDIUM goes to EASY and then wraps to HARD, shown in
        // red, and two presses up return to MEDIUM.
        run.then("MEDIUM in green, TICKETS 3",
                 [] {
                     EXPECT_EQ(line(5), std::make_pair(std::string("MEDIUM"), GREEN));
                     EXPECT_EQ(line(6), std::make_pair(std::string("3"), GREEN));
                     return view().selected == 4;
                 })
            .press("red to DIFFICULTY", zqtest::KEY_P1_RED)
            .press("down", zqtest::KEY_P2_BLUE)
            .press("down", zqtest::KEY_P2_BLUE)
            .then("EASY down gives HARD",
                  [] { return line(5) == std::make_pair(std::string("HARD"), RED); })
            .press("up", zqtest::KEY_P2_RED)
            .press("up", zqtest::KEY_P2_RED)
            .then("back to MEDIUM",
                  [] { return line(5) == std::make_pair(std::string("MEDIUM"), GREEN); })
            .press("blue to EXIT", zqtest::KEY_P1_BLUE)
            .press("green", zqtest::KEY_P1_GREEN)
            .then("the menu at once, no prompt", menuShown);
        // The cursor is still on GAME OPTIONS after leaving it, so no red press is needed to
        // reopen it.
        open(run, 0, 9);
        // DIFFICULTY goes down one step to EASY (stored as 1). TICKETS goes 3 → 4 → 5 and then
        // wraps to 1, and one press down brings it back to 5.
        run.press("red to DIFFICULTY", zqtest::KEY_P1_RED)
            .press("down to EASY", zqtest::KEY_P2_BLUE)
            .press("red to TICKETS", zqtest::KEY_P1_RED)
            .press("up", zqtest::KEY_P2_RED)
            .press("up", zqtest::KEY_P2_RED)
            .press("up", zqtest::KEY_P2_RED)
            .then("tickets 5 wraps to 1 next",
                  [] { return line(6) == std::make_pair(std::string("1"), RED); })
            .press("down", zqtest::KEY_P2_BLUE)
            .press("red to FACTORY", zqtest::KEY_P1_RED)
            .press("red to SAVE AND EXIT", zqtest::KEY_P1_RED)
            .press("green", zqtest::KEY_P1_GREEN)
            .then("saved and applied",
                  [] {
                      // While the page still shows NOW SAVING, the settings are already stored and
                      // the game work already uses them.
                      EXPECT_EQ(view().status, CTestDisp::STATUS_SAVING);
                      EXPECT_EQ(setting(GameSetting::DIFFICULTY), 1);
                      EXPECT_EQ(setting(GameSetting::TICKETS), 5);
                      EXPECT_EQ(CGameWork::getInstance().getDifficulty(), 1);
                      EXPECT_EQ(CGameWork::getInstance().getTicketsPerCredit(), 5);
                      return true;
                  })
            .then("the menu after the outcome", menuShown);
        // run() plays the queued steps, and the test expects an empty string back.
        EXPECT_EQ(run.run(), "");
        // Keeps the run's stored files so a second boot can start from them.
        run.saveDrives(keep);
    }
    OperatorRun again;
    // The drives are loaded before the folder is removed, so the second boot sees only what the
    // first run saved.
    again.loadDrives(keep);
    std::filesystem::remove_all(keep);
    again.untilChapter(WARNING).then("the boot applied them", [] {
        EXPECT_EQ(CGameWork::getInstance().getDifficulty(), 1);
        EXPECT_EQ(CGameWork::getInstance().getTicketsPerCredit(), 5);
        return true;
    });
    EXPECT_EQ(again.run(), "");
}

// For rows 1, 2, 8, 9 and 32 of the coin table, the format picks COIN or COINS and CREDIT or
// CREDITS from the row's counts. The spacing keeps the two columns aligned, as in "COIN  " against
// "COINS ".
TEST(OperatorPages, CoinLineFormats) {
    struct Row {
        int32_t row;
        const char* format;
    };
    const Row rows[] = {
        {1, "%2d COIN  %2d CREDIT"},  {2, "%2d COIN  %2d CREDITS"}, {8, "%2d COINS %2d CREDIT"},
        {9, "%2d COINS %2d CREDITS"}, {32, "%2d COINS %2d CREDIT"},
    };
    for (const Row& r : rows) {
        const CCredit::CoinPair pair = CCredit::getCoinTableEntry(static_cast<uint32_t>(r.row));
        EXPECT_STREQ(CSceneTestCoinOption::coinFormat(pair.coins, pair.credits), r.format)
            << "row " << r.row;
    }
}

TEST(OperatorPages, CoinOptionsFreePlayWrapsAndTheNextBootsCredits) {
    const std::filesystem::path keep =
        std::filesystem::temp_directory_path() / ("dorvanex-coin-" + std::to_string(getpid()));
    {
        OperatorRun run;
        toMenu(run);
        open(run, COIN, 12);
        run.press("red to FREE PLAY", zqtest::KEY_P1_RED)
            .press("free play on", zqtest::KEY_P2_RED)
            .then("coin lines blank",
                  [] {
                      EXPECT_EQ(line(7), std::make_pair(std::string(" ON"), RED));
                      for (const size_t i : {1u, 2u, 3u, 8u, 9u, 10u}) {
                          EXPECT_EQ(line(i).first, "") << "line " << i;
                      }
                      return true;
                  })
            .press("red skips to FACTORY SETTINGS", zqtest::KEY_P1_RED)
            .then("on FACTORY", [] { return view().selected == 4; })
            .press("blue back to FREE PLAY", zqtest::KEY_P1_BLUE)
            .then("on FREE PLAY", [] { return view().selected == 0; })
            .press("free play off", zqtest::KEY_P2_BLUE)
            .press("red to COIN SLOT", zqtest::KEY_P1_RED);
        // Seven presses up from the default rate reach table row 8, which the format test shows as
        // two coins for one credit.
        for (int i = 0; i < 7; ++i) {
            run.press("rate up", zqtest::KEY_P2_RED);
        }
        run.then("row 8: two coins one credit",
                 [] { return line(8) == std::make_pair(std::string(" 2 COINS  1 CREDIT"), RED); })
            .press("red to START", zqtest::KEY_P1_RED)
            .press("down from 1 to 16", zqtest::KEY_P2_BLUE)
            .then("16 credits", [] { return line(9).first == "16 CREDITS TO START"; })
            .press("16 plus one", zqtest::KEY_P2_RED)
            .then(
                "gives 1",
                [] { return line(9) == std::make_pair(std::string(" 1 CREDIT  TO START"), GREEN); })
            .press("red", zqtest::KEY_P1_RED)
            .press("red", zqtest::KEY_P1_RED)
            .press("red to SAVE AND EXIT", zqtest::KEY_P1_RED)
            .press("green", zqtest::KEY_P1_GREEN)
            .then("saved and handed to the credit manager",
                  [] {
                      EXPECT_EQ(setting(GameSetting::COIN_RATE), 8);
                      // free starts at 9, so reading 0 proves the value was written and not just
                      // left as it was.
                      uint8_t row = 0, start = 0, cont = 0, s7 = 0, s9 = 0, free = 9;
                      CCredit::getCoinSettings(&row, &start, &cont, &s7, &s9, &free);
                      EXPECT_EQ(row, 8);
                      EXPECT_EQ(start, 1);
                      EXPECT_EQ(free, 0);
                      return true;
                  })
            .then("the menu", menuShown);
        EXPECT_EQ(run.run(), "");
        run.saveDrives(keep);
    }
    OperatorRun again;
    again.loadDrives(keep);
    std::filesystem::remove_all(keep);
    // The second boot loads row 8 into the credit manager before the title.
    again.untilChapter(WARNING)
        .then("row 8 applied",
              [] {
                  uint8_t row = 0, start = 0, cont = 0, s7 = 0, s9 = 0, free = 0;
                  CCredit::getCoinSettings(&row, &start, &cont, &s7, &s9, &free);
                  return row == 8;
              })
        .untilChapter(TITLE)
        .then("slot 1's blocker open",
              [] { return (zqp::hid::test::seen().coinControl[0] & 0x20) == 0; })
        .press("coin", KEY_COIN)
        .wait(10)
        .then("one coin is no credit yet", [] { return CCredit::getCredits() == 0; })
        .press("coin", KEY_COIN)
        .wait(10)
        .then("two coins make one credit", [] { return CCredit::getCredits() == 1; });
    EXPECT_EQ(again.run(), "");
}

TEST(OperatorPages, FactorySettingsAskTwiceAndKeepTheUnmarked) {
    // Marked settings changed, and unmarked ones (24..35 but the clock, 40..43) set.
    std::vector<std::pair<int32_t, int32_t>> changes = {{0, 7}, {4, 8}, {10, 3}, {16, 1}};
    for (int32_t n = 24; n <= 31; ++n) {
        changes.emplace_back(n, 100 + n);
    }
    for (int32_t n = 40; n <= 43; ++n) {
        changes.emplace_back(n, 100 + n);
    }
    OperatorRun run;
    toMenu(run, changes);
    uint32_t shownAt = 0;
    // Up from I/O CHECK: GAME MODE, then ALL FACTORY SETTINGS.
    run.press("blue", zqtest::KEY_P1_BLUE).press("blue", zqtest::KEY_P1_BLUE);
    open(run, 0, 17);
    // The page opens with NO chosen.
    run.then("NO chosen", [] { return line(4) == std::make_pair(std::string("NO"), RED); })
        .boardKeyNow("green on NO", zqtest::KEY_P1_GREEN, true)
        .then("NO MODIFICATION",
              [&] {
                  shownAt = run.frames();
                  return view().status == CTestDisp::STATUS_NO_MODIFICATION;
              })
        .boardKeyNow("release", zqtest::KEY_P1_GREEN, false)
        .then("the menu after two seconds", [&] {
            if (!menuShown()) {
                return false;
            }
            // NO MODIFICATION stays for at least 124 frames, about two seconds at the 62.5 frames
            // a second the lamp test measures, and nothing was written.
            EXPECT_GE(run.frames() - shownAt, 124u);
            EXPECT_EQ(setting(GameSetting::BGM_VOLUME), 7) << "nothing written";
            return true;
        });
    open(run, 0, 17);
    run.press("red to YES", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("SURE? with NO chosen",
              [] {
                  EXPECT_EQ(line(5).second, 0xFFFFFFFFu);
                  return line(7) == std::make_pair(std::string("NO"), RED);
              })
        .press("blue to YES", zqtest::KEY_P1_BLUE)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("reset at once",
              [] {
                  EXPECT_EQ(line(14).first, "NOW SAVING");
                  const CGameSettings& s = *CGameSettings::getInstance();
                  // Every setting flagged FACTORY_RESET is back at its default. The unmarked ones
                  // set above keep their values, and the clock stays set.
                  for (int32_t n = 0; n < CGameSettings::COUNT; ++n) {
                      const bool marked = (CGameSettings::ROWS[static_cast<size_t>(n)].flags &
                                           CGameSettings::FACTORY_RESET) != 0;
                      if (marked) {
                          EXPECT_EQ(s.getValue(n), s.getDefault(n)) << "setting " << n;
                      }
                  }
                  for (int32_t n : {24, 31, 40, 43}) {
                      EXPECT_EQ(s.getValue(n), 100 + n) << "kept " << n;
                  }
                  EXPECT_EQ(s.getValue(GameSetting::CLOCK_SET), 1);
                  // The reset also reaches the running sound level, the credit manager's coin row
                  // and the game's difficulty at once.
                  EXPECT_EQ(getBgmVolumeLevel(), s.getValue(GameSetting::BGM_VOLUME));
                  uint8_t row = 0, start = 0, cont = 0, s7 = 0, s9 = 0, free = 0;
                  CCredit::getCoinSettings(&row, &start, &cont, &s7, &s9, &free);
                  EXPECT_EQ(row, s.getValue(GameSetting::COIN_RATE));
                  EXPECT_EQ(CGameWork::getInstance().getDifficulty(),
                            s.getValue(GameSetting::DIFFICULTY));
                  return true;
              })
        .then("then the check line until green",
              [] { return line(13).first == "CHECK ALL ITEMS BEFORE OPERATION"; })
        .wait(60)
        .then("still there", [] { return view().lines.size() == 17; })
        .press("green", zqtest::KEY_P1_GREEN)
        .then("the menu", menuShown);
    EXPECT_EQ(run.run(), "");
}

TEST(OperatorPages, InputCheckFollowsTheCabinetAndItsCoinsNeverCount) {
    OperatorRun run;
    zqtest::Image ioMenu, input;
    toMenu(run);
    uint32_t onAt = 0;
    open(run, IO_CHECK, 4);
    // The two-frame waits before each picture let the page be drawn first.
    run.wait(2)
        .pictureNow(ioMenu)
        .press("green on INPUT CHECK", zqtest::KEY_P1_GREEN)
        .then("input check", [] { return view().lines.size() == 23; })
        .boardKeyNow("hold red", zqtest::KEY_P1_RED, true)
        .then("RED ON in red", [] { return line(1) == std::make_pair(std::string("ON"), RED); })
        .pictureNow(input)
        .boardKeyNow("release red", zqtest::KEY_P1_RED, false)
        .then("RED OFF", [] { return line(1) == std::make_pair(std::string("OFF"), GREEN); })
        .boardKeyNow("coin", KEY_COIN, true)
        .boardKeyNow("coin key up", KEY_COIN, false)
        .then("COIN MECH ON", [] { return line(17).first == "ON"; })
        .then("and OFF again", [] { return line(17).first == "OFF"; })
        .then("a 5 ms pulse of the coin switch",
              [] {
                  // Sets bit 0x01 of switch byte 3 for just 5 ms of board time, then lets the
                  // board settle, so even a pulse shorter than a frame is caught.
                  zqp::hid::test::setSwitches(3, 0x01, true);
                  zqp::hid::test::advance(5);
                  zqp::hid::test::setSwitches(3, 0x01, false);
                  zqtest::GameRun::boardSettle();
                  return true;
              })
        .then("shows ON",
              [&] {
                  onAt = run.frames();
                  return line(17) == std::make_pair(std::string("ON"), RED);
              })
        .then("for 0.3 s, then OFF",
              [&] {
                  if (line(17).first != "OFF") {
                      return false;
                  }
                  EXPECT_GE(run.frames() - onAt, 19u);
                  EXPECT_LE(run.frames() - onAt, 21u);
                  return true;
              })
        .boardKeyNow("P1 green alone", zqtest::KEY_P1_GREEN, true)
        .wait(10)
        .then("stays", [] { return view().lines.size() == 23; })
        .boardKeyNow("and P2 green", KEY_P2_GREEN, true)
        .then("the main menu, not the I/O menu", menuShown)
        .boardKeyNow("release", zqtest::KEY_P1_GREEN, false)
        .boardKeyNow("release", KEY_P2_GREEN, false)
        .wait(5)
        .then("no credit from the coin", [] { return CCredit::getCredits() == 0; });
    EXPECT_EQ(run.run(), "");
    EXPECT_TRUE(zqtest::matchesGolden(ioMenu, "dorvanex/operator/io_menu.png"));
    EXPECT_TRUE(zqtest::matchesGolden(input, "dorvanex/operator/input_check_red.png"));
}

// Whether the lamp task drives lamp i lit: full level and on at its LED node, or its bit of
// the board's output byte.
bool lampLit(const uint32_t lamp) {
    // Lamps on an LED node count as lit only when the wanted mode has their bit and the level is
    // full (255). Lamps on other nodes use their bit in the board's wanted output byte.
    const CSPLCTask& task = *getLampTask();
    const uint32_t node = CSPLCTask::lampNode(lamp);
    const uint32_t bit = CSPLCTask::lampBit(lamp);
    if (node < CSPLCTask::NR_LED_NODES) {
        return (task.getWantedMode(node) & (1u << bit)) != 0 && task.getValue(node, bit) == 255;
    }
    return (task.getWantedOutput() & (1u << bit)) != 0;
}

int32_t litLamps() {
    int32_t n = 0;
    for (uint32_t lamp = 0; lamp < CSPLCTask::NR_LAMPS; ++lamp) {
        n += lampLit(lamp) ? 1 : 0;
    }
    return n;
}

// ALL lights every lamp, and the page turns off the background's lamp animation.
TEST(OperatorPages, LampCheckLightsTheCabinet) {
    OperatorRun run;
    toMenu(run);
    uint32_t autoAt = 0;
    open(run, IO_CHECK, 4);
    run.press("red to LAMP CHECK", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("lamp check on ALL", [] { return view().lines.size() == 79; })
        .then("ALL lights the 35 lamps", [] { return litLamps() == 35; })
        .then("the background animation is off", [] { return !getBackGround().m_lampAnimation; })
        .press("red to AUTO", zqtest::KEY_P1_RED)
        .then("AUTO starts with lamp 0",
              [] {
                  return line(73) == std::make_pair(std::string("ON"), RED) && lampLit(0) &&
                         litLamps() == 1;
              })
        .then("lamp 1 alone",
              [&] {
                  autoAt = run.frames();
                  return lampLit(1) && litLamps() == 1;
              })
        .then("a second later lamp 2 alone",
              [&] {
                  if (!lampLit(2)) {
                      return false;
                  }
                  EXPECT_EQ(litLamps(), 1);
                  EXPECT_NEAR(static_cast<double>(run.frames() - autoAt), 62.5, 1.5);
                  return true;
              })
        .press("red to lamp 0", zqtest::KEY_P1_RED)
        .then("lamp 0 alone, ALL off",
              [] {
                  EXPECT_EQ(line(71), std::make_pair(std::string("OFF"), GREEN));
                  return lampLit(0) && litLamps() == 1;
              })
        .press("green", zqtest::KEY_P1_GREEN)
        .then("the menu", menuShown)
        .then("the background animation lights its lamps again",
              [] { return getBackGround().m_lampAnimation && lampLit(0) && !lampLit(29); });
    EXPECT_EQ(run.run(), "");
}

TEST(OperatorPages, ColourBarsAreExactAndTheScreenCheckShowsItsPicture) {
    struct Row {
        int32_t bar;
        uint32_t colour;
    };
    // A bar number is row × 32 + step. Row 0 is red, row 2 is green and row 6 is grey: step 16
    // gives 0x7F and step 31 gives 0xF7 in each lit channel.
    const Row rows[] = {{0, 0xFF000000u},
                        {16, 0xFF7F0000u},
                        {31, 0xFFF70000u},
                        {6 * 32 + 31, 0xFFF7F7F7u},
                        {2 * 32 + 16, 0xFF007F00u}};
    for (const Row& r : rows) {
        EXPECT_EQ(CSceneTestColorCheck::barColour(r.bar), r.colour) << "bar " << r.bar;
    }
    OperatorRun run;
    zqtest::Image screen, colour;
    toMenu(run);
    open(run, SCREEN_CHECK, 2);
    run.wait(2).pictureNow(screen).press("green", zqtest::KEY_P1_GREEN).then("the menu", menuShown);
    // The cursor stays on SCREEN CHECK, so one red reaches COLOR CHECK.
    open(run, 1, 11);
    run.wait(2).pictureNow(colour).press("green", zqtest::KEY_P1_GREEN).then("the menu", menuShown);
    EXPECT_EQ(run.run(), "");
    ASSERT_EQ(colour.width, 1024u);
    ASSERT_EQ(screen.width, 1024u);
    // The picture's border and centre cross are white.
    EXPECT_EQ(screen.at(0, 300) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(screen.at(512, 420) & 0xFFFFFFu, 0xFFFFFFu);
    // Bar centres: x = 180 + 24 s + 12, y = 120 + 70 r + 35.
    EXPECT_EQ(colour.at(192, 155) & 0xFFFFFFu, 0x000000u);
    // Step 16 on row 0: x = 180 + 384 + 12 = 576, y = 120 + 35 = 155.
    EXPECT_EQ(colour.at(180 + 24 * 16 + 12, 155) & 0xFFFFFFu, 0x7F0000u);
    EXPECT_EQ(colour.at(180 + 24 * 31 + 12, 120 + 70 * 6 + 35) & 0xFFFFFFu, 0xF7F7F7u);
    EXPECT_TRUE(zqtest::matchesGolden(screen, "dorvanex/operator/screen_check.png"));
    EXPECT_TRUE(zqtest::matchesGolden(colour, "dorvanex/operator/color_check.png"));
}

// The ROM check page over the data set the build generated, or a copy of it.
struct RomRun {
    // Names the row for SCOPED_TRACE.
    const char* name;
    // Before the run: a change to the data folder (a copy) or none.
    void (*damage)(const std::filesystem::path& data);
    // The step that ends the check: green at some moment, or nothing.
    bool abortAtHalf;
    // Green is pressed after every chunk has been read but before the verdict.
    bool abortAfterLastRead;
    const char* verdict;
    uint32_t colour;
};

// XORs bit 0x40 into byte 100 of the copy's screen-check picture, so the file's contents no longer
// match. The read and write positions are set separately with seekg and seekp.
void flipOneByte(const std::filesystem::path& data) {
    const std::filesystem::path file = data / "TestMenu" / "screen_check.png";
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(100);
    char c = 0;
    f.get(c);
    f.seekp(100);
    f.put(static_cast<char>(c ^ 0x40));
}

// The progress bar's inside on the 1024 x 768 page, and the percentage right of it.
constexpr uint32_t BAR_X = 250, BAR_Y = 300, BAR_W = 500, BAR_H = 40;
// The elapsed time's line.
constexpr uint32_t ELAPSED_X = 640, ELAPSED_Y = 205, ELAPSED_W = 120, ELAPSED_H = 30;

TEST(OperatorPages, RomCheckVerdicts) {
    const RomRun rows[] = {
        {"the generated data set", nullptr, false, false, "OK", GREEN},
        {"one flipped byte", flipOneByte, false, false, "BAD", RED},
        {"green at half way", nullptr, true, false, "ABORTED", RED},
        {"green after the last read, before the comparison", nullptr, false, true, "ABORTED", RED},
    };
    for (const RomRun& r : rows) {
        SCOPED_TRACE(r.name);
        // Every row uses the same copy path. It is removed before copying and again after the run.
        const std::filesystem::path copy =
            std::filesystem::temp_directory_path() / ("dorvanex-rom-" + std::to_string(getpid()));
        OperatorRun::Options options;
        // A larger frame budget than the default, for the time the check takes to read the data
        // set.
        options.maxFrames = 20000;
        if (r.damage != nullptr) {
            std::filesystem::remove_all(copy);
            std::filesystem::copy(OperatorRun::builtDataFolder(), copy,
                                  std::filesystem::copy_options::recursive);
            r.damage(copy);
            // Only rows that damage the data point the run at the copy. The others read the data
            // folder the build generated.
            options.dataFolder = copy.string();
        }
        OperatorRun run(OperatorRun::Board{}, options);
        zqtest::Image running, result;
        std::string percentShown;
        toMenu(run);
        open(run, ROM_CHECK, 7);
        run.then("running", [] { return line(3).first == "---"; })
            .then("a second on the calendar", [] { return line(6).first == "00:00:01"; })
            .pictureNow(running);
        if (r.abortAtHalf) {
            run.then("half way", [] { return std::atoi(line(4).first.c_str()) >= 50; })
                .press("green", zqtest::KEY_P1_GREEN);
        }
        if (r.abortAfterLastRead) {
            // The check has processed every chunk and still shows "---", so the held green lands
            // between the last read and the comparison.
            run.then("the last chunk read",
                     [] {
                         return romcheck::test::processed() == romcheck::test::total() &&
                                line(3).first == "---";
                     })
                .boardKeyNow("green", zqtest::KEY_P1_GREEN, true)
                .wait(2)
                .boardKeyNow("release", zqtest::KEY_P1_GREEN, false);
        }
        run.then("the verdict", [] { return line(3).first != "---"; })
            .wait(2)
            .pictureNow(result)
            .then("as expected",
                  [&r, &percentShown] {
                      percentShown = line(4).first;
                      EXPECT_EQ(line(3), std::make_pair(std::string(r.verdict), r.colour));
                      EXPECT_EQ(view().selected, 1) << "help: EXIT";
                      return true;
                  })
            .press("green", zqtest::KEY_P1_GREEN)
            .then("the menu", menuShown);
        EXPECT_EQ(run.run(), "");
        std::filesystem::remove_all(copy);
        ASSERT_EQ(result.width, 1024u);
        // Paints a rectangle opaque black in the result picture, so regions that vary from run to
        // run drop out of the golden comparison.
        const auto mask = [&result](const uint32_t x0, const uint32_t y0, const uint32_t x1,
                                    const uint32_t y1) {
            for (uint32_t y = y0; y < y1; ++y) {
                for (uint32_t x = x0; x < x1; ++x) {
                    result.at(x, y) = 0xFF000000u;
                }
            }
        };
        // The elapsed time follows the data set's size and the machine's load (its line is
        // checked while running): masked in the pictures.
        mask(ELAPSED_X, ELAPSED_Y, ELAPSED_X + ELAPSED_W, ELAPSED_Y + ELAPSED_H);
        // Only the row over the generated data set compares against the OK picture.
        if (r.damage == nullptr && !r.abortAtHalf && !r.abortAfterLastRead) {
            // The running picture's percentage follows the file worker's pace: it is checked
            // for its lines above, not compared by pixel.
            EXPECT_GT(running.width, 0u);
            // The OK verdict in green above the full bar at 100 %, the title and the help line.
            EXPECT_TRUE(zqtest::matchesGolden(result, "dorvanex/operator/rom_ok.png"));
        }
        if (r.damage != nullptr) {
            // Where the damaged file stops the check follows the data set's size, which grows
            // with the game: the bar's fill and the percentage must agree with each other, and
            // the page around them (masked) must match.
            const int32_t percent = std::atoi(percentShown.c_str());
            EXPECT_GT(percent, 0);
            EXPECT_LT(percent, 100);
            // The fill colour is sampled just inside the bar's left edge. The bar's end follows
            // the percentage: at 40 %, end = 250 + 500 × 40 / 100 = 450. The pixel at x 444 must
            // be the fill colour and the one at x 456 must not be.
            const uint32_t fill = result.at(BAR_X + 2, BAR_Y + 20);
            const uint32_t end = BAR_X + BAR_W * static_cast<uint32_t>(percent) / 100;
            EXPECT_EQ(result.at(end - 6, BAR_Y + 20), fill) << percent << "%";
            EXPECT_NE(result.at(end + 6, BAR_Y + 20), fill) << percent << "%";
            // The bar row is masked from the bar's left edge to the picture's right edge, which
            // covers the percentage as well.
            mask(BAR_X, BAR_Y, result.width, BAR_Y + BAR_H);
            EXPECT_TRUE(zqtest::matchesGolden(result, "dorvanex/operator/rom_bad.png"));
        }
    }
}

// Each frame's loudness of both channels, and how alike the channels are (1 in phase, -1
// inverted, 0 silent), rendered through the null sink.
struct Loudness {
    // The peak absolute sample of each channel, one pair per game frame.
    std::vector<std::pair<float, float>> frames;
    // The inter-channel correlation, one value per game frame.
    std::vector<float> correlation;
    void render() {
        constexpr uint32_t N = 256; // 16 ms at 16 kHz
        float out[2 * N] = {};
        // Without an audio device, or when rendering fails, a silent frame is still recorded, so
        // indices keep matching game frames.
        if (ZqSdSound::m_pXAudio == nullptr || !zqp::audioRender(ZqSdSound::m_pXAudio, out, N)) {
            frames.emplace_back(0.0f, 0.0f);
            correlation.push_back(0.0f);
            return;
        }
        float l = 0.0f;
        float r = 0.0f;
        double lr = 0.0;
        double energy = 0.0;
        for (uint32_t i = 0; i < N; ++i) {
            l = std::max(l, std::fabs(out[2 * i]));
            r = std::max(r, std::fabs(out[2 * i + 1]));
            // lr sums left × right, and energy is the mean of both channels' squares. Identical
            // channels give lr / energy = 1 and inverted ones give -1. Energy below 1e-6 reads as
            // 0.
            lr += static_cast<double>(out[2 * i]) * out[2 * i + 1];
            energy += 0.5 * (static_cast<double>(out[2 * i]) * out[2 * i] +
                             static_cast<double>(out[2 * i + 1]) * out[2 * i + 1]);
        }
        frames.emplace_back(l, r);
        correlation.push_back(energy > 1e-6 ? static_cast<float>(lr / energy) : 0.0f);
    }
};

// Runs of equal characters: "aab" gives {('a', 2), ('b', 1)}.
std::vector<std::pair<char, size_t>> runsOf(const std::string& pattern) {
    std::vector<std::pair<char, size_t>> runs;
    for (const char c : pattern) {
        if (runs.empty() || runs.back().first != c) {
            runs.emplace_back(c, 0);
        }
        ++runs.back().second;
    }
    return runs;
}

TEST(OperatorPages, SoundOptionsScaleAlternatesSidesAndLevelsFollow) {
    // At 16 kHz, each rendered block of 256 frames is 16 ms of sound. The rate is set back to 0
    // after the run.
    zqp::audioSetNullSinkRate(16000);
    Loudness loudness;
    size_t scaleFrom = 0;
    size_t scaleTo = 0;
    size_t phaseFrom = 0;
    size_t phaseTo = 0;
    // The phase line's text in each frame of the phase test: L(OUD), S(OFT) or blank.
    std::string phaseLine;
    {
        OperatorRun run;
        zqtest::Image bars;
        // Setting 3 is pre-set to 5. The attract level must return to 5 when the changes are
        // discarded.
        toMenu(run, {{3, 5}});
        open(run, SOUND, 14);
        // One audio block is rendered every game frame, so the index into loudness is a frame
        // count.
        run.everyFrame([&] { loudness.render(); });
        run.press("red to SOUND SCALE CHECK", zqtest::KEY_P1_RED)
            .then("scale",
                  [&] {
                      scaleFrom = loudness.frames.size();
                      return true;
                  })
            .wait(120)
            .then("two notes heard",
                  [&] {
                      scaleTo = loudness.frames.size();
                      return true;
                  })
            .press("red to SOUND PHASE CHECK", zqtest::KEY_P1_RED)
            .then("phase", [&] {
                phaseFrom = loudness.frames.size();
                return true;
            });
        // Three whole samples of 2.5 s and the start of a fourth.
        for (int i = 0; i < 480; ++i) {
            run.then("phase frame", [&] {
                const std::string text = line(9).first;
                phaseLine += text == "LOUD" ? 'L' : text == "SOFT" ? 'S' : ' ';
                return true;
            });
        }
        run.then("phase heard",
                 [&] {
                     phaseTo = loudness.frames.size();
                     return true;
                 })
            .press("red to BGM", zqtest::KEY_P1_RED);
        // Five presses down bring the BGM level to 15. The running level follows immediately,
        // before any save.
        for (int i = 0; i < 5; ++i) {
            run.press("down", zqtest::KEY_P2_BLUE);
        }
        run.then("level 15 and its bar",
                 [] { return line(10).first == "15" && getBgmVolumeLevel() == 15; })
            .wait(2)
            .pictureNow(bars)
            .press("red to SE", zqtest::KEY_P1_RED);
        // Twelve presses up leave the SE level at 30: it does not go past that value.
        for (int i = 0; i < 12; ++i) {
            run.press("up", zqtest::KEY_P2_RED);
        }
        run.then("SE stays 30", [] { return getSeVolumeLevel() == 30; })
            .press("red to ATTRACT", zqtest::KEY_P1_RED)
            .press("up", zqtest::KEY_P2_RED)
            .then("written at once", [] { return setting(GameSetting::ATTRACT_VOLUME) == 6; })
            .press("red", zqtest::KEY_P1_RED)
            .press("red", zqtest::KEY_P1_RED)
            .press("red to EXIT", zqtest::KEY_P1_RED)
            .press("green", zqtest::KEY_P1_GREEN)
            .then("the prompt", [] { return view().prompt; })
            .press("green on NO", zqtest::KEY_P1_GREEN)
            .then("the menu", menuShown)
            .then("nothing kept", [] {
                EXPECT_EQ(setting(GameSetting::ATTRACT_VOLUME), 5);
                EXPECT_EQ(getBgmVolumeLevel(), setting(GameSetting::BGM_VOLUME));
                EXPECT_EQ(getSeVolumeLevel(), setting(GameSetting::SE_VOLUME));
                return true;
            });
        EXPECT_EQ(run.run(), "");
        ASSERT_EQ(bars.width, 1024u);
        // The BGM bar: 175 pixels of green from x 318 on the row at y 155.
        EXPECT_EQ(bars.at(318 + 170, 161) & 0xFFFFFFu, 0x00FF00u);
        // Ten pixels further, at x 498, is past the bar's 175 pixels and is black.
        EXPECT_EQ(bars.at(318 + 180, 161) & 0xFFFFFFu, 0x000000u);
    }
    zqp::audioSetNullSinkRate(0);
    // Classify each frame of the scale: left only, right only, silent.
    constexpr float HEARD = 0.05f;
    constexpr float QUIET = 0.005f;
    std::string pattern;
    for (size_t i = scaleFrom; i < scaleTo && i < loudness.frames.size(); ++i) {
        const auto [l, r] = loudness.frames[i];
        pattern += l > HEARD && r < QUIET   ? 'L'
                   : r > HEARD && l < QUIET ? 'R'
                   : l < QUIET && r < QUIET ? '.'
                                            : '?';
    }
    // Runs of the same class: left note, a short silence, right note.
    std::string runs;
    // Keeps one character per run. The scale must show a left note, then silence, then a right
    // note.
    for (const char c : pattern) {
        if (runs.empty() || runs.back() != c) {
            runs += c;
        }
    }
    EXPECT_NE(runs.find("L.R"), std::string::npos) << pattern;
    // The silence runs from the first '.' after an L to the next R. It should last 6 ± 2 frames,
    // about 100 ms.
    const size_t gapStart = pattern.find("L.") + 1;
    const size_t gapEnd = pattern.find('R', gapStart);
    ASSERT_NE(gapEnd, std::string::npos) << pattern;
    EXPECT_NEAR(static_cast<double>(gapEnd - gapStart), 6.0, 2.0) << pattern;

    // The phase test: the in-phase sample (channels alike) and the inverted one take turns
    // every 2.5 s (156 frames), each followed by a short silence, and the line names the one
    // playing.
    std::string phase;
    for (size_t i = phaseFrom; i < phaseTo && i < loudness.correlation.size(); ++i) {
        const float c = loudness.correlation[i];
        // Classes: '+' in phase (above 0.9), '-' inverted (below -0.9), '.' exactly silent, '?'
        // anything else.
        phase += c > 0.9f ? '+' : c < -0.9f ? '-' : c == 0.0f ? '.' : '?';
    }
    const auto heard = runsOf(phase);
    std::string order;
    for (const auto& [c, n] : heard) {
        // Only runs of 100 frames or more count as a sample played. Each is at most 152 frames
        // long.
        if (c != '.' && n >= 100) {
            order += c;
            // A whole sample lasts 2.4 s (150 frames); the first and last may be cut.
            EXPECT_LE(n, 152u) << phase;
        }
    }
    // At least three whole samples, each the other one than the sample before.
    const auto alternates = [](const std::string& seen, const char a, const char b) {
        // True for at least three characters, all a or b, with no two in a row the same. For
        // example, "+-+" passes, while "+-" and "++-" fail.
        if (seen.size() < 3) {
            return false;
        }
        for (size_t i = 0; i < seen.size(); ++i) {
            if ((seen[i] != a && seen[i] != b) || (i > 0 && seen[i] == seen[i - 1])) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(alternates(order, '+', '-')) << phase;
    // Silent runs between two sounds, ignoring the first and last runs, last at most 9 frames.
    for (size_t i = 1; i + 1 < heard.size(); ++i) {
        if (heard[i].first == '.') {
            EXPECT_LE(heard[i].second, 9u) << "the silence between two samples: " << phase;
        }
    }
    const auto shown = runsOf(phaseLine);
    std::string lines;
    // Inner runs of the line's text last 156 ± 2 frames. The first and last runs are cut by the
    // recording window.
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].first != ' ') {
            lines += shown[i].first;
            // Whole periods of the line (not the first or last) last 2.5 s.
            if (i > 0 && i + 1 < shown.size()) {
                EXPECT_NEAR(static_cast<double>(shown[i].second), 156.0, 2.0) << phaseLine;
            }
        }
    }
    EXPECT_TRUE(alternates(lines, 'L', 'S')) << phaseLine;
}

TEST(OperatorPages, RankingEntryTextKeepsItsBounds) {
    // Twelve letters with no terminating zero. The expected text shows only eight, so entryText
    // must stop there.
    const char full[12] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'};
    struct Row {
        const char* name;
        int32_t character;
        float value;
        const char* text;
    };
    const Row rows[] = {
        {"BOB", 3, 1.5f, " BOB     Jamaica     01.500000"},
        {full, 9, 12.25f, " ABCDEFGH     Italian     12.250000"},
        {"X", 10, 0.0f, " X     ?     00.000000"},
        {"X", -1, 0.0f, " X     ?     00.000000"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CSceneTestRankingData::entryText(r.name, r.character, r.value), r.text);
    }
}

// The page of a menu entry while the menu's chapter runs.
template <class Page> const Page* pageOf(const int32_t entry) {
    // Gives null when the current task is not an option scene or when the entry's page is not of
    // type Page.
    const auto* const chapter =
        dynamic_cast<const COptionScene*>(CSequenceManager::getInstance()->getCurrentTask());
    return chapter == nullptr ? nullptr
                              : dynamic_cast<const Page*>(chapter->getMenu().getPage(entry));
}

const CSceneTestRankingData* rankingPage() {
    return pageOf<CSceneTestRankingData>(CSceneTestmenu::ENTRY_RANKING_DATA);
}

std::pair<std::string, uint32_t> listLine(const size_t i) {
    const CSceneTestRankingData* const page = rankingPage();
    // Without the page or its list display, it returns "(no list)" with colour 0.
    if (page == nullptr || page->getListDisplay() == nullptr) {
        return {"(no list)", 0};
    }
    const testdisp::test::View v = testdisp::test::viewOf(*page->getListDisplay());
    return {v.lines[i].text, v.lines[i].colour};
}

// Reads event 0's stored table. Only the test's planted marker makes the first entry's played
// count 1.
bool storedFirstPlayed() {
    RankingEntry top[RANKING_BOARD_ROWS] = {};
    return getLocalRankingTable(0, top, 0) && top[0].played == 1;
}

TEST(OperatorPages, RankingDataPagesAndClearsOnlyWhenSaved) {
    // Every event's table is reset to defaults, then event 0's first entry is marked played. All
    // of it is encoded into ranking.dat before the boot.
    static RankingEntry tables[RANKING_EVENTS][RANKING_TABLE_SIZE];
    for (uint32_t e = 0; e < RANKING_EVENTS; ++e) {
        resetRankingTable(tables[e], e);
    }
    tables[0][0].played = 1;
    std::vector<uint8_t> payload(RANKING_PAYLOAD_SIZE);
    encodeRankingTables(&tables[0][0], payload.data());
    OperatorRun run;
    zqtest::Image list;
    zqtest::Image askNo;
    zqtest::Image askYes;
    run.writeFile("ranking.dat", payload);
    toMenu(run);
    // Goes through the clear dialog: NO is chosen first, then red moves to YES, green asks SURE?,
    // and blue then green confirm. Only the screen is cleared at this point, and the list's first
    // line turns green.
    const auto clear = [&run](zqtest::Image* const no, zqtest::Image* const yes) {
        run.press("red to CLEAR ALL DATA", zqtest::KEY_P1_RED)
            .press("green", zqtest::KEY_P1_GREEN)
            .then("the dialog", [] { return view().lines.size() == 10; });
        if (no != nullptr) {
            run.wait(2).pictureNow(*no);
        }
        run.press("red to YES", zqtest::KEY_P1_RED);
        if (yes != nullptr) {
            run.wait(2).pictureNow(*yes);
        }
        run.press("green", zqtest::KEY_P1_GREEN)
            .press("blue to YES", zqtest::KEY_P1_BLUE)
            .press("green", zqtest::KEY_P1_GREEN)
            .then("cleared on screen",
                  [] { return rankingPage()->isCleared() && listLine(0).second == GREEN; });
    };
    // Eight red presses reach the ranking data entry.
    for (int32_t i = 0; i < 8; ++i) {
        run.press("red", zqtest::KEY_P1_RED);
    }
    run.press("green", zqtest::KEY_P1_GREEN)
        .then("event 1's top ten",
              [] {
                  // The planted played entry shows in red, and a default entry in green.
                  EXPECT_EQ(listLine(0).second, RED) << "played";
                  EXPECT_EQ(listLine(1).second, GREEN) << "default";
                  EXPECT_NE(listLine(9).first, "");
                  return rankingPage() != nullptr && listLine(0).first != "(no list)";
              })
        .wait(2)
        .pictureNow(list)
        .press("P2 blue: back from event 1", zqtest::KEY_P2_BLUE)
        .then("event 10", [] { return rankingPage()->getEvent() == 9; })
        .press("P2 red: forward from event 10", zqtest::KEY_P2_RED)
        .then("event 1 again", [] {
            const testdisp::test::View v = testdisp::test::viewOf(*rankingPage()->getMenuDisplay());
            EXPECT_EQ(v.lines[6].text, "/10");
            return v.lines[5].text == "1";
        });
    clear(&askNo, &askYes);
    // Leaving by EXIT after a clear asks to save. NO shows NO MODIFICATION and leaves the stored
    // tables untouched.
    run.press("red to SAVE AND EXIT", zqtest::KEY_P1_RED)
        .press("red to EXIT", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("the prompt",
              [] {
                  return rankingPage()->getMenuDisplay() != nullptr &&
                         testdisp::test::viewOf(*rankingPage()->getMenuDisplay()).prompt;
              })
        .press("green on NO", zqtest::KEY_P1_GREEN)
        .then("NO MODIFICATION",
              [] {
                  return testdisp::test::viewOf(*rankingPage()->getMenuDisplay()).status ==
                         CTestDisp::STATUS_NO_MODIFICATION;
              })
        .then("the menu", menuShown)
        .then("nothing written", storedFirstPlayed);
    // The cursor is still on the ranking entry.
    open(run, 0, 9);
    clear(nullptr, nullptr);
    // SAVE AND EXIT stores the cleared tables, so the planted played marker is gone.
    run.press("red to SAVE AND EXIT", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("the menu", menuShown)
        .then("the default tables", [] { return !storedFirstPlayed(); });
    EXPECT_EQ(run.run(), "");
    EXPECT_TRUE(zqtest::matchesGolden(list, "dorvanex/operator/ranking_event1.png"));
    // The question whole on its line, YES and NO after it either side of the slash, NO in red.
    EXPECT_TRUE(zqtest::matchesGolden(askNo, "dorvanex/operator/clear_ask_no.png"));
    // The same question with YES in red and NO in white.
    EXPECT_TRUE(zqtest::matchesGolden(askYes, "dorvanex/operator/clear_ask_yes.png"));
}

const CSceneTestBookkeeping* bookkeepingPage() {
    return pageOf<CSceneTestBookkeeping>(CSceneTestmenu::ENTRY_BOOKKEEPING);
}

// The first value on screen 0, right-aligned in nine characters, such as "        0" or "
// 12".
std::string todaysCoins() {
    return CSceneTestBookkeeping::screenValues(0)[0].text;
}

TEST(OperatorPages, BookkeepingSwitchesOnOnlyWithTheClockAndClearsAfterTwoYeses) {
    OperatorRun run;
    zqtest::Image coins;
    // The operator clock an hour ahead: the bookkeeping clock follows it once switched on.
    toMenu(run, {{static_cast<int32_t>(GameSetting::CLOCK_OFFSET_LOW), 3600000}});
    run.then("the clock never set", [] {
        // Clears the clock-set flag that toMenu saved, so the page sees a clock never set.
        CGameSettings::getInstance()->setValue(GameSetting::CLOCK_SET, 0);
        return true;
    });
    open(run, BOOKKEEPING, 8);
    run.press("green on BOOKKEEPING", zqtest::KEY_P1_GREEN)
        .then("the clock warning, still OFF",
              [] {
                  EXPECT_EQ(line(5), std::make_pair(std::string("OFF"), GREEN));
                  EXPECT_EQ(line(7).second, RED);
                  return line(6) == std::make_pair(std::string("FIRST,SET THE CLOCK"), RED);
              })
        .wait(235)
        .then("warned for four seconds",
              [] {
                  EXPECT_EQ(line(6).second, RED);
                  return true;
              })
        .wait(20)
        .then("the warning gone",
              [] {
                  EXPECT_EQ(line(6).first, "");
                  CGameSettings::getInstance()->setValue(GameSetting::CLOCK_SET, 1);
                  // Counted before the switch: the switch-on clears it.
                  bookkeepingAddCoin(7);
                  return true;
              })
        .press("P2 blue switches on", zqtest::KEY_P2_BLUE)
        .then("ON in red", [] { return line(5) == std::make_pair(std::string("ON"), RED); })
        .press("red", zqtest::KEY_P1_RED)
        .press("red to SAVE AND EXIT", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("NOW SAVING", [] { return view().status == CTestDisp::STATUS_SAVING; })
        .wait(100)
        .then("not saved before two seconds",
              [] {
                  EXPECT_EQ(setting(GameSetting::BOOKKEEPING), 0);
                  return true;
              })
        .then("screen 0 opens", [] { return bookkeepingPage()->isStatisticsShown(); })
        .then("saved, the store cleared and on the operator's clock",
              [] {
                  EXPECT_EQ(setting(GameSetting::BOOKKEEPING), 1);
                  EXPECT_EQ(todaysCoins(), "        0");
                  EXPECT_EQ(bookkeepingNow() - zqp::calendarSeconds(), 3600);
                  // Twelve coins, which the cancelled clears below must keep.
                  bookkeepingAddCoin(12);
                  return true;
              })
        .press("blue from screen 0", zqtest::KEY_P1_BLUE)
        .then("screen 23", [] { return line(2).first == "RANK DISTRIBUTION"; })
        .press("red from screen 23", zqtest::KEY_P1_RED)
        .then("screen 0", [] { return line(2).first == "COIN DATA OF LAST 7 DAYS"; })
        .wait(2)
        .pictureNow(coins)
        .press("P2 green: the menu", KEY_P2_GREEN)
        .then("the menu", [] { return view().lines.size() == 8; })
        .press("red to CLEAR ALL DATA", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("the dialog", [] { return view().lines.size() == 10; })
        .press("green on NO", zqtest::KEY_P1_GREEN)
        .then("NOT CLEARED", [] { return line(9).first == "NOT CLEARED"; })
        .wait(60)
        .then("for two seconds", [] { return line(9).first == "NOT CLEARED"; })
        .then("the menu on CLEAR ALL DATA",
              [] { return view().lines.size() == 8 && view().selected == 1; })
        .then("nothing cleared", [] { return todaysCoins() == "       12"; })
        .press("green", zqtest::KEY_P1_GREEN)
        .press("red to YES", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("SURE?", [] { return line(6).first == "SURE?          /"; })
        .press("green on NO", zqtest::KEY_P1_GREEN)
        .then("NOT CLEARED",
              [] { return line(9) == std::make_pair(std::string("NOT CLEARED"), 0xFFFFFFFFu); })
        .then("the menu again", [] { return view().lines.size() == 8; })
        .then("still not cleared", [] { return todaysCoins() == "       12"; })
        .press("green", zqtest::KEY_P1_GREEN)
        .press("red to YES", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .press("blue to YES", zqtest::KEY_P1_BLUE)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("NOW ERASING",
              [] { return line(9) == std::make_pair(std::string("NOW ERASING"), RED); })
        .then("the menu after", [] { return view().lines.size() == 8; })
        .then("cleared", [] { return todaysCoins() == "        0"; })
        .press("blue", zqtest::KEY_P1_BLUE)
        .press("blue to EXIT", zqtest::KEY_P1_BLUE)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("with bookkeeping on, back to the statistics",
              [] { return bookkeepingPage()->isStatisticsShown(); })
        .press("green", zqtest::KEY_P1_GREEN)
        .then("the main menu", menuShown);
    EXPECT_EQ(run.run(), "");
    EXPECT_TRUE(zqtest::matchesGolden(coins, "dorvanex/operator/bookkeeping_coins.png"));
}

// The menu reached from the self-check (not from the attract demo) also starts the next
// attract loop with the rotation's first demo, the 110 m hurdles.
TEST(OperatorPages, TheMenuStartsTheDemoRotationAgain) {
    OperatorRun run;
    run.writeFile("testmode.dat", zqtest::settingsPayload(OperatorRun::clockSet()));
    run.untilChapter(WARNING)
        .then("two demos played, then the menu as the self-check opens it",
              [] {
                  // Two taken demos move the rotation on. Entering the menu through changeSequence
                  // must start it again from demo 1.
                  CGameWork::getInstance().takeDemoEvent();
                  CGameWork::getInstance().takeDemoEvent();
                  return CSequenceManager::getInstance()->changeSequence(MENU);
              })
        .then("the main menu", menuShown)
        .then("the first demo next", [] { return CGameWork::getInstance().takeDemoEvent() == 1u; });
    EXPECT_EQ(run.run(), "");
}

// A clock saved three hours ahead reaches the bookkeeping at once: the next coin is booked in
// the hour of the new clock, not at the next power-on.
TEST(OperatorPages, TheSavedClockIsTheBookkeepingsAtOnce) {
    OperatorRun run;
    // A bookkeeping store is written before the boot, with bookkeeping switched on through the
    // settings.
    run.writeFile(bookkeeping::FILE_NAME, zqtest::bookkeepingPayload());
    toMenu(run, {{static_cast<int32_t>(GameSetting::BOOKKEEPING), 1}});
    open(run, CLOCK, 10);
    run.press("red to the hour", zqtest::KEY_P1_RED);
    for (int32_t i = 0; i < 3; ++i) {
        // Three P2 blues move the hour on by three, an offset of 10,800,000 ms once saved.
        run.press("P2 blue: an hour on", zqtest::KEY_P2_BLUE);
    }
    // With the clock set the cursor wraps through EXIT: up twice to SAVE AND EXIT.
    run.press("blue to EXIT", zqtest::KEY_P1_BLUE)
        .press("blue to SAVE AND EXIT", zqtest::KEY_P1_BLUE)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("saved", [] { return CGameSettings::getInstance()->getClockOffset() == 10800000; })
        .then("a coin in the new clock's hour", [] {
            EXPECT_EQ(bookkeepingNow() - zqp::calendarSeconds(), 10800);
            bookkeepingAddCoin(1);
            int32_t fields[9] = {};
            // Breaks the new clock's time into fields. Field 2 selects the hour's cell on screen
            // 3, which must hold the one coin just booked.
            EXPECT_TRUE(bookkeeping::breakDown(zqp::calendarSeconds() + 10800, fields));
            const std::vector<CSceneTestBookkeeping::Value> hours =
                CSceneTestBookkeeping::screenValues(3);
            EXPECT_EQ(hours.at(static_cast<size_t>(fields[2])).text, "   1");
            return true;
        });
    EXPECT_EQ(run.run(), "");
}

// A busy week's statistics (the store zqopdata --filled writes): the play times and the
// success rates as the operator pages to them, each screen drawn in full.
TEST(OperatorPages, BookkeepingScreensOverABusyWeek) {
    // The filled store is built for the run's calendar start, in seconds, and must be exactly the
    // bookkeeping payload size.
    const std::vector<uint8_t> store =
        opdata_fill::filledBookkeepingPayload(zqtest::GameEnvironment::CALENDAR_START_MS / 1000);
    ASSERT_EQ(store.size(), bookkeeping::PAYLOAD_SIZE);
    OperatorRun run;
    zqtest::Image times;
    zqtest::Image rates;
    run.writeFile(bookkeeping::FILE_NAME, store);
    toMenu(run, {{static_cast<int32_t>(GameSetting::BOOKKEEPING), 1}});
    // BOOKKEEPING is entry 7, so seven red presses reach it.
    for (int32_t i = 0; i < BOOKKEEPING; ++i) {
        run.press("red", zqtest::KEY_P1_RED);
    }
    run.press("green", zqtest::KEY_P1_GREEN)
        .then("screen 0 with the week's coins",
              [] {
                  const CSceneTestBookkeeping* const page = bookkeepingPage();
                  return page != nullptr && page->isStatisticsShown() &&
                         line(2).first == "COIN DATA OF LAST 7 DAYS";
              })
        .then("coins today", [] {
            // Today's coins must be neither absent nor 0 in the filled week.
            EXPECT_NE(todaysCoins(), "        -");
            EXPECT_NE(todaysCoins(), "        0");
            return true;
        });
    int32_t shown = 0;
    // shown is shared between calls, so the second call presses red only from screen 6 to 21,
    // fifteen times. Every value on the reached screen must be present.
    const auto toScreen = [&run, &shown](const int32_t screen, zqtest::Image& picture) {
        for (; shown < screen; ++shown) {
            run.press("red", zqtest::KEY_P1_RED);
        }
        run.then("screen " + std::to_string(screen),
                 [screen] { return bookkeepingPage()->getScreen() == screen; })
            .then("every value filled",
                  [screen] {
                      for (const CSceneTestBookkeeping::Value& v :
                           CSceneTestBookkeeping::screenValues(screen)) {
                          EXPECT_TRUE(v.present) << "screen " << screen << ": " << v.text;
                      }
                      return true;
                  })
            .wait(2)
            .pictureNow(picture);
    };
    toScreen(6, times);
    toScreen(21, rates);
    EXPECT_EQ(run.run(), "");
    EXPECT_TRUE(zqtest::matchesGolden(times, "dorvanex/operator/bookkeeping_times.png"));
    EXPECT_TRUE(zqtest::matchesGolden(rates, "dorvanex/operator/bookkeeping_rates.png"));
}

bool fakeNetworkConfig(ZqNetworkConfig& out) {
    out.address = "10.1.2.3";
    out.mask = "255.255.255.0";
    out.gateway = "10.1.2.1";
    out.hostName = "cabinet-7";
    out.dns1 = "10.1.2.53";
    out.dns2 = "0.0.0.0";
    out.dhcpServer = "0.0.0.0";
    out.mac = "02:00:5E:10:20:30";
    return true;
}

// A ranking client whose server answers as the test says, each check done at once.
class FakeRankingClient : public CRankingClient {
public:
    // Shared by every instance, so it is set at the start of each test that relies on it.
    static inline bool online = false;
    uint32_t init() override { return 0; }
    void quit() override {}
    bool setTimeout(uint32_t) override { return true; }
    void requestConnectionCheck() override { m_done = true; }
    bool isConnectionCheckDone() const override { return m_done; }
    bool isOnline() const override { return online; }
    int32_t getLastUploadStatus() const override { return 0; }
    bool getRequestResult(bool*) const override { return false; }
    void requestNameCheck(const char*) override {}
    bool isNameAccepted() const override { return false; }
    void requestUpload(const RankingEntry*, int32_t*) override {}
    void setActive(bool) override {}
    bool getNetRankingTable(uint32_t, RankingEntry*, uint32_t) const override { return false; }

private:
    bool m_done = false;
};

std::unique_ptr<CRankingClient> makeFakeClient() {
    return std::make_unique<FakeRankingClient>();
}

// The options page has no menu entry: the tests open it as the menu's child.
bool openOptions(CSceneTestNetworkOptions& page) {
    // Adds the page as a child task of the menu with the scene's update priority. Returning true
    // lets a step finish within one frame.
    auto* const chapter =
        dynamic_cast<COptionScene*>(CSequenceManager::getInstance()->getCurrentTask());
    chapter->getMenu().addChildTask(&page, CTMScene::UPDATE_PRIORITY);
    return true;
}

TEST(OperatorPages, NetworkOptionsCheckAndTheSwitchPostsError28) {
    // The fake client starts offline. The configuration reader is replaced until the end of the
    // test.
    FakeRankingClient::online = false;
    setNetworkConfigReader(fakeNetworkConfig);
    CSceneTestNetworkOptions page;
    OperatorRun run;
    zqtest::Image check;
    toMenu(run);
    run.then("a ranking client that answers as told",
             [] {
                 // Replaces the ranking store with one built on the fake client, then reloads the
                 // ranking data.
                 releaseRankingStore();
                 createRankingStore(nullptr, makeFakeClient);
                 loadRankingData();
                 return true;
             })
        .then("the options as the menu's child", [&page] { return openOptions(page); })
        .then("the options", [] { return view().lines.size() == 8; })
        .then("ranking off: no NETWORK CHECK",
              [] { return line(1).first.empty() && line(5).first == "OFF"; })
        .press("red from EXIT", zqtest::KEY_P1_RED)
        .press("red skips NETWORK CHECK", zqtest::KEY_P1_RED)
        .then("on FACTORY SETTINGS", [] { return view().selected == 2; })
        .press("blue skips it back", zqtest::KEY_P1_BLUE)
        .then("on INTERNET RANKING", [] { return view().selected == 0; })
        .press("switch on", zqtest::KEY_P2_RED)
        .then("ON in red and NETWORK CHECK",
              [] {
                  return line(5) == std::make_pair(std::string("ON"), RED) &&
                         line(1).first == "NETWORK CHECK";
              })
        .press("red to NETWORK CHECK", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("the check page", [] { return view().lines.size() == 25; })
        .then("the first check done",
              [&page] {
                  return page.getCheckPage() != nullptr && page.getCheckPage()->getAttempts() >= 1;
              })
        .then("no answer",
              [] {
                  EXPECT_EQ(line(10), std::make_pair(std::string("NOT CONNECTED"), RED));
                  // Connected checks over attempts, with the percentage: 0 of 1 gives "0/1(  0%)".
                  EXPECT_EQ(line(11).first, "0/1(  0%)");
                  EXPECT_EQ(line(20), std::make_pair(std::string("SERVER"), RED));
                  EXPECT_EQ(line(12).first, "10.1.2.3");
                  EXPECT_EQ(line(15).first, "cabinet-7");
                  EXPECT_EQ(line(18).first, "0.0.0.0");
                  EXPECT_EQ(line(19).first, "02:00:5E:10:20:30");
                  // While the check page runs, the ranking time-out is the page's own. Leaving the
                  // page restores the earlier one.
                  EXPECT_EQ(getRankingTimeout(), CSceneTestNetworkCheck::CHECK_TIMEOUT_MS);
                  return true;
              })
        .wait(2)
        .pictureNow(check)
        .then("the server answers",
              [] {
                  FakeRankingClient::online = true;
                  return true;
              })
        .then("CONNECTED and the configuration read again",
              [&page] {
                  // A connection rereads the configuration, so it has been read twice.
                  return line(10) == std::make_pair(std::string("CONNECTED"), GREEN) &&
                         line(20).second == GREEN && page.getCheckPage()->getConfigReads() == 2;
              })
        .wait(130)
        .then("at most one check a second",
              [&page] {
                  const int32_t attempts = page.getCheckPage()->getAttempts();
                  EXPECT_GE(attempts, 3);
                  EXPECT_LE(attempts, 4);
                  return true;
              })
        .press("green", zqtest::KEY_P1_GREEN)
        .then("the options again", [] { return view().lines.size() == 8; })
        .then("the earlier time-out back",
              [] { return getRankingTimeout() != CSceneTestNetworkCheck::CHECK_TIMEOUT_MS; })
        .press("red", zqtest::KEY_P1_RED)
        .press("red to SAVE AND EXIT", zqtest::KEY_P1_RED)
        .press("green", zqtest::KEY_P1_GREEN)
        .then("saved", [] { return setting(GameSetting::NETWORK_RANKING) == 1; })
        .then("error 28 pending once the page ended",
              [&page] { return page.getStatus() == -1 && hasOperatorError() == -1; });
    EXPECT_EQ(run.run(), "");
    setNetworkConfigReader(nullptr);
    EXPECT_TRUE(zqtest::matchesGolden(check, "dorvanex/operator/network_check.png"));
}

// The check page over the real ranking client against the local HTTPS ranking server, up and
// then down.
TEST(OperatorPages, NetworkCheckAgainstTheRankingServer) {
    setNetworkConfigReader(fakeNetworkConfig);
    // Each pass starts the server on an emptied state folder.
    const std::filesystem::path state = processTempPath("dorvanex_network_check_server");
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "server up" : "server down");
        std::filesystem::remove_all(state);
        const std::unique_ptr<rankserver::RankServer> server =
            zqtest::front_end::startRankServer(up, state.string());
        CSceneTestNetworkOptions page;
        OperatorRun run;
        toMenu(run, {{static_cast<int32_t>(GameSetting::NETWORK_RANKING), 1}});
        run.then("the options as the menu's child", [&page] { return openOptions(page); })
            .then("the options", [] { return view().lines.size() == 8; })
            .press("red from EXIT", zqtest::KEY_P1_RED)
            .press("red to NETWORK CHECK", zqtest::KEY_P1_RED)
            .press("green", zqtest::KEY_P1_GREEN)
            .then("the check page", [] { return view().lines.size() == 25; })
            .then("the server's answer",
                  [&page, up] {
                      // The check's bound is on the real clock, as the server's answer is:
                      // frames are paced to it so that the run's frame budget never runs out
                      // first on a loaded machine.
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      const CSceneTestNetworkCheck* const check = page.getCheckPage();
                      if (check == nullptr || check->getAttempts() < 1) {
                          return false;
                      }
                      return up ? line(10) == std::make_pair(std::string("CONNECTED"), GREEN)
                                : line(10) == std::make_pair(std::string("NOT CONNECTED"), RED) &&
                                      line(11).first == "0/1(  0%)";
                  })
            .press("green", zqtest::KEY_P1_GREEN)
            .then("the options again", [] { return view().lines.size() == 8; });
        EXPECT_EQ(run.run(), "");
        // The server may be null. Only a running server's received requests are checked.
        if (server) {
            EXPECT_FALSE(server->requests().empty());
        }
    }
    // Clears these three environment variables after both passes, so later tests in the process
    // start without them.
    for (const char* v : {"DORVANEX_CERT_DIR", "DORVANEX_CA_FILE", "DORVANEX_RANKING_SERVER"}) {
        ::unsetenv(v);
    }
    std::filesystem::remove_all(state);
    setNetworkConfigReader(nullptr);
}

} // namespace
