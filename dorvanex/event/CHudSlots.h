// CHudSlots: a heads-up's layout elements by slot number. A slot is one element of an element
// list showing one layer (or one cell) of a layout: switched to a layer and played with an end
// mode, hidden, moved, raised, slowed; its cell callback (the event's own) draws what the event
// shows in its cells. A layout that is not there leaves its slot empty: every call on it does
// nothing and it counts as ended, as a layer the layout lacks ends at once, so an event never
// waits on art that is not there. Main thread only.
#pragma once

#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/SlotEnd.h"
#include "zq/zq.h"

#include <cstdint>
#include <vector>

class CDldElement;
class CDldElementList;
class CDldFile;
class CDldFrame;
class CDldLayer;

// One kind of slot each player has, by name: PlayerSlots{PROMPT_1, PROMPT_2}.of(player).
struct PlayerSlots {
    uint32_t first;
    uint32_t second;
    uint32_t of(const uint32_t player) const {
        ZQ_ASSERT(player < 2, "player out of range");
        return player == 0 ? first : second;
    }
    // The player whose slot (layer, cell) this is; any other number is a fault.
    uint32_t playerOf(const uint32_t slot) const {
        ZQ_ASSERT(slot == first || slot == second, "not a player's slot");
        return slot == second ? 1 : 0;
    }
};
// One layer each player has, by name: PlayerLayers{FOUL_1, FOUL_2}.of(player).
using PlayerLayers = PlayerSlots;

class CHudSlots {
public:
    using Callback = CDldCellCallback;

    // A slot's layout row of the resident bank, first layer, draw priority, and the cell
    // callback with its data (null: the layer draws as it is).
    struct Row {
        uint32_t layout;
        int32_t layer;
        uint32_t priority;
        Callback callback = nullptr;
        void* user = nullptr;
    };

    // Play's layer that keeps the layer the slot has.
    static constexpr int32_t KEEP_LAYER = -1;

    CHudSlots() = default;
    ~CHudSlots();
    CHudSlots(const CHudSlots&) = delete;
    CHudSlots& operator=(const CHudSlots&) = delete;

    // The element list with room for `count` slots; true when it is there already.
    bool createList(uint32_t count);
    bool hasList() const { return m_pList != nullptr; }
    // Makes slot s at the row's first layer, not drawn, with the row's callback. A missing
    // layout, a slot already made, a slot beyond the list or no list: nothing, the slot stays
    // empty. A layer the layout lacks plays nothing and ends at once.
    void add(uint32_t s, const Row& row);
    // The same with this callback and data in place of the row's.
    void add(uint32_t s, const Row& row, Callback callback, void* user);
    // The same from a layout the caller holds.
    void add(uint32_t s, CDldFile* file, uint32_t layer, uint32_t priority,
             Callback callback = nullptr, void* user = nullptr);
    // Makes slot s show one cell of the layout, not drawn. It has no layer: it counts as ended,
    // play shows it and hide hides it.
    void addCell(uint32_t s, CDldFile* file, uint32_t cell, uint32_t priority);
    void setCallback(uint32_t s, Callback callback, void* user);

    // Switches the slot to the layer (KEEP_LAYER: the one it has) and plays it, drawn.
    void play(uint32_t s, int32_t layer, SlotEnd end);
    void hide(uint32_t s);
    // Hides the slot and returns its layer to idle: it neither plays on nor ends unseen (and
    // isEnded does not count it as ended) until played again.
    void stop(uint32_t s);

    // Two readings of a slot, each heads-up asking the one it means. By the layer: a hidden
    // slot's layer plays on unseen and ends when it would; an empty slot is never shown. By the
    // calls made: a hidden slot has ended; an empty slot reads as shown once played, at the layer
    // played.
    // True when the slot's layer has ended or the slot is empty.
    bool isEnded(uint32_t s) const;
    // True when the slot is hidden, its layer has ended or the slot is empty.
    bool isHiddenOrEnded(uint32_t s) const;
    // True while the slot is drawn (played and not hidden; never for an empty slot).
    bool isShown(uint32_t s) const;
    // True when the slot was played and not hidden since, whether its layout is there or not.
    bool isPlayedAndNotHidden(uint32_t s) const;
    // True when the slot's layout has the layer (false for an empty slot).
    bool hasLayer(uint32_t s, uint32_t layer) const;
    // The layer the slot was last switched to, shown or not; -1 for a slot never made.
    int32_t getLayer(uint32_t s) const;
    // The layer the slot shows, -1 while it is hidden (or empty).
    int32_t getShownLayer(uint32_t s) const;
    // The layer the slot was last played at, -1 once hidden (empty slots too).
    int32_t getPlayedLayer(uint32_t s) const;

    void move(uint32_t s, float x, float y);
    // Where move last put the slot (screen pixels); (0, 0) for an empty slot.
    ZqVector2 getPosition(uint32_t s) const;
    void setPriority(uint32_t s, uint32_t priority);
    // The layer's play speed (1 normal, 0 held).
    void setSpeed(uint32_t s, float speed);
    // The slot shows calls for both players: one copy in each half of a split screen
    // (CDldLayer::setPerHalf).
    void setPerHalf(uint32_t s, bool perHalf);
    // The slot's layer is made for the halves of a split screen: drawn only while it is split
    // (CDldLayer::setSplitOnly).
    void setSplitOnly(uint32_t s, bool splitOnly);
    // The player whose half of a split screen shows the slot (-1: both).
    void setOwner(uint32_t s, int32_t owner);
    // Runs function over the cells of the slot's current frame without drawing them, so that
    // what its cells place is placed on undrawn frames too.
    void visitCells(uint32_t s, Callback function, void* user) const;

    // The slot's layout, null when it is empty.
    const CDldFile* getFile(uint32_t s) const;
    // The slot's layer player, for what the calls above do not cover (turning, filtering);
    // null when the slot is empty or shows a cell.
    CDldLayer* getPlayer(uint32_t s) const;
    // The cell slot's frame (scaling); null for any other slot.
    CDldFrame* getFrame(uint32_t s) const;

    // dt milliseconds.
    void update(float dt);
    void draw();
    // Releases the list and empties every slot (safe to call twice).
    void release();

private:
    struct Slot {
        CDldElement* element = nullptr;
        CDldFile* file = nullptr;
        int32_t layer = -1;
        bool shown = false;
    };

    Slot* slot(uint32_t s);
    const Slot* slot(uint32_t s) const;
    CDldLayer* layerOf(uint32_t s) const;
    CDldTransform* transformOf(uint32_t s) const;

    CDldElementList* m_pList = nullptr;
    std::vector<Slot> m_slots;
};
