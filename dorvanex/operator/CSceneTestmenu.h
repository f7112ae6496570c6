// The operator menu: chapter 40 (COptionScene), which hosts the main menu page
// (CSceneTestmenu). The menu lists eleven pages and GAME MODE, opens the chosen page as its
// child, and GAME MODE returns the cabinet to the game through chapter 2. While the menu or a
// page runs, the coin mechanism is closed and the credit line hidden. Main thread only.
#pragma once

#include "dorvanex/flow/CSequence.h"
#include "dorvanex/operator/CTMScene.h"

#include <cstdint>
#include <memory>

class CTestDisp;

class CSceneTestmenu : public CTextPage {
public:
    static constexpr int32_t NR_ENTRIES = 12;
    static constexpr int32_t NR_LINES = 13;
    enum ENTRY : int32_t {
        ENTRY_IO_CHECK = 0,
        ENTRY_SCREEN_CHECK = 1,
        ENTRY_COLOR_CHECK = 2,
        ENTRY_ROM_CHECK = 3,
        ENTRY_SOUND_OPTIONS = 4,
        ENTRY_GAME_OPTIONS = 5,
        ENTRY_COIN_OPTIONS = 6,
        ENTRY_BOOKKEEPING = 7,
        ENTRY_RANKING_DATA = 8,
        ENTRY_CLOCK = 9,
        ENTRY_FACTORY_SETTINGS = 10,
        ENTRY_GAME_MODE = 11,
    };

    CSceneTestmenu();
    ~CSceneTestmenu() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

    int32_t getCursor() const { return m_cursor; }
    // The page of an entry (null for GAME MODE).
    const CTMScene* getPage(int32_t entry) const;

private:
    void setUp();
    void navigate();

    int32_t m_cursor = 0;
    int32_t m_clockSet = 0;
    // A page was open last frame: the button that closed it must not choose again.
    bool m_pageWasOpen = false;
    // The page of each entry but GAME MODE.
    std::unique_ptr<CTMScene> m_pPages[ENTRY_GAME_MODE];
};

class COptionScene : public CSequence {
public:
    COptionScene();
    ~COptionScene() override;

    bool create() override;
    bool load() override;
    // The next attract loop starts with its first demo, however the menu was reached.
    bool start() override;
    bool update(float timeTick) override;
    void render(float) override {}
    void release() override;

    const CSceneTestmenu& getMenu() const { return *m_pMenu; }
    // A page no entry opens (the network options) is added as the menu's child through it.
    CSceneTestmenu& getMenu() { return *m_pMenu; }

private:
    std::unique_ptr<CSceneTestmenu> m_pMenu;
};
