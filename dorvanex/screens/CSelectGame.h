// CSelectGame: the wheel of the ten events on which the player picks the next one among those
// not played in this credit, within 30 s; the time limit starts the event under the cursor.
// Moves skip the events already played. Then the event's chapter.
#pragma once

#include "dorvanex/screens/CScreen.h"

#include <cstdint>

class CDldElement;
struct CDldCellInfo;

class CSelectGame : public CScreen {
public:
    enum class State : int32_t {
        WHEEL_IN = 0,
        WHEEL = 1,
        WAITING = 2,
        MOVING_PREVIOUS = 3,
        MOVING_NEXT = 4,
        DECIDED = 5,
        LEAVING = 6,
    };
    static constexpr int32_t NR_SLOTS = 10;
    // Slot i shows event SLOT_EVENTS[i].
    static constexpr int32_t SLOT_EVENTS[NR_SLOTS] = {0, 2, 5, 6, 1, 7, 3, 4, 8, 9};
    // Each event's preview cycle in seconds, by event.
    static constexpr int32_t PREVIEW_SECONDS[NR_SLOTS] = {2, 3, 2, 2, 4, 3, 3, 3, 3, 3};
    static constexpr int32_t LIMIT_SECONDS = 30;

    // Layers of the event layout.
    static constexpr uint32_t LAYER_BACKGROUND = 1;
    static constexpr uint32_t LAYER_WHEEL_STOP = 2;
    static constexpr uint32_t LAYER_WHEEL_STEP = 3;
    static constexpr uint32_t LAYER_CAPTION = 4;
    static constexpr uint32_t LAYER_WHEEL_IN = 6;
    static constexpr uint32_t LAYER_WHEEL = 7;
    static constexpr uint32_t LAYER_WHEEL_OUT = 10;
    static constexpr uint32_t LAYER_WHEEL_PREVIOUS = 13;
    static constexpr uint32_t LAYER_WHEEL_NEXT = 14;
    // The side panels: pictures of the layout's texture.
    static constexpr uint16_t PANEL_W = 166;
    static constexpr uint16_t PANEL_H = 154;
    static constexpr uint16_t PANEL_Y = 820;

    CSelectGame();

    bool start() override;
    bool update(float timeTick) override;

    State getState() const { return m_state; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getCursorEvent() const { return SLOT_EVENTS[m_cursor]; }
    bool isAvailable(int32_t slot) const {
        return slot >= 0 && slot < NR_SLOTS && m_available[slot];
    }
    int32_t getAvailableCount() const { return m_nrAvailable; }
    static int32_t slotOfEvent(int32_t event);

private:
    enum class SubStep : int32_t { STEP_OUT = 0, STEP = 1, STOP = 2 };

    bool onCreate() override;
    void renderOver() override;
    void updateInput();
    // Slots walked to the next available slot in the direction (NR_SLOTS or more: none).
    int32_t stepsTo(int32_t direction) const;
    void startMove(int32_t direction);
    void updateMove();
    void playTitleSound() const;
    // The cursor's event announcement is still sounding (false when it could not play).
    bool isTitleSoundPlaying() const;
    static void drawWheel(const CDldCellInfo& info, void* user);

    CDldElement* m_pBackground = nullptr;
    CDldElement* m_pWheel = nullptr;
    CDldElement* m_pCaption = nullptr;
    CDldElement* m_pPanels[2] = {};
    State m_state = State::WHEEL_IN;
    bool m_inputEnabled = false;
    bool m_available[NR_SLOTS] = {};
    int32_t m_nrAvailable = 0;
    int32_t m_cursor = 0;
    int32_t m_previous = 0;
    int32_t m_target = 0;
    SubStep m_subStep = SubStep::STEP_OUT;
    int32_t m_remaining = 0;
    int32_t m_previewFrames = 0;
};
