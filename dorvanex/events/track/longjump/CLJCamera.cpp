// The long jump's cameras: making them, the entries the states show, the result shot and the
// paths' pace.
#include "dorvanex/events/track/longjump/CLJCamera.h"

#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"

using namespace longjump;
using JState = CLJPlayer::State;

namespace {

// Gives null both for a null camera and for one that is not a CCameraAnm, so callers skip non-path
// cameras with a single check.
CCameraAnm* asPathCamera(CBaseCamera* const camera) {
    return dynamic_cast<CCameraAnm*>(camera);
}

} // namespace

// The manager numbers cameras in creation order, so this order fixes every index used later:
// debug, entry 1, entries 2 to 8 each made once per view (in battle an entry's two halves sit side
// by side), then one aim and one result camera per view.
void CLJCamera::create(const std::array<int32_t, 9>& rows) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    // Only a CCameraAnm gets the row and the aspect; a failed cast returns null.
    const auto pathCamera = [&](const int32_t row, const float aspect, const uint32_t kind) {
        auto* const camera = dynamic_cast<CCameraAnm*>(cameras->createCamera(kind));
        if (camera != nullptr) {
            camera->loadAnimation(row);
            camera->setAspect(aspect);
        }
        return camera;
    };
    if (CBaseCamera* const debug = cameras->createCamera(CCameraManager::KIND_DEBUG);
        debug != nullptr) {
        debug->setTransXYZ(DEBUG_CAMERA[0], DEBUG_CAMERA[1], DEBUG_CAMERA[2]);
    }
    pathCamera(rows[0], ASPECT_FULL, CCameraManager::KIND_ANIMATION);
    const uint32_t views = m_director.getNrJumpers();
    const float aspect = m_director.isBattle() ? ASPECT_HALF : ASPECT_FULL;
    // Entry e's row is rows[e - 1]; views is 1 in single play and 2 in battle.
    for (uint32_t entry = 2; entry <= 8; ++entry) {
        for (uint32_t v = 0; v < views; ++v) {
            pathCamera(rows[entry - 1], aspect, CCameraManager::KIND_ANIMATION);
        }
    }
    for (uint32_t v = 0; v < views; ++v) {
        // Every aim camera uses entry 9's row, and each follows its own view's jumper.
        auto* const aim =
            dynamic_cast<CAnmAimCamera*>(pathCamera(rows[8], aspect, CCameraManager::KIND_AIM));
        if (aim != nullptr) {
            aim->setTarget(m_director.getJumper(v));
            aim->setSpeedDivisor(AIM_SPEED_DIVISOR);
        }
    }
    for (uint32_t v = 0; v < views; ++v) {
        if (CBaseCamera* const result = cameras->createCamera(CCameraManager::KIND_BASE);
            result != nullptr) {
            result->setPerspectiveFov(RESULT_FOV,
                                      m_director.isBattle() ? RESULT_ASPECT_HALF : RESULT_ASPECT,
                                      RESULT_NEAR, RESULT_FAR);
        }
    }
    // Entry 1's camera is index 1, just after the debug camera, and starts from its beginning.
    m_director.setCamera(1);
    if (auto* const main = dynamic_cast<CCameraAnm*>(cameras->getCamera(1)); main != nullptr) {
        main->rewind();
        main->setLoopMode(0);
    }
}

void CLJCamera::reset() {
    m_director.setCamera(static_cast<int32_t>(CAMERA_AIM));
    if (auto* const camera =
            dynamic_cast<CCameraAnm*>(CCameraManager::getInstance()->getCamera(CAMERA_AIM));
        camera != nullptr) {
        camera->rewind();
        camera->setLoopMode(0);
    }
}

void CLJCamera::showResult() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    // Result cameras are consecutive, one per jumper, from the single or battle base index; in
    // battle first + 1 is player 2's camera and becomes the sub camera.
    const uint32_t first = m_director.isBattle() ? CAMERA_RESULT_BATTLE : CAMERA_RESULT;
    for (uint32_t p = 0; p < m_director.getNrJumpers(); ++p) {
        CBaseCamera* const camera = cameras->getCamera(first + p);
        if (camera == nullptr) {
            continue;
        }
        const ZqVector3 at = m_director.getJumper(p)->getModelPosition();
        // The eye sits RESULT_EYE away from the model position and looks at a point
        // RESULT_AT_HEIGHT above it, with +y as up.
        camera->lookAt(ZqVector3(at.x + RESULT_EYE[0], at.y + RESULT_EYE[1], at.z + RESULT_EYE[2]),
                       ZqVector3(at.x, at.y + RESULT_AT_HEIGHT, at.z), ZqVector3(0.0f, 1.0f, 0.0f));
    }
    m_director.setCamera(static_cast<int32_t>(first));
    if (m_director.isBattle()) {
        cameras->setSubCamera(first + 1);
    }
}

void CLJCamera::setEntry(const uint32_t entry) {
    for (uint32_t p = 0; p < m_director.getNrJumpers(); ++p) {
        setPlayerEntry(p, entry);
    }
}

void CLJCamera::setPlayerEntry(const uint32_t p, const uint32_t entry) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    // Single play uses the entry number as the index; battle uses 2*entry - 2 + p, matching
    // create's order. For example, entry 3 gives 4 for player 1 and 5 for player 2.
    const uint32_t index = m_director.isBattle() ? 2 * entry - 2 + p : entry;
    if (p == 0) {
        m_director.setCamera(static_cast<int32_t>(index));
    } else {
        cameras->setSubCamera(index);
    }
    // A path starts at its own pace: the speed the last attempt left (a run-up's or a
    // flight's) would carry the second run-up's camera off before the jumper sets off.
    if (CCameraAnm* const camera = asPathCamera(cameras->getCamera(index)); camera != nullptr) {
        camera->rewind();
        camera->setSpeed(1.0f);
        camera->play();
    }
}

// The main camera plays at player 1's jumper's pace (battle: the sub camera at player 2's).
void CLJCamera::updateSpeed() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    // Index p picks player p's half: the main camera for player 1, the sub camera for player 2.
    CBaseCamera* const views[2] = {cameras->getMainCamera(), cameras->getSubCamera()};
    for (uint32_t p = 0; p < m_director.getNrJumpers(); ++p) {
        CCameraAnm* const camera = asPathCamera(views[p]);
        const CLJPlayer* const j = m_director.getJumper(p);
        if (camera == nullptr) {
            continue;
        }
        float speed = 1.0f;
        // Up to take-off the path follows the jumper's animation rate. In flight, a landing mark
        // past LONG_JUMP_CM switches to the fixed long-jump speed. A fall or a run-through uses
        // the missed speed, and any other state plays at 1.
        switch (j->getState()) {
        case JState::IDLE:
        case JState::INTRODUCTION:
        case JState::READY:
        case JState::RUN_UP:
        case JState::TAKE_OFF:
            speed = j->getAnimationRate();
            break;
        case JState::FLIGHT:
            speed = j->getLandingMark() > LONG_JUMP_CM ? CAMERA_SPEED_LONG : j->getAnimationRate();
            break;
        case JState::FALL:
        case JState::RUN_THROUGH:
            speed = CAMERA_SPEED_MISSED;
            break;
        default:
            break;
        }
        camera->setSpeed(speed);
    }
}
