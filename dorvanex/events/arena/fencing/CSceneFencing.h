// CSceneFencing: the fencing stage: the hall with the piste (object 0), player 1's and
// player 2's touch lights (1 and 2, drawn only while the director lights them) and the crowd
// (3, two frames swapped every 500 ms), under a grey light from (0, 1, 1).
#pragma once

#include "dorvanex/events/arena/common/CArenaScene.h"

class CSceneFencing : public CArenaScene {
public:
    static constexpr uint32_t OBJECT_STADIUM = 0;
    static constexpr uint32_t OBJECT_LIGHT_P1 = 1;
    static constexpr uint32_t OBJECT_LIGHT_P2 = 2;
    static constexpr uint32_t OBJECT_CROWD = 3;

    CSceneFencing();

    // The stage; the touch lights start dark once the crowd is made.
    bool buildObjects() override;
};
