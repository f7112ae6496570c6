// CShootHud: the clay-shooting event's heads-up, an arena heads-up (the event panel over the
// event's slots): the nine layout lists (the button guide, the round and result titles, the
// gauge, the versus banner, the score list, the rank badge, the new-record mark and the two hit
// counters) over four layouts, their cell callbacks, the rank board (single mode), the
// best-value figure, the twelve score-list figures with the panel rows they fill, and the
// shooters' aim marks (billboards of a panel layer, drawn with the world). The director says
// what to show (the introduction, a round's title, the standings, the result list, the
// outcome) and hands over the scores with it; which list plays which layer is decided here.
// What the callbacks draw (the standings, the shooters' hits) is the ClayHudView the director
// sets before each draw. A list whose layer could not be made counts as ended and every
// operation skips it, so the event never waits on art. Owned by the director; main thread
// only.
#pragma once

#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/arena/clay/ClayRules.h"
#include "dorvanex/events/arena/common/ArenaCells.h"
#include "dorvanex/events/arena/common/ArenaResultPanel.h"

#include <cstdint>
#include <memory>

class CResultScore;
class CScoreBase;
class CShootAim;
struct CDldCellInfo;

// What the heads-up's callbacks draw, as the director holds it when the frame is drawn: the
// standings and the hits of the round of each shooter in play (0 for one not in play).
struct ClayHudView {
    clay::RankRow ranking[4];
    int32_t shooterHits[2] = {};
};

// What a result list shows: the standings, each participant's hits by round (rows as the
// director keeps them) and the round just shot (0 the first).
struct ClayScores {
    clay::RankRow ranking[4];
    clay::HitRow hits[4];
    int32_t round = 0;
};

// A result list to show: its scores, whether the new-record mark comes in with it (a new best
// at the top) and holds and goes with it (a new best), and how long the list stays (ms) from
// when it starts coming in.
struct ClayResult {
    ClayScores scores;
    bool recordIn = false;
    bool recordHeld = false;
    float stayMs = 0.0f;
};

class CShootHud : public CEventHudShell {
public:
    explicit CShootHud(bool battle);
    ~CShootHud() override;

    // What the callbacks draw from now on; the director sets it before each draw.
    void setView(const ClayHudView& view) { m_view = view; }

    // The aim marks' billboards (player 2's in battle), once the stage is built; a mark that
    // cannot be made goes.
    void createAims();
    // Steps and draws the aim marks, with the world.
    void drawAims(float dt);
    // Player 0 or 1's mark over a target of the colour, at its place.
    void showAim(uint32_t player, int32_t colour, const ZqVector3& at);
    // The mark shown again as it was (its colour and place), or hidden.
    void setAimShown(uint32_t player, bool shown);
    bool isAimShown(uint32_t player) const;

    // The introduction: the versus banner (battle), the button guide (its loop once its opening
    // has ended) and the gauge, the panel.
    void showIntroduction();
    // The guide's closing; the gauge and the title go.
    void endIntroduction();
    // The panel away and the hit counters of the players in play shown.
    void showHitCounters();
    void hideHitCounters();
    // A round's title (0 or 1), the start title, the outcome's title (single: 0 a win; battle:
    // 0 or 1 the winner, -1 a draw).
    void showRoundTitle(int32_t round);
    void showStartTitle();
    void showOutcome(int32_t result);
    bool isTitleEnded() const;
    // The result list comes in with the scores (single: with the new-record mark), loops once
    // in (with the badge and the record's loop), and goes out after its stay; skipResult cuts
    // the stay short from the next update on. Ended once it has gone.
    void showResult(const ClayResult& result);
    void skipResult();
    bool isResultEnded() const;

    // What the tests and the debug text read of the lists: a list's layer shown last (0 for
    // none), whether it plays, and where its layer stands (screen pixels; (0, 0) for a list
    // that was not made).
    bool isListShown(uint32_t list) const;
    uint32_t getListLayer(uint32_t list) const;
    HudPlace getListPlace(uint32_t list) const;

    // The event panel and its extra panel together.
    void setPanelVisible(bool visible);
    void setExtraVisible(bool visible);

    bool areScoresShown() const { return m_scoresShown; }
    // The score list's figures, the shell's result scores: group 0 round 1, 1 round 2, 2 total;
    // row 0..3 in ranking order. Null out of range.
    static constexpr uint32_t NR_FIGURE_GROUPS = 3;
    static constexpr uint32_t NR_FIGURE_ROWS = 4;
    CResultScore* getResultScore(uint32_t group, uint32_t row) const {
        return group < NR_FIGURE_GROUPS && row < NR_FIGURE_ROWS
                   ? scoreAt(group * NR_FIGURE_ROWS + row)
                   : nullptr;
    }
    // The rows the score list shows (ranking order).
    const arena_panel::Panel& getScorePanel() const { return m_panel; }

private:
    // What a hit counter's callback is handed.
    struct CounterData {
        CShootHud* hud = nullptr;
        uint32_t player = 0;
    };

    // The figures.
    bool loadOwn() override;
    // The nine lists at their first layers, not drawn, then the best value and the figures from
    // the result layout, hidden.
    void startOwn() override;
    // The guide's loop once its opening has ended, the result list's next part.
    void updateBeforeSlots(float dt) override;
    // The gauge's places.
    void updateAfterSlots(float dt) override;
    // The best value and the aim marks.
    void releaseOwn() override;
    // Plays a layer on a list, drawn: looping, or once (the badge stays at its end, the others
    // go away).
    void playList(uint32_t list, uint32_t layer, bool loop);
    void startLists();
    void stopList(uint32_t list);
    // Where the result list stands; stepped at the start of the update.
    enum class Showing : uint8_t { NONE, IN, HOLD, OUT };

    bool isListEnded(uint32_t list) const;
    // The guide's opening, once ended, goes on to its loop.
    void stepGuide();
    // The result list's next part: the loop once in, out after its stay or the skip.
    void stepResult(float dt);
    void holdResult();
    void closeResult();
    // A layer of the score list, of the mode's own.
    void playScores(const clay::ScoreLayer& layer, bool loop);
    // Fills the score figures and the panel's rows from the scores (after round 1: groups 0
    // and 2; after round 2 all three) and shows them.
    void showScores(const ClayScores& scores);
    void hideScores();
    void updatePanelRows(const clay::RankRow (&ranking)[4]);
    static void gaugeCallback(const CDldCellInfo& info, void* user);
    // The gauge layer's anchors only, run from the update so that the hit counters are placed
    // whether or not a frame is drawn.
    static void gaugePlacesCallback(const CDldCellInfo& info, void* user);
    void placeHitCounters(const CDldCellInfo& info);
    static void hitCountCallback(const CDldCellInfo& info, void* user);
    static void scoreListCallback(const CDldCellInfo& info, void* user);
    static void rankBadgeCallback(const CDldCellInfo& info, void* user);

    ClayHudView m_view;
    CounterData m_counters[2];
    std::unique_ptr<CScoreBase> m_pBestScore;
    std::unique_ptr<CShootAim> m_aims[2];
    arena_panel::Panel m_panel;
    bool m_scoresShown = false;
    // The introduction's guide is opening.
    bool m_guideOpening = false;
    Showing m_result = Showing::NONE;
    ClayResult m_shownResult;
    // The list's time since it was shown (ms, from the next update), whether that update has
    // come, and whether a player cut the stay short.
    float m_resultTime = 0.0f;
    bool m_resultStepped = false;
    bool m_resultSkipped = false;
};
