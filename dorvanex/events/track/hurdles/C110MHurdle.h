// C110MHurdle: one hurdle of the 110 m, an animated key item that stands still until a runner
// knocks it, then plays its fall from 150 ms on. Main thread only.
#pragma once

#include "dorvanex/scene/CKeyItem.h"

#include <cstdint>

class C110MHurdle : public CKeyItemAnim {
public:
    C110MHurdle(uint32_t key, float x, float z);

    // Queues the hurdle's model and its fall into the chapter bank.
    bool requestResources() override;
    // The model and the fall's player; false when either is missing.
    bool setup() override;
    // Shadow off, the fall stopped at its start, the hurdle at its place.
    bool start() override;
    // Starts (or restarts) the fall at 150 ms.
    void knock();
    bool isFalling() const { return m_animationEnable; }

private:
    float m_x;
    float m_z;
};
