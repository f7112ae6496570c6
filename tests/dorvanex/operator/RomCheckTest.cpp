// The ROM check over files in a scratch folder: the list line rules as a table, the steps a
// file takes by its size, every failure (answered again on later calls), progress past the
// listed sizes, and the values against zlib's crc32 and a plain byte sum.
#include "dorvanex/operator/RomCheck.h"
#include "dorvanex/core/opdata/DataFileFormat.h"
#include "tests/support/FileTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// The checker's read chunk; the size rows below sit on either side of it because each full chunk
// costs one read step.
constexpr uint64_t MIB8 = ROM_CHECK_CHUNK;

// Writes the value's bytes lowest first, as the list lines hold it: 0x12345678 becomes "78563412",
// which the parse table reads back as 0x12345678.
std::string hexPairs(const uint32_t value) {
    char text[9] = {};
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", value & 0xFFu, (value >> 8) & 0xFFu,
                  (value >> 16) & 0xFFu, value >> 24);
    return text;
}

// zlib's crc32 started from 0 is the oracle for the CRC32 method.
uint32_t zlibCrc(const std::vector<uint8_t>& bytes) {
    return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

// The oracle for the ADD method: a sum of the bytes that wraps modulo 2^32.
uint32_t plainSum(const std::vector<uint8_t>& bytes) {
    // Through a plain pointer, as patternBytes makes them: the files run to mebibytes.
    uint32_t sum = 0;
    const uint8_t* const in = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        sum += in[i];
    }
    return sum;
}

// A list line for a file of the scratch folder, its value from the oracles; size and value as
// given when not -1.
std::string lineFor(const std::string& path, const std::vector<uint8_t>& bytes, const char* method,
                    const int64_t listedSize = -1) {
    // Any method name other than "CRC32" gets the byte sum; the tests pass only "CRC32" and "ADD".
    const bool crc = std::string(method) == "CRC32";
    const uint32_t value = crc ? zlibCrc(bytes) : plainSum(bytes);
    // A listed size of 0 is kept; only a negative one means the real byte count.
    const uint64_t size = listedSize >= 0 ? static_cast<uint64_t>(listedSize) : bytes.size();
    // Eleven fields: the tag, the path, five zeros, the size as the eighth field, a zero, the
    // value as the tenth and the method last, the positions the parse table uses.
    return "VN2," + path + ",0,0,0,0,0," + std::to_string(size) + ",0," + hexPairs(value) + "," +
           method + "\n";
}

// Each object creates the one checker that stepRomCheck and getRomCheckProgress act on and
// destroys it when it goes out of scope, so only one may be alive at a time.
struct Checker {
    explicit Checker(const std::string& list) {
        // The list is written before the checker is created, so creation finds it.
        writeText("TestMenu/path.lst", list);
        createRomChecker();
    }
    // Builds the checker from a list path that does not exist.
    explicit Checker(const char16_t* missing) { createRomChecker(missing); }
    ~Checker() { destroyRomChecker(); }
    // Steps until a result other than 0 (at most limit steps); the results in order.
    std::vector<int32_t> stepsToResult(const int limit = 100) {
        std::vector<int32_t> seen;
        for (int i = 0; i < limit; ++i) {
            seen.push_back(stepRomCheck());
            if (seen.back() != 0) {
                break;
            }
        }
        return seen;
    }
    // Steps past the 1s and 0s and returns only 2 (all done) or -1 (failure); 0 means neither came
    // within the limit.
    int32_t finalResult(const int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            const int32_t r = stepRomCheck();
            if (r == 2 || r == -1) {
                return r;
            }
        }
        return 0;
    }
};

// The rows show that the tag is matched by its start ("VN2X" passes), empty fields are skipped, an
// unknown method leaves the method as it was, a method is matched by its start ("CRC32x"), and
// only the first four byte pairs of the value count.
TEST(RomCheck, ParsesListLines) {
    struct Row {
        const char* line;
        int32_t result;
        const char* path;
        uint64_t size;
        uint32_t expected;
        RomMethod before;
        RomMethod after;
        int source;
    };
    // 5 + 229 + 21 characters make 255, the longest line accepted; line256 is one longer and is
    // refused.
    const std::string line255 = "VN2,/" + std::string(229, 'a') + ",3,4,5,6,7,8,9,0A,ADD";
    const std::string line256 = "VN2,/" + std::string(230, 'a') + ",3,4,5,6,7,8,9,0A,ADD";
    ASSERT_EQ(line255.size(), 255u);
    const Row rows[] = {
        {"VN2,/a/b.arc,3,4,5,6,7,1234,9,78563412,CRC32", 0, "/a/b.arc", 1234, 0x12345678u,
         RomMethod::ADD, RomMethod::CRC32, __LINE__},
        {"VN2X,/a,3,4,5,6,7,0,9,0A,ADD", 0, "/a", 0, 10, RomMethod::CRC32, RomMethod::ADD,
         __LINE__},
        {"VN2,,,/a,,3,4,5,6,7,,,,8,9,FF,ADD,extra,fields", 0, "/a", 8, 0xFF, RomMethod::CRC32,
         RomMethod::ADD, __LINE__},
        {"VN2,/a,3,4,5,6,7,8,9,0A,XYZ", 0, "/a", 8, 10, RomMethod::CRC32, RomMethod::CRC32,
         __LINE__},
        {"VN2,/a,3,4,5,6,7,8,9,0A,XYZ", 0, "/a", 8, 10, RomMethod::ADD, RomMethod::ADD, __LINE__},
        {"VN2,/a,3,4,5,6,7,8,9,0a0b0c0d0e,CRC32x", 0, "/a", 8, 0x0D0C0B0Au, RomMethod::ADD,
         RomMethod::CRC32, __LINE__},
        {"VN1,/a,3,4,5,6,7,8,9,0A,ADD", -1, "", 0, 0, RomMethod::ADD, RomMethod::ADD, __LINE__},
        {"VN2,/a,3,4,5,6,7,8,9,0A", -1, "", 0, 0, RomMethod::ADD, RomMethod::ADD, __LINE__},
        {"VN2,/a,3,4,5,6,,,7,8,,9,0A", -1, "", 0, 0, RomMethod::ADD, RomMethod::ADD, __LINE__},
        {"", -1, "", 0, 0, RomMethod::ADD, RomMethod::ADD, __LINE__},
        {line255.c_str(), 0, nullptr, 8, 10, RomMethod::CRC32, RomMethod::ADD, __LINE__},
        {line256.c_str(), -1, "", 0, 0, RomMethod::CRC32, RomMethod::CRC32, __LINE__},
    };
    // The outputs start at sentinel values so that a refused line can be shown to leave the path
    // and the size untouched.
    for (const Row& r : rows) {
        std::string path = "unset";
        uint64_t size = 99;
        uint32_t expected = 99;
        RomMethod method = r.before;
        EXPECT_EQ(parseRomListLine(r.line, path, size, expected, method), r.result)
            << "line " << r.source;
        EXPECT_EQ(method, r.after) << "line " << r.source;
        if (r.result == 0) {
            // The 255-character row gives no path and checks only the size and the value.
            if (r.path != nullptr) {
                EXPECT_EQ(path, r.path) << "line " << r.source;
            }
            EXPECT_EQ(size, r.size) << "line " << r.source;
            EXPECT_EQ(expected, r.expected) << "line " << r.source;
        } else {
            EXPECT_EQ(path, "unset") << "outputs written, line " << r.source;
            EXPECT_EQ(size, 99u) << "line " << r.source;
        }
    }
}

// A size of 0 still takes one read for the rest: six steps. MIB8 - 1 also takes six, while MIB8
// takes seven (one full chunk and an empty rest).
TEST(RomCheck, StepsOfAFileFollowItsSize) {
    // Steps: start, line, open, one read per full chunk and one for the rest, close, matched.
    struct Row {
        uint64_t size;
        size_t steps;
    };
    const Row rows[] = {{0, 6}, {1, 6}, {MIB8 - 1, 6}, {MIB8, 7}, {MIB8 + 1, 7}};
    ScratchFolder scratch;
    for (const Row& r : rows) {
        // Seeding the pattern with the size gives each row different bytes.
        const std::vector<uint8_t> bytes = patternBytes(r.size, static_cast<uint32_t>(r.size));
        writeBytes("data/f.bin", bytes);
        Checker checker(lineFor("/data/f.bin", bytes, "CRC32"));
        const std::vector<int32_t> seen = checker.stepsToResult();
        EXPECT_EQ(seen.size(), r.steps) << "size " << r.size;
        EXPECT_EQ(seen.back(), 1) << "size " << r.size;
        EXPECT_EQ(romcheck::test::processed(), r.size);
        // After the only file matches, one more step reads no further line and the next reports
        // the end of the list.
        EXPECT_EQ(checker.stepsToResult(), (std::vector<int32_t>{0, 2}));
        EXPECT_EQ(getRomCheckProgress(), ROM_PROGRESS_FULL);
        // Once finished, further steps keep answering 2.
        EXPECT_EQ(stepRomCheck(), 2) << "repeated";
    }
}

// For 10 bytes: a chunk of 4 gives two full reads and a rest, 3 reads plus five other steps make
// 8; a chunk of 11 gives one read and 6 steps; chunks of 1 and 0 give ten reads and an empty rest,
// 16 steps.
TEST(RomCheck, AChosenChunkSizeGivesTheSameValues) {
    // One read per full chunk and one for the rest; a chunk of 0 reads byte by byte.
    struct Row {
        uint32_t chunk;
        size_t steps;
    };
    const Row rows[] = {{0, 16}, {1, 16}, {4, 8}, {9, 7}, {10, 7}, {11, 6}};
    ScratchFolder scratch;
    const std::vector<uint8_t> bytes = patternBytes(10, 3);
    writeBytes("data/f.bin", bytes);
    for (const char* method : {"CRC32", "ADD"}) {
        const std::string line = lineFor("/data/f.bin", bytes, method);
        for (const Row& r : rows) {
            // The list comes from bytes in memory rather than a file, with the chunk size given.
            createRomCheckerFromImage(std::vector<uint8_t>(line.begin(), line.end()), r.chunk);
            std::vector<int32_t> seen;
            while (seen.size() < 100 && (seen.empty() || seen.back() == 0)) {
                seen.push_back(stepRomCheck());
            }
            EXPECT_EQ(seen.size(), r.steps) << method << " chunk " << r.chunk;
            EXPECT_EQ(seen.back(), 1) << method << " chunk " << r.chunk;
            EXPECT_EQ(romcheck::test::processed(), bytes.size());
            destroyRomChecker();
        }
    }
}

// Start, then a first line that is not there, then the end.
TEST(RomCheck, AnEmptyListEndsAtItsFirstLine) {
    ScratchFolder scratch;
    Checker checker("");
    EXPECT_EQ(checker.stepsToResult(), (std::vector<int32_t>{0, 0, 2}));
    EXPECT_EQ(getRomCheckProgress(), ROM_PROGRESS_FULL);
}

// Each row puts the failing line either before or after a good one, so a failure is shown both as
// the first file and after a file has already matched.
TEST(RomCheck, FailuresAreFinal) {
    ScratchFolder scratch;
    const std::vector<uint8_t> good = patternBytes(5000, 1);
    writeBytes("data/good.bin", good);
    std::vector<uint8_t> damaged = good;
    // A single bit flips while the listed value still comes from the good bytes.
    damaged[4321] ^= 0x10;
    writeBytes("data/damaged.bin", damaged);
    // A folder listed in place of a file.
    std::filesystem::create_directories("data/folder");
    const std::string goodLine = lineFor("/data/good.bin", good, "CRC32");
    struct Row {
        const char* name;
        std::string list;
    };
    const Row rows[] = {
        {"missing file", goodLine + lineFor("/data/none.bin", good, "ADD")},
        {"damaged CRC32", lineFor("/data/damaged.bin", good, "CRC32") + goodLine},
        {"damaged ADD", goodLine + lineFor("/data/damaged.bin", good, "ADD")},
        {"a folder", goodLine + "VN2,/data/folder,3,4,5,6,7,0,9,00,ADD\n"},
        {"a line that does not parse", goodLine + "VN2,/data/good.bin\n"},
        {"a list line too long",
         goodLine.substr(0, goodLine.size() - 1) + "," + std::string(300, 'x') + "\n"},
    };
    for (const Row& r : rows) {
        Checker checker(r.list);
        EXPECT_EQ(checker.finalResult(), -1) << r.name;
        // A failure stays the answer on every later step.
        EXPECT_EQ(stepRomCheck(), -1) << r.name;
        EXPECT_EQ(stepRomCheck(), -1) << r.name;
    }
    {
        // With no list file, the first step already fails.
        Checker checker(u"TestMenu\\none.lst");
        EXPECT_EQ(stepRomCheck(), -1) << "missing list";
        EXPECT_EQ(stepRomCheck(), -1);
    }
    {
        // The file shrinks after it was opened: the short read fails it.
        writeBytes("data/shrinks.bin", patternBytes(MIB8 + 100, 2));
        Checker checker(lineFor("/data/shrinks.bin", patternBytes(MIB8 + 100, 2), "ADD"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(stepRomCheck(), 0); // start, line, open
        }
        // The shrink comes after the open step, so the first chunk read gets fewer bytes than
        // requested.
        std::filesystem::resize_file("data/shrinks.bin", 1000);
        EXPECT_EQ(checker.finalResult(), -1) << "short read";
        EXPECT_EQ(stepRomCheck(), -1);
    }
}

// Progress is bytes read against the sum of the listed sizes, scaled so that 10000 is full.
TEST(RomCheck, ProgressCountsWhatIsRead) {
    ScratchFolder scratch;
    const std::vector<uint8_t> a = patternBytes(MIB8 + 10, 3);
    const std::vector<uint8_t> b = patternBytes(MIB8 / 2, 4);
    writeBytes("data/a.bin", a);
    writeBytes("data/b.bin", b);
    {
        // Listed at half their sizes: the progress passes 10000 before the end.
        Checker checker(lineFor("/data/a.bin", a, "CRC32", static_cast<int64_t>(a.size() / 2)) +
                        lineFor("/data/b.bin", b, "ADD", static_cast<int64_t>(b.size() / 2)));
        int32_t highest = 0;
        int32_t result = 0;
        // The loop runs until the whole list reports its end, recording the highest progress seen.
        for (int i = 0; i < 100 && result != 2; ++i) {
            result = stepRomCheck();
            highest = std::max(highest, getRomCheckProgress());
        }
        EXPECT_EQ(result, 2);
        EXPECT_GT(highest, ROM_PROGRESS_FULL);
        // At the end progress reads as full, even after it has passed full.
        EXPECT_EQ(getRomCheckProgress(), ROM_PROGRESS_FULL);
    }
    {
        // Every listed size 0 but bytes read: full, not a division by zero.
        Checker checker(lineFor("/data/b.bin", b, "ADD", 0));
        // With a listed total of 0 the file still matches and progress reads full.
        EXPECT_EQ(checker.stepsToResult().back(), 1);
        EXPECT_EQ(getRomCheckProgress(), ROM_PROGRESS_FULL);
    }
    {
        // Listed sizes past 4 GiB neither wrap the total nor the share.
        Checker checker(lineFor("/data/b.bin", b, "ADD", 5ll << 30) +
                        lineFor("/data/a.bin", a, "CRC32", 3ll << 30));
        // 5 GiB + 3 GiB is summed in 64 bits, giving 8 GiB.
        EXPECT_EQ(romcheck::test::total(), 8ull << 30);
        // The run stops after the first file, so progress is only b's share of 8 GiB, truncated.
        EXPECT_EQ(checker.stepsToResult().back(), 1);
        EXPECT_EQ(getRomCheckProgress(),
                  static_cast<int32_t>(static_cast<double>(b.size()) / (8ull << 30) * 10000));
    }
}

// A fixed seed makes the forty rounds repeatable; sizes run from 0 to 4999 bytes.
TEST(RomCheck, FastCrcEqualsZlibsAcrossSplits) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const size_t size = random() % 5000;
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes) {
            b = static_cast<uint8_t>(random());
        }
        // The split ranges over 0..size, so an empty first or second part is included.
        const size_t split = size == 0 ? 0 : random() % (size + 1);
        const uint32_t first = romcheck::test::crc32(0, bytes.data(), split);
        const uint32_t fast = romcheck::test::crc32(first, bytes.data() + split, size - split);
        EXPECT_EQ(fast, calcCrc32(0, bytes.data(), size)) << "size " << size << " split " << split;
        EXPECT_EQ(fast, zlibCrc(bytes));
        // calcCrc32 is also the way of processors without carry-less multiplication.
        EXPECT_EQ(calcCrc32(first, bytes.data() + split, size - split), fast);
    }
}

} // namespace
