// Shared between the ranking server's topic files: its state behind the public class.
#pragma once

#include "tools/rankserver/RankServer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace rankserver {

// An entry waiting for the writer, and its answer once its batch is on disk.
struct PendingEntry {
    int64_t time = 0;
    uint32_t gameId = 0;
    std::string name;
    int32_t score = 0;
    int32_t country = 0;
    // The worker to wake when it is done (its eventfd), or -1: the caller waits on committed.
    int wakeFd = -1;
    // Set under queueMutex once the batch is on disk (or failed); status and body are the
    // answer's, written by the writer before.
    bool done = false;
    int status = 0;
    std::string body;
};

struct RankServer::Impl {
    Options options;
    // Connections one worker holds at most, sized at start under the open-file limit.
    size_t linkCap = 0;
    // Connections ended by any worker: a worker that found no file left for a newcomer looks
    // at the listening socket again once this moves.
    std::atomic<uint64_t> linksEnded{0};
    // Each worker's TLS contexts (SSL_CTX), one trusting the client certificate, one trusting
    // none, in a library context (OSSL_LIB_CTX) of the worker's own: OpenSSL 3 fetches each
    // handshake's algorithms under its library context's locks, which shared would make the
    // workers wait on each other.
    struct Tls {
        void* library = nullptr;
        void* trusting = nullptr;
        void* refusing = nullptr;
    };
    std::vector<Tls> tls;
    std::string caFile;
    // The client certificates trusted, encoded (DER), each exactly as it stands.
    std::vector<std::string> trustedClients;
    // The connection that writes (entries), and the reads that must see its latest row.
    sqlite3* db = nullptr;
    mutable std::mutex dbMutex;
    // One reading connection a worker: in WAL mode readers neither wait for the writer nor
    // for each other.
    std::vector<sqlite3*> readers;
    // The entries waiting for the writer thread, which stores all of them in one transaction
    // (one sync) and then answers each; committed is signalled after every batch.
    std::mutex queueMutex;
    std::condition_variable queued;
    std::condition_variable committed;
    std::vector<std::shared_ptr<PendingEntry>> queue;
    bool stopWriter = false;
    std::thread writer;
    // Each worker's eventfd, signalled when one of its entries is answered; closed only after
    // the writer has stopped.
    std::vector<int> wakeFds;
    // The last ranking stream built, for the entries up to generation and the second it was
    // built in (the week's table moves with the clock); a new entry ends it.
    std::mutex imageMutex;
    uint64_t generation = 0;
    std::shared_ptr<const std::vector<uint8_t>> stream;
    uint64_t streamGeneration = 0;
    int64_t streamSecond = 0;
};

// Sets up the workers' TLS contexts from the state folder (making the certificates on first
// start).
void setUpTls(RankServer::Impl& impl, unsigned workers);
void freeTls(RankServer::Impl& impl);
// Opens (or makes) the database, with a reading connection for each of the workers.
void openDatabase(RankServer::Impl& impl, unsigned readers);
void closeDatabase(RankServer::Impl& impl);
// Starts and stops the writer thread (stopping stores what is queued first).
void startWriter(RankServer::Impl& impl);
void stopWriter(RankServer::Impl& impl);

} // namespace rankserver
