// The whole-file read that the animation and model resources share: the file read through the
// framework's current file reader, refused when it is larger than a limit, freed with the file
// reader's allocator. Internal to zq/gl.
#pragma once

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
