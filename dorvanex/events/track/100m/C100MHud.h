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
#include "dorvanex/events/track/common/CTrackLayout.h"

#include <cstdint>
#include <memory>

class C100MDirector;
class CDldFile;
class CEventHud;
class CResultScore;
class CScoreBase;
struct CDldCellInfo;

class C100MHud {
public:
    static constexpr uint32_t NR_FILES = 5;

    explicit C100MHud(C100MDirector& director);
    ~C100MHud();
    C100MHud(const C100MHud&) = delete;
    C100MHud& operator=(const C100MHud&) = delete;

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

    // Plays element e from layer in a play mode (drawing on).
    void play(uint32_t e, uint32_t layer, uint32_t mode) { m_layout.play(e, layer, mode); }
    void hide(uint32_t e) { m_layout.hide(e); }
    void setSpeed(uint32_t e, float speed) { m_layout.setSpeed(e, speed); }
    bool isEnd(uint32_t e) const { return m_layout.isEnd(e); }
    bool isShown(uint32_t e) const { return m_layout.isShown(e); }
    uint32_t getLayer(uint32_t e) const { return m_layout.getLayer(e); }
    // Player 1's medal over its row of the board.
    void showMedal();
    // The live time of player p (0, 1), the best record (2).
    CScoreBase* time(uint32_t i) const { return m_layout.time(i); }
    CResultScore* resultRow(uint32_t i) const { return m_layout.resultRow(i); }
    // Never null.
    CEventHud& getPanel() const { return *m_panel; }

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
    std::unique_ptr<CEventHud> m_panel;
    CTrackLayout m_layout;
    CDldFile* m_files[NR_FILES] = {};
    float m_medalX = 0.0f;
    float m_medalY = 0.0f;
};
