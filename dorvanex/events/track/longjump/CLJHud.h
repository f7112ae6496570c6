// CLJHud: the long jump's heads-up slots: eleven playing layers over the gauge (50), ready
// (73), button (56) and result (42) layouts, each started on a slot's first layer and priority,
// and the slots' cell callbacks: the intro's anchors that place the speed bars, the attempt
// mark, the speed bars' fill, the result board's rows and the standing badge. play switches a
// slot to a layer and plays it; a slot whose layout or layer the data lacks draws nothing and
// counts as ended, so that a state waiting on it moves on. The callbacks read the director's
// standings, distances and jumpers, and place its result scores. Main thread only.
#pragma once

#include <array>
#include <cstdint>

class CDldElement;
class CDldElementList;
class CDldFile;
class CDldLayer;
class CLJDirector;
struct CDldCellInfo;

class CLJHud {
public:
    static constexpr uint32_t NR_SLOTS = 11;
    // Play modes: loop, hide at the end, stay on the last frame.
    enum class Mode : uint32_t { LOOP = 0, HIDE = 1, STAY = 2 };
    using Callback = void (*)(const CDldCellInfo& info, void* user);

    explicit CLJHud(const CLJDirector& director) : m_director(director) {}
    ~CLJHud();
    CLJHud(const CLJHud&) = delete;
    CLJHud& operator=(const CLJHud&) = delete;

    // Queues the event's own layouts (73 and 56) into the chapter bank.
    static void requestLayouts();
    // Makes the display list and the slots from the loaded layouts, with their callbacks;
    // slots stay hidden.
    bool start();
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
    // Where the result board drew the player's row (single mode); false before it has.
    bool getPlayerRow(float& x, float& y) const;

    // The slots' cell callbacks; user is the CLJHud (the speed bars: their BarContext).
    static void gaugeCallback(const CDldCellInfo& info, void* user);
    static void attemptCallback(const CDldCellInfo& info, void* user);
    static void speedBarCallback(const CDldCellInfo& info, void* user);
    static void resultBoardCallback(const CDldCellInfo& info, void* user);
    static void badgeCallback(const CDldCellInfo& info, void* user);

private:
    struct BarContext {
        const CLJHud* hud = nullptr;
        uint32_t player = 0;
    };
    struct Slot {
        CDldElement* element = nullptr;
        CDldLayer* layer = nullptr;
        uint32_t layerCount = 0;
        // The layer asked for is not in the layout.
        bool missing = true;
    };
    void setCallback(uint32_t slot, Callback callback, void* user);
    // The player's place in the standings (0 first), 4 when absent.
    uint32_t playerPlace() const;

    const CLJDirector& m_director;
    CDldElementList* m_pList = nullptr;
    std::array<Slot, NR_SLOTS> m_slots = {};
    int32_t m_lastSlot = -1;
    int32_t m_lastLayer = -1;
    std::array<BarContext, 2> m_bars = {};
    bool m_playerRowKnown = false;
    float m_playerRowX = 0.0f;
    float m_playerRowY = 0.0f;
};
