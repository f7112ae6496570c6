/*
 * Reads a camera-path container into a key-frame set. readContent checks the magic, walks the
 * zero-ended chunk offset table to the camera chunk, then checks each fixed track's record, frame
 * table and value table against the data's size and records where they lie. isLoadable and parse
 * both call readContent, so they refuse the same containers. The traits give ZqGlKeyFrameResource
 * its parse and takeOver hooks, and the explicit instantiation below provides the pool, create and
 * reload. Content's pointers point into the container; ZqGlKeyFrame::build copies from them.
 */
#include "zq/gl/ZqGlCameraAnimation.h"

#include "zq/file/ZqByteReader.h"
#include "zq/gl/ZqGlCameraAnimationFormat.h"
#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/gl/ZqGlKeyFrameResource_internal.h"
#include "zq/gl/ZqGlResourceFile_internal.h"
#include "zq/platform/os/lasterror.h"

#include <string>

// Reload leaves the last error alone when its argument is null or the path is not in use; the
// image of a reload is checked for size as one handed to create is, a file read by create is
// not.
struct ZqGlCameraAnimationTraits : zq_gl::ResourceFile<0, 0x10000>,
                                   ZqRefResourceDefaults<ZqGlCameraAnimation> {
    using T = ZqGlCameraAnimation;
    static constexpr uint32_t RELOAD_NULL = 0;
    static constexpr uint32_t NOT_LIVE = 0;
    static constexpr uint32_t MIN_SIZE = zqcamanim::MIN_DATA_SIZE;
    static constexpr uint32_t MAX_SIZE = zqcamanim::MAX_DATA_SIZE;
    static constexpr uint32_t RELOAD_MIN_SIZE = zqcamanim::MIN_DATA_SIZE;
    static constexpr uint32_t RELOAD_MAX_SIZE = zqcamanim::MAX_DATA_SIZE;

    static uint32_t parse(T& a, const uint8_t* const data, const uint32_t size, const bool reload,
                          const float rate) {
        return a.parse(data, size, rate, reload);
    }
    // The live object's old key-frame set is given back before the fresh object's set replaces it.
    // It reports no error.
    static uint32_t takeOver(T& live, T& fresh) {
        live.releaseBody();
        live.takeKeyFrame(fresh);
        return 0;
    }
};

// The template's member definitions are generated here, where the traits type is complete.
template class ZqGlKeyFrameResource<ZqGlCameraAnimation, ZqGlCameraAnimationTraits>;

using zqanim::within;

void ZqGlCameraAnimation::releaseBody() {
    releaseKeyFrame();
}

struct ZqGlCameraAnimation::Content {
    ZqGlKeyFrame::CreateData tracks[zqcamanim::NR_TRACKS];
    uint32_t totalFrames = 0;
    float rate = 0.0f;
    uint8_t loop = 0;
};

bool ZqGlCameraAnimation::isLoadable(const void* const data, const uint32_t size,
                                     uint32_t* const error) {
    // Null and size checks come first, then the same readContent that parse runs, with the rate
    // taken from the file.
    return zq_gl::checkImage(data, size, zqcamanim::MIN_DATA_SIZE, zqcamanim::MAX_DATA_SIZE,
                             ERROR_NULL, ERROR_SIZE, error,
                             zq_gl::keyFrameContent<Content>(&readContent));
}

uint32_t ZqGlCameraAnimation::readContent(const uint8_t* const data, const uint32_t size,
                                          const float rate, Content& out) {
    const ZqByteReader in(data, size);
    const uint64_t n = size;
    out.rate = zq_gl::chooseRate(rate, in);
    uint32_t magic = 0;
    if (!in.u32(0, magic) || magic != zqanim::MAGIC) {
        return ERROR_MAGIC;
    }
    uint64_t chunk = 0;
    // Every nonzero entry must name a camera chunk; when there are several, the last one read is
    // used.
    for (uint32_t i = 0;; ++i) {
        uint32_t offset = 0;
        // A table cut by the end of the data ends there.
        if (!in.u32(zqanim::HEADER_CHUNKS + 4ull * i, offset) || offset == 0) {
            break;
        }
        // This check runs only after a nonzero entry is found. A table that holds exactly
        // MAX_CHUNKS entries and then ends passes; one more nonzero entry fails.
        if (i == zqcamanim::MAX_CHUNKS) {
            return ERROR_NR_CHUNKS;
        }
        uint32_t type = 0;
        // A valid offset lies past the header and leaves 4 bytes for the chunk type, which in.u32
        // refuses otherwise.
        if (offset < zqanim::HEADER_SIZE || offset >= n || !in.u32(offset, type)) {
            return ERROR_CHUNK_OFFSET;
        }
        if (type != zqcamanim::CHUNK_CAMERA) {
            return ERROR_CHUNK_TYPE;
        }
        chunk = offset;
    }
    // Accepted offsets are at least HEADER_SIZE, so 0 here means the table's first entry was 0 or
    // cut off.
    if (chunk == 0) {
        return ERROR_NO_CHUNK;
    }
    for (uint32_t t = 0; t < zqcamanim::NR_TRACKS; ++t) {
        uint32_t offset = 0;
        if (!in.u32(chunk + zqcamanim::CHUNK_TRACKS + 4ull * t, offset)) {
            return ERROR_TRACK_OFFSET;
        }
        // Track offsets count from the chunk's start. The sum is 64-bit, so it cannot wrap before
        // the bounds check.
        const uint64_t record = chunk + offset;
        if (!within(record, n, zqanim::TRACK_SIZE)) {
            return ERROR_TRACK_OFFSET;
        }
        const zq_gl::TrackRecord r = zq_gl::readTrackRecord(in, record);
        const int16_t type = r.type;
        const uint16_t nrKeys = r.nrKeys;
        if (type != zqcamanim::trackType(t)) {
            return ERROR_TRACK_TYPE;
        }
        // The record's own bytes: the track's number and a 0.
        if (r.own[0] != t || r.own[1] != 0) {
            return ERROR_TRACK_NUMBER;
        }
        // Each table must hold all its keys, not only start inside the data.
        const uint64_t values = record + r.valuesOffset;
        const bool valuesFit =
            within(values, n, 4) && in.fits(values, nrKeys, 4ull * zqcamanim::floatsPerKey(t));
        const uint8_t* frames = nullptr;
        // The frame table is judged before the values verdict, so a track bad in both reports
        // ERROR_FRAMES.
        if (!zq_gl::readFrameTable(in, data, record, r, frames)) {
            return ERROR_FRAMES;
        }
        if (!valuesFit) {
            return ERROR_VALUES;
        }
        out.tracks[t] = {static_cast<uint8_t>(type), nrKeys, frames, data + values};
    }
    zq_gl::readFramesAndLoop(in, out);
    return 0;
}

uint32_t ZqGlCameraAnimation::parse(const uint8_t* const data, const uint32_t size,
                                    const float rate, const bool force) {
    Content c;
    const uint32_t error = readContent(data, size, rate, c);
    if (error != 0) {
        return error;
    }
    const std::u16string name = std::u16string(getName()) + u"*camanim";
    // parse's reload flag arrives as force. Without it, a set of this name already in use comes
    // back with one more reference and is not rebuilt from this data.
    m_pKeyFrame = force ? ZqGlKeyFrame::createForce(name.c_str(), zqcamanim::NR_TRACKS, c.tracks,
                                                    c.totalFrames, c.rate, c.loop)
                        : ZqGlKeyFrame::create(name.c_str(), zqcamanim::NR_TRACKS, c.tracks,
                                               c.totalFrames, c.rate, c.loop);
    // When the set cannot be made, the key-frame module's last error is passed on as this call's
    // result.
    return m_pKeyFrame == nullptr ? zqp::getLastError() : 0;
}
