/*
 * Stands up the stadium as the scene's only object: the constructor requests the model, and
 * buildObjects loads it.
 */
#include "tests/support/CStandInScene.h"

#include "dorvanex/scene/CSceneObjects.h"
#include "dorvanex/scene/ManifestRows.h"

#include <memory>

namespace {

constexpr auto STADIUM_MODEL = static_cast<int32_t>(manifest_row::STADIUM);

} // namespace

CStandInScene::CStandInScene() : CScene(0) {
    addRequest(STADIUM_MODEL, KIND_MODEL);
}

bool CStandInScene::buildObjects() {
    // A second call finds the stadium already present and succeeds without loading it again.
    if (getNrObjects() != 0) {
        return true;
    }
    auto stadium = std::make_unique<CSceneOBJ>();
    if (!stadium->load(STADIUM_MODEL)) {
        return false;
    }
    addObject(std::move(stadium));
    return true;
}
