// The bookkeeping over two copies built from a compact description, so that an input is a few
// hundred bytes rather than two whole copies of 358,696 bytes. Per copy, e: first: a shape
// byte, the 36-byte stamp, a count and that many counter changes (slot, counter, value) on a
// payload of "no data"; the byte sum and its complement are computed unless the shape asks for
// stored ones. A byte then picks which of the queries that walk a year run. The copies are
// loaded through the in-memory disk, then the queries, a play record taken from the input and
// coins run (saving is the writer's, which the tests cover).
// The layout's faults on arbitrary bytes (short files, payloads cut short) are the
// operator-data target's, which reads copies the same way.
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CMemoryDataFileOps.h"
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

// A copy of "no data" with a zero stamp, made once: each input starts from a copy of it.
const std::vector<uint8_t>& blankCopy() {
    static const std::vector<uint8_t> blank = [] {
        std::vector<uint8_t> file(bookkeeping::PAYLOAD_SIZE + DATA_FILE_OVERHEAD, 0xFF);
        std::fill_n(file.begin(), DATA_FILE_STAMP_SIZE, uint8_t{0});
        return file;
    }();
    return blank;
}

// A whole copy as the store writes it, changed as the input says. The byte sum follows the
// changes, so that no input pays for a pass over the whole payload.
std::vector<uint8_t> copyOf(Input& in, const uint8_t shape, const int32_t thisYear) {
    std::vector<uint8_t> file = blankCopy();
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
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) {
        return 0;
    }
    Input in(data, size);
    int32_t today[9] = {};
    bookkeeping::breakDown(bookkeepingNow(), today);
    CMemoryDataFileOps disk;
    const char16_t* const paths[2] = {u"e:/SPORTS_OPTION/BOOKKEEPING",
                                      u"f:/SPORTS_OPTION/BOOKKEEPING"};
    for (const char16_t* const path : paths) {
        const uint8_t shape = in.u8();
        if ((shape & SHAPE_PRESENT) != 0) {
            disk.putFile(path, copyOf(in, shape, today[5]));
        }
    }
    setDataFileOps(&disk);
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
    bookkeepingDestroy();
    setDataFileOps(nullptr);
    return 0;
}
