// CShootCamera: the clay-shooting event's cameras, made in this order: 0 the opening sweep, 1
// the introduction (single, character 3's own, or battle), 2 the game camera, 3 the result
// camera (and 4 player 2's in battle), then the reset view. The game camera looks from the
// stand over the range (both halves of battle alike), the result camera at a shooter. A camera
// without its animation reports ended, so no wait on a camera holds the event. Main thread
// only.
#pragma once

#include "zq/zq.h"

#include <cstdint>

class CGameDirector;
class CPlayerShoot;

class CShootCamera {
public:
    explicit CShootCamera(CGameDirector& director);

    // Queues the five camera animations into the chapter's bank.
    void requestAnimations() const;
    // Makes the cameras in their order and shows the opening.
    void create() const;
    // The introduction from its start; in battle on both halves, wide.
    void playIntroduction() const;
    bool isIntroductionEnded() const;
    // The game camera (and the sub camera in battle) set up over the range.
    void setupGame() const;
    // The result cameras at the shooters (the second only in battle).
    void setupResult(const CPlayerShoot* first, const CPlayerShoot* second) const;
    // The reset view from its start.
    void reset() const;
    // Whether a world point is in the view of the player's camera (player 2's half in battle).
    bool isPointInView(const ZqVector3& point, int32_t player) const;

private:
    CGameDirector& m_director;
};
