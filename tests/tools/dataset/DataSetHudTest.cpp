// The event panel layout's intro layers: each shows its event's title whole on the 1024 x 768
// screen on every frame, since the events loop these layers (some through the whole play); the
// layer the 100 m and the hurdles share holds each race's title anchor instead, where that race
// draws its own title.
#include "tools/dataset/DataSetHud.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/events/track/common/CTrackLayout.h"
#include "dorvanex/scene/ManifestRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t TITLE_FIRST_CELL = CTrackLayout::FIRST_TITLE_CELL;
constexpr uint32_t NR_TITLES = 10;
constexpr uint32_t ANCHOR_FIRST_CELL = CTrackLayout::FIRST_TITLE_ANCHOR;
constexpr uint32_t NR_ANCHORS = 2;

// A title cell shown on one frame: its screen box.
struct Shown {
    uint32_t cell;
    float x, y, w, h;
};

// Titles, and the races' anchors as the titles they stand for (title cell = the event's).
void collectTitles(const CDldCellInfo& info, void* const user) {
    uint32_t title = info.cell;
    if (info.cell >= ANCHOR_FIRST_CELL && info.cell < ANCHOR_FIRST_CELL + NR_ANCHORS) {
        title = TITLE_FIRST_CELL + info.cell - ANCHOR_FIRST_CELL;
    } else if (info.cell < TITLE_FIRST_CELL || info.cell >= TITLE_FIRST_CELL + NR_TITLES) {
        return;
    }
    const CDldCell cell = info.tables->getCell(title);
    const ZqMatrix& m = *info.matrix;
    const float scaleX = std::sqrt(m._11 * m._11 + m._12 * m._12);
    const float scaleY = std::sqrt(m._21 * m._21 + m._22 * m._22);
    static_cast<std::vector<Shown>*>(user)->push_back(
        {title, m._41, m._42, cell.width * scaleX, cell.height * scaleY});
}

TEST(DataSetHud, IntroTitlesStayWholeOnTheScreenOnEveryFrame) {
    const std::vector<uint8_t> bytes = zqds::makeHudMember(manifest_row::HUD_LAYOUT);
    CDldFile* file = CDldFile::create(bytes.data(), bytes.size());
    ASSERT_NE(file, nullptr);
    // {intro layer, its titles}: single mode, then battle mode; 61 is the sprints' shared one.
    // The battle intros of the javelin, weight lifting and the pole vault, whose halves stand
    // side by side, and the duels' split intros (boxing, table tennis, fencing) in either mode
    // draw their title once in each player's half; the long jump's battle left of its upper
    // jumper.
    struct Intro {
        uint32_t index;
        std::vector<uint32_t> titles;
        bool halves = false;
        // The title's middle across the screen when it is not per half.
        float centre = 512.0f;
    };
    const Intro intros[] = {
        {61, {0, 1}},       {63, {2}}, {62, {3}},          {10, {4, 4}, true},
        {65, {5}},          {66, {6}}, {64, {7}},          {56, {8, 8}, true},
        {12, {9, 9}, true}, {80, {0}}, {81, {1}},          {83, {2}, false, 200.0f},
        {82, {3, 3}, true}, {85, {5}}, {86, {6, 6}, true}, {84, {7, 7}, true}};
    for (const auto& [index, titles, halves, middle] : intros) {
        SCOPED_TRACE(index);
        CDldLayer* layer = dldCreate<CDldLayer>();
        layer->setFile(file, index);
        layer->play(CDldLayer::END_LOOP);
        const uint32_t frames = file->getTables().getLayer(index).frameCount;
        for (uint32_t f = 0; f < frames; ++f) {
            std::vector<Shown> shown;
            layer->setFrame(static_cast<int32_t>(f), 0.0f);
            layer->visitCells(collectTitles, &shown);
            std::vector<uint32_t> cells;
            for (const Shown& s : shown) {
                cells.push_back(s.cell - TITLE_FIRST_CELL);
            }
            std::sort(cells.begin(), cells.end());
            ASSERT_EQ(cells, titles) << "frame " << f;
            if (halves) {
                EXPECT_NE(shown[0].x + shown[0].w / 2.0f < 512.0f,
                          shown[1].x + shown[1].w / 2.0f < 512.0f)
                    << "frame " << f << ": both titles in one half";
            }
            for (const Shown& s : shown) {
                EXPECT_GE(s.x, 0.0f) << "frame " << f;
                EXPECT_GE(s.y, 0.0f) << "frame " << f;
                EXPECT_LE(s.x + s.w, 1024.0f) << "frame " << f;
                EXPECT_LE(s.y + s.h, 768.0f) << "frame " << f;
                // Centred across the screen (or, one in each, across its half), within a pixel
                // of rounding.
                const float centre = s.x + s.w / 2.0f;
                const float across = !halves ? middle : (centre < 512.0f ? 256.0f : 768.0f);
                EXPECT_NEAR(centre, across, 1.0f) << "frame " << f;
            }
        }
        dldRelease(layer);
    }
    dldRelease(file);
}

} // namespace
