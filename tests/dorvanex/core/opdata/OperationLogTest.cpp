/*
 * Tests the operation log against the in-memory disk under a fixed clock and time zone. A scripted
 * two-day run is compared byte for byte with golden CSV files. Other tests check rows written in
 * the middle of a game, long runs written in chunks, and drives that cannot be opened or written.
 * Each log writes every row to both e: and f:. A failure costs only that drive's file. The failure
 * is reported in the other drive's error.log, once per file per day.
 */
#include "tests/dorvanex/core/opdata/OpDataSupport.h"

#include "dorvanex/core/opdata/COperationLog.h"
#include "tests/support/GoldenImage.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Milliseconds of a local moment in the test's zone (an hour ahead of UTC in winter).
int64_t localMs(const int day, const int hour, const int minute, const int second = 0,
                const int ms = 0) {
    // The fields are in struct tm order. Month 11 and year 126 count from 0 and from 1900, giving
    // December 2026 as the log paths expect. The -1 leaves daylight saving to the conversion.
    zqp::CalendarTime t{second, minute, hour, day, 11, 126, 0, 0, -1};
    int64_t seconds = 0;
    zqp::fromLocalTime(t, seconds);
    // For example, localMs(10, 9, 1, 0, 250) is 09:01:00.250 on 10 December, in milliseconds.
    return seconds * 1000 + ms;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search restarts one character past each hit, so overlapping matches are counted too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

} // namespace

class OperationLog : public OpDataTest {
protected:
    void SetUp() override {
        OpDataTest::SetUp();
        // The zone is fixed so that times written into the files do not depend on the host's zone.
        setZone("CET-1CEST,M3.5.0,M10.5.0/3");
    }
    // A day's log on a drive of the in-memory disk.
    std::string logText(const char drive, const int day) const {
        // Days below 10 are padded, so day 9 reads "09.csv".
        return textOf(std::u16string(1, drive) + u":/SPORTS_OPTION/log/2026/12/" +
                      (day < 10 ? u"0" : u"") + toU16(std::to_string(day)) + u".csv");
    }
    std::string errorLog(const char drive) const {
        return textOf(std::u16string(1, drive) + u":/SPORTS_OPTION/log/error.log");
    }
    static std::u16string toU16(const std::string& ascii) {
        // Widens byte by byte, which is right only for ASCII text.
        return std::u16string(ascii.begin(), ascii.end());
    }
};

TEST_F(OperationLog, AScriptedDayWritesTheExpectedFilesOnBothDrives) {
    {
        setNow(localMs(10, 9, 0));
        COperationLog log(COperationLog::makeTodayPaths(), true);
        // A single game.
        setNow(localMs(10, 9, 1, 0, 250));
        log.addRecord(COperationLog::GAME_START, -1, -1, -1);
        log.addRecord(COperationLog::SELECT_MODE, 0, -1, -1);
        log.setPlayerName(u"GUEST");
        setNow(localMs(10, 9, 1, 30));
        log.addRecord(COperationLog::SELECT_PLAYER, 1, -1, -1);
        setNow(localMs(10, 9, 3, 5, 7));
        log.addRecord(COperationLog::SELECT_GAME, 0, 11.2f, 1);
        setNow(localMs(10, 9, 5));
        log.addRecord(COperationLog::GAME_END, -1, -1, -1);
        log.flush();
        // A battle game with a name of six characters, a continue and values outside the
        // tables.
        setNow(localMs(10, 14, 0));
        log.addRecord(COperationLog::GAME_START, -1, -1, -1);
        log.addRecord(COperationLog::SELECT_MODE, 1, -1, -1);
        log.setPlayerName(u"ABCDEF");
        log.addRecord(COperationLog::SELECT_PLAYER, 2, 9, -1);
        setNow(localMs(10, 14, 2, 59, 999));
        log.addRecord(COperationLog::SELECT_GAME, 4, 95.5f, 102.25f);
        log.addRecord(COperationLog::GAME_CONTINUE, -1, -1, -1);
        log.addRecord(COperationLog::SELECT_PLAYER, 3, -1, -1);
        log.addRecord(COperationLog::SELECT_GAME, 12, 1, 2);
        log.addRecord(COperationLog::SELECT_MODE, 7, -1, -1);
        log.addRecord(9, 0, 0, 0);
        log.addRecord(COperationLog::GAME_END, -1, -1, -1);
        log.flush();
        // A flush leaves no records pending.
        EXPECT_EQ(log.getRecordCount(), 0u);
        // A game across midnight goes into the file of the day it ends.
        setNow(localMs(10, 23, 58));
        log.addRecord(COperationLog::GAME_START, -1, -1, -1);
        log.addRecord(COperationLog::SELECT_MODE, 0, -1, -1);
        log.setPlayerName(u"NIGHT");
        setNow(localMs(11, 0, 2));
        log.addRecord(COperationLog::SELECT_GAME, 9, 3, -1);
        log.addRecord(COperationLog::GAME_END, -1, -1, -1);
        log.flush();
        // The clock moves on before the log goes out of scope, so the closing row it writes
        // carries 00:03 on the 11th.
        setNow(localMs(11, 0, 3));
    }
    {
        // A second program start the same day.
        setNow(localMs(11, 8, 0));
        COperationLog log(COperationLog::makeTodayPaths(), true);
        log.addRecord(COperationLog::GAME_START, -1, -1, -1);
        log.addRecord(COperationLog::GAME_END, -1, -1, -1);
        log.flush();
        setNow(localMs(11, 8, 30));
    }
    const char* const source = std::getenv("ZQ_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path golden =
        std::filesystem::path(source) / "tests/data/dorvanex/oplog";
    for (const int day : {10, 11}) {
        const std::string e = logText('e', day);
        // Both drives must hold identical text for each day.
        EXPECT_EQ(e, logText('f', day)) << day;
        const std::filesystem::path expected = golden / (std::to_string(day) + ".csv");
        // When goldens are being updated, the file is rewritten from e:'s text first, so the
        // comparison below passes.
        if (zqtest::updatingGoldens()) {
            std::ofstream(expected, std::ios::binary) << e;
        }
        EXPECT_EQ(e, readFile(expected)) << day;
    }
}

// Rows written while a game runs (each event's end) are on the disk at once, and the game's
// later rows keep its name and mode.
TEST_F(OperationLog, RowsWrittenDuringAGameKeepItsNameAndMode) {
    setNow(localMs(13, 10, 0));
    {
        COperationLog log(COperationLog::makeTodayPaths(), true);
        log.addRecord(COperationLog::GAME_START, -1, -1, -1);
        log.addRecord(COperationLog::SELECT_MODE, 1, -1, -1);
        log.setPlayerName(u"DUO");
        log.addRecord(COperationLog::SELECT_GAME, 0, 10.5f, 11.25f);
        // Writes the pending rows without ending the game. The test then reads the file while the
        // log is still open.
        log.writeRows();
        EXPECT_EQ(log.getRecordCount(), 0u);
        const std::string soFar = logText('e', 13);
        // Game 0 is written by its table name, and the two times are printed with six decimals.
        EXPECT_NE(soFar.find(",Select Game,DUO,,,100M,10.500000 - 11.250000\r\n"),
                  std::string::npos)
            << soFar;
        EXPECT_EQ(soFar, logText('f', 13));
        log.addRecord(COperationLog::SELECT_GAME, 1, 12.0f, 13.0f);
        log.addRecord(COperationLog::GAME_END, -1, -1, -1);
        log.flush();
    }
    const std::string text = logText('e', 13);
    // The later select row after writeRows still carries the name. The end row is written only
    // once.
    EXPECT_EQ(countOf(text, ",Select Game,DUO,,,"), 2u);
    EXPECT_NE(text.find(",12.000000 - 13.000000\r\n"), std::string::npos) << text;
    EXPECT_EQ(countOf(text, ",Game End,DUO\r\n"), 1u) << text;
}

TEST_F(OperationLog, ChunksOfManyRowsGiveTheSameFileAsOneWrite) {
    setNow(localMs(12, 10, 0));
    {
        COperationLog log(COperationLog::makeTodayPaths(), true);
        log.setPlayerName(u"LONGER");
        for (int i = 0; i < 200; ++i) {
            log.addRecord(COperationLog::SELECT_GAME, static_cast<float>(i % 10), 1.5f, 2);
        }
        log.flush();
        // "Log Start" is row 1, and the 200 selects take rows 2 to 201. The next row id is
        // therefore 202.
        EXPECT_EQ(log.getRowId(), 202);
    }
    const std::string text = logText('e', 12);
    size_t rows = 0;
    for (size_t at = text.find("Select Game"); at != std::string::npos;
         at = text.find("Select Game", at + 1)) {
        ++rows;
    }
    EXPECT_EQ(rows, 200u);
    // The last select, i = 199, is game 9. It is written by its table name on row 201.
    EXPECT_NE(text.find("201,2026-12-12,10:00:00:000,Select Game,LONGER,,,Fencing,1.500000,2\r\n"),
              std::string::npos);
}

TEST_F(OperationLog, AFileThatCannotBeOpenedLeavesALineInTheErrorLog) {
    setNow(localMs(13, 10, 0));
    // The f: folder of the year cannot be made.
    ASSERT_TRUE(m_disk.makeFolder(u"f:/SPORTS_OPTION/log"));
    m_disk.setReadOnly(u"f:/SPORTS_OPTION/log", true);
    {
        COperationLog log(COperationLog::makeTodayPaths(), true);
        log.addRecord(COperationLog::GAME_START, -1, -1, -1);
        log.flush();
    }
    EXPECT_NE(logText('e', 13).find("Game Start"), std::string::npos);
    // The error line goes to e:. It writes the path with backslashes after the root folder.
    EXPECT_NE(errorLog('e').find("f:/SPORTS_OPTION\\log\\2026\\12\\13.csv"), std::string::npos);
}

// A drive that fails its writes costs only its own log, and says so once a day in the other
// drive's error log; a dead e: is not made again and its lines go to f:.
TEST_F(OperationLog, AFailingDriveIsReportedOncePerDayAndTheOtherKeepsItsRows) {
    for (const int failing : {0, 1}) {
        SCOPED_TRACE(failing);
        // Each pass starts from an empty disk, so the error logs of the two passes do not mix.
        m_disk = CMemoryDataFileOps();
        const char bad = failing == 0 ? 'e' : 'f';
        const char good = failing == 0 ? 'f' : 'e';
        const std::u16string folder = std::u16string(1, bad) + u":/SPORTS_OPTION/log/2026/12";
        setNow(localMs(14, 10, 0));
        {
            COperationLog log(COperationLog::makeTodayPaths(), true);
            // The drive fills up after the start rows.
            m_disk.setReadOnly(folder, true);
            // Three failed flushes on the 14th must still leave only one error line for that day.
            for (int game = 0; game < 3; ++game) {
                log.addRecord(COperationLog::GAME_START, -1, -1, -1);
                log.flush();
            }
            // The next day's first failure is reported again.
            setNow(localMs(15, 10, 0));
            // The folder is unlocked for the first flush of the 15th, so 15.csv is made. The
            // failure after that is the new day's first and is reported again.
            m_disk.setReadOnly(folder, false);
            log.addRecord(COperationLog::GAME_START, -1, -1, -1);
            log.flush();
            m_disk.setReadOnly(folder, true);
            log.addRecord(COperationLog::GAME_END, -1, -1, -1);
            log.flush();
        }
        EXPECT_EQ(countOf(logText(good, 14), "Game Start"), 3u);
        EXPECT_EQ(countOf(logText(bad, 14), "Game Start"), 0u);
        EXPECT_EQ(countOf(logText(good, 15), "Game End"), 1u);
        const std::string errors = errorLog(good);
        EXPECT_EQ(countOf(errors, "14.csv\" could not be written"), 1u) << errors;
        EXPECT_EQ(countOf(errors, "15.csv\" could not be written"), 1u) << errors;
        // The failing drive's own error log stays empty.
        EXPECT_EQ(errorLog(bad), "");
    }
    // A dead e: stays dead: nothing is made on it, and f: holds the rows and the line.
    m_disk = CMemoryDataFileOps();
    // Drive 0 is e:, and here it is absent from the start.
    m_disk.setDrivePresent(0, false);
    setNow(localMs(16, 10, 0));
    {
        COperationLog log(COperationLog::makeTodayPaths(), true);
        log.addRecord(COperationLog::GAME_START, -1, -1, -1);
        log.flush();
    }
    // Every file on the disk, the error log included, must be on f:.
    for (const std::u16string& name : m_disk.names()) {
        EXPECT_EQ(name.substr(0, 2), u"f:");
    }
    EXPECT_EQ(countOf(logText('f', 16), "Game Start"), 1u);
    EXPECT_NE(errorLog('f').find("e:/SPORTS_OPTION\\log\\2026\\12\\16.csv\" cannot be opened"),
              std::string::npos);
}
