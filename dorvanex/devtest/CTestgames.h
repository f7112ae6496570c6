// CTestgames (chapter 37): starts any event straight from the keyboard. Up and Down choose
// among the ten events (wrapping), Enter sets the play state's current event and starts its
// chapter; V switches battle play on and off; Left and Right set the level flag.
#pragma once

#include "dorvanex/devtest/CDevChapter.h"

#include <cstdint>

class CTestgames : public CDevChapter {
public:
    static constexpr int32_t TEXT_X = 50;
    static constexpr int32_t CURSOR_X = 10;
    static constexpr int32_t FIRST_Y = 100;
    static constexpr int32_t LINE_STEP = 30;
    static constexpr int32_t VS_X = 800;
    static constexpr int32_t VS_Y = 100;
    static constexpr int32_t HELP_X = 412;
    static constexpr int32_t HELP_Y = 678;
    static constexpr int32_t LEVEL_X = 800;
    static constexpr int32_t LEVEL_Y = 130;
    // The play state's level flag.
    static constexpr uint8_t LEVEL_NORMAL = 0;
    static constexpr uint8_t LEVEL_HARD = 1;

    int32_t getCursor() const { return m_cursor; }
    bool isBattle() const { return m_battle; }

private:
    bool onCreate() override;
    bool onUpdate(float timeTick) override;
    void compose() override;
    void setBattle(bool on);

    int32_t m_cursor = 0;
    bool m_battle = false;
};
