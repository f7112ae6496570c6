// BMP beside stb_image: the pixel rows of an uncompressed file checked against the file's
// size (stb_image would read zeros past its end), and every bitmap of palette indices decoded
// here: the run-length compressed kinds (RLE8, RLE4), which stb_image does not read, and the
// uncompressed 1-, 4- and 8-bit ones, whose palette stb_image miscounts for the 12-byte core
// header (3-byte entries) and leaves unset past the stored entries. Every BMP's header is
// checked here first: a size the format does not define, a compression it does not define for
// the bit count, or pixels that begin inside the headers, masks or palette, refuse the file,
// which would otherwise decode as black.
//
// The palette is every entry stored before the pixels (up to 1 << bits), whatever the header
// counts: a count below the indices in use leaves the entries past it in the file, and they
// are the picture's. An index past every entry stored refuses the file.
//
// A run-length bitmap is a stream of two-byte codes from the bottom row up: a count and a
// colour index (RLE4: two indices that alternate), or 0 and an escape: 0 ends the row, 1 ends
// the bitmap, 2 moves right and up by the next two bytes, 3..255 are that many indices as they
// stand, padded to an even byte count. Pixels no code reaches take palette entry 0.
#include "zq/file/ZqByteReader.h"
#include "zq/platform/image/image.h"
#include "zq/platform/image/image_internal.h"

#include <algorithm>
#include <array>

namespace zqp::image::detail {

namespace {

constexpr uint64_t FILE_HEADER_SIZE = 14;
constexpr uint32_t CORE_HEADER_SIZE = 12;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t OS2_HEADER_SIZE = 64;
constexpr uint32_t V4_HEADER_SIZE = 108;
constexpr uint32_t V5_HEADER_SIZE = 124;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_JPEG = 4;
constexpr uint32_t BI_PNG = 5;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

struct BmpHeader {
    uint32_t dataOffset = 0;
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0; // negative: the top row first
    uint16_t bits = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
};

// The header sizes the format defines that are read here: the core header, the info header
// and its extensions up to the 64-byte OS/2 2.x header (the first 40 bytes alike), V4 and V5.
bool isKnownHeaderSize(const uint32_t size) {
    return size == CORE_HEADER_SIZE || (size >= INFO_HEADER_SIZE && size <= OS2_HEADER_SIZE) ||
           size == V4_HEADER_SIZE || size == V5_HEADER_SIZE;
}

// The compressions the format defines for a bit count: none for the depths it has (the core
// header, which has no compression field, for 1, 4, 8 and 24 bits), run-length for 8 (RLE8)
// and 4 (RLE4) bits, colour masks for 16 and 32 bits, and an embedded JPEG or PNG (bit count
// 0), which no reader here decodes. The field is unsigned; stb_image reads it signed and would
// take an undefined value of 0x80000000 and above for none.
bool isDefinedCompression(const BmpHeader& h) {
    if (h.headerSize == CORE_HEADER_SIZE) {
        return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 24;
    }
    switch (h.compression) {
    case BI_RGB:
        return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 ||
               h.bits == 32;
    case BI_RLE8:
        return h.bits == 8;
    case BI_RLE4:
        return h.bits == 4;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
        return h.bits == 16 || h.bits == 32;
    case BI_JPEG:
    case BI_PNG:
        return h.bits == 0;
    default:
        return false;
    }
}

// Where the palette of an indexed bitmap begins: past the headers and the colour masks that
// follow an info header.
uint64_t paletteStart(const BmpHeader& h) {
    uint64_t end = FILE_HEADER_SIZE + h.headerSize;
    if (h.headerSize == INFO_HEADER_SIZE && h.compression == BI_BITFIELDS) {
        end += 12;
    } else if (h.headerSize == INFO_HEADER_SIZE && h.compression == BI_ALPHABITFIELDS) {
        end += 16;
    }
    return end;
}

uint64_t paletteEntrySize(const BmpHeader& h) {
    return h.headerSize == CORE_HEADER_SIZE ? 3 : 4;
}

// Where the pixels may begin at the earliest: past the headers, masks and the palette of an
// indexed bitmap (its counted entries, at most 1 << bits).
uint64_t tablesEnd(const BmpHeader& h) {
    uint64_t end = paletteStart(h);
    if (h.bits >= 1 && h.bits <= 8) {
        const uint64_t most = uint64_t{1} << h.bits;
        end +=
            paletteEntrySize(h) * std::min<uint64_t>(h.colorsUsed != 0 ? h.colorsUsed : most, most);
    }
    return end;
}

// The header, refused when its size is not one the format defines, when its compression is
// not one defined for its bit count, or when the pixels would begin inside the headers, masks
// or palette (such a file decodes its palette as black).
bool readBmpHeader(const ZqByteReader& r, BmpHeader& h) {
    if (!r.u32(10, h.dataOffset) || !r.u32(14, h.headerSize) || !isKnownHeaderSize(h.headerSize)) {
        return false;
    }
    if (h.headerSize == CORE_HEADER_SIZE) {
        uint16_t width = 0;
        uint16_t height = 0;
        h.width = r.u16(18, width) ? width : 0;
        h.height = r.u16(20, height) ? height : 0;
        return r.u16(24, h.bits) && isDefinedCompression(h) && h.dataOffset >= tablesEnd(h);
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!r.i32(18, width) || !r.i32(22, height) || !r.u16(28, h.bits) ||
        !r.u32(30, h.compression) || !r.u32(46, h.colorsUsed)) {
        return false;
    }
    h.width = width;
    h.height = height;
    return isDefinedCompression(h) && h.dataOffset >= tablesEnd(h);
}

bool isRle(const BmpHeader& h) {
    return h.headerSize >= INFO_HEADER_SIZE &&
           ((h.compression == BI_RLE8 && h.bits == 8) || (h.compression == BI_RLE4 && h.bits == 4));
}

// Uncompressed palette indices, under either header.
bool isPlainIndexed(const BmpHeader& h) {
    return h.compression == BI_RGB && (h.bits == 1 || h.bits == 4 || h.bits == 8);
}

// The size of an indexed bitmap. A run-length one is stored bottom row first, and only so; a
// plain one may be stored top row first (negative height).
bool indexedInfo(const BmpHeader& h, Info& out) {
    const int64_t height = isRle(h) ? h.height : (h.height < 0 ? -h.height : h.height);
    if (h.width <= 0 || height <= 0 || h.width > MAX_DIMENSION || height > MAX_DIMENSION ||
        static_cast<uint64_t>(h.width) * static_cast<uint64_t>(height) > MAX_DECODED_PIXELS) {
        return false;
    }
    out = Info{};
    out.fileFormat = FileFormat::Bmp;
    out.format = Format::X8R8G8B8;
    out.width = static_cast<uint32_t>(h.width);
    out.height = static_cast<uint32_t>(height);
    return true;
}

// The palette as X8R8G8B8 words (B, G, R and a spare byte each; B, G, R under the core
// header): every entry that lies between the tables and the pixels and inside the file, at
// most 1 << bits. readBmpHeader saw that the counted entries lie there, so there is at least
// one; the entries past the count are read too, for a count below the indices in use.
struct Palette {
    std::array<uint32_t, 256> colours{};
    uint32_t count = 0;
};

Palette readPalette(const ZqByteReader& r, const BmpHeader& h) {
    Palette palette;
    const uint64_t first = paletteStart(h);
    const uint64_t entry = paletteEntrySize(h);
    const uint64_t room = h.dataOffset > first ? (h.dataOffset - first) / entry : 0;
    const uint64_t count = std::min<uint64_t>(room, uint64_t{1} << h.bits);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* const bgr = r.bytes(first + entry * i, 3);
        if (bgr == nullptr) {
            break;
        }
        palette.colours[i] = 0xFF000000u | bgr[0] | uint32_t{bgr[1]} << 8 | uint32_t{bgr[2]} << 16;
        ++palette.count;
    }
    return palette;
}

// Walks the codes to the end of the bitmap, writing pixels into out (top row first, 32 bits
// each) when out is given. False when the codes run past the file before the bitmap ends, or
// put a pixel of the picture at an index past the palette (indices outside it are not drawn).
bool walkRle(const ZqByteReader& r, const BmpHeader& h, const Palette& palette,
             uint8_t* const out) {
    const bool four = h.compression == BI_RLE4;
    const uint64_t width = static_cast<uint64_t>(h.width);
    const uint64_t height = static_cast<uint64_t>(h.height);
    uint64_t x = 0;
    uint64_t y = 0; // from the bottom
    const auto put = [&](const uint64_t at, const uint8_t index) {
        if (at >= width || y >= height) {
            return true;
        }
        if (index >= palette.count) {
            return false;
        }
        if (out != nullptr) {
            zq_bytes::storeLe<uint32_t>(out + ((height - 1 - y) * width + at) * 4,
                                        palette.colours[index]);
        }
        return true;
    };
    uint64_t at = h.dataOffset;
    for (;;) {
        uint8_t count = 0;
        uint8_t value = 0;
        if (!r.u8(at, count)) {
            // A file that stops after its last row without the end code is whole all the same.
            return y >= height;
        }
        if (!r.u8(at + 1, value)) {
            return false;
        }
        at += 2;
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i) {
                if (!put(x + i, four ? ((i & 1) != 0 ? value & 0x0F : value >> 4) : value)) {
                    return false;
                }
            }
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            uint8_t right = 0;
            uint8_t up = 0;
            if (!r.u8(at, right) || !r.u8(at + 1, up)) {
                return false;
            }
            at += 2;
            x += right;
            y += up;
        } else {
            const uint64_t bytes = four ? (value + 1u) / 2 : value;
            const uint8_t* const p = r.bytes(at, bytes);
            if (p == nullptr) {
                return false;
            }
            for (uint32_t i = 0; i < value; ++i) {
                if (!put(x + i, four ? ((i & 1) != 0 ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i])) {
                    return false;
                }
            }
            x += value;
            at += bytes + (bytes & 1);
        }
    }
}

// Uncompressed indices into out (top row first, 32 bits each) when out is given; the rows
// were checked against the file by bmpDataFits. Row y of the file is picture row
// height - 1 - y when the file is stored bottom row first. False at an index past the palette.
bool readPlainIndexed(const ZqByteReader& r, const BmpHeader& h, const Palette& palette,
                      const Info& info, uint8_t* const out) {
    const uint64_t width = info.width;
    const uint64_t height = info.height;
    const uint64_t rowBytes = (width * h.bits + 31) / 32 * 4;
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* const row = r.bytes(h.dataOffset + y * rowBytes, rowBytes);
        if (row == nullptr) {
            return false;
        }
        const uint64_t picRow = h.height < 0 ? y : height - 1 - y;
        for (uint64_t x = 0; x < width; ++x) {
            uint8_t index = 0;
            if (h.bits == 8) {
                index = row[x];
            } else if (h.bits == 4) {
                index = (x & 1) != 0 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
            } else {
                index = row[x / 8] >> (7 - x % 8) & 1;
            }
            if (index >= palette.count) {
                return false;
            }
            if (out != nullptr) {
                zq_bytes::storeLe<uint32_t>(out + (picRow * width + x) * 4, palette.colours[index]);
            }
        }
    }
    return true;
}

} // namespace

bool bmpDataFits(const uint8_t* const data, const size_t size) {
    const ZqByteReader r(data, size);
    BmpHeader h;
    if (!readBmpHeader(r, h)) {
        return false;
    }
    // Only rows of pixels are measured here: the run-length kinds are walked by their own
    // reader, and an embedded JPEG or PNG is read by none.
    if (h.compression != BI_RGB && h.compression != BI_BITFIELDS &&
        h.compression != BI_ALPHABITFIELDS) {
        return false;
    }
    const uint64_t width = static_cast<uint64_t>(h.width < 0 ? -h.width : h.width);
    const uint64_t height = static_cast<uint64_t>(h.height < 0 ? -h.height : h.height);
    const uint64_t rowBytes = (width * h.bits + 31) / 32 * 4;
    return width <= MAX_DIMENSION && height <= MAX_DIMENSION &&
           r.fits(h.dataOffset, rowBytes * height);
}

bool isIndexedBmp(const uint8_t* const data, const size_t size) {
    const ZqByteReader r(data, size);
    BmpHeader h;
    return size >= FILE_HEADER_SIZE && data[0] == 'B' && data[1] == 'M' && readBmpHeader(r, h) &&
           (isRle(h) || isPlainIndexed(h));
}

bool readIndexedBmpInfo(const uint8_t* const data, const size_t size, Info& out) {
    const ZqByteReader r(data, size);
    BmpHeader h;
    Info info;
    if (!readBmpHeader(r, h) || !(isRle(h) || isPlainIndexed(h)) || !indexedInfo(h, info) ||
        (!isRle(h) && !bmpDataFits(data, size))) {
        return false;
    }
    // The indices are read only when some could fall past the palette.
    const Palette palette = readPalette(r, h);
    const bool indicesFit = isRle(h) ? walkRle(r, h, palette, nullptr)
                                     : palette.count == (1u << h.bits) ||
                                           readPlainIndexed(r, h, palette, info, nullptr);
    if (palette.count == 0 || !indicesFit) {
        return false;
    }
    out = info;
    return true;
}

bool decodeIndexedBmp(const uint8_t* const data, const size_t size, Image& out) {
    const ZqByteReader r(data, size);
    BmpHeader h;
    Image image;
    size_t total = 0;
    if (!readBmpHeader(r, h) || !(isRle(h) || isPlainIndexed(h)) || !indexedInfo(h, image.info) ||
        (!isRle(h) && !bmpDataFits(data, size)) || !layOutLevels(image, total)) {
        return false;
    }
    const Palette palette = readPalette(r, h);
    if (palette.count == 0) {
        return false;
    }
    reserveChain(image, total);
    image.data.resize(total);
    if (isRle(h)) {
        for (size_t i = 0; i < total; i += 4) {
            zq_bytes::storeLe<uint32_t>(image.data.data() + i, palette.colours[0]);
        }
        if (!walkRle(r, h, palette, image.data.data())) {
            return false;
        }
    } else if (!readPlainIndexed(r, h, palette, image.info, image.data.data())) {
        return false;
    }
    out = std::move(image);
    return true;
}

} // namespace zqp::image::detail
