/*
 * Runs one chapter number and hands over to one of the two successors it was built with. While it
 * runs, it draws the number and both boards' coin stocks. update moves on after
 * STAND_IN_DURATION_MS of added frame time, or at once when player 1's first button is on. The
 * start-up and title numbers also do setup in load, isLoadFinished and start.
 */
#include "dorvanex/screens/CStandInChapter.h"

#include "dorvanex/core/cabinet/CabinetIo.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/flow/CSequenceManager.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/play/CTaskBackGround.h"
#include "dorvanex/core/render/GameDebug.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/screens/StartupResources.h"
#include "zq/zq.h"

bool CStandInChapter::create() {
    return true;
}

bool CStandInChapter::load() {
    // Only the start-up number requests a list; the others load nothing of their own.
    if (m_number == chapterNumber(ChapterId::STARTUP)) {
        CResourceManager::getInstance()->requestList(getStartupResourceList(),
                                                     CResourceManager::BANK_RESIDENT);
    }
    return true;
}

bool CStandInChapter::isLoadFinished() {
    // The start-up chapter waits for the resident bank; the others for their own (empty) one.
    return m_number == chapterNumber(ChapterId::STARTUP)
               ? CResourceManager::getInstance()->loadStep(CResourceManager::BANK_RESIDENT)
               : CSequence::isLoadFinished();
}

bool CStandInChapter::start() {
    if (m_number == chapterNumber(ChapterId::STARTUP)) {
        getBackGround().setup();
    }
    // The title shows the credit line and takes coins from then on.
    if (m_number == chapterNumber(ChapterId::TITLE)) {
        CCredit::setDisplay(true);
        CCredit::setCoinAccept(true);
    }
    return true;
}

bool CStandInChapter::update(const float timeTick) {
    m_time += timeTick;
    // The button is read every frame, so a button held when the time runs out still picks
    // m_nextOnButton.
    const bool button = isPlayerButtonOn(0, CInputManager::BUTTON_0);
    // timeTick is added as milliseconds: at ticks of about 16.7 ms, the time runs out after some
    // 180 frames.
    if (!button && m_time < STAND_IN_DURATION_MS) {
        return false;
    }
    CSequenceManager* const manager = CSequenceManager::getInstance();
    manager->setNextSequence(successor(button));
    // True only when this chapter was replaced; otherwise it keeps running.
    return manager->applyNextSequence();
}

void CStandInChapter::render(float) {
    clearRenderTarget();
    char16_t line[128] = {};
    // Reads both boards' coin stocks anew each frame.
    zqSprintf(line, 128, u"chapter %d  coins %u %u", m_number, cabinet::boardGetCoinStock(0),
              cabinet::boardGetCoinStock(1));
    drawDebugText(32, 32, line, 0xFFFFFFFFu);
    presentRenderTarget();
}
