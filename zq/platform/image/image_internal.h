// Internals of the image service shared by its readers: little-endian loads of pixel words,
// the level layout and the per-container readers. Only the image*.cpp files include this.
// Stored headers are read through the framework's bounded reader (zq/file/ZqByteReader.h,
// header only and portable); the loads here are for pixels already inside checked levels.
#pragma once

#include "zq/file/ZqByteOrder.h"
#include "zq/platform/image/image.h"

#include <cstddef>
#include <cstdint>

namespace zqp::image::detail {

inline uint16_t readU16(const uint8_t* const p) {
    return zq_bytes::loadLe<uint16_t>(p);
}
inline uint32_t readU32(const uint8_t* const p) {
    return zq_bytes::loadLe<uint32_t>(p);
}
inline void writeU16(uint8_t* const p, const uint32_t v) {
    zq_bytes::storeLe(p, static_cast<uint16_t>(v));
}

// Fills image.levels for image.info (faces x levels) and sizes image.data to match. False when
// the format is unknown or the total does not fit in memory terms.
bool layOut(Image& image);
// As layOut, leaving image.data alone: bytes is the size the levels need.
bool layOutLevels(Image& image, size_t& bytes);
// The total byte size of every face and level that info describes; 0 for an unknown format.
uint64_t totalSize(const Info& info);

// DDS: "DDS " and a 124-byte header.
bool isDds(const uint8_t* data, size_t size);
// The header checked against the data; dataOffset is where the first level begins.
bool readDdsInfo(const uint8_t* data, size_t size, Info& out, size_t& dataOffset);
bool decodeDds(const uint8_t* data, size_t size, Image& out);

// Reserves room in image.data for the whole mip chain of level 0 (at least `bytes`): a
// texture's levels are filtered from the decoded one (generateMips) without moving it.
void reserveChain(Image& image, size_t bytes);

// PNG, JPEG, BMP and TGA through stb_image; the pixel data of BMP and TGA files are checked
// against the file first.
bool readStbInfo(const uint8_t* data, size_t size, Info& out);
bool decodeStb(const uint8_t* data, size_t size, Image& out);

// BMP: whether the header is sound and the rows of pixels it describes (uncompressed or under
// colour masks) lie inside the file; false for every other compression, which stb_image does
// not read.
bool bmpDataFits(const uint8_t* data, size_t size);
// BMP of palette indices, read here: run-length compressed (RLE8, RLE4), which stb_image does
// not read, and uncompressed 1, 4 and 8 bits under either header. The info of a run-length
// file walks the whole stream, so a file cut short is refused before anything is decoded.
bool isIndexedBmp(const uint8_t* data, size_t size);
bool readIndexedBmpInfo(const uint8_t* data, size_t size, Info& out);
bool decodeIndexedBmp(const uint8_t* data, size_t size, Image& out);

// DXT blocks to and from 16 A8R8G8B8 pixels (row by row, bytes B, G, R, A).
void decodeBlock(Format format, const uint8_t* block, uint8_t* argb16);
void encodeBlock(Format format, const uint8_t* argb16, uint8_t* block);

} // namespace zqp::image::detail
