// The local ranking server's certificates for tests: one set made per test program and copied
// into each state folder a test starts a server on. A server makes its own set in a folder that
// lacks one, and key generation is slow under the sanitizers; a test that does not look at the
// certificates gains nothing from a fresh set. Tests of the server's own certificate making
// start it on a folder of their own without this.
#pragma once

#include "tools/rankserver/RankServer.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace zqtest {

// Makes dir when missing and gives it the program's set unless it holds a whole one already;
// returns dir.
inline std::filesystem::path withRankServerCerts(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    static constexpr const char* FILES[] = {"ca.pem", "server.pem", "server-key.pem"};
    // The set, made by a server started once on a folder of its own, removed at exit.
    static const struct Pki {
        fs::path dir = fs::temp_directory_path() / ("zqrank-pki-" + std::to_string(::getpid()));
        Pki() {
            fs::remove_all(dir);
            rankserver::Options o;
            o.stateDir = dir.string();
            const rankserver::RankServer server(o);
        }
        Pki(const Pki&) = delete;
        Pki& operator=(const Pki&) = delete;
        ~Pki() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } pki;
    fs::create_directories(dir);
    bool whole = true;
    for (const char* const f : FILES) {
        whole = whole && fs::exists(dir / f);
    }
    if (!whole) {
        for (const char* const f : FILES) {
            fs::copy_file(pki.dir / f, dir / f, fs::copy_options::overwrite_existing);
        }
    }
    return dir;
}

} // namespace zqtest
