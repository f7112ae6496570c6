// CSceneTestBookkeeping: the operator's BOOKKEEPING page. Switches the play statistics on or
// off (setting 35; on only once the clock has been set), clears them after two confirmations,
// and shows them on 24 statistics screens filled from the bookkeeping store's queries. Main
// thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTestDisp;

class CSceneTestBookkeeping : public CTextPage {
public:
    static constexpr int32_t NR_SCREENS = 24;
    static constexpr float WARNING_SECONDS = 4.0f;
    static constexpr float OUTCOME_SECONDS = 2.0f;
    enum CURSOR : int32_t { CURSOR_SWITCH = 0, CURSOR_CLEAR = 1, CURSOR_SAVE = 2, CURSOR_EXIT = 3 };
    enum DIALOG : int32_t { DIALOG_NONE = 0, DIALOG_PROMPT = 1, DIALOG_CLEAR = 2 };

    CSceneTestBookkeeping();
    ~CSceneTestBookkeeping() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

    bool isStatisticsShown() const { return m_statisticsView != 0; }
    int32_t getScreen() const { return m_screen; }
    int32_t getSwitch() const { return m_switch; }
    int32_t getDialog() const { return m_dialog; }
    // Null while the page shows nothing.
    const CTestDisp* getDisplay() const { return m_pDisplay.get(); }

    // A shown value of a statistics screen.
    struct Value {
        std::string text;
        // False: the value is missing ("        -", shown in red).
        bool present = false;
    };
    // The sub-title and the values of a screen (0..23) as the page fills them from the store,
    // in the order of the screen's value lines.
    static std::string subTitle(int32_t screen);
    static std::vector<Value> screenValues(int32_t screen);
    // The texts over a statistics screen's value columns, left to right.
    static std::vector<std::string> columnTitles(int32_t screen);
    // A right-aligned field: one blank for each power of ten below `width` digits that the
    // value does not reach, then the value capped at the field's largest.
    static std::string rightAligned(int32_t value, int32_t width);

private:
    void setUp();
    void buildMenu();
    void buildScreen();
    void buildDialog();
    void statistics();
    void menu(float seconds);
    void prompt();
    void clearDialog(float seconds);
    void outcome(float seconds);
    void refreshMenu();

    int32_t m_switch = 0;
    int32_t m_statisticsView = 0;
    int32_t m_dialog = DIALOG_NONE;
    int32_t m_screen = 0;
    int32_t m_cursor = CURSOR_SWITCH;
    int32_t m_dialogStep = 0;
    int32_t m_choice = 0;
    float m_warningTimer = 0.0f;
    float m_outcomeTimer = 0.0f;
    int32_t m_saved = 0;
    int32_t m_backToStatistics = 0;
    int32_t m_statusToShow = 0;
};
