// The arena result panel: the rank glyph's columns (first place plain and alternative, the
// places after it, ranks past the strip) and the generated layout 42 carrying the score-list
// elements of four rows (two in battle), the rank badge and the banner over its source cells.
#include "dorvanex/events/arena/common/ArenaResultPanel.h"
#include "dorvanex/dld/CDldFormat.h"
#include "tools/dataset/DataSetHud.h"
#include "tools/dataset/DataSetResultPanel.h"
#include "tools/dld/DldWriter.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ArenaResultPanel, RankGlyphColumns) {
    struct Row {
        int32_t rank;
        bool alternative;
        uint32_t column;
    };
    const Row rows[] = {{0, false, 0}, {0, true, 1},  {1, false, 2}, {2, true, 3},
                        {3, false, 4}, {7, false, 4}, {-1, false, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(arena_panel::rankGlyph(r.rank, r.alternative), r.column)
            << r.rank << " " << r.alternative;
    }
}

TEST(ArenaResultPanel, LayoutCarriesEveryRowElement) {
    dldw::Layout layout;
    layout.textures = 2;
    layout.cells.assign(59, dldw::Cell{0, 0, 0, 16, 16});
    layout.layers.assign(32, dldw::Layer{});
    zqds::addArenaResultPanel(layout);
    ASSERT_GE(layout.cells.size(), zqds::PANEL_MIN_CELLS);
    const auto ids = [&layout](const uint32_t layer) {
        std::set<uint32_t> out;
        for (const dldw::Track& t : layout.layers.at(layer).tracks) {
            out.insert(t.index);
        }
        return out;
    };
    for (const uint32_t layer : {14u, 19u, 23u}) {
        const std::set<uint32_t> single = ids(layer);
        for (uint32_t id = 4; id <= 47; ++id) {
            EXPECT_EQ(single.count(id), id >= 28 && id <= 31 ? 0u : 1u) << layer << " " << id;
        }
        // Battle: rows 0 and 1 only.
        const std::set<uint32_t> battle = ids(layer + 1);
        EXPECT_EQ(battle.count(5), 1u);
        EXPECT_EQ(battle.count(6), 0u);
        EXPECT_EQ(battle.count(21), 0u);
    }
    EXPECT_EQ(ids(31), std::set<uint32_t>{arena_panel::RANK_BADGE});
    for (const uint32_t source : {zqds::PANEL_ROW_CELL, zqds::PANEL_HEADS_CELL,
                                  zqds::PANEL_TOTAL_CELL, zqds::PANEL_LABELS_CELL}) {
        EXPECT_EQ(layout.cells.at(source).texture, 1u) << source;
    }
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_TRUE(dldw::build(layout, image, &error)) << error;
}

} // namespace
