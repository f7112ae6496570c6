// CLJScene: the long jump's stadium (stadium, the two take-off footprints and the two landing
// marks, hidden at first, the screen, the crowd and the flags) and the event's camera list: the
// nine camera paths the director's cameras play, with the variants that characters 3 and 8
// take. The director places the marks and hides or shows the objects. Main thread only.
#pragma once

#include "dorvanex/scene/CScene.h"

#include <array>
#include <cstdint>

class CLJScene : public CScene {
public:
    // Object indices.
    enum Object : uint32_t {
        STADIUM = 0,
        FOOTPRINT_1 = 1,
        FOOTPRINT_2 = 2,
        LANDING_MARK_1 = 3,
        LANDING_MARK_2 = 4,
        SCREEN = 5,
        CROWD = 6,
        FLAGS = 7,
    };
    static constexpr uint32_t NR_CAMERA_ENTRIES = 9;

    CLJScene();
    // The objects once bank 1 holds them; false (creation stopped) when a model is missing.
    bool buildObjects() override;

    // The camera path rows of entries 1 to 9 (index 0 is entry 1) for a play with these
    // characters: made afresh each event, so a play with characters 3 or 8 leaves the next
    // play's list alone.
    static std::array<int32_t, NR_CAMERA_ENTRIES> cameraRows(int32_t character1,
                                                             int32_t character2);
    // Take-off footprint: offset (x, y, z) and foot factor of a character.
    static ZqVector3 footOffset(int32_t character);
    static float footFactor(int32_t character);
};
