// DataSetBuilder: writes the game's data set from the resource manifest: every archive under
// "Arc/" with its members in manifest order, made by the format writers (small textures,
// layouts with the layers and cells the game addresses, models, the athletes (bodies, kits,
// faces, accessories and clips), animations, sounds, the sound
// list, the font), and the loose files (the credit texture, the background-music tracks, the
// attract demo's recorded input of each event). Kinds without a writer get a marked placeholder
// that their loaders refuse. The output is the same bytes on every run. Used by the zqdataset
// program and the tests.
#pragma once

#include "tools/arc/ZqArcWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zqds {

// Placeholder members start with these bytes, then the member's name in UTF-8.
constexpr char PLACEHOLDER_MAGIC[] = "ZQ-PLACEHOLDER\n";

struct Inputs {
    // The TrueType font stored for the manifest's font row.
    std::vector<uint8_t> font;
};

struct LooseFile {
    std::string path; // relative to the data folder, '/' separated
    std::vector<uint8_t> data;
};

// An RGBA image as a PNG file (stored deflate blocks; every decoder reads them).
std::vector<uint8_t> makePng(uint32_t width, uint32_t height, uint32_t seed);

// Rows of a filter byte 0 and RGBA bytes as a PNG file.
std::vector<uint8_t> encodeRgbaPng(uint32_t width, uint32_t height,
                                   const std::vector<uint8_t>& raw);

// The makers that answer for a row: the topic makers that claim it, else its kind's maker.
// Exactly one for every row of the manifest (the builder refuses a row two makers claim);
// empty past the table.
std::vector<std::string> rowMakerNames(uint32_t row);

// True when the builder makes the row's member by its generic fallback: a model as one
// triangle, a texture as a tinted checker. An event whose
// scene loads such a row shows nothing a player can read there.
bool isGenericMember(uint32_t row);

// The members of an archive in manifest order; false with a reason past the table or when a
// writer refuses.
bool buildArchiveEntries(uint32_t archive, const Inputs& inputs, std::vector<ZqArcEntry>& out,
                         std::string& error);
// The face file of every face row, named by the row's file name (fuzz seeds).
bool buildFaceFiles(std::vector<LooseFile>& out, std::string& error);
// The effect archives of every effect-set row, each named "<row>.eff".
bool buildEffectArchives(std::vector<LooseFile>& out, std::string& error);
// The loose files of the data set.
bool buildLooseFiles(std::vector<LooseFile>& out, std::string& error);
// Writes one archive as "Arc/<name>" under dataDir (UTF-8 path).
bool writeArchive(const std::string& dataDir, uint32_t archive, const Inputs& inputs,
                  std::string& error);
// Writes everything under dataDir (UTF-8 path); files whose bytes are unchanged are left
// untouched so their times stay.
bool writeDataSet(const std::string& dataDir, const Inputs& inputs, std::string& error);

} // namespace zqds
