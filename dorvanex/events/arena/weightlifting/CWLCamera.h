// CWLCamera: the weight-lifting director's switcher between the event's eight camera
// animations per lifter; in battle mode each lifter has its own copy of indices 2 to 8 so that
// each half of the split screen follows its own lifter. Lifter 1's camera is the director's
// main camera, lifter 2's the sub camera. A camera whose animation did not load reports ended,
// so no wait on a camera holds the event. Main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>

class CGameDirector;

class CWLCamera {
public:
    explicit CWLCamera(CGameDirector* director);

    // Queues the eight camera animations of the mode into the per-scene bank.
    void requestAnimations() const;
    // The debug camera, the opening camera, indices 2 to 8 (two each in battle mode) and the
    // plain camera (two in battle mode), in that order.
    void createCameras() const;
    // Lifter p's camera index (1 to 8): nothing when it already has it and force is not set;
    // rewinds the animation when asked and sets its loop mode.
    void setCamera(int32_t index, uint32_t p, bool force, bool rewind, bool loop);
    // True when lifter p's camera animation has ended (or did not load); false for a camera
    // without an animation.
    bool isEnd(uint32_t p) const;
    int32_t getIndex(uint32_t p) const {
        ZQ_ASSERT(p < 2, "lifter out of range");
        return m_index[p];
    }
    // The camera manager's number of lifter p's copy of an index.
    uint32_t cameraNumber(int32_t index, uint32_t p) const;

private:
    int32_t m_index[2] = {-1, -1};
    CGameDirector* const m_pDirector;
};
