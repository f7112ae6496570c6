// CBoxingHud: the boxing event's heads-up: the event panel and the ring layouts' 14 slots, each one
// playing layer of a resident layout (the button guide, the gauge layout's anchors, clock, health
// bars, knock-down marks, mash gauges and prompts, the banner layout's bell, count and verdicts). A
// slot is switched to a layer and played, hidden, or moved; its element callback draws what the
// bout shows (the clock digits, the health bars, the lit marks, the mash gauges, the count number)
// from the director's boxers. A layout the bank lacks leaves its slots empty; an empty slot counts
// as ended. Owned by the director; main thread only.
#pragma once

#include "dorvanex/events/arena/common/CArenaHud.h"
#include "zq/zq.h"

#include <cstdint>

class CBoxingDirector;
class CDldFile;
struct CDldCellInfo;

class CBoxingHud : public CArenaHud {
public:
    static constexpr uint32_t NR_SLOTS = 14;
    static constexpr uint32_t NR_MARKS = 4;

    explicit CBoxingHud(CBoxingDirector* owner);

    void moveLayer(const uint32_t slot, const float x, const float y) { setPosition(slot, x, y); }
    // Where knock-down mark i (2 x player + mark) was last drawn.
    const ZqVector2& getMarkPoint(uint32_t i) const { return m_markPoints[i < NR_MARKS ? i : 0]; }

protected:
    // The 14 slots over the resident layouts, at their starting layers, not drawn. False
    // when the element list cannot be made; a missing layout only leaves its slots empty.
    bool createSlots() override;

private:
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
    void drawDigit(const CDldFile& file, const CDldCellInfo& info, int32_t digit) const;
    void drawHealth(const CDldFile& file, const CDldCellInfo& info, uint32_t player) const;

    CBoxingDirector* const m_pOwner;
    Context m_contexts[NR_SLOTS];
    ZqVector2 m_markPoints[NR_MARKS] = {};
};
