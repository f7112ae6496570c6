// BMP, read here whole, field by field: every kind the format defines short of an embedded
// JPEG or PNG. One reading of the header serves the size check and the decode, so what the
// one accepts the other decodes. Every header is checked first: a size the format does not
// define, a compression it does not define for the bit count and header, or pixels that begin
// inside the headers, masks or palette, refuse the file. The pixels begin at the file's pixel
// offset, which may lie past an optional colour table or a gap.
//
// Direct colour (16, 24 and 32 bits): 24 bits are B, G, R bytes; 16 and 32 bits are words cut
// by colour masks, given after a 40-byte header (three, or four with alpha), inside the 52-,
// 56-byte, V4 and V5 headers, or by default without them (16 bits: 5 bits each; 32 bits: a
// byte each, the top byte alpha under a Windows header, unless every pixel's is 0). A channel
// of fewer than 8 bits widens by repeating its bits; one of more keeps its top 8. The 64-byte
// OS/2 2.x header has no masks and no alpha.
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
#include <bit>

namespace zqp::image::detail {

namespace {

constexpr uint64_t FILE_HEADER_SIZE = 14;
constexpr uint32_t CORE_HEADER_SIZE = 12;
constexpr uint32_t INFO_HEADER_SIZE = 40;
constexpr uint32_t V2_HEADER_SIZE = 52;
constexpr uint32_t V3_HEADER_SIZE = 56;
constexpr uint32_t OS2_HEADER_SIZE = 64;
constexpr uint32_t V4_HEADER_SIZE = 108;
constexpr uint32_t V5_HEADER_SIZE = 124;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

// The colour masks of a direct-colour bitmap, in this order.
constexpr int RED = 0;
constexpr int GREEN = 1;
constexpr int BLUE = 2;
constexpr int ALPHA = 3;

struct BmpHeader {
    uint32_t dataOffset = 0;
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0; // negative: the top row first
    uint16_t bits = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    // Direct colour: the masks (24 bits: B, G, R bytes of a 24-bit word), and whether the
    // alpha is the default one of 32 bits without masks, read as opaque when all 0.
    std::array<uint32_t, 4> masks{};
    bool defaultAlpha = false;
};

// The header sizes the format defines that are read here: the core header, the info header
// and its extensions up to the 64-byte OS/2 2.x header (the first 40 bytes alike), V4 and V5.
bool isKnownHeaderSize(const uint32_t size) {
    return size == CORE_HEADER_SIZE || (size >= INFO_HEADER_SIZE && size <= OS2_HEADER_SIZE) ||
           size == V4_HEADER_SIZE || size == V5_HEADER_SIZE;
}

// The Windows headers; the other sizes between 40 and 64 bytes are OS/2 2.x headers, whose
// fields past the first 40 bytes are neither masks nor anything a picture needs.
bool isWindowsHeader(const uint32_t size) {
    return size == INFO_HEADER_SIZE || size == V2_HEADER_SIZE || size == V3_HEADER_SIZE ||
           size == V4_HEADER_SIZE || size == V5_HEADER_SIZE;
}

// How many colour masks a header holds at its byte 40: R, G, B in the 52-byte one, and alpha
// too in the 56-byte one, V4 and V5.
uint32_t masksInHeader(const uint32_t size) {
    if (size == V2_HEADER_SIZE) {
        return 3;
    }
    return size == V3_HEADER_SIZE || size == V4_HEADER_SIZE || size == V5_HEADER_SIZE ? 4 : 0;
}

// The compressions the format defines for a bit count and header: none for the depths it has
// (the core header, which has no compression field, for 1, 4, 8 and 24 bits), run-length for
// 8 (RLE8) and 4 (RLE4) bits, and colour masks for 16 and 32 bits where the header holds them
// or a 40-byte one is followed by them (alpha too: four of them). An embedded JPEG or PNG,
// and everything else, is refused. The field is unsigned: 0x80000000 and above are undefined.
bool isDefinedCompression(const BmpHeader& h) {
    if (h.headerSize == CORE_HEADER_SIZE) {
        return h.bits == 1 || h.bits == 4 || h.bits == 8 || h.bits == 24;
    }
    const bool direct = h.bits == 16 || h.bits == 32;
    switch (h.compression) {
    case BI_RGB:
        return h.bits == 1 || h.bits == 4 || h.bits == 8 || direct || h.bits == 24;
    case BI_RLE8:
        return h.bits == 8;
    case BI_RLE4:
        return h.bits == 4;
    case BI_BITFIELDS:
        return direct && (h.headerSize == INFO_HEADER_SIZE || masksInHeader(h.headerSize) >= 3);
    case BI_ALPHABITFIELDS:
        return direct && (h.headerSize == INFO_HEADER_SIZE || masksInHeader(h.headerSize) == 4);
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
// indexed bitmap (its counted entries, at most 1 << bits). The colour table a direct-colour
// bitmap may carry is not needed, and the pixel offset says where it ends.
uint64_t tablesEnd(const BmpHeader& h) {
    uint64_t end = paletteStart(h);
    if (h.bits >= 1 && h.bits <= 8) {
        const uint64_t most = uint64_t{1} << h.bits;
        end +=
            paletteEntrySize(h) * std::min<uint64_t>(h.colorsUsed != 0 ? h.colorsUsed : most, most);
    }
    return end;
}

// A mask the pixels can be cut by: its bits in one run inside the pixel.
bool isContiguousMask(const uint32_t mask, const uint16_t bits) {
    const uint64_t m = mask;
    return (m >> bits) == 0 && (m & (m + (m & (~m + 1)))) == 0;
}

// The colour masks of a direct-colour bitmap: stored ones after a 40-byte header or inside
// the header, else the defaults. Refused when a colour has none, a mask's bits are not in one
// run inside the pixel, or two masks share a bit.
bool readMasks(const ZqByteReader& r, BmpHeader& h) {
    if (h.bits == 24) {
        h.masks = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0};
        return true;
    }
    if (h.compression == BI_RGB) {
        h.defaultAlpha = h.bits == 32 && isWindowsHeader(h.headerSize);
        h.masks = h.bits == 16 ? std::array<uint32_t, 4>{0x7C00u, 0x03E0u, 0x001Fu, 0}
                               : std::array<uint32_t, 4>{0xFF0000u, 0x00FF00u, 0x0000FFu,
                                                         h.defaultAlpha ? 0xFF000000u : 0};
        return true;
    }
    const uint64_t at = FILE_HEADER_SIZE + INFO_HEADER_SIZE;
    // After a 40-byte header: three masks, four with alpha; inside a longer one: all it has.
    const uint32_t count = h.headerSize != INFO_HEADER_SIZE     ? masksInHeader(h.headerSize)
                           : h.compression == BI_ALPHABITFIELDS ? 4
                                                                : 3;
    h.masks = {};
    for (uint32_t i = 0; i < count; ++i) {
        if (!r.u32(at + 4 * i, h.masks[i])) {
            return false;
        }
    }
    uint32_t seen = 0;
    for (int i = RED; i <= ALPHA; ++i) {
        if ((i != ALPHA && h.masks[i] == 0) || !isContiguousMask(h.masks[i], h.bits) ||
            (seen & h.masks[i]) != 0) {
            return false;
        }
        seen |= h.masks[i];
    }
    return true;
}

bool isDirect(const BmpHeader& h) {
    return h.bits == 16 || h.bits == 24 || h.bits == 32;
}

// The header, refused when its size is not one the format defines, when its compression is
// not one defined for its bit count and header, when the pixels would begin inside the
// headers, masks or palette (such a file decodes its palette as black), or when its masks
// cannot cut the pixels.
bool readBmpHeader(const ZqByteReader& r, BmpHeader& h) {
    if (!r.u32(10, h.dataOffset) || !r.u32(14, h.headerSize) || !isKnownHeaderSize(h.headerSize)) {
        return false;
    }
    if (h.headerSize == CORE_HEADER_SIZE) {
        uint16_t width = 0;
        uint16_t height = 0;
        if (!r.u16(18, width) || !r.u16(20, height) || !r.u16(24, h.bits)) {
            return false;
        }
        h.width = width;
        h.height = height;
    } else {
        int32_t width = 0;
        int32_t height = 0;
        if (!r.i32(18, width) || !r.i32(22, height) || !r.u16(28, h.bits) ||
            !r.u32(30, h.compression) || !r.u32(46, h.colorsUsed)) {
            return false;
        }
        h.width = width;
        h.height = height;
    }
    return isDefinedCompression(h) && h.dataOffset >= tablesEnd(h) &&
           (!isDirect(h) || readMasks(r, h));
}

bool isRle(const BmpHeader& h) {
    return h.headerSize >= INFO_HEADER_SIZE &&
           ((h.compression == BI_RLE8 && h.bits == 8) || (h.compression == BI_RLE4 && h.bits == 4));
}

uint64_t rowBytesOf(const BmpHeader& h, const uint64_t width) {
    return (width * h.bits + 31) / 32 * 4;
}

// The header read and the picture's size and pixel format: a run-length bitmap is stored
// bottom row first, and only so; the others may be stored top row first (negative height),
// and their rows must lie inside the file. The pixels have alpha when a mask gives it.
bool readLayout(const ZqByteReader& r, BmpHeader& h, Info& out) {
    if (!readBmpHeader(r, h)) {
        return false;
    }
    const int64_t height = isRle(h) ? h.height : (h.height < 0 ? -h.height : h.height);
    if (h.width <= 0 || height <= 0 || h.width > MAX_DIMENSION || height > MAX_DIMENSION ||
        static_cast<uint64_t>(h.width) * static_cast<uint64_t>(height) > MAX_DECODED_PIXELS) {
        return false;
    }
    if (!isRle(h) && !r.fits(h.dataOffset, rowBytesOf(h, static_cast<uint64_t>(h.width)) *
                                               static_cast<uint64_t>(height))) {
        return false;
    }
    out = Info{};
    out.fileFormat = FileFormat::Bmp;
    out.format = isDirect(h) && h.masks[ALPHA] != 0 ? Format::A8R8G8B8 : Format::X8R8G8B8;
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
// A file that stops after its last row is whole, whether it stops at a code or inside one (the
// end code cut to its first byte).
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
    // The file stops: whole once every row has been read.
    const auto stopped = [&] { return y >= height; };
    uint64_t at = h.dataOffset;
    for (;;) {
        uint8_t count = 0;
        uint8_t value = 0;
        if (!r.u8(at, count) || !r.u8(at + 1, value)) {
            return stopped();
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
                return stopped();
            }
            at += 2;
            x += right;
            y += up;
        } else {
            const uint64_t bytes = four ? (value + 1u) / 2 : value;
            const uint8_t* const p = r.bytes(at, bytes);
            if (p == nullptr) {
                return stopped();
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
// were checked against the file by readLayout. Row y of the file is picture row
// height - 1 - y when the file is stored bottom row first. False at an index past the palette.
bool readPlainIndexed(const ZqByteReader& r, const BmpHeader& h, const Palette& palette,
                      const Info& info, uint8_t* const out) {
    const uint64_t width = info.width;
    const uint64_t height = info.height;
    const uint64_t rowBytes = rowBytesOf(h, width);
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

// One channel of a direct-colour pixel as 8 bits: the bits under its mask, the top 8 of
// them kept, and fewer widened by repeating them (5 bits abcde become abcdeabc).
class Channel {
public:
    explicit Channel(const uint32_t mask) : m_mask(mask) {
        if (mask == 0) {
            return;
        }
        m_shift = std::countr_zero(mask);
        const int count = std::popcount(mask);
        m_drop = count > 8 ? count - 8 : 0;
        const int n = count - m_drop;
        for (uint32_t v = 0; v < (1u << n); ++v) {
            uint32_t wide = 0;
            for (int s = 8 - n; s > -n; s -= n) {
                wide |= s >= 0 ? v << s : v >> -s;
            }
            m_widened[v] = static_cast<uint8_t>(wide);
        }
    }
    uint32_t of(const uint32_t pixel) const {
        return m_widened[(pixel & m_mask) >> m_shift >> m_drop];
    }

private:
    uint32_t m_mask = 0;
    int m_shift = 0;
    int m_drop = 0;
    std::array<uint8_t, 256> m_widened{};
};

// Direct-colour pixels into out (top row first, 32 bits each); the rows were checked against
// the file by readLayout. Without an alpha mask the pixels are opaque; the default alpha of 32
// bits without masks is opaque too where every pixel's is 0.
bool readDirect(const ZqByteReader& r, const BmpHeader& h, const Info& info, uint8_t* const out) {
    const Channel red(h.masks[RED]);
    const Channel green(h.masks[GREEN]);
    const Channel blue(h.masks[BLUE]);
    const Channel alpha(h.masks[ALPHA]);
    const bool hasAlpha = h.masks[ALPHA] != 0;
    const uint64_t width = info.width;
    const uint64_t height = info.height;
    const uint64_t pixelBytes = h.bits / 8u;
    const uint64_t rowBytes = rowBytesOf(h, width);
    bool anyAlpha = false;
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* const row = r.bytes(h.dataOffset + y * rowBytes, rowBytes);
        if (row == nullptr) {
            return false;
        }
        uint8_t* const to = out + (h.height < 0 ? y : height - 1 - y) * width * 4;
        for (uint64_t x = 0; x < width; ++x) {
            const uint8_t* const p = row + x * pixelBytes;
            const uint32_t v = h.bits == 16   ? readU16(p)
                               : h.bits == 24 ? p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16
                                              : readU32(p);
            const uint32_t a = hasAlpha ? alpha.of(v) : 0xFFu;
            anyAlpha = anyAlpha || a != 0;
            zq_bytes::storeLe<uint32_t>(to + x * 4,
                                        a << 24 | red.of(v) << 16 | green.of(v) << 8 | blue.of(v));
        }
    }
    if (h.defaultAlpha && !anyAlpha) {
        for (uint64_t i = 3; i < width * height * 4; i += 4) {
            out[i] = 0xFF;
        }
    }
    return true;
}

} // namespace

bool isBmp(const uint8_t* const data, const size_t size) {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

bool readBmpInfo(const uint8_t* const data, const size_t size, Info& out) {
    const ZqByteReader r(data, size);
    BmpHeader h;
    Info info;
    if (!readLayout(r, h, info)) {
        return false;
    }
    // The indices are read only when some could fall past the palette.
    if (!isDirect(h)) {
        const Palette palette = readPalette(r, h);
        const bool indicesFit = isRle(h) ? walkRle(r, h, palette, nullptr)
                                         : palette.count == (1u << h.bits) ||
                                               readPlainIndexed(r, h, palette, info, nullptr);
        if (palette.count == 0 || !indicesFit) {
            return false;
        }
    }
    out = info;
    return true;
}

bool decodeBmp(const uint8_t* const data, const size_t size, Image& out) {
    const ZqByteReader r(data, size);
    BmpHeader h;
    Image image;
    size_t total = 0;
    if (!readLayout(r, h, image.info) || !layOutLevels(image, total)) {
        return false;
    }
    reserveChain(image, total);
    image.data.resize(total);
    if (isDirect(h)) {
        if (!readDirect(r, h, image.info, image.data.data())) {
            return false;
        }
    } else {
        const Palette palette = readPalette(r, h);
        if (palette.count == 0) {
            return false;
        }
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
    }
    out = std::move(image);
    return true;
}

} // namespace zqp::image::detail
