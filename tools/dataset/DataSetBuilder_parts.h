// The data-set builder's parts, one source file per topic: archives and the manifest walk
// (DataSetBuilder.cpp), textures and text (_textures), models, figures and effect sets
// (_models), the humanoid (_figure, _faces, _accessories, DataSetFigure), animations and cameras
// (_animations), layouts (_layouts), sounds (_sounds) and the loose files (_loose). Private to
// tools/dataset.
#pragma once

#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder.h"
#include "tools/dataset/DataSetLongJump.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zqds::part {

// Textures most rows get: square, this many texels a side.
constexpr uint32_t SMALL_TEXTURE = 16;
// The countdown's digit sheet (a texture row) and its cells, shared by the layout that rolls
// the digits and the texture that holds them: ten digits, five a row, each DIGIT_W x DIGIT_H.
constexpr uint32_t DIGIT_SHEET_ROW = manifest_row::COUNTDOWN_DIGITS;
constexpr uint16_t DIGIT_W = 12;
constexpr uint16_t DIGIT_H = 16;
constexpr uint32_t DIGIT_SHEET_W = 64;
constexpr uint32_t DIGIT_SHEET_H = 32;

// A manifest name in ASCII ('?' for anything else).
std::string narrow(const char16_t* s);
bool endsWith(const std::string& s, const std::string& tail);
// A member of a kind without a writer: PLACEHOLDER_MAGIC and the name.
std::vector<uint8_t> placeholder(const std::string& name);

// Textures and text: the row's texture (its file type from the name's extension).
std::vector<uint8_t> makeTexture(uint32_t row, const std::string& name);
// True for the row makeTexture draws for what it holds (the countdown's digit sheet), not as
// a tinted checker.
bool isDrawnTextureRow(uint32_t row);
// The credit line's texture, a loose file.
std::vector<uint8_t> makeCreditSheet();

// Models (the rows the stage does not shape) and effect archives.
std::vector<uint8_t> makeModel(uint32_t row);
// The humanoid: bodies, fencing bodies and Italy's ponytail (_figure), the kit textures that
// follow them in their archives, faces (_faces) and accessories (_accessories).
bool isFigureModelRow(uint32_t row);
std::vector<uint8_t> makeFigureModel(uint32_t row);
bool isKitTextureRow(uint32_t row);
std::vector<uint8_t> makeKitTexture(uint32_t row);
std::vector<uint8_t> makeFace(uint32_t row);
bool isAccessoryRow(uint32_t row);
std::vector<uint8_t> makeAccessory(uint32_t row);
std::vector<uint8_t> makeEffect(const std::string& name);

// The stages' models and textures; empty for a row the stage does not shape.
std::vector<uint8_t> makeStageModel(uint32_t row);
std::vector<uint8_t> makeStageTexture(uint32_t row);
// The stadium track's lines: the lane lines, the start and finish lines, the 10 m marks and the
// hurdles' marks, as painted-line strips (DataSetPaintedLine.h).
std::vector<StageQuad> makeTrackLines();

// Animations and cameras: an animation row's clip shows its action's pose for as long as its
// action's row of the clip table says (ClipTable.h).
std::vector<uint8_t> makeAnimation(uint32_t row);
std::vector<uint8_t> makeTextureAnimation();

// Layouts.
std::vector<uint8_t> makeLayout(uint32_t row);

// Sounds: a tone (made once per frequency and length), the sound list of every sound-effect
// row, and the background-music tracks as loose files.
std::vector<uint8_t> makeSound(double frequency, double seconds);
std::vector<uint8_t> makeSoundList();
void addBgmTracks(std::vector<LooseFile>& out);

} // namespace zqds::part
