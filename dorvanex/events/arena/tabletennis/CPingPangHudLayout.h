// CPingPangHudLayout: the table tennis event's own heads-up layouts: seven slots, each one
// layer of a resident layout (the serve prompt, the panel with the score and the play time,
// the round call and banners), played, hidden or moved by the director's states. Its element
// callbacks draw the live score digits, the play time (single mode only) and the banner's
// reading piece, and make the panel carry the score and time slots with it. A layout the bank
// lacks leaves its slots empty; an empty slot counts as ended. Owned by the director; main
// thread only.
#pragma once

#include <cstdint>

class CPingPangDirector;
class CDldElement;
class CDldElementList;
class CDldFile;
struct CDldCellInfo;

class CPingPangHudLayout {
public:
    static constexpr uint32_t NR_SLOTS = 7;

    explicit CPingPangHudLayout(const CPingPangDirector* owner);
    ~CPingPangHudLayout();
    CPingPangHudLayout(const CPingPangHudLayout&) = delete;
    CPingPangHudLayout& operator=(const CPingPangHudLayout&) = delete;

    // The seven slots at their first layers, stopped and not drawn; false when the element
    // list cannot be made.
    bool create();
    void release();
    void update(float dt);
    void draw();

    // Switches the slot to the layer and plays it (mode 0 loops, 1 stops at the end, 2 hides
    // at the end), drawn; a slot outside 0..6 is ignored.
    void playLayer(uint32_t slot, int32_t layer, uint32_t mode);
    void hideLayer(uint32_t slot);
    // True when the slot's layer has ended, or the slot shows nothing.
    bool isLayerEnd(uint32_t slot) const;
    bool isLayerPlaying(uint32_t slot) const;
    void setPriority(uint32_t slot, uint32_t priority);
    void setPosition(uint32_t slot, float x, float y);
    int32_t getShownLayer(uint32_t slot) const;

private:
    struct Slot {
        CDldElement* element = nullptr;
        CDldFile* file = nullptr;
        int32_t layer = -1;
        bool playing = false;
    };
    struct Context {
        CPingPangHudLayout* hud = nullptr;
        uint32_t slot = 0;
    };

    static void followerCallback(const CDldCellInfo& info, void* user);
    static void scoreCallback(const CDldCellInfo& info, void* user);
    static void timeCallback(const CDldCellInfo& info, void* user);
    static void bannerCallback(const CDldCellInfo& info, void* user);
    static void drawDefault(const Slot& slot, const CDldCellInfo& info);
    // Draws piece `piece` of `pieces` side by side of cell `cell`, at the element's place.
    static void drawPiece(const Slot& slot, const CDldCellInfo& info, uint32_t cell, uint32_t piece,
                          uint32_t pieces);

    const CPingPangDirector* const m_pOwner;
    CDldElementList* m_pList = nullptr;
    Slot m_slots[NR_SLOTS];
    Context m_contexts[NR_SLOTS];
};
