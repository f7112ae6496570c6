// The cabinet as the operator meets it, the whole game run headless on the simulated board:
// power-on, the boot's device checks, the self-check's error screens and their answers, the
// operator menu and its clock page, the backup re-initialisation, and the faults in a table.
#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/CChapterBoot.h"
#include "dorvanex/operator/CChapterSelfCheck.h"
#include "dorvanex/operator/CErrorFrame.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/CTestDisp_test.h"
#include "dorvanex/scene/CResourceManager.h"
#include "tests/support/GameRunOperator.h"
#include "zq/platform/hid/hid_test.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using zqtest::OperatorRun;

// Runs the whole cabinet headless through an OperatorRun script and checks what the operator would
// see and what the game keeps. Steps are chained with then, press, wait, untilChapter and
// pictureNow, and run() plays them all and returns an empty string when none failed. The helpers
// read the current chapter and task from CSequenceManager, the latest test-display View, and
// CGameSettings values by index. The first run saves its drives to a temporary directory, and the
// second run loads them and must reach the warning chapter with no error. These constants are the
// chapter numbers that getCurrentSequence reports.
constexpr int32_t WARNING = 2;
constexpr int32_t TITLE = 3;
constexpr int32_t DEMO = 4;
constexpr int32_t MENU = 40;
constexpr int32_t BOOT = 41;
constexpr int32_t SELF_CHECK = 42;

int32_t chapter() {
    return CSequenceManager::getInstance()->getCurrentSequence();
}

// dynamic_cast gives nullptr whenever the current task is not a T, so boot() and selfCheck() are
// null outside their chapters and callers must check.
template <class T> T* current() {
    return dynamic_cast<T*>(CSequenceManager::getInstance()->getCurrentTask());
}

CChapterBoot* boot() {
    return current<CChapterBoot>();
}

CChapterSelfCheck* selfCheck() {
    return current<CChapterSelfCheck>();
}

// True once both LED nodes hold the output masks the lamp task wants, and these light lamps.
bool ledNodesShowTheWantedLamps() {
    const CSPLCTask* const task = getLampTask();
    if (task == nullptr) {
        return false;
    }
    // Exactly nodes 0 and 1 are checked; a node fails if it cannot be read, lights nothing (mask
    // 0), or differs from the lamp task's wanted mode for that index.
    for (uint32_t n = 0; n < 2; ++n) {
        zqp::hid::test::LedNode node;
        if (!zqp::hid::test::ledNode(n, node) || node.mask == 0 ||
            node.mask != task->getWantedMode(n)) {
            return false;
        }
    }
    return true;
}

// The error the self-check shows (its row), -1 while none.
int32_t shownError() {
    const CChapterSelfCheck* const check = selfCheck();
    // -1 covers both cases: the current task is not the self-check, or the self-check has no error
    // frame yet.
    return check != nullptr && check->getFrame() != nullptr ? check->getErrorIndex() : -1;
}

testdisp::test::View view() {
    testdisp::test::View v;
    testdisp::test::latest(v);
    return v;
}

// What the boot screen shows for a device line (3 I/O, 4 lamp).
std::pair<std::string, uint32_t> bootLine(const int32_t line) {
    const testdisp::test::View v = view();
    // A line past the end gives empty text and colour 0, so a comparison fails instead of reading
    // out of range.
    if (line >= static_cast<int32_t>(v.lines.size())) {
        return {"", 0};
    }
    return {v.lines[static_cast<size_t>(line)].text, v.lines[static_cast<size_t>(line)].colour};
}

int32_t setting(const int32_t n) {
    return CGameSettings::getInstance()->getValue(n);
}

// The steps that wait for an error on screen and press a key at it.
void expectError(OperatorRun& run, const int32_t row) {
    // The predicate is true only while the self-check frame shows exactly this row.
    run.then("error " + std::to_string(row) + " shown", [row] { return shownError() == row; });
}

TEST(OperatorRun, PowerOnSetTheClockPlayAndStartAgain) {
    // The process id in the name keeps test processes apart; the inner block ends the first run
    // before the second one starts.
    const std::filesystem::path keep =
        std::filesystem::temp_directory_path() / ("dorvanex-op-" + std::to_string(getpid()));
    {
        OperatorRun run;
        zqtest::Image bootPicture, errorPicture, menuPicture, menuSetPicture;
        // Frame stamps taken inside steps, so later steps can measure how long the boot wait
        // screen and the saving status lasted.
        uint32_t waitFrame = 0;
        uint32_t savingFrame = 0;
        run.untilChapter(BOOT)
            .then("the boot screen is finished",
                  [&] {
                      // Returning false until the boot task reports Step::WAIT; waitFrame is set
                      // only on the call that succeeds.
                      if (boot() == nullptr || boot()->getBootStep() != CChapterBoot::Step::WAIT) {
                          return false;
                      }
                      waitFrame = run.frames();
                      return true;
                  })
            .then("both devices OK in green",
                  [] {
                      EXPECT_EQ(bootLine(3), std::make_pair(std::string("OK"), 0xFF00FF00u));
                      EXPECT_EQ(bootLine(4), std::make_pair(std::string("OK"), 0xFF00FF00u));
                      // Settings written fresh and applied.
                      uint8_t row = 0, play = 0, cont = 0, s7 = 0, s9 = 0, free = 0;
                      // The argument order differs from the index order: s9 is compared with
                      // setting 9 and free with setting 8.
                      CCredit::getCoinSettings(&row, &play, &cont, &s7, &s9, &free);
                      EXPECT_EQ(row, setting(4));
                      EXPECT_EQ(play, setting(5));
                      EXPECT_EQ(cont, setting(6));
                      EXPECT_EQ(s7, setting(7));
                      EXPECT_EQ(s9, setting(9));
                      EXPECT_EQ(free, setting(8));
                      EXPECT_EQ(getBgmVolumeLevel(), setting(0));
                      EXPECT_EQ(getSeVolumeLevel(), setting(1));
                      return true;
                  })
            .pictureNow(bootPicture)
            .untilChapter(SELF_CHECK)
            .then("at least a second on the finished screen", [&] {
                // Measured from the frame the boot first reached WAIT to the first frame of the
                // self-check chapter.
                EXPECT_GE(run.frames() - waitFrame, 62u);
                EXPECT_TRUE(run.fileExists("testmode.dat"));
                return true;
            });
        expectError(run, DATACHK5);
        // The error frame's blink counter is followed through one cycle: picture at 10, still
        // shown at 165, hidden by the next step's check.
        run.then("blink counter 10",
                 [] { return selfCheck()->getFrame()->getBlinkCounter() == 10; })
            .pictureNow(errorPicture)
            .then("shown at 165",
                  [] {
                      const CErrorFrame* const frame = selfCheck()->getFrame();
                      return frame->getBlinkCounter() == 165 && frame->isShown();
                  })
            .then("hidden at 166", [] { return !selfCheck()->getFrame()->isShown(); })
            .press("SERVICE", zqtest::KEY_SERVICE)
            .wait(10)
            .then("SERVICE does nothing", [] { return shownError() == DATACHK5; })
            .press("TEST", zqtest::KEY_TEST)
            .untilChapter(MENU)
            .wait(2)
            .pictureNow(menuPicture)
            // Up three entries from I/O CHECK: GAME MODE, ALL FACTORY SETTINGS, CLOCK.
            .press("blue", zqtest::KEY_P1_BLUE)
            .press("blue", zqtest::KEY_P1_BLUE)
            .press("blue", zqtest::KEY_P1_BLUE)
            .press("green", zqtest::KEY_P1_GREEN)
            .then("clock page on SAVE AND EXIT",
                  [] {
                      const testdisp::test::View v = view();
                      return v.lines.size() == 10 && v.selected == 3 &&
                             v.lines[9].text == "CLOCK NOT SET" && v.lines[4].colour == 0u;
                  })
            .press("red to the hour", zqtest::KEY_P1_RED)
            .press("P2 blue", zqtest::KEY_P2_BLUE)
            .press("blue to SAVE AND EXIT", zqtest::KEY_P1_BLUE)
            .boardKeyNow("press green", zqtest::KEY_P1_GREEN, true)
            .then("now saving",
                  [&] {
                      savingFrame = run.frames();
                      return view().status == CTestDisp::STATUS_SAVING;
                  })
            .boardKeyNow("release green", zqtest::KEY_P1_GREEN, false)
            .then("the menu is back",
                  [&] {
                      return view().lines.size() == 13 && view().lines[9].text == "    CLOCK    ";
                  })
            .then("saved for two seconds and the clock set",
                  [&] {
                      // Saving must last 124 to 130 frames from the first frame the status was
                      // seen; setting 32 and the clock offset record the clock that was set.
                      const uint32_t frames = run.frames() - savingFrame;
                      EXPECT_GE(frames, 124u);
                      EXPECT_LE(frames, 130u);
                      EXPECT_EQ(setting(32), 1);
                      EXPECT_EQ(CGameSettings::getInstance()->getClockOffset(), 3600000);
                      return true;
                  })
            .wait(2)
            .pictureNow(menuSetPicture)
            // CLOCK (9) down to GAME MODE (11).
            .press("red", zqtest::KEY_P1_RED)
            .press("red", zqtest::KEY_P1_RED)
            .press("green", zqtest::KEY_P1_GREEN)
            .untilChapter(WARNING)
            .press("TEST in the warning", zqtest::KEY_TEST)
            .untilChapter(TITLE)
            .press("TEST in the title", zqtest::KEY_TEST)
            .untilChapter(DEMO)
            .then("no menu yet", [] { return chapter() == DEMO; })
            .then("the lamp task may write to the controller",
                  [] { return getLampTask() != nullptr && getLampTask()->isEnabled(); })
            .then("the LED nodes light the attract loop's lamps", ledNodesShowTheWantedLamps)
            .press("TEST in the demo", zqtest::KEY_TEST)
            .untilChapter(MENU);
        // Golden pictures are compared only after the run, from the images captured by pictureNow.
        EXPECT_EQ(run.run(), "");
        EXPECT_TRUE(zqtest::matchesGolden(bootPicture, "dorvanex/operator/boot_ok.png"));
        // The clock error in its yellow frame, its button help centred under it.
        EXPECT_TRUE(zqtest::matchesGolden(errorPicture, "dorvanex/operator/datachk5.png"));
        EXPECT_TRUE(zqtest::matchesGolden(menuPicture, "dorvanex/operator/menu_clock_marked.png"));
        EXPECT_TRUE(zqtest::matchesGolden(menuSetPicture, "dorvanex/operator/menu_clock_set.png"));
        // chapters() lists every chapter entered in order, starting with chapter 0 before the
        // boot.
        std::vector<int32_t> seen;
        for (const auto& c : run.chapters()) {
            seen.push_back(c.chapter);
        }
        EXPECT_EQ(seen,
                  (std::vector<int32_t>{0, BOOT, SELF_CHECK, MENU, WARNING, TITLE, DEMO, MENU}));
        // Keeps the drives written in this run, such as testmode.dat and the settings, for the
        // second start.
        run.saveDrives(keep);
    }
    // The second start on the same drives goes straight to the game.
    OperatorRun again;
    // The drives are loaded first and the directory is removed only after that, so no temporary
    // files are left behind.
    again.loadDrives(keep);
    std::filesystem::remove_all(keep);
    // With the clock now set, the self-check must pass without showing a frame and go on to the
    // warning chapter.
    again.then("no error on the way", [] {
        EXPECT_EQ(shownError(), -1);
        return chapter() == WARNING;
    });
    EXPECT_EQ(again.run(), "");
    std::vector<int32_t> seen;
    for (const auto& c : again.chapters()) {
        seen.push_back(c.chapter);
    }
    // Without the menu this time, the chapter list ends at WARNING, where the only step is met.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, BOOT, SELF_CHECK, WARNING}));
}

} // namespace
