// CTrackRunner: what every sprint runner (100 m, 110 m) is over CPlayerBase: an aiming camera's
// target, the runner its own camera follows (player 1's the main camera, player 2's the sub
// camera in battle), moved along the track, its clips' sounds, and this frame's buttons as the
// director read them (given at construction; a runner reads them, never its director). Each
// race's runner adds its run and its controls, and keeps its states over this base through
// CEventPlayer<State, CTrackRunner>. Main thread only.
#pragma once

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/track/common/TrackRunnerSounds.h"
#include "dorvanex/scene/CCameraAnm.h"

#include <cstdint>

class CGameDirector;
class EventButtons;

class CTrackRunner : public CPlayerBase, public CAimTarget {
public:
    // buttons: the director's snapshot of the frame, which outlives the runner.
    CTrackRunner(int32_t character, CGameDirector* director, const EventButtons& buttons);

    // CAimTarget.
    ZqVector3 getModelPosition() const override { return CPlayerBase::getModelPosition(); }
    float getSpeed() const override { return CPlayerBase::getSpeed(); }

    // Moves the runner dx along the track (cm).
    void shift(float dx);
    // Told by the director as its state changes: the race waits for the gun (true from the
    // introduction until the start).
    void setBeforeGun(const bool before) { m_beforeGun = before; }

protected:
    const EventButtons& buttons() const { return m_buttons; }
    bool isBattle() const { return m_battle; }
    bool isBeforeGun() const { return m_beforeGun; }
    // The aiming camera that follows this runner; null for a computer runner or another camera.
    CAnmAimCamera* ownCamera() const;

    TrackRunnerSounds m_sounds;

private:
    const EventButtons& m_buttons;
    const bool m_battle;
    bool m_beforeGun = true;
};
