// CPingPangScene: the table tennis stage: the stadium with its table (object 0) and the crowd
// (object 1, two frames swapped every 500 ms) under a grey light along (-1, 1, 0).
#pragma once

#include "dorvanex/events/arena/common/CArenaScene.h"

class CPingPangScene : public CArenaScene {
public:
    static constexpr uint32_t OBJECT_STADIUM = 0;
    static constexpr uint32_t OBJECT_CROWD = 1;

    CPingPangScene();
};
