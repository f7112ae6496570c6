/*
 * Runs the ROM check as a state machine that advances one step per call. makeChecker copies the
 * list into the single process-wide RomChecker and sums the listed sizes. step then moves through
 * START, NEXT_LINE, FILE and MATCHED until it reaches DONE or FAILED. For each line, takeLine
 * parses the path and expected value, and stepFile reads that file chunk by chunk into the one
 * buffer, keeping a running CRC-32 or byte sum. processed and total feed the progress, and
 * fastCrc32 uses carry-less multiplication when the processor has it.
 */
#include "dorvanex/operator/RomCheck.h"

#include "dorvanex/core/opdata/DataFileFormat.h"
#include "zq/platform/fs/fs.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// A list line has eleven fields once empty ones are skipped; these are the indices, from 0, of the
// five the check reads.
constexpr uint32_t NR_FIELDS = 11;
constexpr uint32_t FIELD_TAG = 0;
constexpr uint32_t FIELD_PATH = 1;
constexpr uint32_t FIELD_SIZE = 7;
constexpr uint32_t FIELD_VALUE = 9;
constexpr uint32_t FIELD_METHOD = 10;
constexpr uint32_t VALUE_PAIRS = 4;

#if defined(__x86_64__)

// Both features are required: pclmul for the multiplies and SSE4.1 for _mm_extract_epi32 in
// foldedCrc32.
bool hasCarrylessMultiply() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") != 0 && __builtin_cpu_supports("sse4.1") != 0;
}

__attribute__((target("pclmul,sse4.1"))) __m128i load(const uint8_t* const at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// A lane carried forward over the distance of the pair of powers k, added to the lane there.
__attribute__((target("pclmul,sse4.1"))) __m128i fold(const __m128i lane, const __m128i k,
                                                      const __m128i next) {
    // Selector 0x00 multiplies the two low 64-bit halves and 0x11 the two high ones; their XOR
    // with next is the lane moved forward and added.
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)),
        next);
}

// The CRC register over a multiple of 16 bytes, at least 64, by carry-less multiplication:
// four 128-bit lanes are folded forward 64 bytes at a time, then into one lane, which is reduced
// to 32 bits (Barrett reduction). The constants are powers of x modulo the reflected polynomial
// 0xEDB88320: x^(4*128+32) and x^(4*128-32) fold 64 bytes, x^(128+32) and x^(128-32) fold 16,
// x^64 folds the last 64 bits, and the polynomial with its quotient 2^64 / P reduces.
__attribute__((target("pclmul,sse4.1"))) uint32_t foldedCrc32(const uint32_t crc, const uint8_t* p,
                                                              uint64_t size) {
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    // The register enters by XOR into the first four message bytes, as a byte-wise CRC starting
    // from it would.
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    size -= 64;
    // Each pass moves every lane 64 bytes forward onto the next 64 bytes; the loop leaves fewer
    // than 64 bytes.
    for (; size >= 64; size -= 64, p += 64) {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
    }
    // The lanes merge in message order, each fold carrying x1 16 bytes forward onto the next lane.
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    // With size a multiple of 16 below 64, zero to three blocks are left for this loop.
    for (; size >= 16; size -= 16, p += 16) {
        x1 = fold(x1, k3k4, load(p));
    }
    // 128 bits to 64, with 32 zero bits appended to the message.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
    // 64 bits to 32.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                       _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00));
    // Barrett reduction.
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10), mask32);
    t = _mm_clmulepi64_si128(t, poly, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

#endif

// The CRC-32 of calcCrc32, computed faster: by carry-less multiplication where the processor
// has it (several bytes a cycle, as fast as the reads), else by calcCrc32 itself.
uint32_t fastCrc32(const uint32_t running, const uint8_t* p, uint64_t size) {
    // The folded path works on the inverted running value and inverts back before calcCrc32 takes
    // the tail, so both paths chain from the same running value.
    uint32_t crc = ~running;
#if defined(__x86_64__)
    // The processor is probed once, on the first call.
    static const bool folded = hasCarrylessMultiply();
    if (folded && size >= 64) {
        // Only whole 16-byte blocks fold: for 100 bytes, 96 fold and calcCrc32 takes the last 4;
        // under 64 bytes everything goes to calcCrc32.
        const uint64_t whole = size & ~uint64_t{15};
        crc = foldedCrc32(crc, p, whole);
        p += whole;
        size -= whole;
    }
#endif
    return calcCrc32(~crc, p, size);
}

int hexDigit(const char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Deleter for FilePtr; unique_ptr calls it only for a non-null file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// One line is taken at NEXT_LINE and its file is read over FILE steps; DONE and FAILED are final.
enum class CheckState : int32_t { START, NEXT_LINE, FILE, MATCHED, DONE, FAILED };
enum class FileState : int32_t { OPEN, READING, LAST_READ, FAILED };

struct RomChecker {
    std::vector<uint8_t> list;
    size_t listPosition = 0;
    bool listRead = false;
    // total sums the listed sizes; processed counts bytes actually read over all files, so it can
    // pass total.
    uint64_t total = 0;
    uint64_t processed = 0;
    CheckState state = CheckState::START;
    FileState fileState = FileState::OPEN;
    std::u16string fileName;
    bool lineParsed = false;
    // fileBytes is the offset of the next read in the current file; remaining is what is left of
    // its real size.
    uint64_t fileBytes = 0;
    uint64_t remaining = 0;
    uint32_t expected = 0;
    uint32_t running = 0;
    // Kept across lines: a line with an unknown method is read by the method of the line before.
    RomMethod method = RomMethod::ADD;
    uint32_t chunkSize = ROM_CHECK_CHUNK;
    std::unique_ptr<uint8_t[]> buffer;
    FilePtr file;

    // The next line of the list (line end removed) into out; false at the end. A line longer
    // than the limit comes back whole and fails to parse; its rest is never a line of its own.
    bool nextLine(std::string& out) {
        if (listPosition >= list.size()) {
            return false;
        }
        const size_t start = listPosition;
        size_t end = start;
        while (end < list.size() && list[end] != '\n') {
            ++end;
        }
        // The cursor moves past the '\n'. A last line without one still comes back, and a trailing
        // '\n' yields no empty line after it.
        listPosition = end < list.size() ? end + 1 : end;
        size_t length = end - start;
        if (length > 0 && list[start + length - 1] == '\r') {
            --length;
        }
        out.assign(reinterpret_cast<const char*>(list.data() + start), length);
        return true;
    }

    // Sums the sizes of the lines that parse, using a throwaway method, then rewinds so step reads
    // the list from its first line.
    void sumTotal() {
        std::string line;
        RomMethod m = RomMethod::ADD;
        while (nextLine(line)) {
            std::string path;
            uint64_t size = 0;
            uint32_t value = 0;
            if (parseRomListLine(line.c_str(), path, size, value, m) == 0) {
                total += size;
            }
        }
        listPosition = 0;
    }

    void takeLine(const std::string& line) {
        std::string path;
        uint64_t size = 0;
        // expected and method change only when the line parses; otherwise path stays empty and
        // fileName is just ".".
        lineParsed = parseRomListLine(line.c_str(), path, size, expected, method) == 0;
        // "/a/b.bin" becomes ".\a\b.bin"; each byte is widened on its own, with no UTF-8 decoding.
        fileName.assign(1, u'.');
        for (const char c : path) {
            fileName.push_back(c == '/' ? u'\\' : static_cast<char16_t>(static_cast<uint8_t>(c)));
        }
    }

    // 0 working, 1 the file is read and closed, -1 it cannot be opened or read.
    int32_t stepFile() {
        switch (fileState) {
        case FileState::OPEN: {
            fileBytes = 0;
            running = 0;
            uint64_t size = 0;
            // A line that does not parse names no file; "." alone is a folder, and folders
            // are never opened. The size is the open file's: one look-up of the path a file.
            if (lineParsed) {
                file.reset(zqp::openFile(fileName.c_str(), "rb"));
            }
            if (file && !zqp::streamSize(file.get(), size)) {
                file.reset();
            }
            if (!file) {
                fileState = FileState::FAILED;
                return 0;
            }
            // The file's real size, not the listed one, sets how much is read.
            remaining = size;
            fileState = FileState::READING;
            return 0;
        }
        case FileState::READING: {
            // Full chunks are read while they fit, then the final smaller one. At 8 MiB chunks, 20
            // MiB reads 8, 8 and 4; exactly 16 MiB reads 8, 8 and then an empty chunk that only
            // moves to LAST_READ.
            uint64_t chunk = chunkSize;
            if (remaining >= chunkSize) {
                remaining -= chunkSize;
            } else {
                chunk = remaining;
                remaining = 0;
                fileState = FileState::LAST_READ;
            }
            // Straight into the buffer at the file's offset, past the stream's own buffering.
            uint64_t got = chunk > 0 ? zqp::readAt(file.get(), fileBytes, buffer.get(), chunk) : 0;
            // A read error counts as nothing read, which the short-read test below then fails.
            if (got == UINT64_MAX) {
                got = 0;
            }
            fileBytes += got;
            processed += got;
            // A short read fails the file; the bytes it did read still count in processed.
            if (got != chunk) {
                file.reset();
                fileState = FileState::FAILED;
                return 0;
            }
            running = method == RomMethod::CRC32 ? fastCrc32(running, buffer.get(), chunk)
                                                 : calcByteSum(running, buffer.get(), chunk);
            return 0;
        }
        // step judges the match after this returns 1; OPEN is ready for the next file.
        case FileState::LAST_READ:
            file.reset();
            fileState = FileState::OPEN;
            return 1;
        case FileState::FAILED:
            return -1;
        }
        return -1;
    }

    int32_t step() {
        switch (state) {
        case CheckState::START:
            // Nothing to read from: the check fails rather than report files it never saw.
            if (!listRead || !buffer) {
                state = CheckState::FAILED;
                return -1;
            }
            processed = 0;
            state = CheckState::NEXT_LINE;
            return 0;
        case CheckState::NEXT_LINE: {
            std::string line;
            if (!nextLine(line)) {
                // At the end processed is set to total, so progress reads full whatever the files'
                // real sizes.
                processed = total;
                state = CheckState::DONE;
                return 0;
            }
            takeLine(line);
            fileState = FileState::OPEN;
            state = CheckState::FILE;
            return 0;
        }
        case CheckState::FILE: {
            const int32_t result = stepFile();
            if (result == 1) {
                // A file read to its end matches only when its sum or CRC equals the line's value;
                // a 0 from stepFile keeps the state at FILE.
                state = running == expected ? CheckState::MATCHED : CheckState::FAILED;
            } else if (result == -1) {
                state = CheckState::FAILED;
            }
            return 0;
        }
        case CheckState::MATCHED:
            // MATCHED reports 1 once, then the next call takes the next line.
            state = CheckState::NEXT_LINE;
            return 1;
        case CheckState::DONE:
            // DONE and FAILED never change state, so later calls repeat 2 or -1; they only rewind
            // the list cursor and, on failure, close the file.
            listPosition = 0;
            return 2;
        case CheckState::FAILED:
            listPosition = 0;
            file.reset();
            return -1;
        }
        return -1;
    }
};

// The one checker; create calls do nothing while it exists, until destroyRomChecker.
std::unique_ptr<RomChecker> g_checker;

void makeChecker(const std::vector<uint8_t>* const list, const uint32_t chunkSize) {
    if (g_checker) {
        return;
    }
    g_checker = std::make_unique<RomChecker>();
    // A chunk size of 0 is taken as 1, so every READING step reads at least a byte while any
    // remain.
    g_checker->chunkSize = chunkSize != 0 ? chunkSize : 1;
    try {
        g_checker->buffer = std::make_unique_for_overwrite<uint8_t[]>(g_checker->chunkSize);
    } catch (const std::bad_alloc&) {
        g_checker->buffer.reset();
    }
    if (g_checker->buffer && list != nullptr) {
        g_checker->list = *list;
        g_checker->listRead = true;
        g_checker->sumTotal();
    }
}

} // namespace

// Splits at commas, skipping empty fields, and takes the first eleven. For example,
// "VN2,/a.bin,x,x,x,x,x,1024,x,78563412,CRC32" gives path "/a.bin", size 1024, expected 0x12345678
// and method CRC32.
int32_t parseRomListLine(const char* const line, std::string& path, uint64_t& size,
                         uint32_t& expected, RomMethod& method) {
    if (line == nullptr || std::strlen(line) > ROM_LIST_LINE_MAX) {
        return -1;
    }
    const char* fields[NR_FIELDS] = {};
    size_t lengths[NR_FIELDS] = {};
    uint32_t count = 0;
    for (const char* p = line; *p != '\0' && count < NR_FIELDS;) {
        if (*p == ',') {
            ++p;
            continue;
        }
        fields[count] = p;
        while (*p != '\0' && *p != ',') {
            ++p;
        }
        lengths[count] = static_cast<size_t>(p - fields[count]);
        ++count;
    }
    if (count < NR_FIELDS || lengths[FIELD_TAG] < 3 ||
        std::strncmp(fields[FIELD_TAG], "VN2", 3) != 0) {
        return -1;
    }
    uint64_t listed = 0;
    // The size is the leading decimal digits: "12ab" gives 12 and no digits give 0; reading stops
    // before a digit that could overflow 64 bits.
    for (size_t i = 0; i < lengths[FIELD_SIZE]; ++i) {
        const char c = fields[FIELD_SIZE][i];
        if (c < '0' || c > '9' || listed > (UINT64_MAX - 9) / 10) {
            break;
        }
        listed = listed * 10 + static_cast<uint64_t>(c - '0');
    }
    uint32_t value = 0;
    // Pairs fill bytes from the least significant: "78563412" gives 0x12345678. A pair with a
    // non-hex digit ends the value, and an odd last digit is ignored.
    for (uint32_t pair = 0; pair < VALUE_PAIRS && 2 * pair + 1 < lengths[FIELD_VALUE]; ++pair) {
        const int high = hexDigit(fields[FIELD_VALUE][2 * pair]);
        const int low = hexDigit(fields[FIELD_VALUE][2 * pair + 1]);
        if (high < 0 || low < 0) {
            break;
        }
        value |= static_cast<uint32_t>(high * 16 + low) << (8 * pair);
    }
    const char* const m = fields[FIELD_METHOD];
    const size_t mLength = lengths[FIELD_METHOD];
    if (mLength >= 5 && std::strncmp(m, "CRC32", 5) == 0) {
        method = RomMethod::CRC32;
    } else if (mLength >= 3 && std::strncmp(m, "ADD", 3) == 0) {
        method = RomMethod::ADD;
    }
    // The outputs are written only here, after the tag and field count passed.
    path.assign(fields[FIELD_PATH], lengths[FIELD_PATH]);
    size = listed;
    expected = value;
    return 0;
}

void createRomChecker(const char16_t* const listPath) {
    if (g_checker) {
        return;
    }
    std::vector<uint8_t> list;
    // A null path or a failed read makes a checker without a list, which fails at its first step.
    const bool read = listPath != nullptr && zqp::readFileWhole(listPath, ROM_LIST_SIZE_MAX, list);
    makeChecker(read ? &list : nullptr, ROM_CHECK_CHUNK);
}

void createRomCheckerFromImage(const std::vector<uint8_t>& list, const uint32_t chunkSize) {
    makeChecker(&list, chunkSize);
}

int32_t stepRomCheck() {
    return g_checker ? g_checker->step() : -1;
}

int32_t getRomCheckProgress() {
    if (!g_checker) {
        return 0;
    }
    const RomChecker& c = *g_checker;
    // Full when the counts meet (0 of 0 included) or when bytes were read against a total of 0, so
    // the division below never divides by 0.
    if (c.processed == c.total || (c.total == 0 && c.processed > 0)) {
        return ROM_PROGRESS_FULL;
    }
    // Hundredths of a percent: 3 MiB of 8 MiB gives 3750. The clamp at two billion keeps files far
    // larger than listed within int32_t.
    const double share = static_cast<double>(c.processed) / static_cast<double>(c.total);
    const double progress = share * ROM_PROGRESS_FULL;
    return progress >= 2.0e9 ? 2000000000 : static_cast<int32_t>(progress);
}

void destroyRomChecker() {
    g_checker.reset();
}

namespace romcheck::test {
uint64_t total() {
    return g_checker ? g_checker->total : 0;
}
uint64_t processed() {
    return g_checker ? g_checker->processed : 0;
}
uint32_t crc32(const uint32_t running, const void* const data, const uint64_t size) {
    return fastCrc32(running, static_cast<const uint8_t*>(data), size);
}
} // namespace romcheck::test
