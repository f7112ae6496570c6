// The operator's I/O CHECK: an invisible controller (CSceneTestIOCheck) that opens a small
// menu (CSceneTestIOMenu: INPUT CHECK, LAMP CHECK, EXIT) and then the chosen check, after which
// the cabinet is back in the main menu. The input check (CSceneTestInputCheck) shows every
// cabinet button and the coin switch live as ON or OFF; both GREEN buttons together leave it.
// The lamp check is CSceneTestLampCheck.h. Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <cstdint>
#include <memory>

class CTestDisp;
class CSceneTestLampCheck;

class CSceneTestIOMenu : public CTextPage {
public:
    enum ENTRY : int32_t { ENTRY_INPUT = 0, ENTRY_LAMP = 1, ENTRY_EXIT = 2 };

    CSceneTestIOMenu();
    ~CSceneTestIOMenu() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

private:
    int32_t m_cursor = ENTRY_INPUT;
};

class CSceneTestInputCheck : public CTextPage {
public:
    static constexpr int32_t NR_INPUTS = 9;
    static constexpr int32_t INPUT_COIN = 8;
    // The coin switch's board input on input device 2.
    static constexpr uint32_t COIN_DEVICE = 2;
    static constexpr uint32_t COIN_BUTTON = 23;
    // A coin pulse shows ON at least this long.
    static constexpr float COIN_HOLD_SECONDS = 0.3f;

    CSceneTestInputCheck();
    ~CSceneTestInputCheck() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

private:
    void check(float seconds);
    void show(int32_t input, bool on);

    int32_t m_last[NR_INPUTS] = {};
    float m_coinHold = 0.0f;
};

class CSceneTestIOCheck : public CTMScene {
public:
    CSceneTestIOCheck();
    ~CSceneTestIOCheck() override;

    uint32_t init() override;
    uint32_t main1(float timeTick) override;
    void draw(float) override {}

private:
    std::unique_ptr<CSceneTestIOMenu> m_pMenu;
    std::unique_ptr<CSceneTestInputCheck> m_pInput;
    std::unique_ptr<CSceneTestLampCheck> m_pLamp;
    bool m_menuOpen = false;
    int32_t m_chosen = 0;
};
