// CJavelinHud: the javelin's heads-up over the event heads-up (CEventHudShell, which owns the
// event panel, the rank board of single mode, twelve result scores and the slots): up to 22
// layout elements from layouts 42, 50, 56 and
// 73: the introduction banner, the attempt number and start signal, the tap and angle
// prompts, each player's power and angle gauge, the foul mark, the result table after each
// attempt with its rows, the new-record mark and the end element. The cell callbacks take the
// gauges' places from the root panel, fill the power gauge by the shown value and fill the
// result table row by row (place marks, portraits, scores, entrants, row frames) from its copy
// of the standings (JavelinHudView), which the director fills before each update and draw. A
// slot whose layout or layer is missing draws nothing and its waits count as ended, so the event
// never waits on art. Owned by the director, which drives it through the heads-up life and tells
// it what to show with the figures to show; it reads no director and plays
// no sound (the director plays the result's). Main thread only.
#pragma once

#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/event/CRankBoard.h"

#include <cstdint>

class CResultScore;
struct CDldCellInfo;

// What the result table's rows draw each frame, as the director holds it: the standings.
struct JavelinHudView {
    CRankRecord standings[4];
};

// What the result table shows after an attempt, as the director decided it: the attempt (0 or
// 1), the new record, the standings (first id the entrant: 0 and 1 the players, 2 to 4 the
// rivals), each entry's two throws (m; 0 the human or player 1, 1 player 2 or the first rival)
// and the outcome so far (single mode the human's place, battle the draw).
struct JavelinResult {
    int32_t attempt = 0;
    bool newRecord = false;
    CRankRecord standings[4];
    float distances[4][2] = {};
    int32_t place = 4;
    bool draw = false;
};

class CJavelinHud : public CEventHudShell {
public:
    static constexpr uint32_t NR_SLOTS = 23;
    static constexpr float GAUGE_STEP = 0.008f;
    static constexpr float GAUGE_REST = 0.009f;
    static constexpr float RANK_BOARD_MS = 3000.0f;

    explicit CJavelinHud(bool battle);
    ~CJavelinHud() override;

    // The director's view, before each update and draw; the heads-up keeps its copy.
    void setView(const JavelinHudView& view) { m_view = view; }
    // Each attempt; attempt 1 also resets the panel's gauges.
    void reset(int32_t attempt);

    void showBanner(int32_t attempt);
    // The introduction's end: the banner closes, the intro's title goes.
    void closeBanner();
    bool isBannerActive() const { return m_banner != BannerPart::NONE; }
    void playAttemptNumber(int32_t attempt);
    bool isAttemptNumberEnded() const;
    void playStartSignal();
    void showTapPrompt(uint32_t player);
    void hideTapPrompt(uint32_t player);
    void showPowerGauge(uint32_t player);
    void showToThrowGauge(uint32_t player);
    bool isToThrowGaugeEnded(uint32_t player) const;
    void showAngleGauge(uint32_t player);
    void freezeGauge(uint32_t player);
    void hideGauge(uint32_t player);
    void showAnglePrompt(uint32_t player);
    void hideAnglePrompt(uint32_t player);
    // The foul mark plays; the heads-up hides it once it has played out.
    void showFoul(uint32_t player);
    bool isFoulEnded(uint32_t player) const;
    void setGaugeTarget(uint32_t player, float value);
    float getGaugeShown(uint32_t player) const {
        ZQ_ASSERT(player < 2, "player out of range");
        return m_gaugeShown[player];
    }
    // One frame of the shown gauge towards the target.
    static float stepGauge(float shown, float target);

    // The result table after an attempt: it comes in, holds (longer for a new record) and goes,
    // stepped by update() from the next frame on; its time counts from then.
    void showResult(const JavelinResult& result);
    // A press while the table holds: it goes at once (ignored in its other phases).
    void skipResult();
    bool isResultHeld() const { return m_resultPhase == ResultPhase::HOLD; }
    bool isResultClosing() const { return m_resultPhase == ResultPhase::CLOSE; }
    // The table has gone, or goes in this frame's update.
    bool isResultEnded() const;
    float getResultTime() const { return m_resultTime; }
    int32_t getHighlightRow() const { return m_highlightRow; }
    int32_t getRowFrame(uint32_t row) const {
        ZQ_ASSERT(row < NR_ROWS, "row out of range");
        return m_rowFrame[row];
    }
    // The verdict at the event's end, as player 1 sees it (battle: player 2 won is LOSE); a draw
    // in battle mode only.
    enum class Outcome : uint32_t { WIN = 0, LOSE = 1, DRAW = 2 };
    void showOutcome(Outcome outcome);
    bool isOutcomeEnded() const;
    void setPanelVisible(bool visible);
    void setExtraVisible(bool visible);
    // Battle: the split screen's divider mark, from the introduction on; the result table
    // hides it (it would show between the table's rows), and the director shows it again for
    // the next attempt.
    void showDivider();
    void setPanelGauge(float value, uint32_t player);
    // Group 0 attempt 1, group 1 attempt 2, group 2 best; rows in standings order. Null out of
    // range.
    CResultScore* getResultScore(uint32_t group, uint32_t row) const;
    // Where the root panel put a gauge: 0, 1 the angle gauges, 2, 3 the to-throw gauges, 4, 5
    // the power gauges (players 1, 2).
    float getElementX(uint32_t i) const {
        ZQ_ASSERT(i < 6, "gauge element out of range");
        return m_elementPos[i][0];
    }
    float getElementY(uint32_t i) const {
        ZQ_ASSERT(i < 6, "gauge element out of range");
        return m_elementPos[i][1];
    }
    // The power gauge's fill of a part: the lower part 0..0.4, the middle 0.4..0.6, the upper
    // 0.6..1 of the shown value, each as 0..1.
    static float lowerFill(float shown);
    static float middleFill(float shown);
    static float upperFill(float shown);

    static void rootCallback(const CDldCellInfo& info, void* user);
    static void gaugeCallback(const CDldCellInfo& info, void* user);
    static void tableCallback(const CDldCellInfo& info, void* user);
    static void rowCallback(const CDldCellInfo& info, void* user);

private:
    // The root's anchors only, nothing drawn; takeAnchor is true for an anchor it took.
    static void rootAnchors(const CDldCellInfo& info, void* user);
    bool takeAnchor(const CDldCellInfo& info);
    // The attempt banner's parts: it opens, loops while held and closes (then hidden).
    enum class BannerPart : uint8_t { NONE, OPENING, HELD, CLOSING };

    // The result table's phases; IDLE before it is shown and once it has gone.
    enum class ResultPhase : int32_t { SHOW = 0, HOLD = 1, CLOSE = 2, IDLE = 3 };
    // Layout 73 into bank 1.
    bool loadOwn() override;
    // The slots and their callbacks; the root panel's intro plays.
    void startOwn() override;
    // The result table's phase and the played-out foul marks, then the gauges, the banner and
    // the root panel's intro step.
    void updateBeforeSlots(float dt) override;

    // What a per-player or per-row callback is handed.
    struct Context {
        CJavelinHud* hud = nullptr;
        uint32_t index = 0;
    };
    enum Slot : uint32_t {
        ROOT = 1,
        ATTEMPT = 2,
        GAUGE_1 = 3,
        GAUGE_2 = 4,
        TAP_1 = 5,
        TAP_2 = 6,
        FOUL_1 = 9,
        FOUL_2 = 10,
        END = 11,
        ANGLE_PROMPT_1 = 12,
        ANGLE_PROMPT_2 = 13,
        TABLE = 15,
        RECORD_MARK = 16,
        BANNER = 17,
        DIVIDER = 18,
        ROW_1 = 19,
        ROW_2 = 20,
        ROW_3 = 21,
        ROW_4 = 22,
    };
    // The result table's rows in standings order, one slot each.
    static constexpr uint32_t NR_ROWS = 4;
    static constexpr uint32_t ROW_SLOTS[NR_ROWS] = {ROW_1, ROW_2, ROW_3, ROW_4};
    static uint32_t rowSlot(const uint32_t row) {
        ZQ_ASSERT(row < NR_ROWS, "row out of range");
        return ROW_SLOTS[row];
    }
    // Plays the slot from the layer (negative: the one it has) at the speed.
    void play(uint32_t slot, int32_t layer, SlotEnd end, float speed = 1.0f);
    uint32_t nrRows() const { return m_battle ? 2u : 4u; }
    // The gauge element's place from the root panel's anchor kind (0 angle, 1 to-throw, 2
    // power) for a player.
    void placeGauge(uint32_t player, uint32_t kind);
    void setScoresVisible(bool visible);
    // The result table's phase for this frame; the foul marks that have played out hidden.
    void stepResult(float dt);
    void hideEndedFouls();

    const bool m_battle;
    // Each player's prompts, gauge and foul mark; the one thrower of single mode has the first
    // player's whichever player he is.
    const PlayerSlots m_tapSlots;
    const PlayerSlots m_angleSlots;
    const PlayerSlots m_gaugeSlots;
    const PlayerSlots m_foulSlots;
    JavelinHudView m_view;
    float m_elementPos[6][2] = {};
    Context m_gaugeContext[2];
    Context m_rowContext[NR_ROWS];
    float m_gaugeShown[2] = {};
    float m_gaugeTarget[2] = {};
    bool m_gaugeMoving[2] = {};
    int32_t m_rowFrame[NR_ROWS] = {0, 1, 2, 3};
    // The human's row, or none.
    static constexpr int32_t NO_HIGHLIGHT = static_cast<int32_t>(NR_ROWS);
    int32_t m_highlightRow = NO_HIGHLIGHT;
    ResultPhase m_resultPhase = ResultPhase::IDLE;
    // The table was asked for in this frame (it steps from the next); a press asked it to go.
    bool m_resultAsked = false;
    bool m_resultSkipped = false;
    float m_resultTime = 0.0f;
    bool m_foulShown[2] = {};
    bool m_newRecordShown = false;
    BannerPart m_banner = BannerPart::NONE;
    uint8_t m_rootIntro = false;
};
