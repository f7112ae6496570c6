// Shared between the ranking server's topic files: its state behind the public class.
#pragma once

#include "tools/rankserver/RankServer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace rankserver {

struct RankServer::Impl {
    Options options;
    // Contexts: one trusting the client certificate, one trusting none.
    void* ctx = nullptr;
    void* refusingCtx = nullptr;
    std::string caFile;
    // The client certificates trusted, encoded (DER), each exactly as it stands.
    std::vector<std::string> trustedClients;
    // The connection that writes (entries), and the reads that must see its latest row.
    sqlite3* db = nullptr;
    mutable std::mutex dbMutex;
    // One reading connection a worker: in WAL mode readers neither wait for the writer nor
    // for each other.
    std::vector<sqlite3*> readers;
    // The last ranking stream built, for the entries up to generation and the second it was
    // built in (the week's table moves with the clock); a new entry ends it.
    std::mutex imageMutex;
    uint64_t generation = 0;
    std::shared_ptr<const std::vector<uint8_t>> stream;
    uint64_t streamGeneration = 0;
    int64_t streamSecond = 0;
};

// Sets up the TLS contexts from the state folder (making the certificates on first start).
void setUpTls(RankServer::Impl& impl);
void freeTls(RankServer::Impl& impl);
// Opens (or makes) the database, with a reading connection for each of the workers.
void openDatabase(RankServer::Impl& impl, unsigned readers);
void closeDatabase(RankServer::Impl& impl);

} // namespace rankserver
