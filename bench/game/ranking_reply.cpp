// One downloaded ranking reply handled as the ranking task does (compare with the last reply,
// inflate in 65,536-byte steps, copy to the download target, publish), then the upload's
// prediction of ten entries into 30 published tables and the 30 board reads, set against a
// peer doing the same work plainly: the reply compared with the last one (memcmp), zlib's
// uncompress of the same stream straight into place, one 72,040-byte copy to publish it, per
// event and table kind an insertion (the block found by its game number, std::upper_bound over
// the table's scores, one memmove, the entry written) and the 30 board reads of ten rows. The
// published tables of both are checked equal before anything is timed. The closing line gives
// ours as a multiple of the peer (goal: at most 1.25).
#include "dorvanex/app/CGameStatics.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/RankingProtocol.h"
#include "dorvanex/screens/RankingTransport.h"
#include "dorvanex/screens/SPInternetRankingTask.h"

#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A full image as a busy server sends it: every table holds 100 entries, best first.
std::vector<uint8_t> makeImage(const int32_t seed) {
    std::vector<uint8_t> image(rankproto::IMAGE_SIZE, 0);
    const char* const names[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT"};
    for (uint32_t b = 0; b < rankproto::GAMES; ++b) {
        const int32_t gameId = static_cast<int32_t>(b + 1);
        ZqByteWriter::store<uint32_t>(image.data() + b * rankproto::BLOCK_SIZE,
                                      static_cast<uint32_t>(gameId));
        for (uint32_t kind = 0; kind < rankproto::TABLE_KINDS; ++kind) {
            for (int32_t i = 0; i < static_cast<int32_t>(rankproto::TABLE_ROWS); ++i) {
                rankproto::NetRankingEntry e{};
                std::strcpy(e.name, names[(i + seed) % 6]);
                const int32_t step = 1000 + i * 7 + static_cast<int32_t>(kind) + seed;
                e.score100 = rankproto::isAscendingGame(gameId) ? step : 100000 - step;
                e.country = 1 + i % 10;
                rankproto::writeNetEntry(image.data() + rankproto::tableOffset(b, kind) +
                                             static_cast<size_t>(i) * rankproto::NET_ENTRY_SIZE,
                                         e);
            }
        }
    }
    return image;
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& image) {
    uLongf size = compressBound(static_cast<uLong>(image.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, image.data(), static_cast<uLong>(image.size()), 9);
    out.resize(size);
    return out;
}

struct Fixture {
    std::vector<uint8_t> streams[2] = {deflate(makeImage(0)), deflate(makeImage(1))};
    RankingEntry entries[RANKING_EVENTS] = {};
    Fixture() {
        for (uint32_t e = 0; e < RANKING_EVENTS; ++e) {
            std::strcpy(entries[e].name, "PLAYER");
            entries[e].character = static_cast<int32_t>(e);
            entries[e].score = 12.34f + static_cast<float>(e);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void ours(benchmark::State& state) {
    Fixture& f = fixture();
    SPInternetRankingTask task;
    RankingTransport t;
    for (RankingTransport::ByteBuffer& b : t.raw) {
        b.data.assign(rankproto::IMAGE_SIZE, 0);
    }
    std::vector<uint8_t> download(rankproto::IMAGE_SIZE);
    t.downloadTarget = download.data();
    int32_t ranks[RANKING_UPLOAD_RANKS] = {};
    RankingEntry board[RANKING_BOARD_ROWS] = {};
    uint32_t which = 0;
    for (auto _ : state) {
        // The transfer has put the next (different) reply into the current raw buffer.
        const std::vector<uint8_t>& s = f.streams[which ^= 1u];
        std::memcpy(t.raw[t.current].data.data(), s.data(), s.size());
        RankingReply reply;
        reply.ok = true;
        reply.hasStatus = true;
        reply.status = 200;
        reply.hasLength = true;
        reply.contentLength = static_cast<uint32_t>(s.size());
        reply.received = reply.contentLength;
        uint32_t err = 0;
        uint32_t status = 0;
        if (handleRankingReply(t, RankingTransport::GET, reply, &err, &status) != 200 ||
            !takeRankingChanged(t, true)) {
            state.SkipWithError("reply refused");
            break;
        }
        task.publishImage(download.data());
        task.requestUpload(f.entries, ranks);
        for (uint32_t e = 0; e < RANKING_EVENTS; ++e) {
            for (uint32_t kind = 0; kind < rankproto::TABLE_KINDS; ++kind) {
                task.getNetRankingTable(kind, board, e);
                benchmark::DoNotOptimize(board);
            }
        }
    }
}

// The peer's state: the last reply, the inflated and the published image.
struct Plain {
    std::vector<uint8_t> last;
    std::vector<uint8_t> image = std::vector<uint8_t>(rankproto::IMAGE_SIZE);
    std::vector<uint8_t> published = std::vector<uint8_t>(rankproto::IMAGE_SIZE);
};

// One entry into a full, sorted table of 100 rows: its place after the equal scores, the rows
// from there down by one (the last falls off). Every table of the fixture is full.
void plainInsert(uint8_t* const table, const bool ascending, const rankproto::NetRankingEntry& e) {
    using namespace rankproto;
    const auto score = [table](const uint32_t i) {
        int32_t v = 0;
        std::memcpy(&v, table + i * NET_ENTRY_SIZE + NET_ENTRY_SCORE, sizeof v);
        return v;
    };
    uint32_t lo = 0;
    uint32_t count = TABLE_ROWS;
    // upper_bound over the row numbers: the first row the new score beats.
    while (count > 0) {
        const uint32_t half = count / 2;
        const int32_t s = score(lo + half);
        if (ascending ? s <= e.score100 : s >= e.score100) {
            lo += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    if (lo >= TABLE_ROWS) {
        return;
    }
    std::memmove(table + (lo + 1) * NET_ENTRY_SIZE, table + lo * NET_ENTRY_SIZE,
                 (TABLE_ROWS - 1 - lo) * NET_ENTRY_SIZE);
    writeNetEntry(table + lo * NET_ENTRY_SIZE, e);
}

// One reply handled by the peer; false when the stream did not inflate.
bool plainReply(Plain& p, const std::vector<uint8_t>& stream, const RankingEntry* const entries,
                RankingEntry* const board) {
    using namespace rankproto;
    const bool changed = p.last.size() != stream.size() ||
                         std::memcmp(p.last.data(), stream.data(), stream.size()) != 0;
    if (!changed) {
        return true;
    }
    p.last = stream;
    uLongf size = static_cast<uLongf>(p.image.size());
    if (uncompress(p.image.data(), &size, stream.data(), static_cast<uLong>(stream.size())) !=
        Z_OK) {
        return false;
    }
    std::memcpy(p.published.data(), p.image.data(), p.image.size());
    const auto block = [&p](const int32_t gameId) {
        for (uint32_t b = 0; b < GAMES; ++b) {
            uint32_t id = 0;
            std::memcpy(&id, p.published.data() + b * BLOCK_SIZE, sizeof id);
            if (id == static_cast<uint32_t>(gameId)) {
                return b;
            }
        }
        return GAMES;
    };
    for (uint32_t event = 0; event < RANKING_EVENTS; ++event) {
        const int32_t gameId = eventToGameId(static_cast<int32_t>(event));
        const uint32_t b = block(gameId);
        if (b == GAMES) {
            continue;
        }
        NetRankingEntry e{};
        std::memcpy(e.name, entries[event].name, strnlen(entries[event].name, TEXT_SIZE - 1));
        e.score100 = toScore100(entries[event].score);
        e.country = characterToCountryCode(entries[event].character);
        for (uint32_t kind = 0; kind < TABLE_KINDS; ++kind) {
            plainInsert(p.published.data() + tableOffset(b, kind), isAscendingGame(gameId), e);
        }
    }
    for (uint32_t event = 0; event < RANKING_EVENTS; ++event) {
        const uint32_t b = block(eventToGameId(static_cast<int32_t>(event)));
        for (uint32_t kind = 0; kind < TABLE_KINDS && b < GAMES; ++kind) {
            const uint8_t* const table = p.published.data() + tableOffset(b, kind);
            for (uint32_t i = 0; i < RANKING_BOARD_ROWS; ++i) {
                const NetRankingEntry e = readNetEntry(table + i * NET_ENTRY_SIZE);
                RankingEntry& r = board[i];
                r = RankingEntry{};
                std::memcpy(r.name, e.name, strnlen(e.name, RANKING_NAME_KEPT - 1));
                r.score = static_cast<float>(e.score100 / 100.0);
                r.character = countryCodeToCharacter(e.country);
            }
            benchmark::DoNotOptimize(board);
        }
    }
    return true;
}

void plain(benchmark::State& state) {
    Fixture& f = fixture();
    Plain p;
    RankingEntry board[RANKING_BOARD_ROWS] = {};
    uint32_t which = 0;
    for (auto _ : state) {
        if (!plainReply(p, f.streams[which ^= 1u], f.entries, board)) {
            state.SkipWithError("uncompress failed");
            break;
        }
    }
}

// Both sides' published tables after one reply with the same entries.
bool samePublished() {
    Fixture& f = fixture();
    SPInternetRankingTask task;
    RankingTransport t;
    for (RankingTransport::ByteBuffer& b : t.raw) {
        b.data.assign(rankproto::IMAGE_SIZE, 0);
    }
    std::vector<uint8_t> download(rankproto::IMAGE_SIZE);
    t.downloadTarget = download.data();
    const std::vector<uint8_t>& s = f.streams[1];
    std::memcpy(t.raw[t.current].data.data(), s.data(), s.size());
    RankingReply reply;
    reply.ok = true;
    reply.hasStatus = true;
    reply.status = 200;
    reply.hasLength = true;
    reply.contentLength = static_cast<uint32_t>(s.size());
    reply.received = reply.contentLength;
    uint32_t err = 0;
    uint32_t status = 0;
    if (handleRankingReply(t, RankingTransport::GET, reply, &err, &status) != 200 ||
        !takeRankingChanged(t, true)) {
        return false;
    }
    task.publishImage(download.data());
    int32_t ranks[RANKING_UPLOAD_RANKS] = {};
    task.requestUpload(f.entries, ranks);
    Plain p;
    RankingEntry board[RANKING_BOARD_ROWS] = {};
    const uint8_t* const ours = task.getPublishedImage();
    return plainReply(p, s, f.entries, board) && ours != nullptr &&
           std::memcmp(ours, p.published.data(), rankproto::IMAGE_SIZE) == 0;
}

} // namespace

int main(int argc, char** argv) {
    // The play state is one of the game's static objects, made as the program's main makes them.
    const CGameStatics statics;
    if (!samePublished()) {
        std::fprintf(stderr, "the task's and the peer's published tables differ\n");
        return 1;
    }
    benchmark::RegisterBenchmark("ranking/reply+predict+read", ours)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ranking/plain", plain)->Unit(benchmark::kMicrosecond);
    zqbench::MedianReporter reporter(false);
    if (!zqbench::runRepeated(argc, argv, reporter)) {
        return 1;
    }
    const double a = reporter.time("ranking/reply+predict+read");
    const double b = reporter.time("ranking/plain");
    std::printf("\nreply, prediction and reads %.1f us; plain peer %.1f us\n", a, b);
    zqbench::printFigure("ranking reply / plain insertion peer", b > 0 ? a / b : 0,
                         zqbench::Goal::AT_MOST, 1.25);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
