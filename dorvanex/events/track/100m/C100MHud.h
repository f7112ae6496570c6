// C100MHud: the 100 m's heads-up over the shared race heads-up (CTrackHud): the thirteen layout
// elements of layouts 73, 56, 50, 42 and 54 (the race panel and its introduction, the captions,
// the prompts, the result board with player 1's medal and the new-record mark, the running clocks
// and time plates, the split bar). Its own cell callbacks fill the result board row by row
// (plates, portraits, labels, medals) from its copy of the race's view (Sprint100mHudView); its
// own intentions are the marks and the tap prompts. Owned by the director. Main thread only.
#pragma once

#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/events/track/100m/Sprint100mRules.h"
#include "dorvanex/events/track/common/CTrackHud.h"

#include <array>
#include <cstdint>
#include <span>

// What the result board draws, as the director holds it: the place table (row by row: the lane
// and its place), each lane's character, whether player 1 won and whether a battle is a tie.
struct Sprint100mHudView {
    std::array<sprint100m::PlaceRow, sprint100m::NR_LANES> places{};
    int32_t characters[sprint100m::NR_LANES] = {};
    bool player1Won = false;
    bool tie = false;
};

class C100MHud : public CTrackHud {
public:
    explicit C100MHud(bool battle);
    ~C100MHud() override;

    // The director's view, before each update and draw; the heads-up keeps its copy.
    void setView(const Sprint100mHudView& view) { m_view = view; }

    // The race panel's introduction played once (for its timing) and "ON YOUR MARKS".
    void showMarks();
    // The race's prompts: "TAP 0 AND 2", each player's in battle.
    void showTapPrompts();

private:
    std::span<const CTrackHud::Element> elements() const override;
    std::span<const CDldCellCallback> callbacks() const override;
    // Places the result rows and keeps player 1's medal position; true for a frame that only
    // places.
    bool placeByResultFrame(const CDldCellInfo& info) override;
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void medalCallback(const CDldCellInfo& info, void* user);

    Sprint100mHudView m_view;
};
