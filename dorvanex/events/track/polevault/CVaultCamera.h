// CVaultCamera: the pole vault's cameras: one animated camera per half of the screen, which
// plays the event's camera animations (eight fixed ones, by mode, and three swing views by
// character), and one end camera per half that looks at its vaulter from the stands. A camera
// animation that did not load leaves its camera still. Main thread only.
#pragma once

#include "dorvanex/events/track/polevault/VaultConstants.h"

#include <cstdint>

class CVaultDirector;

class CVaultCamera {
public:
    explicit CVaultCamera(CVaultDirector& director);
    CVaultCamera(const CVaultCamera&) = delete;
    CVaultCamera& operator=(const CVaultCamera&) = delete;

    // The fixed animations and the swing views of the vaulters' characters into bank 1.
    void requestResources() const;
    // Makes the cameras of each half and shows the animated ones.
    void create();
    // index: camera animation number of the event (1 to 8, or a swing view 9 to 11); side
    // ignored without split screen.
    void setAnimation(int32_t index, bool restart, uint32_t side, bool loop);
    void setRate(uint32_t side, float rate);
    void pause(uint32_t side, bool paused);
    // Points each half's end camera at its vaulter and shows it.
    void showEnd();

private:
    uint32_t half(uint32_t side) const;

    CVaultDirector& m_director;
    // Camera manager indices: the animation camera of each half and its end camera.
    int32_t m_animCamera[vault::NR_SIDES] = {-1, -1};
    int32_t m_endCamera[vault::NR_SIDES] = {-1, -1};
};
