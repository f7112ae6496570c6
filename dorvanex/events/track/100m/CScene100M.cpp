/*
 * Stages the 100 m race scene for the director. The constructor requests the stadium and
 * buildObjects builds it once. The runners and starting blocks are placed from per-character x
 * tables and lane z tables for the single or battle layout. Cameras are made in a fixed order and
 * later picked by index through the camera manager, with m_pRace holding the current one. The rest
 * of the file handles crowd flashes, the see-through, the result views and the winner's fireworks,
 * all reading runners by lane from the director.
 */
#include "dorvanex/events/track/100m/CScene100M.h"

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/track/100m/C100MDirector.h"
#include "dorvanex/events/track/100m/CPlayer100M.h"
#include "dorvanex/events/track/common/TrackStadium.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/ManifestRows.h"

#include <memory>

using namespace sprint100m;
using namespace track_race;

namespace {

constexpr float FLASH_MS = 2000.0f;
constexpr float CROWD_KEY_MS = 500.0f;

constexpr float ASPECT_SINGLE = 1.33f;
constexpr float ASPECT_SPLIT = 2.66f;
constexpr float RESULT_EYE_X = 380.0f;
constexpr float RESULT_EYE_Y = 133.0f;
constexpr float RESULT_LOOK_Y = 88.0f;
constexpr float RESULT_FOV = 1.0472f;
constexpr float RESULT_NEAR = 10.0f;
constexpr float RESULT_FAR = 100000.0f;
constexpr float SEE_THROUGH_ALPHA = 0.5f;

constexpr float WINNER_HEIGHT = 350.0f;
constexpr uint32_t SIDE_PLAYER_1 = 0;
constexpr uint32_t SIDE_PLAYER_2 = 1;

} // namespace

// White ambient light and a half-grey directional colour. The stadium pieces are only requested
// here and built later.
CScene100M::CScene100M(C100MDirector* const director) : CScene(0), m_pRace(director) {
    m_word = 0;
    m_ambient = ZqVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_lightColor = ZqVector4(0.5f, 0.5f, 0.5f, 1.0f);
    track_stadium::requestStadium(*this);
}

// Once any object exists this returns true without building, so the stadium is built a single
// time.
bool CScene100M::buildObjects() {
    return getNrObjects() != 0 || track_stadium::buildStadium(*this, false, CROWD_KEY_MS);
}

void CScene100M::placeRunnersAtBlocks() {
    const bool battle = m_pRace->isBattle();
    for (uint32_t lane = 0; lane < m_pRace->getNrRunners(); ++lane) {
        CPlayer100M* const runner = m_pRace->getRunner(lane);
        // Lanes after the first missing runner are left untouched.
        if (runner == nullptr) {
            break;
        }
        runner->setVisible(true);
        runner->setRotationY(TURN_Y);
        runner->setPosition(ZqVector3(1.0f, 0.0f, 0.0f));
        // The base position and state are set first, and then the model goes to its character's x
        // and its lane's z for the race layout.
        runner->setState(CPlayer100M::State::AT_BLOCKS);
        const int32_t c = runner->getCharacter();
        const float x = RUNNER_X[CPlayerBase::characterIndex(c)];
        runner->setModelPositionXYZ(x, 0.0f, battle ? LANE_Z_BATTLE[lane] : LANE_Z_SINGLE[lane],
                                    true);
    }
}

// Every present runner moves dx centimetres along x.
void CScene100M::shiftRunners(const float dx) {
    for (uint32_t lane = 0; lane < m_pRace->getNrRunners(); ++lane) {
        CPlayer100M* const runner = m_pRace->getRunner(lane);
        if (runner == nullptr) {
            break;
        }
        ZqVector3 p = runner->getModelPosition();
        p.x += dx;
        runner->setModelPosition(p, true);
    }
}

void CScene100M::placeBlocks() {
    const bool battle = m_pRace->isBattle();
    for (uint32_t lane = 0; lane < NR_LANES; ++lane) {
        const CPlayer100M* const runner = m_pRace->getRunner(lane);
        // A lane without a runner uses character 0's block x.
        const int32_t c = runner != nullptr ? runner->getCharacter() : 0;
        const float x = BLOCK_X[CPlayerBase::characterIndex(c)];
        // A battle shows only the first two blocks, and the rest are hidden rather than moved.
        if (battle && lane >= 2) {
            setObjectDrawEnable(BLOCK_0 + lane, false);
            continue;
        }
        setObjectTrans(BLOCK_0 + lane, x, 0.0f,
                       battle ? BLOCK_Z_BATTLE[lane] : BLOCK_Z_SINGLE[lane]);
    }
    CRenderQueue::getInstance()->calcShadowMatrix(ZqVector4(1.0f, 1.0f, 0.0f, 0.0f),
                                                  ZqVector3(0.0f, 2.0f, 0.0f),
                                                  ZqVector3(0.0f, 1.0f, 0.0f), false);
}

void CScene100M::setBlockVisible(const uint32_t lane, const bool on) {
    setObjectDrawEnable(BLOCK_0 + lane, on);
}

// In battle the order is overview, intro, two aim cameras, two base cameras and result, which is
// seven cameras. A single race makes five. Later selections pick cameras by index.
void CScene100M::createCameras() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    const bool battle = m_pRace->isBattle();
    auto makeAnm = [&](const int32_t row) {
        auto* const camera =
            static_cast<CCameraAnm*>(cameras->createCamera(CCameraManager::KIND_ANIMATION));
        if (camera != nullptr) {
            camera->loadAnimation(row);
        }
        return camera;
    };
    auto makeAim = [&](const int32_t row, const CAimTarget* const a, const CAimTarget* const b) {
        auto* const camera =
            static_cast<CAnmAimCamera*>(cameras->createCamera(CCameraManager::KIND_AIM));
        if (camera != nullptr) {
            camera->loadAnimation(row);
            camera->setTarget(a);
            camera->setTargetB(b);
            camera->setSpeedDivisor(AIM_SPEED_DIVISOR);
            // The split-screen aspect of 2.66 is twice the single 1.33.
            camera->setAspect(battle ? ASPECT_SPLIT : ASPECT_SINGLE);
        }
    };
    const CAimTarget* const p1 = m_pRace->getRunner(0);
    // A single race aims only at player 1. In battle each race camera aims at one player with the
    // other as its second target.
    const CAimTarget* const p2 = battle ? m_pRace->getRunner(1) : nullptr;
    // The event's rows by their full names: inside this class CAMERA_INTRO is a camera's place.
    namespace rows = manifest_row::sprint100m;
    makeAnm(rows::CAMERA_OVERVIEW);
    makeAnm(rows::CAMERA_INTRO);
    if (battle) {
        makeAim(rows::CAMERA_RACE_BATTLE, p1, p2);
        makeAim(rows::CAMERA_RACE_P2, p2, p1);
        cameras->createCamera(CCameraManager::KIND_BASE);
        cameras->createCamera(CCameraManager::KIND_BASE);
        makeAnm(rows::CAMERA_RESULT);
    } else {
        makeAim(rows::CAMERA_RACE_SINGLE, p1, nullptr);
        cameras->createCamera(CCameraManager::KIND_BASE);
        makeAnm(rows::CAMERA_RESULT);
    }
    m_pRace->setCamera(CAMERA_START);
    if (auto* const start = dynamic_cast<CCameraAnm*>(cameras->getMainCamera()); start) {
        start->setLoopMode(0);
    }
}

// The index becomes the director's camera even when it is not an animation camera. A negative
// target keeps the aim camera's current target.
void CScene100M::selectRaceCamera(const uint32_t index, const bool rewind, const int32_t target,
                                  const uint8_t loopMode) {
    m_pRace->setCamera(static_cast<int32_t>(index));
    auto* const camera = dynamic_cast<CCameraAnm*>(CCameraManager::getInstance()->getCamera(index));
    if (camera == nullptr) {
        return;
    }
    if (rewind) {
        camera->rewind();
    }
    camera->setLoopMode(loopMode);
    if (auto* const aim = dynamic_cast<CAnmAimCamera*>(camera); aim != nullptr && target >= 0) {
        aim->setTarget(m_pRace->getRunner(static_cast<uint32_t>(target)));
    }
}

// Both views restart from their first frame with loop mode 0.
void CScene100M::selectSplitCameras(const uint32_t main, const uint32_t sub) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    m_pRace->setCamera(static_cast<int32_t>(main));
    cameras->setSubCamera(sub);
    for (const uint32_t i : {main, sub}) {
        if (auto* const camera = dynamic_cast<CCameraAnm*>(cameras->getCamera(i)); camera) {
            camera->rewind();
            camera->setLoopMode(0);
        }
    }
}

// Battle shows two views with a sub camera, and a single race shows one. View v frames runner v
// from 380 along x and 133 up, looking at a point 88 above the runner.
void CScene100M::setupResultCameras() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    const bool battle = m_pRace->isBattle();
    if (battle) {
        m_pRace->setCamera(CAMERA_RESET);
        cameras->setSubCamera(CAMERA_RESULT_2);
    } else {
        m_pRace->setCamera(CAMERA_RACE_2);
    }
    const uint32_t views = battle ? 2 : 1;
    CBaseCamera* const list[2] = {cameras->getMainCamera(), cameras->getSubCamera()};
    for (uint32_t v = 0; v < views; ++v) {
        CBaseCamera* const camera = list[v];
        const CPlayer100M* const runner = m_pRace->getRunner(v);
        // A missing camera or runner leaves that view as it was.
        if (camera == nullptr || runner == nullptr) {
            continue;
        }
        const ZqVector3 at = runner->getModelPosition();
        camera->rotY(TURN_Y);
        camera->lookAt(ZqVector3(at.x + RESULT_EYE_X, at.y + RESULT_EYE_Y, at.z),
                       ZqVector3(at.x, at.y + RESULT_LOOK_Y, at.z), ZqVector3(0.0f, 1.0f, 0.0f));
        camera->setPerspectiveFov(RESULT_FOV, battle ? ASPECT_SPLIT : ASPECT_SINGLE, RESULT_NEAR,
                                  RESULT_FAR);
    }
}

void CScene100M::updateFlashes(const float dt) {
    // The timer resets to 0 rather than carrying over, so with 16 ms frames the flashes come every
    // 2000–2015 ms.
    m_flashTimer += dt;
    if (m_flashTimer < FLASH_MS) {
        return;
    }
    m_flashTimer = 0.0f;
    m_flashesPlayed += track_stadium::playFlashes(m_pRace->isBattle());
}

void CScene100M::updateSeeThrough(const bool active) {
    // Runner 3 and runner 0 are passed with alpha 0.5.
    track_stadium::updateSeeThrough(m_pRace->getRunner(3), m_pRace->getRunner(0), active,
                                    SEE_THROUGH_ALPHA, false);
}

void CScene100M::celebrate(const bool tie, const bool player1Won) {
    if (tie) {
        return;
    }
    const bool battle = m_pRace->isBattle();
    // A tie celebrates nothing, and a single race celebrates only a player 1 win. In battle the
    // winner is lane 0 or lane 1.
    if (!battle && !player1Won) {
        return;
    }
    const uint32_t winner = player1Won ? 0 : 1;
    CCommonEffectFire::getInstance()->reset();
    track_stadium::startFireworks(battle, !player1Won, m_pRace->isSplitScreen());
    if (const CPlayer100M* const w = m_pRace->getRunner(winner); w != nullptr) {
        ZqVector3 at = w->getModelPosition();
        // The win effect appears 350 above the winner, on the winner's side.
        at.y += WINNER_HEIGHT;
        CEffectManager::getInstance()->playWin(winner == 1 ? SIDE_PLAYER_2 : SIDE_PLAYER_1, at,
                                               false);
    }
}
