// CFencingCamera: the bout's camera work: the bout camera that follows the two fencers (centred
// between them, drawn back as they part), the two intro cameras that circle their fencers, and
// the result views beside each fencer. The director picks which camera shows; this class aims
// them from the fencers' places. Main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>

class CFencingCamera {
public:
    // The bout camera's starting target.
    const ZqVector3& getTarget() const { return m_target; }
    // Where the bout camera last stood.
    const ZqVector3& getEye() const { return m_eye; }

    // The main camera between the fencers whose root bones stand at x1 and x2.
    void follow(float x1, float x2);
    // Intro camera i (0 or 1; others are ignored) beside fencer i standing at `at`, facing it.
    void aimIntro(uint32_t i, const ZqVector3& at);
    // Intro camera i turned on by one frame's step about fencer i at `at`.
    void turnIntro(uint32_t i, const ZqVector3& at);
    // The main camera (player 1's side) or the sub camera (player 2's) beside fencer i at `at`.
    static void aimResult(uint32_t i, const ZqVector3& at, float aspect);

private:
    ZqVector3 m_eye{0.0f, 0.0f, 0.0f};
    ZqVector3 m_target{0.0f, 300.0f, -400.0f};
    // The intro cameras' angles about their fencers.
    float m_introAngles[2] = {};
};
