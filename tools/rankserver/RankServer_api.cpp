// The ranking server's protocol: the database of entries and the answers to the three API
// commands and the connection check.
#include "tools/rankserver/RankServer_internal.h"

#include "dorvanex/play/NameFilter.h"
#include "dorvanex/screens/RankingProtocol.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace rankserver {

namespace {

// Seven days in seconds, 7 × 24 × 60 × 60 = 604,800; the week's table is the rolling span ending
// now, not a calendar week.
constexpr int64_t WEEK_SECONDS = 7 * 24 * 60 * 60;
// How long a connection waits for the database's lock (a checkpoint) before it fails.
constexpr int BUSY_WAIT_MS = 5000;
// The reader standing for "the writing connection, under its lock".
constexpr unsigned WRITER = UINT32_MAX;

// Runs SQL whose rows are not read and turns any failure into std::runtime_error with SQLite's
// message, or "?" when SQLite gave none; the message is freed before the throw.
void exec(sqlite3* const db, const char* const sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message != nullptr ? message : "?";
        sqlite3_free(message);
        throw std::runtime_error(std::string("database: ") + text);
    }
}

// A prepared statement, finalised when it goes.
class Statement {
public:
    // Prepares the whole string (length -1) and throws with the connection's last error when it
    // cannot; copying is deleted so each handle is finalised once, by the destructor.
    Statement(sqlite3* const db, const char* const sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // The raw handle for sqlite3_* calls; it stays owned by this object, so callers must not
    // finalise it.
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

int64_t nowSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

// The first second of the current UTC month.
int64_t monthStart(const int64_t now) {
    // Breaks the time into UTC fields, sets the first day at midnight and turns it back with
    // timegm, which reads the fields as UTC; the 15th of a month at 12:34:56 becomes the 1st of
    // that month at 00:00:00.
    const std::time_t t = static_cast<std::time_t>(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    tm.tm_mday = 1;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    return static_cast<int64_t>(timegm(&tm));
}

// The start of each table's period: all-time, month, week.
int64_t periodStart(const uint32_t kind, const int64_t now) {
    // Kind 1 is the calendar month and kind 2 the last seven days; kind 0 and any other value give
    // INT64_MIN, so the queries' "time >= ?" admits every entry.
    switch (kind) {
    case 1:
        return monthStart(now);
    case 2:
        return now - WEEK_SECONDS;
    default:
        return INT64_MIN;
    }
}

// Takes a fixed field of TEXT_SIZE bytes up to its first NUL, or all of it when it has none, so it
// never reads past the field.
std::string textField(const uint8_t* const at) {
    return std::string(reinterpret_cast<const char*>(at),
                       strnlen(reinterpret_cast<const char*>(at), rankproto::TEXT_SIZE));
}

// Name fields without a NUL inside their TEXT_SIZE bytes make entryRanking and tabooCheck answer
// 400.
bool hasNul(const uint8_t* const at) {
    return std::find(at, at + rankproto::TEXT_SIZE, 0) != at + rankproto::TEXT_SIZE;
}

// Removes only plain spaces, so "b a d" becomes "bad"; tabs and other whitespace stay.
std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ') {
            out += c;
        }
    }
    return out;
}

// Codes outside the list get a generic reason, e.g. 299 gives "299 Status", so a fault's unusual
// status still makes a well-formed status line.
std::string statusText(const int status) {
    switch (status) {
    case 200:
        return "200 OK";
    case 206:
        return "206 Partial Content";
    case 400:
        return "400 Bad Request";
    case 403:
        return "403 Forbidden";
    case 404:
        return "404 Not Found";
    case 405:
        return "405 Method Not Allowed";
    case 408:
        return "408 Request Timeout";
    case 411:
        return "411 Length Required";
    case 413:
        return "413 Content Too Large";
    case 418:
        return "418 I'm a teapot";
    case 431:
        return "431 Request Header Fields Too Large";
    case 500:
        return "500 Internal Server Error";
    case 503:
        return "503 Service Unavailable";
    case 505:
        return "505 HTTP Version Not Supported";
    default:
        return std::to_string(status) + " Status";
    }
}

// One command's result before framing; status 0 with pending set means the answer waits for the
// writer.
struct Reply {
    int status = 200;
    std::string body;
    // An entry handed to the writer: the answer comes when it is stored.
    std::shared_ptr<PendingEntry> pending;
};

} // namespace

// Opens the writing connection on ranking.db in the state folder, then one read-only connection
// per requested reader; any failure closes everything opened so far and rethrows, so the Impl is
// not left half open.
void openDatabase(RankServer::Impl& impl, const unsigned readers) {
    const std::string path = (std::filesystem::path(impl.options.stateDir) / "ranking.db").string();
    // SQLite usually hands back a handle even when opening fails, and closeDatabase closes it.
    if (sqlite3_open(path.c_str(), &impl.db) != SQLITE_OK) {
        closeDatabase(impl);
        throw std::runtime_error("cannot open " + path);
    }
    try {
        // WAL lets the read-only connections read committed data while the writer holds its write
        // transaction.
        exec(impl.db, "PRAGMA journal_mode=WAL");
        // Every acknowledged entry is on disk before the answer goes out.
        exec(impl.db, "PRAGMA synchronous=FULL");
        // AUTOINCREMENT ids only grow, so id order is arrival order, the tie-break the image and
        // the positions rely on.
        exec(impl.db, "CREATE TABLE IF NOT EXISTS entries (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "time INTEGER NOT NULL, game INTEGER NOT NULL, name TEXT NOT NULL, "
                      "score INTEGER NOT NULL, country INTEGER NOT NULL)");
        // Every query here filters by game and a lower bound on time, which this index serves.
        exec(impl.db, "CREATE INDEX IF NOT EXISTS entries_game_time ON entries (game, time)");
        // A locked database makes calls wait up to BUSY_WAIT_MS instead of failing at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(impl.db, BUSY_WAIT_MS);
        for (unsigned i = 0; i < readers; ++i) {
            sqlite3* reader = nullptr;
            const int r = sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
            // The handle is kept before the check so that closeDatabase releases it even when the
            // open failed.
            impl.readers.push_back(reader);
            if (r != SQLITE_OK) {
                throw std::runtime_error("cannot open " + path + " for reading");
            }
            sqlite3_busy_timeout(reader, BUSY_WAIT_MS);
        }
    } catch (...) {
        closeDatabase(impl);
        throw;
    }
}

// Closes the readers, then the writer, and nulls db; sqlite3_close does nothing with null, so this
// also runs on a partly opened Impl and a second time.
void closeDatabase(RankServer::Impl& impl) {
    for (sqlite3* const reader : impl.readers) {
        sqlite3_close(reader);
    }
    impl.readers.clear();
    sqlite3_close(impl.db);
    impl.db = nullptr;
}

// Reads through the writing connection under dbMutex, so it sees every committed batch and never
// runs inside the writer's open transaction.
std::vector<StoredEntry> RankServer::entries() const {
    const std::lock_guard<std::mutex> hold(m_impl->dbMutex);
    Statement s(m_impl->db, "SELECT time, game, name, score, country FROM entries ORDER BY id");
    std::vector<StoredEntry> out;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        StoredEntry e;
        e.time = sqlite3_column_int64(s.get(), 0);
        e.gameId = static_cast<uint32_t>(sqlite3_column_int64(s.get(), 1));
        // A null text pointer becomes an empty name.
        const unsigned char* const name = sqlite3_column_text(s.get(), 2);
        e.name = name != nullptr ? reinterpret_cast<const char*>(name) : "";
        e.score100 = sqlite3_column_int(s.get(), 3);
        e.country = sqlite3_column_int(s.get(), 4);
        out.push_back(e);
    }
    return out;
}

namespace {

// One read transaction: every query inside sees the same entries, whatever is committed
// meanwhile.
class ReadTransaction {
public:
    // A deferred transaction: under WAL the snapshot is fixed at the first read and held until the
    // destructor's COMMIT, so every table of one image comes from the same entries.
    explicit ReadTransaction(sqlite3* const db) : m_db(db) { exec(db, "BEGIN"); }
    // The result is ignored; a destructor must not throw.
    ~ReadTransaction() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    sqlite3* const m_db;
};

// The image from the entries as one connection sees them at one moment.
std::vector<uint8_t> imageFrom(sqlite3* const db) {
    // The image starts zeroed, so table rows past the entries found stay zero bytes.
    std::vector<uint8_t> image(rankproto::IMAGE_SIZE, 0);
    const int64_t now = nowSeconds();
    // Declared before the statements, so they are finalised first and the COMMIT runs last.
    const ReadTransaction snapshot(db);
    // Best first; ties in arrival order.
    Statement ascending(db, "SELECT name, score, country FROM entries WHERE game = ? "
                            "AND time >= ? ORDER BY score ASC, id ASC LIMIT 100");
    Statement descending(db, "SELECT name, score, country FROM entries WHERE game = ? "
                             "AND time >= ? ORDER BY score DESC, id ASC LIMIT 100");
    // Block b holds game b + 1: the game id is the block's first uint32, and each kind's table
    // sits at tableOffset(b, kind).
    for (uint32_t b = 0; b < rankproto::GAMES; ++b) {
        const int32_t gameId = static_cast<int32_t>(b + 1);
        ZqByteWriter::store<uint32_t>(image.data() + b * rankproto::BLOCK_SIZE,
                                      static_cast<uint32_t>(gameId));
        // Ascending games rank low scores first, the others high scores first; equal scores go to
        // the lower id, the earlier arrival.
        sqlite3_stmt* const s =
            rankproto::isAscendingGame(gameId) ? ascending.get() : descending.get();
        for (uint32_t kind = 0; kind < rankproto::TABLE_KINDS; ++kind) {
            // Reset lets the statement run again with the next kind's bindings; LIMIT 100 bounds
            // the rows of each table.
            sqlite3_reset(s);
            sqlite3_bind_int(s, 1, gameId);
            sqlite3_bind_int64(s, 2, periodStart(kind, now));
            uint8_t* at = image.data() + rankproto::tableOffset(b, kind);
            while (sqlite3_step(s) == SQLITE_ROW) {
                rankproto::NetRankingEntry e{};
                const unsigned char* const name = sqlite3_column_text(s, 0);
                if (name != nullptr) {
                    // Copies at most TEXT_SIZE - 1 bytes into the zeroed entry, so the name keeps
                    // a terminating NUL.
                    std::memcpy(
                        e.name, name,
                        strnlen(reinterpret_cast<const char*>(name), rankproto::TEXT_SIZE - 1));
                }
                e.score100 = sqlite3_column_int(s, 1);
                e.country = sqlite3_column_int(s, 2);
                rankproto::writeNetEntry(at, e);
                at += rankproto::NET_ENTRY_SIZE;
            }
        }
    }
    return image;
}

} // namespace

// Builds from the writing connection under dbMutex, the same view entries() gives, not from a
// worker's reader.
std::vector<uint8_t> RankServer::buildImage() const {
    const std::lock_guard<std::mutex> hold(m_impl->dbMutex);
    return imageFrom(m_impl->db);
}

// Level 9 is zlib's highest; the buffer is sized by compressBound, the worst case, then trimmed to
// the stream's real length.
std::vector<uint8_t> RankServer::compress(const std::vector<uint8_t>& image) {
    uLongf size = compressBound(static_cast<uLong>(image.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, image.data(), static_cast<uLong>(image.size()), 9) != Z_OK) {
        throw std::runtime_error("compress");
    }
    out.resize(size);
    return out;
}

namespace {

// Hands a well-formed entry to the writer thread, which stores it and answers its three
// positions.
Reply entryRanking(RankServer::Impl& impl, const uint8_t* const record, const int wakeFd) {
    // The game id must lie in 1..GAMES and the name must hold a NUL; otherwise 400, and nothing is
    // queued.
    const uint32_t gameId = ZqByteReader::load<uint32_t>(record + rankproto::ENTRY_GAME_ID);
    if (gameId < 1 || gameId > rankproto::GAMES || !hasNul(record + rankproto::ENTRY_NAME)) {
        return {400, {}, nullptr};
    }
    // Shared by the queue, the caller's pending pointer and the writer's batch, so it lives until
    // the last of them lets go.
    auto entry = std::make_shared<PendingEntry>();
    // Stamped when the request is read, not at commit; this time also picks the periods for the
    // entry's positions.
    entry->time = nowSeconds();
    entry->gameId = gameId;
    entry->name = textField(record + rankproto::ENTRY_NAME);
    entry->score = ZqByteReader::load<int32_t>(record + rankproto::ENTRY_SCORE);
    entry->country = ZqByteReader::load<int32_t>(record + rankproto::ENTRY_COUNTRY);
    // -1 (from the public answer()) means no eventfd; that caller waits on the committed condition
    // instead.
    entry->wakeFd = wakeFd;
    {
        const std::lock_guard<std::mutex> hold(impl.queueMutex);
        impl.queue.push_back(entry);
    }
    impl.queued.notify_one();
    // Status 0 marks a reply with no answer yet; the caller returns "" and hands pending back.
    return {0, {}, entry};
}

// The statements the writer runs for each entry of a batch.
struct EntryStatements {
    // Prepared once per batch, inside its transaction.
    explicit EntryStatements(sqlite3* const db)
        : insert(db, "INSERT INTO entries (time, game, name, score, country) VALUES (?,?,?,?,?)"),
          aheadAscending(db, "SELECT COUNT(*) FROM entries WHERE game = ? AND time >= ? AND "
                             "(score < ? OR (score = ? AND id < ?))"),
          aheadDescending(db, "SELECT COUNT(*) FROM entries WHERE game = ? AND time >= ? AND "
                              "(score > ? OR (score = ? AND id < ?))") {}
    Statement insert;
    Statement aheadAscending;
    Statement aheadDescending;
};

// Inserts one entry inside the batch's transaction and writes its answer: the positions are
// counted before the next entry goes in, so each sees the entries that arrived before it, as
// when every entry had its own transaction.
bool storeEntry(sqlite3* const db, EntryStatements& statements, PendingEntry& entry) {
    sqlite3_stmt* const insert = statements.insert.get();
    sqlite3_reset(insert);
    sqlite3_bind_int64(insert, 1, entry.time);
    sqlite3_bind_int(insert, 2, static_cast<int>(entry.gameId));
    // SQLITE_TRANSIENT makes SQLite copy the name, so the binding does not depend on the string's
    // lifetime.
    sqlite3_bind_text(insert, 3, entry.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, entry.score);
    sqlite3_bind_int(insert, 5, entry.country);
    // The reset clears the failed step; false makes storeBatch roll back to this entry's
    // savepoint.
    if (sqlite3_step(insert) != SQLITE_DONE) {
        sqlite3_reset(insert);
        return false;
    }
    // The new id settles ties: an equal score is ahead only when its id is lower, i.e. it came
    // earlier.
    const int64_t id = sqlite3_last_insert_rowid(db);
    // The reply holds the name in its first TEXT_SIZE bytes, then one int32 position per kind at
    // TEXT_SIZE + kind × 4.
    entry.body.assign(rankproto::ENTRY_REPLY_SIZE, '\0');
    auto* const out = reinterpret_cast<uint8_t*>(entry.body.data());
    rankproto::writeText(out, entry.name.c_str());
    sqlite3_stmt* const ahead = rankproto::isAscendingGame(static_cast<int32_t>(entry.gameId))
                                    ? statements.aheadAscending.get()
                                    : statements.aheadDescending.get();
    for (uint32_t kind = 0; kind < rankproto::TABLE_KINDS; ++kind) {
        sqlite3_reset(ahead);
        sqlite3_bind_int(ahead, 1, static_cast<int>(entry.gameId));
        sqlite3_bind_int64(ahead, 2, periodStart(kind, entry.time));
        sqlite3_bind_int(ahead, 3, entry.score);
        sqlite3_bind_int(ahead, 4, entry.score);
        sqlite3_bind_int64(ahead, 5, id);
        // When counting fails, the count is taken as TABLE_ROWS, which reports the entry as
        // unranked rather than at a wrong place.
        const int64_t count = sqlite3_step(ahead) == SQLITE_ROW ? sqlite3_column_int64(ahead, 0)
                                                                : rankproto::TABLE_ROWS;
        // Zero-based: with 3 entries ahead the position is 3, and first place is 0; TABLE_ROWS or
        // more ahead gives -1, outside the table.
        const int32_t position = count < rankproto::TABLE_ROWS ? static_cast<int32_t>(count) : -1;
        ZqByteWriter::store<int32_t>(out + rankproto::TEXT_SIZE + kind * 4, position);
    }
    // The last reset ends the counting statement's read before RELEASE and COMMIT.
    sqlite3_reset(ahead);
    return true;
}

// Stores a batch in one transaction (one sync) and sets each entry's status: 200 once the
// commit is on disk, 500 for an entry that could not be stored or a batch that could not be
// committed. Returns whether anything was stored.
bool storeBatch(RankServer::Impl& impl, const std::vector<std::shared_ptr<PendingEntry>>& batch) {
    // dbMutex is held for the whole batch, so entries(), buildImage() and public answers never use
    // the writing connection mid-transaction.
    const std::lock_guard<std::mutex> hold(impl.dbMutex);
    sqlite3* const db = impl.db;
    // Every entry starts at 500, so each early return leaves an error answer for all.
    for (const auto& entry : batch) {
        entry->status = 500;
        entry->body.clear();
    }
    // BEGIN IMMEDIATE takes the write lock at once, waiting up to the busy timeout; when it fails
    // nothing is stored.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    bool stored = false;
    try {
        EntryStatements statements(db);
        for (const auto& entry : batch) {
            // A savepoint each, so that one entry's failure leaves the others of the batch.
            exec(db, "SAVEPOINT entry");
            if (storeEntry(db, statements, *entry)) {
                exec(db, "RELEASE entry");
                entry->status = 200;
                stored = true;
                continue;
            }
            entry->body.clear();
            // Autocommit back on means SQLite itself ended the transaction, taking the savepoints
            // with it.
            if (sqlite3_get_autocommit(db) != 0) {
                // The failure ended the whole transaction: nothing of the batch is kept.
                stored = false;
                break;
            }
            // Undoes only this entry's insert, then drops the savepoint; the entry keeps its 500.
            exec(db, "ROLLBACK TO entry");
            exec(db, "RELEASE entry");
        }
    } catch (const std::runtime_error&) {
        // A failed prepare or savepoint command lands here, and the whole batch is rolled back
        // below.
        stored = false;
    }
    // Commits only when a transaction is still open and something was stored; otherwise, or when
    // COMMIT fails, rolls back.
    if (sqlite3_get_autocommit(db) == 0 &&
        (!stored || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        stored = false;
    }
    // Entries already set to 200 go back to 500 here, since nothing of the batch reached the disk.
    if (!stored) {
        for (const auto& entry : batch) {
            entry->status = 500;
            entry->body.clear();
        }
    }
    return stored;
}

// The writer thread: takes every entry waiting, stores them together, then answers them.
void runWriter(RankServer::Impl& impl) {
    std::vector<std::shared_ptr<PendingEntry>> batch;
    std::vector<int> wake;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(impl.queueMutex);
            // Wakes for stop or for work; while entries remain it keeps storing them, so entries
            // queued before stopWriter are still answered.
            impl.queued.wait(hold, [&] { return impl.stopWriter || !impl.queue.empty(); });
            if (impl.queue.empty()) {
                return;
            }
            // The swap takes every waiting entry and leaves the queue empty (batch was cleared),
            // so later arrivals form the next batch.
            batch.swap(impl.queue);
        }
        if (storeBatch(impl, batch)) {
            // Committed: the ranking stream built before it is out of date.
            const std::lock_guard<std::mutex> image(impl.imageMutex);
            // Bumped under imageMutex, so rankingStream neither caches nor serves a stream built
            // before this commit.
            ++impl.generation;
            impl.stream.reset();
        }
        wake.clear();
        {
            const std::lock_guard<std::mutex> hold(impl.queueMutex);
            for (const auto& entry : batch) {
                // Set under queueMutex, the mutex the public answer() waits with, so that waiter
                // cannot miss the change between its check and its sleep.
                entry->done = true;
                if (entry->wakeFd >= 0) {
                    wake.push_back(entry->wakeFd);
                }
            }
        }
        impl.committed.notify_all();
        // Entries of one worker share its eventfd; duplicates are dropped so each worker gets one
        // write of 1 to its counter per batch.
        std::sort(wake.begin(), wake.end());
        wake.erase(std::unique(wake.begin(), wake.end()), wake.end());
        for (const int fd : wake) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
        }
        batch.clear();
    }
}

} // namespace

void startWriter(RankServer::Impl& impl) {
    // The thread holds impl by reference, so stopWriter must join it before the Impl goes.
    impl.writer = std::thread([&impl] { runWriter(impl); });
}

// Does nothing when the writer never started or was already joined; the flag is set under
// queueMutex so the wait's predicate sees it.
void stopWriter(RankServer::Impl& impl) {
    if (!impl.writer.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> hold(impl.queueMutex);
        impl.stopWriter = true;
    }
    impl.queued.notify_all();
    impl.writer.join();
}

namespace {

// Blanks are removed before both the game's filter and the configured words; a configured word
// refuses any name containing it, so "ab" refuses "xaby".
Reply tabooCheck(const RankServer::Impl& impl, const uint8_t* const record) {
    if (!hasNul(record + rankproto::TABOO_NAME)) {
        return {400, {}, nullptr};
    }
    const std::string name = withoutBlanks(textField(record + rankproto::TABOO_NAME));
    bool refused = isNameAllowed(name.c_str()) == 0;
    for (const std::string& word : impl.options.refusedWords) {
        const std::string w = withoutBlanks(word);
        // Words that are empty once blanks go are skipped, since an empty string is found in every
        // name.
        refused = refused || (!w.empty() && name.find(w) != std::string::npos);
    }
    std::string body(rankproto::TABOO_REPLY_SIZE, '\0');
    // The reply's first uint32 is 0 for a refused name and 1 for an allowed one.
    ZqByteWriter::store<uint32_t>(reinterpret_cast<uint8_t*>(body.data()), refused ? 0u : 1u);
    return {200, body, nullptr};
}

// The compressed ranking stream of the entries as they stand, built once for all the downloads
// until the next entry (or the next second: the week's table moves with the clock).
std::shared_ptr<const std::vector<uint8_t>> rankingStream(RankServer::Impl& impl,
                                                          const unsigned reader) {
    // A cached stream is reused only when no batch has committed since it was built and the clock
    // is still in the same second.
    uint64_t generation = 0;
    const int64_t second = nowSeconds();
    {
        const std::lock_guard<std::mutex> hold(impl.imageMutex);
        if (impl.stream != nullptr && impl.streamGeneration == impl.generation &&
            impl.streamSecond == second) {
            return impl.stream;
        }
        // Read before the entries are: an entry counted after this makes the stream look
        // older than it is, never newer.
        generation = impl.generation;
    }
    // Built outside imageMutex, so other downloads are not held; two workers may build the same
    // stream at once.
    std::vector<uint8_t> image;
    // WRITER is the public answer() path and shares the writing connection, hence dbMutex; a
    // worker's reader is its own, and at() throws for an index out of range.
    if (reader == WRITER) {
        const std::lock_guard<std::mutex> hold(impl.dbMutex);
        image = imageFrom(impl.db);
    } else {
        image = imageFrom(impl.readers.at(reader));
    }
    auto stream = std::make_shared<const std::vector<uint8_t>>(RankServer::compress(image));
    const std::lock_guard<std::mutex> hold(impl.imageMutex);
    // Cached only when no commit happened meanwhile; otherwise this caller alone gets it.
    if (generation == impl.generation) {
        impl.stream = stream;
        impl.streamGeneration = generation;
        impl.streamSecond = second;
    }
    return stream;
}

} // namespace

std::string RankServer::refusal(const int status) {
    // Unlike framed(), no Content-Type and no fault applied.
    return "HTTP/1.1 " + statusText(status) + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

std::string RankServer::answer(const Request& request) {
    Fault fault;
    {
        // The fault is copied under m_mutex, so a setFault meanwhile does not change this answer.
        const std::lock_guard<std::mutex> hold(m_mutex);
        fault = m_fault;
    }
    std::shared_ptr<PendingEntry> pending;
    // WRITER selects the writing connection; -1 means no eventfd, so an entry is awaited on
    // committed below.
    std::string text = answer(request, fault, WRITER, -1, pending);
    if (pending == nullptr) {
        return text;
    }
    std::unique_lock<std::mutex> hold(m_impl->queueMutex);
    m_impl->committed.wait(hold, [&] { return pending->done; });
    // The writer's status and body go through the same fault framing as every other answer.
    return framed(pending->status, pending->body, fault);
}

std::string RankServer::answer(const Request& request, const Fault& fault, const unsigned reader,
                               const int wakeFd, std::shared_ptr<PendingEntry>& pending) {
    Reply reply;
    // The query string is ignored when matching paths.
    const std::string path = request.target.substr(0, request.target.find('?'));
    // The connection check answers GET with 200 and any other method with 405, both without a
    // body.
    if (path == rankproto::CHECK_PATH) {
        reply.status = request.method == "GET" ? 200 : 405;
    } else if (path != rankproto::API_PATH) {
        reply.status = 404;
    } else if (request.method != "POST") {
        reply.status = 405;
    } else {
        const auto* const body = reinterpret_cast<const uint8_t*>(request.body.data());
        const size_t size = request.body.size();
        const std::string command =
            size >= rankproto::HEADER_SIZE ? textField(body + rankproto::HEADER_COMMAND) : "";
        // Each command needs the right VERSION and CLIENT_CODE and also its exact body size;
        // anything else is 400.
        const bool headerOk = size >= rankproto::HEADER_SIZE &&
                              ZqByteReader::load<uint32_t>(body) == rankproto::VERSION &&
                              textField(body + rankproto::HEADER_CODE) == rankproto::CLIENT_CODE;
        if (!headerOk) {
            reply.status = 400;
        } else if (command == rankproto::COMMAND_ENTRY && size == rankproto::ENTRY_SIZE) {
            reply = entryRanking(*m_impl, body, wakeFd);
            if (reply.pending != nullptr) {
                // Empty text with pending set: the worker frames the answer once the writer
                // signals its eventfd.
                pending = std::move(reply.pending);
                return {};
            }
        } else if (command == rankproto::COMMAND_TABOO && size == rankproto::TABOO_SIZE) {
            reply = tabooCheck(*m_impl, body);
        } else if (command == rankproto::COMMAND_GET && size == rankproto::GET_SIZE) {
            std::vector<uint8_t> stream;
            // Filler bytes are (i × 31 + 7) mod 256: byte 0 is 7, byte 1 is 38, byte 9 is 30; it
            // is compressed like the real image.
            if (fault.imageSize != 0) {
                std::vector<uint8_t> image(fault.imageSize, 0);
                for (size_t i = 0; i < image.size(); ++i) {
                    image[i] = static_cast<uint8_t>(i * 31 + 7);
                }
                stream = compress(image);
            } else {
                // A copy of the shared stream, so the cut below never touches the cache.
                stream = *rankingStream(*m_impl, reader);
            }
            if (fault.brokenStream) {
                // Keeps the first half, e.g. a 1,000-byte stream sends 500 bytes.
                stream.resize(stream.size() / 2);
            }
            reply.body.assign(stream.begin(), stream.end());
        } else {
            reply.status = 400;
        }
    }
    return framed(reply.status, reply.body, fault);
}

std::string RankServer::framed(const int status, const std::string& body, const Fault& fault) {
    // Content-Length follows the body actually sent unless the fault drops it (Missing) or fixes
    // its value (Value).
    const std::string& sent = fault.replaceBody ? fault.body : body;
    // A fault's status replaces the computed one, entry answers included.
    std::string text = "HTTP/1.1 " + statusText(fault.status != 0 ? fault.status : status) +
                       "\r\nConnection: close\r\n";
    if (fault.length == Fault::Length::Right) {
        text += "Content-Length: " + std::to_string(sent.size()) + "\r\n";
    } else if (fault.length == Fault::Length::Value) {
        text += "Content-Length: " + std::to_string(fault.lengthValue) + "\r\n";
    }
    text += "Content-Type: application/octet-stream\r\n\r\n";
    return text + sent;
}

} // namespace rankserver
