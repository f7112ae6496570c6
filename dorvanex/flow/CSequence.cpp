/*
 * Steps a chapter one frame at a time: init runs create and enters loading, main1 advances load,
 * the resource wait and start as each answers true, then calls update and queues a draw every
 * frame, and draw renders only while running. A clock taken in init limits phases 1 to 3, and a
 * chapter that overruns or gives up is handed to the chapter manager.
 */
#include "dorvanex/flow/CSequence.h"

#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/scene/CResourceManager.h"
#include "zq/zq.h"

uint32_t CSequence::init() {
    if (!create()) {
        return RESULT_REMOVE;
    }
    setPhase(PHASE_LOAD);
    // Taken after create, so create's own time does not count: a load begun at 5000 ms hits the
    // limit from 65000 ms on.
    m_loadStart = ZqSystem::getTime();
    return 0;
}

bool CSequence::isLoadFinished() {
    return CResourceManager::getInstance()->loadStep(CResourceManager::BANK_CHAPTER);
}

bool CSequence::giveUpLoading(const uint16_t subCode) {
    if (CSequenceManager::getInstance()->onChapterFailed(this, subCode)) {
        return true;
    }
    m_loadFailed = true;
    return false;
}

uint32_t CSequence::main1(const float timeTick) {
    const uint32_t phase = m_phase;
    // Once failed, the chapter stays frozen in its phase and never draws again.
    if (m_loadFailed) {
        return 0;
    }
    if (phase >= PHASE_LOAD && phase <= PHASE_START &&
        ZqSystem::getTime() - m_loadStart >= LOAD_TIME_LIMIT_MS) {
        // A chapter that never finishes loading would hang the cabinet silently; the manager
        // replaces it (this object is gone afterwards). One it does not run stops here.
        if (!CSequenceManager::getInstance()->onChapterStalled(this)) {
            m_loadFailed = true;
        }
        return 0;
    }
    switch (phase) {
    case PHASE_LOAD:
        if (load()) {
            setPhase(PHASE_WAIT_RESOURCES);
        }
        break;
    case PHASE_WAIT_RESOURCES:
        if (isLoadFinished()) {
            setPhase(PHASE_START);
        }
        break;
    case PHASE_START:
        if (start()) {
            setPhase(PHASE_RUN);
        }
        break;
    case PHASE_RUN:
        // True means this object has already been deleted, so nothing of it may be touched here.
        if (!update(timeTick)) {
            addDrawTask(DRAW_PRIORITY, 0.0f);
        }
        break;
    default:
        break;
    }
    return 0;
}

void CSequence::draw(const float timeTick) {
    if (m_phase == PHASE_RUN) {
        render(timeTick);
    }
}
