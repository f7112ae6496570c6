// CFencingLayouts: the fencing bout's five layout elements over the resident layouts: 0 the
// intro panel (its anchor cell places element 3), 1 the button prompt, 2 the big signs, 3 the
// clock and point bars, 4 the looping banner. An element is switched to a layer and played,
// stopped or moved; element 3's callback draws the bout clock's two digits and the two point
// bars from the director. A layout the bank lacks leaves its element empty; an empty element
// counts as ended. Owned by the director; main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>

class CDldElement;
class CDldElementList;
class CDldFile;
class CFencingDirector2;
struct CDldCellInfo;

class CFencingLayouts {
public:
    static constexpr uint32_t NR_ELEMENTS = 5;
    static constexpr uint32_t INTRO = 0;
    static constexpr uint32_t PROMPT = 1;
    static constexpr uint32_t SIGNS = 2;
    static constexpr uint32_t PANEL = 3;
    static constexpr uint32_t BANNER = 4;

    explicit CFencingLayouts(CFencingDirector2* owner);
    ~CFencingLayouts();
    CFencingLayouts(const CFencingLayouts&) = delete;
    CFencingLayouts& operator=(const CFencingLayouts&) = delete;

    // The element list (false when it cannot be made).
    bool createList();
    // The five elements at their first layers, not drawn.
    void build();
    void release();
    void update(float dt);
    void draw();

    // Switches the element to the layer and plays it (0 loops, 1 and 2 stop at the end),
    // drawn. An element outside 0..4 is ignored.
    void play(uint32_t element, int32_t layer, uint32_t mode);
    void stop(uint32_t element);
    // True when the element has no layer, is not drawn, or its layer has played to its end.
    bool isEnded(uint32_t element) const;
    // The layer the element last played while drawn; -1 when it is stopped.
    int32_t getShownLayer(uint32_t element) const;
    bool isShown(uint32_t element) const;

private:
    struct Slot {
        CDldElement* element = nullptr;
        CDldFile* file = nullptr;
        int32_t layer = -1;
        bool shown = false;
    };

    static void introCallback(const CDldCellInfo& info, void* user);
    static void panelCallback(const CDldCellInfo& info, void* user);
    void drawPanelCell(const CDldCellInfo& info) const;
    void drawDigit(const CDldCellInfo& info, int32_t digit) const;
    void drawBar(const CDldCellInfo& info, uint32_t player) const;

    CFencingDirector2* const m_pOwner;
    CDldElementList* m_pList = nullptr;
    Slot m_slots[NR_ELEMENTS];
};
