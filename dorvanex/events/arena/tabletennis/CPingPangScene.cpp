/*
 * Builds the table tennis stage from one constant description: two grey colours, a light along
 * (-1, 1, 0), the stadium model, and the crowd's model, textures and frame time.
 */
#include "dorvanex/events/arena/tabletennis/CPingPangScene.h"

#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"

namespace {

constexpr int32_t STAGE_MODELS[] = {pingpang::STADIUM_MODEL};
// The stadium list holds a single model, so the stadium is stage object 0.
constexpr CArenaScene::Stage STAGE = {ZqVector4(0.5f, 0.5f, 0.5f, 1.0f),
                                      ZqVector4(0.7f, 0.7f, 0.7f, 1.0f),
                                      ZqVector3(-1.0f, 1.0f, 0.0f),
                                      STAGE_MODELS,
                                      pingpang::CROWD_MODEL,
                                      pingpang::CROWD_TEXTURES,
                                      pingpang::CROWD_FRAME_MS};

} // namespace

CPingPangScene::CPingPangScene() : CArenaScene(pingpang::EVENT, STAGE) {}
