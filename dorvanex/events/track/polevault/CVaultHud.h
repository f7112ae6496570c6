// CVaultHud: the pole vault's heads-up over the event heads-up (CEventHudShell, which owns the
// event panel, the rank board of single mode, twelve result scores and the slots): the 53
// elements of its display list (name plates,
// banners, prompts, the button-sequence panel with its time bar and marks, the result panel
// with its rank rows, the end banners), with the cell callbacks that draw the marks' glyphs,
// the result rows and the ranks. The director tells it what to show (the introduction, the
// vault's banner, the marks a vaulter reported, the result with its figures) and asks whether a
// banner has played out; the result rows draw from the standings of the view (VaultHudView) the
// director fills before each update and draw. It reads no director; the players' characters for
// the panel come from the shared game state (CGameWork). The elements and their layers are its
// own (VaultConstants.h).
//
// The elements are slots of a CHudSlots (a cell element shows and hides, and counts as ended).
// An element that could not be made is empty: it counts as ended and every operation on it
// does nothing, so the event never waits on art. A hidden element returns to idle. Owned by the
// director. Main thread only.
#pragma once

#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/events/track/polevault/VaultConstants.h"
#include "dorvanex/events/track/polevault/VaultRules.h"
#include "zq/zq.h"

#include <cstdint>

class CResultScore;
struct CDldCellInfo;

// What the result rows draw each frame, as the director holds it: the standings, and how long
// the result has been shown (ms, the result state's clock), which its hold is timed by.
struct VaultHudView {
    vault::Standing standings[vault::NR_ROWS] = {};
    float resultMs = 0.0f;
};

// What the result panel shows after a vault, as the director decided it: the standings, each
// row's two vaults (m), the vault just made (0 or 1), the new record and the outcome so far (a
// battle's draw, the win, player 1's place in single mode).
struct VaultResult {
    vault::Standing standings[vault::NR_ROWS] = {};
    float heights[vault::NR_ROWS][vault::NR_VAULTS] = {};
    int32_t attempt = 0;
    bool newRecord = false;
    bool draw = false;
    bool won = false;
    int32_t place = 0;
};

class CVaultHud : public CEventHudShell {
public:
    using Prompt = vault::Prompt;
    using Mark = vault::Mark;
    // How the event ended, for the end banner.
    enum class Outcome { WIN, LOSE, DRAW };

    // battle: two vaulters on a split screen (the event's mode, fixed for its life).
    explicit CVaultHud(bool battle);
    ~CVaultHud() override;

    // The director's view, before each update and draw; the heads-up keeps its copy.
    void setView(const VaultHudView& view) { m_view = view; }

    // Test hook: this element (vault::Element) is never made.
    void dropElementForTest(uint32_t element) { m_droppedElement = element; }

    // The panel: shown or not, its single-mode extra, the vaulters' speed gauges (0 to 1).
    void showPanel(bool visible);
    void showPanelExtra(bool visible);
    void resetGauges();
    void setGauge(uint32_t side, float value);

    // The introduction: its banner comes in and holds; the divider of the split screen and the
    // name plates over the vaulters' heads come with it. endIntroduction sends the held banner
    // out and is true when it did (false while it is still coming in, or already going);
    // ended once it has gone.
    void showIntroduction(uint32_t vaulters);
    bool endIntroduction();
    bool isIntroductionEnded() const;
    // A vaulter's name plate over its head (screen position), offset by its character.
    void placeNamePlate(uint32_t side, const ZqVector3& head, int32_t character);
    void hideNamePlates();
    // Hides what the introduction may have left, at the hand-over.
    void hideIntroduction();
    // Battle: the divider mark again, for the next vault after a result board (the board hides
    // it: it would show between the board's rows).
    void showDivider();

    // The vault's banner (first or second vault), then the start signal on it.
    void showVaultBanner(int32_t attempt);
    void showStartSignal();
    bool isVaultBannerEnded() const;

    // Battle: the finished banner over the half of the vaulter that waits for the other; it
    // comes in and holds until the wait ends (endFinished), then goes; ended once it has gone.
    void showFinished(uint32_t side);
    void endFinished(uint32_t side);
    bool isFinishedEnded(uint32_t side) const;

    // What the director shows for a vaulter (side 0 player 1, 1 player 2): its prompts, the
    // marks of its button sequences, their time bar.
    void showPrompt(uint32_t side, Prompt prompt, bool on);
    // The marks of a sequence (MAX_BUTTONS values, the first `needed` shown) and the full bar.
    void showMarks(uint32_t side, const int32_t* pattern, int32_t needed);
    void setMark(uint32_t side, int32_t i, Mark mark);
    // The sequence's marks have ended: every shown mark answered and played out.
    bool isSequenceEnded(uint32_t side) const;
    // What draws mark i of the side (its layer player, as the layout observer names it); null
    // while the mark has none.
    const void* getMarkSource(uint32_t side, uint32_t i) const;
    void setPanelTime(uint32_t side, float fractionLeft);
    void hidePanel(uint32_t side);

    // The result panel: each vault's places start in entry order.
    void resetRanks();
    // The scores, the record mark, the places advanced; the panel comes in, holds with its rank
    // rows for its time (longer with a new record, by the view's resultMs) and goes out, and
    // is hidden once it has gone (the director plays its sounds). skipResult cuts a hold short
    // and is true when it did (false while the panel comes in or goes).
    void showResult(const VaultResult& result);
    bool skipResult();
    // The hold is over: the panel goes or has gone.
    bool isResultHoldEnded() const;
    bool isResultEnded() const;
    void hideScores();

    // The end banner; ended when it has played.
    void showOutcome(Outcome outcome);
    bool isOutcomeEnded() const;

    static void markCallback(const CDldCellInfo& info, void* user);
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void rankCallback(const CDldCellInfo& info, void* user);

private:
    // Where a banner or panel that comes in, holds and goes out stands; the heads-up steps it
    // at the start of its update. `held`: the hold has lasted one update, from when it may end.
    enum class Showing : uint8_t { NONE, IN, HOLD, OUT, ENDED };
    struct Show {
        Showing stage = Showing::NONE;
        bool held = false;
    };

    // The elements by number (vault::Element; a cell element counts as ended) with their
    // callbacks.
    void startOwn() override;
    // What came in, held or went out moves on to its next part, from what the slots played up
    // to the last frame; then the slots step.
    void updateBeforeSlots(float dt) override;
    // A result score: group 0 and 1 the vaults, 2 the best; rows in standings order.
    CResultScore* getResultScore(uint32_t group, uint32_t row) const;
    // What a per-mark or per-row callback is handed.
    struct Context {
        CVaultHud* hud = nullptr;
        uint32_t index = 0;
    };
    void makeElements();
    void add(uint32_t element, uint32_t layout, uint32_t value, bool cell, uint32_t priority);
    void startRankRows();
    void stepIntroduction();
    void stepFinished(uint32_t side);
    void stepResult();
    void closeIntroduction();
    void closeResult();
    void advanceRankOrder(const VaultResult& result);

    const bool m_battle;
    VaultHudView m_view;
    // The result shown lately had a new record.
    bool m_newRecord = false;
    Context m_markContext[2 * vault::MAX_BUTTONS];
    Context m_rankContext[vault::NR_ROWS];
    int32_t m_pattern[vault::NR_SIDES][vault::MAX_BUTTONS] = {};
    int32_t m_needed[vault::NR_SIDES] = {};
    float m_barLength[vault::NR_SIDES] = {};
    float m_barPos[vault::NR_SIDES] = {};
    int32_t m_rankOrder[vault::NR_ROWS] = {0, 1, 2, 3};
    int32_t m_rankRow = 4;
    uint32_t m_droppedElement = vault::NR_ELEMENTS;
    Show m_introduction;
    Show m_finished[vault::NR_SIDES];
    Show m_result;
    // The element of the end banner shown.
    uint32_t m_endElement = vault::E_END_WIN;
};
