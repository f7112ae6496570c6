// CWLHud: the weight-lifting event's heads-up, an arena heads-up (the event panel over the
// event's slots) with the record board (single mode), the twelve result figures, and 40 numbered
// slots of the arena heads-up's CHudSlots, each one layer of a resident layout (the frame and lift
// displays of layout 50, the button prompts of 56, the captions of 73, the result panel of 42).
// The director states what to show (the introduction, the attempt's banner, the weight choice,
// the lift display, the result, the outcome); this class picks the slots and layers and plays
// them, and its element callbacks draw the lifters' state: the anchors that place the other
// slots, the two mash gauges and the balance bars with the needle, the chosen weight's digits,
// the time gauge with its blink, the result panel's rows and the rank caption. What they draw
// is the LiftingHudView the director sets before each update and draw; the records an intention
// shows come with it. A layout the bank lacks leaves its slots empty; an empty slot counts as
// ended, so no wait on it holds the event. Owned by the director; main thread only.
#pragma once

#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/event/CHudSlots.h"
#include "dorvanex/event/HudShowing.h"
#include "dorvanex/events/arena/common/ArenaCells.h"
#include "dorvanex/events/arena/common/ArenaResultPanel.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/events/arena/weightlifting/LiftingRules.h"
#include "zq/zq.h"

#include <cstdint>

class CResultScore;
struct CDldCellInfo;

// One lifter as the heads-up shows it: its lift's state, gauges, balance and timer.
struct LifterView {
    // False for a lifter not in play: its gauges, weight and time gauge show nothing.
    bool present = false;
    lifting::LiftState state = lifting::LiftState::NONE;
    bool mash = false;
    bool balancePhase = false;
    bool completed = false;
    bool failed = false;
    bool heldToEnd = false;
    bool finished = false;
    bool gaugesFull = false;
    float gaugeA = 0.0f;
    float gaugeB = 0.0f;
    float balance = 0.0f;
    float balanceSpeed = 0.0f;
    // Milliseconds in the lift's state.
    float timer = 0.0f;
    int32_t weightKg = 0;
};

// What the heads-up draws, as the director holds it when the frame is updated and drawn.
struct LiftingHudView {
    // Past the weight choice: the lifts' time gauges run.
    bool liftsBegun = false;
    LifterView lifters[2];
    // The result panel's rows in ranking order, each row's rank glyph column, and the human's
    // place (1 to 4).
    lifting::Record records[lifting::NR_RECORDS];
    uint32_t rankColumns[lifting::NR_RECORDS] = {};
    int32_t humanPlace = 1;
};

class CWLHud : public CEventHudShell {
public:
    static constexpr uint32_t NR_SLOTS = 40;
    // Slots; each lifter's own come in pairs, reached by the PlayerSlots below. The spare slots
    // are made with the others and never played.
    enum SLOT : uint32_t {
        SLOT_FRAME = 0,
        SLOT_SPARE_GAUGE = 1,
        SLOT_INTRO = 2,
        SLOT_SPARE_PROMPT = 3,
        SLOT_CAPTION = 4,
        SLOT_RESULT = 5,
        SLOT_NEW_RECORD = 6,
        SLOT_RANK = 7,
        SLOT_DIVIDER = 8,
        SLOT_LIFT_1 = 9,
        SLOT_LIFT_2 = 10,
        SLOT_FIRST_SIDE_1 = 11,
        SLOT_FIRST_SIDE_2 = 12,
        SLOT_SECOND_SIDE_1 = 13,
        SLOT_SECOND_SIDE_2 = 14,
        SLOT_PRESS_1 = 15,
        SLOT_PRESS_2 = 16,
        SLOT_WEIGHT_1 = 17,
        SLOT_WEIGHT_2 = 18,
        SLOT_SPARE_GAUGE_1 = 19,
        SLOT_SPARE_GAUGE_2 = 20,
        SLOT_CHOICE_CAPTION = 21,
        SLOT_HEAVIER_1 = 22,
        SLOT_HEAVIER_2 = 23,
        SLOT_LIGHTER_1 = 24,
        SLOT_LIGHTER_2 = 25,
        SLOT_MAX_MARKER_1 = 26,
        SLOT_MAX_MARKER_2 = 27,
        SLOT_MIN_MARKER_1 = 28,
        SLOT_MIN_MARKER_2 = 29,
        SLOT_FIRST_SIDE_MARK_1 = 30,
        SLOT_FIRST_SIDE_MARK_2 = 31,
        SLOT_SECOND_SIDE_MARK_1 = 32,
        SLOT_SECOND_SIDE_MARK_2 = 33,
        SLOT_PRESS_MARK_1 = 34,
        SLOT_PRESS_MARK_2 = 35,
        SLOT_TIME_GAUGE_1 = 36,
        SLOT_TIME_GAUGE_2 = 37,
        SLOT_TIME_BLINK_1 = 38,
        SLOT_TIME_BLINK_2 = 39,
    };
    // Each lifter's lift display (gauges and needle), its prompts and their button marks.
    static constexpr PlayerSlots LIFT_SLOTS{SLOT_LIFT_1, SLOT_LIFT_2};
    static constexpr PlayerSlots FIRST_SIDE_SLOTS{SLOT_FIRST_SIDE_1, SLOT_FIRST_SIDE_2};
    static constexpr PlayerSlots SECOND_SIDE_SLOTS{SLOT_SECOND_SIDE_1, SLOT_SECOND_SIDE_2};
    static constexpr PlayerSlots PRESS_SLOTS{SLOT_PRESS_1, SLOT_PRESS_2};
    static constexpr PlayerSlots FIRST_SIDE_MARK_SLOTS{SLOT_FIRST_SIDE_MARK_1,
                                                       SLOT_FIRST_SIDE_MARK_2};
    static constexpr PlayerSlots SECOND_SIDE_MARK_SLOTS{SLOT_SECOND_SIDE_MARK_1,
                                                        SLOT_SECOND_SIDE_MARK_2};
    static constexpr PlayerSlots PRESS_MARK_SLOTS{SLOT_PRESS_MARK_1, SLOT_PRESS_MARK_2};
    // Each lifter's weight choice: the weight, its arrows and its limit markers.
    static constexpr PlayerSlots WEIGHT_SLOTS{SLOT_WEIGHT_1, SLOT_WEIGHT_2};
    static constexpr PlayerSlots HEAVIER_SLOTS{SLOT_HEAVIER_1, SLOT_HEAVIER_2};
    static constexpr PlayerSlots LIGHTER_SLOTS{SLOT_LIGHTER_1, SLOT_LIGHTER_2};
    static constexpr PlayerSlots MAX_MARKER_SLOTS{SLOT_MAX_MARKER_1, SLOT_MAX_MARKER_2};
    static constexpr PlayerSlots MIN_MARKER_SLOTS{SLOT_MIN_MARKER_1, SLOT_MIN_MARKER_2};
    // Each lifter's time gauge and its blink.
    static constexpr PlayerSlots TIME_GAUGE_SLOTS{SLOT_TIME_GAUGE_1, SLOT_TIME_GAUGE_2};
    static constexpr PlayerSlots TIME_BLINK_SLOTS{SLOT_TIME_BLINK_1, SLOT_TIME_BLINK_2};

    // battle: two lifters, no record board.
    explicit CWLHud(bool battle);
    ~CWLHud() override;

    // What the callbacks and the time gauges read from now on; the director sets it before
    // each update and draw.
    void setView(const LiftingHudView& view) { m_view = view; }

    // The event panel and its extra panel.
    void setPanelVisible(bool visible);
    void setExtraVisible(bool visible);
    // Group 0 first attempt, 1 second, 2 best; row 0 to 3; null when not made.
    CResultScore* getResultScore(uint32_t group, uint32_t row) const;
    // The records (ranking order) and each competitor's attempt weights into the figures,
    // shown.
    void layOutScores(const lifting::Record (&records)[lifting::NR_RECORDS],
                      const float (&weights)[lifting::NR_ATTEMPTS][lifting::NR_RECORDS]);
    void hideScores();

    // What the director shows. A slot whose layout is missing plays nothing and counts as
    // ended, so every "is ... ended" below answers true for it.
    // The introduction: the frame, the introduction caption (and player 2's in battle mode),
    // which turns to its loop once its entry has played.
    void showIntroduction(bool battle);
    void endIntroduction();
    void hideFrame();
    // Lifter p's time gauge, its blink held still.
    void showTimeGauge(uint32_t p);
    // The attempt's banner (1 or 2) in the caption; whether it is the caption shown, and
    // whether it has played.
    void showAttemptBanner(int32_t attempt);
    bool isAttemptBannerShown(int32_t attempt) const;
    bool isAttemptBannerEnded() const { return isCaptionEnded(); }
    // The weight choice: its caption, and each lifter's weight with its arrows.
    void showChoiceCaption();
    void hideChoiceCaption();
    bool isChoiceCaptionShown() const;
    void showWeightChoice(uint32_t p);
    // The weight, its arrows and its limit markers hidden.
    void hideWeightChoice(uint32_t p);
    bool isWeightChoiceShown(uint32_t p) const;
    // An arrow pressed.
    void pressHeavier(uint32_t p);
    void pressLighter(uint32_t p);
    // The maximum and minimum markers follow the weight kg.
    void showWeightLimits(uint32_t p, int32_t kg);
    // Battle mode: the message of lifter p done first ("waiting for the other"), once.
    void startWaitingMessage(uint32_t p);
    // Both lifters are done: the first one's message closes (once; nothing when none was
    // started). The heads-up holds and clears the messages in its update.
    void closeWaitingMessages();
    // The waiting messages have gone, or none was started.
    bool isWaitingEnded() const { return !m_waitStarted[0] && !m_waitStarted[1]; }
    void showStartSignal();
    bool isStartSignalShown() const;
    bool isStartSignalEnded() const { return isCaptionEnded(); }
    // Lifter p's lift display: gauges, needle and the prompts that follow the lift, hidden
    // once the lifter has finished.
    void showLiftDisplay(uint32_t p, bool battle);
    void followLift(uint32_t p, bool battle, const LifterView& lifter);
    // The attempt's result panel comes in (single mode with the new record's caption), loops
    // once in (with the rank caption) for holdMs, and goes out with the figures; skipResult
    // cuts the hold short from the next update on.
    void showResult(bool newRecord, float holdMs);
    void skipResult();
    // The panel has come in: it holds from the next update on.
    bool isResultEntranceEnded() const;
    // The panel has gone.
    bool isResultEnded() const;
    // How the event ended for player 1, for the outcome's caption.
    enum class Outcome : uint8_t { WON, LOST, DRAW };
    void showOutcome(Outcome outcome, bool battle);
    bool isOutcomeEnded() const { return isCaptionEnded(); }

    // Lifter p's needle, radians.
    float getNeedleAngle(uint32_t p) const;

    // What the gauge callback draws for a lifter: the share of cell elements 193 to 196, 162
    // and 163 (0 to 1), for the tests and the pictures.
    static float gaugeShare(const LifterView& lifter, uint32_t element);
    // The time-gauge fill of lifter p (0 to 1).
    float getTimeGauge(uint32_t p) const {
        ZQ_ASSERT(p < 2, "lifter out of range");
        return m_timeGauge[p];
    }
    // The time gauge's step for lifter p, called once a frame by its callback.
    void stepTimeGauge(uint32_t p);
    // Where the human's rank number stands in the result panel, and whether the panel has
    // shown it yet (single play).
    const ZqVector2& getRankPosition() const { return m_rankPosition; }
    bool isRankPositionKnown() const { return m_rankKnown; }

private:
    // The caption slot's layer has ended: the banner, the start signal or the outcome it shows.
    bool isCaptionEnded() const;

    struct Context {
        CWLHud* layout = nullptr;
        uint32_t slot = 0;
    };

    // The caption slot: a call for both lifters (owner -1) is drawn in each half of a split
    // screen; a lifter's own message only once, in that lifter's half. raise lifts the call
    // (screen pixels) above where the layout puts it.
    void playCaption(int32_t layer, SlotEnd end, int32_t owner = -1, float raise = 0.0f);
    // A waiting message whose entry has played turns to its loop; once the closing message has
    // played the messages are cleared.
    void holdWaitingMessages();
    void clearClosedWaitingMessages();
    // Turns lifter p's lift display by angle radians about (x, y) and moves it there from its
    // needle anchor.
    void setNeedle(uint32_t p, float angle, float x, float y);
    // One prompt of the lift display with its button mark, shown while `on` holds.
    void showPrompt(uint32_t slot, int32_t layer, uint32_t markSlot, int32_t markLayer, bool on);

    // The 40 slots over their layouts at layer 0, not drawn; in battle each lifter's own are
    // that player's.
    void startOwn() override;
    // The introduction's loop once its entrance has ended, the result panel's next part, the
    // time gauges' steps.
    void updateBeforeSlots(float dt) override;
    // The places slot 0's anchors and the result panel give, the waiting messages held, the
    // shared countdown.
    void updateAfterSlots(float dt) override;
    // The shared countdown, over the panel.
    void drawOwn() override;
    // The needles and the rank's place.
    void releaseOwn() override;
    // Places the slot an anchor cell of slot 0's layer stands for; false for other cells.
    bool placeByAnchor(const CDldCellInfo& info);
    static void anchorCallback(const CDldCellInfo& info, void* user);
    static void anchorOnlyCallback(const CDldCellInfo& info, void* user);
    static void gaugeCallback(const CDldCellInfo& info, void* user);
    static void weightCallback(const CDldCellInfo& info, void* user);
    static void timeGaugeCallback(const CDldCellInfo& info, void* user);
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void rankCallback(const CDldCellInfo& info, void* user);
    // The result panel's rank numbers only: records where the human's stands.
    // The introduction caption turns to its loop once its entry has played.
    void holdIntroduction();
    // The panel's loop once in, its exit after its hold or the skip.
    void holdResult();
    void closeResult();

    static void rankPlaceCallback(const CDldCellInfo& info, void* user);
    void noteRankPosition(const CDldCellInfo& info);
    // The cell drawn with a fraction of its width or height, keeping one edge.
    void drawCut(uint32_t slot, const CDldCellInfo& info, float share, bool vertical,
                 bool keepFar) const;

    // Lifter p of the view.
    const LifterView& lifterView(uint32_t p) const;
    // The rows the result panel and the figures show: 4 in single mode, 2 in battle.
    uint32_t nrRows() const { return isBattle() ? 2 : lifting::NR_RECORDS; }

    LiftingHudView m_view;
    Context m_contexts[NR_SLOTS];
    float m_needleAngles[2] = {};
    ZqVector2 m_needleAnchors[2] = {};
    float m_timeGauge[2] = {};
    // The battle's waiting messages: started, and turned to their loop, per lifter; the closing
    // message is playing.
    bool m_waitStarted[2] = {};
    bool m_waitShown[2] = {};
    bool m_waitClosing = false;
    // Each lifter's state at the last step (NONE before the first).
    lifting::LiftState m_lastLiftState[2] = {lifting::LiftState::NONE, lifting::LiftState::NONE};
    arena_panel::Panel m_panel;
    ZqVector2 m_rankPosition = {};
    bool m_rankKnown = false;
    // The introduction caption is coming in.
    bool m_introEntering = false;
    // The result panel's parts, stepped at the start of the update.
    HudShowing m_result;
    bool m_resultRecord = false;
};
