/*
 * Requests the stadium model's row on construction; buildObjects loads it as the scene's one
 * object, and once built returns true unchanged.
 */
#include "dorvanex/event/CStandInScene.h"

#include "dorvanex/scene/CSceneObjects.h"

#include <memory>

CStandInScene::CStandInScene() : CScene(0) {
    addRequest(STADIUM_ROW, KIND_MODEL);
}

bool CStandInScene::buildObjects() {
    if (getNrObjects() != 0) {
        return true;
    }
    auto stadium = std::make_unique<CSceneOBJ>();
    if (!stadium->load(STADIUM_ROW)) {
        return false;
    }
    addObject(std::move(stadium));
    return true;
}
