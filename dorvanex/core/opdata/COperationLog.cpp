/*
 * Writes the daily operation log to up to two drive copies. open makes each file (folder first),
 * then writes the header block and a numbered "Log Start" row. addRecord queues records,
 * formatRecord turns them into CSV rows, and writeRows writes the rows in chunks; close ends the
 * files with "Log End". Every text goes through writeText, which converts it to UTF-8 with CR LF
 * line ends and appends the same bytes to each open path. The row id counts marker rows and record
 * rows alike from 1 per open, and m_dateKey ties both the change of day and the once-per-day fault
 * report to the local date.
 */
#include "dorvanex/core/opdata/COperationLog.h"

#include "dorvanex/core/opdata/CDataFileOps.h"
#include "dorvanex/core/opdata/ErrorLog.h"
#include "zq/platform/os/calendar.h"
#include "zq/zq.h"

#include <cmath>
#include <string>

namespace {

// Starts with a line feed, so that when a file of the same day is appended to, the new block is
// set off from the rows already there; it is written without a row id.
constexpr const char16_t* HEADER =
    u"\nRow ID,Date,Time,Event Type,Player Name,Mode,Country,Game,Result,Rank\n";
constexpr const char16_t* MARKER_FORMAT = u"%d,%04d-%02d-%02d,%02d:%02d:%02d:%03d,%s\n";
constexpr const char16_t* LOG_START = u"Log Start";
constexpr const char16_t* LOG_END = u"Log End\n";

// Indexed by RECORD_TYPE, so the order must match the enum, GAME_START 0 to GAME_END 5.
constexpr const char16_t* TYPE_TEXTS[] = {u"Game Start",    u"Game Continue", u"Select Mode",
                                          u"Select Player", u"Select Game",   u"Game End"};
constexpr const char16_t* MODE_TEXTS[] = {u"Single", u"VS"};
constexpr const char16_t* COUNTRY_TEXTS[] = {u"China",   u"Japan",  u"Korean",  u"Jamaica",
                                             u"Kenya",   u"USA",    u"Russian", u"French",
                                             u"English", u"Italian"};
constexpr const char16_t* GAME_TEXTS[] = {u"100M",  u"110M",  u"Jump",    u"Javelin",  u"Boxing",
                                          u"Shoot", u"Vault", u"Lifting", u"PingPang", u"Fencing"};

// The text of a value used as a table index (truncated); an empty text outside the table.
template <size_t N> const char16_t* textOf(const char16_t* const (&table)[N], const float value) {
    // The negated test also turns NaN away, since every comparison with NaN is false; for N = 10,
    // 3.7 gives entry 3 and 10.0 gives the empty text.
    if (!(value >= 0.0f) || value >= static_cast<float>(N)) {
        return u"";
    }
    return table[static_cast<size_t>(value)];
}

// A value printed as an integer: truncated, held to the 32-bit range, NaN as 0.
int32_t toInt(const float value) {
    // Checked before the cast, which is undefined for NaN and for floats outside the int32 range.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

// Overwritten by each makeTodayPaths call; the Paths it returns point into these buffers, and open
// copies them into m_paths, so a later call does not change files already open.
char16_t g_todayPaths[2][COperationLog::PATH_SIZE] = {};

// The part before the last backslash, or before the last slash when there is none: "e:/a\b.csv"
// gives "e:/a"; a bare file name gives an empty folder, which open does not try to make.
std::u16string folderOf(const char16_t* const path) {
    const std::u16string text(path);
    size_t cut = text.rfind(u'\\');
    if (cut == std::u16string::npos) {
        cut = text.rfind(u'/');
    }
    return cut == std::u16string::npos ? std::u16string() : text.substr(0, cut);
}

std::string toUtf8(const std::u16string& text) {
    ZqStringMb utf8;
    zqChar2Utf8(text.c_str(), static_cast<int>(text.size()), utf8);
    return utf8;
}

} // namespace

COperationLog::COperationLog(const Paths paths, const bool append) {
    // clear comes first so that the name, mode and queue start empty; this first open finds no
    // path set, so its close writes no "Log End".
    clear();
    open(paths, append);
}

COperationLog::~COperationLog() {
    quit();
}

COperationLog::Stamp COperationLog::now() {
    const int64_t ms = zqp::calendarMilliseconds();
    // ms - 999 makes the division round down for times before the epoch: -1 ms gives second -1 and
    // 999 milliseconds, where plain division would give 0 and -1. The calendar fields count years
    // from 1900 and months from 0, hence the two additions below.
    const int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    zqp::CalendarTime local;
    zqp::toLocalTime(seconds, local);
    Stamp stamp;
    stamp.year = local.year + 1900;
    stamp.month = local.month + 1;
    stamp.day = local.day;
    stamp.hour = local.hour;
    stamp.minute = local.minute;
    stamp.second = local.second;
    stamp.milliseconds = static_cast<int32_t>(ms - seconds * 1000);
    return stamp;
}

uint32_t COperationLog::dateKey(const Stamp& time) {
    // Year in the high 16 bits, month and day in one byte each; the fields cannot overlap, so two
    // stamps share a key only on the same local date.
    return (static_cast<uint32_t>(time.year) << 16) | (static_cast<uint32_t>(time.month) << 8) |
           static_cast<uint32_t>(time.day);
}

COperationLog::Paths COperationLog::makeTodayPaths() {
    const Stamp today = now();
    zqSprintf(g_todayPaths[0], PATH_SIZE, u"e:/SPORTS_OPTION\\log\\%04d\\%02d\\%02d.csv",
              today.year, today.month, today.day);
    zqSprintf(g_todayPaths[1], PATH_SIZE, u"f:/SPORTS_OPTION\\log\\%04d\\%02d\\%02d.csv",
              today.year, today.month, today.day);
    return {g_todayPaths[0], g_todayPaths[1]};
}

void COperationLog::open(const Paths paths, const bool append) {
    // Taken before close, so a fault reported while writing "Log End" to the old files, or while
    // making the new ones, counts against the new day.
    m_dateKey = dateKey(now());
    // close writes "Log End" under the old row id before the id is reset to 1 below, then forgets
    // the old paths.
    close();
    m_rowId = 1;
    CDataFileOps& ops = getDataFileOps();
    const char16_t* const list[2] = {paths.first, paths.second};
    for (int drive = 0; drive < 2; ++drive) {
        if (list[drive] == nullptr) {
            continue;
        }
        const std::u16string path(list[drive]);
        const std::u16string folder = folderOf(list[drive]);
        // Opening is making the file (empty when not appending), so that a drive that cannot
        // take it is known at once.
        const bool opened = (folder.empty() || ops.makeFolder(folder)) &&
                            (append ? ops.append(path, {}) : ops.replace(path, {}));
        // A drive whose file could not be made keeps an empty path and is skipped by every later
        // write until the next open; the fault is passed to reportDriveFault with the index of the
        // other drive.
        if (opened) {
            m_paths[drive] = path;
        } else {
            reportDriveFault("The operation log \"" + toUtf8(path) + "\" cannot be opened.",
                             1 - drive);
        }
    }
    // Both go only to the drives opened above, and nowhere when neither opened; "Log Start" takes
    // row id 1.
    writeLine(false, HEADER);
    writeLine(true, LOG_START);
}

void COperationLog::close() {
    // Written before the paths are cleared; with nothing open writeLine returns at once.
    writeLine(true, LOG_END);
    for (std::u16string& path : m_paths) {
        path.clear();
    }
}

void COperationLog::writeText(const char16_t* const text, const size_t length) {
    // UTF-8 with every line feed written as CR LF.
    ZqStringMb utf8;
    zqChar2Utf8(text, static_cast<int>(length), utf8);
    std::string out;
    out.reserve(utf8.size() + 16);
    // For example "a\nb" becomes "a\r\nb".
    for (const char c : utf8) {
        if (c == '\n') {
            out.push_back('\r');
        }
        out.push_back(c);
    }
    const std::vector<uint8_t> bytes(out.begin(), out.end());
    CDataFileOps& ops = getDataFileOps();
    for (int drive = 0; drive < 2; ++drive) {
        // A drive with no open path is skipped; a drive whose write fails stays open and is tried
        // again on each later write.
        if (m_paths[drive].empty() || ops.append(m_paths[drive], bytes)) {
            continue;
        }
        // A full or failing drive fails every write: once a day is enough to tell.
        if (m_failedDay[drive] != m_dateKey) {
            // Marking the day before reporting keeps further failures of that day silent; after
            // open sets a new m_dateKey the next failure is reported again.
            m_failedDay[drive] = m_dateKey;
            reportDriveFault("The operation log \"" + toUtf8(m_paths[drive]) +
                                 "\" could not be written.",
                             1 - drive);
        }
    }
}

void COperationLog::writeLine(const bool prefixed, const char16_t* const text) {
    if ((m_paths[0].empty() && m_paths[1].empty()) || text == nullptr) {
        return;
    }
    if (!prefixed) {
        writeText(text, std::char_traits<char16_t>::length(text));
        return;
    }
    const Stamp t = now();
    char16_t line[LINE_SIZE] = {};
    zqSprintf(line, LINE_SIZE, MARKER_FORMAT, m_rowId, t.year, t.month, t.day, t.hour, t.minute,
              t.second, t.milliseconds, text);
    writeText(line, std::char_traits<char16_t>::length(line));
    // The row id advances only for prefixed lines, so the header block takes no id.
    ++m_rowId;
}

void COperationLog::setPlayerName(const char16_t* const name) {
    size_t n = 0;
    // Copies at most NAME_SIZE - 1 = 6 characters, stopping at the terminator; a null name copies
    // nothing, and the second loop zero-fills the rest, so m_name always ends in a terminator.
    for (; name != nullptr && n + 1 < NAME_SIZE && name[n] != 0; ++n) {
        m_name[n] = name[n];
    }
    for (; n < NAME_SIZE; ++n) {
        m_name[n] = 0;
    }
}

void COperationLog::addRecord(const int32_t type, const float a, const float b, const float c) {
    // The time is taken here, so each row carries the moment of its event, not the moment
    // writeRows writes it.
    m_records.push_back({type, now(), a, b, c});
}

size_t COperationLog::formatRecord(const Record& r, const bool battle, char16_t* const line) {
    // An unknown type takes no row id and gives an empty row, which writeRows copies as zero
    // characters.
    if (r.type < GAME_START || r.type > GAME_END) {
        line[0] = 0;
        return 0;
    }
    const Stamp& t = r.time;
    const char16_t* const type = TYPE_TEXTS[r.type];
    int written = 0;
    // The empty fields keep each value under its header column: Mode is the sixth, Country the
    // seventh, Game the eighth, then Result and Rank. GAME_START, GAME_CONTINUE and GAME_END fill
    // only the type and name.
    switch (r.type) {
    case SELECT_MODE:
        written = zqSprintf(line, LINE_SIZE, u"%d,%04d-%02d-%02d,%02d:%02d:%02d:%03d,%s,%s,%s\n",
                            m_rowId, t.year, t.month, t.day, t.hour, t.minute, t.second,
                            t.milliseconds, type, m_name, textOf(MODE_TEXTS, r.a));
        break;
    case SELECT_PLAYER:
        // In a battle both sides' countries share the Country column as "a - b"; the Mode column
        // stays empty.
        if (battle) {
            written = zqSprintf(
                line, LINE_SIZE, u"%d,%04d-%02d-%02d,%02d:%02d:%02d:%03d,%s,%s,,%s - %s\n", m_rowId,
                t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds, type, m_name,
                textOf(COUNTRY_TEXTS, r.a), textOf(COUNTRY_TEXTS, r.b));
        } else {
            written =
                zqSprintf(line, LINE_SIZE, u"%d,%04d-%02d-%02d,%02d:%02d:%02d:%03d,%s,%s,,%s\n",
                          m_rowId, t.year, t.month, t.day, t.hour, t.minute, t.second,
                          t.milliseconds, type, m_name, textOf(COUNTRY_TEXTS, r.a));
        }
        break;
    case SELECT_GAME:
        // Battle puts both results, "b - c", in the Result column; single play puts b as Result
        // and c, truncated by toInt, as Rank.
        if (battle) {
            written = zqSprintf(line, LINE_SIZE,
                                u"%d,%04d-%02d-%02d,%02d:%02d:%02d:%03d,%s,%s,,,%s,%f - %f\n",
                                m_rowId, t.year, t.month, t.day, t.hour, t.minute, t.second,
                                t.milliseconds, type, m_name, textOf(GAME_TEXTS, r.a),
                                static_cast<double>(r.b), static_cast<double>(r.c));
        } else {
            written = zqSprintf(
                line, LINE_SIZE, u"%d,%04d-%02d-%02d,%02d:%02d:%02d:%03d,%s,%s,,,%s,%f,%d\n",
                m_rowId, t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds, type,
                m_name, textOf(GAME_TEXTS, r.a), static_cast<double>(r.b), toInt(r.c));
        }
        break;
    default:
        written = zqSprintf(line, LINE_SIZE, u"%d,%04d-%02d-%02d,%02d:%02d:%02d:%03d,%s,%s\n",
                            m_rowId, t.year, t.month, t.day, t.hour, t.minute, t.second,
                            t.milliseconds, type, m_name);
        break;
    }
    // Every known type takes the next row id, in the order writeRows formats the queue.
    ++m_rowId;
    (void)written;
    return std::char_traits<char16_t>::length(line);
}

void COperationLog::flush() {
    // writeRows runs first so the rows still use the game's name and mode, which clear then
    // erases.
    writeRows();
    clear();
}

void COperationLog::writeRows() {
    // On a change of day the old files get "Log End" and today's files are opened for append with
    // a new header block, so the queued rows land in the new day's file with row ids from 2, after
    // its "Log Start".
    if (dateKey(now()) != m_dateKey) {
        open(makeTodayPaths(), true);
    }
    char16_t chunk[CHUNK_SIZE] = {};
    size_t used = 0;
    // One place is held back, so at most CHUNK_SIZE - 1 = 2559 characters go in one write: ten
    // rows of 255 leave 9 free, and an eleventh row of 255 first sends the ten.
    size_t free = CHUNK_SIZE - 1;
    for (const Record& record : m_records) {
        // The mode is read before formatting, so the "Select Mode" row and every later row of the
        // game use it; it stays set across writeRows calls until clear.
        if (record.type == SELECT_MODE) {
            m_battle = toInt(record.a) == 1;
        }
        char16_t line[LINE_SIZE] = {};
        const size_t length = formatRecord(record, m_battle, line);
        if (length > free) {
            writeText(chunk, used);
            used = 0;
            free = CHUNK_SIZE - 1;
        }
        std::char_traits<char16_t>::copy(chunk + used, line, length);
        used += length;
        free -= length;
    }
    // Each write is synced: the rows are on the disk before the game goes on.
    if (used > 0) {
        writeText(chunk, used);
    }
    // The queue is emptied whatever the writes returned.
    m_records.clear();
}

void COperationLog::clear() {
    for (char16_t& c : m_name) {
        c = 0;
    }
    m_battle = false;
    m_records.clear();
}

// Unlike clear, quit keeps the name; it writes "Log End", forgets the paths and frees the queue's
// memory. The destructor calls it.
void COperationLog::quit() {
    close();
    m_records.clear();
    m_records.shrink_to_fit();
}
