// CWLScene: the weight-lifting venue (scene 7): the stage with its platform (object 0), each
// lifter's row of three success lights (objects 1 to 3 and 4 to 6, hidden until a lift is
// held to the end) and the crowd (object 7), under the scene's light. A model that does not
// load ends building at once, keeping the objects made before it. Main thread only.
#pragma once

#include "dorvanex/scene/CScene.h"

#include <cstdint>

class CWLScene : public CScene {
public:
    static constexpr uint32_t OBJECT_VENUE = 0;
    static constexpr uint32_t OBJECT_FIRST_LIGHT = 1;
    static constexpr uint32_t LIGHTS_PER_LIFTER = 3;
    static constexpr uint32_t OBJECT_CROWD = 7;

    CWLScene();

    bool buildObjects() override;
    // Lifter p's (0 or 1) three lights.
    void showSuccessLights(uint32_t p);
    void hideSuccessLights(uint32_t p);
    bool areSuccessLightsShown(uint32_t p) const;
    // The venue and lifter 1's first light together.
    void setFrontObjectsVisible(bool visible);
};
