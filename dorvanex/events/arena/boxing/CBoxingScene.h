// CBoxingScene: the boxing stage: the arena (the ring and its hall, object 0) and the crowd
// around it (object 1, two frames swapped every 500 ms), under the scene's default light. The
// director switches both objects off for the first intro state and on for the split intro.
// A model that does not load ends building at once, keeping the objects made before it.
#pragma once

#include "dorvanex/scene/CScene.h"

class CBoxingScene : public CScene {
public:
    static constexpr uint32_t OBJECT_ARENA = 0;
    static constexpr uint32_t OBJECT_CROWD = 1;

    CBoxingScene();

    // Both objects once the per-scene bank holds them; false at the first model that fails.
    bool buildObjects() override;
};
