/*
 * Keeps the bookkeeping as one in-memory block of 372 date slots by 241 int32 counters, where -1
 * means no data, and writes it to one data file. Every booking call first books the calendar
 * seconds since the last stamp as running time. It then reads the slot of the bookkeeping clock's
 * date, adds to it, and writes it back with counters 0..8 stamped with that time's broken-down
 * fields. A slot whose stamped year differs from the asked date's year reads as no data. Queries
 * walk back a day or an hour at a time and sum only counters at 0 or above.
 */
#include "dorvanex/core/opdata/CBookkeepings.h"

#include "dorvanex/core/opdata/CDataFileOps.h"
#include "dorvanex/core/opdata/DataFile.h"
#include "dorvanex/core/opdata/ErrorLog.h"
#include "zq/platform/os/calendar.h"
#include "zq/zq.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace bookkeeping;

namespace {

constexpr int64_t DAY = 86400;
constexpr int64_t HOUR = 3600;
constexpr int64_t FIRST_TIME = -43200;
constexpr int64_t LAST_TIME = 32535291599;
constexpr int64_t LAST_CLOCK_TARGET = 32535244799;
constexpr int32_t DAYS_OF_YEAR = 365;
constexpr const char16_t* LOAD_LOG = u"e:/SPORTS_OPTION/BOOKKEEPING_load_log.txt";
constexpr const char16_t* SAVE_LOG = u"e:/SPORTS_OPTION/BOOKKEEPING_save_log.txt";
constexpr const char16_t* SETC_LOG = u"e:/SPORTS_OPTION/BOOKKEEPING_setc_log.txt";
constexpr const char* WEEKDAYS[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

using Slot = std::vector<int32_t>;

// The counters of every slot, one block.
constexpr size_t BLOCK_COUNTERS = static_cast<size_t>(SLOTS) * COUNTERS;
using Block = std::unique_ptr<int32_t[]>;

// Every counter of every slot at -1 (no data), by one byte fill: far cheaper than a loop over
// 89,652 counters or a copy of a template.
void clearToNoData(int32_t* const block) {
    // Each 0xFF byte makes every four-byte counter all ones, which as an int32 is -1.
    std::memset(block, 0xFF, BLOCK_COUNTERS * sizeof(int32_t));
}

Block noDataBlock() {
    Block block = std::make_unique_for_overwrite<int32_t[]>(BLOCK_COUNTERS);
    clearToNoData(block.get());
    return block;
}

struct Store {
    // Set by the first load. A save that finds it false loads first, so the file's counts are not
    // overwritten by only what was booked since create.
    bool loaded = false;
    Block block = noDataBlock();
    // Counters written since the store was made, which a first load merges into what it reads.
    bool counted = false;
    // Nonzero after a load that took no copy. bookkeepingIsDirty then reports -1 until ClearAll,
    // ClearDirty or the next load.
    int32_t loadFailed = 0;
    // Damaged copies found by the last load, moved aside by the next save.
    bool moveAside = false;
    int64_t clockOffset = 0;
    // Kept on the calendar clock without the offset, so moving the bookkeeping clock neither adds
    // nor removes running time.
    int64_t runningStamp = 0;
    // The payload and the file of a save, kept so that each save reuses their memory.
    std::vector<uint8_t> payload;
    std::vector<uint8_t> file;
};

std::unique_ptr<Store> g_store;

int64_t now() {
    return zqp::calendarSeconds();
}

int64_t clockNow() {
    return now() + g_store->clockOffset;
}

// Caps only from above: 1,000,000,005 becomes 999,999,999, and negatives pass through unchanged.
int32_t cap(const int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, COUNTER_CAP));
}

// Adding to a counter: no data (below 0) becomes the amount.
void addTo(int32_t& counter, const int64_t n, const bool capped = true) {
    // A counter at -1 plus 5 gives 5, not 4; a counter at 3 plus 5 gives 8. Uncapped counters stop
    // at INT32_MAX instead of COUNTER_CAP.
    const int64_t sum = counter < 0 ? n : int64_t{counter} + n;
    counter = capped ? cap(sum) : static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// Appends a text line to a log on e:.
void appendLog(const char16_t* const path, const std::string& text) {
    CDataFileOps& ops = getDataFileOps();
    if (!ops.isDrivePresent(0) || !ops.makeFolder(DATA_FOLDER_E)) {
        return;
    }
    ops.append(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Local date and time texts of a moment.
void localTexts(const int64_t seconds, char* const date, char* const time) {
    zqp::CalendarTime t;
    if (!zqp::toLocalTime(seconds, t)) {
        t = {};
        t.weekDay = -1;
    }
    if (t.weekDay >= 0 && t.weekDay <= 6) {
        std::snprintf(date, 40, "%.4d-%.2d-%.2d(%s)", t.year + 1900, t.month + 1, t.day,
                      WEEKDAYS[t.weekDay]);
    } else {
        date[0] = 0;
    }
    std::snprintf(time, 40, "%.2d:%.2d:%.2d", t.hour, t.minute, t.second);
}

void setClockLog(const char* const message, const int32_t value, const int64_t time) {
    char date[40] = {};
    char clock[40] = {};
    localTexts(time + value, date, clock);
    char text[256] = {};
    std::snprintf(text, sizeof text, "%s %d %i\n\t%s %s\n", message, value,
                  static_cast<int32_t>(static_cast<uint32_t>(time)), date, clock);
    appendLog(SETC_LOG, text);
}

int32_t* slotAt(const int32_t slot) {
    return g_store->block.get() + static_cast<size_t>(slot) * COUNTERS;
}

// The counters of a date; last year's slot for the same date reads as no data. False (all
// -1) for a time outside the calendar.
bool readSlot(const int64_t time, Slot& out, int32_t* slotIndex = nullptr) {
    out.assign(COUNTERS, -1);
    int32_t fields[9] = {};
    const int32_t slot = slotOf(time);
    if (slotIndex != nullptr) {
        *slotIndex = slot;
    }
    if (slot < 0 || !breakDown(time, fields)) {
        return false;
    }
    const int32_t* const stored = slotAt(slot);
    // Counter 5 holds the year field stamped by writeSlot. A slot last written in another year, or
    // never written, therefore yields all -1.
    if (stored[5] == fields[5]) {
        out.assign(stored, stored + COUNTERS);
    }
    // True means the time is inside the calendar, not that the slot held data.
    return true;
}

void writeSlot(const int64_t time, const int32_t slot, Slot& counters) {
    int32_t fields[9] = {};
    // The nine time fields overwrite counters 0..8, giving the slot the year that readSlot
    // compares. Every caller got the slot from a successful readSlot of the same time, so
    // breakDown cannot fail here.
    breakDown(time, fields);
    std::copy(fields, fields + 9, counters.begin());
    std::copy(counters.begin(), counters.end(), slotAt(slot));
    g_store->counted = true;
}

// A clock outside the calendar books nothing, with a line in the set-clock log.
bool todaysSlot(const int64_t time, Slot& counters, int32_t& slot) {
    if (readSlot(time, counters, &slot)) {
        return true;
    }
    setClockLog("CBookkeepings out of the calendar's range", 0, time);
    return false;
}

void bookRunningTime() {
    // The stamp moves before any check. Seconds lost to a clock set back, or to a time outside the
    // calendar, are therefore never booked later.
    const int64_t current = now();
    const int64_t delta = current - g_store->runningStamp;
    g_store->runningStamp = current;
    // A clock set back books nothing.
    if (delta <= 0) {
        return;
    }
    const int64_t time = clockNow();
    Slot counters;
    int32_t slot = -1;
    if (todaysSlot(time, counters, slot)) {
        addTo(counters[RUNNING_TIME], delta, false);
        writeSlot(time, slot, counters);
    }
}

void addCoins(const int32_t coins) {
    const int64_t time = clockNow();
    setClockLog("CBookkeepings::AddCoin addcount", coins, time);
    Slot counters;
    int32_t slot = -1;
    int32_t fields[9] = {};
    if (!todaysSlot(time, counters, slot) || !breakDown(time, fields)) {
        return;
    }
    addTo(counters[DAY_COINS], coins);
    // The hour field picks one of 24 counters: hour 23 gives 217 + 23 = 240, the slot's last
    // counter.
    addTo(counters[HOUR_COINS + fields[2]], coins);
    writeSlot(time, slot, counters);
}

// The day coins of the seven days ending at a time, that day first.
std::string sevenDayLine(const int64_t time) {
    std::string line;
    Slot counters;
    for (int k = 0; k < 7; ++k) {
        readSlot(time - k * DAY, counters);
        line += std::to_string(counters[DAY_COINS]);
        line += k < 6 ? " " : "\n";
    }
    return line;
}

void encodeBlock(const int32_t* const block, std::vector<uint8_t>& out) {
    out.resize(BLOCK_COUNTERS * 4);
    for (size_t i = 0; i < BLOCK_COUNTERS; ++i) {
        ZqByteWriter::store(out.data() + i * 4, block[i]);
    }
}

// Counts booked before the first load are added into what the load found.
void mergeEarlierCounts(const int32_t* const earlier) {
    for (int32_t slot = 0; slot < SLOTS; ++slot) {
        const int32_t* const mine = earlier + static_cast<size_t>(slot) * COUNTERS;
        // Counters 5 and 3 hold the year and day stamps. Both at -1 means nothing was booked in
        // this slot before the load.
        if (mine[5] < 0 && mine[3] < 0) {
            continue;
        }
        int32_t* const loaded = slotAt(slot);
        // A loaded slot of another year, or with no data, is replaced whole by the earlier one.
        if (loaded[5] != mine[5]) {
            std::copy(mine, mine + COUNTERS, loaded);
            continue;
        }
        // Counters from 9 on add up, and a -1 on either side counts as nothing. Running time is
        // capped the way bookRunningTime caps it.
        for (int32_t i = 9; i < COUNTERS; ++i) {
            if (mine[i] >= 0) {
                addTo(loaded[i], mine[i], i != RUNNING_TIME);
            }
        }
        std::copy(mine, mine + 9, loaded);
    }
}

// Merges a four-counter group. The first two values add up under the cap, the third keeps the
// lower value and the fourth keeps the higher. A record whose first field is 0 or less adds
// nothing. An empty group simply takes the record's four values.
void mergeStatistic(int32_t* const slot, const int32_t* const record) {
    if (record[0] <= 0) {
        return;
    }
    if (slot[0] < 0) {
        std::copy(record, record + 4, slot);
        return;
    }
    slot[0] = cap(int64_t{slot[0]} + record[0]);
    slot[1] = cap(int64_t{slot[1]} + record[1]);
    slot[2] = std::min(slot[2], record[2]);
    slot[3] = std::max(slot[3], record[3]);
}

} // namespace

namespace bookkeeping {

// Fields, in order: second, minute, hour, day of month 1..31, month 0..11, year minus 1900,
// weekday with 0 for Sunday, day of year from 0, and a last field that is always 0.
bool breakDown(const int64_t seconds, int32_t fields[9]) {
    std::fill(fields, fields + 9, 0);
    if (seconds < FIRST_TIME || seconds > LAST_TIME) {
        return false;
    }
    // Floor division, so -1 second gives day -1 with a rest of 86,399, not day 0.
    const int64_t days = seconds >= 0 ? seconds / DAY : (seconds - DAY + 1) / DAY;
    const int64_t rest = seconds - days * DAY;
    // Civil date from a day count (1970-01-01 is day 0), in 400-year eras.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March, 0 for March up to 11 for February, so the leap day ends the
    // counted year. January and February then belong to the next year, hence the +1 below.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int32_t BEFORE[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    fields[0] = static_cast<int32_t>(rest % 60);
    fields[1] = static_cast<int32_t>(rest / 60 % 60);
    fields[2] = static_cast<int32_t>(rest / 3600);
    fields[3] = static_cast<int32_t>(day);
    fields[4] = static_cast<int32_t>(month - 1);
    fields[5] = static_cast<int32_t>(year - 1900);
    // Day 0 gives (0 + 11) % 7 = 4, Thursday. The lowest day in range, -1, gives 10 % 7 = 3.
    fields[6] = static_cast<int32_t>(((days % 7) + 11) % 7);
    // Example: the first of March in a leap year gives 59 + 1 - 1 + 1 = 60.
    fields[7] = BEFORE[month - 1] + static_cast<int32_t>(day) - 1 + (leap && month > 2 ? 1 : 0);
    fields[8] = 0;
    return true;
}

int32_t slotOf(const int64_t seconds) {
    int32_t fields[9] = {};
    if (!breakDown(seconds, fields)) {
        return -1;
    }
    // Every month gets 31 slots, whether or not it has 31 days. Month field 1 with day 29 gives 31
    // + 28 = 59, and the highest slot is 11 x 31 + 30 = 371.
    return fields[4] * 31 + fields[3] - 1;
}

} // namespace bookkeeping

int32_t bookkeepingCreate() {
    if (g_store != nullptr) {
        return 0;
    }
    g_store = std::make_unique<Store>();
    // Running time is booked from the moment the store is made.
    g_store->runningStamp = now();
    return 1;
}

void bookkeepingDestroy() {
    g_store.reset();
}

int64_t bookkeepingNow() {
    return g_store != nullptr ? clockNow() : now();
}

int32_t bookkeepingLoad() {
    if (g_store == nullptr) {
        return 0;
    }
    // These seconds are booked before the block is swapped, so on a first load they travel in the
    // earlier block into the merge. A later load clears the block and rereads the file, dropping
    // whatever was booked since.
    bookRunningTime();
    const bool first = !g_store->loaded;
    Block earlier;
    if (first && g_store->counted) {
        earlier = std::exchange(g_store->block, noDataBlock());
    } else {
        clearToNoData(g_store->block.get());
    }
    g_store->loadFailed = 0;
    g_store->loaded = true;
    // The load reads into the save's payload buffer, which each save fills anew: a load makes
    // no buffer of a whole file of its own.
    std::vector<uint8_t>& payload = g_store->payload;
    payload.resize(PAYLOAD_SIZE);
    const int32_t result = loadDataFile(FILE_NAME, payload.data(), PAYLOAD_SIZE);
    if (result == LOAD_TAKEN) {
        const ZqByteReader r(payload.data(), payload.size());
        int32_t* const counters = g_store->block.get();
        const size_t count = BLOCK_COUNTERS;
        for (size_t i = 0; i < count; ++i) {
            r.i32(i * 4, counters[i]);
        }
    } else {
        g_store->loadFailed = 1;
        // Only damaged copies are moved aside at the next save; a missing file is just written.
        g_store->moveAside = result == LOAD_DAMAGED;
    }
    if (earlier != nullptr) {
        mergeEarlierCounts(earlier.get());
    }
    appendLog(LOAD_LOG, sevenDayLine(clockNow()));
    return result == LOAD_TAKEN ? 1 : 0;
}

int32_t bookkeepingSave() {
    if (g_store == nullptr) {
        return 0;
    }
    if (!g_store->loaded) {
        bookkeepingLoad();
    }
    bookRunningTime();
    // Books zero coins, so today's slot carries a stamp and holds 0 instead of -1 in its day
    // counter and current hour counter before the block is written out.
    addCoins(0);
    const int64_t time = clockNow();
    CDataFileOps& ops = getDataFileOps();
    if (g_store->moveAside) {
        // The damaged copies stay beside the new file, named with the date and time.
        zqp::CalendarTime t;
        zqp::toLocalTime(now(), t);
        char suffix[40] = {};
        std::snprintf(suffix, sizeof suffix, "_%04d%02d%02d_%02d%02d%02d", t.year + 1900,
                      t.month + 1, t.day, t.hour, t.minute, t.second);
        // On each of drives 0 and 1, an existing copy is renamed to FILE_NAME plus
        // "_YYYYMMDD_hhmmss".
        for (int drive = 0; drive < 2; ++drive) {
            const std::u16string path = dataFilePath(drive, FILE_NAME);
            if (ops.exists(path)) {
                ops.rename(path, dataFilePath(drive, (std::string(FILE_NAME) + suffix).c_str()));
            }
        }
        g_store->moveAside = false;
    }
    int32_t fields[9] = {};
    breakDown(time, fields);
    // The file's stamp comes from the bookkeeping clock's time-zone-free fields, not from local
    // time.
    const zqp::CalendarTime stamp{fields[0], fields[1], fields[2], fields[3], fields[4],
                                  fields[5], fields[6], fields[7], fields[8]};
    encodeBlock(g_store->block.get(), g_store->payload);
    encodeDataFile(stamp, g_store->payload.data(), g_store->payload.size(), g_store->file);
    const int32_t result = saveDataFileBytes(FILE_NAME, g_store->file);
    appendLog(SAVE_LOG, sevenDayLine(time));
    // The save log is written before the result is checked. On failure the block stays in memory
    // and -1 is returned.
    if (result != 0) {
        writeErrorLog("The bookkeeping \"BOOKKEEPING\" could not be saved (result " +
                      std::to_string(result) + ").");
        return -1;
    }
    return 1;
}

int32_t bookkeepingAddCoin(const int32_t coins) {
    if (g_store == nullptr) {
        return 0;
    }
    bookRunningTime();
    addCoins(coins);
    return 1;
}

// Record layout as read here: 0 mode, 1 and 2 characters, 3 continues, 4..15 three four-field
// groups, 16..55 ten event groups, 56..75 and 76..95 pairs per event, 96..135 four grades per
// event. Returns 1 even when the clock is outside the calendar and nothing is booked.
int32_t bookkeepingAddPlayRecord(const int32_t* const record) {
    if (g_store == nullptr || record == nullptr) {
        return 0;
    }
    bookRunningTime();
    const int64_t time = clockNow();
    Slot s;
    int32_t slot = -1;
    if (!todaysSlot(time, s, slot)) {
        return 1;
    }
    const int32_t mode = record[0];
    // Grades and pairs count only in mode 0; for any other mode this loop runs zero times.
    for (int32_t e = 0; e < 10 && mode == 0; ++e) {
        for (int32_t g = 0; g < 4; ++g) {
            if (record[96 + 4 * e + g] > 0) {
                addTo(s[GRADES + 4 * e + g], record[96 + 4 * e + g]);
            }
        }
        for (int32_t k = 0; k < 2; ++k) {
            if (record[56 + 2 * e + k] > 0) {
                addTo(s[SECOND_FLAGS + 2 * e + k], record[56 + 2 * e + k]);
            }
            if (record[76 + 2 * e + k] > 0) {
                addTo(s[FIRST_FLAGS + 2 * e + k], record[76 + 2 * e + k]);
            }
        }
    }
    if (record[1] >= 0 && record[1] <= 9) {
        // Each character owns two counters: the even one for the first character and the odd one
        // for the second, which counts only in mode 1. Example: record[1] = 3 adds one to counter
        // 89 + 6 = 95.
        addTo(s[CHARACTER_PLAYS + 2 * record[1]], 1);
    }
    if (mode == 1 && record[2] >= 0 && record[2] <= 9) {
        addTo(s[CHARACTER_PLAYS + 2 * record[2] + 1], 1);
    }
    if (mode == 0 || mode == 1) {
        if (record[3] > 0) {
            addTo(s[CONTINUES + mode], record[3]);
        }
        for (int32_t e = 0; e < 10; ++e) {
            // Each event has eight counters, four per mode. Event 9 in mode 1 writes counters 111
            // + 72 + 4 = 187 to 190, just below MODE_TIMES.
            mergeStatistic(&s[EVENT_TIMES + 8 * e + 4 * mode], record + 16 + 4 * e);
        }
        mergeStatistic(&s[MODE_TIMES + 4 * mode], record + 4);
        mergeStatistic(&s[SESSION_TIMES + 4 * mode], record + 8);
        mergeStatistic(&s[TICKET_TIMES + 4 * mode], record + 12);
    }
    writeSlot(time, slot, s);
    return 1;
}

// Offset example: now 1,000, target 5,000 and 30 extra seconds give an offset of 4,030, so the
// clock reads 5,030 right after the call. Returns 0 on success, unlike the 1 of the booking calls.
int32_t bookkeepingSetClock(const int64_t targetTime, const int64_t extraSeconds) {
    if (g_store == nullptr) {
        return 0;
    }
    if (targetTime < 0 || targetTime >= LAST_CLOCK_TARGET) {
        setClockLog("CBookkeepings::SetClock failed.", 0, targetTime);
        return -1;
    }
    setClockLog("CBookkeepings::SetClock success.", 0, targetTime);
    const int64_t current = now();
    g_store->clockOffset = targetTime + extraSeconds - current;
    setClockLog("\t now_time", 1, current);
    setClockLog("\t dis_time", 2, g_store->clockOffset);
    return 0;
}

int32_t bookkeepingSetOperatorClock(const int64_t offsetMs) {
    const int64_t current = std::clamp<int64_t>(now(), 0, LAST_CLOCK_TARGET - 1);
    // The low 32 bits are read as signed and divided toward zero: -1,500 ms gives -1 second.
    const int32_t extra = static_cast<int32_t>(static_cast<uint32_t>(offsetMs)) / 1000;
    return bookkeepingSetClock(current, extra);
}

int32_t bookkeepingClearAll() {
    if (g_store == nullptr) {
        return 0;
    }
    bookRunningTime();
    // The running time just booked is cleared along with the rest. Nothing is saved here, and the
    // loaded flag stays as it was.
    clearToNoData(g_store->block.get());
    g_store->loadFailed = 0;
    return 1;
}

int32_t bookkeepingIsDirty() {
    return g_store != nullptr && g_store->loadFailed != 0 ? -1 : 0;
}

void bookkeepingClearDirty() {
    if (g_store != nullptr) {
        g_store->loadFailed = 0;
    }
}

// out takes 7 x 241 counters, today first, with day k at out + k x 241. Days out of range or from
// another year come back all -1.
int32_t bookkeepingGetLast7DayRecords(int32_t* const out) {
    if (g_store == nullptr) {
        return 0;
    }
    bookRunningTime();
    const int64_t time = clockNow();
    Slot s;
    for (int k = 0; k < 7; ++k) {
        readSlot(time - k * DAY, s);
        std::copy(s.begin(), s.end(), out + k * COUNTERS);
    }
    return 1;
}

int32_t bookkeepingGetCoinDataOfLast7Days(int32_t* const out) {
    if (g_store == nullptr) {
        return 0;
    }
    bookRunningTime();
    const int64_t time = clockNow();
    // Layout: [0] today's coins, [1] the integer average and [2] the sum over the days among the
    // last seven before today that have data, [3..9] those days one to seven back; -1 where there
    // is no data. Days of 10 and 21 coins with five empty days give sum 31 and average 15.
    std::fill(out, out + 10, -1);
    Slot s;
    readSlot(time, s);
    out[0] = s[DAY_COINS] >= 0 ? cap(s[DAY_COINS]) : -1;
    int64_t sum = 0;
    int32_t days = 0;
    for (int k = 1; k <= 7; ++k) {
        readSlot(time - k * DAY, s);
        if (s[DAY_COINS] >= 0) {
            out[2 + k] = cap(s[DAY_COINS]);
            sum += s[DAY_COINS];
            ++days;
        }
    }
    if (days > 0) {
        out[2] = cap(sum);
        out[1] = cap(sum / days);
    }
    return 1;
}

// Sums each weekday over 365 days, today included. (weekday + 6) % 7 puts Monday at 0 and Sunday
// at 6, and a weekday with no data stays -1.
int32_t bookkeepingGetCoinDataOfEachDay(int32_t* const out) {
    if (g_store == nullptr) {
        return 0;
    }
    const int64_t time = clockNow();
    int64_t sums[7] = {-1, -1, -1, -1, -1, -1, -1};
    Slot s;
    int32_t fields[9] = {};
    for (int k = 0; k < DAYS_OF_YEAR; ++k) {
        const int64_t day = time - k * DAY;
        if (readSlot(day, s) && s[DAY_COINS] >= 0 && breakDown(day, fields)) {
            int64_t& sum = sums[(fields[6] + 6) % 7];
            sum = (sum < 0 ? 0 : sum) + s[DAY_COINS];
        }
    }
    for (int i = 0; i < 7; ++i) {
        out[i] = sums[i] < 0 ? -1 : cap(sums[i]);
    }
    return 1;
}

int32_t bookkeepingGetCoinDataOfEachHour(int32_t* const out) {
    if (g_store == nullptr) {
        return 0;
    }
    const int64_t time = clockNow();
    int64_t sums[24];
    std::fill(sums, sums + 24, -1);
    Slot s;
    // Consecutive hours share a date: its slot is read once, at the first hour and whenever the
    // walk back in time passes midnight (the calendar has no time zone, so a day has 24 hours).
    bool dated = false;
    bool readable = false;
    for (int k = 0; k < DAYS_OF_YEAR * 24; ++k) {
        const int64_t hour = time - k * HOUR;
        if (hour < FIRST_TIME || hour > LAST_TIME) {
            continue;
        }
        const int32_t ofDay = static_cast<int32_t>((hour % DAY + DAY) % DAY / HOUR);
        // Walking back an hour at a time, 23 is the first hour met of each earlier date, so that
        // date's slot is read there.
        if (!dated || ofDay == 23) {
            dated = true;
            readable = readSlot(hour, s);
        }
        if (readable && s[HOUR_COINS + ofDay] >= 0) {
            int64_t& sum = sums[ofDay];
            sum = (sum < 0 ? 0 : sum) + s[HOUR_COINS + ofDay];
        }
    }
    for (int i = 0; i < 24; ++i) {
        out[i] = sums[i] < 0 ? -1 : cap(sums[i]);
    }
    return 1;
}

int32_t bookkeepingGetCoinDataOfLast52Weeks(int32_t* const out) {
    if (g_store == nullptr) {
        return 0;
    }
    const int64_t time = clockNow();
    int32_t fields[9] = {};
    breakDown(time, fields);
    // Weekday 0 is Sunday, so start is the last Sunday strictly before today: a Wednesday (3)
    // steps back 3 days, a Sunday a full 7. Each week then runs from its Sunday back to its
    // Monday, and the current week is left out.
    const int64_t start = time - (fields[6] == 0 ? 7 : fields[6]) * DAY;
    Slot s;
    for (int week = 0; week < 52; ++week) {
        int64_t sum = -1;
        for (int d = 0; d < 7; ++d) {
            if (readSlot(start - (7 * week + d) * DAY, s) && s[DAY_COINS] >= 0) {
                sum = (sum < 0 ? 0 : sum) + s[DAY_COINS];
            }
        }
        out[week] = sum < 0 ? -1 : cap(sum);
    }
    return 1;
}

// Fills out with: [0..7] the local clock text and [8..15] the local date text of the bookkeeping
// clock. Then come 365-day sums: grades [16..55], the flag pairs [56..95], each event's first
// mode-0 and mode-1 counter [96..115], and character plays [116..135]. A sum is -1 where no day
// had data.
int32_t bookkeepingGetGameTimesStatistic(int32_t* const out) {
    if (g_store == nullptr) {
        return 0;
    }
    const int64_t time = clockNow();
    std::fill(out, out + STATISTIC_COUNTERS, -1);
    char date[40] = {};
    char clock[40] = {};
    localTexts(time, date, clock);
    // Each text zero-filled into its 32-byte field, stored as eight little-endian words.
    uint8_t texts[64] = {};
    std::memcpy(texts, clock, std::min<size_t>(std::strlen(clock), 32));
    std::memcpy(texts + 32, date, std::min<size_t>(std::strlen(date), 32));
    const ZqByteReader r(texts, sizeof texts);
    for (int i = 0; i < 16; ++i) {
        r.i32(static_cast<uint64_t>(i) * 4, out[i]);
    }
    int64_t sums[STATISTIC_COUNTERS];
    std::fill(sums, sums + STATISTIC_COUNTERS, -1);
    // A sum stays -1 until a value of 0 or more arrives; counters at -1 are skipped.
    const auto add = [&sums](const int32_t at, const int32_t value) {
        if (value >= 0) {
            sums[at] = (sums[at] < 0 ? 0 : sums[at]) + value;
        }
    };
    Slot s;
    for (int k = 0; k < DAYS_OF_YEAR; ++k) {
        if (!readSlot(time - k * DAY, s)) {
            continue;
        }
        for (int i = 0; i < 40; ++i) {
            add(16 + i, s[GRADES + i]);
        }
        for (int i = 0; i < 20; ++i) {
            add(56 + i, s[SECOND_FLAGS + i]);
            add(76 + i, s[FIRST_FLAGS + i]);
            add(116 + i, s[CHARACTER_PLAYS + i]);
        }
        for (int e = 0; e < 10; ++e) {
            for (int m = 0; m < 2; ++m) {
                add(96 + 2 * e + m, s[EVENT_TIMES + 8 * e + 4 * m]);
            }
        }
    }
    for (int i = 16; i < STATISTIC_COUNTERS; ++i) {
        out[i] = sums[i] < 0 ? -1 : cap(sums[i]);
    }
    return 1;
}
