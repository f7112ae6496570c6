#include "tools/rankserver/RankServer_internal.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace rankserver {

namespace {

using Clock = std::chrono::steady_clock;

// Requests larger than this are cut off (the game sends 64 bytes at most).
constexpr size_t MAX_REQUEST = 1 << 20;
// Accepted connections waiting beyond this many are closed at once.
constexpr size_t MAX_QUEUED = 256;
// The longest wait on a socket before the stop flag is looked at again.
constexpr int STOP_POLL_MS = 50;

// One connection's TLS on a non-blocking socket, every wait bounded by the connection's
// deadline and the server's stop.
class Connection {
public:
    Connection(SSL* const ssl, const int socket, const Clock::time_point deadline,
               const std::atomic<bool>& stop)
        : m_ssl(ssl), m_socket(socket), m_deadline(deadline), m_stop(stop) {}

    // Runs an SSL call until it gets on; its result, or 0 past the deadline or at the stop.
    template <typename Call> int drive(const Call& call) {
        for (;;) {
            const int r = call();
            if (r > 0) {
                return r;
            }
            const int error = SSL_get_error(m_ssl, r);
            short events = 0;
            if (error == SSL_ERROR_WANT_READ) {
                events = POLLIN;
            } else if (error == SSL_ERROR_WANT_WRITE) {
                events = POLLOUT;
            } else {
                return r;
            }
            if (!wait(events)) {
                return 0;
            }
        }
    }
    // The server's own pauses (a fault's delay) do not count against the client.
    void pause(const std::chrono::milliseconds ms) {
        const Clock::time_point until = Clock::now() + ms;
        while (!m_stop && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_deadline += ms;
    }

private:
    bool wait(const short events) const {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
            if (m_stop || left.count() <= 0) {
                return false;
            }
            pollfd p{m_socket, events, 0};
            const int n =
                ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), STOP_POLL_MS)));
            if (n > 0) {
                return true;
            }
            if (n < 0 && errno != EINTR) {
                return false;
            }
        }
    }

    SSL* const m_ssl;
    const int m_socket;
    Clock::time_point m_deadline;
    const std::atomic<bool>& m_stop;
};

} // namespace

RankServer::RankServer(const Options& options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = options;
    std::signal(SIGPIPE, SIG_IGN);
    std::filesystem::create_directories(options.stateDir);
    setUpTls(*m_impl);
    try {
        openDatabase(*m_impl);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    } catch (...) {
        if (m_listener >= 0) {
            ::close(m_listener);
        }
        closeDatabase(*m_impl);
        freeTls(*m_impl);
        throw;
    }
    const unsigned workers = std::max(1u, options.workers);
    for (unsigned i = 0; i < workers; ++i) {
        m_workers.emplace_back([this] { work(); });
    }
    m_thread = std::thread([this] { run(); });
}

RankServer::~RankServer() {
    {
        const std::lock_guard<std::mutex> hold(m_queueMutex);
        m_stop = true;
    }
    m_queued.notify_all();
    m_thread.join();
    for (std::thread& w : m_workers) {
        w.join();
    }
    for (const int c : m_queue) {
        ::close(c);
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

void RankServer::run() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0) {
            continue;
        }
        const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0) {
            continue;
        }
        {
            const std::lock_guard<std::mutex> hold(m_queueMutex);
            if (m_queue.size() < MAX_QUEUED) {
                m_queue.push_back(c);
                m_queued.notify_one();
                continue;
            }
        }
        ::close(c);
    }
}

void RankServer::work() {
    for (;;) {
        int c = -1;
        {
            std::unique_lock<std::mutex> hold(m_queueMutex);
            m_queued.wait(hold, [&] { return m_stop || !m_queue.empty(); });
            if (m_stop) {
                return;
            }
            c = m_queue.front();
            m_queue.pop_front();
        }
        serve(c);
        ::close(c);
    }
}

void RankServer::serve(const int socket) {
    Fault fault;
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        fault = m_fault;
    }
    SSL* const ssl =
        SSL_new(static_cast<SSL_CTX*>(fault.refuseClientCert ? m_impl->refusingCtx : m_impl->ctx));
    if (ssl == nullptr) {
        ERR_clear_error();
        return;
    }
    SSL_set_fd(ssl, socket);
    Connection link(ssl, socket,
                    Clock::now() + std::chrono::milliseconds(m_impl->options.connectionDeadlineMs),
                    m_stop);
    if (link.drive([&] { return SSL_accept(ssl); }) != 1) {
        SSL_free(ssl);
        ERR_clear_error();
        return;
    }
    const auto readSome = [&](char* buffer, int size) {
        return link.drive([&] { return SSL_read(ssl, buffer, size); });
    };
    Request seen;
    if (httpserve::readRequest(readSome, MAX_REQUEST, seen)) {
        seen.hadClientCert = SSL_get0_peer_certificate(ssl) != nullptr;
        {
            const std::lock_guard<std::mutex> hold(m_mutex);
            m_requests.push_back(seen);
        }
        std::string reply = answer(seen);
        link.pause(std::chrono::milliseconds(fault.delayMs));
        if (fault.closeAfter >= 0 && static_cast<uint64_t>(fault.closeAfter) < reply.size()) {
            reply.resize(static_cast<size_t>(fault.closeAfter));
        }
        // A dripping answer goes out a byte at a time.
        const size_t piece = fault.dripMs > 0 ? 1 : reply.size();
        size_t at = 0;
        while (!m_stop && at < reply.size()) {
            if (fault.dripMs > 0 && at > 0) {
                link.pause(std::chrono::milliseconds(fault.dripMs));
            }
            const int want = static_cast<int>(std::min(piece, reply.size() - at));
            const int n = link.drive([&] { return SSL_write(ssl, reply.data() + at, want); });
            if (n <= 0) {
                break;
            }
            at += static_cast<size_t>(n);
        }
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ERR_clear_error();
}

} // namespace rankserver
