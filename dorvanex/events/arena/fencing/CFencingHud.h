// CFencingHud: the fencing bout's heads-up: the event panel and five layout elements over the
// resident layouts: 0 the
// intro panel (its anchor cell places element 3), 1 the button prompt, 2 the big signs, 3 the
// clock and point bars, 4 the looping banner. An element is switched to a layer and played,
// stopped or moved; element 3's callback draws the bout clock's two digits and the two point
// bars from the director. A layout the bank lacks leaves its element empty; an empty element
// counts as ended. Owned by the director; main thread only.
#pragma once

#include "dorvanex/events/arena/common/CArenaHud.h"

#include <cstdint>

class CFencingDirector2;
struct CDldCellInfo;

class CFencingHud : public CArenaHud {
public:
    static constexpr uint32_t NR_ELEMENTS = 5;
    static constexpr uint32_t INTRO = 0;
    static constexpr uint32_t PROMPT = 1;
    static constexpr uint32_t SIGNS = 2;
    static constexpr uint32_t PANEL = 3;
    static constexpr uint32_t BANNER = 4;

    explicit CFencingHud(CFencingDirector2* owner);

    // The element list (false when it cannot be made).
    bool createList() { return CArenaLayoutSlots::createList(NR_ELEMENTS); }

protected:
    // The five elements at their first layers, not drawn.
    bool createSlots() override;

private:
    static void introCallback(const CDldCellInfo& info, void* user);
    static void panelCallback(const CDldCellInfo& info, void* user);
    void drawPanelCell(const CDldCellInfo& info) const;
    void drawDigit(const CDldCellInfo& info, int32_t digit) const;
    void drawBar(const CDldCellInfo& info, uint32_t player) const;

    CFencingDirector2* const m_pOwner;
};
