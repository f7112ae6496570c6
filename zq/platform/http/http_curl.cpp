// The HTTP service on libcurl (OpenSSL build): each request runs one easy handle in a multi
// handle of its own on its worker thread, so the worker can be woken to stop and can watch
// the send and receive time-outs and the request's deadline itself between short polls.
#include "zq/platform/http/http.h"

#include "zq/platform/http/http_internal.h"
#include "zq/platform/http/http_test.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zqp {

namespace {

using Clock = std::chrono::steady_clock;

// How long a closing request waits for its worker before leaving it to end on its own.
constexpr auto CLOSE_WAIT = std::chrono::milliseconds(2000);
// The worker's longest sleep between checks of the stop flag and the time-outs.
constexpr int POLL_MS = 10;

// Set through httpSetTrustedCaFile. When it is not empty, configuredCaFile returns it ahead of the
// environment variable, and run() also treats it as configured authorities for a server reached by
// address.
std::string g_trustedCaFile;
// Consulted by run() only when no configured file exists. It is then passed as the only CA file
// with CAPATH cleared; when it is empty too, the library keeps its own defaults.
std::string g_systemCaFile;
// Guards both file strings. They are read while each worker sets up its request, so a change
// reaches only requests that have not reached that point yet.
std::mutex g_trustedCaMutex;
// When set, resolveHost calls it in place of getaddrinfo; an empty function means the system
// resolver.
HttpResolver g_resolver;
std::mutex g_resolverMutex;

// What a request's TLS handshake told: the certificate errors it may pass, whether the server
// asked for a client certificate that the request did not have, and the last alert the server
// sent. Written on the worker's thread inside the library's calls.
struct TlsWatch {
    // Copied from the request by run() before the handshake; verifyCallback reads it to decide
    // which chain errors to pass.
    uint32_t securityFlags = 0;
    // Set by clientCertCallback; errorOf checks it before every other handshake clue, so it wins
    // over any alert.
    bool certificateAsked = false;
    // A handshake that started and never finished means a TLS failure, or a server that does not
    // speak TLS.
    bool handshakeStarted = false;
    bool handshakeDone = false;
    // -1 while no alert was read; otherwise the low byte of the value the info callback gets, and
    // a later alert overwrites an earlier one.
    int alert = -1;
};

// TLS alerts by which a server refuses a certificate.
constexpr int ALERT_CERTIFICATE_REQUIRED = 116;

// True when the host is an IPv4 or IPv6 address rather than a name.
bool isAddress(const std::string& host) {
    in6_addr bytes{};
    return inet_pton(AF_INET, host.c_str(), &bytes) == 1 ||
           inet_pton(AF_INET6, host.c_str(), &bytes) == 1;
}

// The configured authorities: a test's own file first, then $DORVANEX_CA_FILE; empty for none.
std::string configuredCaFile() {
    // The lock covers g_trustedCaFile against httpSetTrustedCaFile on another thread. The
    // environment is read on every call, and a variable that is set but empty counts as none.
    const std::lock_guard<std::mutex> hold(g_trustedCaMutex);
    const char* const env = std::getenv("DORVANEX_CA_FILE");
    return !g_trustedCaFile.empty() ? g_trustedCaFile
           : env != nullptr         ? std::string(env)
                                    : std::string();
}

bool globalInit() {
    // Runs once, even when several threads race; a failed initialisation is remembered and never
    // retried.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

int ctxFlagsIndex() {
    // One index shared by every SSL_CTX, allocated once; sslContextCallback stores the request's
    // TlsWatch under it.
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Passes the certificate errors that the request's security flags allow.
int verifyCallback(const int preverified, X509_STORE_CTX* const store) {
    // OpenSSL already accepted this certificate, so there is nothing to override.
    if (preverified != 0) {
        return 1;
    }
    // The SSL comes from the store context at OpenSSL's own index, and the TlsWatch comes from
    // that SSL's context; when either is missing, flags stay 0 and every error is refused.
    const auto* const ssl = static_cast<const SSL*>(
        X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (ssl == nullptr) {
        return 0;
    }
    const auto* const watch =
        static_cast<const TlsWatch*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ctxFlagsIndex()));
    const uint32_t flags = watch != nullptr ? watch->securityFlags : 0;
    uint32_t needed = 0;
    // Each error that may be passed maps to the one flag that allows it; every other error (the
    // default) is refused whatever the flags.
    switch (X509_STORE_CTX_get_error(store)) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        needed = HTTP_SECURITY_IGNORE_CERT_DATE_INVALID;
        break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        needed = HTTP_SECURITY_IGNORE_UNKNOWN_CA;
        break;
    case X509_V_ERR_INVALID_PURPOSE:
        needed = HTTP_SECURITY_IGNORE_WRONG_USAGE;
        break;
    default:
        return 0;
    }
    // With flags 0x100 and an expired certificate, needed is 0x2000 and 0x100 & 0x2000 is 0, so
    // the certificate is refused.
    if ((flags & needed) == 0) {
        return 0;
    }
    // Clears the error so that the recorded verification result does not keep the one the flags
    // allowed.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
}

TlsWatch* watchOf(const SSL* const ssl) {
    return static_cast<TlsWatch*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ctxFlagsIndex()));
}

// Follows the handshake and keeps the last alert the server sent.
void infoCallback(const SSL* const ssl, const int where, const int ret) {
    // A context without this code's data yields null, and its events are ignored.
    TlsWatch* const watch = watchOf(ssl);
    if (watch == nullptr) {
        return;
    }
    if ((where & SSL_CB_HANDSHAKE_START) != 0) {
        watch->handshakeStarted = true;
    }
    if ((where & SSL_CB_HANDSHAKE_DONE) != 0) {
        watch->handshakeDone = true;
    }
    if ((where & SSL_CB_READ_ALERT) != 0) {
        // The low byte of ret is the alert's description; only the last alert read is kept.
        watch->alert = ret & 0xff;
    }
}

// Called only when the server asks for a client certificate and the request has none.
int clientCertCallback(SSL* const ssl, X509**, EVP_PKEY**) {
    // Returning 0 tells OpenSSL that no certificate is offered. The handshake goes on without one,
    // and the server decides whether to refuse.
    if (TlsWatch* const watch = watchOf(ssl)) {
        watch->certificateAsked = true;
    }
    return 0;
}

// The library calls this with the SSL_CTX it built for the connection, before the handshake; arg
// is the CURLOPT_SSL_CTX_DATA pointer, which is the request's TlsWatch.
CURLcode sslContextCallback(CURL*, void* const sslCtx, void* const arg) {
    auto* const ctx = static_cast<SSL_CTX*>(sslCtx);
    SSL_CTX_set_ex_data(ctx, ctxFlagsIndex(), arg);
    // SSL_VERIFY_PEER with the callback routes each chain error through the flag check above.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, &verifyCallback);
    SSL_CTX_set_info_callback(ctx, &infoCallback);
    SSL_CTX_set_client_cert_cb(ctx, &clientCertCallback);
    return CURLE_OK;
}

// The host's addresses in the form the library takes them ("1.2.3.4", "[::1]"); a getaddrinfo
// status. Runs on a thread of its own.
int resolveHost(const std::string& host, std::vector<std::string>& addresses) {
    // Copied under the lock and called outside it, so a slow resolver does not block
    // httpSetResolver or other resolutions.
    HttpResolver resolver;
    {
        const std::lock_guard<std::mutex> hold(g_resolverMutex);
        resolver = g_resolver;
    }
    if (resolver) {
        return resolver(host, addresses);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // AF_UNSPEC asks for both families; SOCK_STREAM keeps one entry per address instead of one per
    // socket type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    // The loop runs only on success, and it keeps getaddrinfo's order, which the library then
    // tries in turn.
    for (const addrinfo* a = found; status == 0 && a != nullptr; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ai_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, text,
                      sizeof text);
            addresses.emplace_back(text);
        } else if (a->ai_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, text,
                      sizeof text);
            // IPv6 addresses are bracketed because the resolve entry separates its fields with
            // ':'. For example, ::1 becomes "[::1]".
            addresses.push_back(std::string("[") + text + "]");
        }
    }
    if (found != nullptr) {
        ::freeaddrinfo(found);
    }
    // A nonzero status, or a zero status with no addresses, both become CURLE_COULDNT_RESOLVE_HOST
    // in resolve().
    return status;
}

// A name being resolved on a thread of its own, which a request can leave behind: the system's
// resolver cannot be stopped, and a name server that never answers must not hold the request
// beyond its deadline.
struct Resolution {
    std::mutex mutex;
    std::condition_variable ended;
    // Written last, under the mutex, so a waiter that sees it also sees status and addresses.
    bool done = false;
    int status = 0;
    std::vector<std::string> addresses;

    // The thread holds its own shared_ptr, so a request that gave up and returned leaves the
    // result valid for the thread to write into.
    static std::shared_ptr<Resolution> start(const std::string& host) {
        auto r = std::make_shared<Resolution>();
        try {
            // std::thread throws when no thread can start; the caller turns the null into
            // CURLE_OUT_OF_MEMORY.
            std::thread([r, host] {
                std::vector<std::string> found;
                const int status = resolveHost(host, found);
                {
                    const std::lock_guard<std::mutex> hold(r->mutex);
                    r->status = status;
                    r->addresses = std::move(found);
                    r->done = true;
                }
                // Notified after the lock is released, so the woken waiter can take the mutex at
                // once.
                r->ended.notify_all();
            }).detach();
        } catch (...) {
            return nullptr;
        }
        return r;
    }
};

// Maps library results to the HTTP_ERROR_ values; anything not listed, such as a send or receive
// failure, becomes HTTP_ERROR_CONNECTION_ERROR.
uint32_t mapResult(const CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return 0;
    case CURLE_OPERATION_TIMEDOUT:
        return HTTP_ERROR_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HTTP_ERROR_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return HTTP_ERROR_CANNOT_CONNECT;
    case CURLE_URL_MALFORMAT:
        return HTTP_ERROR_INVALID_URL;
    case CURLE_OUT_OF_MEMORY:
        return HTTP_ERROR_OUT_OF_MEMORY;
    case CURLE_ABORTED_BY_CALLBACK:
        return HTTP_ERROR_OPERATION_CANCELLED;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_ENGINE_INITFAILED:
        return HTTP_ERROR_SECURE_FAILURE;
    // The answer is not HTTP (the scheme itself was checked before), or not well formed.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HTTP_ERROR_INVALID_SERVER_RESPONSE;
    default:
        return HTTP_ERROR_CONNECTION_ERROR;
    }
}

// Blanks and tabs are trimmed from the front; blanks, tabs, CR and LF from the back. For example,
// " a: b \r\n" becomes "a: b".
std::string trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) {
        ++b;
    }
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) {
        --e;
    }
    return s.substr(b, e - b);
}

// A case-insensitive byte comparison of names of equal length: "content-length" matches
// "Content-Length".
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The trimmed text before the first colon, or the whole trimmed line when there is none. "X-A : 1"
// gives "X-A", and ": x" gives "".
std::string headerName(const std::string& line) {
    const size_t colon = line.find(':');
    return trim(colon == std::string::npos ? line : line.substr(0, colon));
}

} // namespace

// Shared by the HttpRequest and the worker's lambda, so a worker left running after the destructor
// still has valid state.
struct HttpRequest::Impl {
    // Settings, fixed once the worker runs.
    std::string url;
    // Kept as the caller gave it, without the brackets that open() may add to the URL.
    std::string host;
    uint16_t port = 0;
    std::string verb;
    std::string agent;
    std::string proxy;
    std::string noProxy;
    // Passed straight to CURLOPT_CONNECTTIMEOUT_MS and also bounds resolution; 0 leaves the
    // library's default.
    long connectMs = 0;
    int sendMs = 0;
    int receiveMs = 0;
    int deadlineMs = 0;
    bool secure = false;
    // A separate flag, so credentials with an empty user are still sent.
    bool credentials = false;
    std::string user;
    std::string password;
    uint32_t securityFlags = 0;
    std::string certPem;
    std::string keyPem;
    // Lines in the order first added; addHeader replaces a line of the same name in place.
    std::vector<std::string> headers;
    std::vector<uint8_t> body;
    // True whenever send got a body pointer, even for size 0.
    bool hasBody = false;

    // The worker.
    std::atomic<bool> stop{false};
    // Written only by send on the owner's thread; the destructor skips waiting when it is false.
    bool started = false;
    std::thread worker;
    // Guards done, and is held while close() sets stop, so the worker's wait on stopSignal cannot
    // miss the wake-up.
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    std::condition_variable stopSignal;
    // Set by the worker after closing() was reported; the destructor waits for it up to
    // CLOSE_WAIT.
    bool done = false;
    // Lets close() wake the worker's poll; null while the worker has no multi handle.
    std::mutex multiMutex;
    // Published and cleared under multiMutex, so close() never wakes a handle being cleaned up.
    CURLM* multi = nullptr;

    // Events are cut (null) when the request is destroyed before the worker ended.
    std::mutex eventsMutex;
    // Nulled under eventsMutex by the destructor; every emit checks it under the same lock.
    HttpEvents* events = nullptr;

    // The answer's headers: the block being received, and the final one once complete.
    mutable std::mutex headerMutex;
    // Lines of the head being received, CR LF stripped, the status line first.
    std::vector<std::string> block;
    // The last complete head that was not interim. It is never empty once headersDone is set, so
    // the queries may read index 0.
    std::vector<std::string> answer;
    bool headersDone = false;
    // A handler returned false. The callback then returns a short count, the library ends with
    // CURLE_WRITE_ERROR, and run() reports error 0 instead.
    bool stoppedByHandler = false;
    // Written during the handshake and read by errorOf, both on the worker's thread.
    TlsWatch tls;

    void run();
    // Resolves the host on a thread of its own, for the library to connect to: CURLE_OK with
    // the "host:port:addresses" entry, or the failure (time-out, stop, no such name).
    CURLcode resolve(Clock::time_point deadline, std::string& entry);
    uint32_t errorOf(CURLcode result) const;
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);

    bool emitHeaders();
    bool emitData(const uint8_t* bytes, size_t size);
    void emitEnd(uint32_t error);
    void emitClosing();
};

bool HttpRequest::Impl::emitHeaders() {
    // The lock is held for the whole handler call, so the destructor's nulling of events waits for
    // a handler already running.
    const std::lock_guard<std::mutex> hold(eventsMutex);
    return events != nullptr && events->headersAvailable();
}

bool HttpRequest::Impl::emitData(const uint8_t* const bytes, const size_t size) {
    const std::lock_guard<std::mutex> hold(eventsMutex);
    return events != nullptr && events->data(bytes, size);
}

void HttpRequest::Impl::emitEnd(const uint32_t error) {
    const std::lock_guard<std::mutex> hold(eventsMutex);
    if (events != nullptr) {
        events->end(error);
    }
}

void HttpRequest::Impl::emitClosing() {
    const std::lock_guard<std::mutex> hold(eventsMutex);
    if (events != nullptr) {
        events->closing();
    }
}

// Gets one header line per call; lines go into block until a blank line ends the head.
size_t HttpRequest::Impl::onHeader(char* const data, const size_t size, const size_t count,
                                   void* const self) {
    auto* const impl = static_cast<Impl*>(self);
    const size_t n = size * count;
    std::string line(data, n);
    // A blank line becomes empty here, which marks the end of a head.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (!line.empty()) {
        const std::lock_guard<std::mutex> hold(impl->headerMutex);
        impl->block.push_back(std::move(line));
        return n;
    }
    // The blank line ends a block; an interim (1xx) answer is followed by the real one.
    bool complete = false;
    {
        const std::lock_guard<std::mutex> hold(impl->headerMutex);
        // A head is interim when its status code starts with 1, that is, when the first " 1" sits
        // at the first blank. "HTTP/1.1 100 Continue" has both at 8, so it is interim; "HTTP/1.1
        // 200 OK" has no " 1", so it is not.
        const bool interim = !impl->block.empty() && impl->block[0].size() > 9 &&
                             impl->block[0].compare(0, 5, "HTTP/") == 0 &&
                             impl->block[0].find(" 1") == impl->block[0].find(' ');
        // An empty block, meaning a blank line with no head before it, is ignored.
        if (!interim && !impl->block.empty()) {
            impl->answer = std::move(impl->block);
            impl->headersDone = true;
            complete = true;
        }
        // Clears the block after the move, and also drops an interim head, so the real head that
        // follows starts afresh.
        impl->block.clear();
    }
    // The handler runs after headerMutex is released, so it may query the headers it is told
    // about.
    if (complete && !impl->emitHeaders()) {
        impl->stoppedByHandler = true;
        return 0;
    }
    return n;
}

size_t HttpRequest::Impl::onWrite(char* const data, const size_t size, const size_t count,
                                  void* const self) {
    auto* const impl = static_cast<Impl*>(self);
    const size_t n = size * count;
    // A zero-length piece reports nothing; returning 0 equals n, so the library does not treat it
    // as a failure.
    if (n == 0) {
        return 0;
    }
    // Returning 0 for a non-empty piece makes the library end the transfer with CURLE_WRITE_ERROR.
    if (!impl->emitData(reinterpret_cast<const uint8_t*>(data), n)) {
        impl->stoppedByHandler = true;
        return 0;
    }
    return n;
}

CURLcode HttpRequest::Impl::resolve(const Clock::time_point until, std::string& entry) {
    const std::shared_ptr<Resolution> r = Resolution::start(host);
    if (r == nullptr) {
        return CURLE_OUT_OF_MEMORY;
    }
    // The mutex is held except inside wait_for, so done cannot change between the check and the
    // wait.
    std::unique_lock<std::mutex> hold(r->mutex);
    // Waits in POLL_MS slices, so stop and the limit are seen within 10 ms even when the resolver
    // never returns. Stop is checked first, so a request stopped past its limit counts as
    // cancelled.
    while (!r->done) {
        if (stop.load()) {
            return CURLE_ABORTED_BY_CALLBACK;
        }
        if (Clock::now() >= until) {
            return CURLE_OPERATION_TIMEDOUT;
        }
        r->ended.wait_for(hold, std::chrono::milliseconds(POLL_MS));
    }
    // A custom resolver that reports success with no addresses also fails here.
    if (r->status != 0 || r->addresses.empty()) {
        return CURLE_COULDNT_RESOLVE_HOST;
    }
    entry = host + ":" + std::to_string(port) + ":";
    for (size_t i = 0; i < r->addresses.size(); ++i) {
        entry += (i > 0 ? "," : "") + r->addresses[i];
    }
    return CURLE_OK;
}

// Plain HTTP, success, and failures to reach the host map directly; other failures of a TLS
// request are explained by what the handshake showed.
uint32_t HttpRequest::Impl::errorOf(const CURLcode result) const {
    if (!secure || result == CURLE_OK || result == CURLE_OPERATION_TIMEDOUT ||
        result == CURLE_ABORTED_BY_CALLBACK || result == CURLE_COULDNT_RESOLVE_HOST ||
        result == CURLE_COULDNT_RESOLVE_PROXY || result == CURLE_COULDNT_CONNECT ||
        result == CURLE_OUT_OF_MEMORY) {
        return mapResult(result);
    }
    // A server that asked for a client certificate the request did not have; one that
    // refused the certificate it got, or whose own was refused; one that does not speak TLS
    // (the handshake never finished). A refusal may come only after the handshake (TLS 1.3),
    // at the first read.
    if (tls.certificateAsked) {
        return HTTP_ERROR_CLIENT_AUTH_CERT_NEEDED;
    }
    // An alert counts only before the headers were complete; after that, the library's own result
    // stands.
    const bool alertOnRead = tls.alert >= 0 && !headersDone;
    // A server that ends with alert ALERT_CERTIFICATE_REQUIRED gives
    // HTTP_ERROR_CLIENT_AUTH_CERT_NEEDED, and any other such alert gives
    // HTTP_ERROR_SECURE_FAILURE.
    if ((tls.handshakeStarted && !tls.handshakeDone) || alertOnRead) {
        return tls.alert == ALERT_CERTIFICATE_REQUIRED ? HTTP_ERROR_CLIENT_AUTH_CERT_NEEDED
                                                       : HTTP_ERROR_SECURE_FAILURE;
    }
    return mapResult(result);
}

// Runs on the worker: it sets up the handle, resolves, drives the transfer until it finishes,
// stops or times out, reports end, and then waits for close() before reporting closing.
void HttpRequest::Impl::run() {
    CURL* const easy = curl_easy_init();
    // The multi handle is made only when the easy handle was. When either is missing, setup is
    // skipped and end reports HTTP_ERROR_OUT_OF_MEMORY.
    CURLM* const m = easy != nullptr ? curl_multi_init() : nullptr;
    curl_slist* list = nullptr;
    // When an append fails, the headers appended so far are kept and the rest are dropped.
    for (const std::string& h : headers) {
        curl_slist* const next = curl_slist_append(list, h.c_str());
        if (next == nullptr) {
            break;
        }
        list = next;
    }
    // No "Expect: 100-continue" round trip before a body.
    if (curl_slist* const next = curl_slist_append(list, "Expect:"); next != nullptr) {
        list = next;
    }

    uint32_t error = HTTP_ERROR_OUT_OF_MEMORY;
    // A stopped request reports no end, only closing.
    bool cancelled = false;
    // Set when the request may not go out at all; result becomes a verification failure without
    // connecting.
    bool refused = false;
    // The whole request ends by then, whatever the gaps between its bytes.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    if (easy != nullptr && m != nullptr) {
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // Keeps the library from using signals for its time-outs, since this runs on a worker
        // thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
        // An empty proxy string tells the library to use no proxy at all, the environment's
        // included.
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
        if (!noProxy.empty()) {
            curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
        }
        // The proxy's answer to CONNECT does not reach onHeader, so the stored head is always the
        // server's.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        // The connection is closed after this transfer and never kept for another.
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        // The library's own resolver (a proxy's name) is not waited for when the request ends.
        curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
        // The library gets the same deadline (0: none) as the poll loop below, which checks it on
        // its own.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(deadlineMs));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        // Both callbacks get this Impl and run on the worker's thread inside curl_multi_perform.
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // Any verb other than "POST" is sent as GET.
        if (verb == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // A missing or empty body posts "" with size 0.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(hasBody ? body.size() : 0));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                             hasBody && !body.empty() ? reinterpret_cast<const char*>(body.data())
                                                      : "");
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        if (credentials) {
            // Basic only, so credentials go with the first request instead of after a challenge.
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
        }
        // The name check may be skipped only for a server reached by address, and then only
        // the configured authorities vouch for it: a name is always checked, so that no
        // certificate issued for another name passes.
        const bool skipName = secure &&
                              (securityFlags & HTTP_SECURITY_IGNORE_CERT_CN_INVALID) != 0 &&
                              isAddress(host);
        // Read once, and used both for the refusal below and as the trust source.
        const std::string caFile = configuredCaFile();
        if (skipName && caFile.empty()) {
            refused = true;
        }
        if (secure) {
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
            // 2 checks the certificate's name against the host; 0 only for skipName.
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, skipName ? 0L : 2L);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &sslContextCallback);
            // Copied before the context callback can run, so verifyCallback sees this request's
            // flags.
            tls.securityFlags = securityFlags;
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &tls);
            std::string authorities = caFile;
            if (authorities.empty()) {
                const std::lock_guard<std::mutex> hold(g_trustedCaMutex);
                authorities = g_systemCaFile;
            }
            if (!authorities.empty()) {
                curl_easy_setopt(easy, CURLOPT_CAINFO, authorities.c_str());
                // With a CA file set, CAPATH is cleared so that file alone vouches for the server.
                curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
            }
            if (!certPem.empty()) {
                // CURL_BLOB_COPY makes the library keep its own copies, so these local blobs may
                // go out of scope.
                curl_blob cert{certPem.data(), certPem.size(), CURL_BLOB_COPY};
                curl_blob key{keyPem.data(), keyPem.size(), CURL_BLOB_COPY};
                curl_easy_setopt(easy, CURLOPT_SSLCERTTYPE, "PEM");
                curl_easy_setopt(easy, CURLOPT_SSLCERT_BLOB, &cert);
                curl_easy_setopt(easy, CURLOPT_SSLKEYTYPE, "PEM");
                curl_easy_setopt(easy, CURLOPT_SSLKEY_BLOB, &key);
            }
        }
        CURLcode result = refused ? CURLE_PEER_FAILED_VERIFICATION : CURLE_OK;
        // A name is resolved here, within the request's limits; through a proxy the proxy
        // resolves it.
        std::string entry;
        curl_slist* resolved = nullptr;
        // Only a direct connection to a name is resolved here; addresses need no resolving, and a
        // proxy resolves the name itself.
        if (!refused && proxy.empty() && !isAddress(host)) {
            // The limit is the earlier of the deadline and the connect limit. With a 5000 ms
            // deadline and a 3000 ms connect limit, it is now plus 3000; with both 0, it never
            // expires.
            Clock::time_point until = Clock::time_point::max();
            if (deadlineMs > 0) {
                until = deadline;
            }
            if (connectMs > 0) {
                until = std::min(until, Clock::now() + std::chrono::milliseconds(connectMs));
            }
            result = resolve(until, entry);
            cancelled = result == CURLE_ABORTED_BY_CALLBACK;
            // The library connects to these addresses without resolving the name itself.
            resolved = result == CURLE_OK ? curl_slist_append(nullptr, entry.c_str()) : nullptr;
            if (result == CURLE_OK && resolved == nullptr) {
                result = CURLE_OUT_OF_MEMORY;
            }
            curl_easy_setopt(easy, CURLOPT_RESOLVE, resolved);
        }
        // False after a refusal or a failed resolution; the loop is then skipped, and result alone
        // decides the error.
        const bool transfer = result == CURLE_OK;
        if (transfer) {
            curl_multi_add_handle(m, easy);
        }
        {
            // Published even when there is no transfer; close() may wake it at any time until it
            // is cleared below.
            const std::lock_guard<std::mutex> hold(multiMutex);
            multi = m;
        }

        // Progress is any byte moving either way; the send limit applies until the body is
        // out, the receive limit after.
        const curl_off_t bodySize = hasBody ? static_cast<curl_off_t>(body.size()) : 0;
        // lastUp, lastDown and lastHeaderBytes start at -1, and connected starts false, so the
        // first sample after connecting always counts as progress.
        bool connected = false;
        curl_off_t lastUp = -1;
        curl_off_t lastDown = -1;
        long lastHeaderBytes = -1;
        Clock::time_point lastProgress = Clock::now();
        while (transfer) {
            // Stop is checked before each step, so close() ends the loop within one poll.
            if (stop.load()) {
                cancelled = true;
                break;
            }
            int running = 0;
            // Drives the transfer; the header and write callbacks fire from inside this call.
            curl_multi_perform(m, &running);
            int queued = 0;
            bool finished = false;
            // Drains every queued message; CURLMSG_DONE carries the transfer's final result.
            while (CURLMsg* const msg = curl_multi_info_read(m, &queued)) {
                if (msg->msg == CURLMSG_DONE) {
                    result = msg->data.result;
                    finished = true;
                }
            }
            // No running transfer and no message leaves result as it was.
            if (finished || running == 0) {
                break;
            }
            const Clock::time_point now = Clock::now();
            if (deadlineMs > 0 && now >= deadline) {
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
            curl_off_t pretransfer = 0;
            // Nonzero once the connection, handshake included, is ready to send; before that only
            // the connect limit applies.
            curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
            if (pretransfer > 0) {
                curl_off_t up = 0;
                curl_off_t down = 0;
                long headerBytes = 0;
                curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
                curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
                curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headerBytes);
                // Any change in bytes up, bytes down or header bytes restarts the idle clock, and
                // time spent connecting never counts against send or receive.
                if (!connected || up != lastUp || down != lastDown ||
                    headerBytes != lastHeaderBytes) {
                    connected = true;
                    lastUp = up;
                    lastDown = down;
                    lastHeaderBytes = headerBytes;
                    lastProgress = now;
                }
                // A POST of 1000 bytes uses sendMs while up is below 1000 and receiveMs after
                // that; a GET has bodySize 0, so receiveMs applies from the start.
                const int limit = up < bodySize ? sendMs : receiveMs;
                // With receiveMs 5000 and the last progress at t, the check at t+5010 ends the
                // request with a time-out.
                if (limit > 0 && now - lastProgress > std::chrono::milliseconds(limit)) {
                    result = CURLE_OPERATION_TIMEDOUT;
                    break;
                }
            }
            int waitMs = POLL_MS;
            if (deadlineMs > 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
                // The wait shrinks to what is left of the deadline, at least 1 ms: 4 ms left gives
                // 4, and none left gives 1.
                waitMs = static_cast<int>(std::clamp<int64_t>(left, 1, POLL_MS));
            }
            // Returns early on socket activity, or when close() calls curl_multi_wakeup.
            curl_multi_poll(m, nullptr, 0, waitMs, nullptr);
        }
        {
            // Cleared before the handle is removed and cleaned up, so close() cannot wake a freed
            // handle.
            const std::lock_guard<std::mutex> hold(multiMutex);
            multi = nullptr;
        }
        if (transfer) {
            curl_multi_remove_handle(m, easy);
        }
        // A write error caused by a handler returning false is a normal end with 0; any other
        // result goes through errorOf.
        error = result == CURLE_WRITE_ERROR && stoppedByHandler ? 0 : errorOf(result);
        curl_slist_free_all(resolved);
    }
    if (m != nullptr) {
        curl_multi_cleanup(m);
    }
    if (easy != nullptr) {
        curl_easy_cleanup(easy);
    }
    curl_slist_free_all(list);

    // Reported even after a time-out or a failure, but not after close() stopped the request.
    if (!cancelled) {
        emitEnd(error);
    }
    // The request closes when its owner closes it, not when the transfer ends: the owner may
    // still read the outcome and the headers.
    {
        std::unique_lock<std::mutex> hold(doneMutex);
        // Waits for close(), from the owner or the destructor; close() sets stop under doneMutex,
        // so the wake-up cannot be lost.
        stopSignal.wait(hold, [&] { return stop.load(); });
    }
    // After the destructor has nulled events, this reports nothing.
    emitClosing();
    {
        const std::lock_guard<std::mutex> hold(doneMutex);
        done = true;
    }
    doneSignal.notify_all();
}

// Needs a successful global initialisation and a library built with TLS.
bool httpAvailable() {
    if (!globalInit()) {
        return false;
    }
    const curl_version_info_data* const info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && (info->features & CURL_VERSION_SSL) != 0;
}

// Takes effect for requests whose worker reads it afterwards; an empty path falls back to the
// environment.
void httpSetTrustedCaFile(const std::string& path) {
    const std::lock_guard<std::mutex> hold(g_trustedCaMutex);
    g_trustedCaFile = path;
}

void httpSetSystemCaFile(const std::string& path) {
    const std::lock_guard<std::mutex> hold(g_trustedCaMutex);
    g_systemCaFile = path;
}

namespace {

// Takes every answer head and its body, as an owner that reads them would.
class TakeAll final : public HttpEvents {
public:
    // Accepts every head, so parsing a head text never stops at the first complete one.
    bool headersAvailable() override { return true; }
    bool data(const uint8_t*, size_t) override { return true; }
    void end(uint32_t) override {}
    void closing() override {}
};

} // namespace

void httpSetResolver(HttpResolver resolver) {
    const std::lock_guard<std::mutex> hold(g_resolverMutex);
    g_resolver = std::move(resolver);
}

// Builds a request from a head text without any network. Each line, up to and including its LF,
// goes through onHeader as the library would pass it. For example, "HTTP/1.1 100
// Continue\r\n\r\nHTTP/1.1 200 OK\r\nA: 1\r\n\r\n" leaves the 200 head as the answer.
std::unique_ptr<HttpRequest> httpRequestWithHead(const std::string& head) {
    static TakeAll takeAll;
    auto impl = std::make_shared<HttpRequest::Impl>();
    // TakeAll stands in as events during parsing so emitHeaders returns true; events is nulled
    // afterwards, because the request is never sent.
    impl->events = &takeAll;
    size_t at = 0;
    while (at < head.size()) {
        const size_t lf = head.find('\n', at);
        // A last line without LF is fed too. A head without its ending blank line leaves
        // headersDone false, so every query fails.
        const size_t end = lf == std::string::npos ? head.size() : lf + 1;
        std::string line = head.substr(at, end - at);
        if (HttpRequest::Impl::onHeader(line.data(), 1, line.size(), impl.get()) != line.size()) {
            break;
        }
        at = end;
    }
    impl->events = nullptr;
    return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(impl)));
}

HttpSession::HttpSession(std::string agent, std::string proxy, std::string bypass)
    : m_agent(std::move(agent)), m_proxy(std::move(proxy)), m_bypass(std::move(bypass)) {}

std::unique_ptr<HttpSession> HttpSession::open(const std::string& agent, const std::string& proxy,
                                               const std::string& bypass) {
    // No session at all when the library is missing or lacks TLS.
    if (!httpAvailable()) {
        return nullptr;
    }
    // The bypass list in the library's form: names separated by commas.
    std::string noProxy;
    // Each ';', blank or tab becomes a comma, and commas stay. For example, "a.com; b.com" becomes
    // "a.com,,b.com".
    for (const char c : bypass) {
        noProxy.push_back(c == ';' || c == ' ' || c == '\t' ? ',' : c);
    }
    return std::unique_ptr<HttpSession>(new HttpSession(agent, proxy, noProxy));
}

bool HttpSession::setTimeouts(const int resolveMs, const int connectMs, const int sendMs,
                              const int receiveMs) {
    // All or nothing: one negative value leaves all four unchanged.
    if (resolveMs < 0 || connectMs < 0 || sendMs < 0 || receiveMs < 0) {
        return false;
    }
    m_resolveMs = resolveMs;
    m_connectMs = connectMs;
    m_sendMs = sendMs;
    m_receiveMs = receiveMs;
    return true;
}

bool HttpSession::setDeadline(const int ms) {
    if (ms < 0) {
        return false;
    }
    m_deadlineMs = ms;
    return true;
}

HttpRequest::HttpRequest(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

std::unique_ptr<HttpRequest> HttpRequest::open(const HttpSession& session, const std::string& host,
                                               const uint16_t port, const std::string& verb,
                                               const std::string& path, const bool secure) {
    if (host.empty()) {
        return nullptr;
    }
    auto impl = std::make_shared<Impl>();
    const bool literal6 = host.find(':') != std::string::npos && host.front() != '[';
    impl->url = std::string(secure ? "https://" : "http://") + (literal6 ? "[" : "") + host +
                (literal6 ? "]" : "") + ":" + std::to_string(port) +
                (path.empty() || path.front() != '/' ? "/" : "") + path;
    impl->host = host;
    impl->port = port;
    impl->verb = verb;
    impl->agent = session.m_agent;
    impl->proxy = session.m_proxy;
    impl->noProxy = session.m_bypass;
    // Summed in 64 bits so two large limits cannot overflow, then capped at INT32_MAX. For
    // example, 2000 and 3000 give 5000, while either one at 0 gives 0, the library's default.
    const int64_t connectMs = int64_t{session.m_resolveMs} + session.m_connectMs;
    impl->connectMs = session.m_resolveMs == 0 || session.m_connectMs == 0
                          ? 0
                          : static_cast<long>(std::min<int64_t>(connectMs, INT32_MAX));
    impl->sendMs = session.m_sendMs;
    impl->receiveMs = session.m_receiveMs;
    impl->deadlineMs = session.m_deadlineMs;
    impl->secure = secure;
    return std::unique_ptr<HttpRequest>(new HttpRequest(std::move(impl)));
}

HttpRequest::~HttpRequest() {
    // Sets stop first, so the worker leaves its loop or its wait and can finish within CLOSE_WAIT.
    close();
    Impl& impl = *m_impl;
    // A request that was never sent has no thread to wait for.
    if (!impl.started) {
        return;
    }
    bool ended = false;
    {
        std::unique_lock<std::mutex> hold(impl.doneMutex);
        ended = impl.doneSignal.wait_for(hold, CLOSE_WAIT, [&] { return impl.done; });
    }
    {
        // Nulled whether or not the worker ended; a worker still busy after CLOSE_WAIT reports
        // nothing more.
        const std::lock_guard<std::mutex> hold(impl.eventsMutex);
        impl.events = nullptr;
    }
    if (ended) {
        // The worker's lambda holds its own shared_ptr, so a detached worker keeps Impl alive
        // until it returns.
        impl.worker.join();
    } else {
        // The worker keeps its own reference to the request's state and reports nothing more.
        impl.worker.detach();
    }
}

void HttpRequest::setBasicCredentials(const std::string& user, const std::string& password) {
    // The worker reads these settings when it starts, so only calls made before send take effect.
    m_impl->credentials = true;
    m_impl->user = user;
    m_impl->password = password;
}

void HttpRequest::setSecurityFlags(const uint32_t flags) {
    m_impl->securityFlags = flags;
}

void HttpRequest::setNoClientCertificate() {
    m_impl->certPem.clear();
    m_impl->keyPem.clear();
}

HttpRequest::CertResult HttpRequest::setClientCertificate(const uint8_t* const key) {
    // A null key counts as not found without searching; on any failure, the certificate set
    // earlier stays.
    if (key == nullptr) {
        return CertResult::NotFound;
    }
    std::string cert;
    std::string privateKey;
    // The folder is looked up again on each call, so changes in the environment apply to later
    // calls.
    const CertResult result = findClientCertificate(certificateFolder(), key, cert, privateKey);
    if (result == CertResult::Ok) {
        m_impl->certPem = std::move(cert);
        m_impl->keyPem = std::move(privateKey);
    }
    return result;
}

bool HttpRequest::addHeader(const std::string& line) {
    const std::string name = headerName(line);
    // An empty name (such as "" or ": x") or an embedded CR or LF is refused, so each entry stays
    // one header line.
    if (name.empty() || line.find('\n') != std::string::npos ||
        line.find('\r') != std::string::npos) {
        return false;
    }
    // "Accept: a" followed by "accept: b" replaces the first line in place and keeps its position.
    for (std::string& h : m_impl->headers) {
        if (sameName(headerName(h), name)) {
            h = line;
            return true;
        }
    }
    m_impl->headers.push_back(line);
    return true;
}

bool HttpRequest::send(const void* const body, const uint32_t size, HttpEvents* const events) {
    Impl& impl = *m_impl;
    if (impl.started) {
        return false;
    }
    // The body is copied into Impl, so the caller's buffer may go as soon as send returns.
    impl.hasBody = body != nullptr;
    if (body != nullptr) {
        const auto* const bytes = static_cast<const uint8_t*>(body);
        impl.body.assign(bytes, bytes + size);
    }
    impl.events = events;
    try {
        // The lambda keeps Impl alive for as long as the worker runs, even after a detach.
        impl.worker = std::thread([self = m_impl] { self->run(); });
    } catch (...) {
        // started stays false, so send may be called again.
        impl.events = nullptr;
        return false;
    }
    impl.started = true;
    return true;
}

void HttpRequest::close() {
    Impl& impl = *m_impl;
    {
        // Setting stop under doneMutex pairs with the worker's wait on stopSignal.
        const std::lock_guard<std::mutex> hold(impl.doneMutex);
        impl.stop = true;
    }
    impl.stopSignal.notify_all();
    // Wakes the worker's poll only while it has a multi handle; otherwise stop is seen at the next
    // check.
    const std::lock_guard<std::mutex> hold(impl.multiMutex);
    if (impl.multi != nullptr) {
        curl_multi_wakeup(impl.multi);
    }
}

HttpRequest::Query HttpRequest::rawHeaders(std::string& out) const {
    const std::lock_guard<std::mutex> hold(m_impl->headerMutex);
    // Fails until a complete final head has arrived.
    if (!m_impl->headersDone) {
        return Query::Failed;
    }
    out.clear();
    // For example, answer {"HTTP/1.1 200 OK", "A: 1"} becomes "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n".
    for (const std::string& line : m_impl->answer) {
        out += line;
        out += "\r\n";
    }
    out += "\r\n";
    return Query::Found;
}

namespace {

// The status line's three parts; false when it is not "HTTP/x code text".
bool splitStatus(const std::string& line, std::string& version, std::string& code,
                 std::string& text) {
    // For example, "HTTP/1.1 404 Not Found" gives "HTTP/1.1", "404" and "Not Found", and "HTTP/1.1
    // 200" gives an empty text.
    const size_t a = line.find(' ');
    if (line.compare(0, 5, "HTTP/") != 0 || a == std::string::npos) {
        return false;
    }
    version = line.substr(0, a);
    const size_t b = line.find(' ', a + 1);
    code = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    text = b == std::string::npos ? std::string() : trim(line.substr(b + 1));
    return true;
}

bool parseNumber(const std::string& text, uint32_t& out) {
    // Eleven digits or more cannot fit 32 bits; up to ten are summed in 64 bits and then checked.
    // "4294967296" fails, and signs or inner blanks fail as non-digits.
    if (text.empty() || text.size() > 10) {
        return false;
    }
    uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > UINT32_MAX) {
        return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

} // namespace

HttpRequest::Query HttpRequest::version(std::string& out) const {
    const std::lock_guard<std::mutex> hold(m_impl->headerMutex);
    std::string code;
    std::string text;
    // headersDone guarantees that answer has a status line at index 0.
    if (!m_impl->headersDone || !splitStatus(m_impl->answer[0], out, code, text)) {
        return Query::Failed;
    }
    return Query::Found;
}

HttpRequest::Query HttpRequest::statusCode(uint32_t& out) const {
    const std::lock_guard<std::mutex> hold(m_impl->headerMutex);
    std::string version;
    std::string code;
    std::string text;
    if (!m_impl->headersDone || !splitStatus(m_impl->answer[0], version, code, text) ||
        !parseNumber(code, out)) {
        return Query::Failed;
    }
    return Query::Found;
}

HttpRequest::Query HttpRequest::statusText(std::string& out) const {
    const std::lock_guard<std::mutex> hold(m_impl->headerMutex);
    std::string version;
    std::string code;
    if (!m_impl->headersDone || !splitStatus(m_impl->answer[0], version, code, out)) {
        return Query::Failed;
    }
    return Query::Found;
}

HttpRequest::Query HttpRequest::header(const std::string& name, std::string& out) const {
    const std::lock_guard<std::mutex> hold(m_impl->headerMutex);
    if (!m_impl->headersDone) {
        return Query::Failed;
    }
    // Starts after the status line, and the first header of that name wins.
    for (size_t i = 1; i < m_impl->answer.size(); ++i) {
        const std::string& line = m_impl->answer[i];
        const size_t colon = line.find(':');
        if (colon != std::string::npos && sameName(trim(line.substr(0, colon)), name)) {
            out = trim(line.substr(colon + 1));
            return Query::Found;
        }
    }
    // out is left empty when the header is missing.
    out.clear();
    return Query::Missing;
}

HttpRequest::Query HttpRequest::headerNumber(const std::string& name, uint32_t& out) const {
    std::string text;
    const Query q = header(name, text);
    if (q != Query::Found) {
        return q;
    }
    return parseNumber(text, out) ? Query::Found : Query::Failed;
}

HttpRequest::Query HttpRequest::headerTime(const std::string& name, SystemTime& out) const {
    std::string text;
    const Query q = header(name, text);
    if (q != Query::Found) {
        return q;
    }
    // curl_getdate returns -1 for text it cannot read as a date; gmtime_r then splits the seconds
    // in UTC.
    const time_t t = curl_getdate(text.c_str(), nullptr);
    tm parts{};
    if (t == -1 || gmtime_r(&t, &parts) == nullptr) {
        return Query::Failed;
    }
    out.year = static_cast<uint16_t>(parts.tm_year + 1900);
    out.month = static_cast<uint16_t>(parts.tm_mon + 1);
    out.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
    out.day = static_cast<uint16_t>(parts.tm_mday);
    out.hour = static_cast<uint16_t>(parts.tm_hour);
    out.minute = static_cast<uint16_t>(parts.tm_min);
    // A leap second of 60 is held at 59.
    out.second = static_cast<uint16_t>(std::min(parts.tm_sec, 59));
    out.milliseconds = 0;
    return Query::Found;
}

} // namespace zqp
