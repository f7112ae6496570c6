/*
 * Keeps the shared background display and the task that drives it each frame. setup builds a
 * three-slot list over two resident layouts: two side elements from the background layout and a
 * banner from the loading layout. Each frame, main1 reads the current chapter, runs the lamp
 * animation, turns the side and banner drawing on or off by chapter group, advances the list and
 * queues a draw, which draw carries out by drawing the whole list. For chapters outside the listed
 * groups, main1 returns early, so nothing is updated or queued for them.
 */
#include "dorvanex/play/CTaskBackGround.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/ManifestRows.h"

namespace {

// Three slots: side 0, side 1 and the banner.
constexpr uint32_t LIST_CAPACITY = 3;
constexpr uint32_t SIDE0_LAYER = 4;
constexpr uint32_t SIDE0_PRIORITY = 5;
constexpr uint32_t SIDE1_LAYER = 14;
constexpr uint32_t SIDE1_PRIORITY = 4;
constexpr uint32_t BANNER_LAYER = 1;
constexpr uint32_t BANNER_PRIORITY = 5;
constexpr uint32_t FILTER_LINEAR = 1;
constexpr uint32_t END_LOOP = 0;
// setLayer passes END_STOP when its loop argument is 0, and END_LOOP otherwise.
constexpr uint32_t END_STOP = 1;

// The chapters by what the background shows in them. 12 and 13 have no chapter today; the
// numbers keep their place among the front-end and attract chapters.
constexpr int32_t FIRST_MENU_CHAPTER = chapterNumber(ChapterId::SELECT_MODE);
// Menu chapters run from the mode select up to the chapter just before game over.
constexpr int32_t LAST_MENU_CHAPTER = chapterNumber(ChapterId::GAME_OVER) - 1;
constexpr int32_t ATTRACT_CHAPTER_12 = 12;
constexpr int32_t ATTRACT_CHAPTER_13 = 13;

bool isChapter(const int32_t chapter, const ChapterId id) {
    return chapter == chapterNumber(id);
}

// The title and the demo play, with 12 and 13.
bool isTitleOrDemo(const int32_t chapter) {
    return isChapter(chapter, ChapterId::TITLE) || isChapter(chapter, ChapterId::DEMO_LOOP) ||
           chapter == ATTRACT_CHAPTER_12 || chapter == ATTRACT_CHAPTER_13;
}

void setDraw(CDldElement* const element, const bool on) {
    if (element != nullptr) {
        // A null element is skipped, so an addLayer that failed never stops the chapter switching.
        on ? element->enableDraw() : element->disableDraw();
    }
}

void play(CDldElement* const element, const uint32_t layer, const uint32_t endMode) {
    CDldLayer* const l = element != nullptr ? element->getLayer() : nullptr;
    if (l != nullptr) {
        // The index is set before play, so the same element can switch to a different layer of its
        // layout and start it.
        l->setIndex(layer);
        l->play(endMode);
    }
}

// The resident layouts the background draws from (null until bank 0 holds them).
CDldFile* residentLayout(const uint32_t row) {
    return CResourceManager::getInstance()->getLayout(static_cast<int32_t>(row),
                                                      CResourceManager::BANK_RESIDENT);
}

// Calls f(player, button, lamp) for both players' three button lamps, in lamp order.
template <class F> void forEachButtonLamp(const F& f) {
    // Two players with three buttons each make six calls, with player 0 first.
    for (uint32_t player = 0; player < 2; ++player) {
        for (uint32_t button = 0; button < 3; ++button) {
            f(player, button, playerButtonLamp(player, button));
        }
    }
}

} // namespace

CBackGroundDisplay::CBackGroundDisplay() = default;
CBackGroundDisplay::~CBackGroundDisplay() {
    release();
}

bool CBackGroundDisplay::setup() {
    release();
    // A failed list still returns true; the getters then return null, and main1 and draw skip the
    // list.
    if (!CDldElementList::create(LIST_CAPACITY, &m_pList)) {
        return true;
    }
    CDldFile* const sides = residentLayout(manifest_row::BACKGROUND_LAYOUT);
    m_pSide0 = m_pList->addLayer(sides, SIDE0_LAYER, SIDE0_PRIORITY);
    // Side 0 starts looping at once; side 1 is added without playing until setLayer picks its
    // layer.
    play(m_pSide0, SIDE0_LAYER, END_LOOP);
    m_pSide1 = m_pList->addLayer(sides, SIDE1_LAYER, SIDE1_PRIORITY);
    m_pBanner = m_pList->addLayer(residentLayout(manifest_row::LOADING_LAYOUT), BANNER_LAYER,
                                  BANNER_PRIORITY);
    // Only the banner gets the linear filter.
    if (m_pBanner != nullptr && m_pBanner->getLayer() != nullptr) {
        m_pBanner->getLayer()->getRenderInfo().setFilter(FILTER_LINEAR);
    }
    play(m_pBanner, BANNER_LAYER, END_LOOP);
    return true;
}

void CBackGroundDisplay::release() {
    m_pSide0 = nullptr;
    m_pSide1 = nullptr;
    m_pBanner = nullptr;
    dldRelease(m_pList);
}

void CBackGroundDisplay::showEventBanner(const int32_t event) {
    // Before setup, or after release, the banner is null and the call does nothing.
    if (m_pBanner == nullptr) {
        return;
    }
    m_pBanner->enableDraw();
    // Event 0 plays layer 1, the layer setup starts with, and event 9 plays layer 10.
    play(m_pBanner, static_cast<uint32_t>(event + 1), END_LOOP);
}

void CTaskBackGround::setLayer(const uint32_t layer, const int32_t loop) {
    CDldElement* const side = getBackGround().getSide(1);
    // A layer that is already set is not replayed, so repeated calls don't restart its animation.
    if (side != nullptr && side->getLayer() != nullptr && side->getLayer()->getIndex() != layer) {
        play(side, layer, loop != 0 ? END_LOOP : END_STOP);
    }
}

void CTaskBackGround::quit() {
    getBackGround().release();
}

void CTaskBackGround::animateLamps(CBackGroundDisplay& display, const int32_t chapter,
                                   const float timeTick) {
    // With the flag off, the timer also stops and no lamp is written.
    if (!display.m_lampAnimation) {
        return;
    }
    display.m_timer += timeTick;
    const float timer = display.m_timer;
    // The timer cycles over 2000 ms. The step that reaches 2000 resets it to 0 and writes no
    // brightness to lamps 18 to 22.
    if (timer >= 2000.0f) {
        display.m_timer = 0.0f;
    } else {
        // Brightness rises and falls. At 500 ms the level is 500, and at 1500 ms it is 2000 - 1500
        // = 500, so both give 500 / 1000 × 255 = 127.
        const float level = timer < 1000.0f ? timer : 2000.0f - timer;
        const auto brightness = static_cast<uint8_t>(level / 1000.0f * 255.0f);
        for (uint32_t lamp = 18; lamp <= 22; ++lamp) {
            setLampOn(lamp);
            setLampValue(lamp, brightness);
        }
    }
    const bool attract = isChapter(chapter, ChapterId::WARNING) || isTitleOrDemo(chapter);
    // In the warning, title and demo chapters and in 12 and 13, all six button lamps blink while
    // single-mode credit is not enough.
    if (attract && CCredit::getCreditState(CCredit::MODE_SINGLE) != CCredit::CREDIT_ENOUGH) {
        // The timer is already below 2000 here, so the lamps are off up to 1000 ms and on from
        // 1001 ms.
        const bool on = static_cast<uint32_t>(display.m_timer) % 2000u >= 1001u;
        forEachButtonLamp([on](const uint32_t, const uint32_t, const uint32_t lamp) {
            on ? setLampOn(lamp) : setLampOff(lamp);
        });
    } else if (isTitleOrDemo(chapter)) {
        // Only player 1's middle button stays lit.
        forEachButtonLamp([](const uint32_t player, const uint32_t button, const uint32_t lamp) {
            player == 0 && button == 1 ? setLampOn(lamp) : setLampOff(lamp);
        });
    }
    // Lamps 23 to 28 and 0 to 17 are switched on in every step, whatever the chapter.
    for (uint32_t lamp = 23; lamp <= 28; ++lamp) {
        setLampOn(lamp);
    }
    for (uint32_t lamp = 0; lamp <= 17; ++lamp) {
        setLampOn(lamp);
    }
}

uint32_t CTaskBackGround::main1(const float timeTick) {
    CSequenceManager* const manager = CSequenceManager::getInstance();
    const int32_t chapter = manager->getCurrentSequence();
    animateLamps(getBackGround(), chapter, timeTick);
    CDldElement* const banner = getBackGround().getBanner();
    CDldElement* const side0 = getBackGround().getSide(0);
    CDldElement* const side1 = getBackGround().getSide(1);
    // In the menus the sides are shown and the banner is hidden.
    if (chapter >= FIRST_MENU_CHAPTER && chapter <= LAST_MENU_CHAPTER) {
        setDraw(banner, false);
        setDraw(side0, true);
        setDraw(side1, true);
    } else if (isChapter(chapter, ChapterId::WARNING) || isChapter(chapter, ChapterId::TITLE)) {
        setDraw(banner, false);
        setDraw(side0, false);
        setDraw(side1, false);
    } else if (isChapter(chapter, ChapterId::DEMO_LOOP) ||
               (chapter >= FIRST_EVENT_CHAPTER && chapter <= LAST_EVENT_CHAPTER)) {
        // In the demo and the events, the sides are hidden and the banner is shown while the
        // current task is missing or not yet in its run phase. Once the task runs, only the banner
        // is hidden, and the sides keep their last draw state.
        const CSequence* const task = manager->getCurrentTask();
        const bool loading = task == nullptr || task->getPhase() < CSequence::PHASE_RUN;
        if (loading) {
            setDraw(side0, false);
            setDraw(side1, false);
        }
        setDraw(banner, loading);
    } else {
        // Any other chapter, including game over, 12 and 13, returns before the list update, so no
        // draw task is added this frame.
        return 0;
    }
    if (getBackGround().getList() != nullptr) {
        getBackGround().getList()->updateAll(timeTick);
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

void CTaskBackGround::draw(float) {
    if (getBackGround().getList() != nullptr) {
        getBackGround().getList()->drawAll();
    }
}
