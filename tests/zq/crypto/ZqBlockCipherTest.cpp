// Block ciphers against published vectors (FIPS-197, SP 800-38A, RFC 3713 and the Blowfish
// set with each 4-byte half reversed), OpenSSL as an oracle over random keys and lengths
// (Blowfish through its legacy provider), the chain-array rules and both AES cores.
#include "zq/crypto/ZqAes.h"
#include "zq/crypto/ZqAesCore_internal.h"
#include "zq/crypto/ZqBlowfish.h"
#include "zq/crypto/ZqCamellia.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the string two characters at a time as one hex byte; a trailing odd character is dropped
// by the loop bound, and a non-hex pair makes std::stoul throw, which fails the test.
Bytes unhex(const std::string& s) {
    Bytes out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoul(s.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Writes two lowercase digits per byte, high nibble first, so {0x0a, 0xff} gives "0aff" and
// results compare directly with the lowercase vector strings below.
std::string hex(const Bytes& b) {
    static const char* const DIGITS = "0123456789abcdef";
    std::string s;
    for (const uint8_t x : b) {
        s += DIGITS[x >> 4];
        s += DIGITS[x & 15];
    }
    return s;
}

// Keeps only the low 8 bits of each 32-bit draw, so the same seed always yields the same bytes and
// a failure can be replayed.
Bytes randomBytes(std::mt19937& rng, const size_t n) {
    Bytes v(n);
    for (auto& b : v) {
        b = static_cast<uint8_t>(rng());
    }
    return v;
}

// The Blowfish unit's byte order: every 4-byte group reversed.
Bytes swapHalves(Bytes b) {
    // Bytes past the last whole group of four are left as they are: {1,2,3,4,5} becomes
    // {4,3,2,1,5}. Applying it twice gives back the input, which is how results are turned back
    // into the published order.
    for (size_t i = 0; i + 4 <= b.size(); i += 4) {
        std::reverse(b.begin() + i, b.begin() + i + 4);
    }
    return b;
}

// The three cipher types that EncodedSizeAndChainRules runs through.
constexpr ZqBlockCipher::TYPE TYPES[] = {ZqBlockCipher::TYPE_AES, ZqBlockCipher::TYPE_BLOWFISH,
                                         ZqBlockCipher::TYPE_CAMELLIA};

// Counts whole 16-byte units, so any trailing partial unit in the input is not enciphered and
// stays zero in the output. Blowfish also takes 16-byte units here, each holding two of its 8-byte
// blocks.
Bytes ecb(const ZqBlockCipher& c, const Bytes& in, const bool enc) {
    Bytes out(in.size());
    const auto n = static_cast<uint32_t>(in.size() / 16);
    enc ? c.encodeEcb(in.data(), out.data(), n) : c.decodeEcb(in.data(), out.data(), n);
    return out;
}

// Every test runs once on the AES core the processor picks and once on the portable core.
class ZqBlockCipherTest : public ::testing::TestWithParam<bool> {
protected:
    // A true parameter means the hardware core: without AES instructions the test is skipped
    // rather than quietly run on the portable core twice. allowHardware(false) forces the portable
    // core for the false parameter.
    void SetUp() override {
        if (GetParam() && !zq_aes::hasHardware()) {
            GTEST_SKIP() << "no AES instructions on this processor";
        }
        zq_aes::allowHardware(GetParam());
    }
    // Sets hardware back to allowed, so tests outside this suite, such as AesCoresAgree, do not
    // inherit the portable-only setting.
    void TearDown() override { zq_aes::allowHardware(true); }
};

// The name lambda turns the parameter into the suffixes "portable" and "hardware" in the test
// names.
INSTANTIATE_TEST_SUITE_P(Cores, ZqBlockCipherTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "hardware" : "portable"; });

// A library context of the comparison's own with the default and legacy (Blowfish) providers:
// loading providers into the process's default context would leave it without its implicit
// default provider once they are unloaded, and fail the next test that digests.
OSSL_LIB_CTX* comparisonContext() {
    // Built once on first use by a static local and never freed, so every comparison shares one
    // context. The load results are not checked here; MatchesOpenSslOnRandomKeysAndLengths asserts
    // that the legacy provider is present before it compares.
    static OSSL_LIB_CTX* const context = [] {
        OSSL_LIB_CTX* const made = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(made, "default");
        OSSL_PROVIDER_load(made, "legacy");
        return made;
    }();
    return context;
}

// OpenSSL's cipher by name, ECB or CBC, without padding.
Bytes openssl(const char* name, const Bytes& key, const Bytes& iv, const Bytes& in,
              const bool enc) {
    // A failed fetch records a failure and returns an empty vector, which then also fails the
    // caller's comparison.
    EVP_CIPHER* const cipher = EVP_CIPHER_fetch(comparisonContext(), name, nullptr);
    EXPECT_NE(cipher, nullptr) << name;
    if (cipher == nullptr) {
        return {};
    }
    EVP_CIPHER_CTX* const ctx = EVP_CIPHER_CTX_new();
    // 32 spare bytes leave room for whatever EVP_CipherFinal_ex might write. With padding off and
    // whole blocks in, the final size equals the input size.
    Bytes out(in.size() + 32);
    int n = 0;
    int tail = 0;
    // The first init gives only the cipher and direction, so the key length can be set before the
    // key arrives. Blowfish keys of 4 to 56 bytes would otherwise be taken at OpenSSL's default
    // length.
    bool ok = EVP_CipherInit_ex2(ctx, cipher, nullptr, nullptr, enc ? 1 : 0, nullptr) == 1;
    ok = ok && EVP_CIPHER_CTX_set_key_length(ctx, static_cast<int>(key.size())) == 1;
    // An empty iv passes null, as ECB takes none.
    ok = ok && EVP_CipherInit_ex2(ctx, nullptr, key.data(), iv.empty() ? nullptr : iv.data(),
                                  enc ? 1 : 0, nullptr) == 1;
    // Padding off: every input is whole blocks, and with padding on, encryption would append an
    // extra block that the cipher under test never produces.
    ok = ok && EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
    ok = ok && EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size())) == 1;
    ok = ok && EVP_CipherFinal_ex(ctx, out.data() + n, &tail) == 1;
    EXPECT_TRUE(ok) << name;
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    // Trims the vector to what Update and Final actually wrote, n + tail bytes.
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

} // namespace

// Each FIPS-197 key size is checked both ways: encipher the plain text to the vector, then
// decipher the vector back.
TEST_P(ZqBlockCipherTest, AesPublishedVectors) {
    ZqAes aes;
    // FIPS-197 appendix C.
    const Bytes plain = unhex("00112233445566778899aabbccddeeff");
    const struct {
        const char* key;
        const char* cipher;
    } fips[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& v : fips) {
        const Bytes key = unhex(v.key);
        ASSERT_TRUE(aes.setKey(key.data(), static_cast<uint32_t>(key.size())));
        EXPECT_EQ(hex(ecb(aes, plain, true)), v.cipher) << v.key;
        EXPECT_EQ(hex(ecb(aes, unhex(v.cipher), false)), hex(plain)) << v.key;
    }

    // SP 800-38A F.1.1 and F.2.1: AES-128 ECB and CBC over four blocks.
    const Bytes key = unhex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes text = unhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                             "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    ASSERT_TRUE(aes.setKey(key.data(), 16));
    EXPECT_EQ(hex(ecb(aes, text, true)),
              "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
              "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4");
    // CBC the usual way: the chain array starts at the vector just before the output.
    Bytes buf = unhex("000102030405060708090a0b0c0d0e0f");
    buf.resize(16 + text.size());
    // encodeCbc XORs chain unit i into plain unit i before enciphering. With the chain pointer 16
    // bytes behind the output, unit i chains to the IV for i = 0 and to output unit i-1 after
    // that, which is standard CBC.
    aes.encodeCbc(text.data(), buf.data(), buf.data() + 16, 4);
    const Bytes cbc(buf.begin() + 16, buf.end());
    EXPECT_EQ(hex(cbc), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                        "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    Bytes back(text.size());
    // decodeCbc takes the chain first, then the input; pointing chain at buf and the input at buf
    // + 16 XORs each deciphered unit with the 16 bytes before it.
    aes.decodeCbc(buf.data(), buf.data() + 16, back.data(), 4);
    EXPECT_EQ(back, text);
}

// Camellia is checked both ways against RFC 3713 for each key size.
TEST_P(ZqBlockCipherTest, CamelliaAndBlowfishPublishedVectors) {
    // RFC 3713 appendix A.
    ZqCamellia camellia;
    const Bytes plain = unhex("0123456789abcdeffedcba9876543210");
    const struct {
        const char* key;
        const char* cipher;
    } rfc[] = {
        {"0123456789abcdeffedcba9876543210", "67673138549669730857065648eabe43"},
        {"0123456789abcdeffedcba98765432100011223344556677", "b4993401b3e996f84ee5cee7d79b09b9"},
        {"0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff",
         "9acc237dff16d76c20ef7c919e3a7509"},
    };
    for (const auto& v : rfc) {
        const Bytes key = unhex(v.key);
        ASSERT_TRUE(camellia.setKey(key.data(), static_cast<uint32_t>(key.size())));
        EXPECT_EQ(hex(ecb(camellia, plain, true)), v.cipher) << v.key;
        EXPECT_EQ(hex(ecb(camellia, unhex(v.cipher), false)), hex(plain)) << v.key;
    }

    // The published Blowfish vectors, each one put in both halves of a unit.
    ZqBlowfish blowfish;
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } bf[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
    };
    for (const auto& v : bf) {
        const Bytes key = unhex(v.key);
        ASSERT_TRUE(blowfish.setKey(key.data(), 8));
        const Bytes in = swapHalves(unhex(std::string(v.plain) + v.plain));
        const Bytes out = ecb(blowfish, in, true);
        EXPECT_EQ(hex(swapHalves(out)), std::string(v.cipher) + v.cipher) << v.key;
        // Deciphering must return the swapped input, not the published plain text.
        EXPECT_EQ(ecb(blowfish, out, false), in) << v.key;
    }
}

// The suite stops first if the legacy provider is missing, since every Blowfish case would
// otherwise fail inside openssl().
TEST_P(ZqBlockCipherTest, MatchesOpenSslOnRandomKeysAndLengths) {
    ASSERT_TRUE(OSSL_PROVIDER_available(comparisonContext(), "legacy"))
        << "OpenSSL's legacy provider (Blowfish)";
    // Different seeds per core, so the two parameter runs cover different random keys and lengths.
    std::mt19937 rng(GetParam() ? 31 : 32);
    const struct {
        ZqBlockCipher::TYPE type;
        uint32_t keyLength;
        const char* ecbName;
        const char* cbcName;
    } cases[] = {
        {ZqBlockCipher::TYPE_AES, 16, "AES-128-ECB", "AES-128-CBC"},
        {ZqBlockCipher::TYPE_AES, 24, "AES-192-ECB", "AES-192-CBC"},
        {ZqBlockCipher::TYPE_AES, 32, "AES-256-ECB", "AES-256-CBC"},
        {ZqBlockCipher::TYPE_CAMELLIA, 16, "CAMELLIA-128-ECB", "CAMELLIA-128-CBC"},
        {ZqBlockCipher::TYPE_CAMELLIA, 24, "CAMELLIA-192-ECB", "CAMELLIA-192-CBC"},
        {ZqBlockCipher::TYPE_CAMELLIA, 32, "CAMELLIA-256-ECB", "CAMELLIA-256-CBC"},
        {ZqBlockCipher::TYPE_BLOWFISH, 4, "BF-ECB", nullptr},
        {ZqBlockCipher::TYPE_BLOWFISH, 16, "BF-ECB", nullptr},
        {ZqBlockCipher::TYPE_BLOWFISH, 56, "BF-ECB", nullptr},
    };
    for (const auto& c : cases) {
        const auto cipher = ZqBlockCipher::create(c.type);
        for (int round = 0; round < 12; ++round) {
            const uint32_t keyLength =
                c.type == ZqBlockCipher::TYPE_BLOWFISH && round % 2 ? 4 + rng() % 53 : c.keyLength;
            const Bytes key = randomBytes(rng, keyLength);
            ASSERT_TRUE(cipher->setKey(key.data(), keyLength));
            // Round 0 always uses a single unit; other rounds use 1 to 300 units (16 to 4800
            // bytes).
            const uint32_t n = round == 0 ? 1 : 1 + rng() % 300;
            const Bytes plain = randomBytes(rng, 16 * n);
            const Bytes chain = randomBytes(rng, 16 * n);
            const std::string what = std::string(c.ecbName) + " key " + std::to_string(keyLength);

            // OpenSSL's BF-CBC chains 8-byte blocks, while this unit's CBC works on whole 16-byte
            // units without chaining its halves. So Blowfish CBC is checked as ECB over plain XOR
            // chain, which by the chain rule must be identical.
            if (c.type == ZqBlockCipher::TYPE_BLOWFISH) {
                // ECB, and CBC against ECB over the plain text combined with the chain array.
                const Bytes theirs =
                    swapHalves(openssl(c.ecbName, key, {}, swapHalves(plain), true));
                ASSERT_EQ(ecb(*cipher, plain, true), theirs) << what;
                ASSERT_EQ(ecb(*cipher, theirs, false), plain) << what;
                Bytes mixed = plain;
                for (size_t i = 0; i < mixed.size(); ++i) {
                    mixed[i] ^= chain[i];
                }
                Bytes out(plain.size());
                cipher->encodeCbc(plain.data(), chain.data(), out.data(), n);
                ASSERT_EQ(out, swapHalves(openssl(c.ecbName, key, {}, swapHalves(mixed), true)));
                Bytes back(plain.size());
                cipher->decodeCbc(chain.data(), out.data(), back.data(), n);
                ASSERT_EQ(back, plain) << what;
                // Skips the IV-in-front CBC check below, which has no Blowfish counterpart in
                // OpenSSL.
                continue;
            }
            const Bytes theirs = openssl(c.ecbName, key, {}, plain, true);
            ASSERT_EQ(ecb(*cipher, plain, true), theirs) << what;
            ASSERT_EQ(ecb(*cipher, theirs, false), plain) << what;
            // CBC with the vector in front of the output, as a stream enciphers.
            const Bytes iv = randomBytes(rng, 16);
            // The buffer layout matches the published AES test: IV first, output after it, so the
            // library's CBC with the same IV is the reference.
            Bytes buf = iv;
            buf.resize(16 + plain.size());
            cipher->encodeCbc(plain.data(), buf.data(), buf.data() + 16, n);
            const Bytes out(buf.begin() + 16, buf.end());
            ASSERT_EQ(out, openssl(c.cbcName, key, iv, plain, true)) << what;
            Bytes back(plain.size());
            // Deciphering chains over the IV and the ciphertext in buf and must give back the
            // random plain text.
            cipher->decodeCbc(buf.data(), buf.data() + 16, back.data(), n);
            ASSERT_EQ(back, plain) << what;
        }
    }
}

TEST_P(ZqBlockCipherTest, KeySizesAndDefaultKey) {
    const struct {
        ZqBlockCipher::TYPE type;
        std::vector<uint32_t> good;
        std::vector<uint32_t> bad;
        uint32_t maxKey;
    } cases[] = {
        {ZqBlockCipher::TYPE_AES, {16, 24, 32}, {0, 8, 15, 17, 23, 31, 33, 64}, 32},
        {ZqBlockCipher::TYPE_CAMELLIA, {16, 24, 32}, {0, 15, 17, 33}, 32},
        {ZqBlockCipher::TYPE_BLOWFISH, {4, 5, 56}, {0, 3, 57}, 56},
    };
    // A fixed seed, and 64 key bytes, so even the longest refused length (64) reads inside the
    // buffer.
    std::mt19937 rng(3);
    const Bytes key = randomBytes(rng, 64);
    const Bytes plain = randomBytes(rng, 64);
    for (const auto& c : cases) {
        const auto cipher = ZqBlockCipher::create(c.type);
        // Blowfish reports 16 too, as its unit holds two 8-byte blocks.
        EXPECT_EQ(cipher->getBlockSize(), 16u);
        EXPECT_EQ(cipher->getMaxKeyLength(), c.maxKey);
        // A new cipher works with its default key.
        const Bytes first = ecb(*cipher, plain, true);
        EXPECT_NE(first, plain);
        EXPECT_EQ(ecb(*cipher, first, false), plain);
        for (const uint32_t bad : c.bad) {
            EXPECT_FALSE(cipher->setKey(key.data(), bad)) << c.type << ' ' << bad;
            // A refused setKey must leave the previous schedule in place, so the output still
            // equals the default-key result.
            EXPECT_EQ(ecb(*cipher, plain, true), first) << "refused key changed the schedule";
        }
        for (const uint32_t good : c.good) {
            ASSERT_TRUE(cipher->setKey(key.data(), good)) << c.type << ' ' << good;
            const Bytes out = ecb(*cipher, plain, true);
            // Each accepted key must change the output from the default key's, and must still
            // decipher back.
            EXPECT_NE(out, first);
            EXPECT_EQ(ecb(*cipher, out, false), plain);
        }
    }
}

TEST_P(ZqBlockCipherTest, EncodedSizeAndChainRules) {
    std::mt19937 rng(4);
    for (const ZqBlockCipher::TYPE type : TYPES) {
        const auto c = ZqBlockCipher::create(type);
        const struct {
            uint32_t in;
            uint32_t out;
        } sizes[] = {{0, 0},        {1, 16},        {16, 16}, {17, 32}, {0x400000, 0x400000},
                     {0x400001, 0}, {0xFFFFFFFF, 0}};
        for (const auto& s : sizes) {
            EXPECT_EQ(c->calcEncodedSize(s.in), s.out) << s.in;
        }

        const Bytes key = randomBytes(rng, 16);
        ASSERT_TRUE(c->setKey(key.data(), 16));
        const uint32_t n = 9;
        const Bytes plain = randomBytes(rng, 16 * n);
        // A zero chain is plain ECB for the first unit.
        const Bytes zero(16 * n, 0);
        Bytes out(16 * n);
        c->encodeCbc(plain.data(), zero.data(), out.data(), n);
        EXPECT_EQ(out, ecb(*c, plain, true));

        // Chained in one call, or in two with the second chained to the first's last unit.
        Bytes whole(16 * (n + 1), 0);
        c->encodeCbc(plain.data(), whole.data(), whole.data() + 16, n);
        Bytes split(16 * (n + 1), 0);
        // The first call writes units 0 to 3 at split + 16 up to split + 80. The second starts at
        // plain unit 4, with its chain at split + 64 (the first call's last output unit) and its
        // output at split + 80. The two results match only if chaining carries across calls.
        c->encodeCbc(plain.data(), split.data(), split.data() + 16, 4);
        c->encodeCbc(plain.data() + 64, split.data() + 64, split.data() + 80, n - 4);
        EXPECT_EQ(split, whole);

        // In place, and with the output over the chain array, and 0 units doing nothing.
        Bytes inPlace = plain;
        const Bytes chain = randomBytes(rng, 16 * n);
        Bytes expected(16 * n);
        c->encodeCbc(plain.data(), chain.data(), expected.data(), n);
        // Output over input must give the same ciphertext as a separate output buffer.
        c->encodeCbc(inPlace.data(), chain.data(), inPlace.data(), n);
        EXPECT_EQ(inPlace, expected);
        // Decoding in place, with input and output the same array, must restore the plain text.
        c->decodeCbc(chain.data(), inPlace.data(), inPlace.data(), n);
        EXPECT_EQ(inPlace, plain);
        Bytes overChain = chain;
        // The output overwrites the chain array that the same call reads, and the plain text must
        // still come out.
        c->decodeCbc(overChain.data(), expected.data(), overChain.data(), n);
        EXPECT_EQ(overChain, plain);
        const Bytes before = inPlace;
        // Zero-unit calls of each kind must write nothing, which the comparison with before
        // checks.
        c->encodeEcb(plain.data(), inPlace.data(), 0);
        c->encodeCbc(plain.data(), chain.data(), inPlace.data(), 0);
        c->decodeCbc(chain.data(), plain.data(), inPlace.data(), 0);
        EXPECT_EQ(inPlace, before);
    }
}

// Both 8-byte halves of the unit hold the same bytes and the chain is zero. If the second half
// were chained to the first half's output, the two output halves would differ; equal halves show
// each is enciphered on its own.
TEST(ZqBlockCipher, BlowfishHalvesAreNotChained) {
    ZqBlowfish bf;
    uint8_t unit[16];
    for (int i = 0; i < 8; ++i) {
        unit[i] = unit[i + 8] = static_cast<uint8_t>(0x30 + i);
    }
    const uint8_t zero[16] = {};
    uint8_t out[16];
    bf.encodeCbc(unit, zero, out, 1);
    EXPECT_TRUE(std::equal(out, out + 8, out + 8));
}

TEST(ZqBlockCipher, AesCoresAgree) {
    if (!zq_aes::hasHardware()) {
        GTEST_SKIP() << "no AES instructions on this processor";
    }
    std::mt19937 rng(8);
    for (const uint32_t keyLength : {16u, 24u, 32u}) {
        // One expanded schedule feeds every core, so any difference lies in the cores and not in
        // key expansion.
        zq_aes::Schedule s{};
        const Bytes key = randomBytes(rng, keyLength);
        zq_aes::expandKey(s, key.data(), keyLength);
        for (const size_t n : {1u, 7u, 8u, 9u, 16u, 33u}) {
            const Bytes in = randomBytes(rng, 16 * n);
            Bytes a(in.size());
            Bytes b(in.size());
            zq_aes::encryptPortable(s, in.data(), a.data(), n);
            zq_aes::encryptHardware(s, in.data(), b.data(), n);
            ASSERT_EQ(a, b) << keyLength << ' ' << n;
            // Random input rather than ciphertext: this compares the two cores with each other,
            // not a round trip.
            zq_aes::decryptPortable(s, in.data(), a.data(), n);
            zq_aes::decryptHardware(s, in.data(), b.data(), n);
            ASSERT_EQ(a, b) << keyLength << ' ' << n;
            // CBC deciphering through the 128-bit and the wide cores, chained the usual way.
            Bytes chained = randomBytes(rng, 16);
            chained.insert(chained.end(), in.begin(), in.end());
            Bytes c(in.size());
            zq_aes::decryptCbcHardware(s, chained.data(), chained.data() + 16, c.data(), n);
            if (zq_aes::hasWideHardware()) {
                Bytes w(in.size());
                zq_aes::encryptWide(s, in.data(), w.data(), n);
                zq_aes::encryptPortable(s, in.data(), a.data(), n);
                ASSERT_EQ(w, a) << "wide " << keyLength << ' ' << n;
                zq_aes::decryptWide(s, in.data(), w.data(), n);
                zq_aes::decryptPortable(s, in.data(), a.data(), n);
                ASSERT_EQ(w, a) << "wide " << keyLength << ' ' << n;
                zq_aes::decryptCbcWide(s, chained.data(), chained.data() + 16, w.data(), n);
                ASSERT_EQ(w, c) << "wide CBC " << keyLength << ' ' << n;
            }
        }
    }
}
