// The screens after an event and the attract loop, played through whole game runs on the
// simulated board: the continue count and its presses, the upload against the ranking server,
// the total result's rows, the end of a play, the demo with its boards, and each result entering
// the local ranking once per credit.
#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/CContinue.h"
#include "dorvanex/screens/CDemoLoop.h"
#include "dorvanex/screens/CEndingScreens.h"
#include "dorvanex/screens/CRankingBoard.h"
#include "dorvanex/screens/CTotalResult.h"
#include "dorvanex/screens/CUploadResult.h"
#include "dorvanex/screens/ResultRows.h"
#include "tests/dorvanex/screens/FrontEndRun.h"
#include "tests/dorvanex/screens/ScreenChanges.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GameRunOperator.h"
#include "tests/support/HangGuard.h"
#include "tools/rankserver/RankServer.h"
#include "zq/platform/hid/hid_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zqtest::front_end;
using zqtest::GameRun;

constexpr int32_t OPERATOR = chapterNumber(ChapterId::OPERATOR_MENU);
constexpr uint32_t LONG_JUMP = 2;
constexpr uint32_t BOXING = 4;
constexpr uint32_t FENCING = 9;

void setNetwork(const bool on) {
    CGameSettings::getInstance()->setValue(GameSetting::NETWORK_RANKING, on ? 1 : 0);
}

// A single play's results as the events store them (player 1's part).
void storeResult(const uint32_t event, const float value, const int32_t key, const uint8_t won,
                 const uint8_t record = 0) {
    CGameWork::getInstance().storeEventResult(event, 0, won, value, 1, key, record);
}

// The chapters the run saw, in order, without repeats.
std::vector<int32_t> chapterPath(const GameRun& run) {
    std::vector<int32_t> path;
    for (const GameRun::ChapterSeen& seen : run.chapters()) {
        if (path.empty() || path.back() != seen.chapter) {
            path.push_back(seen.chapter);
        }
    }
    return path;
}

bool passes(const GameRun& run, const std::vector<int32_t>& expected) {
    const std::vector<int32_t> path = chapterPath(run);
    return std::search(path.begin(), path.end(), expected.begin(), expected.end()) != path.end();
}

TEST(ResultsContinue, CountsTenSecondsAndTimesOutWhereThePlayGoes) {
    struct Row {
        int line;
        bool battle;
        bool network;
        int32_t next;
    };
    const Row rows[] = {{__LINE__, false, false, TOTAL},
                        {__LINE__, false, true, UPLOAD},
                        {__LINE__, true, false, GAME_OVER}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        FrontEnd f;
        float counted = 0.0f;
        f.check("play state", [&row] {
            setNetwork(row.network);
            CGameWork::getInstance().setMode(row.battle ? 1 : 0);
        });
        f.run.jumpTo(CONTINUE);
        f.untilState<CContinue>(CContinue::State::COUNTING);
        f.run.then("counting", [&counted] {
            const CContinue* const c = current<CContinue>();
            if (c == nullptr || c->getState() != CContinue::State::COUNTING) {
                return true;
            }
            counted += FRAME_MS;
            return false;
        });
        f.until(row.next).expectRun();
        EXPECT_NEAR(counted, CContinue::COUNT_MS, 2.0f * FRAME_MS);
    }
}

TEST(ResultsContinue, OtherButtonsSkipASecondAndAContinueInTheLastSecondCounts) {
    {
        SCOPED_TRACE("button 0 skips to the next lower second");
        FrontEnd f;
        f.run.jumpTo(CONTINUE);
        f.untilState<CContinue>(CContinue::State::COUNTING).wait(40);
        int32_t before = 0;
        f.check("digit", [&before] { before = current<CContinue>()->getDigit(); });
        f.press(0, 0);
        f.check("one second less", [&before] {
            const CContinue* const c = current<CContinue>();
            EXPECT_EQ(c->getDigit(), before - 1);
            EXPECT_LE(c->getRemaining(), static_cast<float>(before) * 1000.0f);
        });
        f.expectRun();
    }
    for (const bool battle : {false, true}) {
        SCOPED_TRACE(battle ? "battle continue" : "single continue in the last second");
        FrontEnd f;
        f.check("mode", [battle] { CGameWork::getInstance().setMode(battle ? 1 : 0); });
        f.run.jumpTo(CONTINUE);
        f.coin(1);
        if (battle) {
            f.coin(2);
        }
        f.untilState<CContinue>(CContinue::State::COUNTING);
        f.run.then("the last second", [] {
            const CContinue* const c = current<CContinue>();
            // The last digit has come in; the buttons count again.
            return c != nullptr && c->getRemaining() < 400.0f;
        });
        f.press(0, 1).until(EVENT_SELECT).check("the continue was paid", [] {
            EXPECT_EQ(CCredit::getCredits(), 0);
        });
        f.expectRun();
    }
}

// A paid continue's yes pressed a given time after a digit came in: the digit that came with
// the coins (each coin starts the count again) or the next second's.
struct LatePress {
    bool battle;
    uint32_t stepMs;
    int32_t digit;
    uint32_t pressMs;
};

struct LatePressSeen {
    bool continued = false;
    // Frames of the count, from a quarter second after a digit came in, that read no press.
    uint32_t deafFrames = 0;
    // Frames from the digit's coming to the press reaching the screen.
    uint32_t pressFrames = 0;
};

constexpr uint32_t QUARTER_MS = 250;

// `oldShowing` plants a digit that shows for half a second, as it once did (its layer slowed).
LatePressSeen pressYesLate(const LatePress& p, const bool oldShowing) {
    GameRun::Options options;
    options.stepMs = p.stepMs;
    FrontEnd f(options);
    LatePressSeen seen;
    // The frame the digit on the screen came in, and whether the run is past the coins.
    uint32_t shownAt = 0;
    int32_t digit = -1;
    float remaining = 0.0f;
    bool paid = false;
    uint32_t pressFrame = 0;
    f.run.everyFrame([&] {
        CContinue* const c = current<CContinue>();
        if (c == nullptr || c->getState() != CContinue::State::COUNTING) {
            return;
        }
        if (oldShowing && c->getDigitLayer() != nullptr) {
            c->getDigitLayer()->setSpeed(0.4f);
        }
        const uint32_t since = (f.run.frames() - shownAt) * p.stepMs;
        if (paid && pressFrame == 0 && since >= QUARTER_MS && !c->isInputEnabled()) {
            ++seen.deafFrames;
        }
    });
    f.run.beforeDraw([&] {
        const CContinue* const c = current<CContinue>();
        if (c == nullptr) {
            return;
        }
        // A new digit, or the count started again by a coin.
        if (c->getDigit() != digit || c->getRemaining() > remaining) {
            shownAt = f.run.frames();
        }
        digit = c->getDigit();
        remaining = c->getRemaining();
        if (pressFrame != 0 && seen.pressFrames == 0 &&
            isAnyPlayerButtonOn(CInputManager::BUTTON_1)) {
            seen.pressFrames = f.run.frames() - shownAt;
        }
    });
    f.check("mode", [&p] { CGameWork::getInstance().setMode(p.battle ? 1 : 0); });
    f.run.jumpTo(CONTINUE);
    f.run.then("the count reads presses", [] {
        const CContinue* const c = current<CContinue>();
        return c != nullptr && c->isInputEnabled();
    });
    f.coin(1);
    if (p.battle) {
        f.coin(2);
    }
    f.check("paid", [&paid] { paid = true; });
    // Player 2's yes in a battle.
    const uint8_t key = KEYS[p.battle ? 1 : 0][1];
    f.run.then("the moment of the press", [&] {
        if (digit != p.digit || (f.run.frames() - shownAt) * p.stepMs < p.pressMs) {
            return false;
        }
        pressFrame = f.run.frames();
        zqp::hid::test::key(key, true);
        GameRun::boardSettle();
        return true;
    });
    f.run.boardKeyNow("yes up", key, false);
    f.run.then("the yes taken or the count on", [&] {
        seen.continued = runs(EVENT_SELECT);
        return seen.continued || f.run.frames() > pressFrame + 30;
    });
    f.expectRun();
    return seen;
}

// From a quarter second after each digit came in until the next, the continue's yes counts:
// just after the coins and a second later, in a single and a battle play, at 60 and 30 frames
// a second.
TEST(ResultsContinue, AYesCountsFromAQuarterSecondAfterEachDigitUntilTheNext) {
    for (const bool battle : {false, true}) {
        for (const uint32_t stepMs : {16u, 33u}) {
            for (const int32_t digit : {9, 8}) {
                for (const uint32_t pressMs : {QUARTER_MS, 600u, 960u}) {
                    const LatePress p{battle, stepMs, digit, pressMs};
                    SCOPED_TRACE((battle ? "battle, " : "single, ") + std::to_string(stepMs) +
                                 " ms frames, digit " + std::to_string(digit) + ", " +
                                 std::to_string(pressMs) + " ms after it");
                    const LatePressSeen seen = pressYesLate(p, false);
                    EXPECT_TRUE(seen.continued);
                    EXPECT_EQ(seen.deafFrames, 0u);
                    // The press reached the screen in the frame meant.
                    EXPECT_LT(seen.pressFrames * stepMs, pressMs + stepMs);
                    EXPECT_GE(seen.pressFrames * stepMs, pressMs);
                }
            }
        }
    }
    {
        SCOPED_TRACE("planted: the digit showing for half a second");
        const LatePressSeen seen = pressYesLate({true, 33, 8, QUARTER_MS}, true);
        EXPECT_FALSE(seen.continued);
        EXPECT_GT(seen.deafFrames, 0u);
    }
}

// The layer the background task's second side element plays; -1 without one.
int64_t backgroundLayer() {
    const CDldElement* const side = getBackGround().getSide(1);
    return side != nullptr && side->getLayer() != nullptr
               ? static_cast<int64_t>(side->getLayer()->getIndex())
               : -1;
}

// The upload against the ranking server: accepted, server down, a server that drips its
// answers (the screen goes on within the time-out), declined.
TEST(ResultsUpload, AcceptedGoesToTheTotalResultFailureAndDeclineEndThePlay) {
    const std::filesystem::path state = processTempPath("dorvanex_results_upload");
    enum class Case { ACCEPTED, DOWN, DRIPPING, DECLINED };
    struct Row {
        int line;
        Case c;
        bool allTen;
        int32_t next;
    };
    const Row rows[] = {
        {__LINE__, Case::ACCEPTED, true, TOTAL},  {__LINE__, Case::DOWN, true, THANKS},
        {__LINE__, Case::DOWN, false, GAME_OVER}, {__LINE__, Case::DRIPPING, true, THANKS},
        {__LINE__, Case::DECLINED, true, THANKS}, {__LINE__, Case::DECLINED, false, GAME_OVER}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        std::filesystem::remove_all(state);
        const std::unique_ptr<rankserver::RankServer> server =
            startRankServer(row.c != Case::DOWN, state.string());
        if (row.c == Case::DRIPPING) {
            rankserver::Fault drip;
            drip.dripMs = 200;
            server->setFault(drip);
        }
        FrontEnd f;
        // Each way out leaves no band or bare ground over the question's picture.
        const ChangeWatch changes(f.run);
        f.check("a played long jump", [&row] {
            setNetwork(true);
            // The dripping server is given up at the time-out; the others answer well within
            // a bound a loaded machine's sanitized TLS handshake cannot reach.
            setRankingTimeout(row.c == Case::DRIPPING ? 2000 : zqtest::HANG_LIMIT_MS);
            CGameWork::getInstance().setPlayerName("ABC");
            storeResult(LONG_JUMP, 8.2f, 0, 1);
            CGameWork::getInstance().setAllEventsDone(row.allTen);
        });
        f.run.jumpTo(UPLOAD);
        f.untilState<CUploadResult>(CUploadResult::State::ASK);
        f.check("the background behind the question",
                [] { EXPECT_EQ(backgroundLayer(), CUploadResult::BACKGROUND_ASK); });
        if (row.c == Case::DECLINED) {
            f.press(0, 0).untilState<CUploadResult>(CUploadResult::State::ASK);
        }
        if (row.c == Case::ACCEPTED) {
            untilOnline(f);
        }
        f.press(0, 1);
        if (row.c != Case::DECLINED) {
            // The screen's bound is on the real clock, like the server's drip and a loaded
            // machine's handshake: frames are paced to it while the screen sends, so that the
            // run's frame budget never runs out first.
            f.run.then("sent or given up", [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                const CUploadResult* const u = current<CUploadResult>();
                return u != nullptr && static_cast<int32_t>(u->getState()) >=
                                           static_cast<int32_t>(CUploadResult::State::SEND_END);
            });
        }
        if (row.c != Case::DECLINED) {
            f.untilState<CUploadResult>(CUploadResult::State::RESULT);
            f.check("status", [&row] {
                EXPECT_EQ(current<CUploadResult>()->getStatus() == CUploadResult::STATUS_OK,
                          row.c == Case::ACCEPTED);
            });
            f.press(0, 1);
        }
        f.check("the background leaving",
                [] { EXPECT_EQ(backgroundLayer(), CUploadResult::BACKGROUND_LEAVE); });
        f.until(row.next).wait(2).expectRun();
        EXPECT_EQ(changes.faults(), std::vector<std::string>{});
        EXPECT_FALSE(passes(f.run, {UPLOAD, TOTAL}) && row.c != Case::ACCEPTED);
        if (server && row.c == Case::ACCEPTED) {
            EXPECT_FALSE(server->requests().empty());
        }
    }
    ::unsetenv("DORVANEX_RANKING_SERVER");
    std::filesystem::remove_all(state);
}

TEST(ResultsTotal, RowsComeFromThePlayedRecordsAndTheScreenLeadsOn) {
    FrontEnd f;
    f.check("a play", [] {
        setNetwork(false);
        storeResult(LONG_JUMP, 8.2f, 0, 1, 1);
        // A lost bout, then a won one ranked 4th.
        storeResult(BOXING, 40.0f, 1, 0);
        storeResult(8, 31.5f, 0, 1);
        storeResult(0, 10.5f, 0, 1);
        CGameWork::getInstance().registerLocalRanking();
    });
    f.run.jumpTo(TOTAL);
    f.run.then("starts at once with network ranking off", [] {
        const CTotalResult* const t = current<CTotalResult>();
        return t != nullptr && t->getPhase() == CSequence::PHASE_RUN &&
               t->getState() != CTotalResult::State::WAIT_UPLOAD;
    });
    f.check("rows", [] {
        const CTotalResult* const t = current<CTotalResult>();
        EXPECT_EQ(t->getRow(0).event, 0u);
        EXPECT_EQ(t->getRow(1).event, LONG_JUMP);
        EXPECT_EQ(t->getRow(1).extra, 1);
        EXPECT_EQ(t->getRow(2).event, BOXING);
        EXPECT_EQ(t->getShownValue(1), "8.20");
        EXPECT_EQ(t->getRow(3).event, 8u);
        EXPECT_EQ(t->getShownValue(3), "31") << "a won match shows its whole points";
    });
    f.untilState<CTotalResult>(CTotalResult::State::WAITING).press(0, 1).until(GAME_OVER);
    f.expectRun();
}

TEST(ResultsGameOver, EndsThePlayAndGoesToTheTitleOnlyWithContinueCredit) {
    for (const bool credit : {false, true}) {
        SCOPED_TRACE(credit ? "credit" : "no credit");
        FrontEnd f;
        f.run.jumpTo(GAME_OVER);
        if (credit) {
            f.coin(1);
        }
        f.until(credit ? TITLE : WARNING).expectRun();
        // The day's operation log (the same on both drives) ends the credit's rows with one
        // "Game End" row: the next row id, the date and time, the type and the player's name.
        for (const std::filesystem::path& drive :
             {f.run.environment().driveE(), f.run.environment().driveF()}) {
            std::vector<std::string> rows;
            for (const auto& e : std::filesystem::recursive_directory_iterator(drive)) {
                if (e.path().extension() == ".csv") {
                    std::ifstream in(e.path());
                    for (std::string row; std::getline(in, row);) {
                        rows.push_back(row);
                    }
                }
            }
            const std::regex gameEnd(
                "([0-9]+),[0-9]{4}-[0-9]{2}-[0-9]{2},[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3},"
                "Game End,[^,]*\r");
            const std::regex anyRow("([0-9]+),.*\r");
            int32_t ends = 0;
            for (size_t i = 0; i < rows.size(); ++i) {
                std::smatch end;
                if (!std::regex_match(rows[i], end, gameEnd)) {
                    continue;
                }
                ++ends;
                // The row before with an id (the header block's lines have none).
                std::smatch before;
                size_t k = i;
                while (k > 0 && !std::regex_match(rows[k - 1], before, anyRow)) {
                    --k;
                }
                ASSERT_GT(k, 0u) << rows[i];
                EXPECT_EQ(std::stoi(end[1]), std::stoi(before[1]) + 1) << rows[i];
            }
            EXPECT_EQ(ends, 1) << drive;
        }
    }
    {
        SCOPED_TRACE("skipping the staff roll");
        FrontEnd f;
        f.run.jumpTo(STAFF_ROLL);
        f.wait(30).press(0, 2).until(THANKS).until(WARNING).expectRun();
        EXPECT_TRUE(passes(f.run, {STAFF_ROLL, THANKS, WARNING}));
    }
}

TEST(ResultsRanking, EachResultEntersTheLocalRankingOncePerCredit) {
    zqtest::GameServices services(zqtest::GameServices::FILES | zqtest::GameServices::OPDATA);
    ASSERT_TRUE(createRankingStore(nullptr, nullptr));
    CGameWork& work = CGameWork::getInstance();
    work.resetSession();
    work.setPlayerName("ABC");
    const auto countAbc = [](const uint32_t event) {
        RankingEntry board[RANKING_BOARD_ROWS] = {};
        getLocalRankingTable(0, board, event);
        int n = 0;
        for (const RankingEntry& e : board) {
            n += std::strncmp(e.name, "ABC", 3) == 0 ? 1 : 0;
        }
        return n;
    };
    storeResult(LONG_JUMP, 8.2f, 0, 1);
    storeResult(8, 31.5f, 0, 1);
    // Three continues and the end of the play register the same records.
    for (int i = 0; i < 4; ++i) {
        work.registerLocalRanking();
    }
    EXPECT_EQ(countAbc(LONG_JUMP), 1);
    EXPECT_EQ(countAbc(8), 1);
    // A better result replaces the record and enters again.
    storeResult(LONG_JUMP, 8.9f, 0, 1);
    work.registerLocalRanking();
    work.registerLocalRanking();
    EXPECT_EQ(countAbc(LONG_JUMP), 2);
    releaseRankingStore();
}

TEST(ResultsAttract, DemoRotationFlagsAndFlip) {
    CGameWork work;
    uint32_t events[6] = {};
    for (uint32_t& e : events) {
        e = work.takeDemoEvent();
    }
    EXPECT_EQ(events[0], 1u);
    EXPECT_EQ(events[1], 4u);
    EXPECT_EQ(events[2], 0u);
    EXPECT_EQ(events[5], 1u) << "the sixth demo is the hurdles again";
    EXPECT_EQ(CRankingBase::flagCell(0), result_cells::BOARD_FLAG);
    EXPECT_EQ(CRankingBase::flagCell(9), result_cells::BOARD_FLAG + 9);
    for (const int32_t c : {10, 11, -5, -1}) {
        EXPECT_EQ(CRankingBase::flagCell(c), result_cells::BOARD_NEUTRAL_FLAG) << c;
    }
}

// The attract demo: the board's events and tables, its default rows, the flip, coins and
// start, the volumes and TEST.
TEST(ResultsAttract, TheDemoPlaysItsEventThenTheBoard) {
    {
        SCOPED_TRACE("first board: events 0 and 1, the page changes on the flip's 12th update");
        FrontEnd f;
        float se = 0.0f;
        f.check("volumes", [&se] {
            se = CSoundManager::getInstance()->getSeMasterVolume();
            setNetwork(true);
        });
        f.run.jumpTo(DEMO);
        f.run.then("the board", [] {
            const CDemoLoop* const d = current<CDemoLoop>();
            return d != nullptr && d->getState() == CDemoLoop::State::BOARD &&
                   d->getBoard()->getState() == CRankingBase::State::PAGE;
        });
        f.check("all-time page of event 0, ten guests", [] {
            const CRankingBase* const b = current<CDemoLoop>()->getBoard();
            EXPECT_EQ(b->getEvent(), 0u);
            EXPECT_EQ(b->getCycle(), 0u);
            for (uint32_t r = 0; r < RANKING_BOARD_ROWS; ++r) {
                EXPECT_STREQ(b->getRow(r).name, "GUEST   ");
                EXPECT_EQ(b->getRow(r).score, 0.0f);
            }
        });
        f.run.then("the flip ends", [] {
            const CDemoLoop* const d = current<CDemoLoop>();
            return d != nullptr && d->getBoard()->getPagesShown() == 2 &&
                   d->getBoard()->getState() == CRankingBase::State::PAGE;
        });
        f.check("event 1", [] {
            const CRankingBase* const b = current<CDemoLoop>()->getBoard();
            EXPECT_EQ(b->getEvent(), 1u);
            EXPECT_EQ(b->getFlipChangeUpdate(), 12);
        });
        f.until(WARNING).check("volumes back", [&se] {
            EXPECT_EQ(CSoundManager::getInstance()->getSeMasterVolume(), se);
            EXPECT_FALSE(CGameWork::getInstance().isDemo());
        });
        f.expectRun();
    }
    {
        SCOPED_TRACE("a coin goes to the title within the frame");
        FrontEnd f;
        f.run.jumpTo(DEMO).wait(30);
        f.run.then("a coin", [] {
            zqp::hid::test::addCoins(0, 1);
            zqtest::GameRun::boardSettle();
            return true;
        });
        f.until(TITLE).expectRun();
        EXPECT_LE(framesIn(f.run, DEMO), 40u);
    }
    {
        SCOPED_TRACE("TEST opens the operator menu");
        FrontEnd f;
        f.check("TEST enabled", [] { setTestButtonEnabled(true); });
        f.run.jumpTo(DEMO).wait(30);
        f.check("rotation advanced",
                [] { EXPECT_EQ(CGameWork::getInstance().takeDemoEvent(), 4u); });
        f.run.boardKeyNow("TEST down", zqtest::KEY_TEST, true).wait(3);
        f.run.boardKeyNow("TEST up", zqtest::KEY_TEST, false);
        f.until(OPERATOR).check("cursor and rotation reset", [] {
            EXPECT_EQ(CGameWork::getInstance().getRankingPage(), 5);
            EXPECT_EQ(CGameWork::getInstance().takeDemoEvent(), 1u);
        });
        f.expectRun();
    }
}

} // namespace

namespace {

// Each screen at a telling moment: continue at 7, the upload asking, a total result with a new
// record, game over, staff roll, thanks, the demo's event, and a shop page with "ABC".
TEST(ResultsPictures, EachScreenReads) {
    struct Shot {
        const char* file;
        zqtest::Image image{};
    };
    // The ending path: game_over the red GAME OVER over its dark ground, staff_roll the roles
    // scrolling white under the gold STAFF, thanks THANK YOU FOR PLAYING over its blue ramp;
    // demo_event the hurdles' four runners whole at their marks under 110M HURDLES, INSERT COIN,
    // the javelin field's lines unbroken beyond them.
    Shot shots[] = {{"continue_7"}, {"upload_ask"}, {"total_record"}, {"game_over"},
                    {"staff_roll"}, {"thanks"},     {"demo_event"},   {"shop_page"}};
    {
        FrontEnd f;
        f.check("a play with a new long-jump record", [] {
            setNetwork(false);
            CGameWork::getInstance().setPlayerName("ABC");
            storeResult(LONG_JUMP, 8.2f, 0, 1, 1);
            storeResult(BOXING, 40.0f, 1, 0);
            storeResult(0, 10.5f, 0, 1);
            // A lost bout: not counted as played, so the total result gives it 0.0.
            CGameWork::getInstance().storeEventResult(FENCING, 0, 0, 21.0f, 0, 1, 0);
        });
        f.run.jumpTo(CONTINUE);
        f.run.then("7", [] {
            const CContinue* const c = current<CContinue>();
            return c != nullptr && c->getDigit() == 7 && c->getRemaining() < 7600.0f;
        });
        f.run.pictureNow(shots[0].image);
        f.until(TOTAL).untilState<CTotalResult>(CTotalResult::State::WAITING).wait(10);
        // All ten event names; 100M 10.50 SEC 1ST, LONG JUMP 8.20 M 1ST with NEW RECORD, BOXING
        // 40 SEC, the lost FENCING bout "- - SEC", nothing overlapping.
        f.run.pictureNow(shots[2].image);
        f.press(0, 1).until(GAME_OVER).wait(30);
        f.run.pictureNow(shots[3].image);
        f.expectRun();
    }
    {
        FrontEnd f;
        f.check("network", [] { setNetwork(true); });
        f.run.jumpTo(UPLOAD);
        f.untilState<CUploadResult>(CUploadResult::State::ASK).wait(5);
        f.run.pictureNow(shots[1].image);
        f.expectRun();
    }
    {
        FrontEnd f;
        f.run.jumpTo(STAFF_ROLL).wait(200);
        f.run.pictureNow(shots[4].image);
        f.until(THANKS).untilState<CThanks>(CThanks::State::SHOWING).wait(5);
        f.run.pictureNow(shots[5].image);
        f.expectRun();
    }
    {
        FrontEnd f;
        f.check("a shop ranking with ABC", [] {
            setNetwork(false);
            CGameWork::getInstance().setPlayerName("ABC");
            storeResult(0, 9.9f, 0, 1);
            CGameWork::getInstance().registerLocalRanking();
        });
        f.run.jumpTo(DEMO).wait(20);
        f.run.pictureNow(shots[6].image);
        f.run.then("the board's page", [] {
            const CDemoLoop* const d = current<CDemoLoop>();
            return d != nullptr && d->getState() == CDemoLoop::State::BOARD &&
                   d->getBoard()->getState() == CRankingBase::State::PAGE;
        });
        f.wait(10).check("ABC on the board", [] {
            EXPECT_EQ(std::string(current<CDemoLoop>()->getBoard()->getRow(0).name, 3), "ABC");
        });
        // The 100M page: ten rows of place, flag, name and time in SEC, ABC first at 9.90.
        f.run.pictureNow(shots[7].image);
        f.expectRun();
    }
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        EXPECT_TRUE(zqtest::matchesGolden(
            shot.image, std::string("dorvanex/screens/") + shot.file + ".png", 2, 200));
    }
}

// The share of the picture its commonest colour covers (16 levels a channel).
double commonestShare(const zqtest::Image& image) {
    std::vector<uint32_t> bins(4096, 0);
    for (const uint32_t p : image.pixels) {
        ++bins[((p >> 12) & 0xF00u) | ((p >> 8) & 0x0F0u) | ((p >> 4) & 0x00Fu)];
    }
    return image.pixels.empty() ? 1.0
                                : static_cast<double>(*std::max_element(bins.begin(), bins.end())) /
                                      static_cast<double>(image.pixels.size());
}

TEST(ResultsEnding, EveryChapterAfterTheTotalResultShowsItsPicture) {
    // After the total result, the staff roll and the thanks (ten events played) or the game
    // over (fewer) each show their layers from first frame to last: sampled every quarter of
    // a second, no blank screen lasts longer than the fades between chapters (one second).
    constexpr uint32_t SAMPLE_FRAMES = 15;
    constexpr uint32_t NR_SAMPLES = 90;
    constexpr uint32_t MOST_BLANK_SAMPLES = 4;
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "ten events" : "three events");
        FrontEnd f;
        // Each sample is judged once it is taken, up to the warning that follows: one picture
        // at a time, not the whole ending.
        zqtest::Image shot;
        std::vector<int32_t> chapters(NR_SAMPLES, -1);
        bool ended = false;
        uint32_t blank = 0;
        uint32_t longest = 0;
        std::vector<int32_t> shown;
        const auto judge = [&](const uint32_t i) {
            ended = ended || chapters[i] == WARNING;
            if (ended) {
                return;
            }
            const double share = commonestShare(shot);
            blank = share > 0.9 ? blank + 1 : 0;
            longest = std::max(longest, blank);
            if (share <= 0.9 && (shown.empty() || shown.back() != chapters[i])) {
                shown.push_back(chapters[i]);
            }
            if (blank == MOST_BLANK_SAMPLES + 1) {
                zqtest::writePng(zqtest::outputPath("ending_blank_" + std::to_string(i) + ".png"),
                                 shot);
            }
        };
        f.check("a play", [all] {
            setNetwork(false);
            storeResult(LONG_JUMP, 8.2f, 0, 1);
            storeResult(BOXING, 40.0f, 1, 0);
            storeResult(0, 10.5f, 0, 1);
            CGameWork::getInstance().setAllEventsDone(all);
            CGameWork::getInstance().registerLocalRanking();
        });
        f.run.jumpTo(TOTAL);
        f.untilState<CTotalResult>(CTotalResult::State::WAITING).press(0, 1);
        // From the sample taken on the warning on, none is judged: those are neither drawn nor
        // waited for.
        const auto past = [&chapters, &ended](const uint32_t i) {
            return ended || chapters[i] == WARNING;
        };
        for (uint32_t i = 0; i < NR_SAMPLES; ++i) {
            f.check("chapter", [&chapters, &judge, i] {
                if (i > 0) {
                    judge(i - 1);
                }
                chapters[i] = currentChapter();
            });
            f.run.then("picture", [&f, &shot, &past, i] {
                if (!past(i)) {
                    f.run.picture(f.run.frames(), shot);
                }
                return true;
            });
            // Taken at the start of the next frame.
            f.run.then("picture taken", [] { return true; });
            const auto left = std::make_shared<uint32_t>(SAMPLE_FRAMES - 1);
            f.run.then("the next sample",
                       [left, &past, i] { return past(i) || *left == 0 || --*left == 0; });
        }
        f.expectRun();
        judge(NR_SAMPLES - 1);
        EXPECT_LE(longest, MOST_BLANK_SAMPLES);
        const std::vector<int32_t> expected = all ? std::vector<int32_t>{TOTAL, STAFF_ROLL, THANKS}
                                                  : std::vector<int32_t>{TOTAL, GAME_OVER};
        EXPECT_EQ(shown, expected);
    }
}

} // namespace
