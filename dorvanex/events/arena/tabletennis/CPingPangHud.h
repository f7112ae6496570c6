// CPingPangHud: the table tennis event's heads-up: the event panel and seven slots, each one
// layer of a resident layout (the serve prompt, the panel with the score and the play time,
// the round call and banners). The director states what to show (the introduction, the round
// call, the serve prompt, the banners, the result); the slots, layers and play modes are this
// class's own. Its element
// callbacks draw the score and the play time the director last gave (the time in single mode
// only) and the banner's reading piece, and make the panel carry the score and time slots with
// it. A layout the bank
// lacks leaves its slots empty; an empty slot counts as ended. Owned by the director; main
// thread only.
#pragma once

#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/events/arena/common/ArenaCells.h"

#include <cstdint>

struct CDldCellInfo;

class CPingPangHud : public CEventHudShell {
public:
    static constexpr uint32_t NR_SLOTS = 7;

    // battle: two players, whose game shows no play time.
    explicit CPingPangHud(bool battle);

    // The points of the game (0..5 shown) and the play time (ms) drawn from now on.
    void showScore(int32_t points1, int32_t points2, float playMs);
    // Every slot hidden (a new game, the way to the result).
    void hideAll();
    // The introduction: the versus plates over the panel's intro, the first intro prompt, then
    // the second once the first has ended.
    void showIntroduction();
    // The intro prompt plays out and the title goes; the versus plates stay only with
    // `keepVersus` (battle).
    void endIntroduction(bool keepVersus);
    // The round call banner, the score, the play time and the panel for the rally.
    void showRoundCall();
    // The start banner after the round call.
    void showStart();
    // The banner and the prompt put away as the rally starts.
    void clearForRally();
    // The serve prompt, unless it shows already; hidden again when the serve goes.
    void showServePrompt();
    void hideServePrompt();
    // The game-set banner at the game's end.
    void showGameSet();
    void hideBanner();
    // The banner has played out (or shows nothing).
    bool isBannerEnded() const;
    // The result stage: every slot hidden, the versus plates again in battle.
    void showResultStage(bool battle);
    // The result banner: battle names the winning player, single mode player 1's win or loss.
    void showResult(bool battle, bool player1Won);
    // The panel and the versus plates put away at the hand-over.
    void putAway();

protected:
    // The seven slots at their first layers, stopped and not drawn.
    void startOwn() override;
    // The second intro prompt once the first has ended, before the slots step.
    void updateBeforeSlots(float dt) override;
    // The follower's anchors place the score and the time from here as well, so that the
    // places do not wait for a drawn frame.
    void updateAfterSlots(float dt) override;

private:
    // The second intro prompt once the first has ended.
    void continueIntroduction();
    struct Context {
        CPingPangHud* hud = nullptr;
        uint32_t slot = 0;
    };

    static void followerCallback(const CDldCellInfo& info, void* user);
    // The follower's anchors only; nothing drawn.
    static void anchorsOnlyCallback(const CDldCellInfo& info, void* user);
    // The panel slot draws nothing of its own: the title and the anchors of its layer stay
    // off the screen while the score and the time show over the rally.
    static void emptyCallback(const CDldCellInfo& info, void* user);
    bool placeByAnchor(const CDldCellInfo& info);
    static void scoreCallback(const CDldCellInfo& info, void* user);
    static void timeCallback(const CDldCellInfo& info, void* user);
    static void bannerCallback(const CDldCellInfo& info, void* user);

    int32_t m_points[2] = {};
    float m_playMs = 0.0f;
    Context m_contexts[NR_SLOTS];
    // The first intro prompt plays.
    bool m_introPrompting = false;
};
