// CTitle: the title screen: the logo comes in and loops over the background, the panel and the
// credit prompt ("INSERT COIN", or "PRESS START BUTTON" once player 1 has enough credit).
// Player 1's start with enough credit leads to mode select; 7.5 s without coins or a start to
// the attract demo.
#pragma once

#include "dorvanex/screens/CScreen.h"

#include <cstdint>

class CDldElement;
class ZqGlTexture;

class CTitle : public CScreen {
public:
    enum class State : int32_t { LOGO_IN = 0, LOGO = 1, WAITING = 2, LEAVE = 3, LEAVING = 4 };
    static constexpr float IDLE_LIMIT_MS = 7500.0f;
    static constexpr uint32_t LEAVE_FADE_MS = 1000;
    static constexpr float BGM_STOP_MS = 100.0f;

    // Layers of the title layout.
    static constexpr uint32_t LAYER_BACKGROUND = 4;
    static constexpr uint32_t LAYER_PRESS_START = 6;
    static constexpr uint32_t LAYER_INSERT_COIN = 8;
    static constexpr uint32_t LAYER_LOGO_IN = 12;
    static constexpr uint32_t LAYER_LOGO = 13;
    static constexpr uint32_t LAYER_PANEL = 17;
    static constexpr uint32_t LAYER_LOGO_OUT = 18;

    CTitle();
    ~CTitle() override;

    bool start() override;
    bool update(float timeTick) override;
    // Draws the panel into its render target, then the screen (the target's picture included).
    void render(float timeTick) override;
    void release() override;

    State getState() const { return m_state; }
    float getIdleTime() const { return m_idleTime; }

private:
    bool onCreate() override;
    void renderOver() override;
    void updateInput();
    void showPrompt();
    void showPanel(bool shown);
    void releaseTarget();

    CDldElement* m_pBackground = nullptr;
    CDldElement* m_pLogo = nullptr;
    CDldElement* m_pPrompt = nullptr;
    // The animated panel draws into its own target, which a full-screen picture shows.
    CDldElement* m_pPanel = nullptr;
    CDldElement* m_pPanelPicture = nullptr;
    ZqGlTexture* m_pPanelTarget = nullptr;
    State m_state = State::LOGO_IN;
    float m_idleTime = 0.0f;
    bool m_inputEnabled = false;
    bool m_promptShown = false;
    bool m_indicatorShown = false;
    int32_t m_next = chapterNumber(ChapterId::SELECT_MODE);
};
