// CStandInScene: the stand-in event's world, the stadium model and nothing else. The event
// harness's sample event and the frame benchmark's stadium peer draw the same scene.
#pragma once

#include "dorvanex/scene/CScene.h"

#include <cstdint>

class CStandInScene : public CScene {
public:
    // The stadium's model row.
    static constexpr int32_t STADIUM_ROW = 167;

    CStandInScene();

    bool buildObjects() override;
};
