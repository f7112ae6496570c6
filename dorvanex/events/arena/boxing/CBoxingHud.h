// CBoxingHud: the boxing event's heads-up: the event panel and the ring layouts' 14 slots, each one
// playing layer of a resident layout (the button guide, the gauge layout's anchors, clock, health
// bars, knock-down marks, mash gauges and prompts, the banner layout's bell, count and verdicts). A
// slot is switched to a layer and played, hidden, or moved; its element callback draws what the
// bout shows (the clock digits, the health bars, the lit marks, the mash gauges, the count number)
// from the BoxingHudView the director hands it each frame before the draw. The director states
// what is to be seen (the introduction, the bout's gauges, a banner, a knock-down's mark, the
// count and its prompts); which slot plays which layer is this class's. A layout the bank lacks
// leaves its slots empty; an empty slot counts as ended. Owned by the director; main thread only.
#pragma once

#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/events/arena/common/ArenaCells.h"
#include "zq/zq.h"

#include <cstdint>

class CDldFile;
struct CDldCellInfo;

// What the heads-up draws of the bout: the director's clock and count and each boxer's standing,
// as they are when the frame is drawn.
struct BoxingHudView {
    struct Boxer {
        // False before the boxers are made: its bar, marks and gauge draw nothing.
        bool present = false;
        float health = 0.0f;
        int32_t knockDowns = 0;
        // Lying after a fall, its action ended: its mash gauge shows.
        bool fallen = false;
        int32_t pressesNeeded = 0;
        int32_t presses = 0;
    };
    float clockMs = 0.0f;
    // The whole seconds of the count shown, 0 when none.
    int32_t countNumber = 0;
    Boxer boxers[2];
};

class CBoxingHud : public CEventHudShell {
public:
    static constexpr uint32_t NR_SLOTS = 14;
    static constexpr uint32_t NR_MARKS = 4;

    // The verdicts and results a banner shows.
    enum class Banner { START, KNOCK_OUT, TIME_UP, YOU_WIN, YOU_LOSE, P1_WINS, P2_WINS, DRAW };

    CBoxingHud();

    // What the callbacks draw from now on; the director sets it before each draw.
    void setView(const BoxingHudView& view) { m_view = view; }

    // The split introduction: the anchors, the button guide coming in (then looping), "VS".
    void showIntroduction();
    // The introduction's end: "VS" and the title hidden, the guide leaving.
    void endIntroduction();
    // The bout's gauges: the anchors, the clock and health bars, both players' marks.
    void showBout();
    // The gauges hidden once the bout is over.
    void hideBout();
    // "VS" again over the battle's split result.
    void showVersus();
    // The slots still shown put away at the hand-over.
    void endBout();
    // A banner, hidden at its end.
    void showBanner(Banner banner);
    // The banner's layer has ended (or none shows).
    bool isBannerEnded() const;
    // A boxer's fall: its mark for the knock-downs before it (0 or 1) flashes where it is drawn.
    void flashMark(uint32_t player, int32_t previousDowns);
    // The button guide while a human boxer lies down; each shows or hides it once.
    void showGuide();
    void hideGuide();
    // The referee's count at a new whole second.
    void showCount();
    // A downed boxer's mash gauge and prompt, and their end (with the count's banner).
    void showMashPrompt(uint32_t player);
    void hideMashPrompt(uint32_t player);

protected:
    // The 14 slots over the resident layouts, at their starting layers, not drawn; a missing
    // layout only leaves its slots empty.
    void startOwn() override;
    // The guide's loop once its entrance has ended, before the slots step (dt ms).
    void updateBeforeSlots(float dt) override;

private:
    struct Context {
        CBoxingHud* hud = nullptr;
        uint32_t slot = 0;
    };

    static void anchorCallback(const CDldCellInfo& info, void* user);
    static void countCallback(const CDldCellInfo& info, void* user);
    static void mashCallback(const CDldCellInfo& info, void* user);
    static void silentCallback(const CDldCellInfo& info, void* user);
    static void marksCallback(const CDldCellInfo& info, void* user);
    static void clockCallback(const CDldCellInfo& info, void* user);
    // The introduction's guide turns to its loop once its entrance has ended.
    void followIntroductionGuide();
    void drawDigit(const CDldFile& file, const CDldCellInfo& info, int32_t digit) const;
    void drawHealth(const CDldFile& file, const CDldCellInfo& info, uint32_t player) const;

    BoxingHudView m_view;
    Context m_contexts[NR_SLOTS];
    ZqVector2 m_markPoints[NR_MARKS] = {};
    bool m_guideShown = false;
    // The introduction's guide is coming in.
    bool m_guideEntering = false;
};
