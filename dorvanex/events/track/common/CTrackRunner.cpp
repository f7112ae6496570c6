// What every sprint runner shares: its camera, its moves along the track.
#include "dorvanex/events/track/common/CTrackRunner.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/scene/CCameraManager.h"

// The battle flag is fixed at construction; a null director counts as single mode.
CTrackRunner::CTrackRunner(const int32_t character, CGameDirector* const director,
                           const EventButtons& buttons)
    : CPlayerBase(character, director), m_buttons(buttons),
      m_battle(director != nullptr && director->isBattle()) {}

void CTrackRunner::shift(const float dx) {
    ZqVector3 p = getModelPosition();
    p.x += dx;
    setModelPosition(p, true);
}

// Player 1 always asks for the main camera, and player 2 asks for the sub camera only in battle.
// Any other runner gets null, as does a camera that is not an aiming one, through dynamic_cast.
CAnmAimCamera* CTrackRunner::ownCamera() const {
    CCameraManager* const cameras = CCameraManager::getInstance();
    CBaseCamera* camera = nullptr;
    if (getPlayerNo() == 0) {
        camera = cameras->getMainCamera();
    } else if (getPlayerNo() == 1 && m_battle) {
        camera = cameras->getSubCamera();
    }
    return dynamic_cast<CAnmAimCamera*>(camera);
}
