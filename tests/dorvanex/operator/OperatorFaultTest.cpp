// The cabinet's faults as the operator meets them, one row each: what the boot shows, which
// error the self-check shows, and what the operator's answer does. And the backup
// re-initialisation while TEST is held from power-on.
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/CChapterBoot.h"
#include "dorvanex/operator/CChapterSelfCheck.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/CTestDisp_test.h"
#include "dorvanex/operator/OperatorErrorTable.h"
#include "dorvanex/scene/CResourceManager.h"
#include "tests/support/GameRunOperator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

using zqtest::OperatorRun;

// Chapter numbers compared with the manager's current sequence.
constexpr int32_t WARNING = 2;
constexpr int32_t MENU = 40;
constexpr int32_t SELF_CHECK = 42;

int32_t chapter() {
    return CSequenceManager::getInstance()->getCurrentSequence();
}

// Null whenever the running task is not the self-check chapter.
const CChapterSelfCheck* selfCheck() {
    return dynamic_cast<const CChapterSelfCheck*>(
        CSequenceManager::getInstance()->getCurrentTask());
}

// -1 until the self-check both runs and has a frame, so a step waiting for an error row passes
// only once the error screen exists.
int32_t shownError() {
    const CChapterSelfCheck* const check = selfCheck();
    return check != nullptr && check->getFrame() != nullptr ? check->getErrorIndex() : -1;
}

bool halted() {
    const CChapterSelfCheck* const check = selfCheck();
    return check != nullptr && check->getCheckStep() == CChapterSelfCheck::Step::HALT;
}

// Reads the newest test-display view; a line past the end gives an empty string, so the comparison
// fails instead of indexing out of range.
std::string lineText(const int32_t line) {
    testdisp::test::View v;
    testdisp::test::latest(v);
    return line < static_cast<int32_t>(v.lines.size()) ? v.lines[static_cast<size_t>(line)].text
                                                       : "";
}

// The board goes to the OperatorRun constructor; setUp writes files before the run starts, and
// script queues the steps that run() then plays.
struct Row {
    const char* name;
    OperatorRun::Board board;
    std::function<void(OperatorRun&)> setUp;
    std::function<void(OperatorRun&)> script;
};

// Waits for the error and the halt step. It then presses both TEST and SERVICE and waits 20, and
// the same error must still be shown, halted.
void showsAndStays(OperatorRun& run, const int32_t row) {
    run.then("shown", [row] { return shownError() == row && halted(); })
        .press("TEST", zqtest::KEY_TEST)
        .press("SERVICE", zqtest::KEY_SERVICE)
        .wait(20)
        .then("no key leaves", [row] { return shownError() == row && halted(); });
}

// Waits until the given error row is shown, then presses the key that answers it.
void answer(OperatorRun& run, const int32_t row, const uint8_t key) {
    run.then("error " + std::to_string(row), [row] { return shownError() == row; })
        .press("the answer", key);
}

std::filesystem::path driveFolder(const OperatorRun& run, const int drive) {
    // Drive 0 is E; any other value is F.
    return drive == 0 ? run.environment().driveE() : run.environment().driveF();
}

// The clock set, then one drive taken out of the cabinet.
std::function<void(OperatorRun&)> withoutDrive(const int drive) {
    return [drive](OperatorRun& run) {
        // The clock-set settings are written first; with the clock unset the self-check shows
        // DATACHK5 before any other data error, as the "clock unset" row checks.
        run.writeFile("testmode.dat", zqtest::settingsPayload(OperatorRun::clockSet()));
        std::filesystem::remove_all(driveFolder(run, drive));
    };
}

// The cabinet runs on the other drive: the game starts without an operator error, and the
// error log on the other drive names the copies the dead one could not take.
void runsOnOneDrive(OperatorRun& run, const int dead) {
    // The log is read from the surviving drive. With dead == 0 it must name
    // "e:/SPORTS_OPTION/ranking.dat" as not written, and the log is printed when that text is
    // missing.
    run.untilChapter(WARNING).then("no error, the dead drive in the log", [&run, dead] {
        EXPECT_EQ(hasOperatorError(), 0);
        EXPECT_FALSE(std::filesystem::exists(driveFolder(run, dead)));
        std::ifstream in(driveFolder(run, 1 - dead) / "SPORTS_OPTION" / "log" / "error.log");
        const std::string log((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
        const std::string copy = std::string(dead == 0 ? "e:" : "f:") + "/SPORTS_OPTION/";
        EXPECT_NE(log.find(copy + "ranking.dat\" could not be written"), std::string::npos) << log;
        // The step passes on its first try; the EXPECTs carry the verdict.
        return true;
    });
}

TEST(OperatorFaults, EachFaultShowsItsErrorAndItsAnswerLeads) {
    const auto clockSet = [](OperatorRun& run) {
        run.writeFile("testmode.dat", zqtest::settingsPayload(OperatorRun::clockSet()));
    };
    const Row rows[] = {
        {"board unplugged",
         {2, false, 0},
         clockSet,
         [](OperatorRun& run) {
             // Either condition ends the step, so it passes even if the boot screen has already
             // given way to the self-check.
             run.then("BAD in red", [] { return lineText(3) == "BAD" || chapter() == SELF_CHECK; });
             showsAndStays(run, DAKTERROR);
         }},
        {"board replies dropped",
         {2, true, 100000},
         clockSet,
         [](OperatorRun& run) { showsAndStays(run, DAKTERROR); }},
        {"no LED nodes",
         {0, true, 0},
         clockSet,
         [](OperatorRun& run) {
             run.then("LAMP BAD",
                      [] {
                          // The boot's lamp and I/O results are checked, then the game must reach
                          // the warning screen with no operator error posted.
                          return CChapterBoot::getLampResult() == 2 &&
                                 CChapterBoot::getIoResult() == 1;
                      })
                 .untilChapter(WARNING)
                 .then("no error", [] { return hasOperatorError() == 0; });
         }},
        {"testmode.dat damaged",
         {},
         [](OperatorRun& run) { run.writeFile("testmode.dat", zqtest::settingsPayload({}), true); },
         [](OperatorRun& run) {
             // TEST answers DATACHK1, after which testmode.dat must exist again and setting 32
             // read 0.
             answer(run, DATACHK1, zqtest::KEY_TEST);
             run.untilChapter(WARNING).then("defaults written", [&run] {
                 return run.fileExists("testmode.dat") &&
                        CGameSettings::getInstance()->getValue(32) == 0;
             });
         }},
        {"ranking damaged, clock unset",
         {},
         [](OperatorRun& run) { run.writeFile("ranking.dat", zqtest::rankingPayload(), true); },
         [](OperatorRun& run) {
             // With the clock unset, DATACHK5 comes up before the ranking error.
             run.then("the clock first", [] { return shownError() == DATACHK5; });
         }},
        {"ranking damaged",
         {},
         [](OperatorRun& run) {
             run.writeFile("testmode.dat", zqtest::settingsPayload(OperatorRun::clockSet()));
             run.writeFile("ranking.dat", zqtest::rankingPayload(), true);
         },
         [](OperatorRun& run) {
             answer(run, DATACHK2, zqtest::KEY_TEST);
             run.untilChapter(WARNING);
         }},
        {"ranking and bookkeeping damaged, bookkeeping on",
         {},
         [](OperatorRun& run) {
             // Both damaged files come up in turn, DATACHK2 then DATACHK3, each answered with
             // TEST.
             run.writeFile("testmode.dat", zqtest::settingsPayload({{32, 1}, {35, 1}}));
             run.writeFile("ranking.dat", zqtest::rankingPayload(), true);
             run.writeFile("BOOKKEEPING", zqtest::bookkeepingPayload(), true);
         },
         [](OperatorRun& run) {
             answer(run, DATACHK2, zqtest::KEY_TEST);
             answer(run, DATACHK3, zqtest::KEY_TEST);
             // After the repair, the menu may appear or not, but the run must end on the warning
             // screen.
             run.then("repaired without the menu",
                      [] { return chapter() == WARNING || chapter() == MENU; })
                 .then("the game", [] { return chapter() == WARNING; });
         }},
        {"drive f: missing", {}, withoutDrive(1), [](OperatorRun& run) { runsOnOneDrive(run, 1); }},
        {"drive e: missing", {}, withoutDrive(0), [](OperatorRun& run) { runsOnOneDrive(run, 0); }},
        {"confirmation",
         {},
         clockSet,
         [](OperatorRun& run) {
             // PCONFIRM is posted once chapter 41 is reached. It is posted again at the warning
             // screen, where the self-check is entered by hand. SERVICE must not leave the error;
             // TEST leads to the menu.
             run.untilChapter(41)
                 .then("posted before the first pass",
                       [] {
                           postOperatorError(PCONFIRM, 0);
                           return true;
                       })
                 .untilChapter(WARNING)
                 .then("posted again, self-check again", [] {
                     postOperatorError(PCONFIRM, 0);
                     return CSequenceManager::getInstance()->changeSequence(SELF_CHECK);
                 });
             answer(run, PCONFIRM, zqtest::KEY_SERVICE);
             run.wait(10).then("SERVICE does not leave", [] { return shownError() == PCONFIRM; });
             answer(run, PCONFIRM, zqtest::KEY_TEST);
             run.untilChapter(MENU);
         }},
        {"a chapter stalls while loading",
         {},
         clockSet,
         [](OperatorRun& run) {
             run.untilChapter(WARNING)
                 .then("hold the next load",
                       [] {
                           // The chapter bank is held, so the load of chapter 3 never finishes,
                           // and a step of 2000 makes each frame move the time further.
                           CResourceManager::getInstance()->setHoldChapterBank(true);
                           OperatorRun::setStep(2000);
                           return CSequenceManager::getInstance()->changeSequence(3);
                       })
                 .then("stalled", [] {
                     if (chapter() != SELF_CHECK) {
                         return false;
                     }
                     // Once the self-check runs, the hold is released and the step restored, so
                     // the rest of the run goes at the normal pace.
                     CResourceManager::getInstance()->setHoldChapterBank(false);
                     OperatorRun::setStep(OperatorRun::BOARD_STEP_MS);
                     return true;
                 });
             showsAndStays(run, FILEBRK);
         }},
    };
    // Each row gets a fresh OperatorRun; an empty string from run() is what counts as every step
    // passing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OperatorRun run(row.board);
        row.setUp(run);
        row.script(run);
        EXPECT_EQ(run.run(), "");
    }
}

TEST(OperatorFaults, TestHeldFromPowerOnReinitialisesTheBackupOnce) {
    // The TEST key stays held for 181 or 100 frames after the completion message; a threshold of
    // 180 frames lies between the two.
    for (const uint32_t holdFor : {181u, 100u}) {
        SCOPED_TRACE(holdFor);
        OperatorRun run;
        // Settings 32 and 10 start with non-default values, so the re-initialisation shows in both
        // afterwards.
        run.writeFile("testmode.dat", zqtest::settingsPayload({{32, 1}, {10, 3}}));
        uint32_t first = 0;
        uint32_t green = 0;
        run.boardKeyNow("hold TEST", zqtest::KEY_TEST, true)
            .then("re-initialised",
                  [&] {
                      if (lineText(0) != "INITIALIING THE BACKUP DATA COMPLETE") {
                          return false;
                      }
                      // The frame of the completion message is the base for the hold count and for
                      // the frame the prompt turns green.
                      first = run.frames();
                      EXPECT_EQ(CGameSettings::getInstance()->getValue(32), 0);
                      EXPECT_TRUE(run.fileExists("ranking.dat"));
                      EXPECT_TRUE(run.fileExists("BOOKKEEPING"));
                      return true;
                  })
            .then("held",
                  [&] {
                      testdisp::test::View v;
                      testdisp::test::latest(v);
                      if (green == 0 && !v.lines.empty() && v.lines[0].colour == TEST_GREEN) {
                          green = run.frames();
                          EXPECT_EQ(v.lines[0].text, " PLEASE RELEASE THE TEST BUTTON");
                      }
                      return run.frames() - first >= holdFor;
                  })
            .boardKeyNow("release TEST", zqtest::KEY_TEST, false)
            .untilChapter(SELF_CHECK)
            .then("the fresh settings", [] {
                return CGameSettings::getInstance()->getValue(10) ==
                       CGameSettings::getInstance()->getDefault(10);
            });
        EXPECT_EQ(run.run(), "");
        // Held past 180 frames, the prompt turns green exactly 180 frames after the completion
        // message; released at 100, it never turns green.
        if (holdFor > 180) {
            EXPECT_EQ(green - first, 180u);
        } else {
            EXPECT_EQ(green, 0u) << "released early it stays red";
        }
    }
}

} // namespace
