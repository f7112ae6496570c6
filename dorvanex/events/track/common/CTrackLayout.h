// CTrackLayout: a sprint race's (100 m, 110 m) time displays, the count of its result rows (the
// heads-up shell's result scores), and the cell helpers its heads-up's callbacks share. The
// displays are texture 163's digits at the race's places, all hidden until the race shows them.
// Drawing order stays the director's. Main thread only.
#pragma once

#include "dorvanex/dld/CDldTypes.h"

#include <cstdint>
#include <memory>

class CDldFile;
class CScoreBase;

class CTrackLayout {
public:
    // Player 1's time, player 2's (battle), the best record (single).
    static constexpr uint32_t NR_TIMES = 3;
    static constexpr uint32_t NR_RESULT_ROWS = 4;
    static constexpr uint32_t TIME_BATTLE = 1;
    static constexpr uint32_t TIME_BEST = 2;
    // The race panel's (layout 50) title cells, the event's title at FIRST_TITLE_CELL + event.
    static constexpr uint32_t FIRST_TITLE_CELL = 130;
    // The single-mode introduction layer the two races share holds no title of its own but an
    // anchor per race (FIRST_TITLE_ANCHOR + event, cells without art) where that race's title
    // stands: each race's panel callback draws its own title there.
    static constexpr uint32_t FIRST_TITLE_ANCHOR = 140;

    // Draws the race's title at its anchor; true for either race's title anchor (the other
    // race's draws nothing), false for any other cell.
    static bool drawRaceTitle(const CDldFile& panel, uint32_t event, const CDldCellInfo& info);

    CTrackLayout();
    ~CTrackLayout();
    CTrackLayout(const CTrackLayout&) = delete;
    CTrackLayout& operator=(const CTrackLayout&) = delete;

    // The displays, not yet made (at the chapter's create).
    void createScores();
    // The displays at their places (battle: player 2's, else the best value of the event), all
    // hidden.
    void createDisplays(int32_t event, bool battle);

    CScoreBase* time(uint32_t i) const {
        ZQ_ASSERT(i < NR_TIMES, "time out of range");
        return m_times[i].get();
    }
    // Releases the displays (safe to call twice).
    void release();

private:
    std::unique_ptr<CScoreBase> m_times[NR_TIMES];
};

// A cell callback that draws nothing (a layer played for its timing only).
void trackSkipCell(const CDldCellInfo& info, void* user);
// Draws a cell as the layout has it.
void trackDrawCell(const CDldFile& file, const CDldCellInfo& info);
// Draws the part (x, y, width, height) of a cell, moved down by dy.
void trackDrawCellPart(const CDldFile& file, uint32_t cell, uint32_t x, uint32_t y, uint32_t width,
                       uint32_t height, const CDldCellInfo& info, float dy = 0.0f);
