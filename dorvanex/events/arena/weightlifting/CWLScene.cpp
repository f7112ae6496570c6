#include "dorvanex/events/arena/weightlifting/CWLScene.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/arena/common/ArenaCrowd.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CSceneObjects.h"

#include <memory>
#include <vector>

using namespace lifting;
namespace rows = manifest_row::lifting;

namespace {

// The camera animation of an index's place (0 to 7) in the mode.
int32_t cameraAnimation(const uint32_t i, const bool battle) {
    return battle ? rows::CAMERAS_BATTLE[i] : rows::CAMERAS_SINGLE[i];
}

} // namespace

CWLScene::CWLScene() : CScene(EVENT) {
    m_ambient = ZqVector4(0.7f, 0.7f, 0.7f, 1.0f);
    m_lightColor = ZqVector4(0.5f, 0.5f, 0.5f, 1.0f);
    ZqGlLight::setAmbient(m_ambient);
    if (ZqGlLight* const light = ZqGlLight::getDefaultLight(); light != nullptr) {
        light->setColor(m_lightColor);
    }
    setLightDir(ZqVector3(0.0f, 1.0f, 1.0f));
    addRequest(rows::VENUE_MODEL, KIND_MODEL);
    for (const int32_t model : rows::LIGHT_MODELS) {
        addRequest(model, KIND_MODEL);
    }
    addRequest(rows::CROWD_MODEL, KIND_MODEL);
    for (const int32_t texture : rows::CROWD_TEXTURES) {
        addRequest(texture, KIND_TEXTURE);
    }
}

bool CWLScene::buildObjects() {
    // The venue, then the two rows of lights, each made once.
    constexpr uint32_t NR_MODELS = 1 + 2 * LIGHTS_PER_LIFTER;
    while (getNrObjects() < NR_MODELS) {
        const uint32_t i = getNrObjects();
        const int32_t model =
            i == OBJECT_VENUE ? rows::VENUE_MODEL : rows::LIGHT_MODELS[(i - 1) % 3];
        auto object = std::make_unique<CSceneOBJ>();
        if (!object->load(model)) {
            return false;
        }
        object->setDrawEnable(i == OBJECT_VENUE);
        addObject(std::move(object));
    }
    if (getNrObjects() == OBJECT_CROWD) {
        std::unique_ptr<CScenePeople> crowd =
            arena_scene::makeCrowd(rows::CROWD_MODEL, rows::CROWD_TEXTURES, CROWD_FRAME_MS);
        if (!crowd) {
            return false;
        }
        addObject(std::move(crowd));
    }
    return true;
}

void CWLScene::showSuccessLights(const uint32_t p) {
    for (uint32_t k = 0; k < LIGHTS_PER_LIFTER && p < 2; ++k) {
        setObjectDrawEnable(OBJECT_FIRST_LIGHT + LIGHTS_PER_LIFTER * p + k, true);
    }
}

void CWLScene::hideSuccessLights(const uint32_t p) {
    for (uint32_t k = 0; k < LIGHTS_PER_LIFTER && p < 2; ++k) {
        setObjectDrawEnable(OBJECT_FIRST_LIGHT + LIGHTS_PER_LIFTER * p + k, false);
    }
}

bool CWLScene::areSuccessLightsShown(const uint32_t p) const {
    const CSPModel* const first =
        p < 2 ? getObject(OBJECT_FIRST_LIGHT + LIGHTS_PER_LIFTER * p) : nullptr;
    return first != nullptr && first->getDrawEnable();
}

void CWLScene::setFrontObjectsVisible(const bool visible) {
    setObjectDrawEnable(OBJECT_VENUE, visible);
    setObjectDrawEnable(OBJECT_FIRST_LIGHT, visible);
}

CWLCamera::CWLCamera(CGameDirector* const director) : m_pDirector(director) {}

void CWLCamera::requestAnimations() const {
    std::vector<CResourceRequest> list;
    for (uint32_t i = 0; i < NR_CAMERA_INDICES; ++i) {
        list.push_back({cameraAnimation(i, m_pDirector->isBattle()), KIND_CAMERA_ANIMATION});
    }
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
        if (index > CAMERA_RESET) {
            break;
        }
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
        return static_cast<uint32_t>(2 * index) + p - 2;
    }
    return static_cast<uint32_t>(index);
}

void CWLCamera::setCamera(const int32_t index, const uint32_t p, const bool force,
                          const bool rewind, const bool loop) {
    if (p > 1 || (m_index[p] == index && !force)) {
        return;
    }
    m_index[p] = index;
    const uint32_t number = cameraNumber(index, p);
    CCameraManager* const cameras = CCameraManager::getInstance();
    if (p == 0) {
        m_pDirector->setCamera(static_cast<int32_t>(number));
    } else {
        cameras->setSubCamera(number);
    }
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
    return animated != nullptr && animated->isEnd();
}
