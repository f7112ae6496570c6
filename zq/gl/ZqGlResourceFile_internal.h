// The whole-file read that the animation and model resources share: the file read through the
// framework's current file reader, refused when it is larger than a limit, freed with the file
// reader's allocator; and the parts of the animation container's readers that the three
// animation resources share. Internal to zq/gl.
#pragma once

#include "zq/file/ZqByteReader.h"
#include "zq/gl/ZqGlAnimationFormat.h"
#include "zq/gl/ZqGlKeyFrame.h"

#include <cstdint>
#include <iterator>
#include <memory>

namespace zq_gl {

struct FileFree {
    void operator()(void* p) const;
};
using FileBuffer = std::unique_ptr<void, FileFree>;

// The whole file of at least minSize and at most limit bytes, with its size; null otherwise.
FileBuffer loadResourceFile(const char16_t* fileName, uint32_t minSize, uint32_t limit,
                            uint32_t& size);

} // namespace zq_gl

namespace zq_gl {

// The file read of a resource's traits (ZqRefResource): whole files of minSize to limit bytes.
template <uint32_t MinSize, uint32_t Limit> struct ResourceFile {
    static FileBuffer load(const char16_t* const fileName, uint32_t& size) {
        return loadResourceFile(fileName, MinSize, Limit, size);
    }
};

// A resource's pool-free load check (its isLoadable): a null image gives nullError, one outside
// minSize..maxSize bytes sizeError, else read(bytes, size) gives 0 or the code a create would
// set. True for 0; error, when given, receives the code.
template <class Read>
bool checkImage(const void* const data, const uint32_t size, const uint32_t minSize,
                const uint32_t maxSize, const uint32_t nullError, const uint32_t sizeError,
                uint32_t* const error, Read read) {
    const uint32_t code = data == nullptr ? nullError
                          : size < minSize || size > maxSize
                              ? sizeError
                              : read(static_cast<const uint8_t*>(data), size);
    if (error != nullptr) {
        *error = code;
    }
    return code == 0;
}

// The read of an animation resource for checkImage: its own checks (read(bytes, size, 0.0f,
// content) at the file's rate), then those of the key-frame set its tracks would make.
template <class Content>
auto keyFrameContent(uint32_t (*const read)(const uint8_t*, uint32_t, float, Content&)) {
    return [read](const uint8_t* const bytes, const uint32_t size) {
        Content c;
        const uint32_t code = read(bytes, size, 0.0f, c);
        return code != 0 ? code
                         : ZqGlKeyFrame::check(static_cast<uint32_t>(std::size(c.tracks)),
                                               std::data(c.tracks), c.totalFrames, c.rate);
    };
}

} // namespace zq_gl

namespace zq_gl {

// What the readers of the animation container (ZqGlAnimationFormat.h) share.

// The rate a load plays at: the one asked for, else the container's, 30 where that is 1 or
// less.
inline float chooseRate(const float rate, const ZqByteReader& in) {
    if (rate != 0.0f) {
        return rate;
    }
    int32_t fps = 0;
    in.i32(zqanim::HEADER_FPS, fps);
    const float fileRate = static_cast<float>(fps);
    return fileRate <= 1.0f ? 30.0f : fileRate;
}

// One track record's fields as stored; own holds the two bytes each kind uses for itself
// (zqanim::TRACK_OWN).
struct TrackRecord {
    int16_t type = 0;
    uint16_t nrKeys = 0;
    uint8_t own[2] = {};
    uint32_t framesOffset = 0;
    uint32_t valuesOffset = 0;
};

// The record at record, which the caller has found to lie whole inside the data.
inline TrackRecord readTrackRecord(const ZqByteReader& in, const uint64_t record) {
    TrackRecord r;
    in.i16(record + zqanim::TRACK_TYPE, r.type);
    in.u16(record + zqanim::TRACK_KEYS, r.nrKeys);
    in.u8(record + zqanim::TRACK_OWN, r.own[0]);
    in.u8(record + zqanim::TRACK_OWN + 1, r.own[1]);
    in.u32(record + zqanim::TRACK_FRAMES, r.framesOffset);
    in.u32(record + zqanim::TRACK_VALUES, r.valuesOffset);
    return r;
}

// The record's table of key frame numbers (16 bits each): null for a record without one
// (offset 0); false when the table does not lie whole inside the data.
inline bool readFrameTable(const ZqByteReader& in, const uint8_t* const data, const uint64_t record,
                           const TrackRecord& r, const uint8_t*& frames) {
    frames = nullptr;
    if (r.framesOffset == 0) {
        return true;
    }
    const uint64_t at = record + r.framesOffset;
    if (!zqanim::within(at, in.size(), 2) || !in.fits(at, r.nrKeys, 2)) {
        return false;
    }
    frames = data + at;
    return true;
}

// The header's frame count (a negative one becomes 0, which the key-frame set refuses) and
// loop mode, into out.totalFrames and out.loop.
template <class Content> void readFramesAndLoop(const ZqByteReader& in, Content& out) {
    int16_t frames = 0;
    in.i16(zqanim::HEADER_FRAMES, frames);
    in.u8(zqanim::HEADER_LOOP, out.loop);
    out.totalFrames = frames > 0 ? static_cast<uint32_t>(frames) : 0;
}

} // namespace zq_gl
