// Power cut while the operator's data is written: the clock page's save, the option pages'
// saves, the boot's backup re-initialisation and the bookkeeping page's switch-on, each cut
// after every one of its disk steps on the in-memory disk, which then restarts with its unsynced
// data dropped or torn. The next power-on must find every operator file whole, old or new, so that
// it never reports a damaged file.
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CDataFileOps.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/opdata/CMemoryDataFileOps.h"
#include "dorvanex/core/opdata/DataFileFormat.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/CChapterBoot.h"
#include "dorvanex/operator/CChapterSelfCheck.h"
#include "dorvanex/operator/CSceneBoot.h"
#include "dorvanex/operator/CSceneTestRankingData.h"
#include "dorvanex/operator/CSceneTestmenu.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/CTestDisp_test.h"
#include "dorvanex/play/RankingStore.h"
#include "tests/support/GameRunOperator.h"
#include "zq/platform/os/calendar.h"
#include "zq/platform/os/utf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using zqtest::OperatorRun;

constexpr int32_t WARNING = 2;
constexpr int32_t MENU = 40;
// More steps than any save here takes: a loop that reaches it never saw the save finish.
constexpr int MAX_STEPS = 80;

int32_t shownError() {
    const auto* const check =
        dynamic_cast<const CChapterSelfCheck*>(CSequenceManager::getInstance()->getCurrentTask());
    return check != nullptr && check->getFrame() != nullptr ? check->getErrorIndex() : -1;
}

testdisp::test::View view() {
    testdisp::test::View v;
    testdisp::test::latest(v);
    return v;
}

// The game uses the disk for as long as the object lives.
class UseDisk {
public:
    explicit UseDisk(CMemoryDataFileOps& disk) { setDataFileOps(&disk); }
    ~UseDisk() { setDataFileOps(nullptr); }
    UseDisk(const UseDisk&) = delete;
    UseDisk& operator=(const UseDisk&) = delete;
};

// A disk holding the three operator files on both drives, whole; the clock unset. A cabinet
// that never kept bookkeeping has no store file and its settings as given.
CMemoryDataFileOps diskWithFiles(const bool bookkeepingFile = true,
                                 const std::vector<std::pair<int32_t, int32_t>>& settings = {}) {
    zqp::CalendarTime stamp;
    zqp::toLocalTime(zqtest::GameEnvironment::CALENDAR_START_MS / 1000, stamp);
    CMemoryDataFileOps disk;
    std::vector<std::pair<const char16_t*, std::vector<uint8_t>>> files = {
        {u"testmode.dat", zqtest::settingsPayload(settings)},
        {u"ranking.dat", zqtest::rankingPayload()},
    };
    if (bookkeepingFile) {
        files.emplace_back(u"BOOKKEEPING", zqtest::bookkeepingPayload());
    }
    for (const auto& [name, payload] : files) {
        const std::vector<uint8_t> bytes = encodeDataFile(stamp, payload.data(), payload.size());
        for (const char16_t* const drive : {u"e:/SPORTS_OPTION/", u"f:/SPORTS_OPTION/"}) {
            disk.putFile(std::u16string(drive) + name, bytes);
        }
    }
    return disk;
}

// After the cut, once for each kind of loss: both copies of the three files are there and
// each file loads as the next power-on loads it (the boot's settings, the self-check's ranking
// and bookkeeping), so that no damaged-file error can follow.
void filesAreWholeAfterRestart(const CMemoryDataFileOps& cut, const int steps) {
    for (const auto loss : {CMemoryDataFileOps::Loss::Dropped, CMemoryDataFileOps::Loss::Torn}) {
        SCOPED_TRACE(loss == CMemoryDataFileOps::Loss::Dropped ? "dropped" : "torn");
        CMemoryDataFileOps disk = cut;
        disk.restart(loss);
        for (const char16_t* const name :
             {u"e:/SPORTS_OPTION/testmode.dat", u"f:/SPORTS_OPTION/testmode.dat",
              u"e:/SPORTS_OPTION/ranking.dat", u"f:/SPORTS_OPTION/ranking.dat",
              u"e:/SPORTS_OPTION/BOOKKEEPING", u"f:/SPORTS_OPTION/BOOKKEEPING"}) {
            EXPECT_FALSE(disk.file(name).empty())
                << zqp::utf16ToUtf8(name) << " lost at step " << steps;
        }
        const UseDisk use(disk);
        const zqtest::GameServices services(zqtest::GameServices::OPDATA);
        EXPECT_EQ(CGameSettings::getInstance()->load(), 0) << "settings, step " << steps;
        ASSERT_TRUE(createRankingStore(nullptr, nullptr));
        EXPECT_EQ(loadRankingData(), 0) << "ranking, step " << steps;
        releaseRankingStore();
        EXPECT_NE(bookkeepingLoad(), 0) << "bookkeeping, step " << steps;
    }
}

// Runs a save again and again with the power cut after 0, 1, 2 ... writes until one runs
// uncut: `queue` takes the run to the saving choice, green saves, `saved` tells the save done,
// and `afterCut` checks the drives each cut left. Returns the cuts taken (MAX_STEPS: none ran
// uncut).
int cutEverySave(const std::function<CMemoryDataFileOps()>& makeDisk,
                 const std::function<void(OperatorRun&)>& queue, const std::function<bool()>& saved,
                 const std::function<void(const CMemoryDataFileOps&, int)>& afterCut) {
    int steps = 0;
    for (; steps < MAX_STEPS; ++steps) {
        SCOPED_TRACE(steps);
        CMemoryDataFileOps disk = makeDisk();
        {
            const UseDisk use(disk);
            OperatorRun run;
            queue(run);
            run.then("cut armed",
                     [&disk, steps] {
                         disk.cutPowerAfter(steps);
                         return true;
                     })
                .press("green", zqtest::KEY_P1_GREEN)
                .then("power lost or saved",
                      [&disk, &saved] { return disk.powerLost() || saved(); });
            const std::string failed = run.run();
            if (!failed.empty()) {
                ADD_FAILURE() << failed;
                return steps;
            }
            if (!disk.powerLost()) {
                break;
            }
        }
        afterCut(disk, steps);
    }
    return steps;
}

// From the attract loop to the operator menu, as TEST there does.
void toMenu(OperatorRun& run) {
    run.untilChapter(WARNING).then("TEST", [] {
        CSequenceManager* const manager = CSequenceManager::getInstance();
        manager->setNextSequence(MENU);
        manager->applyNextSequence();
        return true;
    });
    run.untilChapter(MENU).then("the main menu", [] { return view().lines.size() == 13; });
}

TEST(OperatorPowerLoss, AClockSaveCutAtAnyStepLeavesEveryFileWhole) {
    bool saved = false;
    const int steps = cutEverySave(
        [] { return diskWithFiles(); },
        [](OperatorRun& run) {
            // The clock unset stops the self-check; TEST opens the menu, CLOCK is three
            // entries up from I/O CHECK; the hour forward, then SAVE AND EXIT.
            run.then("clock not set", [] { return shownError() == DATACHK5; })
                .press("TEST", zqtest::KEY_TEST)
                .untilChapter(MENU)
                .press("blue", zqtest::KEY_P1_BLUE)
                .press("blue", zqtest::KEY_P1_BLUE)
                .press("blue", zqtest::KEY_P1_BLUE)
                .press("green", zqtest::KEY_P1_GREEN)
                .then("clock page", [] { return view().lines.size() == 10; })
                .press("red to the hour", zqtest::KEY_P1_RED)
                .press("P2 blue", zqtest::KEY_P2_BLUE)
                .press("blue to SAVE AND EXIT", zqtest::KEY_P1_BLUE);
        },
        [&saved] {
            saved = view().lines.size() == 13 && CGameSettings::getInstance()->getValue(32) == 1;
            return saved;
        },
        filesAreWholeAfterRestart);
    EXPECT_TRUE(saved);
    EXPECT_GT(steps, 1) << "the save was never cut";
    EXPECT_LT(steps, MAX_STEPS) << "the save never finished";
}

// The option pages that save settings, on drives holding BGM level 7: the page's entry in the
// main menu, then its keys (R red, B blue, G green on player 1's side; U and D, player 2's red
// and blue, change a value) to change a value and reach the saving choice; green then saves,
// and the setting shows that the save has run.
struct OptionSave {
    const char* page;
    int32_t entry;
    const char* keys;
    GameSetting setting;
    int32_t saved;
};

void pressKeys(OperatorRun& run, const std::string& keys) {
    for (const char k : keys) {
        switch (k) {
        case 'R':
            run.press("red", zqtest::KEY_P1_RED);
            break;
        case 'B':
            run.press("blue", zqtest::KEY_P1_BLUE);
            break;
        case 'G':
            run.press("green", zqtest::KEY_P1_GREEN);
            break;
        case 'U':
            run.press("P2 red", zqtest::KEY_P2_RED);
            break;
        default:
            run.press("P2 blue", zqtest::KEY_P2_BLUE);
            break;
        }
    }
}

// Pages open on EXIT, below SAVE AND EXIT. One case a page: each sweeps every cut of its save.
const OptionSave OPTION_PAGES[] = {
    // SCALE, PHASE, BGM; one level down; SE, ATTRACT, FACTORY, SAVE AND EXIT.
    {"sound", 4, "RRRDRRRR", GameSetting::BGM_VOLUME, 6},
    // DIFFICULTY one up (HARD); EXIT, SAVE AND EXIT.
    {"game", 5, "RUBB", GameSetting::DIFFICULTY, 3},
    // FREE PLAY on; the cursor skips the coin lines to FACTORY; SAVE AND EXIT.
    {"coin", 6, "RURR", GameSetting::FREE_PLAY, 1},
    // YES, then YES to SURE?: the stored BGM level 7 goes back to its default 20.
    {"factory", 10, "RGB", GameSetting::BGM_VOLUME, 20},
};

class OperatorPowerLossPage : public ::testing::TestWithParam<OptionSave> {};

TEST_P(OperatorPowerLossPage, ASaveCutAtAnyStepLeavesEveryFileWhole) {
    const OptionSave& page = GetParam();
    const int steps = cutEverySave(
        [] {
            return diskWithFiles(true, {{32, 1}, {0, 7}});
        },
        [&page](OperatorRun& run) {
            toMenu(run);
            pressKeys(run, std::string(page.entry, 'R') + "G" + page.keys);
        },
        [&page] { return CGameSettings::getInstance()->getValue(page.setting) == page.saved; },
        filesAreWholeAfterRestart);
    EXPECT_GT(steps, 1) << "the save was never cut";
    EXPECT_LT(steps, MAX_STEPS) << "the save never finished";
}

INSTANTIATE_TEST_SUITE_P(Options, OperatorPowerLossPage, ::testing::ValuesIn(OPTION_PAGES),
                         [](const ::testing::TestParamInfo<OptionSave>& info) {
                             return std::string(info.param.page);
                         });

// The re-initialisation writes everything in the frame the boot sees TEST held, after its I/O
// check: a board that failed that check (DAKTERROR) skips it, and the run then ends there.
TEST(OperatorPowerLoss, ABackupReinitialisationCutAtAnyStepLeavesEveryFileWhole) {
    int steps = 0;
    for (; steps < MAX_STEPS; ++steps) {
        SCOPED_TRACE(steps);
        CMemoryDataFileOps disk = diskWithFiles();
        {
            const UseDisk use(disk);
            disk.cutPowerAfter(steps);
            OperatorRun run;
            run.boardKeyNow("hold TEST", zqtest::KEY_TEST, true)
                .then("power lost, re-initialised or the I/O check failed", [&disk] {
                    return disk.powerLost() ||
                           CChapterBoot::getIoResult() == CSceneBoot::RESULT_BAD ||
                           (!view().lines.empty() &&
                            view().lines[0].text == "INITIALIING THE BACKUP DATA COMPLETE");
                });
            ASSERT_EQ(run.run(), "");
            ASSERT_NE(CChapterBoot::getIoResult(), CSceneBoot::RESULT_BAD)
                << "the board failed the boot's I/O check: nothing was re-initialised";
            if (!disk.powerLost()) {
                break;
            }
        }
        filesAreWholeAfterRestart(disk, steps);
    }
    EXPECT_GT(steps, 5) << "three files on two drives were never cut";
    EXPECT_LT(steps, MAX_STEPS) << "the re-initialisation never finished";
}

// After the cut: the settings load, and when they have bookkeeping on, the store loads whole
// (the self-check would report it damaged otherwise).
void bookkeepingOnlyWithAStore(const CMemoryDataFileOps& cut, const int steps) {
    for (const auto loss : {CMemoryDataFileOps::Loss::Dropped, CMemoryDataFileOps::Loss::Torn}) {
        SCOPED_TRACE(loss == CMemoryDataFileOps::Loss::Dropped ? "dropped" : "torn");
        CMemoryDataFileOps disk = cut;
        disk.restart(loss);
        const UseDisk use(disk);
        const zqtest::GameServices services(zqtest::GameServices::OPDATA);
        ASSERT_EQ(CGameSettings::getInstance()->load(), 0) << "settings, step " << steps;
        if (CGameSettings::getInstance()->getValue(GameSetting::BOOKKEEPING) != 0) {
            EXPECT_NE(bookkeepingLoad(), 0) << "bookkeeping, step " << steps;
            EXPECT_EQ(bookkeepingIsDirty(), 0) << "bookkeeping, step " << steps;
        }
    }
}

TEST(OperatorPowerLoss, ABookkeepingSwitchOnCutAtAnyStepNeverLeavesItOnWithoutAStore) {
    const int steps = cutEverySave(
        [] {
            return diskWithFiles(false, {{32, 1}});
        },
        [](OperatorRun& run) {
            toMenu(run);
            for (int i = 0; i < 7; ++i) {
                run.press("red to BOOKKEEPING", zqtest::KEY_P1_RED);
            }
            run.press("green", zqtest::KEY_P1_GREEN)
                .then("the page", [] { return view().lines.size() == 8; })
                .press("P2 blue switches on", zqtest::KEY_P2_BLUE)
                .press("red", zqtest::KEY_P1_RED)
                .press("red to SAVE AND EXIT", zqtest::KEY_P1_RED);
        },
        [] { return CGameSettings::getInstance()->getValue(GameSetting::BOOKKEEPING) == 1; },
        bookkeepingOnlyWithAStore);
    EXPECT_GT(steps, 3) << "the store and the settings were never cut";
    EXPECT_LT(steps, MAX_STEPS) << "the switch-on never finished";
}

const CSceneTestRankingData* rankingPage() {
    const auto* const chapter =
        dynamic_cast<const COptionScene*>(CSequenceManager::getInstance()->getCurrentTask());
    return chapter == nullptr ? nullptr
                              : dynamic_cast<const CSceneTestRankingData*>(
                                    chapter->getMenu().getPage(CSceneTestmenu::ENTRY_RANKING_DATA));
}

// The ranking page's clear, saved with SAVE AND EXIT: the tables written to both drives.
TEST(OperatorPowerLoss, ARankingSaveCutAtAnyStepLeavesEveryFileWhole) {
    const int steps = cutEverySave(
        [] {
            return diskWithFiles(true, {{32, 1}});
        },
        [](OperatorRun& run) {
            toMenu(run);
            for (int i = 0; i < CSceneTestmenu::ENTRY_RANKING_DATA; ++i) {
                run.press("red to RANKING DATA", zqtest::KEY_P1_RED);
            }
            run.press("green", zqtest::KEY_P1_GREEN)
                .then("the page",
                      [] {
                          return rankingPage() != nullptr &&
                                 rankingPage()->getListDisplay() != nullptr;
                      })
                .wait(5)
                .press("red to CLEAR ALL DATA", zqtest::KEY_P1_RED)
                .press("green", zqtest::KEY_P1_GREEN)
                .then("the dialog", [] { return view().lines.size() == 10; })
                .press("red to YES", zqtest::KEY_P1_RED)
                .press("green", zqtest::KEY_P1_GREEN)
                .press("blue to YES", zqtest::KEY_P1_BLUE)
                .press("green", zqtest::KEY_P1_GREEN)
                .then("cleared on screen", [] { return rankingPage()->isCleared(); })
                .press("red to SAVE AND EXIT", zqtest::KEY_P1_RED);
        },
        [] {
            return view().lines.size() == 13 &&
                   CSequenceManager::getInstance()->getCurrentSequence() == MENU;
        },
        filesAreWholeAfterRestart);
    EXPECT_GT(steps, 1) << "the ranking save was never cut";
    EXPECT_LT(steps, MAX_STEPS) << "the ranking save never finished";
}

} // namespace
