// The network ranking client against the local ranking server (in this process, on
// 127.0.0.1, with the development client certificate): the protocol on the wire, what gets
// published, the ranks predicted, and a table of failures each of which must leave the task
// usable and the player's data alone.
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/opdata/CMemoryDataFileOps.h"
#include "dorvanex/core/opdata/DataFile.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/RankingProtocol.h"
#include "dorvanex/screens/SPInternetRankingTask.h"
#include "tests/support/GameRun.h"
#include "tests/support/HangGuard.h"
#include "tests/support/RankServerCerts.h"
#include "tools/httpserve/PemCert.h"
#include "tools/rankserver/RankServer.h"
#include "zq/net/ZqNetSystem.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Frame time given to every main1 call; the tests count frames, so this value only feeds the
// task's own timers.
constexpr float FRAME_MS = 16.0f;

// Keyed by process id, so two test processes running at once never share server state folders.
fs::path scratchRoot() {
    return fs::temp_directory_path() / ("zqrank-" + std::to_string(::getpid()));
}

// A state folder per server, with the program's certificates.
fs::path newStateDir(const std::string& name) {
    // Emptied first, so a server started on this folder never begins with entries stored under the
    // same test name.
    const fs::path dir = scratchRoot() / name;
    fs::remove_all(dir);
    return zqtest::withRankServerCerts(dir);
}

// Removes the scratch folders when the program ends.
struct ScratchCleanup {
    ScratchCleanup() = default;
    ScratchCleanup(const ScratchCleanup&) = delete;
    ScratchCleanup& operator=(const ScratchCleanup&) = delete;
    // The error_code overload keeps a failed delete from throwing out of a destructor at program
    // exit.
    ~ScratchCleanup() {
        std::error_code ec;
        fs::remove_all(scratchRoot(), ec);
    }
} g_cleanup;

// Reads a NUL-terminated text field starting at byte `at`, at most 16 bytes, so an unterminated
// field stops there instead of running on. The caller must keep `at` within the body; requests()
// does this by checking the size first.
std::string bodyText(const std::string& body, const size_t at) {
    return std::string(body.c_str() + at, strnlen(body.c_str() + at, 16));
}

// Reads the 32-bit value at byte `at` through ZqByteReader, whose byte order the offsets checked
// below depend on.
uint32_t u32At(const std::string& body, const size_t at) {
    return ZqByteReader::load<uint32_t>(reinterpret_cast<const uint8_t*>(body.data()) + at);
}

// Copies at most size - 1 bytes into the zeroed entry, so the last byte of the name stays a
// terminator even for a name that is too long.
RankingEntry entryOf(const char* const name, const float score, const int32_t character) {
    RankingEntry e{};
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.score = score;
    e.character = character;
    return e;
}

// Each test gets its own state folder named after the test, game services, in-memory data files,
// settings with network ranking on, offline word 2 and a started net system. TearDown releases the
// ranking store before the server and the net system, so no task request is still running against
// either.
class RankingClientTest : public testing::Test {
protected:
    void SetUp() override {
        // The test name picks the state folder, so each test's server starts with its own stored
        // entries.
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        m_state = newStateDir(test);
        m_services = std::make_unique<zqtest::GameServices>(0);
        ::setenv("DORVANEX_CERT_DIR", ZQ_DEVCERT_DIR, 1);
        // Data files go to memory, so ranking.dat and the rest never touch the disk and can be
        // compared byte for byte.
        setDataFileOps(&m_disk);
        ASSERT_EQ(CGameSettings::create(), 0);
        CGameSettings::getInstance()->setValue(GameSetting::NETWORK_RANKING, 1);
        // Starts at 2, so a test can see it change to 0 once the server is reached, or stay at 2
        // when ranking is off.
        CGameWork::getInstance().setOfflineWord(2);
        ZqNetSystem::sysInit();
    }
    void TearDown() override {
        releaseRankingStore();
        m_server.reset();
        ZqNetSystem::sysQuit();
        CGameSettings::release();
        m_services.reset();
        setDataFileOps(nullptr);
        // The failure rows and some tests change these variables; unsetting them keeps the next
        // test from reaching a server that is gone.
        for (const char* v : {"DORVANEX_CERT_DIR", "DORVANEX_CA_FILE", "DORVANEX_RANKING_SERVER"}) {
            ::unsetenv(v);
        }
        fs::remove_all(m_state);
    }

    // port 0: the last one used, else any.
    void startServer(std::vector<std::string> refused = {}) {
        // m_port is 0 on the first start, so the server picks a port; later starts reuse it, so a
        // restarted server answers at the address the environment already names. The environment
        // is set after construction because only then is the port known.
        rankserver::Options o;
        o.stateDir = m_state.string();
        o.refusedWords = std::move(refused);
        o.port = m_port;
        o.connectionDeadlineMs = m_connectionDeadlineMs;
        // Needed for requests(), clearRequests() and every check on what went over the wire.
        o.recordRequests = true;
        m_server = std::make_unique<rankserver::RankServer>(o);
        m_port = m_server->port();
        ::setenv("DORVANEX_CA_FILE", m_server->caFile().c_str(), 1);
        ::setenv("DORVANEX_RANKING_SERVER",
                 ("127.0.0.1:" + std::to_string(m_server->port())).c_str(), 1);
    }
    // A new store and task, as the root makes them, with a time-out.
    SPInternetRankingTask& startTask(const uint32_t timeoutMs = 20000) {
        // The old store goes first, so every call gives a fresh task with no leftover state, made
        // the same way the game's root makes it.
        releaseRankingStore();
        createRankingStore(nullptr, &SPInternetRankingTask::create);
        auto* const task = static_cast<SPInternetRankingTask*>(getRankingClient());
        task->init();
        // EXPECT rather than ASSERT, because an ASSERT cannot return from a function that returns
        // a reference.
        EXPECT_TRUE(setRankingTimeout(timeoutMs));
        return *task;
    }
    SPInternetRankingTask& task() {
        return *static_cast<SPInternetRankingTask*>(getRankingClient());
    }
    // Runs frames until the condition holds (the bound only keeps a stuck request from
    // hanging the run); counts them.
    bool runUntil(const std::function<bool()>& done, int* frames = nullptr) {
        // The condition is checked before each frame, so a condition that already holds costs no
        // frame; waitFor ends a loop that never finishes.
        return zqtest::waitFor("the ranking task", [&] {
            if (done()) {
                return true;
            }
            task().main1(FRAME_MS);
            if (frames != nullptr) {
                ++*frames;
            }
            return false;
        });
    }
    // The requests under way are over and the task has taken in their outcome (a changed
    // online flag resets it on the next frame).
    bool settle(int* frames = nullptr) {
        // Idle means the connection check is over and the task has left every request state.
        const auto idle = [&] {
            return isConnectionCheckDone() &&
                   task().getState() == SPInternetRankingTask::State::IDLE;
        };
        // Three rounds of waiting for idle, each followed by one more frame, then a last wait. A
        // change of the online flag takes effect on the frame after the requests end, and the
        // extra frame lets that reset start any new request, which the next wait then sees
        // through.
        for (int i = 0; i < 3; ++i) {
            if (!runUntil(idle, frames)) {
                return false;
            }
            task().main1(FRAME_MS);
        }
        return runUntil(idle, frames);
    }
    // Picks recorded requests by the command text at offset 20. Bodies shorter than 36 bytes, such
    // as the check's GET, are skipped, which also keeps bodyText inside the body.
    std::vector<rankserver::Request> requests(const char* command) const {
        std::vector<rankserver::Request> out;
        for (const rankserver::Request& r : m_server->requests()) {
            if (r.body.size() >= 36 && bodyText(r.body, 20) == command) {
                out.push_back(r);
            }
        }
        return out;
    }
    void upload(const std::vector<std::pair<uint32_t, RankingEntry>>& entries,
                int32_t* ranks = nullptr) {
        // Clears the pending entries first, so only the given ones are uploaded; each pair is the
        // event index and its entry.
        clearPendingRankEntries();
        for (auto [event, e] : entries) {
            setPendingRankEntry(e, event);
        }
        // startScoreUpload always writes predicted ranks, so a local array takes them when the
        // caller does not want them.
        int32_t local[RANKING_UPLOAD_RANKS] = {};
        startScoreUpload(ranks != nullptr ? ranks : local);
    }

    std::unique_ptr<zqtest::GameServices> m_services;
    fs::path m_state;
    CMemoryDataFileOps m_disk;
    std::unique_ptr<rankserver::RankServer> m_server;
    uint16_t m_port = 0;
    // The server's deadline for one connection; ASlowClientCostsOnlyItsOwnConnection raises it
    // before starting the server.
    int m_connectionDeadlineMs = 5000;
};

// The first settle must send the download (a POST of 36 bytes: the value 1 at offset 0, the text
// A0001 at 4, the command at 20, with a Range header), then the check (a GET without Range), both
// with the client certificate and the same fixed headers.
TEST_F(RankingClientTest, FirstFramesDownloadThenCheckWithTheProtocolsHeaders) {
    startServer();
    startTask();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(isRankingServerOnline());
    EXPECT_EQ(CGameWork::getInstance().getOfflineWord(), 0);
    const std::vector<rankserver::Request> seen = m_server->requests();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/zarvometrix/api");
    EXPECT_EQ(seen[0].body.size(), 36u);
    EXPECT_EQ(u32At(seen[0].body, 0), 1u);
    EXPECT_EQ(bodyText(seen[0].body, 4), "A0001");
    EXPECT_EQ(bodyText(seen[0].body, 20), "get_ranking");
    EXPECT_EQ(seen[0].header("Range"), "bytes=0-72039");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].target, "/zarvometrix/check");
    EXPECT_FALSE(seen[1].has("Range"));
    for (const rankserver::Request& r : seen) {
        EXPECT_TRUE(r.hadClientCert);
        EXPECT_EQ(r.header("Content-Type"), "application/octed-stream");
        EXPECT_EQ(r.header("Accept"), "*/*");
        EXPECT_EQ(r.header("Connection"), "close");
        EXPECT_EQ(r.header("User-Agent"), "user-agent");
    }
    // The published image must equal the server's own image for every byte of IMAGE_SIZE.
    ASSERT_NE(task().getPublishedImage(), nullptr);
    EXPECT_EQ(std::memcmp(task().getPublishedImage(), m_server->buildImage().data(),
                          rankproto::IMAGE_SIZE),
              0);
}

TEST_F(RankingClientTest, ResultsGoUpOnePerEventAndComeBackInTheImage) {
    startServer();
    startTask();
    ASSERT_TRUE(settle());
    // Clears the download and check already recorded, so only the uploads are counted below.
    m_server->clearRequests();
    // Events 0 and 5; the server is expected to see game ids 1 and 5, and the characters 0 and 5
    // become countries 1 and 4.
    upload({{0, entryOf("ABC", 10.83f, 0)}, {5, entryOf("ABC", 30.0f, 5)}});
    bool ok = false;
    ASSERT_TRUE(runUntil([&] { return getRankingRequestResult(&ok); }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(getLastUploadStatus(), 200);
    const std::vector<rankserver::Request> sent = requests("entry_ranking");
    ASSERT_EQ(sent.size(), 2u);
    const uint32_t games[] = {1, 5};
    // Scores go up times 100 and truncated: 10.83f is stored a little under 10.83, so 10.83 x 100
    // sends 1082 and 30.0 sends 3000.
    const int32_t scores[] = {1082, 3000};
    const int32_t countries[] = {1, 4};
    for (size_t i = 0; i < 2; ++i) {
        const std::string& b = sent[i].body;
        // Each upload is its own 64-byte body: game id at 36, name at 40, score at 56, country at
        // 60.
        ASSERT_EQ(b.size(), 64u);
        EXPECT_EQ(bodyText(b, 4), "A0001");
        EXPECT_EQ(u32At(b, 36), games[i]);
        EXPECT_EQ(bodyText(b, 40), "ABC");
        EXPECT_EQ(static_cast<int32_t>(u32At(b, 56)), scores[i]);
        EXPECT_EQ(static_cast<int32_t>(u32At(b, 60)), countries[i]);
        EXPECT_FALSE(sent[i].has("Range"));
    }
    // A new run downloads what the server stored.
    startTask();
    ASSERT_TRUE(settle());
    RankingEntry board[RANKING_BOARD_ROWS] = {};
    // The server's table for this game has ABC first and its filler rows after it.
    ASSERT_TRUE(getNetRankingTable(0, board, 5));
    EXPECT_STREQ(board[0].name, "ABC");
    EXPECT_FLOAT_EQ(board[0].score, 30.0f);
    EXPECT_EQ(board[0].character, 5);
    EXPECT_STREQ(board[1].name, "GUEST   ");
    EXPECT_EQ(board[1].character, 10);
    ASSERT_TRUE(getNetRankingTable(2, board, 0));
    // 1082 comes back as 10.82, so what the board shows is the truncated value that was sent, not
    // the score that was entered.
    EXPECT_FLOAT_EQ(board[0].score, 10.82f) << "the weekly table, as sent";
}

TEST_F(RankingClientTest, PredictedRanksComeFromRealInsertionsOnly) {
    startServer();
    int32_t ranks[RANKING_UPLOAD_RANKS] = {};
    // No settle: no image has been published when the upload below predicts its ranks.
    startTask();
    // Nothing published yet: no rank at all (not "first").
    upload({{0, entryOf("A", 11.0f, 1)}}, ranks);
    for (const int32_t r : ranks) {
        EXPECT_EQ(r, -1);
    }
    // The upload still goes out, so the server stores A at 11.0 for event 0.
    ASSERT_TRUE(runUntil([] {
        bool ok = false;
        return getRankingRequestResult(&ok);
    }));
    startTask();
    ASSERT_TRUE(settle());
    // After the download, B at 10.0 lands ahead of A's 11.0 in all three tables of event 0 (ranks
    // 0 to 2), C goes into event 3's empty tables, and event 1, which has no entry, gets -1. Ranks
    // are laid out three per event.
    upload({{0, entryOf("B", 10.0f, 1)}, {3, entryOf("C", 50.0f, 2)}}, ranks);
    EXPECT_EQ(ranks[0], 0);
    EXPECT_EQ(ranks[1], 0);
    EXPECT_EQ(ranks[2], 0);
    EXPECT_EQ(ranks[3 * 3], 0) << "javelin into empty tables";
    EXPECT_EQ(ranks[1 * 3], -1) << "no entry";
    RankingEntry board[RANKING_BOARD_ROWS] = {};
    // The prediction also inserted B into the published image, so the board already shows B above
    // A before any new download.
    getNetRankingTable(0, board, 0);
    EXPECT_STREQ(board[0].name, "B");
    EXPECT_STREQ(board[1].name, "A");
}

TEST_F(RankingClientTest, AnIdenticalReplyIsNotInflatedUnlessAsked) {
    startServer();
    // Drives the transport directly, without a task, so every download can be checked on its own.
    RankingTransport t;
    ASSERT_TRUE(initRankingTransport(t, 0));
    setRankingHttpTimeout(t, 20000);
    std::vector<uint8_t> target(rankproto::IMAGE_SIZE);
    const auto download = [&] {
        uint32_t err = 0;
        uint32_t status = 0;
        EXPECT_TRUE(startGetRanking(t, target.data(), &err));
        int32_t result = -1;
        // -1 means still running; any other value is the finished request's result, here the HTTP
        // status.
        while ((result = pollRankingRequest(t, &err, &status)) == -1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return result;
    };
    EXPECT_EQ(download(), 200);
    // The first download changes the target, so takeRankingChanged reports it.
    EXPECT_TRUE(takeRankingChanged(t, true));
    EXPECT_EQ(download(), 200);
    // Same bytes as before, so no change is reported while unchanged replies are not accepted.
    EXPECT_FALSE(takeRankingChanged(t, true)) << "the same bytes again";
    // From here an identical reply is inflated and reported as changed, as the next download
    // shows.
    setAcceptUnchangedRanking(t, true);
    EXPECT_EQ(download(), 200);
    EXPECT_TRUE(takeRankingChanged(t, false));
    EXPECT_EQ(std::memcmp(target.data(), m_server->buildImage().data(), target.size()), 0);
    shutdownRankingTransport(t);
}

TEST_F(RankingClientTest, NameCheckCopiesTheNameAndReportsARefusal) {
    // BAD is a refused word, so any name containing it fails the check.
    startServer({"BAD"});
    startTask();
    ASSERT_TRUE(settle());
    {
        // Freed at once: the task must have its own copy.
        auto name = std::make_unique<char[]>(32);
        // Longer than the name field; the request below carries only the first 15 characters,
        // terminated.
        std::strcpy(name.get(), "XBADX TOO LONG A NAME");
        startNameCheck(name.get());
    }
    // An upload asked for meanwhile predicts ranks but is not queued.
    int32_t ranks[RANKING_UPLOAD_RANKS] = {};
    // Predicts a rank from the published image, but the name check holds the queue, so no
    // entry_ranking is sent.
    upload({{0, entryOf("R", 9.0f, 0)}}, ranks);
    EXPECT_EQ(ranks[0], 0);
    bool ok = false;
    ASSERT_TRUE(runUntil([&] { return getRankingRequestResult(&ok); }));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(isNameAccepted());
    const std::vector<rankserver::Request> sent = requests("check_tabooword");
    ASSERT_EQ(sent.size(), 1u);
    // 52 bytes: the 36-byte header then the name field at 36; the Range header asks for a 4-byte
    // answer.
    EXPECT_EQ(sent[0].body.size(), 52u);
    EXPECT_EQ(bodyText(sent[0].body, 36), "XBADX TOO LONG ");
    EXPECT_EQ(sent[0].header("Range"), "bytes=0-3");
    EXPECT_TRUE(requests("entry_ranking").empty());
    // A name without a refused word is accepted.
    startNameCheck("GOOD");
    ASSERT_TRUE(runUntil([&] { return getRankingRequestResult(&ok); }));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(isNameAccepted());
    // A reply of three bytes is no answer.
    rankserver::Fault shortReply;
    shortReply.replaceBody = true;
    shortReply.body = "abc";
    m_server->setFault(shortReply);
    startNameCheck("GOOD");
    ASSERT_TRUE(runUntil([&] { return getRankingRequestResult(&ok); }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(getLastUploadStatus(), -4);
}

TEST_F(RankingClientTest, RankingOffSendsNothing) {
    // Turned off before the task starts, so the task never goes online.
    CGameSettings::getInstance()->setValue(GameSetting::NETWORK_RANKING, 0);
    startServer();
    startTask();
    for (int i = 0; i < 50; ++i) {
        task().main1(FRAME_MS);
    }
    // With ranking off, the upload finishes at once and reads as status 200, with no request made.
    upload({{0, entryOf("A", 11.0f, 1)}});
    bool ok = true;
    EXPECT_TRUE(getRankingRequestResult(&ok));
    EXPECT_EQ(getLastUploadStatus(), 200) << "the total result goes on at once";
    for (int i = 0; i < 50; ++i) {
        task().main1(FRAME_MS);
    }
    // Nothing reached the server, and the offline word keeps its starting value of 2.
    EXPECT_TRUE(m_server->requests().empty());
    EXPECT_EQ(CGameWork::getInstance().getOfflineWord(), 2);
}

TEST_F(RankingClientTest, EntriesOutliveAServerRestart) {
    startServer();
    startTask();
    ASSERT_TRUE(settle());
    // Event 7 with character 3; the stored entry below shows game id 6 and country 9, and 150.0 x
    // 100 = 15000.
    upload({{7, entryOf("LIFT", 150.0f, 3)}});
    ASSERT_TRUE(runUntil([] {
        bool ok = false;
        return getRankingRequestResult(&ok);
    }));
    releaseRankingStore();
    // The task goes first, then the server; the new server reuses the port and state folder and
    // reads the entry back from disk.
    m_server.reset();
    startServer();
    const std::vector<rankserver::StoredEntry> kept = m_server->entries();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].gameId, 6u);
    EXPECT_EQ(kept[0].name, "LIFT");
    EXPECT_EQ(kept[0].score100, 15000);
    EXPECT_EQ(kept[0].country, 9);
}

TEST_F(RankingClientTest, UploadsThatFailDoNotReadAsSuccess) {
    startServer();
    startTask();
    ASSERT_TRUE(settle());
    // Dropped: the online flag changes while the upload is queued.
    upload({{0, entryOf("A", 11.0f, 1)}});
    // The server is gone and a new check is asked for, so the online flag changes while the upload
    // is still queued, and the upload is dropped.
    m_server.reset();
    requestConnectionCheck();
    bool ok = true;
    ASSERT_TRUE(runUntil([&] { return getRankingRequestResult(&ok); }));
    EXPECT_FALSE(ok);
    // A dropped upload must never report 200.
    EXPECT_NE(getLastUploadStatus(), 200);
    // Failed start: no client certificate to present.
    startServer();
    ::setenv("DORVANEX_CERT_DIR", (m_state / "none").c_str(), 1);
    // No client certificate can be loaded from this folder, so every request fails to start and
    // the server reads as offline.
    startTask();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(isRankingServerOnline());
    upload({{0, entryOf("A", 11.0f, 1)}});
    ASSERT_TRUE(runUntil([&] { return getRankingRequestResult(&ok); }));
    EXPECT_FALSE(ok);
    // -3 is the failed-transfer status these tests expect whenever a transfer does not complete.
    EXPECT_EQ(getLastUploadStatus(), -3);
}

// A server that answers a byte at a time, or not at all, holds an upload or a name check no
// longer than the time-out: each ends as a failed transfer, and the pending entries stay.
TEST_F(RankingClientTest, SlowServersEndRequestsWithinTheTimeOut) {
    // One second, so a request bounded by the time-out ends long before either fault would finish
    // on its own.
    constexpr uint32_t TIMEOUT_MS = 1000;
    struct Row {
        int line;
        const char* what;
        rankserver::Fault fault;
    };
    // A request not bounded by the time-out would last until the whole answer is out, a byte
    // every 300 ms, or the 30 s pause is over: the bound sits far from both that and the
    // time-out.
    rankserver::Fault drip;
    drip.dripMs = 300;
    rankserver::Fault silent;
    silent.delayMs = 30000;
    const Row rows[] = {{__LINE__, "drips", drip}, {__LINE__, "silent", silent}};
    startServer();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
        m_server->clearFault();
        // A fresh task per row; the fault is cleared before, and set only after, the first settle,
        // so the download and check succeed.
        startTask(TIMEOUT_MS);
        ASSERT_TRUE(settle());
        m_server->setFault(row.fault);
        // Times one request from start to end; it must fail as a transfer (-3) in under ten
        // time-outs, far less than the drip or the 30 s pause would take.
        const auto timed = [&](const std::function<void()>& start) {
            const auto begin = std::chrono::steady_clock::now();
            start();
            bool ok = true;
            EXPECT_TRUE(runUntil([&] { return getRankingRequestResult(&ok); }));
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - begin);
            EXPECT_FALSE(ok);
            EXPECT_EQ(getLastUploadStatus(), -3);
            EXPECT_LT(took.count(), 10 * TIMEOUT_MS);
            std::printf("[          ] %s: ended after %lld ms\n", row.what,
                        static_cast<long long>(took.count()));
        };
        const RankingEntry entry = entryOf("SLOW", 10.5f, 3);
        // Upload to events 0 and 4; after the failure both pending entries must still be there for
        // a later upload.
        timed([&] { upload({{0, entry}, {4, entry}}); });
        for (const uint32_t e : {0u, 4u}) {
            EXPECT_STREQ(getPendingRankEntry(e)->name, "SLOW") << "kept for the next upload";
        }
        // The name check under the same fault fails too, leaving the name not accepted.
        timed([] { startNameCheck("SLOW"); });
        EXPECT_FALSE(isNameAccepted());
    }
}

// Clients that send a byte now and then keep their own connection until its deadline, and no
// longer; a good request meanwhile is served at once. A server held up by the slow clients
// would answer only at their deadline: it is long enough that half of it is far beyond a good
// request on a loaded machine under the sanitizers (about a second).
TEST_F(RankingClientTest, ASlowClientCostsOnlyItsOwnConnection) {
    constexpr int DEADLINE_MS = 8000;
    // Set before startServer, which copies it into the server options.
    m_connectionDeadlineMs = DEADLINE_MS;
    startServer();
    startTask();
    ASSERT_TRUE(settle());
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::vector<int> slow;
    // Two plain TCP connections to the server's port that send handshake bytes but never complete
    // a handshake.
    for (int i = 0; i < 2; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_server->port());
        ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        slow.push_back(s);
    }
    // A byte every 200 ms on each until the server hangs up, for twice the deadline at most:
    // the head of a 512-byte handshake record, then its body, which never completes in that
    // time.
    const uint8_t recordHead[] = {0x16, 0x03, 0x01, 0x02, 0x00};
    // duration::max marks a connection still open; otherwise the time since start at which the
    // server cut it.
    std::vector<Clock::duration> cutAfter(slow.size(), Clock::duration::max());
    std::thread dripper([&] {
        for (size_t at = 0; Clock::now() - start < std::chrono::milliseconds(2 * DEADLINE_MS);
             ++at) {
            bool open = false;
            for (size_t i = 0; i < slow.size(); ++i) {
                if (cutAfter[i] != Clock::duration::max()) {
                    continue;
                }
                char byte = at < sizeof recordHead ? static_cast<char>(recordHead[at]) : 0;
                // MSG_NOSIGNAL keeps a send on a connection the server has closed from raising
                // SIGPIPE and ending the test process.
                const bool delivered = ::send(slow[i], &byte, 1, MSG_NOSIGNAL) == 1;
                // A non-blocking read: 0 is end of stream and an error other than EAGAIN is a
                // reset, both meaning the server hung up; EAGAIN means the connection is still
                // open.
                const ssize_t got = ::recv(slow[i], &byte, 1, MSG_DONTWAIT);
                if (!delivered || got == 0 || (got < 0 && errno != EAGAIN)) {
                    cutAfter[i] = Clock::now() - start;
                } else {
                    open = true;
                }
            }
            // Stops once every connection is cut; the time bound in the loop head stops it
            // otherwise.
            if (!open) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // Lets both slow clients get well into their handshakes before the good request starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Clock::time_point asked = Clock::now();
    // A good check made while the slow clients hold their connections.
    requestConnectionCheck();
    ASSERT_TRUE(settle());
    const auto took = Clock::now() - asked;
    dripper.join();
    EXPECT_TRUE(isRankingServerOnline());
    EXPECT_LT(took, std::chrono::milliseconds(DEADLINE_MS / 2)) << "not behind the slow clients";
    for (size_t i = 0; i < slow.size(); ++i) {
        // Each slow connection must last nearly its whole deadline, and end no more than 3 s after
        // it.
        EXPECT_GE(cutAfter[i], std::chrono::milliseconds(DEADLINE_MS - 100));
        EXPECT_LT(cutAfter[i], std::chrono::milliseconds(DEADLINE_MS + 3000))
            << "cut at its deadline";
        ::close(slow[i]);
    }
}

// The server trusts the development certificate itself, not what it signs: it may sign
// (CA:TRUE) and its key is in the tree.
TEST_F(RankingClientTest, OnlyTheTrustedCertificateItselfPasses) {
    startServer();
    const auto readPem = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string devDir = ZQ_DEVCERT_DIR;
    const std::string devCertPem = readPem(devDir + "/dev_client_cert.pem");
    const std::string devKeyPem = readPem(devDir + "/dev_client_key.pem");
    BIO* bio = BIO_new_mem_buf(devCertPem.data(), static_cast<int>(devCertPem.size()));
    X509* const devCert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    bio = BIO_new_mem_buf(devKeyPem.data(), static_cast<int>(devKeyPem.size()));
    EVP_PKEY* const devKey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(devCert, nullptr);
    ASSERT_NE(devKey, nullptr);
    // A new key pair, certified below by the development certificate with its own key as the
    // signer.
    EVP_PKEY* const key = EVP_RSA_gen(2048);
    httpserve::CertFields fields;
    fields.commonName = "issued by the development certificate";
    // Valid from a day ago to 30 days ahead, so only the issuer can decide whether it passes.
    fields.notBefore = -86400;
    fields.notAfter = 30 * 86400;
    fields.serial = 7;
    X509* const issued = httpserve::makeCert(key, fields, devCert, devKey);
    const fs::path folder = m_state / "issued";
    fs::create_directories(folder);
    // The certificate followed by its key, in the folder the client will read through
    // DORVANEX_CERT_DIR.
    std::ofstream(folder / "client.pem") << httpserve::pemOf(issued) << httpserve::pemOf(key);
    unsigned char* der = nullptr;
    // The DER public key must have the length connect expects for its key argument.
    const int derSize = i2d_PublicKey(key, &der);
    ASSERT_EQ(derSize, static_cast<int>(ZqHttpConnection::CLIENT_KEY_SIZE));
    const std::vector<uint8_t> issuedKey(der, der + derSize);
    OPENSSL_free(der);
    X509_free(issued);
    EVP_PKEY_free(key);
    EVP_PKEY_free(devKey);
    X509_free(devCert);

    // readPem reads any file as bytes; this one holds the development key in DER form.
    const std::string devKeyDer = readPem(devDir + "/dev_client_pubkey.der");
    const struct {
        const char* what;
        std::string folder;
        const void* key;
        bool passes;
    } cases[] = {
        {"the development certificate", devDir, devKeyDer.data(), true},
        {"a certificate it issued", folder.string(), issuedKey.data(), false},
    };
    // A raw connection, so the server's decision can be tested apart from the task.
    ZqHttpConnection* const c = ZqHttpConnection::create(u"user-agent", nullptr, nullptr);
    ASSERT_NE(c, nullptr);
    c->setTimeout(20000);
    const std::string url =
        "https://127.0.0.1:" + std::to_string(m_server->port()) + "/zarvometrix/check";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        m_server->clearRequests();
        ::setenv("DORVANEX_CERT_DIR", k.folder.c_str(), 1);
        // CN_INVALID is ignored because the server is reached by address.
        ASSERT_TRUE(c->connect(std::u16string(url.begin(), url.end()).c_str(),
                               ZqHttpConnection::METHOD_GET,
                               zqp::HTTP_SECURITY_IGNORE_CERT_CN_INVALID, k.key));
        ASSERT_TRUE(c->transmitStart(nullptr, 0, nullptr, 0, 0));
        bool success = false;
        while (!c->isTransmitFinished(&success, nullptr)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        uint32_t status = 0;
        // Passing means the transfer succeeded with status 200.
        EXPECT_EQ(success && c->getResponseCode(status) && status == 200, k.passes);
        // A refused certificate leaves no recorded request, so it is turned away before any
        // request is read.
        EXPECT_EQ(m_server->requests().size(), k.passes ? 1u : 0u);
    }
    c->release();
}

// The screens' own bound: a request that cannot end (the task stopped) is given up once the
// time-out and its second of grace are over, as a failed transfer.
TEST_F(RankingClientTest, AGivenUpRequestEndsAsFailedWithItsEntriesKept) {
    startServer();
    startTask(1000);
    ASSERT_TRUE(settle());
    // The 1000 ms time-out plus one second of grace.
    EXPECT_FLOAT_EQ(getRankingWaitLimitMs(), 2000.0f);
    // With the task stopped, the upload below can never make progress on its own.
    setRankingTaskActive(false);
    upload({{2, entryOf("HELD", 7.0f, 1)}});
    bool ok = true;
    // Not finished yet: the request is still waiting.
    EXPECT_FALSE(getRankingRequestResult(&ok));
    // Gives up the request; it ends as a failed transfer with a time-out error, and its entry
    // stays pending.
    cancelRankingRequest();
    ASSERT_TRUE(getRankingRequestResult(&ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(getLastUploadStatus(), -3);
    EXPECT_EQ(task().getOutcome(SPInternetRankingTask::KIND_REQUEST).error,
              ZqHttpConnection::ERROR_TIMEOUT);
    EXPECT_STREQ(getPendingRankEntry(2)->name, "HELD");
    setRankingTaskActive(true);
    // The task runs again, yet the given-up upload must never be sent.
    for (int i = 0; i < 20; ++i) {
        task().main1(FRAME_MS);
    }
    EXPECT_TRUE(requests("entry_ranking").empty()) << "a given-up upload does not go out later";
}

} // namespace

// Each row: a fresh task against a server with the fault, with a 1,000 ms time-out where the
// row ends in a failed transfer (a slow sanitizer build must not turn the others into
// time-outs, such as a 10 MB inflate under ThreadSanitizer). The
// download and check end, nothing is published but a good image, the pending entries and
// "ranking.dat" stay as they were, and with the fault gone the next check runs.
struct FailureRow;

// Reuses the client fixture; its public members let the rows' setUp functions change the server
// and the environment.
class RankingFailureTest : public RankingClientTest {
public:
    void run(const FailureRow& row);
    void setEnv(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
    fs::path state() const { return m_state; }
    rankserver::RankServer& server() { return *m_server; }
    void stopServer() { m_server.reset(); }
    // A server whose certificate names another host, on the same port.
    void startServerNamed(const std::string& name) {
        m_server.reset();
        rankserver::Options o;
        o.stateDir = (m_state / "named").string();
        o.serverName = name;
        o.port = m_port;
        o.recordRequests = true;
        m_server = std::make_unique<rankserver::RankServer>(o);
        setEnv("DORVANEX_CA_FILE", m_server->caFile());
    }
};

// A row's faults apply to every request. downloadResult is the first download's result; published,
// online and uploadStatus are what the task shows after the first settle and after the upload.
struct FailureRow {
    int line;
    const char* what;
    std::function<void(rankserver::Fault&, RankingFailureTest&)> setUp;
    int32_t downloadResult; // of the first download
    bool published;
    bool online;          // after the first check
    int32_t uploadStatus; // what the upload screen reads
};

// One row against a fresh server and task; a fatal failure inside ends only this call, which the
// caller checks.
void RankingFailureTest::run(const FailureRow& row) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.what);
    startServer({"BAD"});
    rankserver::Fault fault;
    // setUp may stop the server, so the fault is set only when one is left.
    row.setUp(fault, *this);
    if (m_server != nullptr) {
        m_server->setFault(fault);
    }
    // Rows that end in -3 get a one-second time-out, so they do not last the whole 20 s.
    startTask(row.downloadResult == -3 ? 1000 : 20000);
    // Writes ranking.dat and snapshots it; no fault may change that file afterwards.
    ASSERT_EQ(resetRankingData(), 0);
    const std::vector<uint8_t> fileBefore = m_disk.file(u"e:/SPORTS_OPTION/ranking.dat");
    RankingEntry pending = entryOf("P", 11.0f, 2);
    // A pending entry for event 0, which the upload below tries to send.
    setPendingRankEntry(pending, 0);
    RankingEntry pendingBefore[RANKING_EVENTS] = {};
    for (uint32_t e = 0; e < RANKING_EVENTS; ++e) {
        pendingBefore[e] = *getPendingRankEntry(e);
    }
    int frames = 0;
    // The frame count covers the download, the check and the upload, so it shows the task kept
    // running while requests were out.
    ASSERT_TRUE(settle(&frames));
    EXPECT_EQ(task().getOutcome(SPInternetRankingTask::KIND_DOWNLOAD).result, row.downloadResult);
    EXPECT_EQ(isRankingServerOnline(), row.online);
    EXPECT_EQ(task().getPublishedImage() != nullptr, row.published);
    int32_t ranks[RANKING_UPLOAD_RANKS] = {};
    startScoreUpload(ranks);
    bool ok = false;
    ASSERT_TRUE(runUntil([&] { return getRankingRequestResult(&ok); }, &frames));
    int32_t status = 0;
    EXPECT_TRUE(CGameWork::getInstance().getUploadStatus(&status));
    EXPECT_EQ(status, row.uploadStatus);
    EXPECT_GT(frames, 2) << "frames ran while requests were out";
    for (uint32_t e = 0; e < RANKING_EVENTS; ++e) {
        // Every pending entry must still match its copy byte for byte.
        EXPECT_EQ(std::memcmp(getPendingRankEntry(e), &pendingBefore[e], sizeof(RankingEntry)), 0);
    }
    EXPECT_EQ(m_disk.file(u"e:/SPORTS_OPTION/ranking.dat"), fileBefore);
    // The fault gone, the task works again.
    if (m_server == nullptr) {
        startServer();
    }
    m_server->clearFault();
    ::setenv("DORVANEX_CERT_DIR", ZQ_DEVCERT_DIR, 1);
    ::setenv("DORVANEX_CA_FILE", m_server->caFile().c_str(), 1);
    // The short time-out covers a whole request, the handshake included: a loaded machine
    // under the sanitizers must not make the good check a time-out.
    ASSERT_TRUE(setRankingTimeout(zqtest::HANG_LIMIT_MS));
    requestConnectionCheck();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(isRankingServerOnline());
    // The next row starts with a fresh store and can reuse the port.
    releaseRankingStore();
    m_server.reset();
}

TEST_F(RankingFailureTest, EveryFailureLeavesTheTaskUsable) {
    using F = rankserver::Fault;
    using T = RankingFailureTest;
    // Builds a setUp that only sets the reply status.
    const auto status = [](int s) { return [s](F& f, T&) { f.status = s; }; };
    // The faults hit every request: an upload reads no answer, so a broken body does not fail
    // it, and a check reads no body at all.
    const FailureRow rows[] = {
        {__LINE__, "server down", [](F&, T& t) { t.stopServer(); }, -3, false, false, -3},
        // The answer would come long after the time-out.
        {__LINE__, "slower than the time-out", [](F& f, T&) { f.delayMs = 20000; }, -3, false,
         false, -3},
        {__LINE__, "client certificate refused", [](F& f, T&) { f.refuseClientCert = true; }, -3,
         false, false, -3},
        {__LINE__, "no client certificate",
         [](F&, T& t) { t.setEnv("DORVANEX_CERT_DIR", (t.state() / "none").string()); }, -3, false,
         false, -3},
        {__LINE__, "untrusted server",
         [](F&, T& t) {
             t.setEnv("DORVANEX_CA_FILE", std::string(ZQ_DEVCERT_DIR) + "/dev_client_cert.pem");
         },
         -3, false, false, -3},
        {__LINE__, "server certificate for another host, reached by address (accepted)",
         [](F&, T& t) { t.startServerNamed("other.invalid"); }, 200, true, true, 200},
        {__LINE__, "cut image", [](F& f, T&) { f.brokenStream = true; }, -6, false, true, 200},
        {__LINE__, "garbage image",
         [](F& f, T&) {
             f.replaceBody = true;
             f.body = "garbage";
         },
         -6, false, true, 200},
        {__LINE__, "inflates to 72,039", [](F& f, T&) { f.imageSize = 72039; }, -4, false, true,
         200},
        {__LINE__, "inflates to 72,041", [](F& f, T&) { f.imageSize = 72041; }, -6, false, true,
         200},
        {__LINE__, "inflates to 10 MB", [](F& f, T&) { f.imageSize = 10000000; }, -6, false, true,
         200},
        {__LINE__, "body of 80,000",
         [](F& f, T&) {
             f.replaceBody = true;
             f.body.assign(80000, 'x');
         },
         -4, false, true, 200},
        {__LINE__, "no Content-Length", [](F& f, T&) { f.length = F::Length::Missing; }, -5, false,
         true, 200},
        {__LINE__, "Content-Length too large",
         [](F& f, T&) {
             f.length = F::Length::Value;
             f.lengthValue = 72040;
         },
         -3, false, true, 200},
        {__LINE__, "Content-Length too small",
         [](F& f, T&) {
             f.length = F::Length::Value;
             f.lengthValue = 10;
         },
         -6, false, true, 200},
        {__LINE__, "empty 200", [](F& f, T&) { f.replaceBody = true; }, 200, false, true, 200},
        {__LINE__, "400", status(400), 400, false, false, 400},
        {__LINE__, "403", status(403), 403, false, false, 403},
        {__LINE__, "404", status(404), 404, false, false, 404},
        {__LINE__, "405", status(405), 405, false, false, 405},
        {__LINE__, "418", status(418), -5, false, false, -5},
        {__LINE__, "500", status(500), 500, false, false, 500},
        {__LINE__, "503", status(503), 503, false, false, 503},
        {__LINE__, "206", status(206), -5, false, false, -5},
    };
    for (const FailureRow& row : rows) {
        run(row);
        // After a fatal failure the row's state is unknown, so later rows would not test anything
        // reliable.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Row 0 skips the name check for a server reached by address only: named by host, a server
// must carry a certificate for that name.
TEST_F(RankingFailureTest, AServerNamedByHostMustCarryThatName) {
    startServer();
    // Taken with the first server's port, which startServerNamed below reuses.
    const std::string byHost = "localhost:" + std::to_string(server().port());
    startServerNamed("other.invalid");
    // By address, where the name in the certificate is not checked.
    setEnv("DORVANEX_RANKING_SERVER", "127.0.0.1:" + std::to_string(server().port()));
    startTask();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(isRankingServerOnline()) << "by address, vouched for by the configured CA";
    server().clearRequests();
    setEnv("DORVANEX_RANKING_SERVER", byHost);
    startTask();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(isRankingServerOnline());
    // By host name, the certificate's name does not match: the handshake fails and no request is
    // recorded.
    EXPECT_EQ(task().getOutcome(SPInternetRankingTask::KIND_DOWNLOAD).result, -3);
    EXPECT_EQ(task().getOutcome(SPInternetRankingTask::KIND_DOWNLOAD).error,
              zqp::HTTP_ERROR_SECURE_FAILURE);
    EXPECT_TRUE(server().requests().empty());
    // The server's own certificate names localhost.
    stopServer();
    // Started on the same port, so byHost still points at it.
    startServer();
    setEnv("DORVANEX_RANKING_SERVER", byHost);
    startTask();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(isRankingServerOnline());
}

namespace {

// A table of the image: entries with the given scores (x 100), the rest empty.
std::vector<uint8_t> tableOf(const std::vector<int32_t>& scores) {
    // Every entry starts zeroed; entry i goes at i x NET_ENTRY_SIZE, named E0, E1 and so on, with
    // country 1.
    std::vector<uint8_t> table(rankproto::TABLE_SIZE, 0);
    for (size_t i = 0; i < scores.size(); ++i) {
        rankproto::NetRankingEntry e{};
        std::snprintf(e.name, sizeof e.name, "E%zu", i);
        e.score100 = scores[i];
        e.country = 1;
        rankproto::writeNetEntry(table.data() + i * rankproto::NET_ENTRY_SIZE, e);
    }
    return table;
}

TEST(NetRankingInsert, PlacesAScoreBehindItsEquals) {
    struct Case {
        int line;
        int32_t gameId;
        std::vector<int32_t> scores;
        int32_t score;
        int32_t expected;
    };
    // Scores 1000 to 1990 in steps of 10, filling all 100 rows.
    std::vector<int32_t> full(100);
    for (int i = 0; i < 100; ++i) {
        full[i] = 1000 + i * 10;
    }
    // Game id 1 keeps low scores first and 3 and 4 keep high ones first. A new score goes behind
    // its equals: 500 among three 500s lands at 6 in ascending order and at 4 in descending order.
    // 5000 fits nowhere in the full table (-1), 1985 goes at 99, and the INT32 limits compare
    // without overflow.
    const Case cases[] = {
        {__LINE__, 1, {100, 200, 300, 500, 500, 500, 700}, 500, 6},
        {__LINE__, 3, {700, 500, 500, 500, 300}, 500, 4},
        {__LINE__, 1, {}, 500, 0},
        {__LINE__, 1, {100}, 50, 0},
        {__LINE__, 1, {100}, 150, 1},
        {__LINE__, 1, full, 5000, -1},
        {__LINE__, 1, full, 1985, 99},
        {__LINE__, 1, {INT32_MIN, INT32_MAX}, INT32_MAX, 2},
        {__LINE__, 1, {INT32_MIN, INT32_MAX}, INT32_MIN, 1},
        {__LINE__, 4, {INT32_MAX, INT32_MIN}, INT32_MIN, 2},
        {__LINE__, 4, {INT32_MAX, 0, INT32_MIN}, 1, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> table = tableOf(c.scores);
        const std::vector<uint8_t> before = table;
        EXPECT_EQ(insertNetRankingEntry(table.data(), c.gameId, "NEW", c.score, 3), c.expected)
            << "line " << c.line;
        if (c.expected < 0) {
            // An entry that gets no rank leaves the table exactly as it was.
            EXPECT_EQ(table, before) << "line " << c.line;
            continue;
        }
        const rankproto::NetRankingEntry e =
            rankproto::readNetEntry(table.data() + c.expected * rankproto::NET_ENTRY_SIZE);
        EXPECT_STREQ(e.name, "NEW") << "line " << c.line;
        // Those behind moved down one place, the last falling off.
        const size_t at = static_cast<size_t>(c.expected) * rankproto::NET_ENTRY_SIZE;
        // The entries from the insert point onward are compared one slot lower than before, so the
        // entry that was last has dropped off.
        EXPECT_EQ(std::memcmp(table.data() + at + rankproto::NET_ENTRY_SIZE, before.data() + at,
                              rankproto::TABLE_SIZE - at - rankproto::NET_ENTRY_SIZE),
                  0)
            << "line " << c.line;
    }
}

} // namespace

namespace {

TEST(NetRankingInsert, AGameWithoutABlockGetsNoRank) {
    // Blocks for game ids 1..9 only: event 4 (game id 10) has none.
    std::vector<uint8_t> image(rankproto::IMAGE_SIZE, 0);
    // Writes game ids 1 to 9 at the start of the first nine blocks; the rest of the image stays
    // zero.
    for (uint32_t b = 0; b < 9; ++b) {
        ZqByteWriter::store<uint32_t>(image.data() + b * rankproto::BLOCK_SIZE, b + 1);
    }
    SPInternetRankingTask task;
    task.publishImage(image.data());
    RankingEntry entries[RANKING_EVENTS] = {};
    // Events left at character -1 carry no entry.
    for (RankingEntry& e : entries) {
        e.character = -1;
    }
    entries[0] = entryOf("A", 10.0f, 0);
    entries[4] = entryOf("B", 20.0f, 0);
    int32_t ranks[RANKING_UPLOAD_RANKS] = {};
    task.requestUpload(entries, ranks);
    // Event 0 (game id 1) has a block, so A is the first entry of an empty table.
    EXPECT_EQ(ranks[0], 0);
    // Event 4 finds no block, so all three of its ranks are -1.
    EXPECT_EQ(ranks[4 * 3], -1);
    EXPECT_EQ(ranks[4 * 3 + 2], -1);
    RankingEntry board[RANKING_BOARD_ROWS] = {};
    ASSERT_TRUE(task.getNetRankingTable(0, board, 4));
    // B went nowhere, so table 0 of that event shows only the filler name.
    EXPECT_STREQ(board[0].name, "GUEST   ") << "nothing inserted anywhere";
    ASSERT_TRUE(task.getNetRankingTable(1, board, 0));
    EXPECT_STREQ(board[0].name, "A");
}

} // namespace
