// StreamText: the text of an outcome value, with the same characters a default-flagged
// std::ostringstream writes (integers in decimal, float and double as printf's %g with six
// significant digits; Fixed{value, digits} as std::fixed with that precision, printf's %.Nf).
// The event tests' readers write their rows through it in every frame. A reader keeps one per
// row across frames: the values written are only noted, and the text is made from them when
// they differ from the ones it was last made from, so that a row that stands still costs no
// formatting. Plain code, no game or framework calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace zqtest {

class StreamText {
public:
    // A number in fixed notation with `digits` decimals (0 to 60).
    struct Fixed {
        double value = 0.0;
        int32_t digits = 4;
    };

    // The integers a stream writes as numbers: every integral type but bool and the character
    // types (a stream writes those as characters).
    template <typename T>
    static constexpr bool IS_NUMBER =
        std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
        !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char> &&
        !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> &&
        !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

    StreamText() = default;
    // Kept in one place by its reader.
    StreamText(const StreamText&) = delete;
    StreamText& operator=(const StreamText&) = delete;

    StreamText& operator<<(std::string_view text);
    StreamText& operator<<(const char* const text) { return *this << std::string_view(text); }
    StreamText& operator<<(char c);
    StreamText& operator<<(const signed char c) { return *this << static_cast<char>(c); }
    StreamText& operator<<(const unsigned char c) { return *this << static_cast<char>(c); }
    StreamText& operator<<(double value);
    // A stream writes a float as the double it widens to.
    StreamText& operator<<(const float value) { return *this << static_cast<double>(value); }
    StreamText& operator<<(Fixed number);
    template <typename T>
    requires IS_NUMBER<T> StreamText& operator<<(const T value) {
        if constexpr (std::is_signed_v<T>) {
            return writeSigned(value);
        } else {
            return writeUnsigned(value);
        }
    }

    // Starts the text again: what is written next makes it.
    void clear() { m_values.size = 0; }
    // The text of what was written since clear().
    const std::string& str() const;

private:
    // Bytes that grow as needed, copied in with memcpy: a few calls per value, where a string
    // would make several of its own.
    struct Bytes {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t capacity = 0;
        // Room for count more bytes at the end: where they go.
        char* extend(size_t count);
        void append(const void* bytes, size_t count);
        void assign(const Bytes& other);
        bool operator==(const Bytes& other) const;
    };

    template <typename T> void note(const T& value);
    StreamText& writeSigned(int64_t value);
    StreamText& writeUnsigned(uint64_t value);

    // What was written since clear(), each value a kind byte and its bytes; m_madeFrom is what
    // m_text was made from (at first nothing, and the text empty).
    Bytes m_values;
    mutable Bytes m_madeFrom;
    mutable std::string m_text;
};

} // namespace zqtest
