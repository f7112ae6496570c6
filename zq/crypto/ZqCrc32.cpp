#include "zq/crypto/ZqCrc32c_internal.h"
#include "zq/crypto/ZqHash.h"
#include "zq/file/ZqByteOrder.h"

#include <array>

namespace {

constexpr uint32_t POLY = 0x82F63B78u; // reflected form of 0x1EDC6F41

using Tables = std::array<std::array<uint32_t, 256>, 8>;

// Table 0 is the classic byte-wise table; table k advances a byte that lies k bytes further
// back, so eight bytes fold in with eight look-ups and no dependency between them.
constexpr Tables makeTables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i;
        for (int b = 0; b < 8; ++b) {
            r = (r & 1u) != 0 ? (r >> 1) ^ POLY : r >> 1;
        }
        t[0][i] = r;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (size_t k = 1; k < 8; ++k) {
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
        }
    }
    return t;
}

constexpr Tables TABLES = makeTables();

// The hardware path runs three chains side by side over three adjacent blocks of one length,
// then folds them into one: a block's register moves past the next block's bytes as if they
// were zeros (the CRC of the blocks after it started from zero), which is linear in the
// register, so four tables of 256 entries give it, one per register byte.
constexpr size_t LONG_BLOCK = 4096;
constexpr size_t SHORT_BLOCK = 256;

using ShiftTable = std::array<std::array<uint32_t, 256>, 4>;

constexpr uint32_t shift(const ShiftTable& t, const uint32_t reg) {
    return t[0][reg & 0xFFu] ^ t[1][(reg >> 8) & 0xFFu] ^ t[2][(reg >> 16) & 0xFFu] ^
           t[3][reg >> 24];
}

// The table from the images of the 32 register bits: every byte value's image is the sum of
// its bits' images.
constexpr ShiftTable tableOf(const std::array<uint32_t, 32>& bit) {
    ShiftTable t{};
    for (uint32_t k = 0; k < 4; ++k) {
        for (uint32_t v = 0; v < 256; ++v) {
            uint32_t r = 0;
            for (uint32_t b = 0; b < 8; ++b) {
                if ((v >> b & 1u) != 0) {
                    r ^= bit[8 * k + b];
                }
            }
            t[k][v] = r;
        }
    }
    return t;
}

// Each register bit moved past SHORT_BLOCK zero bytes, a byte at a time.
constexpr ShiftTable makeShortShift() {
    std::array<uint32_t, 32> bit{};
    for (uint32_t b = 0; b < 32; ++b) {
        uint32_t r = 1u << b;
        for (size_t i = 0; i < SHORT_BLOCK; ++i) {
            r = (r >> 8) ^ TABLES[0][r & 0xFFu];
        }
        bit[b] = r;
    }
    return tableOf(bit);
}

constexpr ShiftTable SHORT_SHIFT = makeShortShift();

// Past LONG_BLOCK zero bytes: the short shift again and again (fewer steps than a byte at a
// time, which the compilers' limits on constant evaluation refuse).
constexpr ShiftTable makeLongShift() {
    std::array<uint32_t, 32> bit{};
    for (uint32_t b = 0; b < 32; ++b) {
        uint32_t r = 1u << b;
        for (size_t i = 0; i < LONG_BLOCK / SHORT_BLOCK; ++i) {
            r = shift(SHORT_SHIFT, r);
        }
        bit[b] = r;
    }
    return tableOf(bit);
}

constexpr ShiftTable LONG_SHIFT = makeLongShift();

} // namespace

namespace zq_crc32c {

uint32_t bytewise(uint32_t reg, const uint8_t* p, const size_t n) {
    for (const uint8_t* const end = p + n; p != end; ++p) {
        reg = (reg >> 8) ^ TABLES[0][(reg ^ *p) & 0xFFu];
    }
    return reg;
}

uint32_t sliced(uint32_t reg, const uint8_t* p, size_t n) {
    for (; n >= 8; n -= 8, p += 8) {
        const uint32_t lo = zq_bytes::loadLe<uint32_t>(p) ^ reg;
        const uint32_t hi = zq_bytes::loadLe<uint32_t>(p + 4);
        reg = TABLES[7][lo & 0xFFu] ^ TABLES[6][(lo >> 8) & 0xFFu] ^ TABLES[5][(lo >> 16) & 0xFFu] ^
              TABLES[4][lo >> 24] ^ TABLES[3][hi & 0xFFu] ^ TABLES[2][(hi >> 8) & 0xFFu] ^
              TABLES[1][(hi >> 16) & 0xFFu] ^ TABLES[0][hi >> 24];
    }
    return bytewise(reg, p, n);
}

} // namespace zq_crc32c

namespace {

uint32_t oneShotSliced(const void* const data, const uint32_t size) {
    return ~zq_crc32c::sliced(~0u, static_cast<const uint8_t*>(data), size);
}

uint32_t continuingSliced(const uint32_t crc, const void* const data, const uint32_t size) {
    return ~zq_crc32c::sliced(~crc, static_cast<const uint8_t*>(data), size);
}

} // namespace

#if defined(__x86_64__)

#include <cpuid.h>

namespace {

// Three blocks of `block` bytes as three independent chains of the 8-byte instruction (its
// latency is three cycles, one can start each cycle), folded into one register.
__attribute__((target("sse4.2"))) inline uint64_t
threeBlocks(const uint64_t reg, const uint8_t* const p, const size_t block, const ShiftTable& t) {
    uint64_t a = reg;
    uint64_t b = 0;
    uint64_t c = 0;
    const uint8_t* const q = p + block;
    const uint8_t* const s = q + block;
    for (size_t i = 0; i < block; i += 8) {
        a = __builtin_ia32_crc32di(a, zq_bytes::loadLe<uint64_t>(p + i));
        b = __builtin_ia32_crc32di(b, zq_bytes::loadLe<uint64_t>(q + i));
        c = __builtin_ia32_crc32di(c, zq_bytes::loadLe<uint64_t>(s + i));
    }
    const uint32_t ab = shift(t, static_cast<uint32_t>(a)) ^ static_cast<uint32_t>(b);
    return shift(t, ab) ^ static_cast<uint32_t>(c);
}

// The hardware CRC, written into each entry point whole: an input too short for the three
// chains runs one chain straight from wherever it lies (an unaligned 8-byte load costs no
// more), and its last 0 to 7 bytes in at most three steps.
__attribute__((target("sse4.2"), always_inline)) inline uint32_t
hardwareCore(const uint32_t reg, const uint8_t* p, size_t n) {
    uint64_t r = reg;
    if (n >= 3 * SHORT_BLOCK) {
        for (; (reinterpret_cast<uintptr_t>(p) & 7u) != 0; --n, ++p) {
            r = __builtin_ia32_crc32qi(static_cast<uint32_t>(r), *p);
        }
        for (; n >= 3 * LONG_BLOCK; n -= 3 * LONG_BLOCK, p += 3 * LONG_BLOCK) {
            r = threeBlocks(r, p, LONG_BLOCK, LONG_SHIFT);
        }
        for (; n >= 3 * SHORT_BLOCK; n -= 3 * SHORT_BLOCK, p += 3 * SHORT_BLOCK) {
            r = threeBlocks(r, p, SHORT_BLOCK, SHORT_SHIFT);
        }
    }
    for (; n >= 8; n -= 8, p += 8) {
        r = __builtin_ia32_crc32di(r, zq_bytes::loadLe<uint64_t>(p));
    }
    auto r32 = static_cast<uint32_t>(r);
    if ((n & 4u) != 0) {
        r32 = __builtin_ia32_crc32si(r32, zq_bytes::loadLe<uint32_t>(p));
        p += 4;
    }
    if ((n & 2u) != 0) {
        r32 = __builtin_ia32_crc32hi(r32, zq_bytes::loadLe<uint16_t>(p));
        p += 2;
    }
    if ((n & 1u) != 0) {
        r32 = __builtin_ia32_crc32qi(r32, *p);
    }
    return r32;
}

__attribute__((target("sse4.2"))) uint32_t oneShotHardware(const void* const data,
                                                           const uint32_t size) {
    return ~hardwareCore(~0u, static_cast<const uint8_t*>(data), size);
}

__attribute__((target("sse4.2"))) uint32_t
continuingHardware(const uint32_t crc, const void* const data, const uint32_t size) {
    return ~hardwareCore(~crc, static_cast<const uint8_t*>(data), size);
}

bool cpuHasCrc32() {
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_SSE4_2) != 0;
}

} // namespace

// The entry points are chosen once, when the library is loaded (the dynamic linker calls
// these before anything else of the process has run, sanitizer runtimes included, so they
// must not be instrumented): a call then goes straight to the core, with no test or pointer
// of ours on the way, which is most of the cost of a short input.
#if defined(__clang__)
#define ZQ_CRC32C_RESOLVER                                                                         \
    __attribute__((visibility("hidden"), no_sanitize("address", "undefined", "coverage")))
#else
#define ZQ_CRC32C_RESOLVER                                                                         \
    __attribute__((visibility("hidden"), no_sanitize("address", "undefined")))
#endif

extern "C" {
ZQ_CRC32C_RESOLVER auto zqCrc32cPickOneShot() -> uint32_t (*)(const void*, uint32_t) {
    return cpuHasCrc32() ? &oneShotHardware : &oneShotSliced;
}
ZQ_CRC32C_RESOLVER auto zqCrc32cPickContinuing() -> uint32_t (*)(uint32_t, const void*, uint32_t) {
    return cpuHasCrc32() ? &continuingHardware : &continuingSliced;
}
}

#undef ZQ_CRC32C_RESOLVER

uint32_t zqCalcCrc32(const void* data, uint32_t size) __attribute__((ifunc("zqCrc32cPickOneShot")));
uint32_t zqCalcCrc32(uint32_t crc, const void* data, uint32_t size)
    __attribute__((ifunc("zqCrc32cPickContinuing")));

bool zq_crc32c::hasHardware() {
    return cpuHasCrc32();
}

__attribute__((target("sse4.2"))) uint32_t
zq_crc32c::hardware(const uint32_t reg, const uint8_t* const p, const size_t n) {
    return hardwareCore(reg, p, n);
}

#else

bool zq_crc32c::hasHardware() {
    return false;
}

uint32_t zq_crc32c::hardware(const uint32_t reg, const uint8_t* const p, const size_t n) {
    return zq_crc32c::sliced(reg, p, n);
}

uint32_t zqCalcCrc32(const uint32_t crc, const void* const data, const uint32_t size) {
    return continuingSliced(crc, data, size);
}

uint32_t zqCalcCrc32(const void* const data, const uint32_t size) {
    return oneShotSliced(data, size);
}

#endif
