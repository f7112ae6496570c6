// Every character the operator screens print has a real glyph in the operator font (the data
// set's face, with the Japanese Gothic behind it for what the face lacks), not the
// missing-glyph box.
#include "dorvanex/operator/CTestDisp_test.h"
#include "dorvanex/operator/OperatorErrorTable.h"
#include "zq/platform/font/font.h"
#include "zq/platform/fs/readfile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

namespace font = zqp::font;

// The same face and size as the operator fonts (bold, 7 x 19).
constexpr const char* DATA_SET_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Returns the glyph's width and height (each cut to a byte) followed by its coverage bytes row by
// row from its page. Two glyphs compare equal only when size and every pixel match. A zero-width
// glyph gives just the two size bytes.
std::vector<uint8_t> bitmapOf(font::Font& f, const char32_t c) {
    const font::Glyph g = f.glyph(c);
    std::vector<uint8_t> out{static_cast<uint8_t>(g.width), static_cast<uint8_t>(g.height)};
    if (g.width == 0) {
        return out;
    }
    const font::Page& page = f.page(g.page);
    for (uint32_t y = 0; y < g.height; ++y) {
        for (uint32_t x = 0; x < g.width; ++x) {
            out.push_back(page.coverage[(g.y + y) * page.width + g.x + x]);
        }
    }
    return out;
}

void addUtf8(std::set<char32_t>& out, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte sets the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four. Continuation bytes are not checked. Example: "ネ" is E3 83 8D, so
        // n = 3, c = 0xE3 & 0x0F = 3, then (3 << 6) | 0x03 = 0xC3, then (0xC3 << 6) | 0x0D =
        // 0x30CD.
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
        // A sequence cut off at the end of the string stops early and keeps the bits read so far.
        for (int k = 1; k < n && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Only code points above U+0020 are collected, so space and control codes are never
        // checked.
        if (c > 0x20) {
            out.insert(c);
        }
        i += static_cast<size_t>(n);
    }
}

TEST(OperatorGlyphs, EveryOperatorCharacterHasARealGlyph) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The font file is read whole, with a 16 MiB cap on its size.
    ASSERT_TRUE(zqp::readWholeFile(DATA_SET_FONT, 16u << 20, bytes, &error)) << error;
    const auto registration = font::Registration::add(bytes.data(), bytes.size());
    ASSERT_NE(registration, nullptr);
    font::Request request;
    // The registered face's first family name becomes the requested face, so Font::create resolves
    // to the data set's face first.
    request.faceName = registration->familyNames(0).front();
    request.height = 19;
    request.width = 7;
    request.weight = font::WEIGHT_BOLD;
    const auto f = font::Font::create(request);
    ASSERT_NE(f, nullptr);

    std::set<char32_t> used;
    for (int32_t row = 0; row < ERROR_ROWS; ++row) {
        const ErrorRow& r = errorRow(row);
        for (const char* text : {r.title, r.message1, r.message2, r.displayCode}) {
            addUtf8(used, text);
        }
    }
    // The help texts of sets 0 to 15 are all collected.
    for (int32_t set = 0; set < 16; ++set) {
        for (const std::string& line : testdisp::test::helpSetTexts(set)) {
            addUtf8(used, line);
        }
    }
    for (const char* text :
         {"YOU HAVE NOT SAVED YET.  SAVE CHANGES NOW?           / YES NO",
          "NO MODIFICATION NOW SAVING NOT SET MAIN MENU I/O CHECK SCREEN CHECK COLOR CHECK",
          "ROM CHECK SOUND OPTIONS GAME OPTIONS COIN OPTIONS BOOKKEEPING RANKING DATA",
          "> CLOCK < ALL FACTORY SETTINGS GAME MODE SET TIME : 0123456789 - ( ) CLOCK NOT SET",
          "SunMonTueWedThuFriSat DAKT LAMP OK BAD ... INITIALIING THE BACKUP DATA COMPLETE",
          " PLEASE RELEASE THE TEST BUTTON %", "\u25B2\uFF01",
          "ネットワークランキングデータが未取得です"}) {
        addUtf8(used, text);
    }
    // U+10FFFD is a private-use code point, and its rendering serves as the missing-glyph box. Any
    // character whose bitmap equals it fails.
    const std::vector<uint8_t> missing = bitmapOf(*f, U'\U0010FFFD');
    for (const char32_t c : used) {
        EXPECT_NE(bitmapOf(*f, c), missing) << "U+" << std::hex << static_cast<uint32_t>(c);
    }
    // A lower bound on the collected count, so an empty or truncated collection cannot pass the
    // loop above vacuously.
    EXPECT_GT(used.size(), 90u);
}

} // namespace
