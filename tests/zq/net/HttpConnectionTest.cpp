#include "TestHttpServer.h"

#include "tests/support/HangGuard.h"
#include "zq/net/ZqHttpConnection.h"
#include "zq/net/ZqHttpUrl.h"
#include "zq/net/ZqNetSystem.h"
#include "zq/platform/http/http_test.h"
#include "zq/platform/os/lasterror.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netdb.h>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zqtest::HttpReply;
using zqtest::HttpRequestSeen;
using zqtest::TestHttpServer;
using zqtest::TestPki;

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::u16string url(const char* scheme, uint16_t port, const char* rest = "/data") {
    std::string text = std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + rest;
    return std::u16string(text.begin(), text.end());
}

HttpReply ok(const std::string& body, const std::string& headers = "") {
    return HttpReply{TestHttpServer::answer("200 OK", headers, body)};
}

class HttpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TestPki& pki = TestPki::get();
        m_dir = fs::temp_directory_path() /
                ("zqhttp-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "certs");
        fs::create_directories(m_dir / "selfsigned");
        writeFile(m_dir / "ca.pem", pki.caCert);
        // Certificate and key in separate files, and in one file.
        writeFile(m_dir / "certs" / "client.crt", pki.client.cert);
        writeFile(m_dir / "certs" / "client.key", pki.client.key);
        writeFile(m_dir / "certs" / "notes.txt", "not a certificate");
        writeFile(m_dir / "selfsigned" / "client.pem", pki.clientSelf.cert + pki.clientSelf.key);
        useCertFolder("certs");
        zqp::httpSetTrustedCaFile((m_dir / "ca.pem").string());
        ZqNetSystem::sysInit();
        m_conn = ZqHttpConnection::create(u"user-agent", nullptr, nullptr);
        ASSERT_NE(m_conn, nullptr);
        // Generous: the server runs in this process and a busy machine may hold it up; the
        // tests of the limits set short ones of their own.
        ASSERT_TRUE(m_conn->setTimeout(20000));
    }
    void TearDown() override {
        ZqNetSystem::sysQuit();
        zqp::httpSetTrustedCaFile("");
        zqp::httpSetSystemCaFile("");
        ::unsetenv("DORVANEX_CERT_DIR");
        fs::remove_all(m_dir);
    }
    void useCertFolder(const char* name) {
        ::setenv("DORVANEX_CERT_DIR", (m_dir / name).c_str(), 1);
    }
    // Polls until the transmission ends (the bound only keeps a hung worker from hanging the
    // test); its success.
    bool finish(uint32_t* received = nullptr) {
        bool success = false;
        return zqtest::waitFor("the transmission to end",
                               [&] { return m_conn->isTransmitFinished(&success, received); }) &&
               success;
    }
    const void* clientKey() const { return TestPki::get().clientKey.data(); }

    fs::path m_dir;
    ZqHttpConnection* m_conn = nullptr;
};

TEST_F(HttpConnectionTest, HttpsWithClientCertificateReceivesTheAnswerExactly) {
    ASSERT_EQ(TestPki::get().clientKey.size(), ZqHttpConnection::CLIENT_KEY_SIZE);
    std::string answer(3000, '\0');
    for (size_t i = 0; i < answer.size(); ++i) {
        answer[i] = static_cast<char>(i * 7 + 3);
    }
    TestHttpServer server(&TestPki::get().server, true, [&](const HttpRequestSeen& r) {
        return ok(r.hadClientCert ? answer : std::string("no certificate"));
    });
    ASSERT_TRUE(m_conn->connect(url("https", server.port()).c_str(), ZqHttpConnection::METHOD_POST,
                                0, clientKey()));
    const std::string body = "score=12345";
    // Room for more than the answer: the bytes beyond it stay untouched.
    std::vector<uint8_t> buffer(answer.size() + 16, 0xEE);
    ASSERT_TRUE(m_conn->transmitStart(body.data(), static_cast<uint32_t>(body.size()),
                                      buffer.data(), 0, static_cast<uint32_t>(buffer.size())));
    uint32_t received = 0;
    EXPECT_TRUE(finish(&received));
    ASSERT_EQ(received, answer.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + received), answer);
    EXPECT_EQ(buffer[received], 0xEE);
    EXPECT_EQ(buffer.back(), 0xEE);

    const std::vector<HttpRequestSeen> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/data");
    EXPECT_EQ(seen[0].body, body);
    EXPECT_EQ(seen[0].header("Accept"), "*/*");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/octed-stream");
    EXPECT_EQ(seen[0].header("Connection"), "close");
    EXPECT_EQ(seen[0].header("User-Agent"), "user-agent");
    EXPECT_EQ(seen[0].header("Range"), "bytes=0-3015");
    EXPECT_FALSE(seen[0].has("Expect"));
    uint32_t code = 0;
    EXPECT_TRUE(m_conn->getResponseCode(code));
    EXPECT_EQ(code, 200u);
}

// Each ends in the failed state with the error value a caller can act on, never success: a
// client certificate the server asks for and does not get, a certificate refused on either
// side, a server that does not speak TLS.
TEST_F(HttpConnectionTest, CertificateFailuresEndInTheFailedState) {
    const TestPki& pki = TestPki::get();
    struct Case {
        int line;
        // Null: a plain HTTP server.
        const zqtest::PemPair* serverCert;
        bool requireClient;
        const char* folder;
        const void* key;
        uint32_t flags;
        uint32_t error;
    };
    const void* const noCert =
        reinterpret_cast<const void*>(ZqHttpConnection::CLIENT_KEY_NO_CERTIFICATE);
    const uint32_t needed = zqp::HTTP_ERROR_CLIENT_AUTH_CERT_NEEDED;
    const uint32_t secure = zqp::HTTP_ERROR_SECURE_FAILURE;
    const Case cases[] = {
        {__LINE__, &pki.server, true, "certs", noCert, 0, needed},
        {__LINE__, &pki.server, true, "certs", nullptr, 0, needed},
        {__LINE__, &pki.server, true, "selfsigned", clientKey(), 0, secure},
        {__LINE__, &pki.wrongHost, false, "certs", nullptr, 0, secure},
        {__LINE__, &pki.wrongHost, false, "certs", nullptr,
         zqp::HTTP_SECURITY_IGNORE_CERT_DATE_INVALID, secure},
        {__LINE__, &pki.expired, false, "certs", nullptr, 0, secure},
        {__LINE__, &pki.expired, false, "certs", nullptr, zqp::HTTP_SECURITY_IGNORE_CERT_CN_INVALID,
         secure},
        // HTTPS to a port that speaks plain HTTP.
        {__LINE__, nullptr, false, "certs", nullptr, 0, secure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        useCertFolder(c.folder);
        TestHttpServer server(c.serverCert, c.requireClient,
                              [](const HttpRequestSeen&) { return ok("secret"); });
        ASSERT_TRUE(m_conn->connect(url("https", server.port()).c_str(),
                                    ZqHttpConnection::METHOD_GET, c.flags, c.key));
        uint8_t buffer[16] = {};
        ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, sizeof buffer));
        uint32_t received = 0;
        EXPECT_FALSE(finish(&received));
        EXPECT_EQ(zqp::getLastError(), c.error);
        EXPECT_EQ(received, 0u);
        if (c.serverCert != nullptr) {
            EXPECT_TRUE(server.requests().empty());
        }
    }
}

TEST_F(HttpConnectionTest, SecurityFlagsLetTheNamedErrorsPass) {
    const TestPki& pki = TestPki::get();
    const struct {
        const zqtest::PemPair* cert;
        uint32_t flags;
    } cases[] = {
        {&pki.wrongHost, zqp::HTTP_SECURITY_IGNORE_CERT_CN_INVALID},
        {&pki.expired, zqp::HTTP_SECURITY_IGNORE_CERT_DATE_INVALID},
    };
    for (const auto& c : cases) {
        TestHttpServer server(c.cert, false, [](const HttpRequestSeen&) { return ok("fine"); });
        ASSERT_TRUE(m_conn->connect(url("https", server.port()).c_str(),
                                    ZqHttpConnection::METHOD_GET, c.flags, nullptr));
        char buffer[4] = {};
        ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, sizeof buffer));
        EXPECT_TRUE(finish()) << std::hex << c.flags;
        EXPECT_EQ(std::string(buffer, 4), "fine");
    }
}

// Broken and slow servers: each ends failed with an error value, nothing written beyond the
// buffer.
TEST_F(HttpConnectionTest, BrokenAnswersEndInTheFailedState) {
    const struct {
        const char* name;
        HttpReply reply;
        uint32_t error;
    } cases[] = {
        {"early close",
         {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"},
         zqp::HTTP_ERROR_CONNECTION_ERROR},
        {"closed before any answer", {""}, zqp::HTTP_ERROR_CONNECTION_ERROR},
        {"not HTTP", {"GARBAGE GARBAGE\r\n\r\n"}, zqp::HTTP_ERROR_INVALID_SERVER_RESPONSE},
        {"garbage status line", {"HTTP/1.1 abc\r\n\r\n"}, zqp::HTTP_ERROR_INVALID_SERVER_RESPONSE},
        {"bad content length",
         {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc"},
         zqp::HTTP_ERROR_INVALID_SERVER_RESPONSE},
        // The answer would come long after the time-out (the server stops waiting when the
        // case ends): only a client that never times out sees it.
        {"slow server",
         {TestHttpServer::answer("200 OK", "", "late"), 20000},
         zqp::HTTP_ERROR_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the slow server meets a short limit: with it, a server thread held up by a
        // busy machine would read as a time-out in the other cases too.
        ASSERT_TRUE(m_conn->setTimeout(c.error == zqp::HTTP_ERROR_TIMEOUT ? 100 : 20000));
        TestHttpServer server(nullptr, false, [&](const HttpRequestSeen&) { return c.reply; });
        ASSERT_TRUE(m_conn->connect(url("http", server.port()).c_str(),
                                    ZqHttpConnection::METHOD_GET, 0, nullptr));
        uint8_t buffer[40] = {};
        ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, 32));
        EXPECT_FALSE(finish());
        EXPECT_EQ(zqp::getLastError(), c.error);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + 32, 8), std::string(8, '\0'));
    }
}

// A server that sends a byte of the body now and then never lets the gap between bytes reach
// the time-out; the whole transmission still ends by it. A client that timed only the gaps
// would read the whole body, a byte every 300 ms for 19 s: the bound on the time taken sits
// far from both that and the time-out, so a loaded machine's late threads cannot reach it.
TEST_F(HttpConnectionTest, ADrippingAnswerEndsWithinTheTimeOut) {
    constexpr int TIMEOUT_MS = 1000;
    ASSERT_TRUE(m_conn->setTimeout(TIMEOUT_MS));
    TestHttpServer server(nullptr, false, [](const HttpRequestSeen&) {
        const std::string body(64, 'x');
        HttpReply r{TestHttpServer::answer("200 OK", "", body)};
        r.dripMs = 300;
        r.dripFrom = r.bytes.size() - body.size();
        return r;
    });
    ASSERT_TRUE(m_conn->connect(url("http", server.port()).c_str(), ZqHttpConnection::METHOD_GET, 0,
                                nullptr));
    uint8_t buffer[64] = {};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, sizeof buffer));
    EXPECT_FALSE(finish());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(zqp::getLastError(), zqp::HTTP_ERROR_TIMEOUT);
    EXPECT_GE(took, std::chrono::milliseconds(TIMEOUT_MS - 100));
    EXPECT_LT(took, std::chrono::milliseconds(10 * TIMEOUT_MS)) << "the answer takes 19 s in all";
}

// A host name is resolved within the request's time-out: a name server that never answers
// ends the request at its time-out, and the request closes at once; a name that does not
// exist ends as not resolved; a name resolved is connected to by its address. The bounds on
// the time taken leave a loaded machine's late threads 1.5 s, far from the faults' marks: a
// resolution held by the connection's own limit (twice the time-out) takes 3 s more in the
// long case, one not bounded at all never ends, and a close that waits for the resolution
// takes its 2 s wait.
TEST_F(HttpConnectionTest, NameResolutionEndsWithinTheTimeOut) {
    constexpr auto SLACK = std::chrono::milliseconds(1500);
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    int waiting = 0;
    zqp::httpSetResolver([&](const std::string& host, std::vector<std::string>& out) {
        if (host == "localhost") {
            out.push_back("127.0.0.1");
            return 0;
        }
        if (host == "missing.test") {
            return EAI_NONAME;
        }
        // Stands for a name server that swallows the query.
        std::unique_lock<std::mutex> hold(mutex);
        ++waiting;
        released.wait(hold, [&] { return release; });
        --waiting;
        released.notify_all();
        return EAI_AGAIN;
    });
    TestHttpServer server(&TestPki::get().server, false,
                          [](const HttpRequestSeen&) { return ok("fine"); });
    const struct {
        int line;
        const char* host;
        int timeoutMs;
        uint32_t error;
    } cases[] = {
        {__LINE__, "silent.test", 3000, zqp::HTTP_ERROR_TIMEOUT},
        {__LINE__, "silent.test", 300, zqp::HTTP_ERROR_TIMEOUT},
        {__LINE__, "missing.test", 1000, zqp::HTTP_ERROR_NAME_NOT_RESOLVED},
        {__LINE__, "localhost", 20000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        ASSERT_TRUE(m_conn->setTimeout(c.timeoutMs));
        const std::string text =
            std::string("https://") + c.host + ":" + std::to_string(server.port()) + "/";
        ASSERT_TRUE(m_conn->connect(std::u16string(text.begin(), text.end()).c_str(),
                                    ZqHttpConnection::METHOD_GET, 0, nullptr));
        char buffer[4] = {};
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, sizeof buffer));
        EXPECT_EQ(finish(), c.error == 0);
        const auto took = std::chrono::steady_clock::now() - start;
        if (c.error != 0) {
            EXPECT_EQ(zqp::getLastError(), c.error);
        }
        if (c.error == zqp::HTTP_ERROR_TIMEOUT) {
            EXPECT_GE(took, std::chrono::milliseconds(c.timeoutMs - 50));
            EXPECT_LT(took, std::chrono::milliseconds(c.timeoutMs) + SLACK);
        }
        const auto closing = std::chrono::steady_clock::now();
        EXPECT_TRUE(m_conn->disconnect());
        EXPECT_LT(std::chrono::steady_clock::now() - closing, SLACK);
    }
    EXPECT_EQ(server.requests().size(), 1u);
    // The resolutions left behind end when their name server answers.
    {
        std::unique_lock<std::mutex> hold(mutex);
        release = true;
        released.notify_all();
        released.wait(hold, [&] { return waiting == 0; });
    }
    zqp::httpSetResolver(nullptr);
}

// The name check is skipped only for a server reached by address, and then only the
// configured authorities vouch for it; a name is always checked.
TEST_F(HttpConnectionTest, TheCertificatesNameIsCheckedUnlessTheServerIsReachedByAddress) {
    const TestPki& pki = TestPki::get();
    const uint32_t skipName = zqp::HTTP_SECURITY_IGNORE_CERT_CN_INVALID;
    struct Case {
        int line;
        const zqtest::PemPair* cert;
        const char* host;
        uint32_t flags;
        // The test CA configured, else standing for the system's authorities.
        bool configured;
        bool passes;
    };
    const Case cases[] = {
        {__LINE__, &pki.wrongHost, "127.0.0.1", skipName, true, true},
        {__LINE__, &pki.wrongHost, "localhost", skipName, true, false},
        {__LINE__, &pki.wrongHost, "localhost", skipName, false, false},
        {__LINE__, &pki.server, "localhost", skipName, false, true},
        {__LINE__, &pki.server, "127.0.0.1", 0, false, true},
        // By address without a configured authority the system's do not vouch for a server
        // whose name goes unchecked.
        {__LINE__, &pki.server, "127.0.0.1", skipName, false, false},
        {__LINE__, &pki.wrongHost, "127.0.0.1", skipName, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zqp::httpSetTrustedCaFile(c.configured ? (m_dir / "ca.pem").string() : "");
        zqp::httpSetSystemCaFile(c.configured ? "" : (m_dir / "ca.pem").string());
        TestHttpServer server(c.cert, false, [](const HttpRequestSeen&) { return ok("fine"); });
        const std::string text =
            std::string("https://") + c.host + ":" + std::to_string(server.port()) + "/";
        ASSERT_TRUE(m_conn->connect(std::u16string(text.begin(), text.end()).c_str(),
                                    ZqHttpConnection::METHOD_GET, c.flags, nullptr));
        char buffer[4] = {};
        ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, sizeof buffer));
        EXPECT_EQ(finish(), c.passes);
        if (!c.passes) {
            EXPECT_EQ(zqp::getLastError(), zqp::HTTP_ERROR_SECURE_FAILURE);
            EXPECT_TRUE(server.requests().empty());
        }
    }
    zqp::httpSetSystemCaFile("");
}

TEST_F(HttpConnectionTest, ShortContentLengthEndsAtIt) {
    TestHttpServer server(nullptr, false, [](const HttpRequestSeen&) {
        return HttpReply{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcdefgh"};
    });
    ASSERT_TRUE(m_conn->connect(url("http", server.port()).c_str(), ZqHttpConnection::METHOD_GET, 0,
                                nullptr));
    char buffer[16] = {};
    ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, sizeof buffer));
    uint32_t received = 0;
    EXPECT_TRUE(finish(&received));
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(std::string(buffer), "abcd");
}

TEST_F(HttpConnectionTest, RangeAsksForItsBytesAndStopsAtTheExpectedSize) {
    TestHttpServer server(nullptr, false, [](const HttpRequestSeen&) {
        return HttpReply{TestHttpServer::answer(
            "206 Partial Content", "Content-Range: bytes 100-199/1000\r\n", "0123456789")};
    });
    ASSERT_TRUE(m_conn->connect(url("http", server.port()).c_str(), ZqHttpConnection::METHOD_GET, 0,
                                nullptr));
    char buffer[8] = {};
    ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, 4));
    uint32_t received = 0;
    EXPECT_TRUE(finish(&received));
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(std::string(buffer), "0123");
    EXPECT_EQ(server.requests().at(0).header("Range"), "bytes=0-3");
    uint32_t position = 0;
    EXPECT_TRUE(m_conn->getContentPosition(&position));
    EXPECT_EQ(position, 100u);
}

TEST_F(HttpConnectionTest, NoExpectedAnswerFinishesAfterTheHeaders) {
    TestHttpServer server(nullptr, false, [](const HttpRequestSeen&) {
        return HttpReply{TestHttpServer::answer(
            "404 Not Found",
            "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nLast-Modified: Thu, 01 Jan 1970 00:01:40 "
            "GMT\r\nServer: test\r\nContent-Type: text/plain\r\nExpires: never\r\n",
            "gone")};
    });
    ASSERT_TRUE(m_conn->connect(url("http", server.port(), "/a/b?x=1&y=2").c_str(),
                                ZqHttpConnection::METHOD_GET, 0, nullptr));
    ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, nullptr, 0, 0));
    EXPECT_TRUE(finish());
    const HttpRequestSeen seen = server.requests().at(0);
    EXPECT_EQ(seen.target, "/a/b?x=1&y=2");
    EXPECT_FALSE(seen.has("Range"));

    uint32_t number = 0;
    EXPECT_TRUE(m_conn->getResponseCode(number));
    EXPECT_EQ(number, 404u);
    EXPECT_TRUE(m_conn->getContentLength(number));
    EXPECT_EQ(number, 4u);
    ZqString text;
    EXPECT_TRUE(m_conn->getResponseMessage(text));
    EXPECT_EQ(text, u"Not Found");
    EXPECT_TRUE(m_conn->getVersion(text));
    EXPECT_EQ(text, u"HTTP/1.1");
    EXPECT_TRUE(m_conn->getServerInformation(text));
    EXPECT_EQ(text, u"test");
    EXPECT_TRUE(m_conn->getContentLanguage(text));
    EXPECT_EQ(text, u"");
    EXPECT_TRUE(m_conn->getHeader(text));
    EXPECT_EQ(text.rfind(u"HTTP/1.1 404 Not Found\r\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 4), u"\r\n\r\n");
    int64_t time = -1;
    EXPECT_TRUE(m_conn->getDate(time));
    EXPECT_EQ(time, 784111777);
    EXPECT_TRUE(m_conn->getLastModified(time));
    EXPECT_EQ(time, 100);
    EXPECT_TRUE(m_conn->getExpiration(text));
    EXPECT_EQ(text, u"never");
    EXPECT_FALSE(m_conn->getExpiration(time));
    uint32_t position = 7;
    EXPECT_TRUE(m_conn->getContentPosition(&position));
    EXPECT_EQ(position, 0u);
}

TEST_F(HttpConnectionTest, BasicCredentialsFromTheUrl) {
    TestHttpServer server(nullptr, false, [](const HttpRequestSeen& r) {
        return r.header("Authorization") == "Basic dXNlcjpwYXNz"
                   ? ok("in")
                   : HttpReply{TestHttpServer::answer("401 Unauthorized", "", "")};
    });
    const std::string text = "http://user:pass@127.0.0.1:" + std::to_string(server.port()) + "/";
    ASSERT_TRUE(m_conn->connect(std::u16string(text.begin(), text.end()).c_str(),
                                ZqHttpConnection::METHOD_POST, 0, nullptr));
    char buffer[2] = {};
    ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, 2));
    EXPECT_TRUE(finish());
    EXPECT_EQ(std::string(buffer, 2), "in");
    // POST without data: an empty body.
    EXPECT_EQ(server.requests().at(0).header("Content-Length"), "0");
}

TEST_F(HttpConnectionTest, ArgumentAndStateErrors) {
    bool success = true;
    EXPECT_TRUE(m_conn->isTransmitFinished(&success, nullptr));
    EXPECT_FALSE(success);
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_NOT_CONNECTED);
    EXPECT_FALSE(m_conn->transmitStart(nullptr, 0, nullptr, 0, 0));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_NOT_CONNECTED);

    EXPECT_FALSE(m_conn->connect(u"http://127.0.0.1/", 2, 0, nullptr));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_BAD_ARGUMENT);
    EXPECT_FALSE(m_conn->connect(nullptr, 0, 0, nullptr));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_BAD_ARGUMENT);
    EXPECT_TRUE(m_conn->isTransmitFinished(&success, nullptr));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_NOT_CONNECTED);
    EXPECT_FALSE(m_conn->connect(u"ftp://127.0.0.1/", 0, 0, nullptr));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_CRACK_URL);

    // HTTPS: the key picks the certificate; plain HTTP ignores key and flags.
    const void* const other = TestPki::get().otherKey.data();
    EXPECT_FALSE(m_conn->connect(u"https://127.0.0.1:1/", 0, 0, other));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_CERT_NOT_FOUND);
    useCertFolder("missing");
    EXPECT_FALSE(m_conn->connect(u"https://127.0.0.1:1/", 0, 0, clientKey()));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_CERT_STORE);
    EXPECT_TRUE(m_conn->connect(u"http://127.0.0.1:1/", 0, 0xFFFFFFFF, other));

    uint8_t buffer[4];
    EXPECT_FALSE(m_conn->transmitStart(buffer, ZqHttpConnection::MAX_TRANSFER, nullptr, 0, 0));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_SEND_SIZE);
    EXPECT_FALSE(m_conn->transmitStart(nullptr, 0, buffer, ZqHttpConnection::MAX_TRANSFER - 4, 4));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_RECEIVE_RANGE);
    // A range whose end wraps around 32 bits is refused too.
    EXPECT_FALSE(m_conn->transmitStart(nullptr, 0, buffer, 0xFFFFFFF0u, 0x20));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_RECEIVE_RANGE);

    // The pool holds one connection; an agent is required.
    EXPECT_EQ(ZqHttpConnection::create(u"second", nullptr, nullptr), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_POOL_EMPTY);
    EXPECT_EQ(ZqHttpConnection::create(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_BAD_ARGUMENT);
}

TEST_F(HttpConnectionTest, BusyRequestRefusesASecondTransmissionAndDisconnectsPromptly) {
    // The answer would come long after the test (the server stops waiting when it ends): the
    // transmission is still busy however late a loaded machine runs the checks.
    TestHttpServer server(nullptr, false, [](const HttpRequestSeen&) {
        return HttpReply{TestHttpServer::answer("200 OK", "", "late"), 20000};
    });
    ASSERT_TRUE(m_conn->connect(url("http", server.port()).c_str(), ZqHttpConnection::METHOD_GET, 0,
                                nullptr));
    char buffer[4] = {};
    ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, 4));
    EXPECT_FALSE(m_conn->transmitStart(nullptr, 0, buffer, 0, 4));
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_TRANSMITTING);
    EXPECT_FALSE(m_conn->isTransmitFinished(nullptr, nullptr));

    // The worker stops mid-answer and confirms; disconnect does not wait for the server.
    EXPECT_TRUE(m_conn->disconnect());
    bool success = true;
    EXPECT_TRUE(m_conn->isTransmitFinished(&success, nullptr));
    EXPECT_FALSE(success);
    EXPECT_EQ(zqp::getLastError(), ZqHttpConnection::ERROR_NOT_CONNECTED);
}

TEST_F(HttpConnectionTest, ARequestGoesOutOnce) {
    TestHttpServer server(nullptr, false, [](const HttpRequestSeen&) { return ok("x"); });
    ASSERT_TRUE(m_conn->connect(url("http", server.port()).c_str(), ZqHttpConnection::METHOD_GET, 0,
                                nullptr));
    char buffer[1] = {};
    ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, 1));
    EXPECT_TRUE(finish());
    // The second send on the same request fails and ends as failed, not as running forever.
    EXPECT_FALSE(m_conn->transmitStart(nullptr, 0, buffer, 0, 1));
    EXPECT_FALSE(finish());
}

TEST_F(HttpConnectionTest, ProxyCarriesTheRequestUnlessTheHostIsBypassed) {
    TestHttpServer proxy(nullptr, false, [](const HttpRequestSeen&) { return ok("via"); });
    TestHttpServer direct(nullptr, false, [](const HttpRequestSeen&) { return ok("own"); });
    m_conn->release();
    const std::string name = "127.0.0.1:" + std::to_string(proxy.port());
    m_conn =
        ZqHttpConnection::create(u"user-agent", std::u16string(name.begin(), name.end()).c_str(),
                                 u"bypassed.invalid;localhost");
    ASSERT_NE(m_conn, nullptr);
    char buffer[3] = {};
    ASSERT_TRUE(
        m_conn->connect(u"http://far.invalid/x?y", ZqHttpConnection::METHOD_GET, 0, nullptr));
    ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, 3));
    EXPECT_TRUE(finish());
    EXPECT_EQ(std::string(buffer, 3), "via");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].target, "http://far.invalid/x?y");

    const std::string bypassed = "http://localhost:" + std::to_string(direct.port()) + "/";
    ASSERT_TRUE(m_conn->connect(std::u16string(bypassed.begin(), bypassed.end()).c_str(),
                                ZqHttpConnection::METHOD_GET, 0, nullptr));
    ASSERT_TRUE(m_conn->transmitStart(nullptr, 0, buffer, 0, 3));
    EXPECT_TRUE(finish());
    EXPECT_EQ(std::string(buffer, 3), "own");
    EXPECT_EQ(proxy.requests().size(), 1u);
}

TEST(ZqHttpUrl, SplitsTheParts) {
    struct Row {
        int line;
        const char16_t* url;
        bool ok;
        bool secure = false;
        const char16_t* host = u"";
        uint16_t port = 0;
        const char16_t* user = u"";
        const char16_t* password = u"";
        const char16_t* path = u"";
        const char16_t* extra = u"";
    };
    const Row rows[] = {
        {__LINE__, u"http://example.com", true, false, u"example.com", 80, u"", u"", u"", u""},
        {__LINE__, u"HTTPS://a:b@host:8443/p/q?x=1#f", true, true, u"host", 8443, u"a", u"b",
         u"/p/q", u"?x=1#f"},
        {__LINE__, u"https://u@h/", true, true, u"h", 443, u"u", u"", u"/", u""},
        {__LINE__, u"http://h?q", true, false, u"h", 80, u"", u"", u"", u"?q"},
        {__LINE__, u"http://[::1]:81/", true, false, u"::1", 81, u"", u"", u"/", u""},
        {__LINE__, u"ftp://h/", false},
        {__LINE__, u"http://", false},
        {__LINE__, u"http://h:0/", false},
        {__LINE__, u"http://h:65536/", false},
        {__LINE__, u"http://h:8x/", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        ZqHttpUrl parts;
        ASSERT_EQ(zqCrackHttpUrl(r.url, parts), r.ok);
        if (r.ok) {
            EXPECT_EQ(parts.secure, r.secure);
            EXPECT_EQ(parts.host, r.host);
            EXPECT_EQ(parts.port, r.port);
            EXPECT_EQ(parts.user, r.user);
            EXPECT_EQ(parts.password, r.password);
            EXPECT_EQ(parts.path, r.path);
            EXPECT_EQ(parts.extra, r.extra);
        }
    }
    // Parts that do not fit.
    ZqHttpUrl parts;
    EXPECT_TRUE(zqCrackHttpUrl((u"http://" + std::u16string(127, u'h')).c_str(), parts));
    EXPECT_FALSE(zqCrackHttpUrl((u"http://" + std::u16string(128, u'h')).c_str(), parts));
    EXPECT_FALSE(zqCrackHttpUrl((u"http://h/" + std::u16string(255, u'p')).c_str(), parts));
}

} // namespace
