// CArenaLayoutSlots: the arena events' heads-up slots over the resident layouts. A slot is one
// element of an element list showing one layer of a layout: switched to a layer and played,
// hidden, moved or raised; a slot's element callback (the event's own) draws what the event
// shows in its cells. A layout the bank lacks leaves its slot empty, and an empty or hidden
// slot counts as ended, so a bout never waits on art that is not there. The events keep their
// slot tables and callbacks; this class keeps the elements. Main thread only.
//
// Also the small cell helpers the events' callbacks share.
#pragma once

#include "zq/zq.h"

#include <cstdint>

class CDldElement;
class CDldElementList;
class CDldFile;
class CDldLayer;
struct CDldCellInfo;

class CArenaLayoutSlots {
public:
    // The most slots an event keeps (weight lifting's 40).
    static constexpr uint32_t MAX_SLOTS = 40;
    using Callback = void (*)(const CDldCellInfo&, void*);

    // A slot's layout row of the resident bank, first layer and draw priority.
    struct SlotRow {
        uint32_t layout;
        int32_t layer;
        uint32_t priority;
    };

    CArenaLayoutSlots() = default;
    ~CArenaLayoutSlots();
    CArenaLayoutSlots(const CArenaLayoutSlots&) = delete;
    CArenaLayoutSlots& operator=(const CArenaLayoutSlots&) = delete;

    // The element list for `count` slots (at most MAX_SLOTS); true when it is there already.
    bool createList(uint32_t count);
    // Makes slot s at its row's first layer, updated but not drawn, with the callback (null:
    // the layer draws as it is). A missing layout, a slot already made or no list: nothing.
    void addSlot(uint32_t s, const SlotRow& row, Callback callback, void* user);
    void release();
    // dt milliseconds.
    void update(float dt);
    void draw();

    // Switches the slot to the layer and plays it (mode 0 loops, 1 stops at the end, 2 hides
    // at the end), drawn. A slot out of range or a negative layer is ignored.
    void playLayer(uint32_t slot, int32_t layer, uint32_t mode);
    void hideLayer(uint32_t slot);
    // True when the slot's layer has ended, or the slot shows nothing.
    bool isLayerEnd(uint32_t slot) const;
    // True while the slot is shown (played and not hidden).
    bool isLayerPlaying(uint32_t slot) const;
    void setPriority(uint32_t slot, uint32_t priority);
    void setPosition(uint32_t slot, float x, float y);
    // The slot shows calls for both players: one copy in each half of a split screen
    // (CDldLayer::setPerHalf).
    void setPerHalf(uint32_t slot, bool perHalf);
    // Where setPosition last put the slot (screen pixels); (0, 0) for an empty slot.
    ZqVector2 getPosition(uint32_t slot) const;
    // The layer the slot shows, -1 when it is hidden.
    int32_t getShownLayer(uint32_t slot) const;

protected:
    // The layer the slot was last switched to, shown or not; -1 out of range.
    int32_t getSlotLayer(uint32_t slot) const;
    // The slot's layout, null when it is empty.
    const CDldFile* getSlotFile(uint32_t slot) const;
    // The slot's layer player, for what the table's calls do not cover (speed, filter,
    // turning, visiting cells); null when the slot is empty.
    CDldLayer* getSlotPlayer(uint32_t slot);

private:
    struct Slot {
        CDldElement* element = nullptr;
        CDldFile* file = nullptr;
        int32_t layer = -1;
        bool shown = false;
    };

    CDldElementList* m_pList = nullptr;
    uint32_t m_count = 0;
    Slot m_slots[MAX_SLOTS];
};

namespace arena_cells {

// True when the layout player handed the cell a matrix and draw information.
bool isDrawable(const CDldCellInfo& info);
// Draws the cell as the layout has it; nothing without a file or when not drawable.
void drawAsIs(const CDldFile* file, const CDldCellInfo& info);
// The matrix moved by dx pixels along its x axis.
ZqMatrix shiftedX(const ZqMatrix& m, float dx);
// Draws piece `piece` of `pieces` side by side of cell `cell` at the element's place.
void drawPiece(const CDldFile* file, const CDldCellInfo& info, uint32_t cell, uint32_t piece,
               uint32_t pieces);

} // namespace arena_cells
