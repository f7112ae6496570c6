// C100MHud: the 100 m's heads-up controller: the event panel (CEventHud) and the thirteen layout
// elements of layouts 73, 56, 50, 42 and 54 (the race panel and its introduction, the captions,
// the prompts, the result board with player 1's medal and the new-record mark, the running clocks
// and time plates, the split bar), the live times and the result rows. Its cell callbacks take
// the clocks' and times' places from the race panel's frames and fill the result board row by
// row (plates, portraits, labels, medals) from the director's place table. A missing element
// (its layout not loaded) counts as ended and every operation skips it, so the race never waits
// on art. Owned by the director. Main thread only.
#pragma once

#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/events/track/common/CTrackHud.h"

#include <cstdint>
#include <memory>

class C100MDirector;
class CDldFile;
struct CDldCellInfo;

class C100MHud : public CTrackHud {
public:
    static constexpr uint32_t NR_FILES = 5;

    explicit C100MHud(C100MDirector& director);
    ~C100MHud();

    // At the chapter's create: the displays and rows, the event panel's element lists.
    void load();
    // At the start: the elements from the five layouts and the displays. False only when the
    // element list cannot be made.
    bool createElements();
    // Then the event panel with the players' portraits.
    void createPanel();
    // Each frame: the elements, the places the race panel and the result board give (on undrawn
    // frames too), the panel.
    void update(float dt);
    // The elements, the live times, the result rows, the panel.
    void draw();
    // Safe to call twice.
    void release();

    // Player 1's medal over its row of the board.
    void showMedal();

private:
    // Moves what a race-panel frame places (the time plates and live times, the clocks); false
    // for other cells.
    bool placeByFrame(const CDldCellInfo& info);
    static void timerFrameCallback(const CDldCellInfo& info, void* user);
    static void framesOnlyCallback(const CDldCellInfo& info, void* user);
    // Places what the result board's frames carry (the result rows, player 1's medal position);
    // true for a frame that only places.
    bool placeByResultFrame(const CDldCellInfo& info);
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void resultFramesOnlyCallback(const CDldCellInfo& info, void* user);
    static void medalCallback(const CDldCellInfo& info, void* user);

    C100MDirector& m_director;
    CDldFile* m_files[NR_FILES] = {};
    float m_medalX = 0.0f;
    float m_medalY = 0.0f;
};
