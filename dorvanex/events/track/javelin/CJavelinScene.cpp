/*
 * Sets up the javelin stadium in two steps. The constructor fixes the ambient and directional
 * light and queues the stadium, screen, crowd and flag models, the crowd animation and both
 * texture sets. buildObjects later turns the loaded rows into scene objects in order. A failed
 * load of the stadium, screen or either crowd stops the build with false.
 */
#include "dorvanex/events/track/javelin/CJavelinScene.h"

#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/scene/CLensFlare.h"
#include "dorvanex/scene/CSceneObjects.h"
#include "dorvanex/scene/ManifestRows.h"

#include <memory>

namespace {

using namespace manifest_row::field;
constexpr int32_t STADIUM = static_cast<int32_t>(manifest_row::STADIUM);

const ZqVector4 AMBIENT(1.0f, 1.0f, 1.0f, 1.0f);
const ZqVector4 LIGHT_COLOR(0.5f, 0.5f, 0.5f, 1.0f);
const ZqVector3 LIGHT_DIR(8.9f, 5.0f, 0.0f);
const ZqVector4 SUN(8900.0f, 5100.0f, 0.0f, 1.0f);

} // namespace

CJavelinScene::CJavelinScene() : CScene(javelin::EVENT) {
    m_ambient = AMBIENT;
    m_lightColor = LIGHT_COLOR;
    setLightDir(LIGHT_DIR);
    for (const int32_t model : {STADIUM, SCREEN, CROWD, FLAGS}) {
        addRequest(model, KIND_MODEL);
    }
    addRequest(CROWD_ANIMATION, KIND_ANIMATION);
    for (const int32_t t : CROWD_TEXTURES) {
        addRequest(t, KIND_TEXTURE);
    }
    for (const int32_t t : FLAG_TEXTURES) {
        addRequest(t, KIND_TEXTURE);
    }
}

bool CJavelinScene::buildObjects() {
    // Any object already added counts as built, so a second call returns true without loading
    // again.
    if (getNrObjects() != 0) {
        return true;
    }
    auto stadium = std::make_unique<CSceneOBJ>();
    if (!stadium->load(STADIUM)) {
        return false;
    }
    addObject(std::move(stadium));
    auto screen = std::make_unique<CSceneScreen>();
    if (!screen->load(SCREEN)) {
        return false;
    }
    addObject(std::move(screen));
    auto flare = std::make_unique<CLensFlare>();
    flare->createSprites();
    flare->setLightPos(SUN);
    addObject(std::move(flare));
    auto crowd = std::make_unique<CScenePeople>();
    // Crowd and flags share the looping people loader; they differ only in model, textures, flip
    // period and, for the flags, speed.
    if (!crowd->loadLooping(CROWD, CROWD_TEXTURES, CROWD_FLIP_MS)) {
        return false;
    }
    addObject(std::move(crowd));
    auto flags = std::make_unique<CScenePeople>();
    if (!flags->loadLooping(FLAGS, FLAG_TEXTURES, FLAG_FLIP_MS)) {
        return false;
    }
    flags->setSpeed(FLAG_SPEED);
    addObject(std::move(flags));
    return true;
}
