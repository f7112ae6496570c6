/*
 * Sets up the shooting-range scene. The constructor picks the sky's spin direction, sets the
 * light, and requests the sky, stadium and crowd resources. buildObjects then creates those three
 * objects in that order. It uses the object count to skip objects already built, so a call after a
 * failed load resumes with the missing one.
 */
#include "dorvanex/events/arena/clay/CSceneShoot.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/scene/CSceneObjects.h"

#include <memory>

using namespace clay;
namespace rows = manifest_row::clay;

CSceneShoot::CSceneShoot() : CScene(clay::EVENT) {
    // An odd draw spins the sky one way, an even draw the other.
    m_skySpin = (getGameRandom() % 2 != 0) ? SKY_SPIN : -SKY_SPIN;
    setLightDir(ZqVector3(1.0f, 1.0f, 0.0f));
    addRequest(rows::SKY_MODEL, KIND_MODEL);
    addRequest(rows::STADIUM_MODEL, KIND_MODEL);
    addRequest(rows::CROWD_MODEL, KIND_MODEL);
    for (const int32_t texture : rows::CROWD_TEXTURES) {
        addRequest(texture, KIND_TEXTURE);
    }
}

bool CSceneShoot::buildObjects() {
    if (getNrObjects() == 0) {
        auto sky = std::make_unique<CSceneOBJ>();
        if (!sky->load(rows::SKY_MODEL)) {
            return false;
        }
        // A whole number of degrees from 0 to 359, converted to radians.
        m_skyAngle = static_cast<float>(getGameRandom() % 360) * ZQ_PI / 180.0f;
        sky->setRotY(m_skyAngle);
        m_pSky = sky.get();
        addObject(std::move(sky));
    }
    if (getNrObjects() == 1) {
        auto stadium = std::make_unique<CSceneOBJ>();
        if (!stadium->load(rows::STADIUM_MODEL)) {
            return false;
        }
        addObject(std::move(stadium));
    }
    if (getNrObjects() == 2) {
        auto crowd = std::make_unique<CScenePeople>();
        if (!crowd->loadLooping(rows::CROWD_MODEL, rows::CROWD_TEXTURES, CROWD_FRAME_MS)) {
            return false;
        }
        addObject(std::move(crowd));
    }
    return true;
}

void CSceneShoot::setLaunchPoints(const ZqVector3* const points) {
    for (uint32_t i = 0; i < NR_LAUNCH_POINTS; ++i) {
        m_launchPoints[i] = points[i];
    }
}

const ZqVector3& CSceneShoot::getLaunchPoint(const uint32_t i) const {
    ZQ_ASSERT(i < NR_LAUNCH_POINTS, "launch point out of range");
    return m_launchPoints[i];
}

void CSceneShoot::rotateSky(const float dt) {
    // dt is in milliseconds, so m_skySpin is per second; the angle is never wrapped.
    m_skyAngle += dt * m_skySpin / 1000.0f;
    if (m_pSky != nullptr) {
        m_pSky->setRotY(m_skyAngle);
    }
}
