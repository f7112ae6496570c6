// The texture's preparation of image files: the mip count a DDS header announces and the image
// shaped to the texture's levels (missing levels filtered, extra ones dropped), for a mip count
// picked by the input's last byte. An image that is taken must be one the device may upload
// as it stands.
#include "zq/gl/ZqGlTextureImage_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr uint32_t MIP_COUNTS[] = {0, 1, 2, 5, 12, zq_texture::MIP_COUNT_DEFAULT};

uint32_t fullChain(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1) {
        ++levels;
    }
    return levels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (zq_texture::fileMipCount(data, size) > zq_texture::MAX_FILE_MIP_COUNT) {
        __builtin_trap();
    }
    const uint32_t mipCount =
        size != 0 ? MIP_COUNTS[data[size - 1] % (sizeof MIP_COUNTS / sizeof MIP_COUNTS[0])] : 0;
    zqp::image::Image image;
    const uint32_t result = zq_texture::prepareImage(data, size, mipCount, image);
    if (result != 0) {
        if (result != zq_texture::ERROR_CREATE && result != zq_texture::ERROR_SIZE) {
            __builtin_trap();
        }
        return 0;
    }
    const zqp::image::Info& info = image.info;
    if (!zq_texture::isPowerOfTwo(info.width) || !zq_texture::isPowerOfTwo(info.height) ||
        info.width > zq_texture::MAX_SIZE || info.height > zq_texture::MAX_SIZE ||
        info.levels == 0 || info.levels > fullChain(info.width, info.height) ||
        (mipCount != 0 && mipCount != zq_texture::MIP_COUNT_DEFAULT && info.levels > mipCount) ||
        image.levels.size() != static_cast<size_t>(info.faces) * info.levels) {
        __builtin_trap();
    }
    for (uint32_t face = 0; face < info.faces; ++face) {
        for (uint32_t mip = 0; mip < info.levels; ++mip) {
            const zqp::image::Level& level = image.level(face, mip);
            if (level.width != std::max(1u, info.width >> mip) ||
                level.height != std::max(1u, info.height >> mip) ||
                level.offset + level.size > image.data.size()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
