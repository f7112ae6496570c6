// Filling a texture that is written once (an image file's levels) straight from memory: one
// upload a level, without the staging copy a lock hands out. Kept beside the device interface
// so that the interface, which every graphics class sees, stays as it is.
#pragma once

#include "zq/platform/gpu/gpu.h"

#include <cstdint>

namespace zqp::gpu {

// Replaces a whole level of a texture made by this device, rows `pitch` bytes apart.
// InvalidCall for a level out of range or locked, a depth texture, null bits, or a pitch
// shorter than a row (for a block format, other than a row of blocks).
Result writeTextureLevel(Texture& texture, uint32_t level, const void* bits, uint32_t pitch);

} // namespace zqp::gpu
