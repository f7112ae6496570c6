/*
 * Tests the archive reader ZqArcFile against images that ZqArcWriter builds from a fixed set of
 * entries, checking lookups, loads, size limits, digest failures, truncation and the error code
 * each failure leaves in zqp::getLastError. Most tests run twice through ZqArcFileBothModes: once
 * on an image held in memory and once on the same bytes written under a scratch folder and opened
 * by path. The worker tests drive the asynchronous calls, ropenStart/isRopenFinished and
 * loadStart/isLoadFinished, including decode hooks that run before the claim. ZqFile::sysInit must
 * come before any archive is opened and sysQuit after it is closed. The process-wide remembering
 * switch in zqarc::test must be turned off and cleared again by each test that turns it on.
 */
#include "zq/file/ZqArcFile.h"
#include "zq/file/ZqArcFile_test.h"
#include "zq/file/ZqFile_test.h"
#include "zq/memory/ZqMemAlloc.h"
#include "zq/platform/os/lasterror.h"

#include "ZqArcWriter.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/HangGuard.h"
#include "zq/platform/os/utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <list>
#include <memory>
#include <new>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Deleter that hands a loaded block back to ZqMemAlloc, so every buffer returned by load or
// isLoadFinished is released when its Buffer goes out of scope.
struct Freed {
    void operator()(void* p) const { ZqMemAlloc::deallocate(p); }
};
using Buffer = std::unique_ptr<void, Freed>;

// Widens each char to one char16_t of the same value, which is enough for the plain ASCII names
// built in these tests.
std::u16string wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// The fixture's archive: sizes around the padding and the 4 MiB limit.
std::vector<ZqArcEntry> sampleEntries() {
    // Sizes are chosen around the 8-byte padding and the 4 MiB limit: 5 and 17 need padding, 8
    // needs none, 0 is empty, and 0x400000 is exactly the largest size a load accepts.
    std::vector<ZqArcEntry> entries;
    const struct {
        const char16_t* name;
        size_t size;
        uint64_t time;
    } files[] = {
        {u"speff_common_win.eff", 5, 1},
        {u"SYSTEM\\SPUI100M_RES\\spui100m_res.dld", 8, 0x100000002ull},
        {u"100M\\speff_100M_ready.eff", 1001, 3},
        {u"empty", 0, 4},
        {u"max.bin", 0x400000, 5},
        {u"x", 17, 6},
    };
    // Seeds run 1 to 6 so that no two members hold the same bytes, and a load that returned the
    // wrong member would fail the comparison.
    uint32_t seed = 1;
    for (const auto& f : files) {
        // The second entry's time 0x100000002 has bits above 32; the reader reports only the low
        // word, 2.
        entries.push_back({f.name, patternBytes(f.size, seed++), f.time});
    }
    return entries;
}

std::vector<uint8_t> build(const std::vector<ZqArcEntry>& entries) {
    std::vector<uint8_t> image;
    std::string error;
    // Version 7 is checked by EveryFileComesBackIdentical. On failure the writer's message is
    // reported, and the possibly empty image is still returned, so the caller fails at its own
    // step.
    EXPECT_TRUE(ZqArcWriter::build(entries, 7, image, &error)) << error;
    return image;
}

uint32_t le32(const std::vector<uint8_t>& v, const size_t at) {
    // The top byte is widened to uint32_t before the shift by 24, so it does not shift into the
    // sign bit of the int that the uint8_t is promoted to.
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (static_cast<uint32_t>(v[at + 3]) << 24);
}

void putLe32(std::vector<uint8_t>& v, const size_t at, const uint32_t x) {
    // Writes the low byte first. The vector must already hold at + 4 bytes, because nothing here
    // resizes it.
    for (int i = 0; i < 4; ++i) {
        v[at + i] = static_cast<uint8_t>(x >> (8 * i));
    }
}

// A one-file archive with a header changed by edit and sealed again, so that the checks
// after the header digest see the change.
std::vector<uint8_t> sealedWith(const std::vector<ZqArcEntry>& entries,
                                void (*edit)(std::vector<uint8_t>&)) {
    std::vector<uint8_t> image = build(entries);
    edit(image);
    // Recomputes the header digest over the edited bytes, so that open gets past the digest check
    // and reaches the table checks the edit aims at.
    EXPECT_TRUE(ZqArcWriter::sealHeader(image));
    return image;
}

// Opens an image in memory; the image is copied to a block of its exact size so that the
// sanitizer sees any read past its end.
struct MemoryArchive {
    // An exact-size heap copy puts the last byte at the end of its block, so a read one byte past
    // the image lands outside the allocation.
    explicit MemoryArchive(const std::vector<uint8_t>& bytes)
        : image(std::make_unique<uint8_t[]>(bytes.size())), size(bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), image.get());
    }
    bool open() {
        // Cleared first so that the code read after a failed open comes from this call alone.
        zqp::setLastError(0);
        return arc.ropen(image.get(), static_cast<uint32_t>(size));
    }
    std::unique_ptr<uint8_t[]> image;
    size_t size;
    // Declared after image, so it is destroyed first and never outlives the bytes it was opened
    // on.
    ZqArcFile arc;
};

// Expects the open to fail and to leave no files listed, then returns the code the failure left
// behind.
uint32_t openError(const std::vector<uint8_t>& bytes) {
    MemoryArchive m(bytes);
    EXPECT_FALSE(m.open());
    EXPECT_EQ(m.arc.getNrFiles(), 0u);
    return zqp::getLastError();
}

} // namespace

// Both ways of opening: an image in memory, and a file through the worker.
class ZqArcFileBothModes : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ZqFile::sysInit(); }
    // The archive is closed before ZqFile::sysQuit, the reverse of the order in which SetUp and
    // open set things up.
    void TearDown() override {
        m_arc.close();
        ZqFile::sysQuit();
    }
    // A parameter of true opens the bytes in memory. False writes them to a file and opens it by
    // path.
    bool open(const std::vector<uint8_t>& image) {
        zqp::setLastError(0);
        if (GetParam()) {
            // Every image stays alive to the end: an open archive points into its own.
            const std::vector<uint8_t>& kept = m_images.emplace_back(image);
            // A std::list never moves its existing elements when another is added, so images kept
            // by earlier opens in the same test stay where their archives point.
            return m_arc.ropen(kept.data(), static_cast<uint32_t>(kept.size()));
        }
        writeBytes(m_scratch.root() / "Arc/test.arc", image);
        // The archive path uses backslashes, while writeBytes takes a filesystem path under the
        // scratch root for the same file.
        return m_arc.ropen(u"Arc\\test.arc");
    }

    ScratchFolder m_scratch;
    // Holds every in-memory image for the whole test, because tests reopen after close with new
    // images.
    std::list<std::vector<uint8_t>> m_images;
    ZqArcFile m_arc;
};

TEST_P(ZqArcFileBothModes, EveryFileComesBackIdentical) {
    const std::vector<ZqArcEntry> entries = sampleEntries();
    ASSERT_TRUE(open(build(entries)));
    EXPECT_EQ(m_arc.getVersion(), 7u);
    ASSERT_EQ(m_arc.getNrFiles(), entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const ZqArcEntry& e = entries[i];
        EXPECT_EQ(std::u16string(m_arc.getFileName(i)), e.name);
        EXPECT_EQ(m_arc.getFileSize(i), e.data.size());
        // Only the low 32 bits of the stored time come back: 0x100000002 reads as 2.
        EXPECT_EQ(m_arc.getFileDate(i), static_cast<int64_t>(e.time & 0xFFFFFFFFu));
        // Starts at 99 so the check below sees that searchFileNr wrote the index rather than left
        // it alone.
        uint32_t index = 99;
        EXPECT_NE(m_arc.searchFileNr(e.name.c_str(), &index), 0u);
        EXPECT_EQ(index, i);

        uint32_t size = 0;
        // minSize 0 and a size pointer with value 0 set no lower bound and no limit, and the
        // actual size is written back.
        const Buffer data(m_arc.load(e.name.c_str(), 0, &size));
        ASSERT_NE(data, nullptr) << std::hex << zqp::getLastError();
        ASSERT_EQ(size, e.data.size());
        EXPECT_TRUE(std::equal(e.data.begin(), e.data.end(), static_cast<uint8_t*>(data.get())));
        // The padding up to 8 bytes comes along, as the writer stored it.
        for (size_t k = e.data.size(); k < ZqArcFile::calcPadding(e.data.size()); ++k) {
            EXPECT_EQ(static_cast<uint8_t*>(data.get())[k], 0);
        }
    }
    const uint32_t n = m_arc.getNrFiles();
    // Index n is one past the last file, and every query for it gives the empty answer instead of
    // reading beyond the tables.
    EXPECT_EQ(m_arc.getFileName(n), nullptr);
    EXPECT_EQ(m_arc.getFileSize(n), 0u);
    EXPECT_EQ(m_arc.getFileDate(n), 0);
}

TEST_P(ZqArcFileBothModes, NamesMatchExactly) {
    ASSERT_TRUE(open(build(sampleEntries())));
    // Case, separator, a missing extension, the empty name and a trailing space each miss, so
    // lookup compares names exactly.
    for (const char16_t* const name :
         {u"SPEFF_COMMON_WIN.EFF", u"SYSTEM/SPUI100M_RES/spui100m_res.dld", u"speff_common_win",
          u"", u"speff_common_win.eff "}) {
        EXPECT_EQ(m_arc.searchFileNr(name), 0u);
        zqp::setLastError(0);
        EXPECT_EQ(m_arc.load(name), nullptr);
        EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_NOT_FOUND);
    }
    zqp::setLastError(0);
    // A null name is told apart from a name that is absent: ERROR_NULL rather than
    // ERROR_NOT_FOUND.
    EXPECT_EQ(m_arc.load(nullptr), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_NULL);
}

TEST_P(ZqArcFileBothModes, SizeRulesOfALoad) {
    ASSERT_TRUE(open(build(sampleEntries())));
    // minSize is a lower bound on the member's size. The value behind the size pointer is an
    // inclusive upper limit, where 0 means none, and it is replaced by the real size on success.
    const struct {
        uint32_t minSize;
        bool withSize;
        uint32_t limit;
        bool loads;
    } cases[] = {
        {0, false, 0, true},        {5, true, 0, true}, {6, true, 0, false},
        {0, true, 4, false},        {0, true, 5, true}, {0, true, 0x400000, true},
        {0, true, 0x400001, false},
    };
    for (const auto& c : cases) {
        // The variable carries the limit in and the loaded size out.
        uint32_t size = c.limit;
        zqp::setLastError(0);
        const Buffer data(
            m_arc.load(u"speff_common_win.eff", c.minSize, c.withSize ? &size : nullptr));
        EXPECT_EQ(data != nullptr, c.loads) << c.minSize << " " << c.limit;
        if (c.loads) {
            if (c.withSize) {
                EXPECT_EQ(size, 5u);
            }
        } else {
            EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_SIZE);
        }
    }
}

TEST_P(ZqArcFileBothModes, DamagedDataFailsOnlyItsOwnFile) {
    const std::vector<ZqArcEntry> entries = sampleEntries();
    const std::vector<uint8_t> image = build(entries);
    // The header size is the little-endian word at byte 4, and the first member's data starts
    // right after the header.
    const uint32_t headerSize = le32(image, 4);
    // Offsets of file 2's first data byte, its padding, and its digest.
    uint64_t offset = headerSize;
    // Each member takes its padded size plus a 32-byte digest: 8 + 32 for the 5-byte file and 8 +
    // 32 for the 8-byte one, so file 2 starts at headerSize + 80.
    for (int i = 0; i < 2; ++i) {
        offset += ZqArcFile::calcPadding(entries[i].data.size()) + 32;
    }
    const uint64_t padded = ZqArcFile::calcPadding(entries[2].data.size());
    // With 1001 bytes padded to 1008, the flips hit the first data byte, a middle one, the last
    // padding byte and the last digest byte, so padding is covered by the digest too.
    for (const uint64_t at : {offset, offset + 1000, offset + padded - 1, offset + padded + 31}) {
        std::vector<uint8_t> damaged = image;
        damaged[at] ^= 0x01;
        // Reopening an open archive fails with ERROR_ALREADY_OPEN, so each damaged image needs a
        // close first.
        m_arc.close();
        ASSERT_TRUE(open(damaged));
        zqp::setLastError(0);
        EXPECT_EQ(m_arc.load(entries[2].name.c_str()), nullptr) << at;
        EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_DATA_DIGEST);
        // Members 1, 3 and 5 still load from the same damaged image, so a load checks only its own
        // member's digest.
        for (const size_t other : {size_t{1}, size_t{3}, size_t{5}}) {
            const Buffer data(m_arc.load(entries[other].name.c_str()));
            EXPECT_NE(data, nullptr);
        }
    }
}

// A program that keeps checked bytes (the game harness does, across its runs) answers a check
// of the same bytes from them, and still fails every damaged member and header.
TEST_P(ZqArcFileBothModes, RememberedChecksStillFailDamagedBytes) {
    // Turns remembering off and clears the store in its destructor, which also runs when an ASSERT
    // returns early, so later tests start without remembered checks.
    struct Remembering {
        Remembering() { zqarc::test::setRememberChecked(true); }
        ~Remembering() {
            zqarc::test::setRememberChecked(false);
            zqarc::test::forgetChecked();
        }
    } const remembering;
    const std::vector<ZqArcEntry> entries = sampleEntries();
    const std::vector<uint8_t> image = build(entries);
    const auto loadAll = [&] {
        for (const ZqArcEntry& e : entries) {
            const Buffer data(m_arc.load(e.name.c_str()));
            ASSERT_NE(data, nullptr);
            // An empty member skips memcmp through the short-circuit, so memcmp never runs with an
            // empty vector's data pointer.
            EXPECT_TRUE(e.data.empty() ||
                        std::memcmp(data.get(), e.data.data(), e.data.size()) == 0);
        }
    };
    ASSERT_TRUE(open(image));
    loadAll();
    // Counted after the first pass, which hashes everything; the second pass over the same bytes
    // must be answered from memory.
    const size_t before = zqarc::test::checksRemembered();
    m_arc.close();
    ASSERT_TRUE(open(image));
    loadAll();
    // The header and every member, answered without hashing.
    EXPECT_EQ(zqarc::test::checksRemembered(), before + 1 + entries.size());

    const uint32_t headerSize = le32(image, 4);
    const uint64_t offset = headerSize + ZqArcFile::calcPadding(entries[0].data.size()) + 32 +
                            ZqArcFile::calcPadding(entries[1].data.size()) + 32;
    const uint64_t padded = ZqArcFile::calcPadding(entries[2].data.size());
    // The same three kinds of flip as in DamagedDataFailsOnlyItsOwnFile, made while the undamaged
    // image's checks are remembered.
    for (const uint64_t at : {offset, offset + padded - 1, offset + padded + 31}) {
        std::vector<uint8_t> damaged = image;
        damaged[at] ^= 0x01;
        m_arc.close();
        ASSERT_TRUE(open(damaged));
        zqp::setLastError(0);
        EXPECT_EQ(m_arc.load(entries[2].name.c_str()), nullptr) << at;
        EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_DATA_DIGEST) << at;
    }
    std::vector<uint8_t> damagedHeader = image;
    // Flips a byte of the first name inside the header; the sealed digest no longer matches, and
    // the remembered header check must not hide that.
    damagedHeader[ZqArcFile::headerNamesPos(entries.size())] ^= 0x10;
    m_arc.close();
    EXPECT_FALSE(open(damagedHeader));
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_HEADER_DIGEST);
}

// Large members of a settled file are kept whole across loads while remembering is on: handed
// out again, with their bytes, without a read; a file rewritten in place, soon or long after,
// is read and checked again.
TEST(ZqArcFileKept, LargeMembersOfASettledFileAreHandedOutAgainUntilItIsRewritten) {
    const ScratchFolder scratch;
    ZqFile::sysInit();
    zqarc::test::setRememberChecked(true);
    const std::vector<ZqArcEntry> entries = sampleEntries();
    const ZqArcEntry& large = entries[4];
    const std::vector<uint8_t> image = build(entries);
    const fs::path path = scratch.root() / "Arc/test.arc";
    // A settled file gets a write time an hour back. A file just written keeps the current time,
    // and writing it again at once may leave the stamp unchanged.
    const auto write = [&path](const std::vector<uint8_t>& bytes, const bool settled) {
        writeBytes(path, bytes);
        if (settled) {
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
        }
    };
    // Each call opens a fresh ZqArcFile, so anything handed out again across calls is kept outside
    // the archive object.
    const auto load = [] {
        ZqArcFile arc;
        zqp::setLastError(0);
        return arc.ropen(u"Arc\\test.arc") ? Buffer(arc.load(u"max.bin")) : Buffer();
    };
    const auto holdsLarge = [&large](const Buffer& data) {
        return data != nullptr &&
               std::memcmp(data.get(), large.data.data(), large.data.size()) == 0;
    };

    const uint32_t headerSize = le32(image, 4);
    uint64_t offset = headerSize;
    // Sums the space of members 0 to 3 to reach max.bin's first data byte; the byte flipped at
    // 1000 lies well inside it.
    for (size_t i = 0; i < 4; ++i) {
        offset += ZqArcFile::calcPadding(entries[i].data.size()) + 32;
    }
    std::vector<uint8_t> damaged = image;
    damaged[offset + 1000] ^= 0x01;
    // A file just written, rewritten in place at once, may keep its stamp: it is never kept.
    write(image, false);
    // With the unsettled file nothing is kept, so the damaged rewrite below is read and fails its
    // digest.
    EXPECT_TRUE(holdsLarge(load()));
    write(damaged, false);
    EXPECT_EQ(load(), nullptr) << "rewritten at once";
    EXPECT_EQ(zqarc::test::membersKept(), 0u);

    write(image, true);
    const void* first = nullptr;
    {
        const Buffer data = load();
        ASSERT_TRUE(holdsLarge(data));
        first = data.get();
        // Loaded while the kept one is out: a block of its own.
        const Buffer second = load();
        EXPECT_TRUE(holdsLarge(second));
        EXPECT_NE(second.get(), first);
    }
    EXPECT_EQ(zqarc::test::membersKept(), 1u);
    {
        // With no earlier block held, the kept member itself comes back: same address, no new
        // read.
        const Buffer again = load();
        EXPECT_TRUE(holdsLarge(again));
        EXPECT_EQ(again.get(), first) << "the kept member was read again";
    }

    // A damaged rewrite is caught both when its stamp may match the kept one and when it is
    // settled an hour back.
    for (const bool settled : {false, true}) {
        write(damaged, settled);
        EXPECT_EQ(load(), nullptr) << "rewritten, settled " << settled;
        EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_DATA_DIGEST) << "settled " << settled;
    }
    zqarc::test::setRememberChecked(false);
    zqarc::test::forgetChecked();
    // Clearing the store drops the kept member, bringing the count back to 0.
    EXPECT_EQ(zqarc::test::membersKept(), 0u);
    ZqFile::sysQuit();
}

TEST_P(ZqArcFileBothModes, TruncatedArchivesAreRefusedAtEveryBoundary) {
    const std::vector<ZqArcEntry> entries = sampleEntries();
    const std::vector<uint8_t> image = build(entries);
    const uint32_t n = static_cast<uint32_t>(entries.size());
    const uint32_t headerSize = le32(image, 4);
    // Cuts at 1, 8 and 103 bytes are refused by total size before the header is read. Cuts inside
    // the header tables, at the header digest and at the header's end give ERROR_HEADER_SIZE.
    std::vector<std::pair<size_t, uint32_t>> cuts = {
        {1, ZqArcFile::ERROR_SIZE},
        {8, ZqArcFile::ERROR_SIZE},
        {103, ZqArcFile::ERROR_SIZE},
        {ZqArcFile::headerNameSizesPos(n, 0), ZqArcFile::ERROR_HEADER_SIZE},
        {ZqArcFile::headerDataSizesPos(n, 0), ZqArcFile::ERROR_HEADER_SIZE},
        {ZqArcFile::headerNamesPos(n), ZqArcFile::ERROR_HEADER_SIZE},
        {headerSize - 32, ZqArcFile::ERROR_HEADER_SIZE},
        {headerSize, ZqArcFile::ERROR_HEADER_SIZE},
    };
    uint64_t end = headerSize;
    for (const ZqArcEntry& e : entries) {
        // For each member, a cut one byte after its start and one before its end, digest included,
        // e.g. headerSize + 1 and headerSize + 39 for the first.
        cuts.emplace_back(end + 1, ZqArcFile::ERROR_DATA_SIZE);
        end += ZqArcFile::calcPadding(e.data.size()) + 32;
        cuts.emplace_back(end - 1, ZqArcFile::ERROR_DATA_SIZE);
    }
    for (const auto& [cut, code] : cuts) {
        // A header-table cut that falls below MIN_ARCHIVE_SIZE would be refused by size first, so
        // only ERROR_SIZE cases are tried there.
        if (cut >= ZqArcFile::MIN_ARCHIVE_SIZE || code == ZqArcFile::ERROR_SIZE) {
            m_arc.close();
            EXPECT_FALSE(open(std::vector<uint8_t>(image.begin(), image.begin() + cut))) << cut;
            EXPECT_EQ(zqp::getLastError(), code) << cut;
            EXPECT_EQ(m_arc.getNrFiles(), 0u);
        }
    }
    // Bytes after the last digest are ignored.
    std::vector<uint8_t> longer = image;
    // Five extra bytes after the last digest still open, so the reader asks only for a minimum
    // length.
    longer.resize(image.size() + 5, 0xAA);
    EXPECT_TRUE(open(longer));
}

TEST_P(ZqArcFileBothModes, OpenAndCloseStates) {
    const std::vector<uint8_t> image = build(sampleEntries());
    // A closed archive reports version 0, and a load on it gives ERROR_NOT_OPEN.
    EXPECT_EQ(m_arc.getVersion(), 0u);
    zqp::setLastError(0);
    EXPECT_EQ(m_arc.load(u"x"), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_NOT_OPEN);
    ASSERT_TRUE(open(image));
    // setFileIo is refused while an archive is open and accepted after close.
    EXPECT_FALSE(m_arc.setFileIo(nullptr));
    EXPECT_FALSE(open(image));
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_ALREADY_OPEN);
    // The refused second open leaves the first one's six files in place.
    EXPECT_EQ(m_arc.getNrFiles(), sampleEntries().size());
    m_arc.close();
    EXPECT_EQ(m_arc.getNrFiles(), 0u);
    EXPECT_EQ(m_arc.getFileName(0), nullptr);
    EXPECT_TRUE(m_arc.setFileIo(nullptr));
    EXPECT_TRUE(open(image));
}

INSTANTIATE_TEST_SUITE_P(Modes, ZqArcFileBothModes, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the instances Memory and File, after the parameter.
                             return info.param ? "Memory" : "File";
                         });

TEST(ZqArcFileHeader, AnyChangedHeaderByteFailsTheDigest) {
    std::vector<ZqArcEntry> entries = sampleEntries();
    // Without the cut to 40 bytes, each of the headerSize copies below would carry the 4 MiB
    // member.
    entries[4].data.resize(40); // keeps the copies below small
    const std::vector<uint8_t> image = build(entries);
    const uint32_t headerSize = le32(image, 4);
    for (uint32_t at = 0; at < headerSize; ++at) {
        // Bytes 4 to 7 are skipped, because a changed header size fails the size checks before any
        // digest is computed. Every other byte, the digest's own included, must fail the digest.
        if (at >= 4 && at < 8) {
            continue; // the header size itself: checked before the digest
        }
        std::vector<uint8_t> damaged = image;
        damaged[at] ^= 0x10;
        EXPECT_EQ(openError(damaged), ZqArcFile::ERROR_HEADER_DIGEST) << at;
    }
}

TEST(ZqArcFileHeader, SealedHeadersWithBrokenTablesAreRefused) {
    const std::vector<ZqArcEntry> one = {{u"a.bin", patternBytes(5, 1), 0}};
    const struct {
        const char* what;
        void (*edit)(std::vector<uint8_t>&);
        uint32_t code;
    } cases[] = {
        {"1001 files", [](std::vector<uint8_t>& v) { putLe32(v, 8, 1001); },
         ZqArcFile::ERROR_TOO_MANY_FILES},
        {"tables beyond the header", [](std::vector<uint8_t>& v) { putLe32(v, 8, 1000); },
         ZqArcFile::ERROR_HEADER_SIZE},
        {"tables reaching the digest", [](std::vector<uint8_t>& v) { putLe32(v, 8, 3); },
         ZqArcFile::ERROR_HEADER_SIZE},
        {"name size 522", [](std::vector<uint8_t>& v) { putLe32(v, 24, 522); },
         ZqArcFile::ERROR_NAME},
        {"name size 3", [](std::vector<uint8_t>& v) { putLe32(v, 24, 3); }, ZqArcFile::ERROR_NAME},
        {"odd name size", [](std::vector<uint8_t>& v) { putLe32(v, 24, 11); },
         ZqArcFile::ERROR_NAME},
        {"name into the digest", [](std::vector<uint8_t>& v) { putLe32(v, 24, 18); },
         ZqArcFile::ERROR_NAME},
        {"no terminator", [](std::vector<uint8_t>& v) { v[32 + 10] = 'b'; }, ZqArcFile::ERROR_NAME},
        {"data size 0x400001", [](std::vector<uint8_t>& v) { putLe32(v, 28, 0x400001); },
         ZqArcFile::ERROR_DATA_SIZE},
        {"data beyond the end", [](std::vector<uint8_t>& v) { putLe32(v, 28, 6 + 8); },
         ZqArcFile::ERROR_DATA_SIZE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(openError(sealedWith(one, c.edit)), c.code) << c.what;
    }

    // Header sizes below 72, at the archive size and beyond it are refused before anything
    // else is read.
    std::vector<uint8_t> image = build(one);
    // 0 and 71 are below the 72-byte minimum; the archive's own size and 0xFFFFFFFF leave no room
    // for data.
    for (const uint32_t h : {0u, 71u, static_cast<uint32_t>(image.size()), 0xFFFFFFFFu}) {
        std::vector<uint8_t> v = image;
        putLe32(v, 4, h);
        EXPECT_EQ(openError(v), ZqArcFile::ERROR_HEADER_SIZE) << h;
    }
    EXPECT_EQ(openError(std::vector<uint8_t>(image.begin(), image.begin() + 103)),
              ZqArcFile::ERROR_SIZE);
    ZqArcFile arc;
    zqp::setLastError(0);
    // A null image gives ERROR_NULL even with a size that would otherwise pass.
    EXPECT_FALSE(arc.ropen(nullptr, 200));
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_NULL);
}

TEST(ZqArcFileHeader, AHeaderOfOddLengthCannotHideDataPastTheEnd) {
    // A header stretched by 3 bytes puts the data area off the 8-byte grid: the file's data,
    // padding and digest then end 3 bytes later than a walk in whole multiples of 8 from the
    // header's end would say. The archive below is exactly as long as that short walk.
    const std::vector<ZqArcEntry> one = {{u"a.bin", patternBytes(5, 1), 0}};
    const std::vector<uint8_t> image = build(one);
    const uint32_t h = le32(image, 4);
    // Keeps the header without its 32-byte digest, adds 3 zero bytes and room for a new digest,
    // then records the size h + 3 and seals it.
    std::vector<uint8_t> stretched(image.begin(), image.begin() + (h - 32));
    stretched.insert(stretched.end(), 3, 0);
    stretched.insert(stretched.end(), 32, 0);
    putLe32(stretched, 4, h + 3);
    ASSERT_TRUE(ZqArcWriter::sealHeader(stretched));
    // Appends the member's data, padding and digest from the original image, now starting 3 bytes
    // later.
    stretched.insert(stretched.end(), image.begin() + h, image.end());
    // Cuts to the length a walk in whole 8-byte steps from h + 3 would give, which stops short of
    // the digest's last bytes, so the data size check must catch it.
    stretched.resize(ZqArcFile::calcPadding(h + 3 + 5) + 32);
    EXPECT_EQ(openError(stretched), ZqArcFile::ERROR_DATA_SIZE);
    // With its full length it opens and the file loads.
    stretched.insert(stretched.end(), image.end() - 3, image.end());
    MemoryArchive m(stretched);
    ASSERT_TRUE(m.open());
    const Buffer data(m.arc.load(u"a.bin"));
    EXPECT_NE(data, nullptr);
}

TEST(ZqArcFileHeader, AThousandFilesOpenAndAreFound) {
    std::vector<ZqArcEntry> entries;
    for (uint32_t i = 0; i < ZqArcFile::MAX_FILES; ++i) {
        // Names f0 to f999 with sizes cycling through 0 to 12, so members of every padding
        // remainder sit side by side.
        entries.push_back({wide("f" + std::to_string(i)), patternBytes(i % 13, i), i});
    }
    const std::vector<uint8_t> image = build(entries);
    MemoryArchive m(image);
    ASSERT_TRUE(m.open());
    EXPECT_EQ(m.arc.getNrFiles(), 1000u);
    // Every name leads to its own index and data offset.
    uint64_t offset = le32(image, ZqArcFile::headerSzHeaderPos);
    for (uint32_t i = 0; i < ZqArcFile::MAX_FILES; ++i) {
        uint32_t index = 0;
        ASSERT_EQ(m.arc.searchFileNr(wide("f" + std::to_string(i)).c_str(), &index), offset);
        EXPECT_EQ(index, i);
        // Each step adds the padded size and the digest size, mirroring the reader's layout.
        offset += ZqArcFile::calcPadding(i % 13) + ZqArcFile::SZ_SHA;
    }
    // "f1000" lies one past the last name; it returns 0, the not-found result.
    EXPECT_EQ(m.arc.searchFileNr(u"f1000"), 0u);
    uint32_t size = 0;
    const Buffer data(m.arc.load(u"f998", 0, &size));
    ASSERT_NE(data, nullptr);
    // 998 % 13 = 10 bytes.
    EXPECT_EQ(size, 998u % 13);

    entries.push_back({u"one too many", {}, 0});
    std::vector<uint8_t> refused;
    // A 1001st entry exceeds MAX_FILES, and the writer refuses it.
    EXPECT_FALSE(ZqArcWriter::build(entries, 1, refused));
}

TEST(ZqArcFileHeader, ASealedDuplicateNameFindsTheFirstFile) {
    // The writer refuses two equal names; a header changed and sealed again may still hold
    // them, and the first one in header order is found.
    const std::vector<uint8_t> image =
        sealedWith({{u"ab", patternBytes(3, 1), 0}, {u"ac", patternBytes(9, 2), 0}},
                   [](std::vector<uint8_t>& v) {
                       // The second name's second character, after the first name's six bytes.
                       v[ZqArcFile::headerNamesPos(2) + 6 + 2] = 'b';
                   });
    MemoryArchive m(image);
    ASSERT_TRUE(m.open());
    uint32_t index = 9;
    EXPECT_NE(m.arc.searchFileNr(u"ab", &index), 0u);
    EXPECT_EQ(index, 0u);
    // "ac" no longer exists, and getFileName shows the second entry is now "ab" too.
    EXPECT_EQ(m.arc.searchFileNr(u"ac"), 0u);
    EXPECT_EQ(std::u16string(m.arc.getFileName(1)), u"ab");
}

class ZqArcFileWorker : public ::testing::Test {
protected:
    void SetUp() override { ZqFile::sysInit(); }
    void TearDown() override { ZqFile::sysQuit(); }
    ScratchFolder m_scratch;
};

TEST_F(ZqArcFileWorker, StartedOpensAndLoadsReportTheirErrorsToTheClaimer) {
    const std::vector<ZqArcEntry> entries = sampleEntries();
    std::vector<uint8_t> image = build(entries);
    writeBytes(m_scratch.root() / "good.arc", image);
    // Flips a header byte before writing bad.arc, so its open fails the header digest.
    image[20] ^= 1;
    writeBytes(m_scratch.root() / "bad.arc", image);

    ZqArcFile good;
    ZqArcFile bad;
    ZqArcFile missing;
    // Opens by "GOOD.arc" while the file was written as good.arc, and this open is expected to
    // succeed.
    const uint32_t goodId = good.ropenStart(u"GOOD.arc");
    const uint32_t badId = bad.ropenStart(u"bad.arc");
    const uint32_t missingId = missing.ropenStart(u"none.arc");
    bool opened = false;
    // The flag is filled in only once isRopenFinished returns true; the error code is read after
    // that, on this thread.
    while (!good.isRopenFinished(goodId, &opened)) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(opened);
    while (!bad.isRopenFinished(badId, &opened)) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_HEADER_DIGEST);
    while (!missing.isRopenFinished(missingId, &opened)) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_NOT_FOUND);

    std::vector<uint32_t> ids;
    for (const ZqArcEntry& e : entries) {
        ids.push_back(good.loadStart(e.name.c_str(), 0, 0));
    }
    // A limit of 0x3FFFFF is one byte below max.bin's size, so this load fails with ERROR_SIZE.
    const uint32_t tooBig = good.loadStart(u"max.bin", 0, 0x3FFFFF);
    for (size_t i = 0; i < entries.size(); ++i) {
        void* buffer = nullptr;
        uint32_t size = 0;
        while (!good.isLoadFinished(ids[i], &buffer, &size)) {
            std::this_thread::yield();
        }
        // Wrapped so that each block is freed even if a later ASSERT ends the test.
        const Buffer data(buffer);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(size, entries[i].data.size());
        EXPECT_TRUE(std::equal(entries[i].data.begin(), entries[i].data.end(),
                               static_cast<uint8_t*>(buffer)));
    }
    void* buffer = nullptr;
    uint32_t size = 0;
    while (!good.isLoadFinished(tooBig, &buffer, &size)) {
        std::this_thread::yield();
    }
    EXPECT_EQ(buffer, nullptr);
    // On this failure, size keeps the limit that was passed in rather than being reset.
    EXPECT_EQ(size, 0x3FFFFFu);
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_SIZE);
}

TEST_F(ZqArcFileWorker, AFileCutShortAfterOpeningGivesAShortRead) {
    const std::vector<ZqArcEntry> entries = sampleEntries();
    writeBytes(m_scratch.root() / "a.arc", build(entries));
    ZqArcFile arc;
    ASSERT_TRUE(arc.ropen(u"a.arc"));
    // Cutting 40 bytes removes the digest and part of the data of the last member, "x": 17 bytes
    // padded to 24, plus 32.
    fs::resize_file(m_scratch.root() / "a.arc", fs::file_size(m_scratch.root() / "a.arc") - 40);
    zqp::setLastError(0);
    EXPECT_EQ(arc.load(u"x"), nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_SHORT_READ);
    // The first member lies well before the cut and still loads; only reads that reach the missing
    // bytes fail.
    const Buffer first(arc.load(entries[0].name.c_str()));
    EXPECT_NE(first, nullptr);
}

TEST_F(ZqArcFileWorker, ReadersShareTheWorkerUnderLoad) {
    std::vector<ZqArcEntry> entries;
    for (uint32_t i = 0; i < 60; ++i) {
        // Sixty members of 1000 + 97·i bytes, each larger than the last, under a "d\" folder name.
        entries.push_back({wide("d\\f" + std::to_string(i)), patternBytes(1000 + 97 * i, i), i});
    }
    writeBytes(m_scratch.root() / "load.arc", build(entries));
    // Threads with readers of their own load synchronously while the main thread polls.
    std::atomic<uint32_t> failures{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 3; ++t) {
        threads.emplace_back([&entries, &failures, t] {
            ZqArcFile arc;
            if (!arc.ropen(u"load.arc")) {
                ++failures;
                return;
            }
            for (uint32_t r = 0; r < 60; ++r) {
                // (r * 7 + t) % 60 gives each of the three threads a different order through the
                // members.
                const ZqArcEntry& e = entries[(r * 7 + t) % entries.size()];
                uint32_t size = 0;
                const Buffer data(arc.load(e.name.c_str(), 0, &size));
                if (data == nullptr || size != e.data.size() ||
                    !std::equal(e.data.begin(), e.data.end(), static_cast<uint8_t*>(data.get()))) {
                    ++failures;
                }
            }
        });
    }
    ZqArcFile arc;
    ASSERT_TRUE(arc.ropen(u"load.arc"));
    std::vector<uint32_t> ids;
    for (const ZqArcEntry& e : entries) {
        ids.push_back(arc.loadStart(e.name.c_str(), 0, 0));
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        void* buffer = nullptr;
        // The main thread's asynchronous loads are polled while the three threads issue
        // synchronous loads of their own.
        while (!arc.isLoadFinished(ids[i], &buffer)) {
            // Queries are allowed while loads are pending.
            EXPECT_EQ(arc.getNrFiles(), 60u);
            std::this_thread::yield();
        }
        const Buffer data(buffer);
        EXPECT_NE(data, nullptr);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(failures.load(), 0u);
}

namespace {

// What the test hook made: the bytes' sum, and the thread it ran on.
struct ByteSum : ZqFile::Decoded {
    uint64_t sum = 0;
    std::thread::id thread;
};

ZqFile::DecodeHook summing() {
    // Sums the member's bytes into a 64-bit total and records the thread the hook runs on.
    return [](const void* const data, const uint32_t size) {
        auto made = std::make_unique<ByteSum>();
        for (uint32_t i = 0; i < size; ++i) {
            made->sum += static_cast<const uint8_t*>(data)[i];
        }
        made->thread = std::this_thread::get_id();
        return std::unique_ptr<ZqFile::Decoded>(std::move(made));
    };
}

} // namespace

TEST_F(ZqArcFileWorker, ADecodeHookRunsOnTheWorkerAndItsResultGoesToTheClaimer) {
    const std::vector<ZqArcEntry> entries = sampleEntries();
    writeBytes(m_scratch.root() / "a.arc", build(entries));
    ZqArcFile arc;
    ASSERT_TRUE(arc.ropen(u"a.arc"));
    const ZqArcEntry& file = entries[2];
    uint64_t sum = 0;
    for (const uint8_t b : file.data) {
        sum += b;
    }
    // Four loads are queued before any is claimed: a normal one, one over its limit, one whose
    // hook throws, and one whose result is left untaken.
    const uint32_t decodedId = arc.loadStart(file.name.c_str(), 0, 0, summing());
    const uint32_t tooBigId = arc.loadStart(u"max.bin", 0, 0x3FFFFF, summing());
    const uint32_t throwingId = arc.loadStart(
        file.name.c_str(), 0, 0,
        [](const void*, uint32_t) -> std::unique_ptr<ZqFile::Decoded> { throw std::bad_alloc(); });
    const uint32_t droppedId = arc.loadStart(file.name.c_str(), 0, 0, summing());

    // Polls until the load is done, then wraps the block; the decoded result is moved out only
    // when a pointer is given.
    const auto claim = [&arc](const uint32_t id, std::unique_ptr<ZqFile::Decoded>* decoded) {
        void* buffer = nullptr;
        uint32_t size = 0;
        while (!arc.isLoadFinished(id, &buffer, &size, decoded)) {
            std::this_thread::yield();
        }
        return Buffer(buffer);
    };
    std::unique_ptr<ZqFile::Decoded> decoded;
    {
        // The bytes arrive unchanged, with what the hook made of them on the worker.
        const Buffer data = claim(decodedId, &decoded);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(
            std::equal(file.data.begin(), file.data.end(), static_cast<uint8_t*>(data.get())));
        const auto* const made = dynamic_cast<const ByteSum*>(decoded.get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->sum, sum);
        // A different thread id shows that the hook ran away from the thread that claimed the
        // result.
        EXPECT_NE(made->thread, std::this_thread::get_id());
    }
    // A failed read runs no hook and still reports its error.
    EXPECT_EQ(claim(tooBigId, &decoded), nullptr);
    EXPECT_EQ(decoded, nullptr);
    EXPECT_EQ(zqp::getLastError(), ZqArcFile::ERROR_SIZE);
    // A hook that throws leaves the load whole and the worker serving.
    EXPECT_NE(claim(throwingId, &decoded), nullptr);
    EXPECT_EQ(decoded, nullptr);
    EXPECT_TRUE(ZqFile::isWorkerAlive());
    // A claim that does not take the result drops it (the sanitizer sees a leak otherwise).
    EXPECT_NE(claim(droppedId, nullptr), nullptr);
}

TEST_F(ZqArcFileWorker, TheFixedStepWaitCoversARunningDecodeHook) {
    const std::vector<ZqArcEntry> entries = sampleEntries();
    writeBytes(m_scratch.root() / "a.arc", build(entries));
    ZqArcFile arc;
    ASSERT_TRUE(arc.ropen(u"a.arc"));
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    const uint32_t id = arc.loadStart(
        u"x", 0, 0,
        [&entered, &release](const void*, uint32_t) -> std::unique_ptr<ZqFile::Decoded> {
            entered = true;
            while (!release) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return nullptr;
        });
    while (!entered) {
        std::this_thread::yield();
    }
    // A frame must not start while the hook still works: its result would arrive a frame late
    // on a slower machine.
    std::u16string pending;
    // A 20 ms wait must report the unfinished request, named by its member "x", rather than count
    // the worker as idle.
    EXPECT_FALSE(zqfile::test::waitForRequests(20, pending));
    EXPECT_EQ(pending, u"x");
    release = true;
    // Only against a worker that never ends: the wait returns as soon as it is idle.
    EXPECT_TRUE(zqfile::test::waitForRequests(
        static_cast<uint32_t>(std::chrono::milliseconds(zqtest::HANG_LIMIT).count()), pending))
        << "the file worker stopped at " << zqp::utf16ToUtf8(pending);
    void* buffer = nullptr;
    // After the idle wait the load is already done, so a single check without polling is enough.
    EXPECT_TRUE(arc.isLoadFinished(id, &buffer));
    const Buffer data(buffer);
    EXPECT_NE(data, nullptr);
}
