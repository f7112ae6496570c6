#include "dorvanex/events/arena/boxing/CBoxingScene.h"

#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/events/arena/common/ArenaCrowd.h"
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
        auto crowd = arena_scene::makeCrowd(CROWD_MODEL, CROWD_TEXTURES, CROWD_FRAME_MS);
        if (!crowd) {
            return false;
        }
        addObject(std::move(crowd));
    }
    return true;
}
