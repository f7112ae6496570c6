// Whole plays from the coin to the attract demo, driven like a player on the simulated board.
// Every event chapter (the demo's too) is the event harness's sprint with its result set, so
// that a play of ten events takes seconds: network ranking on against the local ranking server,
// and off; each result entering "ranking.dat" once over a credit with three continues; the
// bookkeeping of the play after the game over.
#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/opdata/DataFileFormat.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/CContinue.h"
#include "dorvanex/screens/CDemoLoop.h"
#include "dorvanex/screens/CEndingScreens.h"
#include "dorvanex/screens/CRankingBoard.h"
#include "dorvanex/screens/CSelectCharacter.h"
#include "dorvanex/screens/CSelectGame.h"
#include "dorvanex/screens/CSelectName.h"
#include "dorvanex/screens/CTotalResult.h"
#include "dorvanex/screens/CUploadResult.h"
#include "dorvanex/screens/RankingProtocol.h"
#include "tests/dorvanex/screens/FrontEndRun.h"
#include "tests/dorvanex/screens/ScreenChanges.h"
#include "tests/support/CStandInEvent.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/HangGuard.h"
#include "tools/rankserver/RankServer.h"
#include "zq/file/ZqByteWriter.h"
#include "zq/platform/hid/hid_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zqtest::front_end;
using zqtest::GameRun;

constexpr uint32_t EVENTS = CGameWork::NR_EVENTS;
// Frame steps: 16 ms on the screens photographed or timed, 100 ms through the waits.
constexpr uint32_t FAST_MS = 16;
constexpr uint32_t WAIT_MS = 100;

bool isEventChapter(const int32_t chapter) {
    return chapter >= FIRST_EVENT_CHAPTER && chapter < FIRST_EVENT_CHAPTER + int32_t{EVENTS};
}

// The game's chapters, with the harness's sprint in every event chapter and in the demo.
std::unique_ptr<CSequence> quickEvents(const int32_t number) {
    if (isEventChapter(number)) {
        return std::make_unique<CStandInEvent>(static_cast<uint32_t>(number - FIRST_EVENT_CHAPTER));
    }
    if (number == DEMO) {
        return std::make_unique<CDemoLoop>(&quickEvents);
    }
    return SequenceFactory(number);
}

// The score of a default table's place (from 0): in the cabinet's top ten it shows on the
// boards.
float placeScore(const uint32_t event, const uint32_t place) {
    RankingEntry table[RANKING_TABLE_SIZE] = {};
    resetRankingTable(table, event);
    return table[place].score;
}

// Every event's race ends at once with player 1 third on the default table: won (single key
// 0), or lost (key 3) the given number of times first.
void setResults(const std::map<uint32_t, int>& losses) {
    for (uint32_t e = 0; e < EVENTS; ++e) {
        CStandInEvent::setTestResult(e, placeScore(e, 2), losses.count(e) != 0 ? 3 : 0);
    }
}

void clearResults() {
    for (uint32_t e = 0; e < EVENTS; ++e) {
        CStandInEvent::setTestResult(e, 0.0f, -1);
    }
}

// A board key pressed for three frames.
struct Press {
    uint32_t held = 0;
    void start() {
        zqp::hid::test::key(KEYS[0][1], true);
        GameRun::boardSettle();
        held = PRESS_FRAMES;
    }
    // True while the press lasts.
    bool step() {
        if (held == 0) {
            return false;
        }
        if (--held == 0) {
            zqp::hid::test::key(KEYS[0][1], false);
            GameRun::boardSettle();
        }
        return true;
    }
};

// The player through the events: decides on the event select, and on a continue screen drops
// coins for the mode's continue and starts again (`continuesWanted` times at most, then lets the
// count run out), until the chapter `end` runs. Each lost attempt takes one of the credit's
// three tickets (every battle takes one); an event lost as often as `losses` says is won at the
// next attempt, with a better result. Counts the attempts and the continues.
struct EventPlayer {
    int32_t end = 0;
    std::map<uint32_t, int> losses;
    int continuesWanted = std::numeric_limits<int>::max();
    int events = 0;
    int continues = 0;
    int32_t last = -1;
    Press press;
    uint32_t settle = 0;

    void left(const int32_t chapter) {
        if (!isEventChapter(chapter)) {
            return;
        }
        const auto e = static_cast<uint32_t>(chapter - FIRST_EVENT_CHAPTER);
        if (losses.count(e) != 0 && --losses[e] == 0) {
            CStandInEvent::setTestResult(e, placeScore(e, 1), 0);
        }
    }
    bool step() {
        if (press.step()) {
            return false;
        }
        const int32_t chapter = currentChapter();
        if (chapter != last) {
            events += isEventChapter(chapter) ? 1 : 0;
            continues += last == CONTINUE && chapter == EVENT_SELECT ? 1 : 0;
            left(last);
            last = chapter;
            settle = 5;
        }
        if (runs(end)) {
            return true;
        }
        if (settle > 0) {
            --settle;
            return false;
        }
        const CSelectGame* const select = current<CSelectGame>();
        const CContinue* const offer = current<CContinue>();
        if (select != nullptr && select->getState() == CSelectGame::State::WAITING) {
            press.start();
            settle = 10;
        } else if (offer != nullptr && offer->getState() == CContinue::State::COUNTING &&
                   continues < continuesWanted) {
            const int32_t mode = CGameWork::getInstance().getMode();
            if (CCredit::getContinueState(mode) != CCredit::CREDIT_ENOUGH) {
                zqp::hid::test::addCoins(0, 1);
                GameRun::boardSettle();
            } else {
                press.start();
            }
            settle = 10;
        }
        return false;
    }
};

// A step that waits on the ranking server: the frames run far faster than real time with
// drawing off, so each frame waiting gives the server and the connection some real time, and
// the frame budget stays a real-time bound.
void untilServer(FrontEnd& f, const std::string& name, std::function<bool()> done) {
    f.run.then(name, [done] {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
    });
}

// The local server answers well within this, however long a loaded machine's sanitized TLS
// handshake takes.
constexpr uint32_t ANSWER_TIMEOUT_MS = zqtest::HANG_LIMIT_MS;

void setNetwork(const bool on) {
    CGameSettings::getInstance()->setValue(GameSetting::NETWORK_RANKING, on ? 1 : 0);
}

void setStep(FrontEnd& f, const uint32_t ms) {
    f.check("frames of " + std::to_string(ms) + " ms", [ms] { GameRun::setStep(ms); });
}

// From the title to the event select: a coin, single play, the first athlete and the name "ABC"
// (the name entry's A, then B and C from the blank, then END, the blank's previous code).
void enterAbc(FrontEnd& f) {
    f.toCharacterSelect(false);
    f.untilState<CSelectCharacter>(CSelectCharacter::State::CHOOSING).wait(10).press(0, 1);
    f.untilState<CSelectCharacter>(CSelectCharacter::State::NAME_ENTRY);
    f.run.then("editing", nameEditing);
    const std::string keys = "dnndnnndpd";
    for (const char k : keys) {
        if (k == 'd') {
            f.press(0, 1).wait(4);
        } else {
            f.press(0, k == 'n' ? 0 : 2).run.then("editing", nameEditing);
        }
    }
    untilServer(f, "the name checked", [] { return runs(EVENT_SELECT); });
}

// Names of a board's rows.
std::vector<std::string> boardNames(const CRankingBase& board) {
    std::vector<std::string> names;
    for (uint32_t r = 0; r < RANKING_BOARD_ROWS; ++r) {
        std::string name(board.getRow(r).name, strnlen(board.getRow(r).name, 8));
        name.erase(name.find_last_not_of(' ') + 1);
        names.push_back(name);
    }
    return names;
}

bool boardPage(const int32_t pagesShown) {
    const CDemoLoop* const d = current<CDemoLoop>();
    return d != nullptr && d->getState() == CDemoLoop::State::BOARD &&
           d->getBoard()->getPagesShown() == pagesShown &&
           d->getBoard()->getState() == CRankingBase::State::PAGE;
}

// An entry stored on the server through its own protocol, as a cabinet sends it.
void storeOnServer(rankserver::RankServer& server, const uint32_t event, const char* name,
                   const int32_t score100) {
    std::vector<uint8_t> body(rankproto::ENTRY_SIZE, 0);
    ZqByteWriter::store<uint32_t>(body.data(), rankproto::VERSION);
    std::memcpy(body.data() + rankproto::HEADER_CODE, rankproto::CLIENT_CODE,
                std::strlen(rankproto::CLIENT_CODE));
    std::memcpy(body.data() + rankproto::HEADER_COMMAND, rankproto::COMMAND_ENTRY,
                std::strlen(rankproto::COMMAND_ENTRY));
    ZqByteWriter::store<uint32_t>(
        body.data() + rankproto::ENTRY_GAME_ID,
        static_cast<uint32_t>(eventToGameId(static_cast<int32_t>(event))));
    std::memcpy(body.data() + rankproto::ENTRY_NAME, name, std::strlen(name));
    ZqByteWriter::store<int32_t>(body.data() + rankproto::ENTRY_SCORE, score100);
    ZqByteWriter::store<int32_t>(body.data() + rankproto::ENTRY_COUNTRY, 2);
    rankserver::Request request;
    request.method = "POST";
    request.target = rankproto::API_PATH;
    request.body.assign(body.begin(), body.end());
    request.hadClientCert = true;
    const std::string answer = server.answer(request);
    ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 40);
}

// Rows another cabinet sent before, kept in the state folder: a server of its own stores them
// and stops before the game's server starts on the same folder.
void seedServer(const std::filesystem::path& state) {
    rankserver::Options o;
    o.stateDir = zqtest::withRankServerCerts(state).string();
    rankserver::RankServer seed(o);
    storeOnServer(seed, 0, "KAITO", 1012);
    storeOnServer(seed, 1, "MIRA", 1345);
}

// On the upload screen, once the cabinet is online: YES, the server's answer "SENT" with the
// panel's network lamp lit.
void sendResults(FrontEnd& f) {
    f.untilState<CUploadResult>(CUploadResult::State::ASK);
    untilOnline(f);
    f.press(0, 1);
    untilServer(f, "the upload answered", [] {
        const CUploadResult* const u = current<CUploadResult>();
        return u != nullptr && u->getState() == CUploadResult::State::RESULT;
    });
    f.wait(5).check(
        "sent", [] { EXPECT_EQ(current<CUploadResult>()->getStatus(), CUploadResult::STATUS_OK); });
}
// The demo's network board with the seeded rows (and `second` on the 100 m's second row): its
// first page photographed (at 16 ms steps, then 100 ms again when `stepped`), then the second.
void networkBoard(FrontEnd& f, zqtest::Image& page, const bool stepped, const char* second) {
    f.run.then("the first page", [] { return boardPage(1); });
    if (stepped) {
        setStep(f, FAST_MS);
    }
    f.wait(10).check("the network's all-time 100 m", [second] {
        const CRankingBase* const b = current<CDemoLoop>()->getBoard();
        EXPECT_NE(dynamic_cast<const CNetRanking*>(b), nullptr);
        EXPECT_EQ(b->getEvent(), 0u);
        EXPECT_EQ(boardNames(*b)[0], "KAITO");
        EXPECT_EQ(boardNames(*b)[1], second);
    });
    f.run.pictureNow(page);
    if (stepped) {
        setStep(f, WAIT_MS);
    }
    f.run.then("the second page", [] { return boardPage(2); });
    f.check("the 110 m hurdles", [] {
        const CRankingBase* const b = current<CDemoLoop>()->getBoard();
        EXPECT_EQ(b->getEvent(), 1u);
        EXPECT_EQ(boardNames(*b)[0], "MIRA");
    });
}

// The tables of "ranking.dat" on drive e:.
std::vector<RankingEntry> storedTables(const GameRun& run) {
    std::vector<RankingEntry> tables(size_t{RANKING_EVENTS} * RANKING_TABLE_SIZE);
    std::ifstream in(run.environment().driveE() / "SPORTS_OPTION" / "ranking.dat",
                     std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<uint8_t> payload(RANKING_PAYLOAD_SIZE);
    EXPECT_TRUE(decodeDataFile(bytes.data(), bytes.size(), payload.data(), payload.size()).valid);
    decodeRankingTables(payload.data(), tables.data());
    return tables;
}

// Network on: the name checked by the server, ten events (three of them lost three times, so
// three continues), the upload, the
// total result, the ending screens, and the demo's network board with the server's rows.
TEST(ResultsLoop, NetworkOnFromTheCoinToTheNetworkBoard) {
    const std::filesystem::path state = processTempPath("dorvanex_results_loop_on");
    std::filesystem::remove_all(state);
    // Rows another cabinet sent before: the game downloads them at start.
    seedServer(state);
    const std::unique_ptr<rankserver::RankServer> server = startRankServer(true, state.string());
    zqtest::Image page;
    EventPlayer player;
    player.end = UPLOAD;
    player.losses = {{0, 3}, {2, 3}, {3, 3}};
    {
        GameRun::Options options;
        options.maxFrames = 12000;
        FrontEnd f(options);
        // The changes of the whole play, the upload and the ending screens among them.
        const ChangeWatch changes(f.run);
        f.check("network ranking, quick events", [&player] {
            setNetwork(true);
            setRankingTimeout(ANSWER_TIMEOUT_MS);
            setResults(player.losses);
            CSequenceManager::getInstance()->setFactory(&quickEvents);
        });
        enterAbc(f);
        f.check("the server accepted the name", [] {
            EXPECT_EQ(std::string(CGameWork::getInstance().getName(), 3), "ABC");
            EXPECT_EQ(CGameWork::getInstance().getNameEntryResult(), 0);
        });
        setStep(f, WAIT_MS);
        f.run.then("ten events", [&player] { return player.step(); });
        setStep(f, FAST_MS);
        sendResults(f);
        f.press(0, 1).until(TOTAL).untilState<CTotalResult>(CTotalResult::State::WAITING);
        setStep(f, WAIT_MS);
        f.press(0, 1).until(STAFF_ROLL).until(THANKS).until(WARNING).until(TITLE).until(DEMO);
        networkBoard(f, page, true, "ABC");
        f.until(WARNING).expectRun();
        EXPECT_GE(changes.changesSeen(), 40u);
        EXPECT_EQ(changes.faults(), std::vector<std::string>{});
    }
    clearResults();
    EXPECT_EQ(player.events, int{EVENTS} + 9);
    EXPECT_EQ(player.continues, 3);
    // Each single-mode result reached the server once.
    size_t abc = 0;
    for (const rankserver::StoredEntry& e : server->entries()) {
        abc += e.name == "ABC" ? 1 : 0;
    }
    EXPECT_EQ(abc, size_t{EVENTS});
    ::unsetenv("DORVANEX_RANKING_SERVER");
    std::filesystem::remove_all(state);
}

// Network on against the local ranking server, each screen on its own: a long-jump result
// sent and its answer, and the demo's network board with the rows the server held at start.
TEST(ResultsLoop, NetworkPicturesSentUploadAndServerRows) {
    const std::filesystem::path state = processTempPath("dorvanex_results_loop_pictures");
    zqtest::Image sent;
    zqtest::Image page;
    {
        std::filesystem::remove_all(state);
        const std::unique_ptr<rankserver::RankServer> server =
            startRankServer(true, state.string());
        FrontEnd f;
        f.check("a played long jump", [] {
            setNetwork(true);
            setRankingTimeout(ANSWER_TIMEOUT_MS);
            CGameWork::getInstance().setPlayerName("ABC");
            CGameWork::getInstance().storeEventResult(2, 0, 1, 8.2f, 1, 0, 0);
        });
        f.run.jumpTo(UPLOAD);
        sendResults(f);
        f.run.pictureNow(sent);
        f.expectRun();
    }
    {
        std::filesystem::remove_all(state);
        seedServer(state);
        const std::unique_ptr<rankserver::RankServer> server =
            startRankServer(true, state.string());
        FrontEnd f;
        f.check("network ranking, quick events", [] {
            setNetwork(true);
            setResults({});
            CSequenceManager::getInstance()->setFactory(&quickEvents);
        });
        f.run.jumpTo(WARNING);
        untilServer(f, "the server's tables downloaded", [] {
            RankingEntry board[RANKING_BOARD_ROWS] = {};
            getNetRankingTable(0, board, 0);
            return std::strncmp(board[0].name, "KAITO", 6) == 0;
        });
        // The panel's network lamp shows the answer of the connection check.
        untilServer(f, "the server answered the check",
                    [] { return isConnectionCheckDone() && isRankingServerOnline(); });
        f.until(DEMO);
        networkBoard(f, page, false, "GUEST");
        f.expectRun();
    }
    clearResults();
    ::unsetenv("DORVANEX_RANKING_SERVER");
    std::filesystem::remove_all(state);
    EXPECT_TRUE(zqtest::matchesGolden(sent, "dorvanex/screens/upload_sent.png", 2, 200));
    // The 100M ALL TIME page: KAITO at 10.12 SEC, then nine GUEST rows without a time (--.--).
    EXPECT_TRUE(zqtest::matchesGolden(page, "dorvanex/screens/network_page.png", 2, 200));
}

// Network off: a lost event whose continue runs out, the total result, the game over with the
// play in the bookkeeping, and a demo whose cabinet board shows "ABC".
TEST(ResultsLoop, NetworkOffAContinueRunsOutAndTheShopBoardShowsTheName) {
    FrontEnd f;
    // Every change of screen on the way shows a screen or a cover, never the bare background.
    const ChangeWatch changes(f.run);
    EventPlayer player;
    player.end = CONTINUE;
    player.losses = {{0, 3}};
    f.check("network off, bookkeeping on, quick events", [&player] {
        setNetwork(false);
        CGameSettings::getInstance()->setValue(GameSetting::BOOKKEEPING, 1);
        bookkeepingClearAll();
        setResults(player.losses);
        CSequenceManager::getInstance()->setFactory(&quickEvents);
    });
    enterAbc(f);
    f.run.then("the 100 m, lost with every ticket", [&player] { return player.step(); });
    setStep(f, WAIT_MS);
    f.until(TOTAL).untilState<CTotalResult>(CTotalResult::State::WAITING).press(0, 1);
    f.until(GAME_OVER).until(WARNING).check("the play in the bookkeeping", [] {
        std::vector<int32_t> days(7 * bookkeeping::COUNTERS);
        ASSERT_EQ(bookkeepingGetLast7DayRecords(days.data()), 1);
        int64_t plays = 0;
        for (int32_t d = 0; d < 7; ++d) {
            for (int32_t c = 0; c < 20; ++c) {
                plays += std::max(0, days[static_cast<size_t>(d * bookkeeping::COUNTERS +
                                                              bookkeeping::CHARACTER_PLAYS + c)]);
            }
        }
        EXPECT_EQ(plays, 1);
    });
    f.until(TITLE).until(DEMO).run.then("the board", [] { return boardPage(1); });
    f.check("the cabinet's board with ABC", [] {
        const CRankingBase* const b = current<CDemoLoop>()->getBoard();
        EXPECT_NE(dynamic_cast<const CShopRanking*>(b), nullptr);
        const std::vector<std::string> names = boardNames(*b);
        EXPECT_NE(std::find(names.begin(), names.end(), "ABC"), names.end());
    });
    f.expectRun();
    clearResults();
    EXPECT_EQ(player.events, 3) << "a credit's three tickets";
    EXPECT_GE(changes.changesSeen(), 12u);
    EXPECT_EQ(changes.faults(), std::vector<std::string>{});
    EXPECT_LE(f.run.frames(), 2500u);
}

// A battle credit: both players' athletes, three events, a continue, three more events and a
// continue whose count runs out to the game over; every change of screen watched.
TEST(ResultsLoop, BattleCreditContinuesOnceThenItsCountRunsOutToTheGameOver) {
    FrontEnd f;
    const ChangeWatch changes(f.run);
    EventPlayer player;
    player.end = GAME_OVER;
    player.continuesWanted = 1;
    f.check("network off, quick events", [] {
        setNetwork(false);
        setResults({});
        CSequenceManager::getInstance()->setFactory(&quickEvents);
    });
    f.toCharacterSelect(true);
    f.untilState<CSelectCharacter>(CSelectCharacter::State::CHOOSING).wait(10);
    f.press(0, 1).press(1, 1).until(EVENT_SELECT);
    setStep(f, WAIT_MS);
    f.run.then("six events, a continue and a count run out", [&player] { return player.step(); });
    f.until(WARNING).until(TITLE).expectRun();
    clearResults();
    EXPECT_EQ(player.events, 6) << "the credit's three tickets and the continue's";
    EXPECT_EQ(player.continues, 1);
    EXPECT_GE(changes.changesSeen(), 20u);
    EXPECT_EQ(changes.faults(), std::vector<std::string>{});
}

// A credit with three continues over the ten events, network off: each result is in
// "ranking.dat" once.
TEST(ResultsLoop, TenEventsWithThreeContinuesEnterEachResultOnce) {
    FrontEnd f;
    EventPlayer player;
    player.end = TOTAL;
    player.losses = {{0, 3}, {2, 3}, {3, 3}};
    f.check("network off, quick events", [&player] {
        setNetwork(false);
        setResults(player.losses);
        CSequenceManager::getInstance()->setFactory(&quickEvents);
    });
    enterAbc(f);
    setStep(f, WAIT_MS);
    f.run.then("ten events", [&player] { return player.step(); });
    f.untilState<CTotalResult>(CTotalResult::State::WAITING);
    f.expectRun();
    clearResults();
    EXPECT_EQ(player.events, int{EVENTS} + 9);
    EXPECT_EQ(player.continues, 3);
    // Each result ABC entered is there once: the lost one entered at the first continue, and
    // the better won one that replaced it.
    const std::vector<RankingEntry> tables = storedTables(f.run);
    for (uint32_t e = 0; e < EVENTS; ++e) {
        std::vector<float> scores;
        for (uint32_t i = 0; i < RANKING_TABLE_SIZE; ++i) {
            const RankingEntry& entry = tables[e * RANKING_TABLE_SIZE + i];
            if (std::strncmp(entry.name, "ABC", 4) == 0) {
                scores.push_back(entry.score);
            }
        }
        std::vector<float> expected = {placeScore(e, 2)};
        if (player.losses.count(e) != 0) {
            expected.push_back(placeScore(e, 1));
        }
        std::sort(scores.begin(), scores.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(scores, expected) << "event " << e;
    }
}

} // namespace
