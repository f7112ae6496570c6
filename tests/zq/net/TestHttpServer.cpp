#include "TestHttpServer.h"

#include "tools/httpserve/HttpRequest.h"
#include "tools/httpserve/PemCert.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zqtest {

namespace {

// One day in seconds, the unit of the notBefore and notAfter values below: the expired certificate
// spans -2 to -1 days, the others -1 to 30 days.
constexpr long DAY = 24 * 60 * 60;
// Request bodies past this are cut off; the tests send a few hundred bytes.
constexpr size_t MAX_BODY = 1 << 20;

// Encodes the RSA public key with i2d_PublicKey, which allocates the output buffer because out
// starts null. A negative length on failure gives an empty vector. The buffer is released with
// OPENSSL_free once it has been copied.
std::vector<uint8_t> rsaKeyBits(EVP_PKEY* const key) {
    unsigned char* out = nullptr;
    const int n = i2d_PublicKey(key, &out);
    std::vector<uint8_t> bytes(out, out + (n > 0 ? n : 0));
    OPENSSL_free(out);
    return bytes;
}

} // namespace

// The function-local static is built on the first call, and C++ makes that initialization run once
// even when several threads call get at the same time. Generating two 2048-bit RSA keys is slow,
// so every test that calls get reuses the result.
const TestPki& TestPki::get() {
    static const TestPki pki = [] {
        TestPki p;
        EVP_PKEY* const caKey = EVP_RSA_gen(2048);
        EVP_PKEY* const leafKey = EVP_RSA_gen(2048);
        // Shared by every certificate made through certFields and incremented on each call, so in
        // build order the CA gets 1, server 2, wrongHost 3, expired 4, client 5 and clientSelf 6.
        long serial = 1;
        const auto certFields = [&](const char* cn, const char* alt, long from, long to, bool ca) {
            httpserve::CertFields s;
            s.commonName = cn;
            // A null alt gives a certificate with no subject alternative names requested, as for
            // the CA and both client certificates.
            s.altNames = alt != nullptr ? alt : "";
            s.notBefore = from;
            s.notAfter = to;
            s.ca = ca;
            s.serial = serial++;
            return s;
        };
        X509* const ca = httpserve::makeCert(
            caKey, certFields("Test CA", nullptr, -DAY, 30 * DAY, true), nullptr, nullptr);
        p.caCert = httpserve::pemOf(ca);
        // Every leaf is signed with leafKey, so the server, wrongHost, expired and client
        // certificates all share one key. clientKey therefore matches all of them, and otherKey,
        // taken from the CA key, matches none.
        const auto leaf = [&](const char* cn, const char* alt, long from, long to) {
            X509* const x =
                httpserve::makeCert(leafKey, certFields(cn, alt, from, to, false), ca, caKey);
            // The PEM texts are taken before X509_free, so the pair holds no reference to the
            // freed certificate.
            PemPair pair{httpserve::pemOf(x), httpserve::pemOf(leafKey)};
            X509_free(x);
            return pair;
        };
        p.server = leaf("127.0.0.1", "IP:127.0.0.1,DNS:localhost", -DAY, 30 * DAY);
        p.wrongHost = leaf("other.invalid", "DNS:other.invalid", -DAY, 30 * DAY);
        p.expired = leaf("127.0.0.1", "IP:127.0.0.1,DNS:localhost", -2 * DAY, -DAY);
        p.client = leaf("client", nullptr, -DAY, 30 * DAY);
        // Same key and subject as the client certificate but with no issuer certificate or key, so
        // it does not chain to the test CA.
        X509* const self = httpserve::makeCert(
            leafKey, certFields("client", nullptr, -DAY, 30 * DAY, false), nullptr, nullptr);
        p.clientSelf = PemPair{httpserve::pemOf(self), httpserve::pemOf(leafKey)};
        X509_free(self);
        p.clientKey = rsaKeyBits(leafKey);
        p.otherKey = rsaKeyBits(caKey);
        // The CA certificate and key are freed only here, because every leaf call above signs with
        // both.
        X509_free(ca);
        EVP_PKEY_free(leafKey);
        EVP_PKEY_free(caKey);
        return p;
    }();
    return pki;
}

// The header block is used as given, so each header must already end in CRLF. The Content-Length
// check is a case-sensitive substring search: a lowercase content-length header gets a second one
// added. Example: answer("200 OK", "", "hi") gives "HTTP/1.1 200 OK\r\nContent-Length:
// 2\r\n\r\nhi".
std::string TestHttpServer::answer(const std::string& status, const std::string& headers,
                                   const std::string& body) {
    std::string text = "HTTP/1.1 " + status + "\r\n" + headers;
    if (headers.find("Content-Length:") == std::string::npos) {
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    return text + "\r\n" + body;
}

TestHttpServer::TestHttpServer(const PemPair* const tls, const bool requireClientCert,
                               Handler handler)
    : m_tls(tls), m_requireClientCert(requireClientCert), m_handler(std::move(handler)) {
    // SIGPIPE is ignored for the whole process. SSL_write has no MSG_NOSIGNAL, so writing to a
    // client that has already closed would otherwise end the test process instead of returning an
    // error.
    std::signal(SIGPIPE, SIG_IGN);
    if (m_tls != nullptr) {
        SSL_CTX* const ctx = SSL_CTX_new(TLS_server_method());
        BIO* const certBio =
            BIO_new_mem_buf(m_tls->cert.data(), static_cast<int>(m_tls->cert.size()));
        X509* const cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
        BIO* const keyBio = BIO_new_mem_buf(m_tls->key.data(), static_cast<int>(m_tls->key.size()));
        EVP_PKEY* const key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        SSL_CTX_use_certificate(ctx, cert);
        SSL_CTX_use_PrivateKey(ctx, key);
        X509_free(cert);
        EVP_PKEY_free(key);
        BIO_free(certBio);
        BIO_free(keyBio);
        // Only the test CA is trusted, and SSL_VERIFY_FAIL_IF_NO_PEER_CERT makes the handshake
        // fail when the client sends no certificate. The self-signed client certificate fails as
        // well, because it does not chain to that CA.
        if (m_requireClientCert) {
            const std::string& caText = TestPki::get().caCert;
            BIO* const caBio = BIO_new_mem_buf(caText.data(), static_cast<int>(caText.size()));
            X509* const ca = PEM_read_bio_X509(caBio, nullptr, nullptr, nullptr);
            X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), ca);
            X509_free(ca);
            BIO_free(caBio);
            SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        }
        // Kept as void* so the header needs no OpenSSL types; every use casts it back to SSL_CTX*.
        // It stays null for plain HTTP, which is how serve tells the two modes apart.
        m_ctx = ctx;
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // sin_port stays 0 from the zero-initialization, so the system picks a free port; getsockname
    // then reads that port back into a.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        throw std::runtime_error("test server cannot listen");
    }
    m_port = ntohs(a.sin_port);
    // Started last, so run never sees a listener that is not yet listening or a port that is not
    // yet known.
    m_thread = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer() {
    // m_stop is set before the join so that the poll loop and any delay or drip in serve return.
    // The listener is closed only after the join, so run never polls a closed descriptor.
    // SSL_CTX_free does nothing when given null, which covers plain servers.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

// Returns a copy taken under the lock, so the caller can read it while the server thread keeps
// appending.
std::vector<HttpRequestSeen> TestHttpServer::requests() const {
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests;
}

void TestHttpServer::run() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // The 5 ms timeout bounds how long the destructor waits on an idle server. Timeouts and
        // poll errors both just go round the loop again and recheck m_stop.
        if (::poll(&p, 1, 5) <= 0) {
            continue;
        }
        const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) {
            // The connection is served to completion and closed before the next accept, and only
            // one request is read from it, so connections are never kept alive.
            serve(c);
            ::close(c);
        }
    }
}

void TestHttpServer::serve(const int socket) {
    // A client that stops without closing is cut after two seconds of silence: the case of
    // HTTPS spoken to this plain server relies on that cut, which the client must see as a
    // secure failure before its own deadline.
    timeval limit{2, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* ssl = nullptr;
    if (m_ctx != nullptr) {
        ssl = SSL_new(static_cast<SSL_CTX*>(m_ctx));
        SSL_set_fd(ssl, socket);
        // A failed handshake, such as a missing client certificate or a client speaking plain
        // HTTP, drops the connection without recording a request. Clearing the error queue keeps
        // stale OpenSSL errors on this thread from affecting the next connection.
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            ERR_clear_error();
            return;
        }
    }
    // Lets readRequest read the same way over TLS and plain sockets. A result of zero or less
    // means the peer closed, an error occurred or the two-second receive timeout ran out.
    const auto readSome = [&](char* buffer, int size) {
        return ssl != nullptr ? SSL_read(ssl, buffer, size)
                              : static_cast<int>(::recv(socket, buffer, size, 0));
    };
    // Loops because send and SSL_write may write only part of the buffer. The first result of zero
    // or less abandons the rest without reporting anything.
    const auto writeAll = [&](const std::string& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            const int n =
                ssl != nullptr
                    ? SSL_write(ssl, bytes.data() + at, static_cast<int>(bytes.size() - at))
                    : static_cast<int>(
                          ::send(socket, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL));
            if (n <= 0) {
                return;
            }
            at += static_cast<size_t>(n);
        }
    };

    HttpRequestSeen seen;
    if (httpserve::readRequest(readSome, MAX_BODY, seen)) {
        // Can only be true over TLS, and with requireClientCert a handshake without a certificate
        // has already failed above.
        seen.hadClientCert = ssl != nullptr && SSL_get0_peer_certificate(ssl) != nullptr;
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            // Recorded before the handler runs and before any delay, so requests() shows the
            // request while its reply is still pending.
            m_requests.push_back(seen);
        }
        const HttpReply reply = m_handler(seen);
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delayMs);
        // The wait is cut into 2 ms sleeps so the destructor is never blocked for a full delayMs.
        // If stop arrives during the wait, a plain reply is not written at all, but a dripped
        // reply still writes its head.
        while (!m_stop && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (reply.dripMs <= 0) {
            if (!m_stop) {
                writeAll(reply.bytes);
            }
        } else {
            // The head is clamped to the reply size. Example: 10 bytes with dripFrom 4 and dripMs
            // 50 sends 4 bytes at once, then 6 single bytes, each after a 50 ms sleep. With
            // dripFrom 0, byte 0 goes out without a sleep because i is 0.
            const size_t head = std::min(reply.dripFrom, reply.bytes.size());
            writeAll(reply.bytes.substr(0, head));
            for (size_t i = head; i < reply.bytes.size() && !m_stop; ++i) {
                if (i > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(reply.dripMs));
                }
                writeAll(reply.bytes.substr(i, 1));
            }
        }
    }
    if (ssl != nullptr) {
        // Sends the TLS close notification before the SSL object is freed. The socket itself is
        // closed by run after serve returns.
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ERR_clear_error();
}

} // namespace zqtest
