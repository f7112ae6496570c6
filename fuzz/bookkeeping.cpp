// The bookkeeping over two copies built from a compact description, so that an input is a few
// hundred bytes rather than two whole copies of 358,696 bytes. Per copy, e: first: a shape
// byte, the 36-byte stamp, a count and that many counter changes (slot, counter, value) on a
// payload of "no data"; the byte sum and its complement are computed unless the shape asks for
// stored ones. A byte then picks which of the queries that walk a year run. The copies are
// loaded through a disk of their own (below), then the queries, a play record taken from the
// input and coins run (saving is the writer's, which the tests cover). The input's last two
// bytes also give each copy's file time, so that the choice between two valid copies by their
// write times is reached.
// The layout's faults on arbitrary bytes (short files, payloads cut short) are the
// operator-data target's, which reads copies the same way.
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CDataFileOps.h"
#include "dorvanex/core/opdata/DataFile.h"
#include "dorvanex/core/opdata/DataFileFormat.h"
#include "zq/file/ZqByteWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Shape bits of a copy.
constexpr uint8_t SHAPE_PRESENT = 0x01;
// The byte sum and complement follow the changes instead of being computed.
constexpr uint8_t SHAPE_STORED_SUM = 0x02;
// The file is cut after the payload's first bytes (a torn write).
constexpr uint8_t SHAPE_CUT = 0x04;
// Changed slots carry this year's date, so that the queries read them.
constexpr uint8_t SHAPE_THIS_YEAR = 0x08;

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t u8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= uint32_t{u8()} << (8 * i);
        }
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The two copies and nothing else. A whole copy is some 350 KB, and under the sanitizers every
// fresh buffer of that size is new pages to map and clear: the copies are rewritten in place
// in buffers that outlive the inputs, where the tests' in-memory disk would keep a new buffer
// (and a synced one) for every file put on it.
class CopyDisk final : public CDataFileOps {
public:
    std::vector<uint8_t> files[2];
    bool present[2] = {};
    int64_t written[2] = {};

    bool isDrivePresent(const int drive) override { return drive == 0 || drive == 1; }
    bool makeFolder(const std::u16string&) override { return true; }
    bool replace(const std::u16string&, const std::vector<uint8_t>&) override { return false; }
    Read read(const std::u16string& path, const uint64_t maxSize,
              std::vector<uint8_t>& out) override {
        out.clear();
        const int d = driveOf(path);
        if (d < 0 || !present[d]) {
            return Read::Missing;
        }
        if (files[d].size() > maxSize) {
            return Read::Failed;
        }
        out = files[d];
        return Read::Done;
    }
    bool exists(const std::u16string& path) override {
        const int d = driveOf(path);
        return d >= 0 && present[d];
    }
    bool modifiedTime(const std::u16string& path, int64_t& seconds) override {
        const int d = driveOf(path);
        seconds = d >= 0 ? written[d] : 0;
        return d >= 0 && present[d];
    }
    bool remove(const std::u16string&) override { return false; }
    bool rename(const std::u16string&, const std::u16string&) override { return false; }
    bool append(const std::u16string&, const std::vector<uint8_t>&) override { return true; }

private:
    // The copies' own paths only; logs and other files are not kept.
    static int driveOf(const std::u16string& path) {
        static const std::u16string name = u"/SPORTS_OPTION/BOOKKEEPING";
        if (path.size() != 2 + name.size() || path.compare(2, std::u16string::npos, name) != 0) {
            return -1;
        }
        return path[0] == u'e' || path[0] == u'E' ? 0 : path[0] == u'f' || path[0] == u'F' ? 1 : -1;
    }
};

// A copy of "no data" with a zero stamp, made once: each input starts from a copy of it.
const std::vector<uint8_t>& blankCopy() {
    static const std::vector<uint8_t> blank = [] {
        std::vector<uint8_t> file(bookkeeping::PAYLOAD_SIZE + DATA_FILE_OVERHEAD, 0xFF);
        std::fill_n(file.begin(), DATA_FILE_STAMP_SIZE, uint8_t{0});
        return file;
    }();
    return blank;
}

// A whole copy as the store writes it, changed as the input says, into file (whose buffer is
// kept). The byte sum follows the changes, so that no input pays for a pass over the whole
// payload.
void copyOf(Input& in, const uint8_t shape, const int32_t thisYear, std::vector<uint8_t>& file) {
    file = blankCopy();
    for (uint64_t i = 0; i < DATA_FILE_STAMP_SIZE / 4; ++i) {
        ZqByteWriter::store(file.data() + 4 * i, in.i32());
    }
    uint8_t* const payload = file.data() + DATA_FILE_STAMP_SIZE;
    uint32_t sum = bookkeeping::PAYLOAD_SIZE * 0xFFu;
    const auto put = [payload, &sum](const size_t at, const int32_t value) {
        sum -= calcByteSum(0, payload + at, 4);
        ZqByteWriter::store(payload + at, value);
        sum += calcByteSum(0, payload + at, 4);
    };
    const uint32_t changes = in.u8();
    for (uint32_t k = 0; k < changes; ++k) {
        const uint32_t slot = (in.u8() | uint32_t{in.u8()} << 8) % bookkeeping::SLOTS;
        const uint32_t counter = in.u8() % bookkeeping::COUNTERS;
        const int32_t value = in.i32();
        const size_t at = 4 * (static_cast<size_t>(slot) * bookkeeping::COUNTERS);
        put(at + 4 * counter, value);
        if ((shape & SHAPE_THIS_YEAR) != 0) {
            put(at + 4 * 5, thisYear);
        }
    }
    uint32_t complement = ~sum;
    if ((shape & SHAPE_STORED_SUM) != 0) {
        sum = in.u32();
        complement = in.u32();
    }
    ZqByteWriter::store(payload + bookkeeping::PAYLOAD_SIZE, sum);
    ZqByteWriter::store(payload + bookkeeping::PAYLOAD_SIZE + 4, complement);
    if ((shape & SHAPE_CUT) != 0) {
        file.resize(DATA_FILE_STAMP_SIZE + (in.u8() | uint32_t{in.u8()} << 8) * 8);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) {
        return 0;
    }
    Input in(data, size);
    int32_t today[9] = {};
    const int64_t now = bookkeepingNow();
    bookkeeping::breakDown(now, today);
    static CopyDisk disk;
    for (int d = 0; d < 2; ++d) {
        const uint8_t shape = in.u8();
        disk.present[d] = (shape & SHAPE_PRESENT) != 0;
        if (disk.present[d]) {
            copyOf(in, shape, today[5], disk.files[d]);
            // Written up to a minute around now, as the input's last two bytes say (read apart
            // from the rest, so that the kept seeds keep their meaning).
            const int8_t shift = size >= 2 ? static_cast<int8_t>(data[size - 2 + d]) : 0;
            disk.written[d] = now + shift / 2;
        }
    }
    setDataFileOps(&disk);
    // The store (two whole blocks) is made again only when the input's third byte from the
    // end is odd, so that most inputs load into the store the last one left: the load clears
    // it first, as a reload in the game does.
    if (size >= 3 && (data[size - 3] & 1) != 0) {
        bookkeepingDestroy();
    }
    bookkeepingCreate();
    bookkeepingLoad();
    // The queries that walk a whole year run when the input asks for them, so that the
    // average input stays cheap.
    const uint8_t queries = in.u8();
    std::vector<int32_t> out(7 * bookkeeping::COUNTERS);
    bookkeepingGetLast7DayRecords(out.data());
    bookkeepingGetCoinDataOfLast7Days(out.data());
    using Query = int32_t (*)(int32_t*);
    const Query yearly[4] = {bookkeepingGetCoinDataOfEachDay, bookkeepingGetCoinDataOfEachHour,
                             bookkeepingGetCoinDataOfLast52Weeks, bookkeepingGetGameTimesStatistic};
    for (int q = 0; q < 4; ++q) {
        if ((queries >> q & 1) != 0) {
            yearly[q](out.data());
        }
    }
    int32_t record[bookkeeping::RECORD_FIELDS] = {};
    for (int32_t& field : record) {
        field = in.i32();
    }
    bookkeepingAddPlayRecord(record);
    bookkeepingAddCoin(static_cast<int32_t>(in.u32() % 1000));
    setDataFileOps(nullptr);
    return 0;
}
