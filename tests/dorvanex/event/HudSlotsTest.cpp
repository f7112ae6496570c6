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
    explicit Slots(const SlotQueries queries) : slots(queries) {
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

TEST(HudSlots, EmptySlotsCountAsEndedUnderEitherRule) {
    for (const SlotQueries rule : {SlotQueries::LAYER, SlotQueries::CALLS}) {
        SCOPED_TRACE(rule == SlotQueries::LAYER ? "layer" : "calls");
        Slots s(rule);
        for (const uint32_t empty : {1u, 3u, 40u}) {
            s.slots.play(empty, 1, SlotEnd::LOOP);
            EXPECT_TRUE(s.slots.isEnded(empty)) << empty;
            EXPECT_EQ(s.slots.getPlayer(empty), nullptr);
            s.slots.move(empty, 5.0f, 5.0f);
            EXPECT_EQ(s.slots.getPosition(empty).x, 0.0f);
        }
        // Only the calls rule remembers that a slot in the list was played without art.
        EXPECT_EQ(s.slots.isShown(1), rule == SlotQueries::CALLS);
        EXPECT_EQ(s.slots.getShownLayer(1), rule == SlotQueries::CALLS ? 1 : -1);
        EXPECT_FALSE(s.slots.isShown(40));
        EXPECT_FALSE(s.slots.hasLayer(1, 0));
        EXPECT_TRUE(s.slots.hasLayer(0, 1));
        EXPECT_FALSE(s.slots.hasLayer(0, 2));
    }
}

TEST(HudSlots, HiddenSlotEndsByItsRuleAndStopReturnsToIdle) {
    struct Case {
        SlotQueries rule;
        bool stop;
        bool endedWhileHidden;
    };
    // A looping layer never ends: hidden, the layer rule reads it playing on, the calls rule
    // reads it ended; stopped (idle), only the calls rule reads it ended.
    for (const Case c :
         {Case{SlotQueries::LAYER, false, false}, Case{SlotQueries::CALLS, false, true},
          Case{SlotQueries::LAYER, true, false}, Case{SlotQueries::CALLS, true, true}}) {
        Slots s(c.rule);
        s.slots.play(0, 1, SlotEnd::LOOP);
        s.slots.update(1000.0f);
        EXPECT_FALSE(s.slots.isEnded(0));
        EXPECT_TRUE(s.slots.isShown(0));
        if (c.stop) {
            s.slots.stop(0);
            EXPECT_EQ(s.slots.getPlayer(0)->getState(), CDldLayer::STATE_IDLE);
        } else {
            s.slots.hide(0);
            EXPECT_EQ(s.slots.getPlayer(0)->getState(), CDldLayer::STATE_PLAYING);
        }
        EXPECT_FALSE(s.slots.isShown(0));
        EXPECT_EQ(s.slots.getShownLayer(0), -1);
        EXPECT_EQ(s.slots.getLayer(0), 1);
        EXPECT_EQ(s.slots.isEnded(0), c.endedWhileHidden);
    }
}

TEST(HudSlots, EndModesAndReplayOfTheCurrentLayer) {
    Slots s(SlotQueries::LAYER);
    // Ten frames at 60 a second: over by 200 ms when played once.
    s.slots.play(0, 1, SlotEnd::STOP);
    s.slots.update(200.0f);
    EXPECT_TRUE(s.slots.isEnded(0));
    EXPECT_EQ(s.slots.getPlayer(0)->getIndex(), 1u);
    // A negative layer plays the one the slot has from its start.
    s.slots.play(0, -1, SlotEnd::HIDE);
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
    Slots s(SlotQueries::LAYER);
    CDldFrame* const frame = s.slots.getFrame(2);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(s.slots.getPlayer(2), nullptr);
    EXPECT_FALSE(frame->isShown());
    s.slots.play(2, -1, SlotEnd::LOOP);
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
    Slots s(SlotQueries::CALLS);
    s.slots.play(0, 1, SlotEnd::LOOP);
    s.slots.release();
    s.slots.release();
    EXPECT_FALSE(s.slots.hasList());
    EXPECT_TRUE(s.slots.isEnded(0));
    EXPECT_FALSE(s.slots.isShown(0));
    EXPECT_EQ(s.slots.getFile(0), nullptr);
    s.slots.update(16.0f);
    s.slots.draw();
    // Made again after a release, the list starts with empty slots.
    EXPECT_TRUE(s.slots.createList(2));
    EXPECT_TRUE(s.slots.isEnded(0));
}
