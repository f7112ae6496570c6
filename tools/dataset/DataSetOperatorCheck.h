// The data set's files for the operator's checks: the screen check's test picture, the sound
// page's scale and phase samples, and the ROM check's list of every file the builder writes
// (TestMenu/path.lst, written last). Private to tools/dataset.
#pragma once

#include "tools/dataset/DataSetBuilder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zqds::part {

constexpr const char* ROM_LIST_FILE = "TestMenu/path.lst";

// The picture and the ten samples, added to the loose files.
void addOperatorCheckFiles(std::vector<LooseFile>& out);
// The 1024 x 768 test picture as RGBA rows (no filter bytes); the file holds it in the top
// rows of a 1024 x 1024 texture.
std::vector<uint8_t> makeScreenCheckPixels();
// One list line: the path from the data folder ('/' separated, no leading '/'), the size and
// the value of bytes, CRC-32 (crc) or byte sum, least significant hex pair first.
std::string romListLine(const std::string& path, const std::vector<uint8_t>& bytes, bool crc);
// Reads back every file named (relative to root) and writes the list of them; archives (under
// "Arc/") are listed with CRC-32, the rest with the byte sum.
bool writeRomList(const std::filesystem::path& root, const std::vector<std::string>& files,
                  std::string& error);

} // namespace zqds::part
