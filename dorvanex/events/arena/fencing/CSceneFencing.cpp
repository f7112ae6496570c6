#include "dorvanex/events/arena/fencing/CSceneFencing.h"

#include "dorvanex/events/arena/common/ArenaCrowd.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CSceneObjects.h"

#include <memory>

using namespace fencing;

CSceneFencing::CSceneFencing() : CScene(EVENT) {
    m_lightColor = ZqVector4(0.7f, 0.7f, 0.7f, 1.0f);
    m_ambient = ZqVector4(0.7f, 0.7f, 0.7f, 1.0f);
    ZqGlLight::setAmbient(m_ambient);
    if (ZqGlLight* const light = ZqGlLight::getDefaultLight(); light != nullptr) {
        light->setColor(m_lightColor);
    }
    setLightDir(ZqVector3(0.0f, 1.0f, 1.0f).normalize());
    addRequest(STADIUM_MODEL, KIND_MODEL);
    addRequest(LIGHT_MODELS[0], KIND_MODEL);
    addRequest(LIGHT_MODELS[1], KIND_MODEL);
    addRequest(CROWD_MODEL, KIND_MODEL);
    for (const int32_t texture : CROWD_TEXTURES) {
        addRequest(texture, KIND_TEXTURE);
    }
}

bool CSceneFencing::buildObjects() {
    constexpr int32_t MODELS[3] = {STADIUM_MODEL, LIGHT_MODELS[0], LIGHT_MODELS[1]};
    while (getNrObjects() < 3) {
        auto object = std::make_unique<CSceneOBJ>();
        if (!object->load(MODELS[getNrObjects()])) {
            return false;
        }
        addObject(std::move(object));
    }
    if (getNrObjects() == 3) {
        auto crowd = arena_scene::makeCrowd(CROWD_MODEL, CROWD_TEXTURES, CROWD_FRAME_MS);
        if (!crowd) {
            return false;
        }
        addObject(std::move(crowd));
        setObjectDrawEnable(OBJECT_LIGHT_P1, false);
        setObjectDrawEnable(OBJECT_LIGHT_P2, false);
    }
    return true;
}
