/*
 * Builds the fencing stage on the shared arena scene and turns both touch lights off on the build
 * that makes the crowd.
 */
#include "dorvanex/events/arena/fencing/CSceneFencing.h"

#include "dorvanex/events/arena/fencing/FencingConstants.h"

namespace {

using namespace fencing;

constexpr int32_t STAGE_MODELS[] = {STADIUM_MODEL, LIGHT_MODELS[0], LIGHT_MODELS[1]};

CArenaScene::Stage stage() {
    return {ZqVector4(0.7f, 0.7f, 0.7f, 1.0f),
            ZqVector4(0.7f, 0.7f, 0.7f, 1.0f),
            ZqVector3(0.0f, 1.0f, 1.0f).normalize(),
            STAGE_MODELS,
            CROWD_MODEL,
            CROWD_TEXTURES,
            CROWD_FRAME_MS};
}

} // namespace

CSceneFencing::CSceneFencing() : CArenaScene(EVENT, stage()) {}

bool CSceneFencing::buildObjects() {
    // This count is taken before the base build. With three or fewer objects the crowd (object 3)
    // is still to come, so this call makes it.
    const bool crowdPending = getNrObjects() <= OBJECT_CROWD;
    if (!CArenaScene::buildObjects()) {
        return false;
    }
    if (crowdPending) {
        setObjectDrawEnable(OBJECT_LIGHT_P1, false);
        setObjectDrawEnable(OBJECT_LIGHT_P2, false);
    }
    return true;
}
