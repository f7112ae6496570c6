// CJavelinScene: the javelin's stadium: the light, the stadium model, the big screen, the
// sun's lens flare and two crowds (one flipping its two textures every second, the flags
// flipping four every half second at double speed). A missing model fails the build; the
// flare without its sheet only draws nothing. Main thread only.
#pragma once

#include "dorvanex/scene/CScene.h"

class CJavelinScene : public CScene {
public:
    static constexpr float CROWD_FLIP_MS = 1000.0f;
    static constexpr float FLAG_FLIP_MS = 500.0f;
    static constexpr float FLAG_SPEED = 2.0f;

    CJavelinScene();
    bool buildObjects() override;
};
