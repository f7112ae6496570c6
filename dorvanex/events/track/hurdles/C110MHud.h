// C110MHud: the 110 m's heads-up over the shared race heads-up (CTrackHud): the thirteen layout
// elements of layouts 42, 50, 56 and 73 (the race panel, the captions, the split bar, the tap
// and jump prompts, the result table with the new-record and place marks, the running clocks and
// time plates). Its own cell callbacks fill the result table row by row (plates, portraits,
// labels, place marks) from its copy of the race's view (HurdlesHudView); its own intentions are
// the tap and jump prompts and both players' false starts. Owned by the director. Main thread
// only.
#pragma once

#include "dorvanex/events/track/common/CTrackHud.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"

#include <cstdint>
#include <span>

// What the result table draws, as the director holds it: the runner of each finishing place (-1
// while open), player 1's place (1 to 4, 0 before it has one), each lane's character and whether
// a battle is a draw.
struct HurdlesHudView {
    int32_t finishers[hurdles110::NR_ROWS] = {-1, -1, -1, -1};
    int32_t player1Place = 0;
    int32_t characters[hurdles110::NR_ROWS] = {};
    bool draw = false;
};

class C110MHud : public CTrackHud {
public:
    explicit C110MHud(bool battle);
    ~C110MHud() override;

    // The director's view, before each update and draw; the heads-up keeps its copy.
    void setView(const HurdlesHudView& view) { m_view = view; }

    // A player's prompt: tap the outer buttons, or jump the next hurdle (each player's own in
    // battle).
    void showTapPrompt(uint32_t player);
    void showJumpPrompt(uint32_t player);
    // Both players' false starts at once: each one's call, read by both players.
    void showBothFouls();

private:
    std::span<const CTrackHud::Element> elements() const override;
    std::span<const CDldCellCallback> callbacks() const override;
    // Places the result scores and keeps player 1's place cell; true for a frame that only
    // places.
    bool placeByResultFrame(const CDldCellInfo& info) override;
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void placeCallback(const CDldCellInfo& info, void* user);
    // Draws the place mark of place p (0 to 3); lost: the first place's other mark.
    void drawPlace(const CDldCellInfo& info, int32_t p, bool lost) const;

    HurdlesHudView m_view;
};
