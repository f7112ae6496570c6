// CLJHud: the long jump's heads-up over the event heads-up (CEventHudShell, which owns the event
// panel, the rank board of single mode, the result board's scores and the slots): eleven slots
// over the gauge (50), ready (73), button (56) and result (42) layouts, each started on a slot's
// first layer and priority, and every cell callback they call: the intro's anchors that place the
// speed bars, the attempt mark, the speed bars' fill, the result board's rows and the standing
// badge. The director states what to show (the introduction, a try, a prompt, the result); the
// heads-up picks the slots and layers. A slot whose layout or layer the data lacks draws nothing
// and counts as ended, so that a state waiting on it moves on. The callbacks read the heads-up's
// copy of the event's view (LongJumpHudView: the standings, the speed bars, whether an attempt
// runs), which the director fills before each update and draw; the players' characters for the
// panel come from the shared game state (CGameWork). Main thread only.
#pragma once

#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/event/HudShowing.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/events/track/longjump/LongJumpRules.h"

#include <array>
#include <cstdint>

class CDldLayer;
class CResultScore;
struct CDldCellInfo;

// What the heads-up's callbacks draw, as the director holds it.
struct LongJumpHudView {
    // The director is in its rank board state (the board is drawn then).
    bool rankBoardShown = false;
    // From the fade before an attempt to the end of its jumps.
    bool attemptRunning = false;
    // Each side's jumper (single mode: side 1 has none) and its smoothed speed ratio.
    bool jumper[2] = {};
    float speedRatio[2] = {};
    longjump::Standings standings = {};
    // A battle's two bests are a tie.
    bool tie = false;
};

class CLJHud : public CEventHudShell {
public:
    static constexpr uint32_t NR_SLOTS = 11;
    static constexpr uint32_t NR_SCORE_COLUMNS = 3;
    static constexpr uint32_t NR_SCORE_ROWS = 4;
    // The speed bar's frame: the run-up, the take-off, the open take-off window.
    enum class Bar : uint32_t { RunUp, TakeOff, Window };

    // battle: two jumpers on a split screen (no rank board).
    explicit CLJHud(bool battle);
    ~CLJHud() override;

    // The director's view, before each update and draw; the heads-up keeps its copy.
    void setView(const LongJumpHudView& view) { m_view = view; }

    // The introduction: its prompt (looping once its first layer has played), the gauge, and
    // in battle mode the attempt mark.
    void showIntroduction();
    // The gauge goes and the prompt plays out.
    void endIntroduction();
    // The first or the second try's banner.
    void showTry(bool first);
    void showGo();
    // The banner of a jumper that fouled, once every jumper finished.
    void showFoul(uint32_t player);
    // Battle: a jumper finished, fouled or waiting for the other (the wait loops once the
    // finish has played).
    void showFinished(uint32_t player, bool foul);
    // Every jumper has finished: no one waits any longer (a finish still playing plays out).
    void endWaits();
    // The tapping and the jump prompts of a jumper (slot per player).
    void showTapPrompt(uint32_t player);
    void showJumpPrompt(uint32_t player);
    void hidePrompt(uint32_t player);
    // The calls (a foul, a battle's finish) have been shown to their end.
    bool areCallsEnded() const;
    bool isPromptShown(uint32_t player) const;
    void showBar(uint32_t player, Bar bar);
    void hideBar(uint32_t player);
    bool isBarShown(uint32_t player) const;
    // The panel's gauge of a player (ratio 0..1), reset for a new attempt.
    void setGauge(float ratio, uint32_t player);
    void resetGauges();
    // The result board comes in (single mode with the new record's banner), loops once in
    // (with the badge) for holdMs, and plays out (the record's banner stays); skipResult cuts
    // the hold short from the next update on.
    void showResult(bool newRecord, float holdMs);
    void skipResult();
    // The board has come in: it holds from the next update on.
    bool isResultEntranceEnded() const;
    // The board has played out (or is missing).
    bool isResultEnded() const;
    // The result scores from the standings and each attempt's distances, shown or hidden.
    void showScores(bool shown, const longjump::Standings& standings,
                    const longjump::Distances& distances);
    // How the event ended for player 1, for the final banner.
    enum class Outcome : uint8_t { WIN, LOSE, DRAW };
    void showOutcome(Outcome outcome);
    bool isBannerEnded() const;

    // Where the result board drew the player's row (single mode); false before it has.
    bool getPlayerRow(float& x, float& y) const;
    // The result board's scores: column 0 the bests, 1 and 2 the attempts; rows in standings
    // order. Null before the start or out of range.
    CResultScore* getResultScore(uint32_t column, uint32_t row) const;

private:
    struct BarContext {
        const CLJHud* hud = nullptr;
        uint32_t player = 0;
    };
    // The event's own layouts (73, 56) queued.
    bool loadOwn() override;
    // The slots from the loaded layouts, hidden, with their callbacks; the panel shown.
    void startOwn() override;
    // The introduction's prompt loop, the result board's next part.
    void updateBeforeSlots(float dt) override;
    // Plays the slot from the layer; nothing when slot and layer equal the last call's.
    void play(uint32_t slot, uint32_t layer, SlotEnd end);
    void hide(uint32_t slot);
    // The layer the slot was last switched to (0 for an empty slot).
    uint32_t layerOf(uint32_t slot) const;
    // The introduction's prompt loops once its first layer has played.
    void updateIntroduction();
    // The board's loop once in, its exit after its hold or the skip.
    void holdResult();
    void closeResult();
    // The player's place in the standings (0 first), 4 when absent.
    uint32_t playerPlace() const;

    // The slots' cell callbacks; user is the CLJHud (the speed bars: their BarContext).
    static void gaugeCallback(const CDldCellInfo& info, void* user);
    static void attemptCallback(const CDldCellInfo& info, void* user);
    static void speedBarCallback(const CDldCellInfo& info, void* user);
    static void resultBoardCallback(const CDldCellInfo& info, void* user);
    static void badgeCallback(const CDldCellInfo& info, void* user);

    const bool m_battle;
    LongJumpHudView m_view;
    int32_t m_lastSlot = -1;
    int32_t m_lastLayer = -1;
    std::array<BarContext, 2> m_bars = {};
    // The introduction's prompt plays its first layer.
    bool m_introPrompting = false;
    // A battle jumper's finish plays before his wait.
    std::array<bool, 2> m_waitNext = {};
    // The result board's parts, stepped at the start of the update.
    HudShowing m_result;
    bool m_resultRecord = false;
    bool m_playerRowKnown = false;
    float m_playerRowX = 0.0f;
    float m_playerRowY = 0.0f;
};
