// CPingPangScene: the table tennis stage: the stadium with its table (object 0) and the crowd
// (object 1, two frames swapped every 500 ms) under a grey light along (-1, 1, 0). A model
// that does not load ends building at once: without the stadium no crowd is made.
#pragma once

#include "dorvanex/scene/CScene.h"

class CPingPangScene : public CScene {
public:
    static constexpr uint32_t OBJECT_STADIUM = 0;
    static constexpr uint32_t OBJECT_CROWD = 1;

    CPingPangScene();

    bool buildObjects() override;
};
