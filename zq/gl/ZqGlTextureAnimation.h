// ZqGlTextureAnimation: texture-coordinate animation of some materials of a model: up to 32
// sub-animations, each bound to a material by its 64-bit name id, and key-frame tracks that each
// drive one of five values (u, v offset, u, v scale, rotation) of one sub-animation. A named,
// reference-counted pool element read from the animation container (ZqGlAnimationFormat.h);
// every create makes a new element and a new key-frame set.
// Not for: evaluation (ZqGlTextureAnimationPlayer). Depends on ZqGlKeyFrame, ZqRefResource, ZqFile.
#pragma once

#include "zq/gl/ZqGlKeyFrameResource.h"

#include <cstdint>
#include <vector>

struct ZqGlTextureAnimationTraits;

// Pool, create, reload, release and the key-frame set are ZqGlKeyFrameResource's: containers
// of 10 to 65535 bytes (files of 20 to 0x10000), the rate given as fps; every create makes a
// new element; a reload whose sub-animation or track count differs from the current one is
// refused (players index their outputs by them).
class ZqGlTextureAnimation
    : public ZqGlKeyFrameResource<ZqGlTextureAnimation, ZqGlTextureAnimationTraits> {
public:
    // Last-error codes.
    static constexpr uint32_t ERROR_NO_FREE = 0x20003400;
    static constexpr uint32_t ERROR_READ = 0x20003401;
    static constexpr uint32_t ERROR_NULL = 0x20003402;
    static constexpr uint32_t ERROR_SIZE = 0x20003403;
    static constexpr uint32_t ERROR_NOT_LIVE = 0x20003404;
    static constexpr uint32_t ERROR_MAGIC = 0x20003405;
    static constexpr uint32_t ERROR_NR_CHUNKS = 0x20003406;
    static constexpr uint32_t ERROR_CHUNK_OFFSET = 0x20003407;
    static constexpr uint32_t ERROR_CHUNK_TYPE = 0x20003408;
    static constexpr uint32_t ERROR_CHUNK_MISSING = 0x20003409;
    static constexpr uint32_t ERROR_NR_SUBS = 0x2000340A;
    static constexpr uint32_t ERROR_NR_TRACKS = 0x2000340B;
    static constexpr uint32_t ERROR_TRACK_OFFSET = 0x2000340C;
    static constexpr uint32_t ERROR_TRACK_KIND = 0x2000340D;
    static constexpr uint32_t ERROR_VALUE_INDEX = 0x2000340E;
    static constexpr uint32_t ERROR_SUB_INDEX = 0x2000340F;
    static constexpr uint32_t ERROR_FRAMES = 0x20003410;
    static constexpr uint32_t ERROR_VALUES = 0x20003411;
    static constexpr uint32_t POOL_SIZE = 1024;
    // The value a track drives.
    enum VALUE : uint8_t {
        VALUE_U_OFFSET = 0,
        VALUE_V_OFFSET,
        VALUE_U_SCALE,
        VALUE_V_SCALE,
        VALUE_ROTATION,
    };
    struct KeyFrameInfo {
        uint8_t subAnimation = 0;
        uint8_t value = 0;
    };

    // True when create would build an animation from the container at the file's rate: every
    // check of a load, without the pools (the animation writer refuses what this refuses).
    // error, when given, receives the last error such a create would set, or 0.
    static bool isLoadable(const void* data, uint32_t size, uint32_t* error = nullptr);

    uint8_t getNrSubTextureAnimations() const {
        return static_cast<uint8_t>(m_vMaterialNameIds.size());
    }
    uint64_t getMaterialNameId(const uint32_t index) const { return m_vMaterialNameIds[index]; }
    const KeyFrameInfo* getKeyFrameInfos() const { return m_vInfos.data(); }

private:
    friend class ZqFixList<ZqGlTextureAnimation>;
    friend class ZqRefList<ZqGlTextureAnimation>;
    friend class ZqRefResource<ZqGlTextureAnimation, ZqGlTextureAnimationTraits>;
    friend class ZqGlKeyFrameResource<ZqGlTextureAnimation, ZqGlTextureAnimationTraits>;
    friend struct ZqGlTextureAnimationTraits;
    friend class ZqGlTextureAnimationPlayer;

    // What the checks of a container give: the material ids, the tracks' targets and the
    // tracks for the key-frame set.
    struct Content;

    ZqGlTextureAnimation() = default;
    ~ZqGlTextureAnimation() override = default;

    // Checks a container and reads it into out; 0 or the error code.
    static uint32_t readContent(const uint8_t* data, uint32_t size, float fps, Content& out);

    // 0 or the error code; everything made is released on failure.
    uint32_t createBody(const uint8_t* data, uint32_t size, float fps);
    void releaseBody();

    std::vector<uint64_t> m_vMaterialNameIds;
    std::vector<KeyFrameInfo> m_vInfos;
};
