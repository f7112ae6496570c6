// The animation tool's three text forms (skeletal, camera path, texture animation): a
// description that reads is written, and the matching reader must load the file: the writer
// refuses what the reader refuses.
#include "tools/anim/ZqAnimWriter.h"
#include "zq/gl/ZqGlAnimation.h"
#include "zq/gl/ZqGlCameraAnimation.h"
#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/gl/ZqGlKeyFramePlayer.h"
#include "zq/gl/ZqGlTextureAnimation.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

bool startPools() {
    ZqGlKeyFrame::sysInit();
    ZqGlKeyFramePlayer::sysInit();
    ZqGlAnimation::sysInit();
    ZqGlCameraAnimation::sysInit();
    ZqGlTextureAnimation::sysInit();
    return true;
}

// The writer's image of a description, empty when the writer refuses it.
template <class Description> std::vector<uint8_t> imageOf(const Description& d) {
    try {
        return zq_anim_writer::write(d);
    } catch (const std::invalid_argument&) {
        return {};
    }
}

template <class Resource> void load(const std::vector<uint8_t>& image) {
    if (image.empty()) {
        return;
    }
    Resource* const r =
        Resource::create(u"fuzz", image.data(), static_cast<uint32_t>(image.size()), 0.0f);
    if (r == nullptr) {
        __builtin_trap();
    }
    r->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = startPools();
    (void)started;
    if (size > 16384) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    zq_anim_writer::Animation skeletal;
    if (zq_anim_writer::parseText(text, skeletal, error)) {
        load<ZqGlAnimation>(imageOf(skeletal));
    }
    zq_anim_writer::CameraAnimation camera;
    if (zq_anim_writer::parseCameraText(text, camera, error)) {
        load<ZqGlCameraAnimation>(imageOf(camera));
    }
    zq_anim_writer::TextureAnimation texture;
    if (zq_anim_writer::parseTextureText(text, texture, error)) {
        load<ZqGlTextureAnimation>(imageOf(texture));
    }
    return 0;
}
