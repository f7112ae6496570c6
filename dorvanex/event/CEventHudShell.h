// CEventHudShell: every event's heads-up. It owns the event panel (CEventHud), the event's own
// layout slots (CHudSlots), in single mode the rank board where the event has one (CRankBoard)
// and the result scores where it has them (CResultScore), drives their life for the base
// (load, isLoaded, start, update, draw, release) and draws them in one order: the slots, the
// panel, what the event draws of its own, the rank board, the scores. The ticket's move is the
// panel's. An event's heads-up derives from it and gives its slot table (startOwn) and its
// intentions; where it steps or places something each frame it does so in the update hooks.
// A part whose layout is missing draws nothing and its waits count as ended. Main thread only.
#pragma once

#include "dorvanex/event/CHudBase.h"
#include "dorvanex/event/CHudSlots.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEventHud;
class CRankBoard;
struct CRankRecord;
class CResultScore;

class CEventHudShell : public CHudBase {
public:
    using Callback = CHudSlots::Callback;

    // What an event's heads-up holds besides the panel and its slots.
    struct Parts {
        // The event: the panel's and the scores' format.
        uint32_t event = 0;
        // Room in the slots' element list; 0: the event makes no slots.
        uint32_t nrSlots = 0;
        // The rank board (single mode only): its board in layout 58, its hold, its rows' width.
        bool rankBoard = false;
        uint32_t board = 0;
        float boardMs = 0.0f;
        bool largeRows = false;
        // Result scores (every event's result figures; no heads-up makes its own), made hidden
        // at start; the event shows them and places them.
        uint32_t nrScores = 0;
        // The scores are drawn by the event's own cells (where its table places them), not by
        // the shell.
        bool scoresDrawnByCells = false;
    };

    ~CEventHudShell() override;

    // The panel's and the board's element lists, the board's layout, the slots' list, then what
    // the event loads of its own (loadOwn). False when the slots' list or the event's own
    // cannot be.
    bool load() final;
    bool isLoaded() const final;
    // The panel with the players' characters, the board, the scores, then the event's slots
    // (startOwn); false without the slots' list (the event then runs without them).
    bool start() final;
    // updateBeforeSlots, the slots, updateAfterSlots, the panel (dt milliseconds).
    void update(float dt) final;
    // The slots, the panel, drawOwn, the board, the scores.
    void draw() final;
    // Safe before start and twice.
    void release() final;

    void startTicketMove() final;
    bool isTicketMoveEnded() const final;

    // The standings on the rank board, from the event's rows: the board comes in, holds its time
    // and goes out, stepped after the slots. Without a board (battle mode) nothing shows.
    void showStandings(const CRankRecord* rows, uint32_t count);
    // A press that cuts the board's hold short (player 1's, read by the event this frame): the
    // hold ends at the board's step of this frame; nothing while it comes in or goes.
    void skipStandings() { m_skipStandings = true; }
    // The board has gone out again, or there is none.
    bool isStandingsEnded() const;

    CEventHud& getPanel() const { return *m_pPanel; }
    const CHudSlots& getSlots() const { return m_slots; }
    bool hasRankBoard() const { return m_pRankBoard != nullptr; }

protected:
    CEventHudShell(const Parts& parts, bool battle);

    bool isBattle() const { return m_battle; }
    // Null without a board (battle mode or an event without one).
    CRankBoard* getRankBoard() const { return m_pRankBoard.get(); }
    // Null out of range and before start.
    CResultScore* scoreAt(uint32_t i) const;
    uint32_t getScoreCount() const { return static_cast<uint32_t>(m_scores.size()); }

    // The event's own requests at load; false when they cannot be made.
    virtual bool loadOwn() { return true; }
    virtual bool isOwnLoaded() const { return true; }
    // The event's slots from its table, their callbacks, what shows first and the displays of
    // its own.
    virtual void startOwn() = 0;
    // The event's steps that read what has shown until now.
    virtual void updateBeforeSlots(float /*dt*/) {}
    // What the slots' new frames place (on undrawn frames too), the event's own updates.
    virtual void updateAfterSlots(float /*dt*/) {}
    // What the event draws of its own over the panel.
    virtual void drawOwn() {}
    virtual void releaseOwn() {}

    CHudSlots m_slots;

private:
    const Parts m_parts;
    const bool m_battle;
    const std::unique_ptr<CEventHud> m_pPanel;
    std::unique_ptr<CRankBoard> m_pRankBoard;
    // A press handed over this frame to end the board's hold.
    bool m_skipStandings = false;
    std::vector<std::unique_ptr<CResultScore>> m_scores;
    bool m_started = false;
};
