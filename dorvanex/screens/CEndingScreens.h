// The three screens that end a play: CGameOver (the play ends, then the title when the credit
// covers a continue, else the warning), CStaffRoll (the roll of the team, skipped with any
// button, then the thanks) and CThanks (a picture for 3 s, then the warning; the play ends).
#pragma once

#include "dorvanex/screens/CScreen.h"

#include <cstdint>

class CDldElement;

// A layer played once, then a fade out, the layer hidden and a fade back in at once: the base of
// the game over and the staff roll.
enum class EndingState : int32_t { PLAYING = 0, FADING = 1, FADED = 2, LEAVE = 3 };

class CEndingLayerScreen : public CScreen {
public:
    using State = EndingState;
    static constexpr uint32_t FADE_MS = 500;

    void release() override;
    State getState() const { return m_state; }

protected:
    CEndingLayerScreen(uint32_t archive, uint32_t layoutRow, uint32_t layer);

    // Adds the layer at start and plays it once, the screen uncovered when first drawn.
    void startLayer();
    // The fade out started early (the staff roll skipped with a button).
    void startFadeOut();
    // Steps the ending; true once the screen may leave.
    bool stepEnding();

private:
    const uint32_t m_layoutRow;
    const uint32_t m_layer;
    CDldElement* m_pLayer = nullptr;
    State m_state = State::PLAYING;
};

class CGameOver : public CEndingLayerScreen {
public:
    static constexpr uint32_t LAYER_GAME_OVER = 4;

    CGameOver();
    bool start() override;
    bool update(float timeTick) override;

private:
    int32_t m_mode = 0;
};

class CStaffRoll : public CEndingLayerScreen {
public:
    static constexpr uint32_t LAYER_ROLL = 0;

    CStaffRoll();
    bool start() override;
    bool update(float timeTick) override;
};

class CThanks : public CScreen {
public:
    enum class State : int32_t { FADE_IN = 0, SHOWING = 1, FADING = 2 };
    static constexpr float SHOW_MS = 3000.0f;
    static constexpr uint32_t FADE_MS = 500;
    static constexpr uint32_t LEAVE_FADE_MS = 100;

    CThanks();
    bool start() override;
    bool update(float timeTick) override;
    void release() override;
    State getState() const { return m_state; }

private:
    State m_state = State::FADE_IN;
    float m_time = 0.0f;
    bool m_ended = false;
};
