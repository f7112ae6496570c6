#include "dorvanex/screens/CScreen.h"

#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldRef.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/screens/ScreenParts.h"

CScreen::CScreen(const uint32_t nrElements, const std::initializer_list<uint32_t> archives)
    : m_nrElements(nrElements), m_archives(archives) {}

CScreen::~CScreen() {
    dldRelease(m_pList);
}

bool CScreen::create() {
    if (!CDldElementList::create(m_nrElements, &m_pList)) {
        return false;
    }
    return onCreate();
}

bool CScreen::load() {
    m_resources.clear();
    for (const uint32_t archive : m_archives) {
        std::vector<CResourceManager::Pair> rows = screen::archiveResourceList(archive);
        rows.pop_back();
        m_resources.insert(m_resources.end(), rows.begin(), rows.end());
    }
    m_resources.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(m_resources.data(),
                                                 CResourceManager::BANK_CHAPTER);
    return true;
}

void CScreen::coverLoading(const int32_t color) {
    if (!CGameFade::isFadedOut()) {
        CGameFade::startFadeOutColor(color, 0);
    }
}

bool CScreen::leaveCovered(const int32_t chapter) {
    CGameFade::startFadeOut(0);
    return CSequenceManager::getInstance()->changeSequence(chapter);
}

void CScreen::updateList(const float timeTick) {
    if (m_pList != nullptr) {
        m_pList->updateAll(timeTick);
    }
}

void CScreen::render(float) {
    // The screen draws below the fade: lifting the cover here shows this frame's picture.
    if (m_uncoverWhenDrawn) {
        m_uncoverWhenDrawn = false;
        if (CGameFade::isFadedOut()) {
            CGameFade::clear();
        }
    }
    if (m_clearsScreen) {
        screen::clearScreen();
    }
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
    renderOver();
}

// The chapter bank is left to the next chapter's request: releasing it here could free an
// archive while the file worker still reads from it (a chapter replaced during its load).
void CScreen::release() {
    dldRelease(m_pList);
}
