/*
 * Reads a texture-animation container into a pool element. readContent walks the chunk table,
 * finds the material chunk and the track chunk, checks every track record, and fills a Content
 * with material name ids, per-track targets and key-frame create data that point into the input
 * bytes. createBody releases the old body, runs readContent, then builds a fresh key-frame set
 * named after the element and moves the ids and targets in. isLoadable runs the same readContent
 * through zq_gl::checkImage. The traits plug parse and takeOver into ZqGlKeyFrameResource, so a
 * reload's fresh body replaces the live one only when both counts match.
 */
#include "zq/gl/ZqGlTextureAnimation.h"

#include "zq/file/ZqByteReader.h"
#include "zq/gl/ZqGlAnimationFormat.h"
#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/gl/ZqGlKeyFrameResource_internal.h"
#include "zq/gl/ZqGlResourceFile_internal.h"
#include "zq/platform/os/lasterror.h"
#include "zq/system/ZqError.h"

#include <new>
#include <string>

// Every create makes a new element (and key-frame set), never sharing one of the same name; a
// reload whose sub-animation or track count differs is refused, since players size their
// outputs and index tracks by these counts.
struct ZqGlTextureAnimationTraits : zq_gl::ResourceFile<20, 0x10000>,
                                    ZqRefResourceDefaults<ZqGlTextureAnimation> {
    using T = ZqGlTextureAnimation;
    static constexpr uint32_t NOT_LIVE = T::ERROR_NOT_LIVE;
    static constexpr bool SHARE = false;
    static constexpr uint32_t MIN_SIZE = 10;
    static constexpr uint32_t MAX_SIZE = 65535;

    static uint32_t parse(T& a, const uint8_t* const data, const uint32_t size,
                          [[maybe_unused]] const bool reload, const float fps) {
        // reload is ignored: every parse builds a complete body, key-frame set included, so a
        // reload's fresh element is whole before takeOver compares it with the live one.
        return a.createBody(data, size, fps);
    }
    // Both counts are compared before anything in live is touched. A live element with 3 materials
    // and a fresh one with 4 gives ERROR_NR_SUBS, and live keeps its 3 ids, its infos and its
    // key-frame set.
    static uint32_t takeOver(T& live, T& fresh) {
        if (fresh.m_vMaterialNameIds.size() != live.m_vMaterialNameIds.size()) {
            return T::ERROR_NR_SUBS;
        }
        if (fresh.m_vInfos.size() != live.m_vInfos.size()) {
            return T::ERROR_NR_TRACKS;
        }
        // The live element's own key-frame set and vectors are dropped before fresh's are moved
        // in, so live never holds parts of both.
        live.releaseBody();
        live.m_vMaterialNameIds = std::move(fresh.m_vMaterialNameIds);
        live.m_vInfos = std::move(fresh.m_vInfos);
        live.takeKeyFrame(fresh);
        return 0;
    }
};

// Explicit instantiation: the template's members are emitted here, where these traits are
// complete.
template class ZqGlKeyFrameResource<ZqGlTextureAnimation, ZqGlTextureAnimationTraits>;

using zqanim::within;

void ZqGlTextureAnimation::releaseBody() {
    releaseKeyFrame();
    m_vMaterialNameIds.clear();
    m_vMaterialNameIds.shrink_to_fit();
    m_vInfos.clear();
    m_vInfos.shrink_to_fit();
}

// The CreateData entries in tracks point into the container bytes (frame table and data + values),
// so they are valid only while those bytes are; createBody hands them to the key-frame set at
// once.
struct ZqGlTextureAnimation::Content {
    std::vector<uint64_t> materials;
    std::vector<KeyFrameInfo> infos;
    std::vector<ZqGlKeyFrame::CreateData> tracks;
    uint32_t totalFrames = 0;
    float rate = 0.0f;
    uint8_t loop = 0;
};

bool ZqGlTextureAnimation::isLoadable(const void* const data, const uint32_t size,
                                      uint32_t* const error) {
    return zq_gl::checkImage(data, size, ZqGlTextureAnimationTraits::MIN_SIZE,
                             ZqGlTextureAnimationTraits::MAX_SIZE, ERROR_NULL, ERROR_SIZE, error,
                             zq_gl::keyFrameContent<Content>(&readContent));
}

uint32_t ZqGlTextureAnimation::readContent(const uint8_t* const data, const uint32_t size,
                                           const float fps, Content& out) {
    const ZqByteReader in(data, size);
    const uint64_t n = size;
    out.rate = zq_gl::chooseRate(fps, in);
    uint32_t magic = 0;
    // Data shorter than 4 bytes fails the read and reports ERROR_MAGIC as well.
    if (!in.u32(0, magic) || magic != zqanim::MAGIC) {
        return ERROR_MAGIC;
    }
    uint64_t materials = 0;
    uint64_t tracks = 0;
    uint32_t nrChunks = 0;
    // The chunk table holds 4-byte offsets from HEADER_CHUNKS onward and ends at a zero entry. The
    // MAX_CHUNKS test comes after the end test, so exactly MAX_CHUNKS entries followed by a zero
    // pass, while one more non-zero entry fails.
    for (;; ++nrChunks) {
        uint32_t offset = 0;
        // A table cut by the end of the data ends there.
        if (!in.u32(zqanim::HEADER_CHUNKS + 4ull * nrChunks, offset) || offset == 0) {
            break;
        }
        if (nrChunks == zqanim::MAX_CHUNKS) {
            return ERROR_NR_CHUNKS;
        }
        uint32_t type = 0;
        // A chunk must start past the header and have 4 readable bytes for its type.
        if (offset < zqanim::HEADER_SIZE || offset >= n || !in.u32(offset, type)) {
            return ERROR_CHUNK_OFFSET;
        }
        // A later chunk of the same type replaces the earlier offset; both track chunk types are
        // read alike.
        if (type == zqanim::CHUNK_TEXTURE_MATERIALS) {
            materials = offset;
        } else if (type == zqanim::CHUNK_TEXTURE_TRACKS || type == zqanim::CHUNK_TEXTURE_TRACKS_B) {
            tracks = offset;
        } else {
            return ERROR_CHUNK_TYPE;
        }
    }
    // A stored offset is never 0, because a 0 entry ends the table, so 0 here means that chunk
    // type never appeared.
    if (nrChunks == 0 || materials == 0 || tracks == 0) {
        return ERROR_CHUNK_MISSING;
    }
    int16_t count16 = 0;
    if (!in.i16(materials + 4, count16)) {
        return ERROR_CHUNK_OFFSET;
    }
    // Counts above MAX_SUB_TEXTURE_ANIMATIONS are refused before anything is sized by them.
    if (count16 > static_cast<int16_t>(zqanim::MAX_SUB_TEXTURE_ANIMATIONS)) {
        return ERROR_NR_SUBS;
    }
    const uint32_t count = static_cast<uint8_t>(count16 & 0xFF);
    // The name ids must lie inside the data.
    if (!in.fits(materials + 8, count, 8)) {
        return ERROR_CHUNK_OFFSET;
    }
    uint32_t nrTracks = 0;
    // Unlike the chunk table, a track table cut off by the end of the data is an error: it needs a
    // 0 terminator. The limit test follows the terminator test, as above.
    for (;; ++nrTracks) {
        uint32_t offset = 0;
        if (!in.u32(tracks + zqanim::TRACKS_TABLE + 4ull * nrTracks, offset)) {
            return ERROR_TRACK_OFFSET;
        }
        if (offset == 0) {
            break;
        }
        if (nrTracks == zqanim::MAX_TEXTURE_TRACKS) {
            return ERROR_NR_TRACKS;
        }
    }
    // All three vectors are sized before the loops below index them; an allocation failure is
    // thrown as a ZqError rather than returned as a code.
    try {
        out.materials.assign(count, 0);
        out.infos.assign(nrTracks, KeyFrameInfo{});
        out.tracks.assign(nrTracks, ZqGlKeyFrame::CreateData{});
    } catch (const std::bad_alloc&) {
        throw ZqError::TEXTURE_ANIMATION_MEMORY;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // The results are not needed: fits above proved that all count ids lie inside the data.
        in.u64(materials + 8 + 8ull * i, out.materials[i]);
    }
    for (uint32_t t = 0; t < nrTracks; ++t) {
        uint32_t offset = 0;
        // The first track loop already read every entry. Offsets are relative to the start of the
        // track chunk.
        in.u32(tracks + zqanim::TRACKS_TABLE + 4ull * t, offset);
        const uint64_t record = tracks + offset;
        // The whole fixed-size record must lie inside the data before readTrackRecord reads its
        // fields.
        if (!within(record, n, zqanim::TRACK_SIZE)) {
            return ERROR_TRACK_OFFSET;
        }
        const zq_gl::TrackRecord r = zq_gl::readTrackRecord(in, record);
        const uint16_t kind = static_cast<uint16_t>(r.type);
        const uint16_t nrKeys = r.nrKeys;
        const uint8_t value = r.own[0];
        const uint8_t sub = r.own[1];
        // Checked in this order: kind, then value, then sub-animation. A scalar track with value 5
        // gives ERROR_VALUE_INDEX; value 2 with sub 3 and count 3 gives ERROR_SUB_INDEX. With
        // count 0, every track fails on sub, so tracks without materials are refused.
        const uint32_t error = kind != ZqGlKeyFrame::TYPE_SCALAR ? ERROR_TRACK_KIND
                               : value > VALUE_ROTATION          ? ERROR_VALUE_INDEX
                               : sub >= count                    ? ERROR_SUB_INDEX
                                                                 : 0;
        if (error != 0) {
            return error;
        }
        const uint8_t* frames = nullptr;
        if (!zq_gl::readFrameTable(in, data, record, r, frames)) {
            return ERROR_FRAMES;
        }
        // The values start at valuesOffset from the record and hold nrKeys 4-byte entries: with
        // nrKeys 10, all 40 bytes must lie inside the data.
        const uint64_t values = record + r.valuesOffset;
        if (!within(values, n, 4) || !in.fits(values, nrKeys, 4)) {
            return ERROR_VALUES;
        }
        // infos[t] and tracks[t] share the index t; the player writes key-frame track t to the
        // target in infos[t].
        out.infos[t] = {sub, value};
        out.tracks[t] = {ZqGlKeyFrame::TYPE_SCALAR, nrKeys, frames, data + values};
    }
    zq_gl::readFramesAndLoop(in, out);
    return 0;
}

uint32_t ZqGlTextureAnimation::createBody(const uint8_t* const data, const uint32_t size,
                                          const float fps) {
    // Releasing first means a failed read leaves the element empty rather than holding its old
    // body.
    releaseBody();
    Content c;
    const uint32_t error = readContent(data, size, fps, c);
    if (error != 0) {
        return error;
    }
    // The key-frame set is named after the element with "*texanim" appended.
    const std::u16string name = std::u16string(getName()) + u"*texanim";
    // Always a new key-frame set: one left under this name may lack the tracks indexed here.
    m_pKeyFrame = ZqGlKeyFrame::createForce(name.c_str(), static_cast<uint32_t>(c.tracks.size()),
                                            c.tracks.data(), c.totalFrames, c.rate, c.loop);
    // The error set by createForce is passed on; the vectors are still empty here, since
    // releaseBody cleared them.
    if (m_pKeyFrame == nullptr) {
        return zqp::getLastError();
    }
    // The ids and infos are moved in only once the key-frame set exists, so they are never present
    // without their tracks.
    m_vMaterialNameIds = std::move(c.materials);
    m_vInfos = std::move(c.infos);
    return 0;
}
