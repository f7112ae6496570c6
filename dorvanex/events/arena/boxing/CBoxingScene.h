// CBoxingScene: the boxing stage: the arena (the ring and its hall, object 0) and the crowd
// around it (object 1, two frames swapped every 500 ms), under the scene's default light. The
// director switches both objects off for the first intro state and on for the split intro.
#pragma once

#include "dorvanex/events/arena/common/CArenaScene.h"

class CBoxingScene : public CArenaScene {
public:
    static constexpr uint32_t OBJECT_ARENA = 0;
    static constexpr uint32_t OBJECT_CROWD = 1;

    CBoxingScene();
};
