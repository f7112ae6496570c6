// C110MHud: the 110 m's heads-up controller: the event panel (CEventHud) and the thirteen layout
// elements of layouts 42, 50, 56 and 73 (the race panel, the captions, the split bar, the tap
// and jump prompts, the result table with the new-record and place marks, the running clocks and
// time plates), the live times and the result scores. Its cell callbacks take the clocks' and
// times' places from the race panel's anchors and fill the result table row by row (plates,
// portraits, labels, place marks) from the director's finish order. A missing element (its
// layout not loaded) counts as ended and every operation skips it, so the race never waits on
// art. Owned by the director. Main thread only.
#pragma once

#include "dorvanex/events/track/common/CTrackHud.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"

#include <cstdint>
#include <memory>

class C110MDirector;
class CDldFile;
struct CDldCellInfo;

class C110MHud : public CTrackHud {
public:
    explicit C110MHud(C110MDirector& director);
    ~C110MHud();

    // At the chapter's create: the displays and rows, the event panel's element lists.
    void load();
    // At the start: the elements from the four layouts, the displays, the panel with the
    // players' portraits. False only when the element list cannot be made.
    bool create();
    // Each frame: the elements, the places the race panel and the result table give (on undrawn
    // frames too), the panel.
    void update(float dt);
    // The elements, the panel, the live times when shown, the result rows.
    void draw(bool timesVisible);
    // Safe to call twice.
    void release();

    // Player 1's place mark over its row of the table.
    void showPlaceMark();
    // Shows the first `rows` result rows with the finishers' times, or hides them all.
    void showResultRows(uint32_t rows);
    void hideResultRows();

private:
    // Moves what a panel cell places (the time plates and live times, the clocks); false for
    // other cells.
    bool placeByPanel(const CDldCellInfo& info);
    static void panelCallback(const CDldCellInfo& info, void* user);
    static void panelOnlyCallback(const CDldCellInfo& info, void* user);
    // Places what the result table's frames carry (the result scores, player 1's place cell);
    // true for a frame that only places.
    bool placeByResultFrame(const CDldCellInfo& info);
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void resultFramesOnlyCallback(const CDldCellInfo& info, void* user);
    static void placeCallback(const CDldCellInfo& info, void* user);
    // Draws the place mark of place p (0 to 3); lost: the first place's other mark.
    void drawPlace(const CDldCellInfo& info, int32_t p, bool lost) const;
    const CDldFile* file(hurdles110::LayoutFile f) const;

    C110MDirector& m_director;
    CDldFile* m_files[hurdles110::NR_LAYOUT_FILES] = {};
    float m_placeX = 0.0f;
    float m_placeY = 0.0f;
};
