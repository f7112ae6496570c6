// The data set's makers: every manifest row is answered for by exactly one maker (two makers
// claiming one row would leave the member to whichever the builder asked first), and the rows
// the game names go to the maker that draws them.
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        out += out.empty() ? n : ", " + n;
    }
    return out;
}

TEST(DataSetMakers, EveryRowHasExactlyOneMaker) {
    for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
        const std::vector<std::string> makers = zqds::rowMakerNames(row);
        EXPECT_EQ(makers.size(), 1u) << "row " << row << ": " << joined(makers);
    }
    EXPECT_TRUE(zqds::rowMakerNames(NR_RESOURCES).empty());
}

TEST(DataSetMakers, NamedRowsGoToTheirMakers) {
    const struct {
        uint32_t row;
        const char* maker;
    } cases[] = {
        {manifest_row::STADIUM, "stage models"},
        {manifest_row::art::stadium::TEX_GRASS, "stage textures"},
        {manifest_row::art::pingpang_hall::STADIUM, "table tennis stage"},
        {manifest_row::art::vault_hall::PANEL_LAYOUT, "pole vault"},
        {manifest_row::hurdles::HURDLE_MODEL, "hurdles"},
        {manifest_row::art::COLOUR_TRACK_TEXTURE, "colour track"},
        {manifest_row::HUD_LAYOUT, "heads-up"},
        {manifest_row::FONT, "font"},
        {manifest_row::SOUND_LIST, "sound list"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joined(zqds::rowMakerNames(c.row)), c.maker) << "row " << c.row;
    }
}

} // namespace
