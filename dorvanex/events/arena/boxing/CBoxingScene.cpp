/*
 * Passes the boxing event and a fixed stage to the arena scene: two four-component settings, an up
 * direction, the single arena model, and the crowd model with its textures and frame time.
 */
#include "dorvanex/events/arena/boxing/CBoxingScene.h"

#include "dorvanex/events/arena/boxing/BoxingConstants.h"

namespace {

constexpr int32_t STAGE_MODELS[] = {boxing::ARENA_MODEL};
constexpr CArenaScene::Stage STAGE = {ZqVector4(0.7f, 0.7f, 0.7f, 1.0f),
                                      ZqVector4(0.5f, 0.5f, 0.5f, 1.0f),
                                      ZqVector3(0.0f, 1.0f, 0.0f),
                                      STAGE_MODELS,
                                      boxing::CROWD_MODEL,
                                      boxing::CROWD_TEXTURES,
                                      boxing::CROWD_FRAME_MS};

} // namespace

CBoxingScene::CBoxingScene() : CArenaScene(boxing::EVENT, STAGE) {}
