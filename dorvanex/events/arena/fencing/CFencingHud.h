// CFencingHud: the fencing bout's heads-up: the event panel and five layout elements over the
// resident layouts: 0 the
// intro panel (its anchor cell places element 3), 1 the button prompt, 2 the big signs, 3 the
// clock and point bars, 4 the looping banner. An element is switched to a layer and played,
// stopped or moved; element 3's callback draws the bout clock's two digits and the two point
// bars from the FencingHudView the director hands it each frame before the draw. The director
// states what is to be seen (the intro, the guide, the clock, the banner, a sign, a player's
// recovery prompt); which element plays which layer is this class's. A layout the bank lacks leaves
// its element empty; an empty element counts as ended. Owned by the director; main thread only.
#pragma once

#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/events/arena/common/ArenaCells.h"

#include <cstdint>

struct CDldCellInfo;

// What the clock panel draws of the bout, as it stands when the frame is drawn.
struct FencingHudView {
    // The verdict is in: the panel shows only its own cells, no clock or bars.
    bool decided = false;
    float clockMs = 0.0f;
    int32_t points[2] = {};
};

class CFencingHud : public CEventHudShell {
public:
    // The elements.
    static constexpr uint32_t NR_ELEMENTS = 5;
    static constexpr uint32_t INTRO = 0;
    static constexpr uint32_t PROMPT = 1;
    static constexpr uint32_t SIGNS = 2;
    static constexpr uint32_t PANEL = 3;
    static constexpr uint32_t BANNER = 4;
    // The big signs: the start, the bout's end, and the verdicts held to the end.
    enum class Sign { START, TIME_UP, GAME_SET, YOU_WIN, YOU_LOSE, P1_WINS, P2_WINS, DRAW };

    CFencingHud();

    // What the panel draws from now on; the director sets it before each draw.
    void setView(const FencingHudView& view) { m_view = view; }

    // The intro panel, played once; done when it has ended. Its end brings the banner, and its
    // title stands on (looping) until the introduction closes: the guide leaves, the title goes.
    void showIntroduction();
    bool isIntroductionEnded() const;
    void endIntroduction();
    void closeIntroduction();
    // The button guide: coming in (then looping once the entrance has ended), and leaving.
    void showGuide();
    void hideGuide();
    // The clock and point bars.
    void showClock();
    void hideClock();
    // The looping banner.
    void showBanner();
    void hideBanner();
    void showSign(Sign sign);
    // The sign's layer has ended (or none shows).
    bool isSignEnded() const;
    // The layer the signs element last played, -1 none.
    int32_t getSignLayer() const;
    // The stunned player's prompt to press its way back.
    void showRecoverPrompt(uint32_t player);
    void hideRecoverPrompt();
    // The panel's plate of the computer opponent, hidden at the single-mode result.
    void hideOpponentPlate();

protected:
    // The five elements at their first layers, not drawn.
    void startOwn() override;
    // The guide's loop once its entrance has ended, before the slots step (dt ms).
    void updateBeforeSlots(float dt) override;

private:
    // The guide turns to its loop once its entrance has ended.
    void followGuide();
    static void introCallback(const CDldCellInfo& info, void* user);
    static void panelCallback(const CDldCellInfo& info, void* user);
    void drawPanelCell(const CDldCellInfo& info) const;
    void drawDigit(const CDldCellInfo& info, int32_t digit) const;
    void drawBar(const CDldCellInfo& info, uint32_t player) const;

    FencingHudView m_view;
    // The button guide is coming in.
    bool m_guideEntering = false;
};
