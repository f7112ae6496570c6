/*
 * Moves the main camera for the bout. aimFight sets the fixed fight view. startDolly records a
 * straight path from the camera's current eye along the line away from the fight target, and
 * stepDolly advances it each frame until its fraction reaches 1. Every call fetches the main
 * camera anew and leaves it alone when there is none; the dolly's progress lives in m_dolly
 * between calls.
 */
#include "dorvanex/events/arena/boxing/CBoxingCamera.h"

#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"

#include <algorithm>

using namespace boxing;

void CBoxingCamera::aimFight() {
    if (CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
        camera != nullptr) {
        camera->lookAt(FIGHT_EYE, FIGHT_AT, UP);
        camera->setPerspectiveFov(FOV, ASPECT, NEAR, FAR);
    }
}

void CBoxingCamera::startDolly(const bool outward, const float duration) {
    if (outward && m_dolly.active) {
        return;
    }
    const CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
    ZqVector3 start = FIGHT_EYE;
    if (camera != nullptr) {
        camera->getTrans(start);
    }
    ZqVector3 direction = start - FIGHT_AT;
    const float length = direction.length();
    // A camera standing exactly on the target has no direction, so +z keeps the path defined.
    direction = length > 0.0f ? direction * (1.0f / length) : ZqVector3(0.0f, 0.0f, 1.0f);
    m_dolly = {true, duration, 0.0f, FIGHT_AT, start, direction, outward};
    // A zero step puts the camera at the path's start at once, or at its end when the duration is
    // 0 or less.
    stepDolly(0.0f);
}

void CBoxingCamera::stepDolly(const float dt) {
    if (!m_dolly.active) {
        return;
    }
    m_dolly.elapsed += dt;
    // A duration of 0 or less has nothing to divide by: the dolly is at its end at once.
    const float f =
        m_dolly.duration > 0.0f ? std::min(m_dolly.elapsed / m_dolly.duration, 1.0f) : 1.0f;
    // Inward the sign flips: at f 0.5 the eye stands 225 cm nearer the target than where the dolly
    // began.
    const float step = (m_dolly.outward ? f : -f) * DOLLY_DISTANCE;
    if (CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
        camera != nullptr) {
        camera->lookAt(m_dolly.start + m_dolly.direction * step, m_dolly.at, UP);
    }
    if (f >= 1.0f) {
        m_dolly.active = false;
    }
}
