// CLJCamera: the long jump's cameras, counted in the camera manager's list in creation order:
// 0 the debug camera, then the event's camera paths (entry 1 once, entries 2 to 8 one per
// half), the aiming cameras that follow the jumpers, and the result cameras that look at them.
// Entries of the split screen play one camera per half; the main camera's path steps at the
// jumper's pace. A path that did not load leaves its camera still. Main thread only.
#pragma once

#include <array>
#include <cstdint>

class CLJDirector;

class CLJCamera {
public:
    explicit CLJCamera(CLJDirector& director) : m_director(director) {}
    CLJCamera(const CLJCamera&) = delete;
    CLJCamera& operator=(const CLJCamera&) = delete;

    // Makes the cameras from the nine path rows (entries 1 to 9) and shows entry 1.
    void create(const std::array<int32_t, 9>& rows);
    // The aiming camera from its start.
    void reset();
    // Entry 2 to 8 on every half, or on one jumper's half.
    void setEntry(uint32_t entry);
    void setPlayerEntry(uint32_t player, uint32_t entry);
    // The result cameras look at the landed jumpers and are shown.
    void showResult();
    // Each half's path plays at its jumper's pace.
    void updateSpeed();

private:
    CLJDirector& m_director;
};
