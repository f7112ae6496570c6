// The data set's boxing part: the clips every character plays for the boxer's actions are long
// enough for the hit windows and cue points the bout reads, the walks end, and the ring's cells
// and layers are in the event panel layout.
#include "tools/dataset/DataSetBoxing.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tools/dataset/ClipTable.h"
#include "tools/dld/DldWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(DataSetBoxing, ClipsCoverTheHitWindowsAndCuesForEveryCharacter) {
    struct Row {
        int32_t action;
        uint32_t minFrames;
        bool looped;
    };
    // Right punch (hit 29..35, cue 26), left (19..25), uppercut (41..47, cue 44), the hits
    // (cues 6, 6, 10), the fall (sound at 30 and 31), the walks played once.
    const Row rows[] = {{59, 30, true},  {60, 36, false}, {61, 26, false}, {62, 48, false},
                        {64, 1, true},   {66, 7, false},  {67, 7, false},  {68, 11, false},
                        {69, 32, false}, {70, 1, false},  {71, 30, false}, {72, 30, false}};
    for (const Row& r : rows) {
        const zqds::ClipRow* const clip = zqds::findClip(r.action);
        ASSERT_NE(clip, nullptr) << r.action;
        EXPECT_GE(clip->frames, r.minFrames) << r.action;
        EXPECT_EQ(clip->looped, r.looped) << r.action;
        for (int32_t c = 0; c < 10; ++c) {
            const int32_t row = getActionAnimation(c, r.action);
            ASSERT_GE(row, 0) << r.action << " character " << c;
            EXPECT_EQ(zqds::findActionOfAnimationRow(static_cast<uint32_t>(row)), r.action)
                << r.action << " character " << c;
        }
    }
}

TEST(DataSetBoxing, RingCellsAndLayersJoinThePanelLayout) {
    // The panel layout's shape before the ring joins it.
    dldw::Layout layout;
    layout.textures = 3;
    layout.cells.resize(226, dldw::Cell{0, 0, 0, 1, 1});
    layout.layers.resize(89, dldw::Layer{});
    for (dldw::Layer& l : layout.layers) {
        l.frames = 1;
    }
    layout.layers[10].frames = 30;
    zqds::addBoxingPanel(layout, 1);
    EXPECT_GE(layout.cells.size(), zqds::BOXING_PANEL_CELLS);
    for (const uint32_t layer : zqds::BOXING_PANEL_LAYERS) {
        EXPECT_FALSE(layout.layers.at(layer).tracks.empty()) << layer;
    }
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(dldw::build(layout, image, &error)) << error;
}

} // namespace
