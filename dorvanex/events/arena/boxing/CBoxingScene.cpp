#include "dorvanex/events/arena/boxing/CBoxingScene.h"

#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CSceneObjects.h"

#include <memory>

using namespace boxing;

CBoxingScene::CBoxingScene() : CScene(EVENT) {
    m_ambient = ZqVector4(0.7f, 0.7f, 0.7f, 1.0f);
    m_lightColor = ZqVector4(0.5f, 0.5f, 0.5f, 1.0f);
    ZqGlLight::setAmbient(m_ambient);
    if (ZqGlLight* const light = ZqGlLight::getDefaultLight(); light != nullptr) {
        light->setColor(m_lightColor);
    }
    setLightDir(ZqVector3(0.0f, 1.0f, 0.0f));
    addRequest(ARENA_MODEL, KIND_MODEL);
    addRequest(CROWD_MODEL, KIND_MODEL);
    for (const int32_t texture : CROWD_TEXTURES) {
        addRequest(texture, KIND_TEXTURE);
    }
}

bool CBoxingScene::buildObjects() {
    if (getNrObjects() == 0) {
        auto arena = std::make_unique<CSceneOBJ>();
        if (!arena->load(ARENA_MODEL)) {
            return false;
        }
        addObject(std::move(arena));
    }
    if (getNrObjects() == 1) {
        auto crowd = std::make_unique<CScenePeople>();
        if (!crowd->load(CROWD_MODEL)) {
            return false;
        }
        const CResourceManager* const resources = CResourceManager::getInstance();
        for (const int32_t texture : CROWD_TEXTURES) {
            crowd->addKey(resources->getTexture(texture, CResourceManager::BANK_CHAPTER),
                          CROWD_FRAME_MS);
        }
        crowd->play(true);
        addObject(std::move(crowd));
    }
    return true;
}
