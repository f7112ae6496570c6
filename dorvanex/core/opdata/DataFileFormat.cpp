#include "dorvanex/core/opdata/DataFileFormat.h"

#include "zq/zq.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint32_t calcByteSum(uint32_t running, const void* const data, const uint64_t size) {
    const uint8_t* const bytes = static_cast<const uint8_t*>(data);
    uint64_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step into two 64-bit sums (the sum of absolute differences with zero): the
    // bookkeeping sums 358,652 bytes on every load and save, and the ROM check whole data sets.
    // The wide sums cannot overflow, and the total modulo 2^32 is the byte-wise sum's.
    __m128i sums = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(block, zero));
    }
    running += static_cast<uint32_t>(_mm_cvtsi128_si64(sums)) +
               static_cast<uint32_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
    for (; i < size; ++i) {
        running += bytes[i];
    }
    return running;
}

uint32_t calcDataSum(const void* const data, const uint64_t size) {
    return calcByteSum(0, data, size);
}

namespace {

// The CRC-32 tables for eight bytes at a time (slicing by eight): the ROM check and the data-set
// builder run it over whole data sets.
struct CrcTables {
    std::array<std::array<uint32_t, 256>, 8> t{};
    CrcTables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) {
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            }
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i) {
            for (size_t k = 1; k < 8; ++k) {
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
            }
        }
    }
};

const CrcTables& crcTables() {
    static const CrcTables tables;
    return tables;
}

} // namespace

uint32_t calcCrc32(const uint32_t running, const void* const data, uint64_t size) {
    const auto& t = crcTables().t;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t crc = ~running;
    while (size >= 8) {
        uint32_t lo = 0;
        uint32_t hi = 0;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= crc;
        crc = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^
              t[4][lo >> 24] ^ t[3][hi & 0xFFu] ^ t[2][(hi >> 8) & 0xFFu] ^
              t[1][(hi >> 16) & 0xFFu] ^ t[0][hi >> 24];
        p += 8;
        size -= 8;
    }
    while (size-- > 0) {
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFFu];
    }
    return ~crc;
}

void encodeDataFile(const zqp::CalendarTime& stamp, const void* const payload, const uint64_t size,
                    std::vector<uint8_t>& out) {
    out.resize(size + DATA_FILE_OVERHEAD);
    uint8_t* p = out.data();
    for (const int32_t field : {stamp.second, stamp.minute, stamp.hour, stamp.day, stamp.month,
                                stamp.year, stamp.weekDay, stamp.yearDay, stamp.daylight}) {
        ZqByteWriter::store(p, field);
        p += 4;
    }
    if (size != 0) {
        std::memcpy(p, payload, size);
    }
    const uint32_t sum = calcDataSum(payload, size);
    ZqByteWriter::store(p + size, sum);
    ZqByteWriter::store(p + size + 4, ~sum);
}

std::vector<uint8_t> encodeDataFile(const zqp::CalendarTime& stamp, const void* const payload,
                                    const uint64_t size) {
    std::vector<uint8_t> out;
    encodeDataFile(stamp, payload, size, out);
    return out;
}

bool isCalendarStamp(const zqp::CalendarTime& t) {
    if (t.year < 0 || t.year > 8099 || t.month < 0 || t.month > 11) {
        return false;
    }
    static constexpr int32_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int32_t year = t.year + 1900;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int32_t days = DAYS[t.month] + (leap && t.month == 1 ? 1 : 0);
    return t.second >= 0 && t.second <= 60 && t.minute >= 0 && t.minute <= 59 && t.hour >= 0 &&
           t.hour <= 23 && t.day >= 1 && t.day <= days && t.weekDay >= 0 && t.weekDay <= 6 &&
           t.yearDay >= 0 && t.yearDay <= 365 && t.daylight >= -1 && t.daylight <= 1;
}

DataFileCopy checkDataFile(const uint8_t* const bytes, const uint64_t fileSize,
                           const uint64_t size) {
    // Fixed offsets: a read that falls short means the file ended there, so every later
    // field is missing too, as in a sequential read.
    DataFileCopy copy;
    const ZqByteReader r(bytes, fileSize);
    int32_t fields[9] = {};
    copy.stampRead = true;
    for (uint64_t i = 0; i < 9; ++i) {
        copy.stampRead = copy.stampRead && r.i32(i * 4, fields[i]);
    }
    if (copy.stampRead) {
        copy.stamp = {fields[0], fields[1], fields[2], fields[3], fields[4],
                      fields[5], fields[6], fields[7], fields[8]};
    }
    // A payload cut short leaves no check words after it, and the copy is never valid.
    const uint8_t* const stored = r.bytes(DATA_FILE_STAMP_SIZE, size);
    uint32_t sum = 0;
    uint32_t complement = 0;
    if (!r.u32(DATA_FILE_STAMP_SIZE + size, sum)) {
        sum = 0;
    }
    if (!r.u32(DATA_FILE_STAMP_SIZE + size + 4, complement)) {
        complement = 0;
    }
    copy.valid = stored != nullptr && complement == ~sum && sum == calcDataSum(stored, size);
    return copy;
}

DataFileCopy decodeDataFile(const uint8_t* const bytes, const uint64_t fileSize,
                            uint8_t* const payload, const uint64_t size) {
    const uint8_t* const stored = ZqByteReader(bytes, fileSize).bytes(DATA_FILE_STAMP_SIZE, size);
    if (stored != nullptr && size != 0) {
        std::memcpy(payload, stored, size);
    } else if (stored == nullptr) {
        std::memset(payload, 0xFF, size);
    }
    return checkDataFile(bytes, fileSize, size);
}
