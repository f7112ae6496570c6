#include "tools/rankserver/RankServer_internal.h"

#include "dorvanex/screens/RankingProtocol.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <list>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rankserver {

namespace {

using Clock = std::chrono::steady_clock;

// The longest body of the protocol's requests (an entry), and the longest head taken (the
// game's are a few hundred bytes).
constexpr size_t MAX_BODY = rankproto::ENTRY_SIZE;
constexpr size_t MAX_HEAD = 8192;
// Connections one worker holds at most however many files the process may open. A newcomer
// beyond its worker's cap ends a connection whose client has sent nothing for QUIET_MS (one that
// never sent a byte first, then the one quiet longest); while every client is moving it waits
// in the listening socket's queue. The quiet time also bounds how fast clients that come back
// as soon as they are cut can make the server accept and end connections.
constexpr size_t MAX_LINKS = 1024;
constexpr int QUIET_MS = 1000;
// Files kept free beside those open at start and the connections (the database's journal
// files, a library's passing needs).
constexpr uint64_t SPARE_FILES = 32;
// After the process ran out of files, the listening socket is looked at again when a
// connection ends, or after this long (files freed elsewhere).
constexpr int FILES_RETRY_MS = 250;
// An answer made when a request stops short at its deadline gets this long to go out.
constexpr int LATE_ANSWER_MS = 1000;
// After an answer, what the client still sends is read and dropped until it closes, so that
// unread bytes do not make the system reset the connection and destroy the answer on its way
// (a refusal sent before a large body was read): at most this long and this much (a body of
// the largest size a client sends, 1 MiB, with its TLS framing).
constexpr int DRAIN_MS = 2000;
constexpr size_t DRAIN_BYTES = 2u << 20;
// Connections taken from the listening socket at one look, so that one worker does not take
// them all while the others are free.
constexpr int ACCEPT_BATCH = 4;
// The longest wait in the poll before the stop flag is looked at again.
constexpr int STOP_POLL_MS = 50;
constexpr int REQUEST_TIMEOUT = 408;

// One connection as its worker carries it, each step without waiting.
struct Link {
    // Commit: an entry waiting for the writer to store it; Drain: the answer is out and the
    // client's last bytes are read and dropped until it closes.
    enum class Phase { Handshake, Request, Commit, Pause, Answer, Drain };

    Link(SSL* const s, const int fd, const Clock::time_point now, const Clock::time_point end)
        : ssl(s), socket(fd), deadline(end), heardAt(now) {}
    ~Link() {
        if (ssl != nullptr) {
            // One try at a polite end; a peer that does not read it loses nothing.
            if (phase == Phase::Answer) {
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
        }
        ::close(socket);
        ERR_clear_error();
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    SSL* ssl;
    int socket;
    Phase phase = Phase::Handshake;
    // The whole life of the connection, moved on by the server's own pauses.
    Clock::time_point deadline;
    Clock::time_point pauseUntil;
    // What to wait for next (POLLIN or POLLOUT).
    short waitFor = POLLIN;
    bool closed = false;
    httpserve::RequestReader reader{MAX_BODY, MAX_HEAD};
    Fault fault;
    std::shared_ptr<PendingEntry> pending;
    std::string reply;
    size_t sent = 0;
    size_t drained = 0;
    // Bytes the client has sent so far, and when the last of them came (the connection's start
    // until the first).
    uint64_t heard = 0;
    Clock::time_point heardAt;
};

// POLLIN or POLLOUT for an SSL call that did not get on; 0 when the connection is over.
short waitOf(SSL* const ssl, const int r) {
    switch (SSL_get_error(ssl, r)) {
    case SSL_ERROR_WANT_READ:
        return POLLIN;
    case SSL_ERROR_WANT_WRITE:
        return POLLOUT;
    default:
        return 0;
    }
}

// Files the process has open now.
uint64_t openFiles() {
    std::error_code ec;
    uint64_t n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        ++n;
    }
    return n;
}

// The soft limit on open files raised to the hard one (the usual soft limit of 1,024 is far
// below what idle clients can hold); the limit in force.
uint64_t raiseFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1024;
    }
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(limit.rlim_cur);
}

// Connections each worker may hold so that all of them together stay under the limit.
size_t linkCapOf(const uint64_t limit, const uint64_t open, const unsigned workers) {
    const uint64_t used = open + SPARE_FILES;
    const uint64_t room = limit > used ? limit - used : 0;
    return static_cast<size_t>(std::clamp<uint64_t>(room / workers, 1, MAX_LINKS));
}

// Notes when the client last sent something, after a step.
void noteHeard(Link& link, const Clock::time_point now) {
    const uint64_t heard = BIO_number_read(SSL_get_rbio(link.ssl)) + link.drained;
    if (heard != link.heard) {
        link.heard = heard;
        link.heardAt = now;
    }
}

// Whether the connection waits for its client (the server has the turn in the other phases).
bool waitsForClient(const Link& link) {
    return link.phase == Link::Phase::Handshake || link.phase == Link::Phase::Request ||
           link.phase == Link::Phase::Drain;
}

// The connection to end for a newcomer: of those whose client has been quiet for QUIET_MS,
// one that never sent a byte (the oldest), else the one quiet longest; end() when every client
// is moving.
std::list<Link>::iterator quietest(std::list<Link>& links, const Clock::time_point now) {
    const Clock::time_point quietSince = now - std::chrono::milliseconds(QUIET_MS);
    auto best = links.end();
    for (auto it = links.begin(); it != links.end(); ++it) {
        if (!waitsForClient(*it) || it->heardAt > quietSince) {
            continue;
        }
        if (it->heard == 0) {
            // Connections are kept in the order they came.
            return it;
        }
        if (best == links.end() || it->heardAt < best->heardAt) {
            best = it;
        }
    }
    return best;
}

// When the first connection becomes quiet enough to end if none moves meanwhile (a while from
// now when the server has the turn in all of them).
Clock::time_point firstQuiet(const std::list<Link>& links, const Clock::time_point now) {
    Clock::time_point first = Clock::time_point::max();
    for (const Link& link : links) {
        if (waitsForClient(link)) {
            first = std::min(first, link.heardAt + std::chrono::milliseconds(QUIET_MS));
        }
    }
    return first == Clock::time_point::max() ? now + std::chrono::milliseconds(FILES_RETRY_MS)
                                             : first;
}

bool outOfFiles(const int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

} // namespace

RankServer::RankServer(const Options& options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = options;
    const unsigned workers = std::max(1u, options.workers);
    std::signal(SIGPIPE, SIG_IGN);
    const uint64_t fileLimit = raiseFileLimit();
    std::filesystem::create_directories(options.stateDir);
    setUpTls(*m_impl, workers);
    try {
        openDatabase(*m_impl, workers);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(options.port);
        socklen_t length = sizeof a;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listener, SOMAXCONN) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options.port));
        }
        m_port = ntohs(a.sin_port);
        for (unsigned i = 0; i < workers; ++i) {
            const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (wake < 0) {
                throw std::runtime_error("cannot make an eventfd");
            }
            m_impl->wakeFds.push_back(wake);
        }
        m_impl->linkCap = linkCapOf(fileLimit, openFiles(), workers);
    } catch (...) {
        if (m_listener >= 0) {
            ::close(m_listener);
        }
        for (const int wake : m_impl->wakeFds) {
            ::close(wake);
        }
        closeDatabase(*m_impl);
        freeTls(*m_impl);
        throw;
    }
    startWriter(*m_impl);
    for (unsigned i = 0; i < workers; ++i) {
        m_workers.emplace_back([this, i] { work(i); });
    }
}

RankServer::~RankServer() {
    m_stop = true;
    for (std::thread& w : m_workers) {
        w.join();
    }
    stopWriter(*m_impl);
    for (const int wake : m_impl->wakeFds) {
        ::close(wake);
    }
    ::close(m_listener);
    closeDatabase(*m_impl);
    freeTls(*m_impl);
}

std::string RankServer::caFile() const {
    return m_impl->caFile;
}

void RankServer::setFault(const Fault& fault) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_fault = fault;
}

std::vector<Request> RankServer::requests() const {
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests;
}

void RankServer::clearRequests() {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_requests.clear();
}

void RankServer::work(const unsigned readerIndex) {
    std::list<Link> links;
    std::vector<pollfd> polls;
    std::vector<Link*> polled;
    const auto deadlineMs = std::chrono::milliseconds(m_impl->options.connectionDeadlineMs);
    const int wakeFd = m_impl->wakeFds.at(readerIndex);

    // An answer made: cut as the fault asks, then the fault's pause before it goes out.
    const auto answered = [](Link& link) {
        if (link.fault.closeAfter >= 0 &&
            static_cast<uint64_t>(link.fault.closeAfter) < link.reply.size()) {
            link.reply.resize(static_cast<size_t>(link.fault.closeAfter));
        }
        link.phase = Link::Phase::Pause;
        link.pauseUntil = Clock::now() + std::chrono::milliseconds(link.fault.delayMs);
        // The server's own pauses do not count against the client.
        link.deadline += std::chrono::milliseconds(link.fault.delayMs);
    };

    // Carries a connection as far as it goes without waiting.
    const auto step = [&](Link& link) {
        for (;;) {
            switch (link.phase) {
            case Link::Phase::Handshake: {
                const int r = SSL_do_handshake(link.ssl);
                if (r != 1) {
                    link.waitFor = waitOf(link.ssl, r);
                    link.closed = link.waitFor == 0;
                    return;
                }
                link.phase = Link::Phase::Request;
                break;
            }
            case Link::Phase::Request: {
                char buffer[4096];
                const int r = SSL_read(link.ssl, buffer, sizeof buffer);
                if (r <= 0) {
                    // The peer's end before a whole request: nothing to answer.
                    link.waitFor = waitOf(link.ssl, r);
                    link.closed = link.waitFor == 0;
                    return;
                }
                const auto state = link.reader.take(buffer, static_cast<size_t>(r));
                if (state == httpserve::RequestReader::State::More) {
                    break;
                }
                if (state == httpserve::RequestReader::State::Refused) {
                    link.reply = refusal(link.reader.refusal());
                    link.phase = Link::Phase::Answer;
                    break;
                }
                Request& seen = link.reader.request();
                seen.hadClientCert = SSL_get0_peer_certificate(link.ssl) != nullptr;
                if (m_impl->options.recordRequests) {
                    const std::lock_guard<std::mutex> hold(m_mutex);
                    m_requests.push_back(seen);
                }
                link.reply = answer(seen, link.fault, readerIndex, wakeFd, link.pending);
                if (link.pending != nullptr) {
                    // The writer signals wakeFd when the entry is on disk.
                    link.phase = Link::Phase::Commit;
                    return;
                }
                answered(link);
                break;
            }
            case Link::Phase::Commit: {
                {
                    const std::lock_guard<std::mutex> hold(m_impl->queueMutex);
                    if (!link.pending->done) {
                        return;
                    }
                }
                link.reply = framed(link.pending->status, link.pending->body, link.fault);
                link.pending.reset();
                answered(link);
                break;
            }
            case Link::Phase::Pause:
                if (Clock::now() < link.pauseUntil) {
                    return;
                }
                link.phase = Link::Phase::Answer;
                break;
            case Link::Phase::Answer: {
                if (link.sent == link.reply.size()) {
                    // The answer is out: the TLS close, then the end of our direction, and
                    // the client's bytes read until it closes.
                    SSL_shutdown(link.ssl);
                    ERR_clear_error();
                    ::shutdown(link.socket, SHUT_WR);
                    link.phase = Link::Phase::Drain;
                    link.waitFor = POLLIN;
                    link.deadline = Clock::now() + std::chrono::milliseconds(DRAIN_MS);
                    break;
                }
                // A dripping answer goes out a byte at a time.
                const bool drip = link.fault.dripMs > 0;
                const size_t piece = drip ? 1 : link.reply.size() - link.sent;
                const int r =
                    SSL_write(link.ssl, link.reply.data() + link.sent, static_cast<int>(piece));
                if (r <= 0) {
                    link.waitFor = waitOf(link.ssl, r);
                    link.closed = link.waitFor == 0;
                    return;
                }
                link.sent += static_cast<size_t>(r);
                if (drip && link.sent < link.reply.size()) {
                    link.phase = Link::Phase::Pause;
                    link.pauseUntil = Clock::now() + std::chrono::milliseconds(link.fault.dripMs);
                    link.deadline += std::chrono::milliseconds(link.fault.dripMs);
                }
                break;
            }
            case Link::Phase::Drain: {
                char buffer[16384];
                for (;;) {
                    const ssize_t r = ::recv(link.socket, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (r > 0) {
                        link.drained += static_cast<size_t>(r);
                        if (link.drained > DRAIN_BYTES) {
                            link.closed = true;
                            return;
                        }
                        continue;
                    }
                    link.closed = r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                    return;
                }
            }
            }
        }
    };

    // Ends a connection (any phase) and says so to the workers waiting for a file.
    const auto end = [&](const std::list<Link>::iterator it) {
        m_impl->linksEnded.fetch_add(1);
        return links.erase(it);
    };

    // Once the process had no file left for a newcomer, the listening socket rests until a
    // connection ends (here or in another worker) or a while has passed; once this worker holds
    // all it may and every client is moving, until one of its connections ends or becomes
    // quiet enough to end. Either way in place of being found ready again and again with
    // nothing to take.
    bool listenerResting = false;
    bool restingForFiles = false;
    uint64_t endedWhenResting = 0;
    Clock::time_point restUntil;

    // Takes a few waiting connections, each with the fault set at its arrival.
    const auto accept = [&] {
        for (int i = 0; i < ACCEPT_BATCH; ++i) {
            const Clock::time_point now = Clock::now();
            if (links.size() >= m_impl->linkCap) {
                // Room made before the newcomer is taken: one taken with no room would have to
                // be ended unheard.
                const auto quiet = quietest(links, now);
                if (quiet == links.end()) {
                    listenerResting = true;
                    restingForFiles = false;
                    restUntil = firstQuiet(links, now);
                    return;
                }
                end(quiet);
            }
            const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (c < 0) {
                if (outOfFiles(errno)) {
                    listenerResting = true;
                    restingForFiles = true;
                    endedWhenResting = m_impl->linksEnded.load();
                    restUntil = now + std::chrono::milliseconds(FILES_RETRY_MS);
                }
                return;
            }
            Fault fault;
            {
                const std::lock_guard<std::mutex> hold(m_mutex);
                fault = m_fault;
            }
            const Impl::Tls& tls = m_impl->tls.at(readerIndex);
            SSL* const ssl = SSL_new(
                static_cast<SSL_CTX*>(fault.refuseClientCert ? tls.refusing : tls.trusting));
            if (ssl == nullptr) {
                ::close(c);
                ERR_clear_error();
                continue;
            }
            SSL_set_fd(ssl, c);
            SSL_set_accept_state(ssl);
            Link& link = links.emplace_back(ssl, c, now, now + deadlineMs);
            link.fault = fault;
            step(link);
            noteHeard(link, Clock::now());
        }
    };

    while (!m_stop) {
        const Clock::time_point now = Clock::now();
        // Ends the connections that are done or out of time; a request begun but cut short
        // (a body shorter than its length) is answered that it came too late.
        for (auto it = links.begin(); it != links.end();) {
            if (!it->closed && now >= it->deadline && it->phase == Link::Phase::Request &&
                it->reader.started()) {
                it->reply = refusal(REQUEST_TIMEOUT);
                it->phase = Link::Phase::Answer;
                it->deadline = now + std::chrono::milliseconds(LATE_ANSWER_MS);
                step(*it);
            }
            it = it->closed || now >= it->deadline ? end(it) : std::next(it);
        }
        if (listenerResting &&
            (now >= restUntil || (restingForFiles ? m_impl->linksEnded.load() != endedWhenResting
                                                  : links.size() < m_impl->linkCap))) {
            listenerResting = false;
        }
        polls.clear();
        polled.clear();
        // A resting listener stays in the table (poll skips a negative descriptor).
        polls.push_back({listenerResting ? -1 : m_listener, POLLIN, 0});
        polled.push_back(nullptr);
        polls.push_back({wakeFd, POLLIN, 0});
        polled.push_back(nullptr);
        Clock::time_point wake = now + std::chrono::milliseconds(STOP_POLL_MS);
        if (listenerResting) {
            wake = std::min(wake, restUntil);
        }
        for (Link& link : links) {
            wake = std::min(wake, link.deadline);
            if (link.phase == Link::Phase::Pause) {
                wake = std::min(wake, link.pauseUntil);
            } else if (link.phase != Link::Phase::Commit) {
                polls.push_back({link.socket, link.waitFor, 0});
                polled.push_back(&link);
            }
        }
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        const int n =
            ::poll(polls.data(), polls.size(),
                   static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(waitMs, STOP_POLL_MS))));
        if (n < 0 && errno != EINTR) {
            break;
        }
        const Clock::time_point polledAt = Clock::now();
        for (size_t i = 2; i < polls.size(); ++i) {
            if (polls[i].revents != 0) {
                step(*polled[i]);
                noteHeard(*polled[i], polledAt);
            }
        }
        if (polls[1].revents != 0) {
            // Entries answered by the writer.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t r = ::read(wakeFd, &count, sizeof count);
            for (Link& link : links) {
                if (link.phase == Link::Phase::Commit) {
                    step(link);
                }
            }
        }
        for (Link& link : links) {
            if (link.phase == Link::Phase::Pause && Clock::now() >= link.pauseUntil) {
                step(link);
            }
        }
        if (polls[0].revents != 0) {
            accept();
        }
    }
}

} // namespace rankserver
