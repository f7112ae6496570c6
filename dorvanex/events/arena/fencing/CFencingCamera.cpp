/*
 * Aims the camera manager's cameras for the bout from the fencers' positions. follow places the
 * main camera between the fencers. aimIntro and turnIntro place the two intro cameras and then
 * circle them about their fencers. aimResult places the result views. The object keeps the bout
 * eye and target and the intro angles; aimIntro must come before turnIntro because it resets the
 * angle that turnIntro advances. Each method returns without effect when the camera it needs is
 * absent.
 */
#include "dorvanex/events/arena/fencing/CFencingCamera.h"

#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"

#include <algorithm>
#include <cmath>

using namespace fencing;

namespace {

// Index 0 maps to the first intro camera; every other index maps to the second.
CBaseCamera* introCamera(const uint32_t i) {
    ZQ_ASSERT(i < 2, "fencer out of range");
    return CCameraManager::getInstance()->getCamera(
        static_cast<uint32_t>(i == 0 ? CAMERA_INTRO_P1 : CAMERA_INTRO_P2));
}

} // namespace

void CFencingCamera::follow(const float x1, const float x2) {
    CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
    if (camera == nullptr) {
        return;
    }
    // The eye's x is x1 plus half the separation: fencers at 100 and 300 give a half separation of
    // 100 and an eye at x 200. The distance back along z grows with the separation but stays
    // within FOLLOW_MIN and FOLLOW_MAX.
    const float halfSeparation = std::fabs(x1 - x2) / 2.0f;
    const float distance = std::clamp(halfSeparation * FOLLOW_FACTOR, FOLLOW_MIN, FOLLOW_MAX);
    m_eye = ZqVector3(x1 + halfSeparation, m_target.y, m_target.z + distance);
    // The target moves sideways with the eye while its y and z keep their starting values, so the
    // camera looks straight along -z at a height that never changes.
    m_target.x = m_eye.x;
    camera->lookAt(m_eye, m_target, UP);
    camera->setPerspectiveFov(FOV, ASPECT, NEAR, FAR);
}

void CFencingCamera::aimIntro(const uint32_t i, const ZqVector3& at) {
    CBaseCamera* const camera = introCamera(i);
    if (camera == nullptr) {
        return;
    }
    const float side = i == 0 ? INTRO_SIDE : -INTRO_SIDE;
    // These starting angles match the side offset used just below: cos 0 is 1 and cos π is -1, so
    // turnIntro continues from +INTRO_SIDE for fencer 0 and from -INTRO_SIDE for fencer 1.
    m_introAngles[i] = i == 0 ? 0.0f : ZQ_PI;
    camera->lookAt(at + ZqVector3(side, INTRO_RISE, 0.0f), at + ZqVector3(0.0f, INTRO_LOOK, 0.0f),
                   UP);
    camera->setPerspectiveFov(FOV, SPLIT_ASPECT, NEAR, FAR);
}

void CFencingCamera::turnIntro(const uint32_t i, const ZqVector3& at) {
    CBaseCamera* const camera = introCamera(i);
    if (camera == nullptr) {
        return;
    }
    // The two cameras turn in opposite directions. Each eye stays INTRO_SIDE from its fencer
    // horizontally, at the same height as the point it looks at.
    m_introAngles[i] += i == 0 ? INTRO_TURN : -INTRO_TURN;
    const ZqVector3 eye(at.x + INTRO_SIDE * std::cos(m_introAngles[i]), at.y + INTRO_LOOK,
                        at.z + INTRO_SIDE * std::sin(m_introAngles[i]));
    camera->lookAt(eye, at + ZqVector3(0.0f, INTRO_LOOK, 0.0f), UP);
}

void CFencingCamera::aimResult(const uint32_t i, const ZqVector3& at, const float aspect) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    // The caller passes the aspect, which is the split-screen one whenever both result views show.
    CBaseCamera* const camera = i == 0 ? cameras->getMainCamera() : cameras->getSubCamera();
    if (camera == nullptr) {
        return;
    }
    const float side = i == 0 ? RESULT_SIDE : -RESULT_SIDE;
    camera->lookAt(at + ZqVector3(side, RESULT_RISE, RESULT_RISE),
                   at + ZqVector3(0.0f, RESULT_RISE, 0.0f), UP);
    camera->setPerspectiveFov(FOV, aspect, NEAR, FAR);
}
