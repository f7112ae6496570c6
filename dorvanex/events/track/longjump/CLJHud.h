// CLJHud: the long jump's heads-up slots: eleven playing layers over the gauge (50), ready
// (73), button (56) and result (42) layouts, each started on a slot's first layer and priority.
// play switches a slot to a layer and plays it; a slot whose layout or layer the data lacks
// draws nothing and counts as ended, so that a state waiting on it moves on. Main thread only.
#pragma once

#include <array>
#include <cstdint>

class CDldElement;
class CDldElementList;
class CDldFile;
class CDldLayer;
struct CDldCellInfo;

class CLJHud {
public:
    static constexpr uint32_t NR_SLOTS = 11;
    // Play modes: loop, hide at the end, stay on the last frame.
    enum class Mode : uint32_t { LOOP = 0, HIDE = 1, STAY = 2 };
    using Callback = void (*)(const CDldCellInfo& info, void* user);

    CLJHud() = default;
    ~CLJHud();
    CLJHud(const CLJHud&) = delete;
    CLJHud& operator=(const CLJHud&) = delete;

    // Queues the event's own layouts (73 and 56) into the chapter bank.
    static void requestLayouts();
    // Makes the display list and the slots from the loaded layouts; slots stay hidden.
    bool start();
    // A slot's cell callback (null: draw the cells).
    void setCallback(uint32_t slot, Callback callback, void* user);
    // Nothing when slot and layer equal the last call's.
    void play(uint32_t slot, uint32_t layer, Mode mode, float speed = 1.0f);
    bool isEnd(uint32_t slot) const;
    bool isShown(uint32_t slot) const;
    uint32_t getLayerIndex(uint32_t slot) const;
    void hide(uint32_t slot);
    void setPosition(uint32_t slot, float x, float y);
    void update(float dt);
    void draw();
    void release();

private:
    struct Slot {
        CDldElement* element = nullptr;
        CDldLayer* layer = nullptr;
        uint32_t layerCount = 0;
        // The layer asked for is not in the layout.
        bool missing = true;
    };
    CDldElementList* m_pList = nullptr;
    std::array<Slot, NR_SLOTS> m_slots = {};
    int32_t m_lastSlot = -1;
    int32_t m_lastLayer = -1;
};
