// What a cabinet (or anything else) sends the ranking server: the bytes are read as one
// request by the server's request reader, in pieces whose size the first byte picks, and the
// request is answered by the server's API (entries stored, names checked, images built). The
// answer is always a status line with its headers, and its Content-Length is the body's.
// The server runs in this process on 127.0.0.1 with a state folder of its own; its database
// starts again every few thousand inputs so that it does not grow without end.
#include "tools/httpserve/HttpRequest.h"
#include "tools/rankserver/RankServer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int RUNS_PER_DATABASE = 4000;

fs::path stateDir() {
    // Memory-backed where there is such a folder: every stored entry is synced.
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("zqfuzz-rank-" + std::to_string(::getpid()));
}

struct Server {
    std::unique_ptr<rankserver::RankServer> server;
    int runs = 0;
    ~Server() {
        server.reset();
        std::error_code ec;
        fs::remove_all(stateDir(), ec);
    }
    rankserver::RankServer& get() {
        if (server == nullptr || ++runs > RUNS_PER_DATABASE) {
            server.reset();
            for (const char* f : {"ranking.db", "ranking.db-wal", "ranking.db-shm"}) {
                std::error_code ec;
                fs::remove(stateDir() / f, ec);
            }
            rankserver::Options o;
            o.stateDir = stateDir().string();
            o.workers = 1;
            o.refusedWords = {"BAD"};
            server = std::make_unique<rankserver::RankServer>(o);
            runs = 0;
        }
        return *server;
    }
} g_server;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 70000) {
        return 0;
    }
    const size_t piece = 1 + data[0] % 64 * 64;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t at = 0;
    const auto readSome = [&](char* const buffer, const int room) {
        const size_t n = std::min({piece, bytes.size() - at, static_cast<size_t>(room)});
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return static_cast<int>(n);
    };
    httpserve::Request request;
    if (!httpserve::readRequest(readSome, 1 << 20, request)) {
        return 0;
    }
    const std::string answer = g_server.get().answer(request);
    const size_t head = answer.find("\r\n\r\n");
    const size_t length = answer.find("Content-Length: ");
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || head == std::string::npos ||
        length == std::string::npos || length > head ||
        std::stoul(answer.substr(length + 16)) != answer.size() - head - 4) {
        std::abort();
    }
    return 0;
}
