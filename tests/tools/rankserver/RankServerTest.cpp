// The local ranking server on 127.0.0.1 against clients of the test's own: idle and slow
// connections beside good ones (also more of them than the usual open-file limit allows),
// requests framed wrongly, too large or cut short, old TLS versions, and what the server keeps
// of the requests it has read. Where a test looks at the clock, the fault it catches costs a
// connection's whole deadline, set many times longer than a request takes on a loaded machine.
#include "tools/rankserver/RankServer.h"
#include "dorvanex/screens/RankingProtocol.h"
#include "tests/support/HangGuard.h"
#include "tests/support/RankServerCerts.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path scratch() {
    return fs::temp_directory_path() / ("zqrankserver-test-" + std::to_string(::getpid()));
}

struct Cleanup {
    Cleanup() = default;
    Cleanup(const Cleanup&) = delete;
    Cleanup& operator=(const Cleanup&) = delete;
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(scratch(), ec);
    }
} g_cleanup;

// A state folder of its own with the program's certificates.
fs::path stateFolder(const std::string& name) {
    const fs::path dir = scratch() / name;
    fs::remove_all(dir);
    return zqtest::withRankServerCerts(dir);
}

std::unique_ptr<rankserver::RankServer> startServer(const std::string& name,
                                                    rankserver::Options o = {}) {
    o.stateDir = stateFolder(name).string();
    return std::make_unique<rankserver::RankServer>(o);
}

int connectTo(const uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return s;
}

// A TLS client as the game's: the development client certificate, the server's CA.
class Client {
public:
    explicit Client(const rankserver::RankServer& server)
        : Client(server.port(), server.caFile()) {}
    Client(const uint16_t port, const std::string& caFile) : m_port(port) {
        m_ctx = SSL_CTX_new(TLS_client_method());
        const fs::path dev = fs::path(rankserver::developmentClientCertFile()).parent_path();
        EXPECT_EQ(SSL_CTX_load_verify_locations(m_ctx, caFile.c_str(), nullptr), 1);
        EXPECT_EQ(SSL_CTX_use_certificate_file(m_ctx, (dev / "dev_client_cert.pem").c_str(),
                                               SSL_FILETYPE_PEM),
                  1);
        EXPECT_EQ(SSL_CTX_use_PrivateKey_file(m_ctx, (dev / "dev_client_key.pem").c_str(),
                                              SSL_FILETYPE_PEM),
                  1);
        SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    }
    ~Client() { SSL_CTX_free(m_ctx); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends the bytes on a new connection, each piece in a write (a TLS record) of its own,
    // and reads the answer to its end ("" when the connection failed); each wait is bounded.
    std::string exchange(const std::vector<std::string>& pieces) const {
        const int s = connectTo(m_port);
        timeval limit{10, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL* const ssl = SSL_new(m_ctx);
        SSL_set_fd(ssl, s);
        std::string answer;
        bool sent = SSL_connect(ssl) == 1;
        for (const std::string& bytes : pieces) {
            sent = sent && SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) ==
                               static_cast<int>(bytes.size());
        }
        if (sent) {
            char buffer[16384];
            int n = 0;
            while ((n = SSL_read(ssl, buffer, sizeof buffer)) > 0) {
                answer.append(buffer, static_cast<size_t>(n));
            }
        }
        SSL_free(ssl);
        ::close(s);
        ERR_clear_error();
        return answer;
    }
    std::string exchange(const std::string& bytes) const {
        return exchange(std::vector<std::string>{bytes});
    }

private:
    uint16_t m_port;
    SSL_CTX* m_ctx = nullptr;
};

std::string check() {
    return std::string("GET ") + rankproto::CHECK_PATH + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

std::string post(const std::string& fields, const std::string& body) {
    return std::string("POST ") + rankproto::API_PATH + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           fields + "\r\n" + body;
}

std::string getRankingBody() {
    std::string body(rankproto::GET_SIZE, '\0');
    rankproto::writeHeader(reinterpret_cast<uint8_t*>(body.data()), rankproto::COMMAND_GET);
    return body;
}

std::string statusOf(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

// More idle and slow clients than workers, and clients that come back as soon as they are cut:
// good requests meanwhile are answered well before the deadline that a worker held by an idle
// client would wait for, and the idle ones end at their deadline.
TEST(RankServer, IdleAndSlowClientsHoldNoWorker) {
    rankserver::Options o;
    o.workers = 2;
    o.connectionDeadlineMs = 8000;
    const auto deadline = std::chrono::milliseconds(o.connectionDeadlineMs);
    const auto server = startServer("idle", o);
    const Client client(*server);
    ASSERT_EQ(statusOf(client.exchange(check())), "HTTP/1.1 200 OK");

    const Clock::time_point start = Clock::now();
    std::atomic<bool> stop{false};
    constexpr int IDLERS = 16;
    std::array<std::atomic<bool>, IDLERS> cut{};
    std::vector<std::thread> idlers;
    // Half of them send nothing; the others the head of a handshake record a byte at a time.
    for (int i = 0; i < IDLERS; ++i) {
        idlers.emplace_back([&, i] {
            const uint8_t recordHead[] = {0x16, 0x03, 0x01, 0x02, 0x00};
            while (!stop) {
                const int s = connectTo(server->port());
                for (size_t at = 0; !stop; ++at) {
                    if (i % 2 == 1) {
                        const char byte =
                            at < sizeof recordHead ? static_cast<char>(recordHead[at]) : 0;
                        ::send(s, &byte, 1, MSG_NOSIGNAL);
                    }
                    char seen = 0;
                    const ssize_t got = ::recv(s, &seen, 1, MSG_DONTWAIT);
                    if (got == 0 || (got < 0 && errno != EAGAIN)) {
                        cut[static_cast<size_t>(i)] = true;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                ::close(s);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 6; ++i) {
        const Clock::time_point asked = Clock::now();
        const std::string answer =
            i % 2 == 0 ? client.exchange(check())
                       : client.exchange(post("Content-Length: 36\r\n", getRankingBody()));
        const auto took = Clock::now() - asked;
        EXPECT_EQ(statusOf(answer), "HTTP/1.1 200 OK") << "request " << i;
        EXPECT_LT(took, deadline / 2) << "request " << i << " waited";
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // Every idle client's first connection is cut, not before its deadline; however late a
    // loaded machine lets the clients see it.
    EXPECT_TRUE(zqtest::waitFor("every idle client to be cut", [&cut] {
        return std::all_of(cut.begin(), cut.end(),
                           [](const std::atomic<bool>& c) { return c.load(); });
    }));
    EXPECT_GE(Clock::now() - start, deadline - std::chrono::milliseconds(100));
    stop = true;
    for (std::thread& t : idlers) {
        t.join();
    }
}

// Framing errors and impossible lengths are answered at once with their status, not at the
// connection's deadline; the body is exactly Content-Length bytes; a head is taken alike
// however its bytes arrive.
TEST(RankServer, BadFramingIsAnsweredAtOnce) {
    rankserver::Options o;
    o.connectionDeadlineMs = 20000;
    const auto server = startServer("framing", o);
    const Client client(*server);
    const std::string get = getRankingBody();
    // A head of exactly the server's 8 KiB before its blank line, a download's.
    const std::string fields = "Content-Length: 36\r\n";
    const std::string start = std::string("POST ") + rankproto::API_PATH +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "X-Pad: ";
    const std::string fullHead = start + std::string(8192 - start.size(), 'x');
    const struct {
        int line;
        std::vector<std::string> pieces;
        const char* status;
    } rows[] = {
        {__LINE__, {post("Content-Length: 36\r\n", get)}, "HTTP/1.1 200 OK"},
        // Bytes beyond the length are not part of the body (36 bytes: a download).
        {__LINE__, {post("Content-Length: 36\r\n", get + std::string(16, 'x'))}, "HTTP/1.1 200 OK"},
        {__LINE__, {post("Content-Length: +36\r\n", get)}, "HTTP/1.1 400 Bad Request"},
        {__LINE__,
         {post("Content-Length: 36\r\nContent-Length: 52\r\n", get)},
         "HTTP/1.1 400 Bad Request"},
        {__LINE__,
         {post("Transfer-Encoding: chunked\r\nContent-Length: 36\r\n", get)},
         "HTTP/1.1 400 Bad Request"},
        {__LINE__,
         {post("Content-Length: 18446744073709551615\r\n", "")},
         "HTTP/1.1 413 Content Too Large"},
        {__LINE__, {post("Content-Length: 1048576\r\n", "")}, "HTTP/1.1 413 Content Too Large"},
        {__LINE__,
         {post("X-Pad: " + std::string(9000, 'x') + "\r\nContent-Length: 36\r\n", get)},
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {__LINE__, {fullHead + "\r\n\r\n" + get}, "HTTP/1.1 200 OK"},
        {__LINE__, {fullHead + "\r\n", "\r\n" + get}, "HTTP/1.1 200 OK"},
        {__LINE__, {fullHead + "\r\n\r", "\n", get}, "HTTP/1.1 200 OK"},
        {__LINE__,
         {fullHead + "x\r\n", "\r\n" + get},
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {__LINE__,
         {std::string("POST ") + rankproto::API_PATH + " HTTP/2.0\r\n\r\n"},
         "HTTP/1.1 505 HTTP Version Not Supported"},
    };
    for (const auto& r : rows) {
        const Clock::time_point asked = Clock::now();
        EXPECT_EQ(statusOf(client.exchange(r.pieces)), r.status) << "line " << r.line;
        EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(o.connectionDeadlineMs / 4))
            << "line " << r.line;
    }
}

// Entries sent at once are stored together, and each is answered on its own connection once
// stored, with the positions the entries that arrived before it give (ties to the earlier), as
// when they are stored one by one. Games 1 (ascending) and 3 (descending), scores with ties.
TEST(RankServer, EntriesSentTogetherAreAnsweredInArrivalOrder) {
    const auto server = startServer("together");
    const Client client(*server);
    constexpr int ENTRIES = 24;
    const auto gameOf = [](const int i) { return i % 2 == 0 ? 1 : 3; };
    const auto scoreOf = [](const int i) { return (i * 7 % 5) * 100; };
    std::vector<std::string> answers(ENTRIES);
    std::vector<std::thread> senders;
    for (int i = 0; i < ENTRIES; ++i) {
        senders.emplace_back([&, i] {
            std::string body(rankproto::ENTRY_SIZE, '\0');
            auto* const b = reinterpret_cast<uint8_t*>(body.data());
            rankproto::writeHeader(b, rankproto::COMMAND_ENTRY);
            ZqByteWriter::store<uint32_t>(b + rankproto::ENTRY_GAME_ID, gameOf(i));
            rankproto::writeText(b + rankproto::ENTRY_NAME, ("E" + std::to_string(i)).c_str());
            ZqByteWriter::store<int32_t>(b + rankproto::ENTRY_SCORE, scoreOf(i));
            ZqByteWriter::store<int32_t>(b + rankproto::ENTRY_COUNTRY, 1 + i % 3);
            answers[i] = client.exchange(post("Content-Length: 64\r\n", body));
        });
    }
    for (std::thread& t : senders) {
        t.join();
    }
    const std::vector<rankserver::StoredEntry> stored = server->entries();
    ASSERT_EQ(stored.size(), static_cast<size_t>(ENTRIES));
    for (int i = 0; i < ENTRIES; ++i) {
        const std::string& a = answers[i];
        ASSERT_EQ(statusOf(a), "HTTP/1.1 200 OK") << i;
        ASSERT_GE(a.size(), rankproto::ENTRY_REPLY_SIZE);
        const auto* const reply =
            reinterpret_cast<const uint8_t*>(a.data() + a.size() - rankproto::ENTRY_REPLY_SIZE);
        const std::string name = "E" + std::to_string(i);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply)), name);
        const auto at =
            std::find_if(stored.begin(), stored.end(),
                         [&](const rankserver::StoredEntry& e) { return e.name == name; });
        ASSERT_NE(at, stored.end()) << name;
        EXPECT_EQ(at->gameId, static_cast<uint32_t>(gameOf(i)));
        EXPECT_EQ(at->score100, scoreOf(i));
        EXPECT_EQ(at->country, 1 + i % 3);
        const bool ascending = rankproto::isAscendingGame(gameOf(i));
        const auto ahead = std::count_if(stored.begin(), at, [&](const rankserver::StoredEntry& e) {
            return e.gameId == at->gameId &&
                   (ascending ? e.score100 <= at->score100 : e.score100 >= at->score100);
        });
        for (uint32_t kind = 0; kind < rankproto::TABLE_KINDS; ++kind) {
            EXPECT_EQ(ZqByteReader::load<int32_t>(reply + rankproto::TEXT_SIZE + kind * 4), ahead)
                << name << " kind " << kind;
        }
    }
}

// Requests are kept only when the options ask, and then as read.
TEST(RankServer, RequestsAreKeptOnlyWhenAsked) {
    for (const bool record : {false, true}) {
        rankserver::Options o;
        o.recordRequests = record;
        const auto server = startServer(record ? "record" : "norecord", o);
        const Client client(*server);
        ASSERT_EQ(statusOf(client.exchange(post("Content-Length: 36\r\n", getRankingBody()))),
                  "HTTP/1.1 200 OK");
        const std::vector<rankserver::Request> seen = server->requests();
        ASSERT_EQ(seen.size(), record ? 1u : 0u);
        if (record) {
            EXPECT_EQ(seen[0].body, getRankingBody());
            EXPECT_TRUE(seen[0].hadClientCert);
        }
    }
}

// An offer of TLS 1.0 or 1.1 alone gets the protocol_version alert (70).
TEST(RankServer, OldTlsVersionsGetTheProtocolVersionAlert) {
    const auto server = startServer("oldtls");
    for (const int version : {TLS1_VERSION, TLS1_1_VERSION}) {
        SSL_CTX* const ctx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_security_level(ctx, 0);
        SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(ctx, version);
        SSL_CTX_set_max_proto_version(ctx, version);
        static int alert = -1;
        alert = -1;
        SSL_CTX_set_info_callback(ctx, [](const SSL*, const int where, const int ret) {
            if ((where & SSL_CB_READ_ALERT) != 0) {
                alert = ret & 0xff;
            }
        });
        const int s = connectTo(server->port());
        timeval limit{10, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL* const ssl = SSL_new(ctx);
        SSL_set_fd(ssl, s);
        EXPECT_NE(SSL_connect(ssl), 1);
        EXPECT_EQ(alert, 70) << std::hex << version;
        SSL_free(ssl);
        ::close(s);
        SSL_CTX_free(ctx);
        ERR_clear_error();
    }
}

// A refusal sent as soon as the head is in, while the client is still sending its 1 MiB body,
// reaches the client: the server reads what follows until the client closes, where closing
// with unread bytes would reset the connection and destroy the answer on its way (a third of
// the tries did). Also the answer to a request with bytes after its body.
TEST(RankServer, AnswersSentBeforeTheBodyIsReadArrive) {
    const auto server = startServer("refusal");
    const Client client(*server);
    const std::string big = post("Content-Length: 1048576\r\n", std::string(1u << 20, 'b'));
    const std::string extra =
        post("Content-Length: 36\r\n", getRankingBody() + std::string(65536, 'x'));
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(statusOf(client.exchange(big)), "HTTP/1.1 413 Content Too Large") << "try " << i;
        EXPECT_EQ(statusOf(client.exchange(extra)), "HTTP/1.1 200 OK") << "try " << i;
    }
}

// A request cut short (a body shorter than its length, a head without its end) is answered at
// the connection's deadline that it came too late; a client that sent nothing gets nothing.
TEST(RankServer, ARequestCutShortIsAnsweredAtTheDeadline) {
    rankserver::Options o;
    o.connectionDeadlineMs = 1000;
    const auto server = startServer("late", o);
    const Client client(*server);
    const struct {
        int line;
        std::string bytes;
        const char* status;
    } rows[] = {
        {__LINE__, post("Content-Length: 36\r\n", getRankingBody().substr(0, 10)),
         "HTTP/1.1 408 Request Timeout"},
        {__LINE__, post("Content-Length: 36\r\n", ""), "HTTP/1.1 408 Request Timeout"},
        {__LINE__, std::string("GET ") + rankproto::CHECK_PATH + " HTTP/1.1\r\nHost: 1",
         "HTTP/1.1 408 Request Timeout"},
        {__LINE__, "", ""},
    };
    for (const auto& r : rows) {
        const std::vector<std::string> pieces =
            r.bytes.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.bytes};
        EXPECT_EQ(statusOf(client.exchange(pieces)), r.status) << "line " << r.line;
    }
}

// With no file left in the process for a newcomer, the workers leave the listening socket
// until a connection ends or a while has passed, where looking at it again at once (it stays
// ready) spins them: the process's processor time over a second stays far below the second
// that even one spinning worker takes. Once files are free again, a request is answered.
TEST(RankServer, NoFileLeftForANewcomerDoesNotSpin) {
    rankserver::Options o;
    o.workers = 2;
    const auto server = startServer("nofiles", o);
    const Client client(*server);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Sockets made before the files run out, connected after.
    std::vector<int> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_GE(waiting.back(), 0);
    }
    // Every descriptor below a low limit taken.
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(*std::max_element(waiting.begin(), waiting.end()) + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    for (int fd = 0; (fd = ::dup(STDERR_FILENO)) >= 0;) {
        fillers.push_back(fd);
    }
    ASSERT_EQ(errno, EMFILE);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server->port());
    for (const int s : waiting) {
        EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    const auto processorSeconds = [] {
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    const double before = processorSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double spent = processorSeconds() - before;
    for (const int fd : fillers) {
        ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_LT(spent, 0.2) << "processor seconds in one second without a file";
    EXPECT_EQ(statusOf(client.exchange(check())), "HTTP/1.1 200 OK");
    for (const int s : waiting) {
        ::close(s);
    }
}

// The program as a child under an open-file limit of 1,024 (soft) and the hard limit given,
// with a connection deadline of its own; ended with SIGTERM, expected to exit 0.
class ServerProgram {
public:
    ServerProgram(const fs::path& dir, const rlim_t hard, const int deadlineMs) {
        const std::string deadline = std::to_string(deadlineMs);
        int out[2] = {-1, -1};
        if (::pipe(out) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            const rlimit limit{1024, hard};
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) {
                ::execl(ZQ_RANKSERVER_PATH, "zqrankserver", "--state", dir.c_str(), "--port", "0",
                        "--deadline", deadline.c_str(), static_cast<char*>(nullptr));
            }
            ::_exit(127);
        }
        ::close(out[1]);
        // The program's first line names its port.
        std::string line;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        m_out = out[0];
        const std::string key = "DORVANEX_RANKING_SERVER=127.0.0.1:";
        if (line.compare(0, key.size(), key) == 0) {
            m_port = static_cast<uint16_t>(std::stoi(line.substr(key.size())));
        } else {
            ADD_FAILURE() << "first line: " << line;
        }
    }
    ~ServerProgram() {
        if (m_child > 0) {
            ::kill(m_child, SIGTERM);
            int status = 0;
            EXPECT_EQ(::waitpid(m_child, &status, 0), m_child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    // 0 when the program did not start.
    uint16_t port() const { return m_port; }
    // The program's processor time (user and system) so far.
    double processorSeconds() const {
        std::ifstream in("/proc/" + std::to_string(m_child) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The fields after the command's closing parenthesis, from the state (field 3) on.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i >= 14) {
                ticks += std::stod(field);
            }
        }
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

private:
    pid_t m_child = -1;
    int m_out = -1;
    uint16_t m_port = 0;
};

// Raises the test's own soft open-file limit for its many clients, and sets it back; ok() is
// false when the hard limit is too low.
class OwnFileLimit {
public:
    explicit OwnFileLimit(const rlim_t needed) {
        m_ok = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0 && m_saved.rlim_max >= needed;
        rlimit raised = m_saved;
        raised.rlim_cur = m_saved.rlim_max;
        m_ok = m_ok && ::setrlimit(RLIMIT_NOFILE, &raised) == 0;
    }
    ~OwnFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    OwnFileLimit(const OwnFileLimit&) = delete;
    OwnFileLimit& operator=(const OwnFileLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

// The program with the usual open-file limit of 1,024 (the hard limit above it, or equal) and
// 1,100 idle connections, more than that limit allows: proper requests are answered well
// before the idle connections' deadline. A server that keeps looking at its listening socket
// when it has no file left for a newcomer spins, and the requests wait for the idle ones to be
// cut (the connection's deadline, here 20 s, past the client's 10 s wait).
TEST(RankServer, ManyIdleConnectionsUnderTheUsualFileLimit) {
    constexpr int IDLE = 1100;
    constexpr int DEADLINE_MS = 20000;
    // The test's own connections need files of their own.
    const OwnFileLimit own(4096);
    if (!own.ok()) {
        GTEST_SKIP() << "the hard open-file limit is too low for this test";
    }
    for (const rlim_t hard : {rlim_t{4096}, rlim_t{1024}}) {
        SCOPED_TRACE(testing::Message() << "limit 1024:" << hard);
        const fs::path dir = stateFolder("files" + std::to_string(hard));
        const ServerProgram server(dir, hard, DEADLINE_MS);
        ASSERT_NE(server.port(), 0);
        std::vector<int> idle;
        for (int i = 0; i < IDLE; ++i) {
            idle.push_back(connectTo(server.port()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Client client(server.port(), (dir / "ca.pem").string());
        for (int i = 0; i < 4; ++i) {
            const Clock::time_point asked = Clock::now();
            const std::string answer =
                i % 2 == 0 ? client.exchange(check())
                           : client.exchange(post("Content-Length: 36\r\n", getRankingBody()));
            EXPECT_EQ(statusOf(answer), "HTTP/1.1 200 OK") << "request " << i;
            // Half the deadline: a request held until the idle ones are cut takes all of it
            // (and the client stops waiting at 10 s); a loaded machine's slow one far less.
            EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(DEADLINE_MS / 2))
                << "request " << i;
        }
        for (const int s : idle) {
            ::close(s);
        }
    }
}

// The program under a limit of 1,024 files with 1,100 idle clients that come back as soon as
// they are cut: every proper request is answered, since a newcomer ends a client that has sent
// nothing rather than one whose handshake is under way (ending the oldest connection still in
// handshake or request cut about one proper request in ten), and the server does not spin
// taking and ending the idle clients: no more cuts a second than connections it holds, and
// (optimised) well under a second of processor time in five.
TEST(RankServer, ReconnectingIdleClientsCutNoProperRequest) {
    constexpr int IDLE = 1100;
    constexpr int REQUESTS = 20;
    const OwnFileLimit own(4096);
    if (!own.ok()) {
        GTEST_SKIP() << "the hard open-file limit is too low for this test";
    }
    const fs::path dir = stateFolder("reconnecting");
    const ServerProgram server(dir, 1024, 5000);
    ASSERT_NE(server.port(), 0);
    const auto connectSoon = [&] {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(server.port());
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return s;
    };
    std::atomic<bool> stop{false};
    std::atomic<int> comebacks{0};
    std::thread flood([&] {
        std::vector<pollfd> idle;
        for (int i = 0; i < IDLE; ++i) {
            idle.push_back({connectSoon(), POLLIN, 0});
        }
        while (!stop) {
            ::poll(idle.data(), idle.size(), 50);
            for (pollfd& p : idle) {
                if (p.revents == 0) {
                    continue;
                }
                char byte = 0;
                const ssize_t r = ::recv(p.fd, &byte, 1, MSG_DONTWAIT);
                if (r > 0 || (r < 0 && errno == EAGAIN)) {
                    continue;
                }
                // Cut: back at once.
                ::close(p.fd);
                p.fd = connectSoon();
                ++comebacks;
            }
        }
        for (const pollfd& p : idle) {
            ::close(p.fd);
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Client client(server.port(), (dir / "ca.pem").string());
    const double before = server.processorSeconds();
    const Clock::time_point start = Clock::now();
    int answered = 0;
    for (int i = 0; i < REQUESTS; ++i) {
        const std::string answer =
            i % 2 == 0 ? client.exchange(check())
                       : client.exchange(post("Content-Length: 36\r\n", getRankingBody()));
        answered += statusOf(answer) == "HTTP/1.1 200 OK" ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double spent = server.processorSeconds() - before;
    stop = true;
    flood.join();
    // What the server bounds is how fast idle clients are cut: each connection is ended only
    // after a second of quiet, so at most about as many a second as the file limit lets it
    // hold (ending them without the quiet time cuts tens of thousands a second).
    EXPECT_EQ(answered, REQUESTS);
    EXPECT_LT(comebacks.load() / seconds, 1500.0)
        << comebacks.load() << " cuts in " << seconds << " s";
    // Processor time follows the machine: under the sanitizers each accept and close costs
    // four to five times more, and more again on a loaded machine, so those builds only catch
    // the worker pool spinning (several processors); ThreadSanitizer's cost on every socket
    // call varies too much to count.
#if defined(__SANITIZE_THREAD__)
    constexpr bool COUNT_PROCESSOR = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    constexpr bool COUNT_PROCESSOR = false;
#else
    constexpr bool COUNT_PROCESSOR = true;
#endif
#else
    constexpr bool COUNT_PROCESSOR = true;
#endif
#ifdef ZQ_SANITIZE_BUILD
    constexpr double BUDGET = 12.0;
#else
    constexpr double BUDGET = 1.0;
#endif
    if (COUNT_PROCESSOR) {
        EXPECT_LT(spent * 5 / seconds, BUDGET)
            << "processor seconds per 5 s (" << spent << " in " << seconds << " s)";
    }
    EXPECT_GT(comebacks.load(), 0) << "no idle client was cut: the limit was not reached";
}

} // namespace
