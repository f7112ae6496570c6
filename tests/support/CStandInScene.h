// CStandInScene: the stadium model and nothing else, the world of the event harness's sample
// event; the frame benchmark's stadium peer draws the same scene.
#pragma once

#include "dorvanex/scene/CScene.h"

#include <cstdint>

class CStandInScene : public CScene {
public:
    CStandInScene();

    bool buildObjects() override;
};
