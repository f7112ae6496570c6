// CSceneTestRankingData: the operator's RANKING DATA page. Shows the top ten of each event's
// local ranking, pages through the ten events, and clears all rankings after two
// confirmations: shown at once as the default tables, written to "ranking.dat" only on SAVE
// AND EXIT or YES in the save prompt. Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <cstdint>
#include <memory>
#include <string>

class CTestDisp;

class CSceneTestRankingData : public CTMScene {
public:
    enum CURSOR : int32_t { CURSOR_PAGE = 0, CURSOR_CLEAR = 1, CURSOR_SAVE = 2, CURSOR_EXIT = 3 };
    static constexpr int32_t NR_EVENTS = 10;
    static constexpr int32_t NR_ROWS = 10;
    static constexpr float ERASE_SECONDS = 1.0f;
    static constexpr float OUTCOME_SECONDS = 2.0f;

    CSceneTestRankingData();
    ~CSceneTestRankingData() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;
    void draw(float timeTick) override;

    int32_t getEvent() const { return m_event; }
    bool isCleared() const { return m_cleared; }
    // Null while not shown.
    const CTestDisp* getListDisplay() const { return m_pList.get(); }
    const CTestDisp* getRankDisplay() const { return m_pRanks.get(); }
    const CTestDisp* getMenuDisplay() const { return m_pMenu.get(); }

    // A list line's text for an entry: the name up to its first NUL and at most 8 characters,
    // the character's name ("?" outside the ten), the value.
    static std::string entryText(const char* name, int32_t character, float value);

private:
    void setState(int32_t state);
    void buildMenu();
    void buildLists();
    void refresh();
    void fillLists();
    void menu();
    void dialog();
    void savePrompt();

    std::unique_ptr<CTestDisp> m_pMenu;
    std::unique_ptr<CTestDisp> m_pList;
    std::unique_ptr<CTestDisp> m_pRanks;
    std::unique_ptr<CTestDisp> m_pDialog;
    int32_t m_cursor = CURSOR_PAGE;
    int32_t m_dialogStep = 0;
    int32_t m_event = 0;
    int32_t m_source = 0;
    bool m_cleared = false;
    int32_t m_promptChoice = 0;
    int32_t m_stepCounter = 0;
    float m_stepTimer = 0.0f;
    int32_t m_statusToShow = -1;
    std::string m_listTexts[NR_ROWS];
};
