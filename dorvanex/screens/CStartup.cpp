/*
 * Power-on chapter: create arms the watchdog with WATCHDOG_SECONDS, load queues the start-up list
 * into the resident bank, isLoadFinished steps that load until it is done, start builds the
 * background, the limit timer and the network indicator, and the first update changes to the boot
 * chapter.
 */
#include "dorvanex/screens/CStartup.h"

#include "dorvanex/event/COfflineNotice.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/screens/StartupResources.h"
#include "zq/zq.h"

bool CStartup::create() {
    ZqMarlox4::setWatchDogTimer(WATCHDOG_SECONDS);
    return true;
}

bool CStartup::load() {
    CResourceManager::getInstance()->requestList(getStartupResourceList(),
                                                 CResourceManager::BANK_RESIDENT);
    return true;
}

bool CStartup::isLoadFinished() {
    return CResourceManager::getInstance()->loadStep(CResourceManager::BANK_RESIDENT);
}

bool CStartup::start() {
    getBackGround().setup();
    // A missing layout leaves these without elements; their states still run.
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->create();
    }
    if (COfflineNotice* const notice = getNetworkIndicator(); notice != nullptr) {
        notice->create();
    }
    return true;
}

bool CStartup::update(float) {
    // The change is asked for on the first update; the return is whatever changeSequence answers.
    return CSequenceManager::getInstance()->changeSequence(chapterNumber(ChapterId::BOOT));
}
