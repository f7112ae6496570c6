/*
 * Checks an animation container image and turns it into a bone hierarchy, one bone number per
 * track and a key-frame set. readContent does every check and fills a Content whose track entries
 * point into the image. isLoadable runs those checks alone. parse runs them, then builds the
 * key-frame set and takes the tables. The traits give the shared resource template parse, and
 * takeOver, which moves a freshly parsed animation's body into a live one.
 */
#include "zq/gl/ZqGlAnimation.h"

#include "zq/file/ZqByteReader.h"
#include "zq/gl/ZqGlAnimationFormat.h"
#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/gl/ZqGlKeyFrameResource_internal.h"
#include "zq/gl/ZqGlResourceFile_internal.h"
#include "zq/platform/os/lasterror.h"
#include "zq/system/ZqError.h"

#include <new>
#include <string>

// Files are read whole when they are smaller than this; a file shorter than the header is a
// size error, as an image in memory is.
struct ZqGlAnimationTraits : zq_gl::ResourceFile<0, 0x1FFFFF>,
                             ZqRefResourceDefaults<ZqGlAnimation> {
    using T = ZqGlAnimation;
    static constexpr uint32_t NOT_LIVE = T::ERROR_NOT_LIVE;
    static constexpr uint32_t MIN_SIZE = zqanim::HEADER_SIZE;
    static constexpr uint32_t MAX_SIZE = zqanim::MAX_DATA_SIZE;
    static constexpr uint32_t LOADED_MIN_SIZE = zqanim::HEADER_SIZE;
    static constexpr uint32_t RELOAD_MIN_SIZE = zqanim::HEADER_SIZE;

    // The template's reload flag becomes parse's force argument, which chooses
    // ZqGlKeyFrame::createForce over create.
    static uint32_t parse(T& a, const uint8_t* const data, const uint32_t size, const bool reload,
                          const float rate) {
        return a.parse(data, size, rate, reload);
    }
    // live's own body is released before fresh's is moved in, so none of the old content survives;
    // the moves leave fresh's bone tables empty, and 0 is always returned.
    static uint32_t takeOver(T& live, T& fresh) {
        live.releaseBody();
        live.takeKeyFrame(fresh);
        live.m_vBones = std::move(fresh.m_vBones);
        live.m_vTrackBones = std::move(fresh.m_vTrackBones);
        live.m_nrBones = fresh.m_nrBones;
        live.m_scaling = fresh.m_scaling;
        return 0;
    }
};

// Explicit instantiation: the template's code for this class and these traits is generated here.
template class ZqGlKeyFrameResource<ZqGlAnimation, ZqGlAnimationTraits>;

using zqanim::within;

// Empties the object: the key-frame set, both tables and the counts. parse calls it first, so a
// failed parse leaves no old content behind.
void ZqGlAnimation::releaseBody() {
    releaseKeyFrame();
    m_vBones.clear();
    m_vBones.shrink_to_fit();
    m_vTrackBones.clear();
    m_vTrackBones.shrink_to_fit();
    m_nrBones = 0;
    m_scaling = false;
}

struct ZqGlAnimation::Content {
    std::vector<Bone> bones;
    std::vector<int8_t> trackBones;
    std::vector<ZqGlKeyFrame::CreateData> tracks;
    uint32_t totalFrames = 0;
    float rate = 0.0f;
    uint8_t loop = 0;
};

bool ZqGlAnimation::isLoadable(const void* const data, const uint32_t size, uint32_t* const error) {
    return zq_gl::checkImage(data, size, zqanim::HEADER_SIZE, zqanim::MAX_DATA_SIZE, ERROR_NULL,
                             ERROR_SIZE, error, zq_gl::keyFrameContent<Content>(&readContent));
}

uint32_t ZqGlAnimation::readContent(const uint8_t* const data, const uint32_t size,
                                    const float rate, Content& out) {
    const ZqByteReader in(data, size);
    const uint64_t n = size;

    uint32_t magic = 0;
    if (!in.u32(0, magic) || magic != zqanim::MAGIC) {
        return ERROR_MAGIC;
    }
    // The chunk table: at most three offsets before the terminating 0.
    uint64_t bones = 0;
    uint64_t tracks = 0;
    // Entry i is read at 16 + 4i, and a table that runs off the data without its 0 is an offset
    // error. The MAX_CHUNKS test comes after the 0 test, so three chunks plus the terminator pass
    // and a fourth nonzero offset fails. A repeated chunk type replaces the earlier offset.
    for (uint32_t i = 0;; ++i) {
        uint32_t offset = 0;
        if (!in.u32(zqanim::HEADER_CHUNKS + 4ull * i, offset)) {
            return ERROR_CHUNK_OFFSET;
        }
        if (offset == 0) {
            break;
        }
        if (i == zqanim::MAX_CHUNKS) {
            return ERROR_NR_CHUNKS;
        }
        if (offset < zqanim::HEADER_SIZE || offset >= n) {
            return ERROR_CHUNK_OFFSET;
        }
        uint32_t type = 0;
        if (!in.u32(offset, type)) {
            return ERROR_CHUNK_OFFSET;
        }
        if (type == zqanim::CHUNK_BONES) {
            bones = offset;
        } else if (type == zqanim::CHUNK_TRACKS) {
            tracks = offset;
        } else {
            return ERROR_CHUNK_TYPE;
        }
    }
    if (bones == 0 || tracks == 0) {
        return ERROR_CHUNK_MISSING;
    }
    // Both chunks' fixed fields must lie inside the data.
    if (!in.fits(bones, zqanim::BONES_SIZE) || !in.fits(tracks, zqanim::TRACKS_TABLE)) {
        return ERROR_CHUNK_OFFSET;
    }

    // This read lies inside the BONES_SIZE bytes just checked. A negative count passes the upper
    // bound, gives boneCount 0 and is refused later by the tree check.
    int16_t nrBones = 0;
    in.i16(bones + zqanim::BONES_COUNT, nrBones);
    if (nrBones > zqanim::MAX_BONES) {
        return ERROR_NR_BONES;
    }

    // Counts the nonzero offsets up to the terminating 0. Up to 128 pass, and a 129th nonzero
    // entry is ERROR_NR_TRACKS. A table without its 0 inside the data is a track offset error. The
    // offsets themselves are checked in the track loop below.
    uint32_t nrTracks = 0;
    for (;; ++nrTracks) {
        uint32_t offset = 0;
        if (!in.u32(tracks + zqanim::TRACKS_TABLE + 4ull * nrTracks, offset)) {
            return ERROR_TRACK_OFFSET;
        }
        if (offset == 0) {
            break;
        }
        if (nrTracks == zqanim::MAX_TRACKS) {
            return ERROR_NR_TRACKS;
        }
    }

    const uint32_t boneCount = nrBones > 0 ? static_cast<uint32_t>(nrBones) : 0;
    // Every track starts out driving no bone (-1). An allocation failure is thrown as
    // ZqError::ANIMATION_MEMORY rather than returned as a code.
    try {
        out.bones.assign(boneCount, Bone{});
        out.trackBones.assign(nrTracks, -1);
        out.tracks.assign(nrTracks, ZqGlKeyFrame::CreateData{});
    } catch (const std::bad_alloc&) {
        throw ZqError::ANIMATION_MEMORY;
    }

    uint32_t parentOffset = 0;
    in.u32(bones + zqanim::BONES_PARENTS, parentOffset);
    // The parent table offset counts from the bone chunk. within needs the table at or past the
    // header, and fits needs 2 bytes for each bone.
    const uint64_t parents = bones + parentOffset;
    if (!within(parents, n, 2) || !in.fits(parents, boneCount, 2)) {
        return ERROR_PARENT_TABLE;
    }
    // Byte 1 of each 2-byte entry is the parent, and bone 0 must be the root. A parent must have a
    // smaller number than its child, so the later passes can rely on parents preceding children.
    // Later bones may still name -1 or another negative value here; the tree check counts those.
    for (uint32_t i = 0; i < boneCount; ++i) {
        const int8_t p = static_cast<int8_t>(data[parents + 2ull * i + 1]);
        if (p >= static_cast<int32_t>(i) || (i == 0 && p != -1)) {
            return ERROR_PARENT;
        }
        out.bones[i].parent = p;
    }
    // Children are listed per parent in increasing bone order; a second root leaves the list
    // one short, and so does an animation without bones.
    uint32_t c = 0;
    for (uint32_t p = 0; p < boneCount; ++p) {
        out.bones[p].firstChild = static_cast<uint8_t>(c);
        for (uint32_t j = 0; j < boneCount; ++j) {
            if (out.bones[j].parent == static_cast<int32_t>(p)) {
                ++out.bones[p].nrChildren;
                out.bones[c++].child = static_cast<uint8_t>(j);
            }
        }
    }
    // Every bone with a valid parent is counted once, so only a single-root tree reaches nrBones -
    // 1; the signed comparison makes a negative bone count fail here too.
    if (static_cast<int64_t>(c) != static_cast<int64_t>(nrBones) - 1) {
        return ERROR_TREE;
    }

    // Each track offset counts from the track chunk, and the record needs its 16 fixed bytes
    // before the end of the data.
    for (uint32_t t = 0; t < nrTracks; ++t) {
        uint32_t offset = 0;
        in.u32(tracks + zqanim::TRACKS_TABLE + 4ull * t, offset);
        const uint64_t record = tracks + offset;
        if (!within(record, n, zqanim::TRACK_SIZE)) {
            return ERROR_TRACK_OFFSET;
        }
        const zq_gl::TrackRecord r = zq_gl::readTrackRecord(in, record);
        const int16_t type = r.type;
        const uint16_t nrKeys = r.nrKeys;
        const int8_t bone = static_cast<int8_t>(r.own[0]);
        // Only the upper bound is tested; the low byte of the type is what valueBytes and the
        // key-frame set receive.
        if (type > zqanim::MAX_TRACK_TYPE) {
            return ERROR_TRACK_TYPE;
        }
        // -1 marks a track that drives no bone; any other value must name an existing bone.
        if (bone < -1 || bone >= static_cast<int32_t>(boneCount)) {
            return ERROR_TRACK_BONE;
        }
        const uint8_t lowType = static_cast<uint8_t>(type & 0xFF);
        const uint64_t values = record + r.valuesOffset;
        // For a type that valueBytes does not know, the size is 0, so only the start of its values
        // is checked.
        const bool valuesOk =
            within(values, n, 1) && in.fits(values, zqanim::valueBytes(lowType, nrKeys));
        const uint8_t* frames = nullptr;
        // The frame table is tested before the values result, so a track that is wrong in both
        // reports ERROR_FRAME_TABLE.
        if (!zq_gl::readFrameTable(in, data, record, r, frames)) {
            return ERROR_FRAME_TABLE;
        }
        if (!valuesOk) {
            return ERROR_VALUES;
        }
        // frames and values point into data; they are not copies of it.
        out.trackBones[t] = bone;
        out.tracks[t].type = lowType;
        out.tracks[t].nrKeys = nrKeys;
        out.tracks[t].frames = frames;
        out.tracks[t].values = data + values;
    }

    // No check can fail after the tracks; readFramesAndLoop and chooseRate fill the rest of
    // Content, and chooseRate is given the caller's rate.
    zq_gl::readFramesAndLoop(in, out);
    out.rate = zq_gl::chooseRate(rate, in);
    return 0;
}

uint32_t ZqGlAnimation::parse(const uint8_t* const data, const uint32_t size, const float rate,
                              const bool force) {
    releaseBody();
    Content c;
    const uint32_t error = readContent(data, size, rate, c);
    if (error != 0) {
        return error;
    }
    const uint32_t nrTracks = static_cast<uint32_t>(c.tracks.size());
    const std::u16string name = std::u16string(getName()) + u"*anim";
    // If creation fails, the set's last error is returned and the tables stay empty, because
    // releaseBody ran first.
    m_pKeyFrame = force ? ZqGlKeyFrame::createForce(name.c_str(), nrTracks, c.tracks.data(),
                                                    c.totalFrames, c.rate, c.loop)
                        : ZqGlKeyFrame::create(name.c_str(), nrTracks, c.tracks.data(),
                                               c.totalFrames, c.rate, c.loop);
    if (m_pKeyFrame == nullptr) {
        return zqp::getLastError();
    }
    m_vBones = std::move(c.bones);
    m_vTrackBones = std::move(c.trackBones);
    // There are at most 127 bones, so the count fits in a uint8_t.
    m_nrBones = static_cast<uint8_t>(m_vBones.size());
    // m_scaling becomes true if any track of the set is a scale track; releaseBody cleared it
    // before.
    for (uint32_t t = 0; t < m_pKeyFrame->getNrTracks(); ++t) {
        if (m_pKeyFrame->getType(t) == ZqGlKeyFrame::TYPE_SCALE) {
            m_scaling = true;
        }
    }
    return 0;
}
