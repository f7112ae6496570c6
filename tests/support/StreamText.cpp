#include "tests/support/StreamText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace zqtest {

namespace {

// A stream's default precision for floating-point numbers.
constexpr int32_t STREAM_PRECISION = 6;
// The most decimals a fixed number takes: with the largest double's 309 integer digits, a sign
// and a point, 400 characters always hold it.
constexpr int32_t MAX_FIXED_DIGITS = 60;
constexpr size_t FIXED_CHARS = 400;

// The kinds of value noted, each followed by its bytes (a text by its length first).
enum class Kind : char { TEXT, CHAR, DOUBLE, FIXED, SIGNED, UNSIGNED };

template <typename T> T take(const char* const values, size_t& at) {
    T value{};
    std::memcpy(&value, values + at, sizeof value);
    at += sizeof value;
    return value;
}

template <typename... Format> void appendChars(std::string& text, const Format... format) {
    char chars[FIXED_CHARS];
    const std::to_chars_result r = std::to_chars(chars, chars + sizeof chars, format...);
    text.append(chars, r.ptr);
}

// The text of the noted values. std::to_chars with a precision is printf in the "C" locale
// (general is %.*g, fixed is %.*f), which is what a stream asks of printf for these flags.
void make(const char* const values, const size_t size, std::string& text) {
    text.clear();
    for (size_t at = 0; at < size;) {
        switch (take<Kind>(values, at)) {
        case Kind::TEXT: {
            const auto length = take<size_t>(values, at);
            text.append(values + at, length);
            at += length;
            break;
        }
        case Kind::CHAR:
            text.push_back(take<char>(values, at));
            break;
        case Kind::DOUBLE:
            appendChars(text, take<double>(values, at), std::chars_format::general,
                        STREAM_PRECISION);
            break;
        case Kind::FIXED: {
            const auto value = take<double>(values, at);
            appendChars(text, value, std::chars_format::fixed, take<int32_t>(values, at));
            break;
        }
        case Kind::SIGNED:
            appendChars(text, take<int64_t>(values, at));
            break;
        case Kind::UNSIGNED:
            appendChars(text, take<uint64_t>(values, at));
            break;
        }
    }
}

} // namespace

char* StreamText::Bytes::extend(const size_t count) {
    if (size + count > capacity) {
        const size_t grown = std::max(size + count, 2 * capacity + 64);
        auto larger = std::make_unique<char[]>(grown);
        if (size > 0) {
            std::memcpy(larger.get(), data.get(), size);
        }
        data = std::move(larger);
        capacity = grown;
    }
    char* const at = data.get() + size;
    size += count;
    return at;
}

void StreamText::Bytes::append(const void* const bytes, const size_t count) {
    if (count > 0) {
        std::memcpy(extend(count), bytes, count);
    }
}

// A copy of a known size: plain moves, not a call.
template <typename T> void StreamText::note(const T& value) {
    std::memcpy(m_values.extend(sizeof value), &value, sizeof value);
}

void StreamText::Bytes::assign(const Bytes& other) {
    size = 0;
    append(other.data.get(), other.size);
}

bool StreamText::Bytes::operator==(const Bytes& other) const {
    return size == other.size &&
           (size == 0 || std::memcmp(data.get(), other.data.get(), size) == 0);
}

StreamText& StreamText::operator<<(const std::string_view text) {
    note(Kind::TEXT);
    note(text.size());
    m_values.append(text.data(), text.size());
    return *this;
}

StreamText& StreamText::operator<<(const char c) {
    note(Kind::CHAR);
    note(c);
    return *this;
}

StreamText& StreamText::operator<<(const double value) {
    note(Kind::DOUBLE);
    note(value);
    return *this;
}

StreamText& StreamText::operator<<(const Fixed number) {
    if (number.digits < 0 || number.digits > MAX_FIXED_DIGITS) {
        throw std::invalid_argument("StreamText: fixed decimals out of range");
    }
    note(Kind::FIXED);
    note(number.value);
    note(number.digits);
    return *this;
}

StreamText& StreamText::writeSigned(const int64_t value) {
    note(Kind::SIGNED);
    note(value);
    return *this;
}

StreamText& StreamText::writeUnsigned(const uint64_t value) {
    note(Kind::UNSIGNED);
    note(value);
    return *this;
}

const std::string& StreamText::str() const {
    // The values are compared as bytes: a double's text follows from its bits alone.
    if (!(m_values == m_madeFrom)) {
        make(m_values.data.get(), m_values.size, m_text);
        m_madeFrom.assign(m_values);
    }
    return m_text;
}

} // namespace zqtest
