// The heads-up slots on their own: what empty, hidden, stopped and cell slots answer under each
// query rule, layers switched and replayed, and release twice. The events' replays cover the
// slots with their art present; these cover what only missing art or a rule's edge shows.
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/CHudSlots.h"
#include "tests/dorvanex/dld/DldLayouts.h"

#include <gtest/gtest.h>

using namespace dldtest;

namespace {

// Two layers of `frames` frames at 60 per second, one cell.
CDldFile* makeLayout(const uint32_t frames) {
    dldw::Layout l;
    l.textures = 1;
    l.cells = {{0, 0, 0, 4, 4}};
    for (uint32_t i = 0; i < 2; ++i) {
        dldw::Layer layer = dldtest::layer(0, 0, 60, frames);
        layer.tracks = {cellTrack(0, 0, 0x7FFF)};
        l.layers.push_back(layer);
    }
    const std::vector<uint8_t> image = build(l);
    return CDldFile::create(image.data(), image.size());
}

// Slot 0 a layer of the layout, slot 1 without a layout, slot 2 one cell; a list of 4 (slot 3
// never made).
struct Slots {
    Slots() {
        file = makeLayout(10);
        EXPECT_TRUE(slots.createList(4));
        slots.add(0, file, 0, 1);
        slots.add(1, nullptr, 0, 1);
        slots.addCell(2, file, 0, 1);
    }
    ~Slots() {
        slots.release();
        dldRelease(file);
    }
    CHudSlots slots;
    CDldFile* file = nullptr;
};

} // namespace

TEST(HudSlots, EmptySlotsCountAsEndedByEitherQuery) {
    Slots s;
    for (const uint32_t empty : {1u, 3u, 40u}) {
        s.slots.play(empty, 1, SlotEnd::LOOP);
        EXPECT_TRUE(s.slots.isEnded(empty)) << empty;
        EXPECT_TRUE(s.slots.isHiddenOrEnded(empty)) << empty;
        EXPECT_EQ(s.slots.getPlayer(empty), nullptr);
        s.slots.move(empty, 5.0f, 5.0f);
        EXPECT_EQ(s.slots.getPosition(empty).x, 0.0f);
    }
    // Only the calls' reading remembers that a slot in the list was played without art.
    EXPECT_FALSE(s.slots.isShown(1));
    EXPECT_EQ(s.slots.getShownLayer(1), -1);
    EXPECT_TRUE(s.slots.isPlayedAndNotHidden(1));
    EXPECT_EQ(s.slots.getPlayedLayer(1), 1);
    EXPECT_FALSE(s.slots.isShown(40));
    EXPECT_FALSE(s.slots.isPlayedAndNotHidden(40));
    EXPECT_FALSE(s.slots.hasLayer(1, 0));
    EXPECT_TRUE(s.slots.hasLayer(0, 1));
    EXPECT_FALSE(s.slots.hasLayer(0, 2));
}

TEST(HudSlots, HiddenSlotEndsByTheQueryAskedAndStopReturnsToIdle) {
    // A looping layer never ends: hidden or stopped (idle), isEnded reads it playing on,
    // isHiddenOrEnded reads it ended.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "hidden");
        Slots s;
        s.slots.play(0, 1, SlotEnd::LOOP);
        s.slots.update(1000.0f);
        EXPECT_FALSE(s.slots.isEnded(0));
        EXPECT_FALSE(s.slots.isHiddenOrEnded(0));
        EXPECT_TRUE(s.slots.isShown(0));
        if (stop) {
            s.slots.stop(0);
            EXPECT_EQ(s.slots.getPlayer(0)->getState(), CDldLayer::STATE_IDLE);
        } else {
            s.slots.hide(0);
            EXPECT_EQ(s.slots.getPlayer(0)->getState(), CDldLayer::STATE_PLAYING);
        }
        EXPECT_FALSE(s.slots.isShown(0));
        EXPECT_FALSE(s.slots.isPlayedAndNotHidden(0));
        EXPECT_EQ(s.slots.getShownLayer(0), -1);
        EXPECT_EQ(s.slots.getPlayedLayer(0), -1);
        EXPECT_EQ(s.slots.getLayer(0), 1);
        EXPECT_FALSE(s.slots.isEnded(0));
        EXPECT_TRUE(s.slots.isHiddenOrEnded(0));
    }
}

TEST(HudSlots, EndModesAndReplayOfTheCurrentLayer) {
    Slots s;
    // Ten frames at 60 a second: over by 200 ms when played once.
    s.slots.play(0, 1, SlotEnd::STOP);
    s.slots.update(200.0f);
    EXPECT_TRUE(s.slots.isEnded(0));
    EXPECT_EQ(s.slots.getPlayer(0)->getIndex(), 1u);
    // KEEP_LAYER plays the one the slot has from its start.
    s.slots.play(0, CHudSlots::KEEP_LAYER, SlotEnd::HIDE);
    EXPECT_FALSE(s.slots.isEnded(0));
    EXPECT_EQ(s.slots.getLayer(0), 1);
    s.slots.update(200.0f);
    EXPECT_TRUE(s.slots.isEnded(0));
    s.slots.play(0, 0, SlotEnd::LOOP);
    s.slots.update(1000.0f);
    EXPECT_FALSE(s.slots.isEnded(0));
    EXPECT_EQ(s.slots.getShownLayer(0), 0);
}

TEST(HudSlots, CellSlotShowsHidesMovesAndCountsAsEnded) {
    Slots s;
    CDldFrame* const frame = s.slots.getFrame(2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(s.slots.getPlayer(2), nullptr);
    EXPECT_FALSE(frame->isShown());
    s.slots.play(2, CHudSlots::KEEP_LAYER, SlotEnd::LOOP);
    EXPECT_TRUE(frame->isShown());
    EXPECT_TRUE(s.slots.isShown(2));
    EXPECT_TRUE(s.slots.isEnded(2));
    s.slots.move(2, 12.0f, 34.0f);
    EXPECT_EQ(s.slots.getPosition(2).x, 12.0f);
    EXPECT_EQ(s.slots.getPosition(2).y, 34.0f);
    s.slots.stop(2);
    EXPECT_FALSE(frame->isShown());
    EXPECT_FALSE(s.slots.isShown(2));
}

TEST(HudSlots, ReleaseTwiceLeavesEveryQueryAtRest) {
    Slots s;
    s.slots.play(0, 1, SlotEnd::LOOP);
    s.slots.release();
    s.slots.release();
    EXPECT_FALSE(s.slots.hasList());
    EXPECT_TRUE(s.slots.isEnded(0));
    EXPECT_TRUE(s.slots.isHiddenOrEnded(0));
    EXPECT_FALSE(s.slots.isShown(0));
    EXPECT_FALSE(s.slots.isPlayedAndNotHidden(0));
    EXPECT_EQ(s.slots.getFile(0), nullptr);
    s.slots.update(16.0f);
    s.slots.draw();
    // Made again after a release, the list starts with empty slots.
    EXPECT_TRUE(s.slots.createList(2));
    EXPECT_TRUE(s.slots.isEnded(0));
}
