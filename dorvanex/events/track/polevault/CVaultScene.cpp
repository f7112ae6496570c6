/*
 * Sets the hall's light and lists its resources when constructed, then builds its objects once:
 * the gymnasium, the audience stands and a crowd that loops over the audience's two textures every
 * FLIP_MS.
 */
#include "dorvanex/events/track/polevault/CVaultScene.h"

#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CSceneObjects.h"
#include "dorvanex/scene/ManifestRows.h"

#include <memory>

namespace {

using namespace manifest_row::polevault;
constexpr int32_t AUDIENCE_ANIMATION = manifest_row::field::CROWD_ANIMATION;

} // namespace

CVaultScene::CVaultScene() : CScene(6) {
    m_ambient = ZqVector4(0.7f, 0.7f, 0.7f, 1.0f);
    m_lightColor = ZqVector4(0.5f, 0.5f, 0.5f, 1.0f);
    ZqGlLight::setAmbient(m_ambient);
    if (ZqGlLight* const light = ZqGlLight::getDefaultLight(); light != nullptr) {
        light->setColor(m_lightColor);
    }
    setLightDir(ZqVector3(1.0f, 1.0f, 1.0f));
    addRequest(GYMNASIUM, KIND_MODEL);
    addRequest(AUDIENCE, KIND_MODEL);
    addRequest(AUDIENCE_ANIMATION, KIND_ANIMATION);
    addRequest(AUDIENCE_TEXTURES[0], KIND_TEXTURE);
    addRequest(AUDIENCE_TEXTURES[1], KIND_TEXTURE);
}

bool CVaultScene::buildObjects() {
    // A scene that already holds objects is left as it is, so a repeated call adds no duplicates.
    if (getNrObjects() != 0) {
        return true;
    }
    auto hall = std::make_unique<CSceneOBJ>();
    auto stands = std::make_unique<CSceneOBJ>();
    auto crowd = std::make_unique<CScenePeople>();
    // All three must load before any is added: on a failure none is added, and the ones already
    // made are freed with their pointers.
    if (!hall->load(GYMNASIUM) || !stands->load(AUDIENCE) ||
        !crowd->loadLooping(AUDIENCE, AUDIENCE_TEXTURES, FLIP_MS)) {
        return false;
    }
    addObject(std::move(hall));
    addObject(std::move(stands));
    addObject(std::move(crowd));
    return true;
}
