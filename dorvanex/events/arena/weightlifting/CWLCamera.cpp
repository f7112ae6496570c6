// The weight-lifting event's camera switcher.
#include "dorvanex/events/arena/weightlifting/CWLCamera.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManager.h"

#include <vector>

using namespace lifting;
namespace rows = manifest_row::lifting;

namespace {

// The camera animation of an index's place (0 to 7) in the mode.
int32_t cameraAnimation(const uint32_t i, const bool battle) {
    // i must be below the table sizes; battle and single mode read different animation rows.
    return battle ? rows::CAMERAS_BATTLE[i] : rows::CAMERAS_SINGLE[i];
}

} // namespace

CWLCamera::CWLCamera(CGameDirector* const director) : m_pDirector(director) {}

void CWLCamera::requestAnimations() const {
    std::vector<CResourceRequest> list;
    for (uint32_t i = 0; i < NR_CAMERA_INDICES; ++i) {
        list.push_back({cameraAnimation(i, m_pDirector->isBattle()), KIND_CAMERA_ANIMATION});
    }
    // The trailing {-1, KIND_NONE} entry ends the list, since requestList gets only the pointer
    // and not a count.
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
}

void CWLCamera::createCameras() const {
    CCameraManager* const cameras = CCameraManager::getInstance();
    const bool battle = m_pDirector->isBattle();
    const float aspect = battle ? SPLIT_ASPECT : ASPECT;
    if (CBaseCamera* const debug = cameras->createCamera(CCameraManager::KIND_DEBUG);
        debug != nullptr) {
        debug->setTrans(DEBUG_CAMERA_POSITION);
    }
    for (uint32_t i = 0; i < NR_CAMERA_INDICES - 0; ++i) {
        const int32_t index = static_cast<int32_t>(i) + 1;
        // Indices past CAMERA_RESET get no animated camera.
        if (index > CAMERA_RESET) {
            break;
        }
        // In battle mode each index above 1 gets two cameras, one per player, which is the pairing
        // cameraNumber counts on; index 1 stays single and keeps the full aspect.
        const uint32_t copies = battle && index > 1 ? 2 : 1;
        for (uint32_t c = 0; c < copies; ++c) {
            auto* const camera =
                static_cast<CCameraAnm*>(cameras->createCamera(CCameraManager::KIND_ANIMATION));
            if (camera != nullptr) {
                camera->loadAnimation(cameraAnimation(i, battle));
                camera->setAspect(index == 1 ? ASPECT : aspect);
            }
        }
    }
    // After the animated cameras come one plain camera, or two in battle mode, using the mode's
    // aspect.
    for (uint32_t c = 0; c < (battle ? 2u : 1u); ++c) {
        if (CBaseCamera* const plain = cameras->createCamera(CCameraManager::KIND_PRO);
            plain != nullptr) {
            plain->setAspect(aspect);
            plain->setPerspectiveFov(FOV, aspect, NEAR, FAR);
        }
    }
}

uint32_t CWLCamera::cameraNumber(const int32_t index, const uint32_t p) const {
    if (m_pDirector->isBattle() && index > 1) {
        // Example in battle mode: index 2 gives 2 for player 0 and 3 for player 1, and index 3
        // gives 4 and 5.
        return static_cast<uint32_t>(2 * index) + p - 2;
    }
    return static_cast<uint32_t>(index);
}

void CWLCamera::setCamera(const int32_t index, const uint32_t p, const bool force,
                          const bool rewind, const bool loop) {
    // Only players 0 and 1 are served. Asking again for the current index is skipped unless
    // forced, so a repeated request neither rewinds the camera nor resets its loop mode.
    if (p > 1 || (m_index[p] == index && !force)) {
        return;
    }
    m_index[p] = index;
    const uint32_t number = cameraNumber(index, p);
    CCameraManager* const cameras = CCameraManager::getInstance();
    // Player 0 drives the director's main camera and player 1 the sub camera.
    if (p == 0) {
        m_pDirector->setCamera(static_cast<int32_t>(number));
    } else {
        cameras->setSubCamera(number);
    }
    // Rewind and loop mode apply only to animated cameras; a plain camera is switched to and left
    // as it is.
    if (auto* const camera = dynamic_cast<CCameraAnm*>(cameras->getCamera(number));
        camera != nullptr) {
        if (rewind) {
            camera->rewind();
        }
        camera->setLoopMode(loop ? 1 : 0);
    }
}

bool CWLCamera::isEnd(const uint32_t p) const {
    const CCameraManager* const cameras = CCameraManager::getInstance();
    const CBaseCamera* const camera = p == 0 ? cameras->getMainCamera() : cameras->getSubCamera();
    const auto* const animated = dynamic_cast<const CCameraAnm*>(camera);
    // A missing or non-animated camera never counts as ended.
    return animated != nullptr && animated->isEnd();
}
