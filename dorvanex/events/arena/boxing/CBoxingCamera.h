// CBoxingCamera: the bout's own camera work on the main camera: the fixed fight view over the
// ring, and the dolly that pulls it back from the ring while player 1 lies down and in again as
// it gets up. The director picks the camera; this class moves it. Main thread only.
#pragma once

#include "zq/zq.h"

class CBoxingCamera {
public:
    // The main camera at the fight view (eye, target, field of view).
    static void aimFight();
    // Starts the dolly away from (outward) or towards the fight view's target over duration
    // ms, from where the main camera stands; an outward start while a dolly runs is ignored.
    // A duration of 0 or less (a missing or one-frame animation) ends it at once.
    void startDolly(bool outward, float duration);
    // Moves the dolly on by dt ms; nothing when none runs.
    void stepDolly(float dt);
    void stopDolly() { m_dolly = Dolly(); }
    bool isDollyActive() const { return m_dolly.active; }

private:
    struct Dolly {
        bool active = false;
        float duration = 0.0f;
        float elapsed = 0.0f;
        ZqVector3 at{0.0f, 0.0f, 0.0f};
        ZqVector3 start{0.0f, 0.0f, 0.0f};
        ZqVector3 direction{0.0f, 0.0f, 0.0f};
        bool outward = false;
    };

    Dolly m_dolly;
};
