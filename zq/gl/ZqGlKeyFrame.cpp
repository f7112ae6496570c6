/*
 * Builds and evaluates named, reference-counted key-frame sets. create and createForce run check
 * on the track descriptions, then under the pool lock take an element by name and build it only at
 * its first reference. build decodes each track's packed-quaternion, half-float or float values
 * into one shared float array, and its frame numbers into frames and millisecond times. Each Track
 * holds pointers into the four flat vectors, which releaseBody frees when the last reference goes.
 * The interpolators, chosen per type through findType's table, blend key k-1 and key k by the
 * fraction t into work.values.
 */
#include "zq/gl/ZqGlKeyFrame.h"

#include "zq/file/ZqByteReader.h"
#include "zq/math/ZqQuat.h"
#include "zq/platform/os/lasterror.h"
#include "zq/system/ZqError.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// One row per track type: the floats each decoded key takes and the function that interpolates it.
struct TypeInfo {
    uint8_t type;
    uint8_t nrValues;
    ZqGlKeyFrame::Interpolate interpolate;
};

// A linear search. Null means an unknown type, which check and build report as ERROR_TYPE.
const TypeInfo* findType(const uint8_t type) {
    static const TypeInfo table[] = {
        {ZqGlKeyFrame::TYPE_QUAT, 4, &ZqGlKeyFrame::interpolateQuatSlerp},
        {ZqGlKeyFrame::TYPE_QUAT_PACKED, 4, &ZqGlKeyFrame::interpolateQuatSlerp},
        {ZqGlKeyFrame::TYPE_XYZ, 3, &ZqGlKeyFrame::interpolateXyzLerp},
        {ZqGlKeyFrame::TYPE_XYZ_HALF, 3, &ZqGlKeyFrame::interpolateXyzLerp},
        {ZqGlKeyFrame::TYPE_XYZ_HALF_BASE, 3, &ZqGlKeyFrame::interpolateXyzLerp},
        {ZqGlKeyFrame::TYPE_XYZW, 4, &ZqGlKeyFrame::interpolateXyzwLerp},
        {ZqGlKeyFrame::TYPE_SCALAR, 1, &ZqGlKeyFrame::interpolateScalarLerp},
        {ZqGlKeyFrame::TYPE_SCALE, 4, &ZqGlKeyFrame::interpolateXyzwLerp},
    };
    for (const TypeInfo& t : table) {
        if (t.type == type) {
            return &t;
        }
    }
    return nullptr;
}

float loadFloat(const uint8_t* const p) {
    return ZqByteReader::load<float>(p);
}

} // namespace

void ZqGlKeyFrame::sysInit() {
    init(POOL_SIZE);
}

void ZqGlKeyFrame::sysQuit() {
    quit();
}

// The exponent is re-biased from 15 to 127 by adding 112. For example, 0x3C00 has sign 0, exponent
// 15 and mantissa 0, which gives exponent 127 and 1.0f.
float ZqGlKeyFrame::decodeHalf(const uint16_t h) {
    // The files' half floats: exponent re-biased, no case for zero, subnormals or infinities.
    const uint32_t bits = (static_cast<uint32_t>(h & 0x8000u) << 16) |
                          ((((h >> 10) & 31u) + 112u) << 23) |
                          (static_cast<uint32_t>(h & 0x3FFu) << 13);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Six bytes are read little-endian into 48 bits. Bits 0–1 index the omitted component, and three
// 15-bit fields start at bits 2, 17 and 32.
void ZqGlKeyFrame::decodePackedQuat(const uint8_t* const bytes, float out[4]) {
    uint64_t v = 0;
    for (int i = 5; i >= 0; --i) {
        v = (v << 8) | bytes[i];
    }
    float s = 0.0f;
    const uint32_t sBits = 0x46B50389u;
    std::memcpy(&s, &sBits, sizeof s);
    // Each field is centred by k, which is s times 1/√2, then divided by s.
    const float k = s * 0.70710677f;
    const float inv = 1.0f / s;
    const float p = (static_cast<float>((v >> 2) & 0x7FFF) - k) * inv;
    const float q = (static_cast<float>((v >> 17) & 0x7FFF) - k) * inv;
    const float r = (static_cast<float>((v >> 32) & 0x7FFF) - k) * inv;
    // Stored components can square-sum a little above 1; the root is clamped at 0 so that such
    // a key gives a valid rotation instead of NaN.
    const float radicand = 1.0f - (p * p + q * q + r * r);
    const float root = std::sqrt(radicand > 0.0f ? radicand : 0.0f);
    // The field at bit 32 is placed first, so stored components fill the output in reverse field
    // order.
    const float rest[3] = {r, q, p};
    const uint32_t omitted = static_cast<uint32_t>(v & 3);
    uint32_t next = 0;
    for (uint32_t c = 0; c < 4; ++c) {
        // For example, when omitted is 1, out becomes {r, root, q, p}.
        out[c] = c == omitted ? root : rest[next++];
    }
}

ZqGlKeyFrame* ZqGlKeyFrame::create(const char16_t* const name, const uint32_t nrTracks,
                                   const CreateData* const data, const uint32_t totalFrames,
                                   const float rate, const uint8_t loopMode) {
    return createCommon(name, nrTracks, data, totalFrames, rate, loopMode, false);
}

ZqGlKeyFrame* ZqGlKeyFrame::createForce(const char16_t* const name, const uint32_t nrTracks,
                                        const CreateData* const data, const uint32_t totalFrames,
                                        const float rate, const uint8_t loopMode) {
    return createCommon(name, nrTracks, data, totalFrames, rate, loopMode, true);
}

uint32_t ZqGlKeyFrame::check(const uint32_t nrTracks, const CreateData* const data,
                             const uint32_t totalFrames, const float rate) {
    // A null description array is reported like a bad track count.
    if (nrTracks < 1 || nrTracks > MAX_TRACKS || data == nullptr) {
        return ERROR_NR_TRACKS;
    }
    for (uint32_t i = 0; i < nrTracks; ++i) {
        if (data[i].nrKeys < 1 || data[i].nrKeys > MAX_KEYS) {
            return ERROR_NR_KEYS;
        }
    }
    // !(rate > 0.0f) also refuses NaN. totalFrames must fit in int32.
    if (totalFrames == 0 || totalFrames > static_cast<uint32_t>(INT32_MAX) ||
        !std::isfinite(rate) || !(rate > 0.0f)) {
        return ERROR_TIMING;
    }
    // Track types first, then each track's frames: the order a build meets them in.
    for (uint32_t i = 0; i < nrTracks; ++i) {
        if (findType(data[i].type) == nullptr) {
            return ERROR_TYPE;
        }
    }
    for (uint32_t i = 0; i < nrTracks; ++i) {
        // A null frame table means frames 0 to nrKeys-1 (see build), which already meets both
        // rules.
        const auto* const f = static_cast<const uint8_t*>(data[i].frames);
        if (f == nullptr) {
            continue;
        }
        uint16_t previous = 0;
        for (uint32_t k = 0; k < data[i].nrKeys; ++k) {
            // Frames are raw little-endian uint16 values, two bytes per key. They must start at 0
            // and rise strictly; for example, 0,5,5 fails at k=2 with ERROR_FRAME_ORDER.
            const uint16_t frame = ZqByteReader::load<uint16_t>(f + 2 * k);
            if (k == 0 && frame != 0) {
                return ERROR_FIRST_FRAME;
            }
            if (k != 0 && frame <= previous) {
                return ERROR_FRAME_ORDER;
            }
            previous = frame;
        }
    }
    return 0;
}

ZqGlKeyFrame* ZqGlKeyFrame::createCommon(const char16_t* const name, const uint32_t nrTracks,
                                         const CreateData* const data, const uint32_t totalFrames,
                                         const float rate, const uint8_t loopMode,
                                         const bool force) {
    // Input is refused before the lock, so a bad description never takes a pool element.
    const uint32_t refused = check(nrTracks, data, totalFrames, rate);
    if (refused != 0) {
        zqp::setLastError(refused);
        return nullptr;
    }
    // Without the pool's lock no element can be taken, and this is reported as ERROR_NO_FREE.
    if (m_pCriticalSection == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    ZqGlKeyFrame* const set = force ? ZqRefList::createForce(name) : ZqRefList::create(name);
    if (set == nullptr) {
        zqp::setLastError(ERROR_NO_FREE);
        return nullptr;
    }
    // A name already in use returns the existing set with its added reference. It is not rebuilt,
    // and the new data is ignored.
    if (set->getRefCountBody() != 1) {
        return set;
    }
    const uint32_t error = set->build(nrTracks, data, totalFrames, rate, loopMode);
    if (error != 0) {
        // A failed build frees any vectors already assigned and gives the element back before the
        // error is set.
        set->releaseBody();
        ZqRefList::release(set);
        zqp::setLastError(error);
        return nullptr;
    }
    return set;
}

uint32_t ZqGlKeyFrame::build(const uint32_t nrTracks, const CreateData* const data,
                             const uint32_t totalFrames, const float rate, const uint8_t loopMode) {
    m_totalFrames = totalFrames;
    m_rate = rate;
    m_loopMode = loopMode;
    m_nrTracks = static_cast<uint8_t>(nrTracks);
    // The division is done in double. For example, 60 frames at rate 30 gives 2000 ms.
    m_totalTime = static_cast<float>(static_cast<double>(totalFrames) / rate * 1000.0);

    size_t nrValues = 0;
    size_t nrFrames = 0;
    for (uint32_t i = 0; i < nrTracks; ++i) {
        const TypeInfo* const info = findType(data[i].type);
        if (info == nullptr) {
            return ERROR_TYPE;
        }
        // These are summed in size_t so that the counts across tracks cannot wrap a 32-bit total.
        nrValues += static_cast<size_t>(data[i].nrKeys) * info->nrValues;
        nrFrames += data[i].nrKeys;
    }
    try {
        m_vTracks.assign(nrTracks, Track{});
        m_vValues.assign(nrValues, 0.0f);
        m_vFrames.assign(nrFrames, 0);
        m_vTimes.assign(2 * nrFrames, 0.0f);
    } catch (const std::bad_alloc&) {
        // Running out of memory throws instead of returning an error code.
        throw ZqError::KEY_FRAME_MEMORY;
    }

    float* values = m_vValues.data();
    uint16_t* frames = m_vFrames.data();
    float* times = m_vTimes.data();
    for (uint32_t i = 0; i < nrTracks; ++i) {
        const CreateData& d = data[i];
        const TypeInfo* const info = findType(d.type);
        Track& track = m_vTracks[i];
        track.type = d.type;
        track.nrValues = info->nrValues;
        track.nrKeys = d.nrKeys;
        track.interpolate = info->interpolate;
        // Each track's pointers start where the previous track's data ended; the cursors advance
        // after the track is filled.
        track.values = values;
        track.frames = frames;
        track.times = times;
        // times holds 2 × nrKeys floats per track: the key times, then the start times.
        track.startTimes = times + d.nrKeys;

        if (d.frames != nullptr) {
            const auto* const f = static_cast<const uint8_t*>(d.frames);
            for (uint32_t k = 0; k < d.nrKeys; ++k) {
                frames[k] = ZqByteReader::load<uint16_t>(f + 2 * k);
            }
        } else {
            for (uint32_t k = 0; k < d.nrKeys; ++k) {
                frames[k] = static_cast<uint16_t>(k);
            }
        }
        for (uint32_t k = 0; k < d.nrKeys; ++k) {
            const float frame = static_cast<float>(frames[k]);
            // Frame 15 at rate 30 gives 500 ms. This half multiplies by the reciprocal; the other
            // half divides.
            times[k] = frame * (1.0f / rate) * 1000.0f;
            times[d.nrKeys + k] = frame / rate * 1000.0f;
        }

        const auto* const v = static_cast<const uint8_t*>(d.values);
        const uint32_t n = static_cast<uint32_t>(d.nrKeys) * info->nrValues;
        switch (d.type) {
        case TYPE_QUAT_PACKED:
            for (uint32_t k = 0; k < d.nrKeys; ++k) {
                // Six bytes in and four floats out per key.
                decodePackedQuat(v + 6 * k, values + 4 * k);
            }
            break;
        case TYPE_XYZ_HALF:
            for (uint32_t j = 0; j < n; ++j) {
                values[j] = decodeHalf(ZqByteReader::load<uint16_t>(v + 2 * j));
            }
            break;
        case TYPE_XYZ_HALF_BASE: {
            const float base[3] = {loadFloat(v), loadFloat(v + 4), loadFloat(v + 8)};
            for (uint32_t j = 0; j < n; ++j) {
                // Three 32-bit base floats take the first 12 bytes. Each half value j adds base
                // component j % 3.
                values[j] = base[j % 3] + decodeHalf(ZqByteReader::load<uint16_t>(v + 12 + 2 * j));
            }
            break;
        }
        default:
            for (uint32_t j = 0; j < n; ++j) {
                // Plain 32-bit floats, four bytes each, in key order.
                values[j] = loadFloat(v + 4 * j);
            }
            break;
        }
        values += n;
        frames += d.nrKeys;
        times += 2 * static_cast<size_t>(d.nrKeys);
    }
    return 0;
}

// clear followed by shrink_to_fit gives the memory back rather than keeping capacity.
void ZqGlKeyFrame::releaseBody() {
    m_vTracks.clear();
    m_vTracks.shrink_to_fit();
    m_vValues.clear();
    m_vValues.shrink_to_fit();
    m_vFrames.clear();
    m_vFrames.shrink_to_fit();
    m_vTimes.clear();
    m_vTimes.shrink_to_fit();
    m_nrTracks = 0;
}

unsigned int ZqGlKeyFrame::release() {
    const ZqLockGuard hold(*m_pCriticalSection);
    // The body is freed only while this is the last reference, before the list gives the element
    // back.
    if (getRefCountBody() == 1) {
        releaseBody();
    }
    return ZqRefList::release(this);
}

// ---------------------------------------------------------------------------------------------
// Interpolation

void ZqGlKeyFrame::interpolateQuatSlerp(const Track& track, Work& work, const uint32_t k,
                                        const float t) {
    // k must be at least 1: the blend runs from key k-1 to key k by t in [0,1].
    const ZqQuat a(track.values + 4 * (k - 1));
    const ZqQuat b(track.values + 4 * k);
    ZqQuat q;
    q.slerp(a, b, t);
    work.values[0] = q.x;
    work.values[1] = q.y;
    work.values[2] = q.z;
    work.values[3] = q.w;
}

void ZqGlKeyFrame::interpolateXyzLerp(const Track& track, Work& work, const uint32_t k,
                                      const float t) {
    const float* const a = track.values + 3 * (k - 1);
    const float* const b = a + 3;
    for (int c = 0; c < 3; ++c) {
        work.values[c] = a[c] + (b[c] - a[c]) * t;
    }
    // A three-value track still fills a fourth output, set to 1.
    work.values[3] = 1.0f;
}

void ZqGlKeyFrame::interpolateXyzwLerp(const Track& track, Work& work, const uint32_t k,
                                       const float t) {
    const float* const a = track.values + 4 * (k - 1);
    const float* const b = a + 4;
    for (int c = 0; c < 4; ++c) {
        work.values[c] = a[c] + (b[c] - a[c]) * t;
    }
}

void ZqGlKeyFrame::interpolateScalarLerp(const Track& track, Work& work, const uint32_t k,
                                         const float t) {
    const float a = track.values[k - 1];
    const float b = track.values[k];
    // This gives the same blend as the other lerps, written as (1-t)a + tb.
    work.values[0] = (1.0f - t) * a + t * b;
}
