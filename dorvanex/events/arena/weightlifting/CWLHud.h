// CWLHud: the weight-lifting event's heads-up controller, an arena heads-up (the event panel
// over the event's slots) with the record board (single mode), the twelve result figures, and
// 40 numbered slots of the shared arena slots, each one layer of a resident layout (the frame and
// lift displays of layout 50, the button prompts of 56, the captions of 73, the result panel of 42)
// that the director plays, hides and moves by slot and layer, plus the element callbacks that draw
// the lifters' state: the anchors that place the other slots, the two mash gauges and the balance
// bars with the needle, the chosen weight's digits, the time gauge with its blink, the result
// panel's rows and the rank caption. A layout the bank lacks leaves its slots empty; an empty slot
// counts as ended, so no wait on it holds the event. Owned by the director; main thread only.
#pragma once

#include "dorvanex/events/arena/common/ArenaResultPanel.h"
#include "dorvanex/events/arena/common/CArenaHud.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "zq/zq.h"

#include <cstdint>
#include <memory>

class CRankBoard;
class CResultScore;
class CWLDirector;
class CWLPlayer;
struct CDldCellInfo;

class CWLHud : public CArenaHud {
public:
    static constexpr uint32_t NR_SLOTS = 40;
    static_assert(NR_SLOTS <= MAX_SLOTS);
    // Slots (per-player slots are base + p).
    enum SLOT : uint32_t {
        SLOT_FRAME = 0,
        SLOT_INTRO = 2,
        SLOT_CAPTION = 4,
        SLOT_RESULT = 5,
        SLOT_NEW_RECORD = 6,
        SLOT_RANK = 7,
        SLOT_INTRO_2P = 8,
        SLOT_LIFT = 9,
        SLOT_FIRST_SIDE = 11,
        SLOT_SECOND_SIDE = 13,
        SLOT_PRESS = 15,
        SLOT_WEIGHT = 17,
        SLOT_CHOICE_CAPTION = 21,
        SLOT_HEAVIER = 22,
        SLOT_LIGHTER = 24,
        SLOT_MAX_MARKER = 26,
        SLOT_MIN_MARKER = 28,
        SLOT_FIRST_SIDE_MARK = 30,
        SLOT_SECOND_SIDE_MARK = 32,
        SLOT_PRESS_MARK = 34,
        SLOT_TIME_GAUGE = 36,
        SLOT_TIME_BLINK = 38,
    };

    explicit CWLHud(CWLDirector* director);
    ~CWLHud() override;

    // The board's and the panel's element lists, then the slots' element list; false when that
    // cannot be made.
    bool prepare();
    // The board's layout into the chapter's bank (single mode).
    void requestLayouts() const;
    // The result figures, hidden (after the base has made the panel and the slots).
    void startFigures();
    // The board, once the players' markers are set.
    void startBoard();
    // What the base's release leaves: the board's elements, the needles and the rank's place.
    void releaseOwn();
    // dt milliseconds: the time gauges, the layers, then the places slot 0's anchors give; the
    // panel and the shared countdown.
    void update(float dt) override;
    // Over the slots and the panel: the shared countdown, the board and the result figures.
    void drawOver();

    // The event panel and its extra panel.
    void setPanelVisible(bool visible);
    void setExtraVisible(bool visible);
    bool isTicketMoveDone() const;
    // The director's records onto the board, shown (single mode).
    void showRankBoard();
    // Steps the board; false once it has gone (or when there is none).
    bool updateRankBoard(float dt);
    // Group 0 first attempt, 1 second, 2 best; row 0 to 3; null when not made.
    CResultScore* getResultScore(uint32_t group, uint32_t row) const;
    // The director's records and attempt weights into the figures, shown.
    void layOutScores();
    void hideScores();

    // Mode 0 loops, 1 plays once and hides, 2 plays once and stays; drawn.
    void playLayer(uint32_t slot, int32_t layer, uint32_t mode);
    void setLayerSpeed(uint32_t slot, float factor);
    void setLayerMode(uint32_t slot);
    // Turns the slot's layer by angle radians about (x, y) and moves it there from its needle
    // anchor (slot 9: lifter 1's, others lifter 2's).
    void setNeedle(uint32_t slot, float angle, float x, float y);
    float getNeedleAngle(uint32_t slot) const;

    // What the gauge callback draws for a lifter: the share of cell elements 193 to 196, 162
    // and 163 (0 to 1), for the tests and the pictures.
    static float gaugeShare(const CWLPlayer& lifter, uint32_t element);
    // The time-gauge fill of lifter p (0 to 1).
    float getTimeGauge(uint32_t p) const { return m_timeGauge[p < 2 ? p : 0]; }
    // The time gauge's step for lifter p, called once a frame by its callback.
    void stepTimeGauge(uint32_t p);
    // Where the human's rank number stands in the result panel, and whether the panel has
    // shown it yet (single play).
    const ZqVector2& getRankPosition() const { return m_rankPosition; }
    bool isRankPositionKnown() const { return m_rankKnown; }

private:
    struct Context {
        CWLHud* layout = nullptr;
        uint32_t slot = 0;
    };

    // The 40 slots over their layouts at layer 0, not drawn.
    bool createSlots() override;
    void updateSlots(float dt);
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
    static void rankPlaceCallback(const CDldCellInfo& info, void* user);
    void noteRankPosition(const CDldCellInfo& info);
    // The cell drawn with a fraction of its width or height, keeping one edge.
    void drawCut(uint32_t slot, const CDldCellInfo& info, float share, bool vertical,
                 bool keepFar) const;

    CWLDirector* const m_pDirector;
    std::unique_ptr<CRankBoard> m_pRankBoard;
    std::unique_ptr<CResultScore> m_pScores[3][lifting::NR_RECORDS];
    Context m_contexts[NR_SLOTS];
    float m_needleAngles[NR_SLOTS] = {};
    ZqVector2 m_needleAnchors[2] = {};
    float m_timeGauge[2] = {};
    // Each lifter's state at the last step (NONE before the first).
    lifting::LiftState m_lastLiftState[2] = {lifting::LiftState::NONE, lifting::LiftState::NONE};
    arena_panel::Panel m_panel;
    ZqVector2 m_rankPosition = {};
    bool m_rankKnown = false;
};
