/*
 * Sets up and runs the 110 m hurdles stadium scene around the director m_pRace. The constructor
 * sets the lights and requests the stadium and the ready clip, and buildObjects builds the stadium
 * only once. placeBlocks then positions each lane's starting block. createCameras makes the debug,
 * animated, aiming and base cameras in a fixed order, and m_resultCamera and the race camera
 * indices rely on that order. The remaining methods play the race and result cameras, time the
 * crowd flashes, drive the see-through between two runners and start the fireworks.
 */
#include "dorvanex/events/track/hurdles/C110MScene.h"

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/track/common/TrackStadium.h"

#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CDbgCamera.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CSceneObjects.h"
#include "dorvanex/scene/ManifestRows.h"

#include <memory>

namespace {

constexpr float CROWD_KEY = 1000.0f;

constexpr float ASPECT_SINGLE = 1.3333f;
constexpr float ASPECT_SPLIT = 0.6667f;
constexpr float DEBUG_EYE[3] = {-4965.5f, 115.0f, 3390.0f};

constexpr float BLOCK_X[10] = {-6974.0f, -6974.0f, -6971.0f, -6990.0f, -6992.0f,
                               -6975.0f, -6993.0f, -6993.0f, -6990.0f, -6993.0f};
constexpr float BLOCK_Z_SINGLE[4] = {3925.0f, 3705.0f, 3815.0f, 4035.0f};
constexpr float BLOCK_Z_BATTLE[2] = {3815.0f, 3925.0f};

constexpr float FLASH_MS = 2000.0f;

constexpr float RESULT_EYE_X = 380.0f;
constexpr float RESULT_EYE_Y = 133.0f;
constexpr float RESULT_LOOK_Y = 88.0f;
constexpr float RESULT_FOV = 1.04717f;
constexpr float RESULT_ASPECT_SINGLE = 1.33f;
constexpr float RESULT_ASPECT_SPLIT = 0.67f;
constexpr float RESULT_NEAR = 10.0f;
constexpr float RESULT_FAR = 100000.0f;

} // namespace

C110MScene::C110MScene(C110MDirector* const director) : CScene(0), m_pRace(director) {
    m_ambient = ZqVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_lightColor = ZqVector4(0.5f, 0.5f, 0.5f, 1.0f);
    m_lightDir = ZqVector3(1.0f, 1.0f, 0.0f);
    track_stadium::requestStadium(*this);
    addRequest(manifest_row::hurdles::READY_ANIMATION, KIND_ANIMATION);
}

// Short-circuits: a scene that already has objects reports success without building the stadium
// again.
bool C110MScene::buildObjects() {
    return getNrObjects() != 0 || track_stadium::buildStadium(*this, true, CROWD_KEY);
}

// The shadow matrix is computed before the blocks are placed. In a battle only the first two rows
// get blocks and the rest are hidden. Each block's x depends on its lane's character and its z on
// the lane, taken from the battle or the single table.
void C110MScene::placeBlocks() {
    CRenderQueue::getInstance()->calcShadowMatrix(ZqVector4(1.0f, 1.0f, 0.0f, 0.0f),
                                                  ZqVector3(0.0f, 2.0f, 0.0f),
                                                  ZqVector3(0.0f, 1.0f, 0.0f), true);
    const bool battle = m_pRace->isBattle();
    for (uint32_t i = 0; i < hurdles110::NR_ROWS; ++i) {
        if (battle && i >= 2) {
            setObjectDrawEnable(BLOCK_0 + i, false);
            continue;
        }
        const int32_t c = m_pRace->getLaneCharacter(i);
        setObjectTrans(BLOCK_0 + i, BLOCK_X[CPlayerBase::characterIndex(c)], 0.0f,
                       battle ? BLOCK_Z_BATTLE[i] : BLOCK_Z_SINGLE[i]);
    }
}

void C110MScene::createCameras() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    const bool battle = m_pRace->isBattle();
    // The debug camera looks along +x from a fixed eye, one unit ahead at the same height.
    if (auto* const debug =
            dynamic_cast<CDbgCamera*>(cameras->createCamera(CCameraManager::KIND_DEBUG));
        debug != nullptr) {
        const ZqVector3 eye(DEBUG_EYE[0], DEBUG_EYE[1], DEBUG_EYE[2]);
        debug->lookAt(eye, ZqVector3(eye.x + 1.0f, eye.y, eye.z), ZqVector3(0.0f, 1.0f, 0.0f));
    }
    for (const int32_t row :
         {manifest_row::hurdles::CAMERA_OVERVIEW, manifest_row::hurdles::CAMERA_PAN,
          manifest_row::hurdles::CAMERA_RESET}) {
        auto* const camera =
            static_cast<CCameraAnm*>(cameras->createCamera(CCameraManager::KIND_ANIMATION));
        if (camera != nullptr) {
            camera->loadAnimation(row);
            camera->setAspect(ASPECT_SINGLE);
        }
    }
    // Each aiming camera follows its runner's animation path, slowed by AIM_SPEED_DIVISOR, at the
    // given aspect.
    auto makeAim = [&](const int32_t row, const CAimTarget* const target, const float aspect) {
        auto* const camera =
            static_cast<CAnmAimCamera*>(cameras->createCamera(CCameraManager::KIND_AIM));
        if (camera != nullptr) {
            camera->loadAnimation(row);
            camera->setTarget(target);
            camera->setSpeedDivisor(AIM_SPEED_DIVISOR);
            camera->setAspect(aspect);
        }
    };
    if (battle) {
        makeAim(manifest_row::hurdles::CAMERA_VS_1, m_pRace->getRunner(0), ASPECT_SPLIT);
        makeAim(manifest_row::hurdles::CAMERA_VS_2, m_pRace->getRunner(1), ASPECT_SPLIT);
        cameras->createCamera(CCameraManager::KIND_BASE);
        cameras->createCamera(CCameraManager::KIND_BASE);
        // If the manager numbers cameras from 0 in creation order, the battle order is debug,
        // three animated, two aiming, then two base cameras at 6 and 7, and the single order puts
        // its base camera at 5.
        m_resultCamera = 6;
    } else {
        makeAim(m_aimPath, m_pRace->getRunner(0), ASPECT_SINGLE);
        cameras->createCamera(CCameraManager::KIND_BASE);
        m_resultCamera = 5;
    }
}

// The director is told the index even when the camera is not animated and nothing plays; a
// negative target leaves an aiming camera's target unchanged.
void C110MScene::playCamera(const uint32_t index, const bool rewind, const int32_t target) {
    m_pRace->setCamera(static_cast<int32_t>(index));
    auto* const camera = dynamic_cast<CCameraAnm*>(CCameraManager::getInstance()->getCamera(index));
    if (camera == nullptr) {
        return;
    }
    if (rewind) {
        camera->rewind();
    }
    camera->setLoopMode(0);
    camera->play();
    if (auto* const aim = dynamic_cast<CAnmAimCamera*>(camera); aim != nullptr && target >= 0) {
        aim->setTarget(m_pRace->getRunner(static_cast<uint32_t>(target)));
    }
}

// In a battle the sub view plays CAMERA_RACE_2 from its start, aimed at runner 1.
void C110MScene::playRaceCamera() {
    playCamera(CAMERA_RACE, true, 0);
    if (!m_pRace->isBattle()) {
        return;
    }
    CCameraManager* const cameras = CCameraManager::getInstance();
    cameras->setSubCamera(CAMERA_RACE_2);
    if (auto* const camera = dynamic_cast<CAnmAimCamera*>(cameras->getCamera(CAMERA_RACE_2));
        camera != nullptr) {
        camera->rewind();
        camera->setLoopMode(0);
        camera->play();
        camera->setTarget(m_pRace->getRunner(1));
    }
}

// The main view is pointed at runner 0 and, in a battle, the sub view at runner 1. Each camera
// looks at a point 88 above the runner's model, with the eye 380 along x and 133 higher, and a
// 1.04717 rad field of view. Outside a battle the sub view is null and the second pass is skipped.
void C110MScene::setupResultCamera() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    const bool battle = m_pRace->isBattle();
    m_pRace->setCamera(static_cast<int32_t>(m_resultCamera));
    if (battle) {
        cameras->setSubCamera(m_resultCamera + 1);
    }
    CBaseCamera* const views[2] = {cameras->getMainCamera(),
                                   battle ? cameras->getSubCamera() : nullptr};
    for (uint32_t v = 0; v < 2; ++v) {
        CBaseCamera* const camera = views[v];
        const C110MPlayer* const runner = m_pRace->getRunner(v);
        if (camera == nullptr || runner == nullptr) {
            continue;
        }
        const ZqVector3 at = runner->getModelPosition();
        const ZqVector3 target(at.x, at.y + RESULT_LOOK_Y, at.z);
        camera->rotY(hurdles110::RUNNER_TURN);
        camera->lookAt(ZqVector3(target.x + RESULT_EYE_X, target.y + RESULT_EYE_Y, target.z),
                       target, ZqVector3(0.0f, 1.0f, 0.0f));
        camera->setPerspectiveFov(RESULT_FOV, battle ? RESULT_ASPECT_SPLIT : RESULT_ASPECT_SINGLE,
                                  RESULT_NEAR, RESULT_FAR);
    }
}

// The timer is in ms and fires the flashes once it reaches 2000; it is reset to zero, so an
// overshoot such as 1990 + 16 = 2006 does not carry over.
void C110MScene::updateFlashes(const float dt, float& timer) {
    timer += dt;
    if (timer < FLASH_MS) {
        return;
    }
    timer = 0.0f;
    track_stadium::playFlashes(m_pRace->isBattle());
}

// The see-through effect is worked out between runner 3 and runner 0.
void C110MScene::updateSeeThrough(const bool active) {
    track_stadium::updateSeeThrough(m_pRace->getRunner(3), m_pRace->getRunner(0), active,
                                    SEE_THROUGH_ALPHA, true);
}

// Where the fireworks play depends on whether this is a battle, whether player 2 won and whether
// the screen is split.
void C110MScene::startFireworks(const bool player2Won) {
    const bool battle = m_pRace->isBattle();
    track_stadium::startFireworks(battle, player2Won, m_pRace->isSplitScreen());
}
