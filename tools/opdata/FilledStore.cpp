/*
 * Builds a busy week of operator data as payload bytes. fillBookkeeping drives the live
 * bookkeeping store hour by hour through its own calls, and playRecord makes each play's record
 * from a running play number. filledBookkeepingPayload runs that fill against an in-memory disk,
 * saves, and decodes the written file back into its payload. filledRankingPayload resets each
 * event's ranking table, marks three entries played and encodes all the tables. Nothing depends on
 * the wall clock, so the same `now` gives the same bytes.
 */
#include "tools/opdata/FilledStore.h"

#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CDataFileOps.h"
#include "dorvanex/core/opdata/CMemoryDataFileOps.h"
#include "dorvanex/core/opdata/CPlayRecorder.h"
#include "dorvanex/core/opdata/DataFile.h"
#include "dorvanex/core/opdata/DataFileFormat.h"
#include "dorvanex/play/RankingStore.h"

#include <cstring>
#include <iterator>

namespace opdata_fill {

namespace {

constexpr int64_t DAY = 86400;
constexpr int64_t HOUR = 3600;
// Hours OPEN_HOUR up to but not including CLOSE_HOUR are filled, so 8 through 22.
constexpr int32_t OPEN_HOUR = 8;
constexpr int32_t CLOSE_HOUR = 23;
constexpr int32_t WEEK_DAYS = 7;

using namespace play_record;

// A statistic of one: count 1, its total, shortest and longest all `seconds`.
void setTime(std::vector<int32_t>& r, const int32_t at, const int32_t seconds) {
    r[static_cast<size_t>(at)] = 1;
    r[static_cast<size_t>(at) + 1] = seconds;
    r[static_cast<size_t>(at) + 2] = seconds;
    r[static_cast<size_t>(at) + 3] = seconds;
}

// Play n of the week in a mode (0 single, 1 battle): the athletes and the events played follow
// n, so that every event and athlete comes up with varied times, continues and places.
std::vector<int32_t> playRecord(const int32_t n, const int32_t mode) {
    // Fields not set below stay 0.
    std::vector<int32_t> r(bookkeeping::RECORD_FIELDS, 0);
    r[MODE] = mode;
    r[CHARACTER_1] = n % 10;
    r[CHARACTER_2] = mode == 1 ? (n + 3) % 10 : -1;
    r[CONTINUES] = mode == 0 ? n % 3 : 0;
    // This gives 3 to 10 events, each at a different index (n+i)%10. For n=5 there are 8 events: 5
    // to 9, then 0, 1 and 2.
    const int32_t events = 3 + n % 8;
    int32_t total = 0;
    for (int32_t i = 0; i < events; ++i) {
        const int32_t e = (n + i) % 10;
        // Times run from 40 to 99 seconds; for n=5 and i=0 the time is 40+35=75.
        const int32_t seconds = 40 + (n * 7 + i * 13) % 60;
        total += seconds;
        setTime(r, EVENT_TIMES + 4 * e, seconds);
        if (mode == 0) {
            const bool success = (n + i) % 3 != 0;
            // Slot 0 of an event's pair counts a success, slot 1 a failure.
            r[static_cast<size_t>(FIRST_FLAGS + 2 * e + (success ? 0 : 1))] = 1;
            r[static_cast<size_t>(SECOND_FLAGS + 2 * e + (success ? 0 : 1))] = 1;
            r[static_cast<size_t>(GRADES + 4 * e + (n + 2 * i) % 4)] = 1;
        }
    }
    // The time a session takes runs longest, mode time next, game time shortest, each derived from
    // the summed event times.
    setTime(r, MODE_TIME, total + 60);
    setTime(r, SESSION_TIME, total + 90);
    setTime(r, GAME_TIME, total + 30);
    return r;
}

// The store's calls on an in-memory disk, restoring the disk layer afterwards.
class MemoryDisk {
public:
    // The memory disk is installed for exactly this object's lifetime; the store's saves land in
    // m_disk.
    MemoryDisk() { setDataFileOps(&m_disk); }
    ~MemoryDisk() { setDataFileOps(nullptr); }
    MemoryDisk(const MemoryDisk&) = delete;
    MemoryDisk& operator=(const MemoryDisk&) = delete;
    std::vector<uint8_t> file(const char* name) const { return m_disk.file(dataFilePath(0, name)); }

private:
    CMemoryDataFileOps m_disk;
};

} // namespace

void fillBookkeeping(const int64_t now, const int32_t days) {
    // Today's midnight on the epoch-aligned day. Days run oldest first, so records arrive in time
    // order.
    const int64_t today = now - now % DAY;
    int32_t plays = 0;
    for (int64_t d = days - 1; d >= 0; --d) {
        for (int32_t h = OPEN_HOUR; h < CLOSE_HOUR; ++h) {
            const int64_t at = today - d * DAY + h * HOUR;
            // Only today can reach past `now`; its later hours are skipped.
            if (at > now) {
                break;
            }
            bookkeepingSetClock(at, 0);
            // Busier evenings and weekends, quieter mornings.
            const int32_t coins = 1 + (h - OPEN_HOUR) / 3 + static_cast<int32_t>(d % 3);
            bookkeepingAddCoin(coins);
            // Every hour sees plays of both modes.
            for (int32_t p = 0; p < coins / 2 + 2; ++p) {
                bookkeepingAddPlayRecord(playRecord(plays++, p == 1 ? 1 : 0).data());
            }
        }
    }
    bookkeepingSetClock(now, 0);
}

std::vector<uint8_t> filledBookkeepingPayload(const int64_t now) {
    // Creation reports 0 when a store already exists; that store is left untouched.
    if (bookkeepingCreate() == 0) {
        return {};
    }
    std::vector<uint8_t> payload;
    {
        // The disk must still be alive when the file is read below; leaving this block restores
        // the disk layer before the store is destroyed.
        const MemoryDisk disk;
        bookkeepingLoad();
        bookkeepingClearAll();
        fillBookkeeping(now, WEEK_DAYS);
        bookkeepingSave();
        const std::vector<uint8_t> file = disk.file(bookkeeping::FILE_NAME);
        payload.resize(bookkeeping::PAYLOAD_SIZE);
        // A failed decode yields an empty payload, which the caller reports as an error.
        if (!decodeDataFile(file.data(), file.size(), payload.data(), payload.size()).valid) {
            payload.clear();
        }
    }
    bookkeepingDestroy();
    return payload;
}

std::vector<uint8_t> filledRankingPayload() {
    static constexpr const char* NAMES[] = {"ACE", "RIO", "KEN"};
    static constexpr uint32_t PLACES[] = {0, 3, 8};
    std::vector<RankingEntry> tables(size_t{RANKING_EVENTS} * RANKING_TABLE_SIZE);
    for (uint32_t e = 0; e < RANKING_EVENTS; ++e) {
        RankingEntry* const table = &tables[size_t{e} * RANKING_TABLE_SIZE];
        resetRankingTable(table, e);
        for (size_t i = 0; i < std::size(PLACES); ++i) {
            // These indexes are places 1, 4 and 9.
            RankingEntry& entry = table[PLACES[i]];
            std::memset(entry.name, 0, sizeof entry.name);
            std::memcpy(entry.name, NAMES[i], std::strlen(NAMES[i]));
            // For e=2 and i=1 the character is 5.
            entry.character = static_cast<int32_t>((e + i * 3) % 10);
            entry.played = 1;
        }
    }
    std::vector<uint8_t> payload(RANKING_PAYLOAD_SIZE);
    encodeRankingTables(tables.data(), payload.data());
    return payload;
}

} // namespace opdata_fill
