// CSelectCharacter: each player picks an athlete from ten cards within 30 s (battle: both, the
// cursors never on the same card); in single play the name entry follows on the same screen.
// The time limit chooses the card under the cursor. Then the event select.
#pragma once

#include "dorvanex/screens/CScreen.h"

#include <cstdint>
#include <memory>

class CDldElement;
class CSelectName;

class CSelectCharacter : public CScreen {
public:
    enum class State : int32_t {
        PANEL_IN = 0,
        PANEL = 1,
        CHOOSING = 2,
        CHOSEN = 5,
        PANEL_OUT = 6,
        NAME_ENTRY = 7,
        LEAVING = 8,
    };
    static constexpr int32_t NR_SLOTS = 10;
    // Slot i shows character SLOT_CHARACTERS[i].
    static constexpr int32_t SLOT_CHARACTERS[NR_SLOTS] = {0, 1, 2, 7, 3, 5, 8, 4, 6, 9};
    static constexpr int32_t LIMIT_SECONDS = 30;
    static constexpr float READY_MS = 120.0f;

    // Layers of the character layout.
    static constexpr uint32_t LAYER_PANEL_IN = 21;
    static constexpr uint32_t LAYER_PANEL = 32;
    static constexpr uint32_t LAYER_PANEL_NAME = 33;
    static constexpr uint32_t LAYER_PANEL_NAME_DONE = 44;
    static constexpr uint32_t LAYER_PANEL_SINGLE_OUT = 55;
    static constexpr uint32_t LAYER_PANEL_BATTLE_OUT = 56;
    static constexpr uint32_t LAYER_CURSOR_1P = 71;
    static constexpr uint32_t LAYER_CURSOR_2P = 73;

    CSelectCharacter();
    ~CSelectCharacter() override;

    bool load() override;
    bool start() override;
    bool update(float timeTick) override;
    void release() override;

    State getState() const { return m_state; }
    int32_t getCursor(uint32_t player) const { return player < 2 ? m_players[player].slot : 0; }
    bool isChosen(uint32_t player) const { return player < 2 && m_players[player].chosen; }
    const CSelectName* getNameEntry() const { return m_pName.get(); }
    static int32_t slotOfCharacter(int32_t character);

private:
    struct Player {
        CDldElement* plate = nullptr;
        int32_t slot = 0;
        bool ready = false;
        float readyTime = 0.0f;
        bool chosen = false;
    };

    bool onCreate() override;
    void renderOver() override;
    void updatePlayer(uint32_t player, float timeTick, bool timeUp);
    void moveCursor(uint32_t player, int32_t step);
    // The player's plate over the card under its cursor.
    void placePlate(uint32_t player);
    void announce(uint32_t player) const;
    void changeToEventSelect();

    std::unique_ptr<CSelectName> m_pName;
    CDldElement* m_pPanel = nullptr;
    Player m_players[2];
    bool m_battle = false;
    State m_state = State::PANEL_IN;
};
