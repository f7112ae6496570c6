// CSelectMode: the players choose single or battle play within 30 s. Each confirm takes the
// mode's price; battle needs both players' credit. The time limit goes back to the warning
// with the play state's time-out flag set.
#pragma once

#include "dorvanex/screens/CScreen.h"

#include <cstdint>

class CDldElement;
struct CDldCellInfo;

class CSelectMode : public CScreen {
public:
    enum class State : int32_t {
        PANEL_IN = 0,
        HEADER_IN = 1,
        WAITING = 2,
        BATTLE_CREDIT = 3,
        BATTLE_PLATES = 4,
        MOVED = 6,
        LEAVE = 7,
        LEAVING = 8,
    };
    enum Selection : int32_t { SINGLE = 0, BATTLE = 1 };
    static constexpr int32_t LIMIT_SECONDS = 30;
    static constexpr uint32_t FADE_FROM_WHITE_MS = 500;
    static constexpr float TIME_OUT_BGM_STOP_MS = 200.0f;
    // Lamps 29, 30, 31, 32 and 34: player 2's decide stays dark in single.
    static constexpr uint32_t SINGLE_LAMPS = 0x2F;

    // Layers of the mode layout.
    static constexpr uint32_t LAYER_HEADER = 1;
    static constexpr uint32_t LAYER_PANEL_IN = 14;
    static constexpr uint32_t LAYER_PANEL_SINGLE = 25;
    static constexpr uint32_t LAYER_PANEL_SINGLE_OUT = 26;
    static constexpr uint32_t LAYER_PANEL_BATTLE = 32;
    static constexpr uint32_t LAYER_PANEL_BATTLE_OUT = 35;
    static constexpr uint32_t LAYER_PLATE = 2;

    CSelectMode();

    bool start() override;
    bool update(float timeTick) override;
    void release() override;

    State getState() const { return m_state; }
    int32_t getSelection() const { return m_selection; }

private:
    // The screen comes in from white, except after the warning, which leaves on its own fade.
    static bool fadesFromWhite();
    struct Plate {
        CDldElement* element = nullptr;
        int32_t queuedLoop = -1;
    };

    bool onCreate() override;
    void renderOver() override;
    void updateInput();
    void confirm();
    void toggle(uint32_t button);
    // Plays an intro layer and queues its loop layer (the next one).
    static void playIntro(Plate& plate, uint32_t intro);
    // The exit layer of the pair the plate shows.
    static void playExit(Plate& plate);
    void showPanelOfSelection();
    // The plates' credit cell reads the battle credit.
    static void drawPlate(const CDldCellInfo& info, void* user);

    CDldElement* m_pPanel = nullptr;
    CDldElement* m_pHeader = nullptr;
    Plate m_plates[2];
    State m_state = State::PANEL_IN;
    int32_t m_selection = SINGLE;
    bool m_inputEnabled = false;
    bool m_battleCreditShown = false;
    int32_t m_next = chapterNumber(ChapterId::SELECT_CHARACTER);
};
