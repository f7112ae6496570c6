// The image service's entry points: choosing the reader, the format table, level layout,
// whole-image conversion and CPU mip chains.
#include "zq/platform/image/image.h"
#include "zq/platform/image/image_internal.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace zqp::image {

namespace {

// Each known format has one row in FORMATS. Every query below finds its row through factsOf, and a
// format with no row counts as unknown.
struct FormatFacts {
    Format format;
    uint32_t bytes; // per pixel, or per 4x4 block when compressed
    bool compressed;
    bool alpha;
};

// This table alone decides which formats are known, which are block-compressed and which report
// alpha. A compressed entry's byte count is per 4x4 block, so Dxt1 takes 8 bytes for 16 pixels.
constexpr FormatFacts FORMATS[] = {
    {Format::R8G8B8, 3, false, false},   {Format::A8R8G8B8, 4, false, true},
    {Format::X8R8G8B8, 4, false, false}, {Format::R5G6B5, 2, false, false},
    {Format::X1R5G5B5, 2, false, false}, {Format::A1R5G5B5, 2, false, true},
    {Format::A4R4G4B4, 2, false, true},  {Format::A8, 1, false, true},
    {Format::A8B8G8R8, 4, false, true},  {Format::X8B8G8R8, 4, false, false},
    {Format::L8, 1, false, false},       {Format::A8L8, 2, false, true},
    {Format::Dxt1, 8, true, true},       {Format::Dxt3, 16, true, true},
    {Format::Dxt5, 16, true, true},
};

// The search is linear over the table. Callers treat the null result as an unknown format and
// answer false or 0.
const FormatFacts* factsOf(const Format format) {
    for (const FormatFacts& f : FORMATS) {
        if (f.format == format) {
            return &f;
        }
    }
    return nullptr;
}

// Each level halves the side, and the result is never below 1. A side of 5 gives 5, 2, 1, 1 at
// levels 0 to 3.
uint32_t mipSize(const uint32_t size, const uint32_t mip) {
    return std::max<uint32_t>(1, size >> mip);
}

// Converts every level of `from` into a new image of `format` with the same shape.
bool convertInto(const Image& from, const Format format, Image& to) {
    // Copying the whole info keeps the width, height, level count and faces. Only the format is
    // replaced, so layOut sizes the pitches for the target format.
    to.info = from.info;
    to.info.format = format;
    // This validates the layout and allocates zeroed bytes, and it fails for a format with no
    // table row. On any later failure `to` is left half written, and convert throws it away.
    if (!detail::layOut(to)) {
        return false;
    }
    // One buffer is reused for every level, and assign keeps the capacity it already has.
    std::vector<uint8_t> argb;
    for (uint32_t face = 0; face < from.info.faces; ++face) {
        for (uint32_t mip = 0; mip < from.info.levels; ++mip) {
            const Level& src = from.level(face, mip);
            const Level& dst = to.level(face, mip);
            // The intermediate rows are packed at 4 bytes per pixel with no padding, whatever the
            // source pitch is.
            const uint32_t pitch = src.width * 4;
            argb.assign(static_cast<size_t>(pitch) * src.height, 0);
            // Each level goes through A8R8G8B8 rows in two steps, so any pair of known formats
            // converts without a direct path between them. Either step failing abandons the whole
            // image.
            if (!toArgb(from.info.format, from.bits(face, mip), src.pitch, src.width, src.height,
                        argb.data(), pitch) ||
                !fromArgb(format, argb.data(), pitch, dst.width, dst.height, to.bits(face, mip),
                          dst.pitch)) {
                return false;
            }
        }
    }
    return true;
}

// One 2x2 box-filter step on A8R8G8B8 pixels; an odd or single row or column is read twice.
void boxFilter(const uint8_t* const src, const uint32_t sw, const uint32_t sh, uint8_t* const dst,
               const uint32_t dw, const uint32_t dh) {
    // Halving both sides (every level of a power-of-two texture above the last row or column)
    // reads whole quads: the four channels are summed two at a time in 16-bit lanes of a word
    // (at most 4 x 255 + 2 each), which gives the same rounding as channel by channel.
    if (sw == 2 * dw && sh == 2 * dh) {
        // LANES keeps bytes 0 and 2 of a pixel word in separate 16-bit lanes. Four bytes of 255
        // sum to 1020, plus 2 makes 1022, which still fits a lane, so nothing carries into the
        // next lane.
        constexpr uint32_t LANES = 0x00FF00FFu;
        // Adding 2 to each lane before the shift by 2 rounds to nearest, the same as (sum + 2) / 4
        // in the slow path. For the bytes 1, 2, 2, 2 the sum is 7, plus 2 is 9, and 9 shifted by 2
        // gives 2.
        constexpr uint32_t ROUND = 0x00020002u;
        for (uint32_t y = 0; y < dh; ++y) {
            // r0 and r1 are source rows 2y and 2y+1. The offset x*8 steps over two 4-byte pixels
            // per output pixel.
            const uint8_t* const r0 = src + static_cast<size_t>(2 * y) * sw * 4;
            const uint8_t* const r1 = r0 + static_cast<size_t>(sw) * 4;
            uint8_t* const out = dst + static_cast<size_t>(y) * dw * 4;
            for (uint32_t x = 0; x < dw; ++x) {
                const uint32_t p[4] = {detail::readU32(r0 + x * 8), detail::readU32(r0 + x * 8 + 4),
                                       detail::readU32(r1 + x * 8),
                                       detail::readU32(r1 + x * 8 + 4)};
                const uint32_t lo =
                    (p[0] & LANES) + (p[1] & LANES) + (p[2] & LANES) + (p[3] & LANES) + ROUND;
                const uint32_t hi = (p[0] >> 8 & LANES) + (p[1] >> 8 & LANES) +
                                    (p[2] >> 8 & LANES) + (p[3] >> 8 & LANES) + ROUND;
                // After the shift, the upper lane's two lowest bits land in the top of the lower
                // lane, and the mask drops them. The averages from hi are shifted back by 8 into
                // bytes 1 and 3.
                zq_bytes::storeLe<uint32_t>(out + x * 4, (lo >> 2 & LANES) | (hi >> 2 & LANES)
                                                                                 << 8);
            }
        }
        return;
    }
    for (uint32_t y = 0; y < dh; ++y) {
        // Clamping to sh - 1 covers a source only one row high, such as 4x1 to 2x1: y0 and y1 are
        // then both 0, so that row counts twice. The same holds for columns.
        const uint32_t y0 = std::min(2 * y, sh - 1);
        const uint32_t y1 = std::min(2 * y + 1, sh - 1);
        for (uint32_t x = 0; x < dw; ++x) {
            const uint32_t x0 = std::min(2 * x, sw - 1);
            const uint32_t x1 = std::min(2 * x + 1, sw - 1);
            const uint8_t* const p[4] = {
                src + (static_cast<size_t>(y0) * sw + x0) * 4,
                src + (static_cast<size_t>(y0) * sw + x1) * 4,
                src + (static_cast<size_t>(y1) * sw + x0) * 4,
                src + (static_cast<size_t>(y1) * sw + x1) * 4,
            };
            uint8_t* const out = dst + (static_cast<size_t>(y) * dw + x) * 4;
            for (int c = 0; c < 4; ++c) {
                out[c] = static_cast<uint8_t>((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
            }
        }
    }
}

// The levels below `source` of one face of 32-bit pixels, each filtered from the one above
// in place. X8R8G8B8 levels get an opaque alpha byte, as a pass through A8R8G8B8 would give.
void filterLevels32(Image& image, const uint32_t face, const uint32_t source) {
    // The filter also averages the fourth byte, which X8R8G8B8 does not use for colour. That byte
    // is therefore forced to 255 afterwards.
    const bool opaque = image.info.format == Format::X8R8G8B8;
    // The levels run downward because each one reads the level just written above it.
    for (uint32_t mip = source + 1; mip < image.info.levels; ++mip) {
        const Level& from = image.level(face, mip - 1);
        const Level& to = image.level(face, mip);
        uint8_t* const dst = image.bits(face, mip);
        boxFilter(image.bits(face, mip - 1), from.width, from.height, dst, to.width, to.height);
        if (opaque) {
            // Starting at 3 and stepping by 4 touches exactly the byte at offset 3 of each pixel.
            for (size_t i = 3; i < to.size; i += 4) {
                dst[i] = 255;
            }
        }
    }
}

} // namespace

namespace detail {

// This sums one face's levels, then multiplies by the faces. A 4x4 A8R8G8B8 image with 3 levels
// takes 64 + 16 + 4 = 84 bytes, or 504 as a cube. A zero-sized level, as an unknown format gives,
// makes the whole total 0.
uint64_t totalSize(const Info& info) {
    uint64_t total = 0;
    for (uint32_t mip = 0; mip < info.levels; ++mip) {
        const uint64_t size =
            levelSize(info.format, mipSize(info.width, mip), mipSize(info.height, mip));
        if (size == 0) {
            return 0;
        }
        total += size;
    }
    return total * info.faces;
}

// The data buffer is left untouched when the layout is refused.
bool layOut(Image& image) {
    size_t total = 0;
    if (!layOutLevels(image, total)) {
        return false;
    }
    image.data.assign(total, 0);
    return true;
}

// The reserve covers the larger of `bytes` and the base size's full chain. A later resize up to
// that size then keeps the same buffer.
void reserveChain(Image& image, const size_t bytes) {
    Info chain = image.info;
    chain.levels = fullChainLength(chain.width, chain.height);
    image.data.reserve(std::max<size_t>(bytes, totalSize(chain)));
}

// Levels are laid out face by face: all mips of face 0, then all of face 1. For the 84-byte cube
// above, face 1 mip 0 starts at offset 84. Only image.levels is set here; the bytes are reported
// through `bytes`, and allocating them is left to the caller.
bool layOutLevels(Image& image, size_t& bytes) {
    const Info& info = image.info;
    if (factsOf(info.format) == nullptr || info.width == 0 || info.height == 0 ||
        info.width > MAX_DIMENSION || info.height > MAX_DIMENSION || info.levels == 0 ||
        info.levels > fullChainLength(info.width, info.height) ||
        (info.faces != 1 && info.faces != CUBE_FACES)) {
        return false;
    }
    const uint64_t total = totalSize(info);
    // Totals above half the size_t range are refused along with the empty ones.
    if (total == 0 || total > std::numeric_limits<size_t>::max() / 2) {
        return false;
    }
    std::vector<Level> levels;
    levels.reserve(static_cast<size_t>(info.faces) * info.levels);
    size_t offset = 0;
    for (uint32_t face = 0; face < info.faces; ++face) {
        for (uint32_t mip = 0; mip < info.levels; ++mip) {
            Level level;
            level.width = mipSize(info.width, mip);
            level.height = mipSize(info.height, mip);
            level.pitch = rowPitch(info.format, level.width);
            level.rows = rowCount(info.format, level.height);
            level.offset = offset;
            level.size = static_cast<size_t>(level.pitch) * level.rows;
            offset += level.size;
            levels.push_back(level);
        }
    }
    image.levels = std::move(levels);
    bytes = offset;
    return true;
}

} // namespace detail

bool readInfo(const void* const data, const size_t size, Info& out) {
    if (data == nullptr || size == 0) {
        return false;
    }
    const auto* const bytes = static_cast<const uint8_t*>(data);
    if (detail::isDds(bytes, size)) {
        // The header offset that readDdsInfo reports is not needed here and is discarded.
        size_t offset = 0;
        return detail::readDdsInfo(bytes, size, out, offset);
    }
    if (detail::isBmp(bytes, size)) {
        return detail::readBmpInfo(bytes, size, out);
    }
    // Anything without a DDS or BMP signature goes to the stb reader.
    return detail::readStbInfo(bytes, size, out);
}

bool decode(const void* const data, const size_t size, Image& out) {
    if (data == nullptr || size == 0) {
        return false;
    }
    const auto* const bytes = static_cast<const uint8_t*>(data);
    try {
        // Decoding into a local image means `out` changes only on success. Only std::bad_alloc is
        // turned into false here.
        Image image;
        const bool ok = detail::isDds(bytes, size)   ? detail::decodeDds(bytes, size, image)
                        : detail::isBmp(bytes, size) ? detail::decodeBmp(bytes, size, image)
                                                     : detail::decodeStb(bytes, size, image);
        if (!ok) {
            return false;
        }
        out = std::move(image);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool isKnownFormat(const Format format) {
    return factsOf(format) != nullptr;
}

bool isCompressed(const Format format) {
    const FormatFacts* const f = factsOf(format);
    return f != nullptr && f->compressed;
}

bool hasAlpha(const Format format) {
    const FormatFacts* const f = factsOf(format);
    return f != nullptr && f->alpha;
}

uint32_t rowPitch(const Format format, const uint32_t width) {
    const FormatFacts* const f = factsOf(format);
    if (f == nullptr) {
        return 0;
    }
    // A compressed row is one row of 4x4 blocks, so width 5 in Dxt1 gives (5 + 3) / 4 = 2 blocks ×
    // 8 = 16 bytes. The floor of one block only matters for width 0.
    return f->compressed ? std::max<uint32_t>(1, (width + 3) / 4) * f->bytes : width * f->bytes;
}

uint32_t rowCount(const Format format, const uint32_t height) {
    const FormatFacts* const f = factsOf(format);
    if (f == nullptr) {
        return 0;
    }
    // For compressed formats this counts block rows, so height 5 gives 2.
    return f->compressed ? std::max<uint32_t>(1, (height + 3) / 4) : height;
}

uint64_t levelSize(const Format format, const uint32_t width, const uint32_t height) {
    return static_cast<uint64_t>(rowPitch(format, width)) * rowCount(format, height);
}

// This counts sizes until the longer side reaches 1. An 8x3 image gives 8, 4, 2, 1, which is 4
// levels.
uint32_t fullChainLength(const uint32_t width, const uint32_t height) {
    uint32_t side = std::max(width, height);
    uint32_t n = 1;
    while (side > 1) {
        side >>= 1;
        ++n;
    }
    return n;
}

bool convert(Image& image, const Format format) {
    if (!isKnownFormat(format) || !isKnownFormat(image.info.format)) {
        return false;
    }
    // Asking for the current format succeeds without touching the image.
    if (format == image.info.format) {
        return true;
    }
    try {
        // The conversion builds a separate image, so `image` is unchanged on every failure.
        Image converted;
        if (!convertInto(image, format, converted)) {
            return false;
        }
        image = std::move(converted);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool generateMips(Image& image, const uint32_t source, const uint32_t count) {
    const Info& info = image.info;
    // The level-count check keeps the level() lookups below inside image.levels.
    if (!isKnownFormat(info.format) || source >= info.levels || count == 0 ||
        image.levels.size() != static_cast<size_t>(info.faces) * info.levels) {
        return false;
    }
    // Counts longer than the full chain are clamped to it.
    const uint32_t levels = std::min(count, fullChainLength(info.width, info.height));
    try {
        Image out;
        out.info = info;
        // The source level is always kept, even when `count` is smaller. Source 1 with count 1
        // lays out 2 levels first, and the cut below then trims them to 1.
        out.info.levels = std::max(levels, source + 1);
        size_t total = 0;
        if (!detail::layOutLevels(out, total)) {
            return false;
        }
        // Filtering only happens when there is at least one level below the source.
        const bool filtering = source + 1 < out.info.levels;
        // 32-bit pixels are filtered where they lie; other formats go through A8R8G8B8 rows,
        // sized here so that nothing is allocated once the image's bytes have moved.
        const bool argb32 = info.format == Format::A8R8G8B8 || info.format == Format::X8R8G8B8;
        std::vector<uint8_t> above;
        std::vector<uint8_t> below;
        if (filtering && !argb32) {
            const Level& top = out.level(0, source);
            above.reserve(static_cast<size_t>(top.width) * top.height * 4);
            // Both buffers reserve the source level's size, and no lower level is larger. swap
            // also exchanges their capacities, so the assigns in the loop never allocate.
            below.reserve(above.capacity());
        }
        // One face gaining levels keeps its old ones where they lie: the new ones follow them.
        // (No cut follows then, so nothing below can fail once the bytes have moved.)
        if (info.faces == 1 && levels >= info.levels) {
            // With a single face, the old levels keep their offsets and the new ones are appended.
            // The resize therefore keeps the bytes where they are.
            image.data.resize(total);
            out.data = std::move(image.data);
        } else {
            // The bytes are copied only up to `source`, because every level below it is filtered
            // anew.
            out.data.assign(total, 0);
            for (uint32_t face = 0; face < info.faces; ++face) {
                for (uint32_t mip = 0; mip <= source && mip < out.info.levels; ++mip) {
                    const Level& level = image.level(face, mip);
                    std::copy_n(image.bits(face, mip), level.size, out.bits(face, mip));
                }
            }
        }
        // The whole loop is skipped when there is nothing to filter.
        for (uint32_t face = 0; face < info.faces && filtering; ++face) {
            if (argb32) {
                filterLevels32(out, face, source);
                continue;
            }
            const Level& top = out.level(face, source);
            // The source level is unpacked once. Each lower level is then filtered from the
            // previous level's A8R8G8B8 rows, not from its bytes packed again in the image's
            // format.
            above.assign(static_cast<size_t>(top.width) * top.height * 4, 0);
            toArgb(info.format, out.bits(face, source), top.pitch, top.width, top.height,
                   above.data(), top.width * 4);
            for (uint32_t mip = source + 1; mip < out.info.levels; ++mip) {
                const Level& from = out.level(face, mip - 1);
                const Level& to = out.level(face, mip);
                below.assign(static_cast<size_t>(to.width) * to.height * 4, 0);
                boxFilter(above.data(), from.width, from.height, below.data(), to.width, to.height);
                fromArgb(info.format, below.data(), to.width * 4, to.width, to.height,
                         out.bits(face, mip), to.pitch);
                above.swap(below);
            }
        }
        // Only levels up to `source` may remain when fewer were asked for than exist.
        if (levels < out.info.levels) {
            Image cut;
            cut.info = out.info;
            cut.info.levels = levels;
            if (!detail::layOut(cut)) {
                return false;
            }
            for (uint32_t face = 0; face < info.faces; ++face) {
                for (uint32_t mip = 0; mip < levels; ++mip) {
                    std::copy_n(out.bits(face, mip), cut.level(face, mip).size,
                                cut.bits(face, mip));
                }
            }
            out = std::move(cut);
        }
        // The image is replaced only here, except for the data moved in the single-face path.
        image = std::move(out);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace zqp::image
