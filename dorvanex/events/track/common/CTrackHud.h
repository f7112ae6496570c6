// CTrackHud: the one heads-up of a sprint race (100 m, 110 m), over the event heads-up
// (CEventHudShell, which owns the race's layout elements and the event panel): the live times and
// result rows (CTrackLayout) and the race's intentions the director states (show the introduction,
// start the clocks, the set, the gun, the result board, the outcome, the ticket). The layer and
// element numbers come from the race's RaceHudTable; each race's controller adds its element list,
// its result board's cell callbacks and where player 1's place mark stands, drawn from a small view
// of the race's places that its director hands it before each update and draw. It reads no
// director; the players' characters for the panel's portraits come from the shared game state
// (CGameWork). A missing element (its layout not loaded) counts as ended and every operation skips
// it, so the race never waits on art. Main thread only.
#pragma once

#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/event/HudShowing.h"
#include "dorvanex/events/track/common/CTrackLayout.h"
#include "dorvanex/events/track/common/RaceConstants.h"

#include <cstdint>
#include <span>

class CResultScore;
class CScoreBase;

// What the result board shows beside its rows: the new-record mark, and how long the board
// holds (ms) once it has come in.
struct TrackResultView {
    bool record = false;
    float holdMs = 0.0f;
};

class CTrackHud : public CEventHudShell {
public:
    ~CTrackHud() override;

    // The introduction: the panel's introduction and "press a button", which loops once it has
    // come in and goes out when the introduction ends.
    void showIntroduction();
    void hideIntroductionPrompt();
    void hideIntroductionPanel();
    // The race panel (extra: the best-record part) with the clocks and time plates, stopped;
    // battle adds player 2's and the split bar.
    void showRacePanel(bool extra);
    void startClocks();
    void runClocks();
    void stopClock(uint32_t player);
    void hideClocks();
    // The live times: player 1's and player 2's (battle) or the best record.
    void showTimes();
    void hideTimes();
    void setTime(uint32_t player, float seconds);
    void setGauge(float value, uint32_t player);
    void showSet();
    void showGun();
    // The false start's call (the fouler's in battle), read by both players.
    void showFoul(uint32_t fouler);
    void hidePrompt(uint32_t player);
    // The result board (battle's own layers, single mode with player 1's place mark and the
    // view's new-record mark) comes in, holds its time and goes out; skipResult cuts the hold
    // short from the next update on.
    void showResult(const TrackResultView& result);
    void skipResult();
    // The board has come in: it holds from the next update on.
    bool isResultEntranceEnded() const;
    // The board has gone.
    bool isResultEnded() const;
    void showResultRow(uint32_t row, float seconds);
    void hideResultRows(uint32_t rows);
    // The best-record part of the panel goes with the board.
    void hidePanelExtra();
    void showOutcome(RaceOutcome outcome);
    bool isCaptionEnded() const;

    // What the tests and the view checks read.
    bool isShown(uint32_t e) const { return m_slots.isShown(e); }
    // The layer element e plays (0 for a missing element).
    uint32_t getLayer(uint32_t e) const;
    // The live time of player p (0, 1), the best record (2).
    CScoreBase* time(uint32_t i) const { return m_layout.time(i); }
    // The result board's figures (the shell's result scores) by the board's grid: one group, the
    // times (TIMES), in rows 0 to 3 by place; null out of range.
    static constexpr uint32_t TIMES = 0;
    static constexpr uint32_t NR_RESULT_GROUPS = 1;
    CResultScore* getResultScore(const uint32_t group, const uint32_t row) const {
        return group < NR_RESULT_GROUPS && row < CTrackLayout::NR_RESULT_ROWS
                   ? scoreAt(group * CTrackLayout::NR_RESULT_ROWS + row)
                   : nullptr;
    }

    // A race's element row: {index into the files, first layer, priority, index into the
    // callbacks (0: none)}.
    struct Element {
        uint32_t file;
        uint32_t layer;
        uint32_t priority;
        uint32_t callback;
    };

protected:
    // battle: two players on a split screen (the race's mode, fixed for its life).
    CTrackHud(bool battle, const RaceHudTable& table);

    // Plays element e from layer, drawn; a call for both players (perHalf) is drawn in each half
    // of a split screen.
    void play(uint32_t e, uint32_t layer, SlotEnd end, bool perHalf = false);
    // The calls both players read (the set, the gun, a false start, whoever made it, and the
    // verdicts) show in each half of a split.
    static constexpr bool SHARED = true;
    const CDldFile* file(uint32_t f) const {
        ZQ_ASSERT(f < NR_FILES, "file out of range");
        return m_files[f];
    }
    // The race's element list rows and its callbacks (index 0: none).
    virtual std::span<const Element> elements() const = 0;
    virtual std::span<const CDldCellCallback> callbacks() const = 0;
    // Places what the result board's frames carry (the result rows, player 1's place mark
    // through setPlaceMarkAt); true for a frame that only places.
    virtual bool placeByResultFrame(const CDldCellInfo& info) = 0;
    void setPlaceMarkAt(const float x, const float y) {
        m_placeX = x;
        m_placeY = y;
    }
    // The race panel's callback: its frames place the clocks, the time plates and the live
    // times; the race's title stands at its anchor; other cells are drawn.
    static void panelCallback(const CDldCellInfo& info, void* user);
    // The hud of a callback's user data.
    template <typename Hud> static Hud* from(void* const user) {
        return static_cast<Hud*>(static_cast<CTrackHud*>(user));
    }

    CTrackLayout m_layout;

private:
    static constexpr uint32_t NR_FILES = 8;
    // The introduction's prompt loops once it has come in.
    void loopIntroductionPrompt();
    void holdResult();
    void closeResult();

    // The displays and rows.
    bool loadOwn() override;
    // The elements from the race's layouts, the displays.
    void startOwn() override;
    // The introduction's prompt loop, the result board's next part.
    void updateBeforeSlots(float dt) override;
    // The places the race panel and the result board give (on undrawn frames too).
    void updateAfterSlots(float dt) override;
    // The live times while shown and the result rows.
    void drawOwn() override;
    void releaseOwn() override;
    bool placeByPanel(const CDldCellInfo& info);
    static void panelOnlyCallback(const CDldCellInfo& info, void* user);
    static void resultFramesOnlyCallback(const CDldCellInfo& info, void* user);

    const RaceHudTable& m_table;
    CDldFile* m_files[NR_FILES] = {};
    bool m_timesShown = true;
    // The introduction's prompt is coming in.
    bool m_promptEntering = false;
    // The result board's parts, stepped at the start of the update.
    HudShowing m_result;
    TrackResultView m_resultView;
    float m_placeX = 0.0f;
    float m_placeY = 0.0f;
};
