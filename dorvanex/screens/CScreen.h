// CScreen: the common frame of a front-end screen chapter: its display list made at create,
// its archives' rows queued into the chapter bank at load, the list updated and drawn, and
// the list given back at release. The screens build their layers in start and run their states in
// update.
#pragma once

#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/scene/CResourceManager.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class CDldElementList;
class CDldFile;

class CScreen : public CSequence {
public:
    ~CScreen() override;

    bool create() override;
    bool load() override;
    void render(float timeTick) override;
    void release() override;

protected:
    CScreen(uint32_t nrElements, std::initializer_list<uint32_t> archives);

    // The screen's own part of create (the list exists when it runs).
    virtual bool onCreate() { return true; }
    // Draws over the list (the network indicator, the limit timer).
    virtual void renderOver() {}
    void updateList(float timeTick);
    // A screen drawn over its owner's leaves the back buffer as it is.
    void setClearsScreen(bool clears) { m_clearsScreen = clears; }
    // A fade-out still covering the screen (the event before left it covered) is lifted in the
    // frame the screen first draws, not earlier: lifted in start, the frame between start and
    // the first update showed the bare background.
    void uncoverWhenDrawn() { m_uncoverWhenDrawn = true; }
    // At create, by every screen the background task draws behind, whatever chapter came
    // before: while the screen loads nothing clears the picture that chapter left, and the
    // background draws its bare ground and edge bands over it. The cover (black unless told)
    // hides the loading frames until the screen first draws (with uncoverWhenDrawn); a cover
    // already complete is kept.
    static void coverLoading(int32_t color = CGameFade::COLOR_BLACK);
    // Changes to the chapter under a complete black cover, for the chapters that take none of
    // their own (the ending screens): while it loads, the background would draw its ground and
    // edge bands over the picture this screen left. The next screen lifts the cover as it first
    // draws. True when the chapter runs (CSequenceManager::changeSequence).
    static bool leaveCovered(int32_t chapter);
    CDldElementList* list() const { return m_pList; }

private:
    CDldElementList* m_pList = nullptr;
    uint32_t m_nrElements = 0;
    bool m_clearsScreen = true;
    bool m_uncoverWhenDrawn = false;
    std::vector<uint32_t> m_archives;
    std::vector<CResourceManager::Pair> m_resources;
};
