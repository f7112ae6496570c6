// Test hook of ZqGlTexture: image textures made while keeping is on check their file's header,
// take their size and format from it and keep the file; they decode, filter their mip chain and
// upload only when something first needs the device texture (a shader or draw binding it, a
// lock, the level count). A headless run that draws a few frames then pays only for the
// textures those frames show. For tests only; the game never sets it, and its textures are
// made in full as they are loaded.
#pragma once

namespace zqgl::test {

void setKeepImagesUndecoded(bool keep);
bool keepImagesUndecoded();

} // namespace zqgl::test
