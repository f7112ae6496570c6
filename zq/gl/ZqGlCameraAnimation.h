// ZqGlCameraAnimation: a camera path: six fixed key-frame tracks giving the camera's rotation,
// position, vertical field of view, near and far distance and aspect ratio over time, read from
// the animation container with one camera chunk (ZqGlCameraAnimationFormat.h). A named,
// reference-counted pool element; reload swaps its key-frame set in place.
// Not for: evaluation (ZqGlCameraAnimationPlayer). Depends on ZqGlKeyFrame, ZqRefResource, ZqFile.
#pragma once

#include "zq/gl/ZqGlKeyFrameResource.h"

#include <cstdint>

struct ZqGlCameraAnimationTraits;

// Pool, create, reload, release and the key-frame set are ZqGlKeyFrameResource's: containers
// of 10 to 65535 bytes (files of at most 0x10000); a name in use gives that path with one more
// reference (the data is not read); reload sets no error for a null argument or an object that
// is not live.
class ZqGlCameraAnimation
    : public ZqGlKeyFrameResource<ZqGlCameraAnimation, ZqGlCameraAnimationTraits> {
public:
    // Last-error codes.
    static constexpr uint32_t ERROR_NO_FREE = 0x20003600;
    static constexpr uint32_t ERROR_READ = 0x20003601;
    static constexpr uint32_t ERROR_NULL = 0x20003602;
    static constexpr uint32_t ERROR_SIZE = 0x20003603;
    static constexpr uint32_t ERROR_MAGIC = 0x20003605;
    static constexpr uint32_t ERROR_NR_CHUNKS = 0x20003606;
    static constexpr uint32_t ERROR_CHUNK_OFFSET = 0x20003607;
    static constexpr uint32_t ERROR_CHUNK_TYPE = 0x20003608;
    static constexpr uint32_t ERROR_NO_CHUNK = 0x20003609;
    static constexpr uint32_t ERROR_TRACK_OFFSET = 0x2000360A;
    static constexpr uint32_t ERROR_TRACK_TYPE = 0x2000360B;
    static constexpr uint32_t ERROR_TRACK_NUMBER = 0x2000360C;
    static constexpr uint32_t ERROR_FRAMES = 0x2000360D;
    static constexpr uint32_t ERROR_VALUES = 0x2000360E;
    static constexpr uint32_t POOL_SIZE = 64;

    // True when create would build a path from the container at the file's rate: every check
    // of a load, without the pools (the animation writer refuses what this refuses). error,
    // when given, receives the last error such a create would set, or 0.
    static bool isLoadable(const void* data, uint32_t size, uint32_t* error = nullptr);

private:
    friend class ZqFixList<ZqGlCameraAnimation>;
    friend class ZqRefList<ZqGlCameraAnimation>;
    friend class ZqRefResource<ZqGlCameraAnimation, ZqGlCameraAnimationTraits>;
    friend class ZqGlKeyFrameResource<ZqGlCameraAnimation, ZqGlCameraAnimationTraits>;
    friend struct ZqGlCameraAnimationTraits;

    // What the checks of a container give: the tracks for the key-frame set.
    struct Content;

    ZqGlCameraAnimation() = default;
    ~ZqGlCameraAnimation() override = default;

    // Checks a container and reads it into out; 0 or the error code.
    static uint32_t readContent(const uint8_t* data, uint32_t size, float rate, Content& out);
    // 0 or the error code.
    uint32_t parse(const uint8_t* data, uint32_t size, float rate, bool force);
    void releaseBody();
};
