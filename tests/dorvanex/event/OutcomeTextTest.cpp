// The text the event outcomes are made of: StreamText gives what a default-flagged stream
// writes (a table of the numbers that differ in their text, and a stream as the oracle on
// random bit patterns), made again whenever the values change; EventOutcome stores numbers as
// printf's %.4f and keeps keys in the order they were first set.
#include "tests/support/EventRun.h"
#include "tests/support/StreamText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::StreamText;

template <typename... T> std::string streamed(const T&... values) {
    std::ostringstream stream;
    (stream << ... << values);
    return stream.str();
}

template <typename... T> std::string texted(const T&... values) {
    StreamText text;
    (text << ... << values);
    return text.str();
}

std::string streamedFixed(const double value, const int32_t digits) {
    std::ostringstream stream;
    stream << std::fixed << std::setprecision(digits) << value;
    return stream.str();
}

// Expected text for EventOutcome numbers. 400 bytes is enough for the widest %.4f result: the
// largest double has 309 integer digits, plus a sign, a point and four decimals, 315 characters in
// all.
std::string printed(const double value) {
    char text[400];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// memcpy turns any 64-bit pattern into a double without aliasing problems. Random patterns
// therefore reach NaNs, infinities and subnormals as often as ordinary numbers.
double fromBits(const uint64_t bits) {
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The float overload, chosen by the uint32_t argument; same reinterpretation over 32 bits.
float fromBits(const uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Doubles whose text takes each of %g's turns: zero and its sign, rounding up into another
// digit or exponent, the switch to exponents at 1e-5 and 1e6, the ends of the range, the
// special values.
const std::vector<double> DOUBLES = {0.0,
                                     -0.0,
                                     1.0,
                                     -1.5,
                                     0.1,
                                     1.0 / 3.0,
                                     2.5e-5,
                                     0.0001,
                                     0.00001,
                                     0.000099999995,
                                     123456.0,
                                     999999.4,
                                     999999.5,
                                     1234567.0,
                                     -9999995.0,
                                     1e20,
                                     1.5e-300,
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::lowest(),
                                     std::numeric_limits<double>::min(),
                                     std::numeric_limits<double>::denorm_min(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(),
                                     -std::numeric_limits<double>::quiet_NaN(),
                                     0.00005,
                                     0.00015,
                                     2.00005,
                                     -0.00004};

// Float cases, checked on their own because a float must give the same text as the stream writes
// for it. 16777216 is 2^24.
const std::vector<float> FLOATS = {0.0f,
                                   -0.0f,
                                   0.1f,
                                   -2.75f,
                                   1.0f / 3.0f,
                                   16777216.0f,
                                   999999.5f,
                                   1e-7f,
                                   std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::min(),
                                   std::numeric_limits<float>::denorm_min(),
                                   std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::quiet_NaN()};

TEST(StreamText, NumbersAsAStreamWritesThem) {
    for (const double v : DOUBLES) {
        SCOPED_TRACE(v);
        EXPECT_EQ(texted(v), streamed(v));
        // Zero digits writes no point. Twenty is more digits than a double carries, so the
        // trailing digits must match the stream's too.
        for (const int32_t digits : {0, 1, 4, 6, 20}) {
            EXPECT_EQ(texted(StreamText::Fixed{v, digits}), streamedFixed(v, digits)) << digits;
        }
    }
    for (const float v : FLOATS) {
        SCOPED_TRACE(v);
        EXPECT_EQ(texted(v), streamed(v));
        // std::to_string on a float is defined as %f, fixed with six decimals, so Fixed{v, 6} must
        // equal it.
        EXPECT_EQ(texted(StreamText::Fixed{v, 6}), std::to_string(v)) << "std::to_string's %f";
    }
    // The ends of each integer width. The most negative int32 is written as -2147483647 - 1
    // because 2147483648 alone does not fit an int literal.
    EXPECT_EQ(texted(int16_t{-32768}, ' ', uint16_t{65535}, " ", int32_t{-2147483647 - 1}),
              streamed(int16_t{-32768}, ' ', uint16_t{65535}, " ", int32_t{-2147483647 - 1}));
    EXPECT_EQ(texted(std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max(),
                     std::numeric_limits<uint32_t>::max(), 0, -1, 7u),
              streamed(std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max(),
                       std::numeric_limits<uint32_t>::max(), 0, -1, 7u));
    EXPECT_EQ(texted(-42L, 42UL, -42LL, 42ULL), streamed(-42L, 42UL, -42LL, 42ULL));
    // Character types are written as characters.
    const signed char sc = 'A';
    const unsigned char uc = 200;
    EXPECT_EQ(texted(sc, uc, 'z'), streamed(sc, uc, 'z'));
    EXPECT_EQ(texted(" | ", std::string("abc"), std::string_view("de")),
              streamed(" | ", std::string("abc"), std::string_view("de")));
    // A digit count of -1 and one of 61 are both refused with std::invalid_argument, bracketing
    // the counts used above.
    EXPECT_THROW(texted(StreamText::Fixed{1.0, -1}), std::invalid_argument);
    EXPECT_THROW(texted(StreamText::Fixed{1.0, 61}), std::invalid_argument);
}

TEST(StreamText, RandomBitPatternsAsAStreamWritesThem) {
    // The fixed seed draws the same 5000 patterns on every run, so a failure repeats. ASSERT stops
    // at the first mismatch, and hexfloat prints its exact bits.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 5000; ++i) {
        const double d = fromBits(static_cast<uint64_t>(random()));
        const float f = fromBits(static_cast<uint32_t>(random()));
        // Everyday magnitudes too, where the digits matter most.
        const double everyday = std::ldexp(static_cast<double>(random() >> 11), -50) - 4096.0;
        ASSERT_EQ(texted(d), streamed(d)) << std::hexfloat << d;
        ASSERT_EQ(texted(f), streamed(f)) << std::hexfloat << f;
        ASSERT_EQ(texted(everyday), streamed(everyday)) << std::hexfloat << everyday;
        ASSERT_EQ(texted(StreamText::Fixed{everyday, 4}), streamedFixed(everyday, 4))
            << std::hexfloat << everyday;
        ASSERT_EQ(texted(StreamText::Fixed{f, 6}), std::to_string(f)) << std::hexfloat << f;
        // One draw covers three widths: the casts truncate it to int32 and uint32, so negative
        // values wrap in the unsigned one.
        const auto n = static_cast<int64_t>(random());
        ASSERT_EQ(texted(n, ' ', static_cast<int32_t>(n), ' ', static_cast<uint32_t>(n)),
                  streamed(n, ' ', static_cast<int32_t>(n), ' ', static_cast<uint32_t>(n)));
    }
}

// A text kept across frames is made again whenever anything written differs, the sign of a
// zero and a value moved from one place to the next included.
TEST(StreamText, KeptAcrossFramesFollowsTheValues) {
    // A frame's values are written space-separated into the one StreamText kept across frames, and
    // expected gives the text they must produce.
    struct Frame {
        std::vector<double> values;
        std::string expected;
    };
    // The frames cover a repeat of the same values, a changed last value, 0 then -0 (equal under
    // == but different in text), an empty frame, and shorter and longer lists.
    const std::vector<Frame> frames = {
        {{1.0, 2.0}, "1 2"}, {{1.0, 2.0}, "1 2"}, {{1.0, 2.5}, "1 2.5"},
        {{0.0}, "0"},        {{-0.0}, "-0"},      {{}, ""},
        {{1.0, 2.0}, "1 2"}, {{12.0}, "12"},      {{1.0, 2.0, 3.0}, "1 2 3"},
        {{1.0, 2.0}, "1 2"},
    };
    StreamText text;
    for (size_t f = 0; f < frames.size(); ++f) {
        // The text object is reused, so each frame starts from clear().
        text.clear();
        for (size_t i = 0; i < frames[f].values.size(); ++i) {
            text << (i > 0 ? " " : "") << frames[f].values[i];
        }
        EXPECT_EQ(text.str(), frames[f].expected) << "frame " << f;
    }
    // The same characters from other values: a text "1" and "2" against "12".
    text.clear();
    // Three different splits of writes give the same characters "12"; each split must produce that
    // text.
    text << "1"
         << "2";
    EXPECT_EQ(text.str(), "12");
    text.clear();
    text << 12;
    EXPECT_EQ(text.str(), "12");
    text.clear();
    text << 1 << 2;
    EXPECT_EQ(text.str(), "12");
}

// Doubles go through printf's %.4f, so 0.1 is stored as "0.1000". Each set of the same key
// replaces the earlier value.
TEST(EventOutcome, NumbersAsPrintfWritesThemWithFourDecimals) {
    EventOutcome out;
    for (const double v : DOUBLES) {
        out.set("n", v);
        EXPECT_EQ(out.get("n"), printed(v)) << v;
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 5000; ++i) {
        // 2^53 times 2^-40 is 8192, so values cover [-4096, 4096) with both signs and every
        // rounding of the fourth decimal.
        const double v = std::ldexp(static_cast<double>(random() >> 11), -40) - 4096.0;
        out.set("n", v);
        ASSERT_EQ(out.get("n"), printed(v)) << std::hexfloat << v;
    }
    // int64 values are stored as std::to_string writes them, without the four decimals doubles
    // get.
    for (const int64_t v : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max()}) {
        out.set("i", v);
        EXPECT_EQ(out.get("i"), std::to_string(v));
    }
}

TEST(EventOutcome, KeysStayInTheOrderFirstSet) {
    EventOutcome out;
    out.set("b", "1");
    out.set(std::string("a"), std::string("2"));
    out.set(std::string_view("c"), int64_t{3});
    // Setting an existing key replaces its value but keeps its first position. Setting "b" to the
    // same "1" changes nothing.
    out.set("a", "two");
    out.set("b", "1");
    out.set("c", 0.5);
    // Each key is written as "key = value" on its own line, in first-set order.
    EXPECT_EQ(out.text(), "b = 1\na = two\nc = 0.5000\n");
    EXPECT_TRUE(out.has("a"));
    EXPECT_FALSE(out.has("d"));
    // A missing key reads as an empty string rather than failing.
    EXPECT_EQ(out.get("d"), "");
    // number() reads back the stored text "0.5000" as a double.
    EXPECT_DOUBLE_EQ(out.number("c"), 0.5);
    // Assigning a fresh EventOutcome drops every key and its order, so "c" is now first and alone.
    out = EventOutcome();
    out.set("c", "x");
    EXPECT_EQ(out.text(), "c = x\n");
}

} // namespace
