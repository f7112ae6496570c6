// Test hook of ZqGlTexture: image textures made while keeping is on check their file's header,
// take their size and format from it and keep the file; they decode, filter their mip chain and
// upload only when something first needs the device texture (a shader or draw binding it, a
// lock, the level count). A headless run that draws a few frames then pays only for the
// textures those frames show. For tests only; the game never sets it, and its textures are
// made in full as they are loaded.
//
// While decoded images are kept as well, a kept image's first use decodes it once for the life of
// the process: later textures kept from the same bytes (another run's) take a copy of that image
// instead of decoding again, up to a limit of memory.
#pragma once

#include <cstddef>

namespace zqgl::test {

void setKeepImagesUndecoded(bool keep);
bool keepImagesUndecoded();
void setKeepDecodedImages(bool keep);
// The images kept decoded.
size_t keptDecodedImages();

} // namespace zqgl::test
