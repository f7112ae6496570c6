#include "dorvanex/events/arena/tabletennis/CPingPangScene.h"

#include "dorvanex/events/arena/common/ArenaCrowd.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CSceneObjects.h"

#include <memory>

namespace {

constexpr int32_t STADIUM_MODEL = 293;
constexpr int32_t CROWD_MODEL = 292;
constexpr int32_t CROWD_TEXTURES[2] = {297, 296};
constexpr float CROWD_FRAME_MS = 500.0f;

} // namespace

CPingPangScene::CPingPangScene() : CScene(pingpang::EVENT) {
    m_lightColor = ZqVector4(0.7f, 0.7f, 0.7f, 1.0f);
    m_ambient = ZqVector4(0.5f, 0.5f, 0.5f, 1.0f);
    ZqGlLight::setAmbient(m_ambient);
    if (ZqGlLight* const light = ZqGlLight::getDefaultLight(); light != nullptr) {
        light->setColor(m_lightColor);
    }
    setLightDir(ZqVector3(-1.0f, 1.0f, 0.0f));
    addRequest(STADIUM_MODEL, KIND_MODEL);
    addRequest(CROWD_MODEL, KIND_MODEL);
    for (const int32_t texture : CROWD_TEXTURES) {
        addRequest(texture, KIND_TEXTURE);
    }
}

bool CPingPangScene::buildObjects() {
    if (getNrObjects() == 0) {
        auto stadium = std::make_unique<CSceneOBJ>();
        if (!stadium->load(STADIUM_MODEL)) {
            return false;
        }
        addObject(std::move(stadium));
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
