/*
 * Sets the venue's ambient and default light colours and queues the stage, light and crowd models
 * and the crowd textures for loading. buildObjects then makes the objects in index order: the
 * stage, six lights, then the crowd. The light calls find a lifter's row by index arithmetic.
 */
#include "dorvanex/events/arena/weightlifting/CWLScene.h"

#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/scene/CSceneObjects.h"

#include <memory>

using namespace lifting;
namespace rows = manifest_row::lifting;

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
    // The loop starts from the current object count, so a call after a failed load goes on at the
    // next index.
    while (getNrObjects() < NR_MODELS) {
        const uint32_t i = getNrObjects();
        const int32_t model =
            i == OBJECT_VENUE ? rows::VENUE_MODEL : rows::LIGHT_MODELS[(i - 1) % 3];
        auto object = std::make_unique<CSceneOBJ>();
        if (!object->load(model)) {
            return false;
        }
        // Only the stage is drawn at first; the lights stay hidden until shown.
        object->setDrawEnable(i == OBJECT_VENUE);
        addObject(std::move(object));
    }
    // NR_MODELS is 1 + 2 x 3 = 7, which equals OBJECT_CROWD, so the crowd is added once, after
    // every light.
    if (getNrObjects() == OBJECT_CROWD) {
        auto crowd = std::make_unique<CScenePeople>();
        if (!crowd->loadLooping(rows::CROWD_MODEL, rows::CROWD_TEXTURES, CROWD_FRAME_MS)) {
            return false;
        }
        addObject(std::move(crowd));
    }
    return true;
}

void CWLScene::showSuccessLights(const uint32_t p) {
    ZQ_ASSERT(p < 2, "lifter out of range");
    for (uint32_t k = 0; k < LIGHTS_PER_LIFTER; ++k) {
        // For lifter 1, light 2, this is object 1 + 3 + 2 = 6.
        setObjectDrawEnable(OBJECT_FIRST_LIGHT + LIGHTS_PER_LIFTER * p + k, true);
    }
}

void CWLScene::hideSuccessLights(const uint32_t p) {
    ZQ_ASSERT(p < 2, "lifter out of range");
    for (uint32_t k = 0; k < LIGHTS_PER_LIFTER; ++k) {
        setObjectDrawEnable(OBJECT_FIRST_LIGHT + LIGHTS_PER_LIFTER * p + k, false);
    }
}

bool CWLScene::areSuccessLightsShown(const uint32_t p) const {
    ZQ_ASSERT(p < 2, "lifter out of range");
    const CSPModel* const first = getObject(OBJECT_FIRST_LIGHT + LIGHTS_PER_LIFTER * p);
    // Only the row's first light is checked; an unbuilt object reads as hidden.
    return first != nullptr && first->getDrawEnable();
}

void CWLScene::setFrontObjectsVisible(const bool visible) {
    setObjectDrawEnable(OBJECT_VENUE, visible);
    setObjectDrawEnable(OBJECT_FIRST_LIGHT, visible);
}
