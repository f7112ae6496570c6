// What the sprint and hurdle races share of the stadium: the crowd's flash points, the test of a
// point against a camera's view, the request of a list of chapter-bank rows and of the race's
// own layouts, the stadium's
// objects, the crowd flashes, the outer runner's see-through and the fireworks. For the track
// events' own folders. Main thread only.
#pragma once

#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CScene.h"
#include "zq/zq.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPlayerBase;

namespace track_stadium {

// A place in the stands that flashes (camera flashes of the crowd), with its effect number.
struct FlashPoint {
    float x, y, z;
    int32_t effect;
};
constexpr uint32_t NR_FLASH_POINTS = 14;
constexpr FlashPoint FLASH_POINTS[NR_FLASH_POINTS] = {
    {-4560.0f, 551.0f, 5900.0f, 4},  {-4560.0f, 1500.0f, 5900.0f, 4},
    {4500.0f, 551.0f, 5900.0f, 4},   {4500.0f, 1500.0f, 5900.0f, 4},
    {-4560.0f, 551.0f, -5900.0f, 4}, {-4560.0f, 1500.0f, -5900.0f, 4},
    {4500.0f, 551.0f, -5900.0f, 4},  {4500.0f, 1500.0f, -5900.0f, 4},
    {-8572.0f, 551.0f, 3200.0f, 3},  {-8572.0f, 1500.0f, 3200.0f, 3},
    {8324.0f, 551.0f, 3000.0f, 4},   {8324.0f, 1500.0f, 3000.0f, 4},
    {8905.0f, 551.0f, -2668.0f, 4},  {8905.0f, 1500.0f, -2668.0f, 4},
};

// Whether the camera's view holds the point (false without a camera).
inline bool isInView(const CBaseCamera* const camera, const ZqVector3& p) {
    if (camera == nullptr || camera->getCamera() == nullptr) {
        return false;
    }
    const ZqVector4 clip =
        ZqVector4(p.x, p.y, p.z, 1.0f) * camera->getCamera()->getViewProjMatrix();
    return clip.w > 0.0f && clip.x >= -clip.w && clip.x <= clip.w && clip.y >= -clip.w &&
           clip.y <= clip.w && clip.z >= 0.0f && clip.z <= clip.w;
}

// Requests rows of one kind into the chapter bank.
inline void requestRows(const int32_t* const rows, const size_t count, const uint32_t kind) {
    std::vector<CResourceRequest> list;
    for (size_t i = 0; i < count; ++i) {
        list.push_back({rows[i], kind});
    }
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
}

// The layouts among rows that the start-up does not keep resident (those outside the common
// layouts' archive), each with the textures that follow it in its archive, asked of the chapter
// bank: without them the race's captions ("SET", "YOU WIN") would have no element.
void requestChapterLayouts(const uint32_t* rows, size_t count);
// The stadium's rows (the stadium, the starting blocks, the big screen, the crowd and the flags
// with their flip textures) asked of the chapter bank.
void requestStadium(CScene& scene);
// Objects 0 to 7: the stadium, four starting blocks, then the big screen and the crowd (or the
// crowd first) and the flags; the crowd flips every crowdKeyMs, the flags every 500 ms at twice
// the speed. False when a model does not load.
bool buildStadium(CScene& scene, bool crowdBeforeScreen, float crowdKeyMs);
// Flashes at every point the main camera sees, on player 1's half and in battle on player 2's
// too; the number of points played.
uint32_t playFlashes(bool battle);
// The outer runner at alpha while its box meets the line from the main camera to player 1
// raised 50 units (when aimOnly, only while the main camera is an aiming camera); opaque
// otherwise or when not active.
void updateSeeThrough(CPlayerBase* outer, const CPlayerBase* player1, bool active, float alpha,
                      bool aimOnly);
// Five bursts along the finish, 500 ms apart, of a random kind: on a split screen a win of
// player 2's in player 2's half, any other on side 0, seen in both halves.
void startFireworks(bool battle, bool player2Won, bool splitScreen);

} // namespace track_stadium
