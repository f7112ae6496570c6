// CVaultScene: the pole vault's hall (scene kind 6): the gymnasium with its runway, plant box,
// uprights, crossbar and landing mat, and the audience whose two textures flip every 500 ms.
// Main thread only.
#pragma once

#include "dorvanex/scene/CScene.h"

class CVaultScene : public CScene {
public:
    static constexpr float FLIP_MS = 500.0f;

    // The resource list and the light.
    CVaultScene();
    // The gymnasium, the audience and its crowd; false when one cannot be made.
    bool buildObjects() override;
};
