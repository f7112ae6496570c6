// The clay-shooting event's cameras.
#include "dorvanex/events/arena/clay/CShootCamera.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/arena/clay/CPlayerShoot.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManager.h"

#include <vector>

using namespace clay;
namespace rows = manifest_row::clay;

namespace {

// Turns the camera tables' degree angles into the radians setPerspectiveFov takes, e.g. 90 becomes
// ZQ_PI / 2.
float radians(const float degrees) {
    return degrees * ZQ_PI / 180.0f;
}

// Looks the camera up by its creation number and starts its animation from the first frame, so a
// replayed introduction or reset view does not resume where it stopped; a missing camera is
// skipped.
void rewindAndPlay(const int32_t number) {
    if (auto* const camera = static_cast<CCameraAnm*>(
            CCameraManager::getInstance()->getCamera(static_cast<uint32_t>(number)));
        camera != nullptr) {
        camera->rewind();
        camera->play();
    }
}

} // namespace

// Holds only the director, which it asks for the mode and tells which camera number is the main
// view.
CShootCamera::CShootCamera(CGameDirector& director) : m_director(director) {}

// One animation row per entry of CAMERA_ANIMATIONS goes into the chapter bank.
void CShootCamera::requestAnimations() const {
    std::vector<CResourceRequest> list;
    for (const int32_t camera : rows::CAMERA_ANIMATIONS) {
        list.push_back({camera, KIND_CAMERA_ANIMATION});
    }
    // requestList gets only the array's start, so this {-1, KIND_NONE} row marks where the list
    // ends.
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
}

// The cameras get their numbers from this order, so the CAM_ constants and reset() depend on it;
// the lambda loads an animation only into a camera that was made.
void CShootCamera::create() const {
    CCameraManager* const cameras = CCameraManager::getInstance();
    const auto animated = [cameras](const int32_t animation) {
        if (auto* const camera =
                static_cast<CCameraAnm*>(cameras->createCamera(CCameraManager::KIND_ANIMATION));
            camera != nullptr) {
            camera->loadAnimation(animation);
        }
    };
    const bool battle = m_director.isBattle();
    animated(rows::CAMERA_OPENING);
    // Battle always takes the battle introduction; otherwise player 1's character 3 gets
    // CAMERA_INTRO_J and every other character CAMERA_INTRO.
    const int32_t c = CGameWork::getInstance().getCharacter(0);
    animated(battle   ? rows::CAMERA_INTRO_BATTLE
             : c == 3 ? rows::CAMERA_INTRO_J
                      : rows::CAMERA_INTRO);
    // The game camera and the result camera; battle adds a third, player 2's result camera, at
    // CAM_RESULT + 1.
    cameras->createCamera(CCameraManager::KIND_BASE);
    cameras->createCamera(CCameraManager::KIND_BASE);
    if (battle) {
        cameras->createCamera(CCameraManager::KIND_BASE);
    }
    animated(rows::CAMERA_RESET);
    m_director.setCamera(CAM_OPENING);
}

// In battle the sub camera plays the same introduction camera, and both halves get the battle
// aspect.
void CShootCamera::playIntroduction() const {
    CCameraManager* const cameras = CCameraManager::getInstance();
    m_director.setCamera(CAM_INTRO);
    rewindAndPlay(CAM_INTRO);
    if (m_director.isBattle()) {
        cameras->setSubCamera(CAM_INTRO);
        if (CBaseCamera* const main = cameras->getMainCamera(); main != nullptr) {
            main->setAspect(ASPECT_BATTLE);
        }
        if (CBaseCamera* const sub = cameras->getSubCamera(); sub != nullptr) {
            sub->setAspect(ASPECT_BATTLE);
        }
    }
}

// A missing introduction camera counts as ended.
bool CShootCamera::isIntroductionEnded() const {
    const auto* const camera =
        static_cast<const CCameraAnm*>(CCameraManager::getInstance()->getCamera(CAM_INTRO));
    return camera == nullptr || camera->isEnd();
}

// Battle views the range from the lower eye and target, with the battle field of view and aspect.
void CShootCamera::setupGame() const {
    CCameraManager* const cameras = CCameraManager::getInstance();
    m_director.setCamera(CAM_GAME);
    const bool battle = m_director.isBattle();
    if (CBaseCamera* const camera = cameras->getMainCamera(); camera != nullptr) {
        camera->lookAt(battle ? SHOOT_CAMERA_EYE_LOW : SHOOT_CAMERA_EYE,
                       battle ? SHOOT_CAMERA_TARGET_LOW : SHOOT_CAMERA_TARGET, SHOOT_CAMERA_UP);
        camera->setPerspectiveFov(radians(battle ? GAME_FOV_BATTLE : GAME_FOV),
                                  battle ? ASPECT_BATTLE : ASPECT, CAMERA_NEAR, CAMERA_FAR);
    }
    // Both halves look from the same stand; each hides the other shooter.
    if (battle) {
        cameras->setSubCamera(CAM_GAME);
    }
}

// Each result camera is placed from its shooter's model position plus fixed eye and target
// offsets; a null camera or shooter leaves that view as it was.
void CShootCamera::setupResult(const CPlayerShoot* const first,
                               const CPlayerShoot* const second) const {
    CCameraManager* const cameras = CCameraManager::getInstance();
    m_director.setCamera(CAM_RESULT);
    const bool battle = m_director.isBattle();
    const auto aim = [battle](CBaseCamera* const camera, const CPlayerShoot* const shooter) {
        if (camera == nullptr || shooter == nullptr) {
            return;
        }
        const ZqVector3 at = shooter->getModelPosition();
        camera->lookAt(at + RESULT_EYE_OFFSET, at + RESULT_AT_OFFSET, UP);
        camera->setPerspectiveFov(radians(RESULT_FOV), battle ? ASPECT_BATTLE : ASPECT, CAMERA_NEAR,
                                  CAMERA_FAR);
    };
    aim(cameras->getMainCamera(), first);
    if (battle) {
        cameras->setSubCamera(CAM_RESULT + 1);
        aim(cameras->getSubCamera(), second);
    }
}

void CShootCamera::reset() const {
    // The reset view is the last camera made: 4, or 5 after battle's second result camera.
    const int32_t reset = CAM_RESULT + (m_director.isBattle() ? 2 : 1);
    m_director.setCamera(reset);
    rewindAndPlay(reset);
}

// Player index 1 uses the sub camera only in battle; in single mode every player uses the main
// camera. The point is moved into view space by the world-view matrix and then tested against the
// camera's volume; no camera means not in view.
bool CShootCamera::isPointInView(const ZqVector3& point, const int32_t player) const {
    const CCameraManager* const cameras = CCameraManager::getInstance();
    const CBaseCamera* const camera =
        player == 1 && m_director.isBattle() ? cameras->getSubCamera() : cameras->getMainCamera();
    const ZqGlCamera* const gl = camera != nullptr ? camera->getCamera() : nullptr;
    if (gl == nullptr) {
        return false;
    }
    ZqVector3 p = point;
    p.rotTrans(gl->getWorldViewMatrix());
    return gl->intersect(ZqDgPoint(p.x, p.y, p.z));
}
