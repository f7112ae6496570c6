// The effect-archive writer: packs an effect's images and its particle description into one
// archive in the layout of dorvanex/scene/CEffectArchiveFormat.h. The description is zqpm text
// (tools/particle/ZqPmWriter.h) with one "pmd" statement and at most one "pmt"; the list's
// texture names become the images' names (a text without "pmt" gets a list of every image with
// one whole-texture frame each), and the description names the list member. Used by the zqeff
// program, the data-set builder and the tests. Not a reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqeff {

struct Image {
    // Ends ".png"; unique in the archive.
    std::string name;
    std::vector<uint8_t> png;
};

// The archive image; false with a reason when the text does not parse, the images break the
// format's limits, or a name is not unique. stem names the list and description members
// ("<stem>.pmtb", "<stem>.pmdb").
bool build(const std::vector<Image>& images, const std::string& description,
           const std::string& stem, std::vector<uint8_t>& archive, std::string& error);

} // namespace zqeff
