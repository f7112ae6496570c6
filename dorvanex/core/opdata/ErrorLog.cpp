/*
 * Appends time-stamped lines to an error log kept on two drives. writeErrorLog tries the preferred
 * drive first and the other only when that write fails. reportDriveFault also echoes the text to
 * standard error.
 */
#include "dorvanex/core/opdata/ErrorLog.h"

#include "dorvanex/core/opdata/CDataFileOps.h"
#include "zq/platform/os/calendar.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// True only when the drive is present, the folder (the path up to its last backslash) exists or is
// made, and the append succeeds; the chain stops at the first failure.
bool writeOn(const int drive, const std::vector<uint8_t>& bytes) {
    const std::u16string_view path(drive == 0 ? ERROR_LOG_PATH : ERROR_LOG_PATH_F);
    CDataFileOps& ops = getDataFileOps();
    return ops.isDrivePresent(drive) &&
           ops.makeFolder(std::u16string(path.substr(0, path.rfind(u'\\')))) &&
           ops.append(std::u16string(path), bytes);
}

} // namespace

bool writeErrorLog(const std::string& text, const int firstDrive) {
    zqp::CalendarTime t;
    zqp::toLocalTime(zqp::calendarSeconds(), t);
    // Room for any field values, so that the stamp is never cut.
    char stamp[80] = {};
    // The calendar keeps years since 1900 and months 0..11, hence the +1900 and +1.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", t.year + 1900, t.month + 1,
                  t.day, t.hour, t.minute, t.second);
    std::string line = stamp + text;
    // Every entry ends on its own line; empty text still writes a line holding just the stamp.
    if (text.empty() || text.back() != '\n') {
        line.push_back('\n');
    }
    const std::vector<uint8_t> bytes(line.begin(), line.end());
    // Any value other than 1 means drive 0.
    const int first = firstDrive == 1 ? 1 : 0;
    // The second drive is written only when the first write failed, so each entry lands in at most
    // one log.
    return writeOn(first, bytes) || writeOn(1 - first, bytes);
}

void reportDriveFault(const std::string& text, const int firstDrive) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    writeErrorLog(text, firstDrive);
}
