// Camellia as RFC 3713 describes it, on 32-bit words: the F function's S-boxes and P-function
// folded into four tables of 32-bit words made at compile time.
#include "zq/crypto/ZqCamellia.h"
#include "zq/crypto/ZqBlockModes_internal.h"
#include "zq/file/ZqByteOrder.h"

#include <array>

// The key length in bits and the subkeys: kw1..kw4, k1..k24 and ke1..ke6 (68 32-bit words).
struct zq_camellia::Schedule {
    uint32_t bits;
    uint64_t kw[4];
    uint64_t k[24];
    uint64_t ke[6];
};

namespace {

using zq_camellia::Schedule;

constexpr uint8_t SBOX1[256] = {
    112, 130, 44,  236, 179, 39,  192, 229, 228, 133, 87,  53,  234, 12,  174, 65,  35,  239, 107,
    147, 69,  25,  165, 33,  237, 14,  79,  78,  29,  101, 146, 189, 134, 184, 175, 143, 124, 235,
    31,  206, 62,  48,  220, 95,  94,  197, 11,  26,  166, 225, 57,  202, 213, 71,  93,  61,  217,
    1,   90,  214, 81,  86,  108, 77,  139, 13,  154, 102, 251, 204, 176, 45,  116, 18,  43,  32,
    240, 177, 132, 153, 223, 76,  203, 194, 52,  126, 118, 5,   109, 183, 169, 49,  209, 23,  4,
    215, 20,  88,  58,  97,  222, 27,  17,  28,  50,  15,  156, 22,  83,  24,  242, 34,  254, 68,
    207, 178, 195, 181, 122, 145, 36,  8,   232, 168, 96,  252, 105, 80,  170, 208, 160, 125, 161,
    137, 98,  151, 84,  91,  30,  149, 224, 255, 100, 210, 16,  196, 0,   72,  163, 247, 117, 219,
    138, 3,   230, 218, 9,   63,  221, 148, 135, 92,  131, 2,   205, 74,  144, 51,  115, 103, 246,
    243, 157, 127, 191, 226, 82,  155, 216, 38,  200, 55,  198, 59,  129, 150, 111, 75,  19,  190,
    99,  46,  233, 121, 167, 140, 159, 110, 188, 142, 41,  245, 249, 182, 47,  253, 180, 89,  120,
    152, 6,   106, 231, 70,  113, 186, 212, 37,  171, 66,  136, 162, 141, 250, 114, 7,   185, 85,
    248, 238, 172, 10,  54,  73,  42,  104, 60,  56,  241, 164, 64,  40,  211, 123, 187, 201, 67,
    193, 21,  227, 173, 244, 119, 199, 128, 158,
};

constexpr uint64_t SIGMA[6] = {0xA09E667F3BCC908Bull, 0xB67AE8584CAA73B2ull, 0xC6EF372FE94F82BEull,
                               0x54FF53A5F1D36F1Cull, 0x10E527FADE682D1Dull, 0xB05688C2B3E6C1FDull};

constexpr uint8_t rotl8(const uint8_t x, const int n) {
    return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr uint8_t sbox(const int which, const uint8_t x) {
    switch (which) {
    case 1:
        return SBOX1[x];
    case 2:
        return rotl8(SBOX1[x], 1);
    case 3:
        return rotl8(SBOX1[x], 7);
    default:
        return SBOX1[rotl8(x, 1)];
    }
}

// The F function on 32-bit halves. Split the P-function's output into the part from the left
// input half's four S-boxes (w) and from the right half's (x): x adds equally into both output
// halves, and w adds into the right half once more, rotated by one byte. So four tables of
// 32-bit words, one per S-box (each serves a byte of either half), give a round in eight
// look-ups on 4 KiB of tables, and a shorter path than eight 64-bit tables of 16 KiB.
using HalfTables = std::array<std::array<uint32_t, 256>, 4>;

constexpr HalfTables makeHalfTables() {
    // S-box 1 into output bytes 1, 2, 3 of the half; 2 into 2, 3, 4; 3 into 1, 3, 4; 4 into
    // 1, 2, 4 (byte 1 the most significant).
    constexpr uint32_t SPREAD[4] = {0xFFFFFF00u, 0x00FFFFFFu, 0xFF00FFFFu, 0xFFFF00FFu};
    HalfTables t{};
    for (int b = 0; b < 4; ++b) {
        for (int x = 0; x < 256; ++x) {
            const uint32_t v = sbox(b + 1, static_cast<uint8_t>(x));
            t[b][x] = (v * 0x01010101u) & SPREAD[b];
        }
    }
    return t;
}

constexpr HalfTables HT = makeHalfTables();

inline uint32_t rotr32(const uint32_t x, const int n) {
    return (x >> n) | (x << (32 - n));
}

// One round: (yl, yr) ^= F((xl, xr) ^ key).
inline void feistel(const uint32_t xl, const uint32_t xr, uint32_t& yl, uint32_t& yr,
                    const uint64_t key) {
    const uint32_t l = xl ^ static_cast<uint32_t>(key >> 32);
    const uint32_t r = xr ^ static_cast<uint32_t>(key);
    const uint32_t w =
        HT[0][l >> 24] ^ HT[1][(l >> 16) & 0xFF] ^ HT[2][(l >> 8) & 0xFF] ^ HT[3][l & 0xFF];
    const uint32_t x =
        HT[1][r >> 24] ^ HT[2][(r >> 16) & 0xFF] ^ HT[3][(r >> 8) & 0xFF] ^ HT[0][r & 0xFF];
    const uint32_t left = w ^ x;
    yl ^= left;
    yr ^= left ^ rotr32(w, 8);
}

// F on a 64-bit half, for the key schedule.
inline uint64_t f(const uint64_t in, const uint64_t key) {
    uint32_t yl = 0;
    uint32_t yr = 0;
    feistel(static_cast<uint32_t>(in >> 32), static_cast<uint32_t>(in), yl, yr, key);
    return (uint64_t{yl} << 32) | yr;
}

inline uint32_t rotl32(const uint32_t x, const int n) {
    return (x << n) | (x >> (32 - n));
}

// A 128-bit value as two halves, rotated left by n bits (0 <= n < 128).
struct U128 {
    uint64_t hi;
    uint64_t lo;
};

U128 rotl128(const U128 v, int n) {
    U128 r = v;
    if (n >= 64) {
        r = {v.lo, v.hi};
        n -= 64;
    }
    if (n == 0) {
        return r;
    }
    return {(r.hi << n) | (r.lo >> (64 - n)), (r.lo << n) | (r.hi >> (64 - n))};
}

void expand(Schedule& s, const uint8_t* const key, const uint32_t length) {
    U128 kl{zq_bytes::loadBe<uint64_t>(key), zq_bytes::loadBe<uint64_t>(key + 8)};
    U128 kr{0, 0};
    if (length == 24) {
        kr.hi = zq_bytes::loadBe<uint64_t>(key + 16);
        kr.lo = ~kr.hi;
    } else if (length == 32) {
        kr = {zq_bytes::loadBe<uint64_t>(key + 16), zq_bytes::loadBe<uint64_t>(key + 24)};
    }
    s.bits = length * 8;

    uint64_t d1 = kl.hi ^ kr.hi;
    uint64_t d2 = kl.lo ^ kr.lo;
    d2 ^= f(d1, SIGMA[0]);
    d1 ^= f(d2, SIGMA[1]);
    d1 ^= kl.hi;
    d2 ^= kl.lo;
    d2 ^= f(d1, SIGMA[2]);
    d1 ^= f(d2, SIGMA[3]);
    const U128 ka{d1, d2};

    // Subkey pairs (or single halves) taken from the rotated key material.
    const auto pair = [](const U128 v, const int n, uint64_t& a, uint64_t& b) {
        const U128 r = rotl128(v, n);
        a = r.hi;
        b = r.lo;
    };
    if (length == 16) {
        pair(kl, 0, s.kw[0], s.kw[1]);
        pair(ka, 0, s.k[0], s.k[1]);
        pair(kl, 15, s.k[2], s.k[3]);
        pair(ka, 15, s.k[4], s.k[5]);
        pair(ka, 30, s.ke[0], s.ke[1]);
        pair(kl, 45, s.k[6], s.k[7]);
        s.k[8] = rotl128(ka, 45).hi;
        s.k[9] = rotl128(kl, 60).lo;
        pair(ka, 60, s.k[10], s.k[11]);
        pair(kl, 77, s.ke[2], s.ke[3]);
        pair(kl, 94, s.k[12], s.k[13]);
        pair(ka, 94, s.k[14], s.k[15]);
        pair(kl, 111, s.k[16], s.k[17]);
        pair(ka, 111, s.kw[2], s.kw[3]);
        return;
    }
    d1 = ka.hi ^ kr.hi;
    d2 = ka.lo ^ kr.lo;
    d2 ^= f(d1, SIGMA[4]);
    d1 ^= f(d2, SIGMA[5]);
    const U128 kb{d1, d2};
    pair(kl, 0, s.kw[0], s.kw[1]);
    pair(kb, 0, s.k[0], s.k[1]);
    pair(kr, 15, s.k[2], s.k[3]);
    pair(ka, 15, s.k[4], s.k[5]);
    pair(kr, 30, s.ke[0], s.ke[1]);
    pair(kb, 30, s.k[6], s.k[7]);
    pair(kl, 45, s.k[8], s.k[9]);
    pair(ka, 45, s.k[10], s.k[11]);
    pair(kl, 60, s.ke[2], s.ke[3]);
    pair(kr, 60, s.k[12], s.k[13]);
    pair(kb, 60, s.k[14], s.k[15]);
    pair(kl, 77, s.k[16], s.k[17]);
    pair(ka, 77, s.ke[4], s.ke[5]);
    pair(kr, 94, s.k[18], s.k[19]);
    pair(ka, 94, s.k[20], s.k[21]);
    pair(kl, 111, s.k[22], s.k[23]);
    pair(kb, 111, s.kw[2], s.kw[3]);
}

inline void fl32(uint32_t& x1, uint32_t& x2, const uint64_t k) {
    x2 ^= rotl32(x1 & static_cast<uint32_t>(k >> 32), 1);
    x1 ^= x2 | static_cast<uint32_t>(k);
}

inline void flInv32(uint32_t& y1, uint32_t& y2, const uint64_t k) {
    y1 ^= y2 | static_cast<uint32_t>(k);
    y2 ^= rotl32(y1 & static_cast<uint32_t>(k >> 32), 1);
}

// N units side by side (their rounds are independent, so their latencies overlap), each as
// four words: the two halves d1 and d2, high word first.
template <size_t N> using Lanes = uint32_t[N][4];

template <size_t N>
inline void load(Lanes<N>& v, const uint8_t* in, const uint64_t w0, const uint64_t w1) {
    for (size_t j = 0; j < N; ++j, in += 16) {
        v[j][0] = zq_bytes::loadBe<uint32_t>(in) ^ static_cast<uint32_t>(w0 >> 32);
        v[j][1] = zq_bytes::loadBe<uint32_t>(in + 4) ^ static_cast<uint32_t>(w0);
        v[j][2] = zq_bytes::loadBe<uint32_t>(in + 8) ^ static_cast<uint32_t>(w1 >> 32);
        v[j][3] = zq_bytes::loadBe<uint32_t>(in + 12) ^ static_cast<uint32_t>(w1);
    }
}

// The output unit is d2 then d1, each with its whitening key.
template <size_t N>
inline void store(const Lanes<N>& v, uint8_t* out, const uint64_t w0, const uint64_t w1) {
    for (size_t j = 0; j < N; ++j, out += 16) {
        zq_bytes::storeBe(out, v[j][2] ^ static_cast<uint32_t>(w0 >> 32));
        zq_bytes::storeBe(out + 4, v[j][3] ^ static_cast<uint32_t>(w0));
        zq_bytes::storeBe(out + 8, v[j][0] ^ static_cast<uint32_t>(w1 >> 32));
        zq_bytes::storeBe(out + 12, v[j][1] ^ static_cast<uint32_t>(w1));
    }
}

// Six rounds with subkeys k[at..at+5], forwards or backwards.
template <bool ENC, size_t N> inline void sixRounds(const Schedule& s, Lanes<N>& v, const int at) {
    for (int i = 0; i < 6; i += 2) {
        const uint64_t ka = ENC ? s.k[at + i] : s.k[at + 5 - i];
        const uint64_t kb = ENC ? s.k[at + i + 1] : s.k[at + 4 - i];
        for (size_t j = 0; j < N; ++j) {
            feistel(v[j][0], v[j][1], v[j][2], v[j][3], ka);
        }
        for (size_t j = 0; j < N; ++j) {
            feistel(v[j][2], v[j][3], v[j][0], v[j][1], kb);
        }
    }
}

// The rounds and FL layers between the whitenings, on N units.
template <size_t N> inline void encryptLanes(const Schedule& s, Lanes<N>& v) {
    const int layers = s.bits == 128 ? 3 : 4;
    for (int g = 0; g < layers; ++g) {
        if (g != 0) {
            for (size_t j = 0; j < N; ++j) {
                fl32(v[j][0], v[j][1], s.ke[2 * g - 2]);
                flInv32(v[j][2], v[j][3], s.ke[2 * g - 1]);
            }
        }
        sixRounds<true>(s, v, 6 * g);
    }
}

template <size_t N> inline void decryptLanes(const Schedule& s, Lanes<N>& v) {
    const int layers = s.bits == 128 ? 3 : 4;
    for (int g = layers - 1; g >= 0; --g) {
        sixRounds<false>(s, v, 6 * g);
        if (g != 0) {
            for (size_t j = 0; j < N; ++j) {
                fl32(v[j][0], v[j][1], s.ke[2 * g - 1]);
                flInv32(v[j][2], v[j][3], s.ke[2 * g - 2]);
            }
        }
    }
}

// N units from in to out, enciphered or deciphered.
template <bool ENC, size_t N>
inline void cipherUnits(const Schedule& s, const uint8_t* const in, uint8_t* const out) {
    Lanes<N> v;
    if (ENC) {
        load(v, in, s.kw[0], s.kw[1]);
        encryptLanes(s, v);
        store(v, out, s.kw[2], s.kw[3]);
    } else {
        load(v, in, s.kw[2], s.kw[3]);
        decryptLanes(s, v);
        store(v, out, s.kw[0], s.kw[1]);
    }
}

// ECB two units at a time; in and out may be the same memory.
template <bool ENC>
void ecbPairs(const Schedule& s, const void* const src, void* const dst, uint32_t n) {
    const auto* in = static_cast<const uint8_t*>(src);
    auto* out = static_cast<uint8_t*>(dst);
    for (; n >= 2; n -= 2, in += 32, out += 32) {
        cipherUnits<ENC, 2>(s, in, out);
    }
    if (n != 0) {
        cipherUnits<ENC, 1>(s, in, out);
    }
}

// CBC enciphering is serial. When the chain is the output one unit back (the usual call), the
// chain unit is the unit just enciphered and stays in registers.
void encodeCbcUnits(const Schedule& s, const uint8_t* in, const uint8_t* chain, uint8_t* out,
                    const uint32_t n) {
    if (n == 0) {
        return;
    }
    const bool chained = chain + 16 == out;
    // The last output unit as four words, before its whitening.
    uint32_t c[4] = {zq_bytes::loadBe<uint32_t>(chain), zq_bytes::loadBe<uint32_t>(chain + 4),
                     zq_bytes::loadBe<uint32_t>(chain + 8), zq_bytes::loadBe<uint32_t>(chain + 12)};
    for (uint32_t i = 0; i < n; ++i, in += 16, chain += 16, out += 16) {
        if (!chained && i != 0) {
            for (int j = 0; j < 4; ++j) {
                c[j] = zq_bytes::loadBe<uint32_t>(chain + 4 * j);
            }
        }
        Lanes<1> v;
        load(v, in, s.kw[0], s.kw[1]);
        for (int j = 0; j < 4; ++j) {
            v[0][j] ^= c[j];
        }
        encryptLanes(s, v);
        store(v, out, s.kw[2], s.kw[3]);
        c[0] = v[0][2] ^ static_cast<uint32_t>(s.kw[2] >> 32);
        c[1] = v[0][3] ^ static_cast<uint32_t>(s.kw[2]);
        c[2] = v[0][0] ^ static_cast<uint32_t>(s.kw[3] >> 32);
        c[3] = v[0][1] ^ static_cast<uint32_t>(s.kw[3]);
    }
}

// CBC deciphering two units at a time: both are deciphered, then each is combined with its
// chain unit in order, after the units before it are stored.
void decodeCbcUnits(const Schedule& s, const uint8_t* chain, const uint8_t* in, uint8_t* out,
                    uint32_t n) {
    uint8_t t[32];
    for (; n >= 2; n -= 2, in += 32, chain += 32, out += 32) {
        cipherUnits<false, 2>(s, in, t);
        zq_modes::xorUnit(out, t, chain);
        zq_modes::xorUnit(out + 16, t + 16, chain + 16);
    }
    if (n != 0) {
        cipherUnits<false, 1>(s, in, t);
        zq_modes::xorUnit(out, t, chain);
    }
}

constexpr uint8_t DEFAULT_KEY[16] = {0x5A, 0x51, 0x20, 0x63, 0x61, 0x6D, 0x65, 0x6C,
                                     0x6C, 0x69, 0x61, 0x20, 0x6B, 0x65, 0x79, 0x31};

} // namespace

ZqCamellia::ZqCamellia() : m_pSchedule(std::make_unique<Schedule>()) {
    expand(*m_pSchedule, DEFAULT_KEY, sizeof DEFAULT_KEY);
}

ZqCamellia::~ZqCamellia() = default;

bool ZqCamellia::setKey(const void* const key, const uint32_t length) {
    if (key == nullptr || (length != 16 && length != 24 && length != 32)) {
        return false;
    }
    expand(*m_pSchedule, static_cast<const uint8_t*>(key), length);
    return true;
}

void ZqCamellia::encodeEcb(const void* const src, void* const dst, const uint32_t n) const {
    ecbPairs<true>(*m_pSchedule, src, dst, n);
}

void ZqCamellia::decodeEcb(const void* const src, void* const dst, const uint32_t n) const {
    ecbPairs<false>(*m_pSchedule, src, dst, n);
}

void ZqCamellia::encodeCbc(const void* const src, const void* const chain, void* const dst,
                           const uint32_t n) const {
    encodeCbcUnits(*m_pSchedule, static_cast<const uint8_t*>(src),
                   static_cast<const uint8_t*>(chain), static_cast<uint8_t*>(dst), n);
}

void ZqCamellia::decodeCbc(const void* const chain, const void* const src, void* const dst,
                           const uint32_t n) const {
    decodeCbcUnits(*m_pSchedule, static_cast<const uint8_t*>(chain),
                   static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), n);
}
