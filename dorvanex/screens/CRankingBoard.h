// The attract loop's ranking boards: CRankingBase shows two events' top ten, one page after the
// other with a flip between them, each row with its place, the flag of its character, the name
// and the score; CNetRanking reads the downloaded tables (all-time, monthly or weekly by the
// attract cycle) and labels them, CShopRanking reads the cabinet's own. The board is driven by
// the attract demo (CDemoLoop), which says where a coin or a start leads.
#pragma once

#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/CRankingScore.h"
#include "dorvanex/screens/CScreen.h"

#include <cstdint>

class CDldElement;
struct CDldCellInfo;

class CRankingBase : public CScreen {
public:
    enum class State : int32_t { INTRO = 0, INTRO_ENDED = 1, PAGE = 2, FLIP = 3, OUTRO = 4 };
    static constexpr float PAGE_MS = 5600.0f;
    // The next page comes in at the middle of the flip: 11.5 frames of 60 (191.67 ms).
    static constexpr float FLIP_CHANGE_MS = 11500.0f / 60.0f;
    static constexpr int32_t PAGES_PER_BOARD = 2;
    static constexpr uint32_t FADE_FROM_WHITE_MS = 500;

    static constexpr uint32_t LAYER_INTRO = 1;
    static constexpr uint32_t LAYER_PAGE = 2;
    static constexpr uint32_t LAYER_OUTRO = 3;
    static constexpr uint32_t LAYER_FLIP = 4;
    static constexpr uint32_t LAYER_OVERLAY = 5;

    ~CRankingBase() override;

    bool start() override;
    // True once the board has played out (or was left).
    bool update(float timeTick) override;
    void release() override;

    State getState() const { return m_state; }
    uint32_t getEvent() const { return m_event; }
    uint32_t getCycle() const { return m_cycle; }
    int32_t getPagesShown() const { return m_pagesShown; }
    int32_t getNext() const { return m_next; }
    const RankingEntry& getRow(uint32_t i) const {
        ZQ_ASSERT(i < RANKING_BOARD_ROWS, "row out of range");
        return m_rows[i];
    }
    // Updates of the current flip so far, and the one on which its page changed (0: not yet).
    int32_t getFlipUpdates() const { return m_flipUpdates; }
    int32_t getFlipChangeUpdate() const { return m_flipChangeUpdate; }

    // The flag cell drawn for a row's character: its own flag for 0-9, the neutral one for
    // anything else (the default rows' 10, an unknown country's -1).
    static uint32_t flagCell(int32_t character);

protected:
    CRankingBase(uint32_t archive, uint32_t layoutRow, uint32_t demoEvent);
    virtual void fillPage(RankingEntry* rows, uint32_t event) = 0;
    // The label cell of the table (-1: none).
    virtual int32_t labelCell() const { return -1; }

private:
    void showPage();
    void updateInput();
    void stopCheer(float fade);
    static void drawOverlay(const CDldCellInfo& info, void* user);
    void drawRows(const CDldCellInfo& info);
    // The rows' scores take the page's values and event.
    void setScores();

    const uint32_t m_layoutRow;
    const uint32_t m_demoEvent;
    CDldElement* m_pLayers[5] = {};
    RankingEntry m_rows[RANKING_BOARD_ROWS] = {};
    CRankingScore m_scores[RANKING_BOARD_ROWS];
    State m_state = State::INTRO;
    float m_pageTime = 0.0f;
    bool m_flipDone = false;
    bool m_leave = false;
    bool m_shown = false;
    int32_t m_next = chapterNumber(ChapterId::WARNING);
    int32_t m_pagesShown = 0;
    uint32_t m_firstEvent = 0;
    uint32_t m_event = 0;
    uint32_t m_cycle = 0;
    int32_t m_flipUpdates = 0;
    int32_t m_flipChangeUpdate = 0;
};

class CNetRanking : public CRankingBase {
public:
    explicit CNetRanking(uint32_t demoEvent);

private:
    void fillPage(RankingEntry* rows, uint32_t event) override;
    int32_t labelCell() const override;
};

class CShopRanking : public CRankingBase {
public:
    explicit CShopRanking(uint32_t demoEvent);

private:
    void fillPage(RankingEntry* rows, uint32_t event) override;
};
