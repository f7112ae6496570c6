/*
 * Sets the scene's light from the Stage at construction and requests every stage model, the crowd
 * model and its textures; buildObjects later turns them into objects in that same order.
 */
#include "dorvanex/events/arena/common/CArenaScene.h"

#include "dorvanex/scene/CSceneObjects.h"

#include <memory>

CArenaScene::CArenaScene(const uint32_t event, const Stage& stage) : CScene(event), m_stage(stage) {
    m_ambient = m_stage.ambient;
    m_lightColor = m_stage.lightColor;
    ZqGlLight::setAmbient(m_ambient);
    if (ZqGlLight* const light = ZqGlLight::getDefaultLight(); light != nullptr) {
        light->setColor(m_lightColor);
    }
    setLightDir(m_stage.lightDirection);
    for (const int32_t model : m_stage.models) {
        addRequest(model, KIND_MODEL);
    }
    addRequest(m_stage.crowdModel, KIND_MODEL);
    for (const int32_t texture : m_stage.crowdTextures) {
        addRequest(texture, KIND_TEXTURE);
    }
}

bool CArenaScene::buildObjects() {
    // The object count is the resume point: a build that failed at model 2 starts there on the
    // next call and keeps objects 0 and 1.
    while (getNrObjects() < m_stage.models.size()) {
        auto object = std::make_unique<CSceneOBJ>();
        if (!object->load(m_stage.models[getNrObjects()])) {
            return false;
        }
        addObject(std::move(object));
    }
    // The crowd is added only when the count equals the model count exactly, so it is added once.
    if (getNrObjects() == m_stage.models.size()) {
        auto crowd = std::make_unique<CScenePeople>();
        if (!crowd->loadLooping(m_stage.crowdModel, m_stage.crowdTextures, m_stage.crowdFrameMs)) {
            return false;
        }
        addObject(std::move(crowd));
    }
    return true;
}
