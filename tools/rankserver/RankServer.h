// A local ranking server for development and tests: the game's ranking protocol
// (dorvanex/screens/RankingProtocol.h) over TLS on 127.0.0.1, with the entries kept in an
// SQLite database (WAL, committed before the answer) in a state folder of its own. On first
// start it makes a CA and a server certificate for 127.0.0.1 and localhost there and writes
// the CA as "ca.pem" for the game. It requires a client certificate it trusts: exactly one of
// the certificates of the configured file (the development certificate when none is named),
// never a certificate that one of them issued.
//
// Faults can be switched on for the next answers (a status, a delay, a cut, a body of the
// test's choosing, a broken image, a wrong or missing Content-Length, or a client CA that
// refuses every certificate); requests are recorded when the options ask. A small pool of
// workers serves the connections: each worker takes connections from the listening socket and
// carries all of its own through their handshakes, requests and answers in one poll loop,
// never waiting on any one of them, so that idle or slow clients hold no worker; each
// connection ends at a deadline of its own. Entries are stored by a writer thread of their own,
// all those waiting in one transaction and one sync, and each is answered once its batch is on
// disk, so that no worker waits for the disk. A request is read strictly (HTTP/1.1 framing) and
// its body may not exceed the protocol's largest request. Only TLS 1.2 and later are spoken.
// Not for use outside 127.0.0.1.
#pragma once

#include "tools/httpserve/HttpRequest.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rankserver {

struct Options {
    std::string stateDir;
    // 0: a free port.
    uint16_t port = 0;
    // PEM file of the client certificates to trust, each exactly as it stands; empty: the
    // development certificate.
    std::string clientCertFile;
    // Worker threads (at least 1); each holds any number of connections.
    unsigned workers = 4;
    // A connection's whole life (handshake, request and answer, less the faults' own pauses)
    // in milliseconds; a client slower than that is cut off.
    int connectionDeadlineMs = 5000;
    // The host name of a server certificate made in a new state folder; empty: 127.0.0.1 and
    // localhost.
    std::string serverName;
    // Names refused beside the game's own list (compared with blanks removed).
    std::vector<std::string> refusedWords;
    // Keeps every request read, for requests() (tests); off, nothing is kept.
    bool recordRequests = false;
};

struct Fault {
    // An HTTP status in place of the right one (0: keep).
    int status = 0;
    // Milliseconds to wait before answering.
    int delayMs = 0;
    // Sends the answer a byte at a time, this many milliseconds apart (0: at once).
    int dripMs = 0;
    // Closes after this many bytes of the answer (negative: never).
    int64_t closeAfter = -1;
    // Sent as the body in place of the answer.
    bool replaceBody = false;
    std::string body;
    // "get_ranking": an image of this many bytes in place of the right one (0: keep).
    uint32_t imageSize = 0;
    // "get_ranking": a stream cut in its middle.
    bool brokenStream = false;
    enum class Length { Right, Missing, Value } length = Length::Right;
    // The Content-Length sent with Length::Value.
    uint64_t lengthValue = 0;
    // The handshake trusts no client certificate at all.
    bool refuseClientCert = false;
};

// A request as the server read it (method, target, headers, body, client certificate).
using Request = httpserve::Request;

// One stored entry.
struct StoredEntry {
    int64_t time = 0; // seconds since 1970, UTC
    uint32_t gameId = 0;
    std::string name;
    int32_t score100 = 0;
    int32_t country = 0;
};

// An entry handed to the writer thread (RankServer_internal.h).
struct PendingEntry;

// The client certificate trusted when none is named: the development one, whose private key
// is kept in the source tree.
std::string developmentClientCertFile();

class RankServer {
public:
    // Starts serving; throws std::runtime_error when the state folder, the certificates, the
    // database or the socket cannot be set up.
    explicit RankServer(const Options& options);
    ~RankServer();
    RankServer(const RankServer&) = delete;
    RankServer& operator=(const RankServer&) = delete;

    uint16_t port() const { return m_port; }
    // The CA the game must trust.
    std::string caFile() const;

    void setFault(const Fault& fault);
    void clearFault() { setFault(Fault{}); }
    // The requests read since the start or the last clearRequests, oldest first (none unless
    // the options record them).
    std::vector<Request> requests() const;
    void clearRequests();

    // Everything stored, oldest first.
    std::vector<StoredEntry> entries() const;
    // The 72,040-byte image as "get_ranking" builds it now, and its zlib stream.
    std::vector<uint8_t> buildImage() const;
    static std::vector<uint8_t> compress(const std::vector<uint8_t>& image);

    // The answer's status line, headers and body for one request (the faults applied except
    // the delay and the cut), an entry's once it is on disk. Exposed for the tests of the
    // protocol without TLS.
    std::string answer(const Request& request);
    // The answer to a request refused by the reader: the status alone.
    static std::string refusal(int status);

    // The state behind the class (RankServer_internal.h).
    struct Impl;

private:
    // A worker's poll loop; reader: its own database connection for reading.
    void work(unsigned reader);
    // The answer, or "" with pending set: an entry handed to the writer, which signals wakeFd
    // (an eventfd; -1: none) when its answer is ready for framed().
    std::string answer(const Request& request, const Fault& fault, unsigned reader, int wakeFd,
                       std::shared_ptr<PendingEntry>& pending);
    // The status line, headers and body, the fault's status, body and length applied.
    static std::string framed(int status, const std::string& body, const Fault& fault);

    std::unique_ptr<Impl> m_impl;
    uint16_t m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    Fault m_fault;
    std::vector<std::thread> m_workers;
};

} // namespace rankserver
