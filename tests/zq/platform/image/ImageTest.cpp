// The image service: the stb formats against the pixels they were written from, files other
// tools wrote against those tools' own decoding, DDS formats and blocks against hand-made
// bytes, refusal of truncated and lying headers, CPU mip chains, conversions and block
// compression.
#include "zq/platform/image/image.h"

#include "tests/support/FileTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ImageFiles.h"
#include "tools/dds/DdsWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zqp::image::FileFormat;
using zqp::image::Format;
using zqp::image::Image;
using zqp::image::Info;

constexpr size_t AT_MIP_COUNT = 28;
constexpr size_t DATA_OFFSET = 128;

void putU32(std::vector<uint8_t>& file, const size_t at, const uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint32_t getU32(const std::vector<uint8_t>& file, const size_t at) {
    return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) |
           (static_cast<uint32_t>(file[at + 3]) << 24);
}

// Level 0 of face 0 of an image as 0xAARRGGBB values.
std::vector<uint32_t> argbOf(const Image& image, const uint32_t face = 0, const uint32_t mip = 0) {
    const zqp::image::Level& level = image.level(face, mip);
    std::vector<uint8_t> bgra(static_cast<size_t>(level.width) * level.height * 4);
    EXPECT_TRUE(zqp::image::toArgb(image.info.format, image.bits(face, mip), level.pitch,
                                   level.width, level.height, bgra.data(), level.width * 4));
    std::vector<uint32_t> out;
    for (size_t i = 0; i < bgra.size(); i += 4) {
        out.push_back(bgra[i] | (bgra[i + 1] << 8) | (bgra[i + 2] << 16) |
                      (static_cast<uint32_t>(bgra[i + 3]) << 24));
    }
    return out;
}

int channelDiff(const uint32_t a, const uint32_t b) {
    int worst = 0;
    for (int s = 0; s < 32; s += 8) {
        worst = std::max(
            worst, std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)));
    }
    return worst;
}

// A file of one face whose levels are solid colours (one per level), written raw.
std::vector<uint8_t> solidDds(const Format format, const uint32_t width, const uint32_t height,
                              const uint32_t levels, const bool mipFlag = true) {
    std::vector<uint8_t> data;
    for (uint32_t mip = 0; mip < levels; ++mip) {
        const uint32_t w = std::max(1u, width >> mip);
        const uint32_t h = std::max(1u, height >> mip);
        std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < argb.size(); i += 4) {
            zqtool::putArgb(&argb[i], 0xFF000000u | (mip * 0x203040u));
        }
        std::vector<uint8_t> level(zqp::image::levelSize(format, w, h));
        EXPECT_TRUE(zqp::image::fromArgb(format, argb.data(), w * 4, w, h, level.data(),
                                         zqp::image::rowPitch(format, w)));
        data.insert(data.end(), level.begin(), level.end());
    }
    zqtool::DdsDesc desc;
    desc.format = format;
    desc.width = width;
    desc.height = height;
    desc.levels = levels;
    desc.mipCountFlag = mipFlag;
    return zqtool::writeDds(desc, data.data(), data.size());
}

// ---------------------------------------------------------------------------------------------
// PNG, JPEG, BMP, TGA

TEST(ImageStb, DecodesEachContainerToThePixelsWritten) {
    struct Case {
        zqtest::ImageFile kind;
        int channels;
        FileFormat fileFormat;
        Format format;
        int tolerance;
    };
    const Case cases[] = {
        {zqtest::ImageFile::Png, 4, FileFormat::Png, Format::A8R8G8B8, 0},
        {zqtest::ImageFile::Png, 3, FileFormat::Png, Format::X8R8G8B8, 0},
        {zqtest::ImageFile::Bmp, 3, FileFormat::Bmp, Format::X8R8G8B8, 0},
        {zqtest::ImageFile::Tga, 4, FileFormat::Tga, Format::A8R8G8B8, 0},
        {zqtest::ImageFile::Tga, 3, FileFormat::Tga, Format::X8R8G8B8, 0},
        {zqtest::ImageFile::Jpg, 3, FileFormat::Jpg, Format::X8R8G8B8, 12},
    };
    const uint32_t w = 24;
    const uint32_t h = 10;
    const std::vector<uint32_t> picture = zqtest::testPicture(w, h);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fileFormat) * 10 + c.channels);
        const std::vector<uint8_t> file = zqtest::encodeImage(c.kind, w, h, picture, c.channels);
        ASSERT_FALSE(file.empty());
        Info info;
        ASSERT_TRUE(zqp::image::readInfo(file.data(), file.size(), info));
        EXPECT_EQ(info.fileFormat, c.fileFormat);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.width, w);
        EXPECT_EQ(info.height, h);
        EXPECT_EQ(info.levels, 1u);
        EXPECT_EQ(info.faces, 1u);

        Image image;
        ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
        EXPECT_EQ(image.info.format, c.format);
        ASSERT_EQ(image.levels.size(), 1u);
        EXPECT_EQ(image.level(0, 0).pitch, w * 4);
        const std::vector<uint32_t> got = argbOf(image);
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            const uint32_t want = c.channels == 4 ? picture[i] : (picture[i] | 0xFF000000u);
            worst = std::max(worst, channelDiff(got[i], want));
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(ImageStb, RefusesTruncatedForeignAndOversizedFiles) {
    const std::vector<uint32_t> picture = zqtest::testPicture(32, 32);
    const std::vector<uint8_t> png = zqtest::encodeImage(zqtest::ImageFile::Png, 32, 32, picture);
    const std::vector<uint8_t> jpg = zqtest::encodeImage(zqtest::ImageFile::Jpg, 32, 32, picture);

    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    bad.emplace_back("png cut in half",
                     std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
    bad.emplace_back("png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8));
    bad.emplace_back("jpeg cut short", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 40));
    bad.emplace_back("gif",
                     std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0});
    bad.emplace_back("text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l',
                                                  'd', ' ', 't', 'e', 'x', 't', ' ', '!', '!'});
    // A TGA header of an image type that does not exist.
    std::vector<uint8_t> tga(40, 0);
    tga[2] = 7;
    tga[12] = 4;
    tga[14] = 4;
    tga[16] = 32;
    bad.emplace_back("tga of type 7", tga);
    // The header of a PNG that would decode to more pixels than the service takes.
    std::vector<uint8_t> huge = png;
    huge[16] = 0, huge[17] = 0, huge[18] = 0x30, huge[19] = 0x00; // width 12288
    huge[20] = 0, huge[21] = 0, huge[22] = 0x30, huge[23] = 0x00; // height 12288
    bad.emplace_back("png of 12288 squared", huge);

    for (const auto& [name, file] : bad) {
        SCOPED_TRACE(name);
        Info info;
        info.width = 77;
        Image image;
        image.info.width = 77;
        EXPECT_FALSE(zqp::image::decode(file.data(), file.size(), image));
        EXPECT_EQ(image.info.width, 77u);
        EXPECT_TRUE(image.data.empty());
        if (name != "png cut in half" && name != "jpeg cut short") {
            EXPECT_FALSE(zqp::image::readInfo(file.data(), file.size(), info));
            EXPECT_EQ(info.width, 77u);
        }
    }
    Image image;
    EXPECT_FALSE(zqp::image::decode(nullptr, 100, image));
    EXPECT_FALSE(zqp::image::decode(png.data(), 0, image));
}

// BMP and TGA files ImageMagick wrote (23 x 13: 24-bit, 8-bit palette, RLE8; TGA plain, RLE,
// RLE with alpha), and an RLE4 file made by hand with every kind of code (runs, literal
// pixels, a jump, rows ended early, a run past the right edge), each beside ImageMagick's own
// decoding of it as a PNG (the TGA files turned upright: ImageMagick keeps their bottom-left
// origin as a tag). Beside them: OS/2 bitmaps (12-byte header, 3-byte palette entries) that
// ImageMagick wrote as BMP2 with 2, 16 and 256 colours, every palette entry in use (17 x 16);
// and 8-, 24- and 32-bit files of its own rewritten top row first (negative height; the
// 32-bit one with alpha under a V5 header).
constexpr const char* OUTSIDE_FILES[] = {
    "bmp24.bmp",     "bmp8.bmp",      "rle8.bmp",      "rle4.bmp",  "tga24.tga",
    "tga_rle24.tga", "tga_rle32.tga", "os2_1.bmp",     "os2_4.bmp", "os2_8.bmp",
    "topdown8.bmp",  "topdown24.bmp", "topdown32.bmp",
};

std::vector<uint8_t> outsideFile(const std::string& name) {
    return readBytes(zqtest::goldenPath("image/" + name));
}

TEST(ImageStb, OutsideFilesDecodeAsTheirWriterReadsThem) {
    for (const std::string name : OUTSIDE_FILES) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> file = outsideFile(name);
        const std::vector<uint8_t> png = outsideFile(name.substr(0, name.find('.')) + ".png");
        Image got;
        Image want;
        ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), got));
        ASSERT_TRUE(zqp::image::decode(png.data(), png.size(), want));
        Info info;
        ASSERT_TRUE(zqp::image::readInfo(file.data(), file.size(), info));
        EXPECT_EQ(info.width, want.info.width);
        EXPECT_EQ(info.height, want.info.height);
        EXPECT_EQ(got.info.format, want.info.format);
        EXPECT_EQ(argbOf(got), argbOf(want));
    }
}

// Cut anywhere before the end of their pixels; a run-length file ends in the last row's end
// code and the bitmap's end code (00 00 00 01), so it is cut short before the last row's end.
TEST(ImageStb, OutsideFilesCutShortAreRefused) {
    for (const std::string name : OUTSIDE_FILES) {
        const std::vector<uint8_t> file = outsideFile(name);
        const bool rle = name.starts_with("rle");
        std::vector<size_t> cuts = {file.size() / 10, file.size() / 2, file.size() * 9 / 10,
                                    file.size() - (rle ? 3 : 1)};
        if (name == "bmp24.bmp") {
            cuts.push_back(54 + 86); // the headers and 86 bytes of pixels
        }
        for (const size_t cut : cuts) {
            SCOPED_TRACE(name + " cut to " + std::to_string(cut));
            Info info;
            Image image;
            EXPECT_FALSE(zqp::image::readInfo(file.data(), cut, info));
            EXPECT_FALSE(zqp::image::decode(file.data(), cut, image));
        }
    }
}

// The run-length files (ImageMagick's RLE8 and the RLE4 one) stopped after their last row, with
// the end code cut to its first byte or left out, decode as the whole file does.
TEST(ImageStb, RleFilesStoppedAfterTheirLastRowAreWhole) {
    for (const char* const name : {"rle8.bmp", "rle4.bmp"}) {
        const std::vector<uint8_t> whole = outsideFile(name);
        ASSERT_EQ(getU32(whole, whole.size() - 4), 0x01000000u) << name << " ends 00 00 00 01";
        Image want;
        ASSERT_TRUE(zqp::image::decode(whole.data(), whole.size(), want));
        for (const size_t cut : {1u, 2u}) {
            SCOPED_TRACE(std::string(name) + " less " + std::to_string(cut));
            const std::vector<uint8_t> file(whole.begin(), whole.end() - static_cast<long>(cut));
            Info info;
            Image got;
            ASSERT_TRUE(zqp::image::readInfo(file.data(), file.size(), info));
            ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), got));
            EXPECT_EQ(argbOf(got), argbOf(want));
        }
    }
}

// ImageMagick's files with one header field rewritten, each of which decoded as a black picture
// (or, for the 24-bit one, gave a size but no picture): a header size the format does not
// define or that runs into the pixels, and pixels that begin inside the header or the palette.
// ImageMagick refuses the header sizes past 124 and the pixels inside the header ("improper
// image header"); the rest it reads with its palette taken from after the header, whatever
// the pixels overlap.
TEST(ImageStb, BmpHeadersThatOverlapTheirTablesAreRefused) {
    const struct {
        int line;
        const char* file;
        size_t at; // 10: pixel offset, 14: header size
        uint32_t value;
    } rows[] = {
        {__LINE__, "bmp8.bmp", 14, 65535}, // sizes no header has
        {__LINE__, "bmp8.bmp", 14, 0x02000028},
        {__LINE__, "bmp8.bmp", 14, 100},       // between the OS/2 2.x and V4 headers
        {__LINE__, "bmp8.bmp", 14, 108},       // a V4 header: its palette runs past the pixels
        {__LINE__, "bmp8.bmp", 10, 30},        // inside the header
        {__LINE__, "bmp24.bmp", 10, 30},       // the same without a palette
        {__LINE__, "bmp8.bmp", 10, 54},        // where the palette begins
        {__LINE__, "bmp8.bmp", 10, 1077},      // one byte short of its end
        {__LINE__, "os2_8.bmp", 10, 26 + 300}, // inside 3-byte entries
        {__LINE__, "rle8.bmp", 10, 54 + 512},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        std::vector<uint8_t> file = outsideFile(row.file);
        putU32(file, row.at, row.value);
        Info info;
        Image image;
        EXPECT_FALSE(zqp::image::readInfo(file.data(), file.size(), info));
        EXPECT_FALSE(zqp::image::decode(file.data(), file.size(), image));
    }
}

// The info header grown to the sizes that extend it (V2's 52 bytes, V3's 56, OS/2 2.x's 64),
// the palette and pixels moved along, still decodes as ImageMagick decoded the original.
TEST(ImageStb, BmpLongerInfoHeadersKeepTheirPalette) {
    const std::vector<uint8_t> original = outsideFile("bmp8.bmp");
    const std::vector<uint8_t> png = outsideFile("bmp8.png");
    Image want;
    ASSERT_TRUE(zqp::image::decode(png.data(), png.size(), want));
    for (const uint32_t headerSize : {52u, 56u, 64u}) {
        SCOPED_TRACE(headerSize);
        std::vector<uint8_t> file = original;
        file.insert(file.begin() + 54, headerSize - 40, 0);
        putU32(file, 2, static_cast<uint32_t>(file.size()));
        putU32(file, 10, getU32(file, 10) + headerSize - 40);
        putU32(file, 14, headerSize);
        Image got;
        ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), got));
        EXPECT_EQ(argbOf(got), argbOf(want));
    }
}

// ImageMagick's files with their compression or palette count rewritten, each of which decoded
// as a black picture reporting success. A compression the format does not define for the bit
// count is refused at the header (stb_image reads the field signed: -1 passed for none and the
// rows were read past the file's end). A count below the indices in use leaves the entries
// past it before the pixels, and they are read: the file decodes as it did unpatched. An index
// past every entry the file stores refuses it.
TEST(ImageStb, BmpUndefinedCompressionsAndShortPaletteCounts) {
    constexpr size_t AT_WIDTH = 18;
    constexpr size_t AT_HEIGHT = 22;
    constexpr size_t AT_COMPRESSION = 30;
    constexpr size_t AT_COLOURS = 46;
    constexpr size_t NONE = 0;
    const struct {
        int line;
        const char* why;
        const char* file;
        std::vector<std::pair<size_t, uint32_t>> fields;
        size_t cut;         // bytes kept, NONE for all
        size_t keepEntries; // palette entries kept (the pixels moved up), NONE for all
        bool readsAsOriginal;
    } rows[] = {
        {__LINE__,
         "compression -1 read signed: 60 bytes for 23 x 13 rows",
         "bmp24.bmp",
         {{AT_COMPRESSION, 0xFFFFFFFFu}},
         60,
         NONE,
         false},
        {__LINE__,
         "the same 60 bytes for 4096 x 4096 rows",
         "bmp24.bmp",
         {{AT_COMPRESSION, 0xFFFFFFFFu}, {AT_WIDTH, 4096}, {AT_HEIGHT, 4096}},
         60,
         NONE,
         false},
        {__LINE__,
         "compression 0x80000000, the least that reads negative",
         "bmp24.bmp",
         {{AT_COMPRESSION, 0x80000000u}},
         NONE,
         NONE,
         false},
        {__LINE__,
         "compression 7, past every one defined",
         "bmp24.bmp",
         {{AT_COMPRESSION, 7}},
         NONE,
         NONE,
         false},
        {__LINE__,
         "compression 11 (CMYK), for metafiles only",
         "bmp24.bmp",
         {{AT_COMPRESSION, 11}},
         NONE,
         NONE,
         false},
        {__LINE__, "RLE8 on 24 bits", "bmp24.bmp", {{AT_COMPRESSION, 1}}, NONE, NONE, false},
        {__LINE__, "colour masks on 8 bits", "bmp8.bmp", {{AT_COMPRESSION, 3}}, NONE, NONE, false},
        {__LINE__, "RLE4 on 8 bits", "rle8.bmp", {{AT_COMPRESSION, 2}}, NONE, NONE, false},
        {__LINE__,
         "count 1 of 256 entries stored",
         "bmp8.bmp",
         {{AT_COLOURS, 1}},
         NONE,
         NONE,
         true},
        {__LINE__, "count 16 of 256 stored", "bmp8.bmp", {{AT_COLOURS, 16}}, NONE, NONE, true},
        {__LINE__,
         "count 1, stored top row first",
         "topdown8.bmp",
         {{AT_COLOURS, 1}},
         NONE,
         NONE,
         true},
        {__LINE__,
         "RLE8, count 16 of 256 stored",
         "rle8.bmp",
         {{AT_COLOURS, 16}},
         NONE,
         NONE,
         true},
        {__LINE__, "RLE4, count 2 of 16 stored", "rle4.bmp", {{AT_COLOURS, 2}}, NONE, NONE, true},
        {__LINE__, "16 entries stored, indices up to 43", "bmp8.bmp", {}, NONE, 16, false},
        {__LINE__, "RLE8: 16 entries stored, indices up to 43", "rle8.bmp", {}, NONE, 16, false},
        {__LINE__, "RLE4: 4 entries stored, indices up to 15", "rle4.bmp", {}, NONE, 4, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "line " << row.line << ": " << row.why);
        const std::vector<uint8_t> original = outsideFile(row.file);
        std::vector<uint8_t> file = original;
        for (const auto& [at, value] : row.fields) {
            putU32(file, at, value);
        }
        if (row.cut != NONE) {
            file.resize(row.cut);
        }
        if (row.keepEntries != NONE) {
            const size_t first = 54 + row.keepEntries * 4;
            file.erase(file.begin() + first, file.begin() + getU32(file, 10));
            putU32(file, 2, static_cast<uint32_t>(file.size()));
            putU32(file, 10, static_cast<uint32_t>(first));
            putU32(file, AT_COLOURS, static_cast<uint32_t>(row.keepEntries));
        }
        Info info;
        Image got;
        if (!row.readsAsOriginal) {
            EXPECT_FALSE(zqp::image::readInfo(file.data(), file.size(), info));
            EXPECT_FALSE(zqp::image::decode(file.data(), file.size(), got));
            continue;
        }
        Image want;
        ASSERT_TRUE(zqp::image::decode(original.data(), original.size(), want));
        ASSERT_TRUE(zqp::image::readInfo(file.data(), file.size(), info));
        ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), got));
        EXPECT_EQ(argbOf(got), argbOf(want));
    }
}

// A direct-colour BMP written field by field: a header of headerSize bytes (its bytes past 40
// hold the stored masks when it has room for them, else 0xA5), the stored masks after a
// 40-byte header, a colour table of `table` entries, `gap` spare bytes, then the rows (bottom
// row first unless topDown), each pixel cut by the masks `cut` (R, G, B, A): a channel of n
// bits keeps the top n bits of the picture's, or for more than 8 bits puts them at the top.
struct DirectBmp {
    uint16_t bits = 24;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    std::vector<uint32_t> stored;
    std::array<uint32_t, 4> cut{};
    uint32_t table = 0;
    uint32_t gap = 0;
    bool topDown = false;
    int alphaByte = -1; // the alpha written for every pixel, -1 for the picture's
};

std::vector<uint8_t> writeDirectBmp(const DirectBmp& d, const uint32_t w, const uint32_t h,
                                    const std::vector<uint32_t>& picture) {
    std::vector<uint8_t> file(14 + d.headerSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    putU32(file, 14, d.headerSize);
    putU32(file, 18, w);
    putU32(file, 22, d.topDown ? static_cast<uint32_t>(-static_cast<int32_t>(h)) : h);
    file[26] = 1;
    file[28] = static_cast<uint8_t>(d.bits);
    putU32(file, 30, d.compression);
    putU32(file, 38, 2835);
    putU32(file, 42, 2835);
    putU32(file, 46, d.table);
    std::fill(file.begin() + 54, file.end(), 0xA5);
    const bool inHeader = d.headerSize > 40;
    if (!inHeader) {
        file.resize(file.size() + 4 * d.stored.size());
    }
    for (size_t i = 0; i < d.stored.size(); ++i) {
        putU32(file, 54 + 4 * i, d.stored[i]);
    }
    for (uint32_t i = 0; i < d.table * 4 + d.gap; ++i) {
        file.push_back(static_cast<uint8_t>(i * 13));
    }
    putU32(file, 10, static_cast<uint32_t>(file.size()));
    const size_t rowBytes = (w * d.bits + 31) / 32 * 4;
    for (uint32_t row = 0; row < h; ++row) {
        const uint32_t y = d.topDown ? row : h - 1 - row;
        std::vector<uint8_t> bytes(rowBytes, 0);
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t argb = picture[y * w + x];
            if (d.alphaByte >= 0) {
                argb = (argb & 0xFFFFFFu) | static_cast<uint32_t>(d.alphaByte) << 24;
            }
            const uint32_t channels[4] = {argb >> 16 & 255, argb >> 8 & 255, argb & 255,
                                          argb >> 24};
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c) {
                const uint32_t m = d.cut[c];
                if (m != 0) {
                    const int n = std::popcount(m);
                    const uint32_t q = n >= 8 ? channels[c] << (n - 8) : channels[c] >> (8 - n);
                    v |= q << std::countr_zero(m);
                }
            }
            for (int i = 0; i < d.bits / 8; ++i) {
                bytes[x * (d.bits / 8) + i] = static_cast<uint8_t>(v >> (8 * i));
            }
        }
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    putU32(file, 2, static_cast<uint32_t>(file.size()));
    return file;
}

// A channel of n bits as a reader widens it to 8: its bits repeated from the top.
uint32_t widened(const uint32_t value8, const uint32_t mask) {
    const int n = std::popcount(mask);
    if (n >= 8) {
        return value8;
    }
    const uint32_t v = value8 >> (8 - n);
    uint32_t out = 0;
    for (int s = 8 - n; s > -n; s -= n) {
        out |= s >= 0 ? v << s : v >> -s;
    }
    return out & 255;
}

constexpr std::array<uint32_t, 4> MASKS_555 = {0x7C00, 0x03E0, 0x001F, 0};
constexpr std::array<uint32_t, 4> MASKS_565 = {0xF800, 0x07E0, 0x001F, 0};
constexpr std::array<uint32_t, 4> MASKS_888 = {0xFF0000, 0x00FF00, 0x0000FF, 0};
constexpr std::array<uint32_t, 4> MASKS_8888 = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};

// 16-, 24- and 32-bit files (5 x 3, so rows of 16 and 24 bits are padded) with their pixels
// where the file's pixel offset puts them: past an optional colour table or a gap, after
// masks stored in a 52- or 56-byte header, or under the 64-byte OS/2 2.x header, whose bytes
// past 40 are no masks. ImageMagick reads each of these files to the same pixels (a channel
// of 5 or 6 bits widened by repeating its bits). Each file's header and decode agree.
TEST(ImageBmp, DirectColourPixelsReadFromThePixelOffset) {
    constexpr uint32_t RGB = 0;
    constexpr uint32_t MASKS = 3;
    constexpr uint32_t MASKS_WITH_ALPHA = 6;
    const struct {
        int line;
        const char* why;
        DirectBmp file;
        Format format;
    } rows[] = {
        {__LINE__,
         "24 bits, 16-entry colour table",
         {24, 40, RGB, {}, MASKS_888, 16},
         Format::X8R8G8B8},
        {__LINE__,
         "32 bits, 16-entry colour table",
         {32, 40, RGB, {}, MASKS_8888, 16},
         Format::A8R8G8B8},
        {__LINE__,
         "24 bits, V5 header, colour table",
         {24, 124, RGB, {}, MASKS_888, 16},
         Format::X8R8G8B8},
        {__LINE__, "24 bits, 8 spare bytes", {24, 40, RGB, {}, MASKS_888, 0, 8}, Format::X8R8G8B8},
        {__LINE__, "16 bits, 8 spare bytes", {16, 40, RGB, {}, MASKS_555, 0, 8}, Format::X8R8G8B8},
        {__LINE__,
         "16 bits, masks after the header, colour table",
         {16, 40, MASKS, {0xF800, 0x07E0, 0x001F}, MASKS_565, 16},
         Format::X8R8G8B8},
        {__LINE__,
         "56-byte header, 5-6-5 masks in it",
         {16, 56, MASKS, {0xF800, 0x07E0, 0x001F, 0}, MASKS_565},
         Format::X8R8G8B8},
        {__LINE__,
         "56-byte header, 1-5-5-5 with alpha, top row first",
         {16,
          56,
          MASKS,
          {0x7C00, 0x03E0, 0x001F, 0x8000},
          {0x7C00, 0x03E0, 0x001F, 0x8000},
          0,
          0,
          true},
         Format::A8R8G8B8},
        {__LINE__,
         "56-byte header, 32 bits, red and blue swapped",
         {32, 56, MASKS, {0xFF, 0xFF00, 0xFF0000, 0}, {0xFF, 0xFF00, 0xFF0000, 0}},
         Format::X8R8G8B8},
        {__LINE__,
         "56-byte header, 32 bits with alpha",
         {32, 56, MASKS, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, MASKS_8888},
         Format::A8R8G8B8},
        {__LINE__,
         "52-byte header, 5-6-5 masks in it",
         {16, 52, MASKS, {0xF800, 0x07E0, 0x001F}, MASKS_565},
         Format::X8R8G8B8},
        {__LINE__,
         "four masks after the header, 4-4-4-4",
         {16,
          40,
          MASKS_WITH_ALPHA,
          {0x0F00, 0x00F0, 0x000F, 0xF000},
          {0x0F00, 0x00F0, 0x000F, 0xF000}},
         Format::A8R8G8B8},
        {__LINE__,
         "10-10-10-2: the top 8 bits of each",
         {32, 40, MASKS, {0x3FF00000, 0xFFC00, 0x3FF}, {0x3FF00000, 0xFFC00, 0x3FF, 0}},
         Format::X8R8G8B8},
        {__LINE__, "OS/2 2.x, 16 bits", {16, 64, RGB, {}, MASKS_555}, Format::X8R8G8B8},
        {__LINE__, "OS/2 2.x, 24 bits", {24, 64, RGB, {}, MASKS_888}, Format::X8R8G8B8},
        {__LINE__, "OS/2 2.x, 32 bits: no alpha", {32, 64, RGB, {}, MASKS_8888}, Format::X8R8G8B8},
        {__LINE__,
         "32 bits, V5 header, every alpha 0: opaque",
         {32, 124, RGB, {}, MASKS_8888, 16, 0, false, 0},
         Format::A8R8G8B8},
    };
    const uint32_t w = 5;
    const uint32_t h = 3;
    const std::vector<uint32_t> picture = zqtest::testPicture(w, h);
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "line " << row.line << ": " << row.why);
        const std::vector<uint8_t> file = writeDirectBmp(row.file, w, h, picture);
        Info info;
        Image image;
        ASSERT_TRUE(zqp::image::readInfo(file.data(), file.size(), info));
        ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
        EXPECT_EQ(info.width, w);
        EXPECT_EQ(info.height, h);
        EXPECT_EQ(info.format, row.format);
        EXPECT_EQ(image.info.format, row.format);
        const std::array<uint32_t, 4>& cut = row.file.cut;
        std::vector<uint32_t> want;
        for (const uint32_t p : picture) {
            const uint32_t a = row.format == Format::X8R8G8B8 || row.file.alphaByte == 0
                                   ? 255
                                   : widened(p >> 24, cut[3]);
            want.push_back(a << 24 | widened(p >> 16 & 255, cut[0]) << 16 |
                           widened(p >> 8 & 255, cut[1]) << 8 | widened(p & 255, cut[2]));
        }
        EXPECT_EQ(argbOf(image), want);
    }
}

// Direct-colour files refused by header and decode alike: masks that cannot cut the pixels,
// masks in a header that holds none, and rows that run past the end of the file.
TEST(ImageBmp, DirectColourFilesWithBadMasksOrShortRowsAreRefused) {
    constexpr uint32_t MASKS = 3;
    constexpr uint32_t MASKS_WITH_ALPHA = 6;
    const struct {
        int line;
        const char* why;
        DirectBmp file;
        size_t cut; // bytes cut from the end
    } rows[] = {
        {__LINE__, "no red mask", {16, 40, MASKS, {0, 0x07E0, 0x001F}, MASKS_565}, 0},
        {__LINE__, "a mask in two runs", {16, 40, MASKS, {0xF00F, 0x07E0, 0x001F}, MASKS_565}, 0},
        {__LINE__,
         "two masks sharing bits",
         {16, 56, MASKS, {0xF800, 0x0FE0, 0x001F, 0}, MASKS_565},
         0},
        {__LINE__,
         "alpha sharing a colour's bits",
         {32, 56, MASKS, {0xFF0000, 0xFF00, 0xFF, 0x1FF}, MASKS_888},
         0},
        {__LINE__,
         "a mask past 16 bits",
         {16, 40, MASKS, {0x1F0000, 0x07E0, 0x001F}, MASKS_565},
         0},
        {__LINE__, "masks in the OS/2 2.x header", {16, 64, MASKS, {}, MASKS_555}, 0},
        {__LINE__,
         "alpha masks in the 52-byte header",
         {16, 52, MASKS_WITH_ALPHA, {0xF800, 0x07E0, 0x001F}, MASKS_565},
         0},
        {__LINE__, "24 bits, colour table, one byte short", {24, 40, 0, {}, MASKS_888, 16}, 1},
        {__LINE__,
         "56-byte masks, one byte short",
         {16, 56, MASKS, {0xF800, 0x07E0, 0x001F, 0}, MASKS_565},
         1},
    };
    const std::vector<uint32_t> picture = zqtest::testPicture(5, 3);
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "line " << row.line << ": " << row.why);
        std::vector<uint8_t> file = writeDirectBmp(row.file, 5, 3, picture);
        file.resize(file.size() - row.cut);
        Info info;
        Image image;
        EXPECT_FALSE(zqp::image::readInfo(file.data(), file.size(), info));
        EXPECT_FALSE(zqp::image::decode(file.data(), file.size(), image));
    }
}

// ---------------------------------------------------------------------------------------------
// DDS: formats, blocks, levels and faces

TEST(ImageDds, ReadsEachUncompressedFormatByItsMasks) {
    struct Case {
        Format format;
        std::vector<uint8_t> pixel; // one pixel as stored
        uint32_t argb;              // as read
    };
    const Case cases[] = {
        {Format::A8R8G8B8, {0x10, 0x20, 0x30, 0x40}, 0x40302010},
        {Format::X8R8G8B8, {0x10, 0x20, 0x30, 0x40}, 0xFF302010},
        {Format::A8B8G8R8, {0x10, 0x20, 0x30, 0x40}, 0x40102030},
        {Format::X8B8G8R8, {0x10, 0x20, 0x30, 0x00}, 0xFF102030},
        {Format::R8G8B8, {0x10, 0x20, 0x30}, 0xFF302010},
        {Format::R5G6B5, {0x1F, 0xF8}, 0xFFFF00FF},   // red 31, green 0, blue 31
        {Format::X1R5G5B5, {0xE0, 0x03}, 0xFF00FF00}, // green 31
        {Format::A1R5G5B5, {0x00, 0x7C}, 0x00FF0000}, // red 31, alpha 0
        {Format::A1R5G5B5, {0x1F, 0x80}, 0xFF0000FF}, // blue 31, alpha 1
        {Format::A4R4G4B4, {0x21, 0x43}, 0x44332211},
        {Format::A8, {0x80}, 0x80000000},
        {Format::L8, {0x60}, 0xFF606060},
        {Format::A8L8, {0x60, 0x90}, 0x90606060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.format));
        // 2x1 pixels, the same twice, so the second is read at the format's pixel stride.
        std::vector<uint8_t> data = c.pixel;
        for (const uint8_t b : c.pixel) {
            data.push_back(b);
        }
        zqtool::DdsDesc desc;
        desc.format = c.format;
        desc.width = 2;
        desc.height = 1;
        const std::vector<uint8_t> file = zqtool::writeDds(desc, data.data(), data.size());
        ASSERT_FALSE(file.empty());
        Image image;
        ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
        EXPECT_EQ(image.info.fileFormat, FileFormat::Dds);
        EXPECT_EQ(image.info.format, c.format);
        const std::vector<uint32_t> got = argbOf(image);
        EXPECT_EQ(got[0], c.argb);
        EXPECT_EQ(got[1], c.argb);
    }
}

// DXT blocks written by hand: colour 0 red, colour 1 blue, row y using index y for all four
// pixels, so each row shows one palette entry.
TEST(ImageDds, DecodesBlocksOfEachDxtKind) {
    const uint8_t colours4[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF}; // red > blue
    const uint8_t colours3[8] = {0x1F, 0x00, 0x00, 0xF8, 0x00, 0x55, 0xAA, 0xFF}; // blue < red
    const uint32_t fourMode[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
    const uint32_t threeMode[4] = {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000};

    struct Case {
        Format format;
        std::vector<uint8_t> block;
        uint32_t rows[4];
        uint8_t alphaOf[16]; // per pixel, or all 0 to keep the rows' alpha
    };
    std::vector<Case> cases;
    cases.push_back({Format::Dxt1, {colours4, colours4 + 8}, {}, {}});
    std::copy(fourMode, fourMode + 4, cases.back().rows);
    cases.push_back({Format::Dxt1, {colours3, colours3 + 8}, {}, {}});
    std::copy(threeMode, threeMode + 4, cases.back().rows);
    // DXT3: explicit 4-bit alpha, pixel i has alpha i * 17; the colour block is always read in
    // four-colour mode, even when colour 0 is not above colour 1.
    {
        Case c{Format::Dxt3, {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}, {}, {}};
        c.block.insert(c.block.end(), colours3, colours3 + 8);
        const uint32_t rows[4] = {0xFF0000FF, 0xFFFF0000, 0xFF5500AA, 0xFFAA0055};
        std::copy(rows, rows + 4, c.rows);
        for (int i = 0; i < 16; ++i) {
            c.alphaOf[i] = static_cast<uint8_t>(i * 17);
        }
        cases.push_back(c);
    }
    // DXT5, eight-value mode (a0 > a1): index k of pixel i = i % 8.
    // DXT5, six-value mode (a0 <= a1): indices 6 and 7 are 0 and 255.
    for (const bool eight : {true, false}) {
        const uint8_t a0 = eight ? 210 : 40;
        const uint8_t a1 = eight ? 70 : 240;
        uint64_t bits = 0;
        for (int i = 0; i < 16; ++i) {
            bits |= static_cast<uint64_t>(i % 8) << (3 * i);
        }
        Case c{Format::Dxt5, {a0, a1}, {}, {}};
        for (int i = 0; i < 6; ++i) {
            c.block.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        c.block.insert(c.block.end(), colours4, colours4 + 8);
        std::copy(fourMode, fourMode + 4, c.rows);
        const uint8_t palette8[8] = {210, 70, 190, 170, 150, 130, 110, 90};
        const uint8_t palette6[8] = {40, 240, 80, 120, 160, 200, 0, 255};
        for (int i = 0; i < 16; ++i) {
            c.alphaOf[i] = eight ? palette8[i % 8] : palette6[i % 8];
        }
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<uint32_t>(c.format)) + " block " +
                     std::to_string(c.block[0]));
        zqtool::DdsDesc desc;
        desc.format = c.format;
        desc.width = 4;
        desc.height = 4;
        const std::vector<uint8_t> file = zqtool::writeDds(desc, c.block.data(), c.block.size());
        Image image;
        ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
        const std::vector<uint32_t> got = argbOf(image);
        bool alphaGiven = false;
        for (const uint8_t a : c.alphaOf) {
            alphaGiven |= a != 0;
        }
        for (int i = 0; i < 16; ++i) {
            uint32_t want = c.rows[i / 4];
            if (alphaGiven) {
                want = (want & 0x00FFFFFF) | (static_cast<uint32_t>(c.alphaOf[i]) << 24);
            }
            EXPECT_LE(channelDiff(got[i], want), 1)
                << "pixel " << i << std::hex << " got " << got[i] << " want " << want;
        }
    }
}

TEST(ImageDds, MipCountIsTheHeadersCutToTheChainAndOneWithoutTheFlag) {
    struct Case {
        uint32_t headerCount;
        bool flag;
        uint32_t levels;
    };
    // 16x8 has a chain of 5; the data always hold all five.
    const Case cases[] = {{5, true, 5}, {3, true, 3},  {20, true, 5},
                          {0, true, 1}, {5, false, 1}, {1, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerCount * 10 + c.flag);
        std::vector<uint8_t> file = solidDds(Format::A8R8G8B8, 16, 8, 5);
        putU32(file, AT_MIP_COUNT, c.headerCount);
        if (!c.flag) {
            putU32(file, 8, getU32(file, 8) & ~0x20000u);
        }
        Info info;
        ASSERT_TRUE(zqp::image::readInfo(file.data(), file.size(), info));
        EXPECT_EQ(info.levels, c.levels);
        Image image;
        ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
        ASSERT_EQ(image.info.levels, c.levels);
        ASSERT_EQ(image.levels.size(), c.levels);
        for (uint32_t mip = 0; mip < c.levels; ++mip) {
            EXPECT_EQ(image.level(0, mip).width, std::max(1u, 16u >> mip));
            EXPECT_EQ(image.level(0, mip).height, std::max(1u, 8u >> mip));
            EXPECT_EQ(argbOf(image, 0, mip)[0], 0xFF000000u | (mip * 0x203040u));
        }
    }
}

TEST(ImageDds, CubeMapHoldsSixFacesOfEveryLevel) {
    const uint32_t faceColour[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                    0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    std::vector<uint8_t> argb;
    for (const uint32_t colour : faceColour) {
        for (int i = 0; i < 8 * 8; ++i) {
            argb.resize(argb.size() + 4);
            zqtool::putArgb(&argb[argb.size() - 4], colour);
        }
    }
    for (const Format format : {Format::X8R8G8B8, Format::Dxt1}) {
        SCOPED_TRACE(static_cast<uint32_t>(format));
        const std::vector<uint8_t> file = zqtool::makeDds(format, 8, 8, argb.data(), 3, true);
        ASSERT_FALSE(file.empty());
        Image image;
        ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
        EXPECT_EQ(image.info.faces, 6u);
        EXPECT_EQ(image.info.levels, 3u);
        for (uint32_t face = 0; face < 6; ++face) {
            for (uint32_t mip = 0; mip < 3; ++mip) {
                const std::vector<uint32_t> got = argbOf(image, face, mip);
                EXPECT_EQ(got.size(), static_cast<size_t>(64u >> (2 * mip)));
                EXPECT_LE(channelDiff(got.back(), faceColour[face]), 4) << face << "/" << mip;
            }
        }
    }
}

// Every header field that sizes or shapes the data, made to lie; none may be believed.
TEST(ImageDds, RefusesTruncatedAndLyingHeaders) {
    const std::vector<uint8_t> good = solidDds(Format::Dxt1, 16, 16, 3);
    const std::vector<uint8_t> raw = solidDds(Format::A8R8G8B8, 8, 8, 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    auto patched = [&](const char* name, std::vector<uint8_t> file, const size_t at,
                       const uint32_t value) {
        putU32(file, at, value);
        cases.push_back({name, std::move(file)});
    };
    cases.push_back({"one byte short", {good.begin(), good.end() - 1}});
    cases.push_back({"header only", {good.begin(), good.begin() + DATA_OFFSET}});
    cases.push_back({"shorter than the header", {good.begin(), good.begin() + 100}});
    cases.push_back({"magic only", {good.begin(), good.begin() + 4}});
    patched("header size 123", good, 4, 123);
    patched("pixel format size 0", good, 76, 0);
    patched("height 0", good, 12, 0);
    patched("width 0", good, 16, 0);
    patched("width 65536", good, 16, 65536);
    patched("width 16384 with 16x16 data", good, 16, 16384);
    patched("height 0xFFFFFFFF", good, 12, 0xFFFFFFFFu);
    patched("four levels in data of three", good, AT_MIP_COUNT, 4);
    patched("fourcc DXT2", good, 84, 0x32545844u);
    patched("fourcc DX10", good, 84, 0x30315844u);
    patched("no pixel format kind", raw, 80, 0);
    patched("32 bits with a 5-6-5 mask", raw, 92, 0xF800);
    patched("bit count 25", raw, 88, 25);
    patched("volume texture", good, 112, 0x200000);
    patched("cube map with five faces", good, 112, 0x200 | 0x7C00);
    patched("cube map with all faces but one face of data", good, 112, 0x200 | 0xFC00);
    {
        // A volume with depth: refused even when the caps say nothing.
        std::vector<uint8_t> file = good;
        putU32(file, 8, getU32(file, 8) | 0x800000);
        putU32(file, 24, 4);
        cases.push_back({"depth 4", file});
    }
    {
        std::vector<uint8_t> file = good;
        putU32(file, 16, 32); // a non-square cube
        putU32(file, 112, 0x200 | 0xFC00);
        cases.push_back({"non-square cube", file});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Info info;
        info.width = 77;
        EXPECT_FALSE(zqp::image::readInfo(c.file.data(), c.file.size(), info));
        EXPECT_EQ(info.width, 77u);
        Image image;
        EXPECT_FALSE(zqp::image::decode(c.file.data(), c.file.size(), image));
        EXPECT_TRUE(image.data.empty());
    }
    Image image;
    EXPECT_TRUE(zqp::image::decode(good.data(), good.size(), image));
    // Bytes after the last level are not part of the image and do no harm.
    std::vector<uint8_t> longer = good;
    longer.resize(longer.size() + 100, 0xEE);
    EXPECT_TRUE(zqp::image::decode(longer.data(), longer.size(), image));
}

// ---------------------------------------------------------------------------------------------
// Mip chains, conversion, compression

TEST(ImageMips, BoxFilterAveragesEachQuadAndKeepsTheLevelsAbove) {
    // 4x2: quads (0,0)-(1,1) and (2,0)-(3,1).
    const std::vector<uint32_t> pixels = {0xFF000000, 0xFF040404, 0x80FF0000, 0x80FF0000,
                                          0xFF080808, 0xFF0C0C0C, 0x00FF0000, 0x00FF0000};
    std::vector<uint8_t> bgra = zqtest::toBgra(pixels);
    Image image;
    const std::vector<uint8_t> file = zqtool::makeDds(Format::A8R8G8B8, 4, 2, bgra.data(), 1);
    ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
    ASSERT_TRUE(zqp::image::generateMips(image, 0, 0xFFFFFFFFu));
    ASSERT_EQ(image.info.levels, 3u);
    EXPECT_EQ(argbOf(image, 0, 0), pixels);
    EXPECT_EQ(argbOf(image, 0, 1), (std::vector<uint32_t>{0xFF060606, 0x40FF0000}));
    // 2x1 -> 1x1: (0x06 + 0x00 + 2) / 2 rounds up, alpha (255 + 64) / 2 rounded.
    EXPECT_EQ(argbOf(image, 0, 2), (std::vector<uint32_t>{0xA0830303}));

    // Levels down to `source` stay as they were; the rest are made from it.
    std::vector<uint8_t> three = solidDds(Format::X8R8G8B8, 16, 16, 3);
    Image partial;
    ASSERT_TRUE(zqp::image::decode(three.data(), three.size(), partial));
    const std::vector<uint32_t> level2 = argbOf(partial, 0, 2);
    ASSERT_TRUE(zqp::image::generateMips(partial, 2, 5));
    EXPECT_EQ(partial.info.levels, 5u);
    EXPECT_EQ(argbOf(partial, 0, 1)[0], 0xFF203040u);
    EXPECT_EQ(argbOf(partial, 0, 2), level2);
    EXPECT_EQ(argbOf(partial, 0, 4), std::vector<uint32_t>(1, level2[0]));
    // Fewer levels than held: the chain is cut.
    ASSERT_TRUE(zqp::image::generateMips(partial, 0, 2));
    EXPECT_EQ(partial.info.levels, 2u);
    EXPECT_EQ(partial.levels.size(), 2u);
    // A source that is not a level leaves the image alone.
    EXPECT_FALSE(zqp::image::generateMips(partial, 2, 5));
    EXPECT_EQ(partial.info.levels, 2u);
}

TEST(ImageMips, ThirtyTwoBitLevelsMatchThePassThroughPixels) {
    // A8R8G8B8 and X8R8G8B8 are filtered where they lie; A8B8G8R8 holds the same pixels and
    // goes through A8R8G8B8 rows. Every level, odd sides and a 1-pixel side included, agrees.
    // X8R8G8B8's unused byte holds junk that must not reach the levels below.
    for (const auto& [w, h] : {std::pair{64u, 16u}, std::pair{12u, 7u}, std::pair{1u, 8u}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::vector<uint32_t> picture = zqtest::testPicture(w, h);
        const std::vector<uint8_t> bgra = zqtest::toBgra(picture);
        Image reference;
        const std::vector<uint8_t> refFile =
            zqtool::makeDds(Format::A8B8G8R8, w, h, bgra.data(), 1);
        ASSERT_TRUE(zqp::image::decode(refFile.data(), refFile.size(), reference));
        ASSERT_TRUE(zqp::image::generateMips(reference, 0, 0xFFFFFFFFu));
        // Level 1 against the box filter worked out channel by channel.
        const uint32_t w1 = std::max(1u, w / 2);
        const uint32_t h1 = std::max(1u, h / 2);
        std::vector<uint32_t> level1(static_cast<size_t>(w1) * h1);
        for (uint32_t y = 0; y < h1; ++y) {
            for (uint32_t x = 0; x < w1; ++x) {
                const uint32_t xs[2] = {std::min(2 * x, w - 1), std::min(2 * x + 1, w - 1)};
                const uint32_t ys[2] = {std::min(2 * y, h - 1), std::min(2 * y + 1, h - 1)};
                uint32_t out = 0;
                for (uint32_t c = 0; c < 32; c += 8) {
                    uint32_t sum = 2;
                    for (const uint32_t sy : ys) {
                        for (const uint32_t sx : xs) {
                            sum += picture[sy * w + sx] >> c & 0xFF;
                        }
                    }
                    out |= (sum / 4) << c;
                }
                level1[y * w1 + x] = out;
            }
        }
        EXPECT_EQ(argbOf(reference, 0, 1), level1);
        for (const Format format : {Format::A8R8G8B8, Format::X8R8G8B8}) {
            Image image;
            std::vector<uint8_t> file = zqtool::makeDds(format, w, h, bgra.data(), 1);
            if (format == Format::X8R8G8B8) {
                // The unused byte of each pixel after the 128-byte header.
                for (size_t i = 128 + 3; i < file.size(); i += 4) {
                    file[i] = static_cast<uint8_t>(i * 37);
                }
            }
            ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
            ASSERT_TRUE(zqp::image::generateMips(image, 0, 0xFFFFFFFFu));
            ASSERT_EQ(image.info.levels, reference.info.levels);
            for (uint32_t mip = 0; mip < image.info.levels; ++mip) {
                std::vector<uint32_t> want = argbOf(reference, 0, mip);
                if (format == Format::X8R8G8B8) {
                    for (uint32_t& p : want) {
                        p |= 0xFF000000u;
                    }
                    const zqp::image::Level& level = image.level(0, mip);
                    for (size_t i = 3; mip != 0 && i < level.size; i += 4) {
                        ASSERT_EQ(image.bits(0, mip)[i], 255) << mip;
                    }
                }
                EXPECT_EQ(argbOf(image, 0, mip), want)
                    << static_cast<uint32_t>(format) << " " << mip;
            }
        }
    }
}

TEST(ImageMips, BlockFormatsAreFilteredThroughPixelsAndCompressedAgain) {
    const uint32_t w = 32;
    const std::vector<uint32_t> picture = zqtest::testPicture(w, w);
    const std::vector<uint8_t> bgra = zqtest::toBgra(picture);
    for (const Format format : {Format::Dxt1, Format::Dxt3, Format::Dxt5}) {
        SCOPED_TRACE(static_cast<uint32_t>(format));
        const std::vector<uint8_t> one = zqtool::makeDds(format, w, w, bgra.data(), 1);
        const std::vector<uint8_t> full = zqtool::makeDds(format, w, w, bgra.data(), 6);
        Image filtered;
        Image reference;
        ASSERT_TRUE(zqp::image::decode(one.data(), one.size(), filtered));
        ASSERT_TRUE(zqp::image::decode(full.data(), full.size(), reference));
        EXPECT_FALSE(zqp::image::generateMips(filtered, 0, 0)); // no chain has 0 levels
        EXPECT_EQ(filtered.info.levels, 1u);
        ASSERT_TRUE(zqp::image::generateMips(filtered, 0, 6));
        ASSERT_EQ(filtered.info.levels, 6u);
        EXPECT_EQ(filtered.info.format, format);
        for (uint32_t mip = 1; mip < 6; ++mip) {
            const std::vector<uint32_t> a = argbOf(filtered, 0, mip);
            const std::vector<uint32_t> b = argbOf(reference, 0, mip);
            ASSERT_EQ(a.size(), b.size());
            int worst = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                // DXT1 keeps only opaque or transparent.
                const uint32_t mask = format == Format::Dxt1 ? 0x00FFFFFF : 0xFFFFFFFF;
                worst = std::max(worst, channelDiff(a[i] & mask, b[i] & mask));
            }
            EXPECT_LE(worst, 48) << "level " << mip;
        }
    }
}

TEST(ImageConvert, BlockCompressionKeepsColoursAndDxt1Transparency) {
    const uint32_t w = 32;
    std::vector<uint32_t> picture = zqtest::testPicture(w, w);
    // A transparent corner in block (0, 0) and a solid block at (1, 1).
    picture[0] = 0x00000000;
    picture[1] = 0x10FFFFFF;
    for (uint32_t y = 4; y < 8; ++y) {
        for (uint32_t x = 4; x < 8; ++x) {
            picture[y * w + x] = 0xFF3366CC;
        }
    }
    const std::vector<uint8_t> bgra = zqtest::toBgra(picture);
    for (const Format format : {Format::Dxt1, Format::Dxt3, Format::Dxt5}) {
        SCOPED_TRACE(static_cast<uint32_t>(format));
        std::vector<uint8_t> blocks(zqp::image::levelSize(format, w, w));
        const uint32_t pitch = zqp::image::rowPitch(format, w);
        ASSERT_TRUE(zqp::image::fromArgb(format, bgra.data(), w * 4, w, w, blocks.data(), pitch));
        std::vector<uint8_t> back(bgra.size());
        ASSERT_TRUE(zqp::image::toArgb(format, blocks.data(), pitch, w, w, back.data(), w * 4));
        // Alpha everywhere; colour away from block (0, 0), whose black and white corner
        // pixels no two-colour line can hold.
        for (size_t i = 0; i < picture.size(); ++i) {
            const uint32_t got = back[i * 4] | (back[i * 4 + 1] << 8) | (back[i * 4 + 2] << 16) |
                                 (static_cast<uint32_t>(back[i * 4 + 3]) << 24);
            const uint32_t want = picture[i];
            const int alphaGot = static_cast<int>(got >> 24);
            const int alphaWant = static_cast<int>(want >> 24);
            if (format == Format::Dxt1) {
                EXPECT_EQ(alphaGot, alphaWant < 128 ? 0 : 255) << i;
            } else {
                EXPECT_LE(std::abs(alphaGot - alphaWant), format == Format::Dxt3 ? 8 : 20) << i;
            }
            if (i % w >= 4 || i / w >= 4) {
                EXPECT_LE(channelDiff(got & 0xFFFFFF, want & 0xFFFFFF), 24) << i;
            }
        }
        // The solid block comes back within the 5-6-5 rounding.
        const size_t solid = 5 * w + 5;
        const uint32_t got =
            back[solid * 4] | (back[solid * 4 + 1] << 8) | (back[solid * 4 + 2] << 16);
        EXPECT_LE(channelDiff(got, 0x3366CC), 4);
    }
}

TEST(ImageConvert, WholeImagesChangeFormatAndKeepTheirShape) {
    const std::vector<uint32_t> picture = zqtest::testPicture(64, 32);
    const std::vector<uint8_t> bgra = zqtest::toBgra(picture);
    const std::vector<uint8_t> file = zqtool::makeDds(Format::A8R8G8B8, 64, 32, bgra.data(), 4);
    Image image;
    ASSERT_TRUE(zqp::image::decode(file.data(), file.size(), image));
    struct Case {
        Format format;
        int tolerance;
        bool alpha;
    };
    const Case cases[] = {{Format::R5G6B5, 8, false},   {Format::A4R4G4B4, 17, true},
                          {Format::A1R5G5B5, 8, false}, {Format::R8G8B8, 0, false},
                          {Format::A8B8G8R8, 0, true},  {Format::Dxt5, 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.format));
        Image converted = image;
        ASSERT_TRUE(zqp::image::convert(converted, c.format));
        EXPECT_EQ(converted.info.format, c.format);
        EXPECT_EQ(converted.info.levels, 4u);
        EXPECT_EQ(converted.level(0, 3).width, 8u);
        EXPECT_EQ(converted.level(0, 3).pitch, zqp::image::rowPitch(c.format, 8));
        const std::vector<uint32_t> got = argbOf(converted);
        for (size_t i = 0; i < got.size(); ++i) {
            const uint32_t mask = c.alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
            EXPECT_LE(channelDiff(got[i] & mask, picture[i] & mask), c.tolerance) << i;
        }
    }
    Image untouched = image;
    EXPECT_FALSE(zqp::image::convert(untouched, static_cast<Format>(99)));
    EXPECT_EQ(untouched.info.format, Format::A8R8G8B8);
    EXPECT_EQ(untouched.data, image.data);
}

TEST(ImageFormats, LayoutOfRowsBlocksAndChains) {
    EXPECT_EQ(zqp::image::rowPitch(Format::R8G8B8, 5), 15u);
    EXPECT_EQ(zqp::image::rowPitch(Format::Dxt1, 5), 16u);
    EXPECT_EQ(zqp::image::rowPitch(Format::Dxt5, 1), 16u);
    EXPECT_EQ(zqp::image::rowCount(Format::Dxt3, 1), 1u);
    EXPECT_EQ(zqp::image::rowCount(Format::Dxt3, 9), 3u);
    EXPECT_EQ(zqp::image::levelSize(Format::Dxt1, 16384, 16384), 16384ull * 16384 / 2);
    EXPECT_EQ(zqp::image::levelSize(static_cast<Format>(99), 4, 4), 0u);
    EXPECT_EQ(zqp::image::fullChainLength(1, 1), 1u);
    EXPECT_EQ(zqp::image::fullChainLength(256, 4), 9u);
    EXPECT_EQ(zqp::image::fullChainLength(300, 200), 9u);
    EXPECT_EQ(zqp::image::fullChainLength(16384, 16384), zqp::image::MAX_LEVELS);
}

} // namespace
