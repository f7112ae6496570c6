// What the sprint and hurdle races share of the stadium: the crowd's flash points, the test of a
// point against a camera's view, and the request of a list of chapter-bank rows. Header only,
// for the track events' own folders. Main thread only.
#pragma once

#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CResourceManager.h"
#include "zq/zq.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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

} // namespace track_stadium
