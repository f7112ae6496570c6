// CPingPangHudLayout: the table tennis event's own heads-up layouts: seven slots, each one
// layer of a resident layout (the serve prompt, the panel with the score and the play time,
// the round call and banners), played, hidden or moved by the director's states. Its element
// callbacks draw the live score digits, the play time (single mode only) and the banner's
// reading piece, and make the panel carry the score and time slots with it. A layout the bank
// lacks leaves its slots empty; an empty slot counts as ended. Owned by the director; main
// thread only.
#pragma once

#include "dorvanex/events/arena/common/CArenaLayoutSlots.h"

#include <cstdint>

class CPingPangDirector;
struct CDldCellInfo;

class CPingPangHudLayout : public CArenaLayoutSlots {
public:
    static constexpr uint32_t NR_SLOTS = 7;

    explicit CPingPangHudLayout(const CPingPangDirector* owner);

    // The seven slots at their first layers, stopped and not drawn; false when the element
    // list cannot be made.
    bool create();

private:
    struct Context {
        CPingPangHudLayout* hud = nullptr;
        uint32_t slot = 0;
    };

    static void followerCallback(const CDldCellInfo& info, void* user);
    static void scoreCallback(const CDldCellInfo& info, void* user);
    static void timeCallback(const CDldCellInfo& info, void* user);
    static void bannerCallback(const CDldCellInfo& info, void* user);

    const CPingPangDirector* const m_pOwner;
    Context m_contexts[NR_SLOTS];
};
