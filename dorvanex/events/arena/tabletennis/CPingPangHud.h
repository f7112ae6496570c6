// CPingPangHud: the table tennis event's heads-up: the event panel and seven slots, each one
// layer of a resident layout (the serve prompt, the panel with the score and the play time,
// the round call and banners), played, hidden or moved by the director's states. Its element
// callbacks draw the live score digits, the play time (single mode only) and the banner's
// reading piece, and make the panel carry the score and time slots with it. A layout the bank
// lacks leaves its slots empty; an empty slot counts as ended. Owned by the director; main
// thread only.
#pragma once

#include "dorvanex/events/arena/common/CArenaHud.h"

#include <cstdint>

class CPingPangDirector;
struct CDldCellInfo;

class CPingPangHud : public CArenaHud {
public:
    static constexpr uint32_t NR_SLOTS = 7;

    explicit CPingPangHud(const CPingPangDirector* owner);

    // The slots' layers (dt milliseconds), then the panel's anchors place the score and the
    // time from here as well, so that the places do not wait for a drawn frame; then the
    // event panel.
    void update(float dt) override;

protected:
    // The seven slots at their first layers, stopped and not drawn; false when the element
    // list cannot be made.
    bool createSlots() override;

private:
    struct Context {
        CPingPangHud* hud = nullptr;
        uint32_t slot = 0;
    };

    static void followerCallback(const CDldCellInfo& info, void* user);
    // The follower's anchors only; nothing drawn.
    static void anchorsOnlyCallback(const CDldCellInfo& info, void* user);
    // The panel slot draws nothing of its own: the title and the anchors of its layer stay
    // off the screen while the score and the time show over the rally.
    static void emptyCallback(const CDldCellInfo& info, void* user);
    bool placeByAnchor(const CDldCellInfo& info);
    static void scoreCallback(const CDldCellInfo& info, void* user);
    static void timeCallback(const CDldCellInfo& info, void* user);
    static void bannerCallback(const CDldCellInfo& info, void* user);

    const CPingPangDirector* const m_pOwner;
    Context m_contexts[NR_SLOTS];
};
