// CBoxingHud: the boxing event's ring layouts: 14 slots, each one playing layer of a resident
// layout (the button guide, the gauge layout's anchors, clock, health bars, knock-down marks,
// mash gauges and prompts, the banner layout's bell, count and verdicts). A slot is switched to
// a layer and played, hidden, or moved; its element callback draws what the bout shows (the
// clock digits, the health bars, the lit marks, the mash gauges, the count number) from the
// director's boxers. A layout the bank lacks leaves its slots empty; an empty slot counts as
// ended. Owned by the director; main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>

class CBoxingDirector;
class CDldElement;
class CDldElementList;
class CDldFile;
struct CDldCellInfo;

class CBoxingHud {
public:
    static constexpr uint32_t NR_SLOTS = 14;
    static constexpr uint32_t NR_MARKS = 4;

    explicit CBoxingHud(CBoxingDirector* owner);
    ~CBoxingHud();
    CBoxingHud(const CBoxingHud&) = delete;
    CBoxingHud& operator=(const CBoxingHud&) = delete;

    // The 14 slots over the resident layouts, at their starting layers, not drawn. False
    // when the element list cannot be made; a missing layout only leaves its slots empty.
    bool create();
    void release();
    // dt milliseconds.
    void update(float dt);
    void draw();

    // Switches the slot to the layer of its layout and plays it (mode 0 loops, 1 stops at
    // the end, 2 hides at the end), drawn. A slot outside 0..13 is ignored.
    void playLayer(uint32_t slot, int32_t layer, uint32_t mode);
    // True when the slot's layer has ended, or the slot shows nothing.
    bool isLayerEnd(uint32_t slot) const;
    void hideLayer(uint32_t slot);
    void moveLayer(uint32_t slot, float x, float y);
    // The layer the slot shows, -1 when it is hidden.
    int32_t getShownLayer(uint32_t slot) const;
    // Where knock-down mark i (2 x player + mark) was last drawn.
    const ZqVector2& getMarkPoint(uint32_t i) const { return m_markPoints[i < NR_MARKS ? i : 0]; }

private:
    struct Slot {
        CDldElement* element = nullptr;
        CDldFile* file = nullptr;
        int32_t layer = -1;
        bool shown = false;
    };
    struct Context {
        CBoxingHud* hud = nullptr;
        uint32_t slot = 0;
    };

    static void anchorCallback(const CDldCellInfo& info, void* user);
    static void countCallback(const CDldCellInfo& info, void* user);
    static void mashCallback(const CDldCellInfo& info, void* user);
    static void silentCallback(const CDldCellInfo& info, void* user);
    static void marksCallback(const CDldCellInfo& info, void* user);
    static void clockCallback(const CDldCellInfo& info, void* user);
    static void drawDefault(const Slot& slot, const CDldCellInfo& info);
    void drawDigit(const CDldFile& file, const CDldCellInfo& info, int32_t digit) const;
    void drawHealth(const CDldFile& file, const CDldCellInfo& info, uint32_t player) const;

    CBoxingDirector* const m_pOwner;
    CDldElementList* m_pList = nullptr;
    Slot m_slots[NR_SLOTS];
    Context m_contexts[NR_SLOTS];
    ZqVector2 m_markPoints[NR_MARKS] = {};
};
