// The local ranking server under load: requests per second and the 99th percentile of a
// request's time (on the clock) at 1, 16 and 64 TLS clients on 127.0.0.1, the server serving
// its connections with its pool of workers against the same server with one worker. Each
// client makes a new TLS connection per request, presenting the development client
// certificate, as the game does, and cycles through a cabinet's requests: connection checks,
// name checks, an entry and a ranking download. Every run is bounded in requests and time.
// The servers' threads run on the server cores (--server_cores=, default the first four the
// process may use) and the clients on the others (--client_cores=, default the rest), so that
// the clients' own handshakes do not take the server's processor time. The servers' threads'
// processor time is read for each run, so that a loaded machine's figures can be judged by
// requests per second of the servers' processor time as well as on the clock.
//
// Ends with one line per figure:
//   16 clients: pool / serial requests/s     4.31  goal >= 4.00  met
#include "dorvanex/screens/RankingProtocol.h"
#include "tools/rankserver/RankServer.h"

#include <benchmark/benchmark.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr unsigned POOL_WORKERS = 4;
// Requests per run, shared among the clients, and the longest a run may take.
constexpr int REQUESTS_PER_RUN = 1024;
constexpr auto RUN_LIMIT = std::chrono::seconds(60);
// A client gives up a request after this long (counted as an error).
constexpr int CLIENT_TIMEOUT_S = 10;
constexpr double GOAL_RATIO = 4.0;
constexpr double GOAL_P99_MS = 250.0;

enum class Mode { Serial, Pool };

// The cores of the servers' threads and of the clients'.
cpu_set_t g_serverCores;
cpu_set_t g_clientCores;

// "0-3,6" into a set; false when it names no core.
bool parseCores(const char* text, cpu_set_t& out) {
    CPU_ZERO(&out);
    while (*text != '\0') {
        char* end = nullptr;
        const long first = std::strtol(text, &end, 10);
        long last = first;
        if (end == text || first < 0) {
            return false;
        }
        if (*end == '-') {
            text = end + 1;
            last = std::strtol(text, &end, 10);
            if (end == text || last < first) {
                return false;
            }
        }
        for (long c = first; c <= last && c < CPU_SETSIZE; ++c) {
            CPU_SET(static_cast<int>(c), &out);
        }
        text = *end == ',' ? end + 1 : end;
        if (end == text && *end != '\0') {
            return false;
        }
    }
    return CPU_COUNT(&out) > 0;
}

std::string coresText(const cpu_set_t& set) {
    std::string out;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &set)) {
            if (!out.empty()) {
                out += ',';
            }
            out += std::to_string(c);
        }
    }
    return out;
}

// Takes --server_cores= and --client_cores= out of the arguments; by default the first four
// cores the process may use serve, the rest run the clients.
bool chooseCores(int& argc, char** argv) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    CPU_ZERO(&g_serverCores);
    CPU_ZERO(&g_clientCores);
    int seen = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &allowed)) {
            CPU_SET(c, seen++ < static_cast<int>(POOL_WORKERS) ? &g_serverCores : &g_clientCores);
        }
    }
    if (CPU_COUNT(&g_clientCores) == 0) {
        g_clientCores = g_serverCores;
    }
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* const a = argv[i];
        if (std::strncmp(a, "--server_cores=", 15) == 0) {
            if (!parseCores(a + 15, g_serverCores)) {
                return false;
            }
        } else if (std::strncmp(a, "--client_cores=", 15) == 0) {
            if (!parseCores(a + 15, g_clientCores)) {
                return false;
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return true;
}

// The calling thread, and the threads it starts from now on, on these cores.
void runOn(const cpu_set_t& cores) {
    sched_setaffinity(0, sizeof cores, &cores);
}

// The process's threads now.
std::vector<pid_t> threadIds() {
    std::vector<pid_t> out;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        out.push_back(static_cast<pid_t>(std::stol(task.path().filename().string())));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The threads in after and not in before (both sorted).
std::vector<pid_t> started(const std::vector<pid_t>& before, const std::vector<pid_t>& after) {
    std::vector<pid_t> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(out));
    return out;
}

// The processor time of these threads of the process, in seconds: each thread's clock is
// named by its id as glibc's pthread_getcpuclockid names it (the kernel's per-thread
// scheduler clock).
double processorSeconds(const std::vector<pid_t>& threads) {
    double sum = 0.0;
    for (const pid_t tid : threads) {
        const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
        timespec t{};
        if (clock_gettime(clock, &t) == 0) {
            sum += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
        }
    }
    return sum;
}

// One server of each kind, with its own state folder, made once.
struct Servers {
    fs::path root;
    std::unique_ptr<rankserver::RankServer> serial;
    std::unique_ptr<rankserver::RankServer> pool;
    // Each server's own threads (workers and writer).
    std::vector<pid_t> serialThreads;
    std::vector<pid_t> poolThreads;
    SSL_CTX* client = nullptr;

    Servers() {
        root = fs::temp_directory_path() / ("zqrankbench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The servers' workers start on the server cores.
        runOn(g_serverCores);
        rankserver::Options o;
        o.stateDir = (root / "pool").string();
        o.clientCertFile = rankserver::developmentClientCertFile();
        o.workers = POOL_WORKERS;
        const std::vector<pid_t> before = threadIds();
        pool = std::make_unique<rankserver::RankServer>(o);
        const std::vector<pid_t> withPool = threadIds();
        poolThreads = started(before, withPool);
        o.stateDir = (root / "serial").string();
        o.workers = 1;
        serial = std::make_unique<rankserver::RankServer>(o);
        serialThreads = started(withPool, threadIds());
        runOn(g_clientCores);
        client = SSL_CTX_new(TLS_client_method());
        const fs::path dev = fs::path(rankserver::developmentClientCertFile()).parent_path();
        if (client == nullptr ||
            SSL_CTX_load_verify_locations(client, pool->caFile().c_str(), nullptr) != 1 ||
            SSL_CTX_load_verify_locations(client, serial->caFile().c_str(), nullptr) != 1 ||
            SSL_CTX_use_certificate_file(client, (dev / "dev_client_cert.pem").c_str(),
                                         SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(client, (dev / "dev_client_key.pem").c_str(),
                                        SSL_FILETYPE_PEM) != 1) {
            std::fprintf(stderr, "bench_rank_server: cannot set up the TLS client\n");
            std::exit(1);
        }
        SSL_CTX_set_verify(client, SSL_VERIFY_PEER, nullptr);
        // A new session every time, as the game's requests have.
        SSL_CTX_set_session_cache_mode(client, SSL_SESS_CACHE_OFF);
        SSL_CTX_set_options(client, SSL_OP_NO_TICKET);
    }
    ~Servers() {
        SSL_CTX_free(client);
        pool.reset();
        serial.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static Servers& get() {
        static Servers s;
        return s;
    }
};

std::string apiRequest(const char* command, const size_t size, const int seq) {
    std::string body(size, '\0');
    auto* const b = reinterpret_cast<uint8_t*>(body.data());
    rankproto::writeHeader(b, command);
    if (size == rankproto::ENTRY_SIZE) {
        ZqByteWriter::store<uint32_t>(b + rankproto::ENTRY_GAME_ID, 1 + seq % rankproto::GAMES);
        rankproto::writeText(b + rankproto::ENTRY_NAME, "BENCH");
        ZqByteWriter::store<int32_t>(b + rankproto::ENTRY_SCORE, 1000 + seq % 500);
        ZqByteWriter::store<int32_t>(b + rankproto::ENTRY_COUNTRY, 1 + seq % 10);
    } else if (size == rankproto::TABOO_SIZE) {
        rankproto::writeText(b + rankproto::TABOO_NAME, "RUNNER");
    }
    return std::string("POST ") + rankproto::API_PATH +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
           std::to_string(size) + "\r\n\r\n" + body;
}

// A cabinet's requests in turn: four checks, two name checks, an entry, a download.
std::string requestFor(const int seq) {
    switch (seq % 8) {
    case 1:
    case 5:
        return apiRequest(rankproto::COMMAND_TABOO, rankproto::TABOO_SIZE, seq);
    case 3:
        return apiRequest(rankproto::COMMAND_ENTRY, rankproto::ENTRY_SIZE, seq);
    case 7:
        return apiRequest(rankproto::COMMAND_GET, rankproto::GET_SIZE, seq);
    default:
        return std::string("GET ") + rankproto::CHECK_PATH +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    }
}

// One request on a new connection; true when the answer was a whole "200".
bool oneRequest(SSL_CTX* const ctx, const uint16_t port, const std::string& request) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        return false;
    }
    timeval limit{CLIENT_TIMEOUT_S, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        SSL* const ssl = SSL_new(ctx);
        SSL_set_fd(ssl, s);
        if (SSL_connect(ssl) == 1 &&
            SSL_write(ssl, request.data(), static_cast<int>(request.size())) ==
                static_cast<int>(request.size())) {
            std::string answer;
            char buffer[16384];
            int n = 0;
            while ((n = SSL_read(ssl, buffer, sizeof buffer)) > 0) {
                answer.append(buffer, static_cast<size_t>(n));
            }
            const size_t head = answer.find("\r\n\r\n");
            const size_t length = answer.find("Content-Length: ");
            ok = answer.rfind("HTTP/1.1 200", 0) == 0 && head != std::string::npos &&
                 length != std::string::npos &&
                 answer.size() - head - 4 == std::stoul(answer.substr(length + 16));
        }
        SSL_free(ssl);
    }
    ::close(s);
    ERR_clear_error();
    return ok;
}

struct Figures {
    double requestsPerSecond = 0.0;
    // Requests per second of the server's processor time, and the share of its cores' time
    // it had over the run.
    double requestsPerServerSecond = 0.0;
    double coreShare = 0.0;
    double p99Ms = 0.0;
    int errors = 0;
};

// The last figures of each run, by mode and clients.
std::map<std::pair<Mode, int>, Figures> g_figures;

Figures runClients(const Mode mode, const int clients) {
    Servers& servers = Servers::get();
    const uint16_t port = mode == Mode::Pool ? servers.pool->port() : servers.serial->port();
    std::atomic<int> next{0};
    std::atomic<int> errors{0};
    std::mutex timesMutex;
    std::vector<double> times;
    const std::vector<pid_t>& serverThreads =
        mode == Mode::Pool ? servers.poolThreads : servers.serialThreads;
    const double processorBefore = processorSeconds(serverThreads);
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            std::vector<double> mine;
            for (int seq = next++; seq < REQUESTS_PER_RUN; seq = next++) {
                if (Clock::now() - start > RUN_LIMIT) {
                    ++errors;
                    continue;
                }
                const Clock::time_point begin = Clock::now();
                if (!oneRequest(servers.client, port, requestFor(seq))) {
                    ++errors;
                }
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
            }
            const std::lock_guard<std::mutex> hold(timesMutex);
            times.insert(times.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double processor = processorSeconds(serverThreads) - processorBefore;
    Figures f;
    f.requestsPerSecond = static_cast<double>(times.size()) / seconds;
    f.requestsPerServerSecond = static_cast<double>(times.size()) / std::max(processor, 1e-9);
    f.coreShare = processor / (seconds * CPU_COUNT(&g_serverCores));
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        f.p99Ms = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    }
    f.errors = errors;
    return f;
}

void BM_RankServer(benchmark::State& state, const Mode mode) {
    const int clients = static_cast<int>(state.range(0));
    Figures f;
    for (auto _ : state) {
        f = runClients(mode, clients);
        state.SetIterationTime(REQUESTS_PER_RUN / std::max(f.requestsPerSecond, 1e-9));
    }
    state.counters["req/s"] = f.requestsPerSecond;
    state.counters["p99_ms"] = f.p99Ms;
    state.counters["errors"] = f.errors;
    state.counters["req/cpu_s"] = f.requestsPerServerSecond;
    state.counters["core_share"] = f.coreShare;
    g_figures[{mode, clients}] = f;
}

BENCHMARK_CAPTURE(BM_RankServer, serial, Mode::Serial)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankServer, pool, Mode::Pool)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void line(const std::string& what, const double value, const char* goal, const bool met) {
    std::printf("%-44s %8.2f  goal %s  %s\n", what.c_str(), value, goal, met ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    if (!chooseCores(argc, argv)) {
        std::fprintf(stderr, "bench_rank_server: --server_cores= and --client_cores= take lists "
                             "of cores such as 0-3,6\n");
        return 2;
    }
    runOn(g_clientCores);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("zqrankserver, %u workers against 1, TLS clients on 127.0.0.1, %d requests a run; "
                "server cores %s, client cores %s; load average %s\n",
                POOL_WORKERS, REQUESTS_PER_RUN, coresText(g_serverCores).c_str(),
                coresText(g_clientCores).c_str(), load.c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int clients : {1, 16, 64}) {
        const auto serial = g_figures.find({Mode::Serial, clients});
        const auto pool = g_figures.find({Mode::Pool, clients});
        if (serial == g_figures.end() || pool == g_figures.end()) {
            continue;
        }
        const std::string at = std::to_string(clients) + " clients: ";
        std::printf("%s serial %.0f req/s p99 %.1f ms %d errors; pool %.0f req/s p99 %.1f ms %d "
                    "errors\n",
                    at.c_str(), serial->second.requestsPerSecond, serial->second.p99Ms,
                    serial->second.errors, pool->second.requestsPerSecond, pool->second.p99Ms,
                    pool->second.errors);
        std::printf("%s server processor time: serial %.0f req/cpu-s (%.0f %% of its cores), "
                    "pool %.0f req/cpu-s (%.0f %% of its cores)\n",
                    at.c_str(), serial->second.requestsPerServerSecond,
                    100.0 * serial->second.coreShare, pool->second.requestsPerServerSecond,
                    100.0 * pool->second.coreShare);
        const double ratio =
            pool->second.requestsPerSecond / std::max(serial->second.requestsPerSecond, 1e-9);
        if (clients == 16) {
            line(at + "pool / serial requests/s", ratio, ">= 4.00", ratio >= GOAL_RATIO);
            line(at + "pool p99 ms", pool->second.p99Ms, "<= 250",
                 pool->second.p99Ms <= GOAL_P99_MS);
        } else {
            line(at + "pool / serial requests/s", ratio, "(for reference)", true);
        }
        if (clients == 64) {
            line(at + "pool errors", pool->second.errors, "== 0", pool->second.errors == 0);
        }
    }
    return 0;
}
