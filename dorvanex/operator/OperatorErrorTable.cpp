/*
 * Holds the constant table of operator errors and turns a row into a fixed-size ErrorRecord for
 * the error screen. copyErrorRecord copies each text of the row into a zero-padded field. For rows
 * whose sub-code is -1 it writes in the posted sub-code and rebuilds the display code from the
 * prefix, class, code and sub-code. getOperatorError takes the error manager's current row and
 * sub-code and fills one file-level record, so each call overwrites the record returned before.
 * The four EMPTY rows have a null name and are refused like an index outside the table.
 */
#include "dorvanex/operator/OperatorErrorTable.h"

#include "dorvanex/flow/OperatorErrors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The leading digit of every display code; copyErrorRecord also stores it in each record's prefix.
constexpr int32_t PREFIX = 5;

// Shared message texts, each pointed at by several rows.
constexpr const char* DEVCARD_TEXT =
    "IC card cannot be used.\nWhen you do not use 'ORVALNK service', please change a setup\nof "
    "'NETWORK OPTIONS' of a main menu at 'OFF',\nand reboot.";
constexpr const char* TEST_MAIN_MENU = "TEST BUTTON = MAIN MENU";
constexpr const char* TEST_INITIALIZE = "TEST BUTTON = INITIALIZE";
constexpr const char* OFFLINE_OR_MENU =
    "SERVICE BUTTON = GAME MODE (OFFLINE)\nTEST BUTTON = MAIN MENU";
constexpr const char* STANDBY_OR_MENU =
    "SERVICE BUTTON = GAME MODE (STANDBY)\nTEST BUTTON = MAIN MENU";
constexpr const char* REINSTALL = "Please reinstall the application.";
constexpr const char* INITIALIZE = "Please initialize it.";
constexpr const char* NETWORK_ERROR = "Network error";
constexpr const char* REGISTRATION = "Please do the usage procedure of the ORVALINK service.";

// A null name marks a row with no entry; its other texts are "", so reading them gives empty
// strings rather than null.
constexpr ErrorRow EMPTY = {0, 0, 0, nullptr, "", "", "", "", ""};

// clang-format off
// {class, code, sub-code, name, display code, title, message 1, message 2, log code}
constexpr ErrorRow ROWS[ERROR_ROWS] = {
    {1, 503, -1, "DAKTERROR", "5-1503-****", "PCB ERROR", "PCB is unusual.", "", "5_1503_XXXX"},
    {1, 504, -1, "DEVCARD", "5-1504-****", "IC CARD ERROR", DEVCARD_TEXT, "", "5_1504_XXXX"},
    EMPTY,
    EMPTY,
    {1, 513, -1, "DAKTERROR2", "5-1513-****", "PCB ERROR", "PCB is unusual.", TEST_MAIN_MENU,
     "5_1513_XXXX"},
    {1, 514, -1, "DEVCARD2", "5-1514-****", "IC CARD ERROR", DEVCARD_TEXT, TEST_MAIN_MENU,
     "5_1514_XXXX"},
    EMPTY,
    EMPTY,
    {1, 550, 0, "SYSDCHK1", "5-1550-0000", "System data check error.", REINSTALL, "",
     "5_1550_0000"},
    {1, 550, 1, "SYSDCHK2", "5-1550-0001", "System data check error.", REINSTALL, "",
     "5_1550_0001"},
    {1, 551, -1, "FILEBRK", "5-1551-****",
     "A necessary file for the application has been damaged.", REINSTALL, "", "5_1551_XXXX"},
    {2, 0, -1, "COMRT", "5-2000-****", "Router unconnection",
     "Please confirm whether there is a power supply of the router\n and the hub.\n Or, please "
     "turn off the ORVALINK setting.",
     OFFLINE_OR_MENU, "5_2000_XXXX"},
    {2, 2, -1, "COMSERV", "5-2002-****", "Center server",
     "Please confirm the power supply and the connection of\nall connected equipment from the "
     "router to the Internet line.",
     STANDBY_OR_MENU, "5_2002_XXXX"},
    {2, 3, -1, "COMPCBT", "5-2003-****", "Center server",
     "Please confirm the power supply and the connection of \nall connected equipment from the "
     "router to the Internet line.",
     STANDBY_OR_MENU, "5_2003_XXXX"},
    {2, 4, -1, "UREGSERV", "5-2004-****", "Registration", REGISTRATION, OFFLINE_OR_MENU,
     "5_2004_XXXX"},
    {2, 5, -1, "UREGPCBT", "5-2005-****", "Registration", REGISTRATION, OFFLINE_OR_MENU,
     "5_2005_XXXX"},
    {2, 6, -1, "SERVEND", "5-2006-****", "Service end",
     "The online services period ended.\n Please turn off the ORVALINK setting.", OFFLINE_OR_MENU,
     "5_2006_XXXX"},
    {2, 7, -1, "NETMSG", "5-2007-****", NETWORK_ERROR, "Please reboot.", "", "5_2007_XXXX"},
    {2, 8, -1, "NETPOSEV", "5-2008-****", NETWORK_ERROR, "Please reactivate.", "", "5_2008_XXXX"},
    {2, 9, -1, "NETFACIL", "5-2009-****", NETWORK_ERROR, "Please reboot.", "", "5_2009_XXXX"},
    {2, 501, 0, "DATACHK1", "5-2501-0000", "The data of the static test mode has been damaged.",
     INITIALIZE, TEST_INITIALIZE, "5_2501_0000"},
    {2, 501, 1, "DATACHK2", "5-2501-0001", "The data of the local ranking data has been damaged.",
     INITIALIZE, TEST_INITIALIZE, "5_2501_0001"},
    {2, 501, 2, "DATACHK3", "5-2501-0002", "The data of the bookkeeping has been damaged.",
     INITIALIZE, TEST_INITIALIZE, "5_2501_0002"},
    {2, 503, 0, "DATACHK5", "5-2503-0000", "The clock is un-setting up.", "Please set up a clock.",
     TEST_MAIN_MENU, "5_2503_0000"},
    {2, 504, -1, "COMMVER", "5-2504-****",
     "Different Version of \"THE Quorbatta\" (GAME) Exists",
     "Please update all \"THE Quorbatta\" contents at your location.", "", "5_2504_XXXX"},
    {2, 505, -1, "GRPID", "5-2505-****", "Over 3 machines have identical GROUP ID.",
     "Network Play unavailable. Please check GROUP ID.", "", "5_2505_XXXX"},
    {2, 600, -1, "NETOTHER", "5-2600-****", NETWORK_ERROR, "Please reboot.", "", "5_2600_XXXX"},
    {3, 500, -1, "INFINIT", "5-3500-****", "All the settings were initialized.",
     "Please confirm the content.", "SERVICE BUTTON = GAME MODE\nTEST BUTTON = MAIN MENU",
     "5_3500_XXXX"},
    {3, 501, -1, "INFUDOVK", "5-3501-****", "An ORVALINK setting was changed.", "Please reboot.\n",
     "", "5_3501_XXXX"},
    {3, 502, -1, "INFLANG", "5-3502-****", "Sceen options settings changed.", "Please reboot.", "",
     "5_3502_XXXX"},
    {3, 601, -1, "PCONFIRM", "5-3601-****", "Confirmation",
     "Please pay the charge separately provided that\n this service is used.\nPlease confirm the "
     "manual of this game machine in detail.",
     "", "5_3601_XXXX"},
};
// clang-format on

// The text cut to the field, the rest of the field zero.
template <size_t N> void copyText(char (&out)[N], const char* const text) {
    // Copies at most N - 1 bytes and zeros the rest, so the field always ends in a terminator. For
    // example, name[15] given "DAKTERROR2" keeps its 10 characters and zeros the other 5 bytes.
    const size_t n = std::min(std::strlen(text), N - 1);
    std::memcpy(out, text, n);
    std::memset(out + n, 0, N - n);
}

// The manager's copy handed out by getOperatorError.
ErrorRecord g_record{};

} // namespace

// An index out of range gets EMPTY, whose contents match the four empty rows.
const ErrorRow& errorRow(const int32_t row) {
    return row >= 0 && row < ERROR_ROWS ? ROWS[row] : EMPTY;
}

int32_t copyErrorRecord(ErrorRecord& out, const int32_t row, const int16_t subCode) {
    // Every index outside the table, and the four indices without a row, are refused.
    if (row < 0 || row >= ERROR_ROWS || ROWS[row].name == nullptr) {
        return -1;
    }
    const ErrorRow& r = ROWS[row];
    // Zeroes the whole record first, so nothing from an earlier error is left in it.
    out = ErrorRecord{};
    out.prefix = PREFIX;
    out.errorClass = r.errorClass;
    out.code = r.code;
    // A fixed sub-code (0, 1 or 2) stays as written, and the posted subCode is ignored.
    out.subCode = r.subCode;
    copyText(out.name, r.name);
    copyText(out.displayCode, r.displayCode);
    copyText(out.title, r.title);
    copyText(out.message1, r.message1);
    copyText(out.message2, r.message2);
    copyText(out.logCode, r.logCode);
    if (r.subCode == -1) {
        out.subCode = subCode;
        // Formatted whole, then cut to the field as every display code is.
        char code[48] = {};
        // For example, row 0 with sub-code 3 gives "5-1503-0003", and %03d turns code 0 of class 2
        // into "5-2000-...". A sub-code of 12345 gives "5-1503-12345", 12 characters, of which
        // displayCode keeps "5-1503-1234".
        std::snprintf(code, sizeof code, "%01d-%01d%03d-%04d", out.prefix, out.errorClass, out.code,
                      static_cast<int>(subCode));
        copyText(out.displayCode, code);
    }
    // 0 means the record was filled.
    return 0;
}

// When row is given, it receives the manager's current row even when nothing is pending.
const ErrorRecord* getOperatorError(int32_t* const row) {
    const CDekaErrorManager& manager = CDekaErrorManager::getInstance();
    if (row != nullptr) {
        *row = manager.getCurrent();
    }
    if (!manager.hasError()) {
        return nullptr;
    }
    // The manager's sub-code is narrowed to int16_t before it is written in. A current row that is
    // not a table row gives null, just as when no error is pending.
    if (copyErrorRecord(g_record, manager.getCurrent(),
                        static_cast<int16_t>(manager.getSubCode())) != 0) {
        return nullptr;
    }
    // Points at the file-level record, which the next successful call overwrites.
    return &g_record;
}
