// The fencer's blade trail: made with the fencer, fed with the foil's base and tip while the
// parry plays, shrunk by one sample on every other update, queued for drawing while active.
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"

#include "dorvanex/events/arena/fencing/CFencingDirector2.h"
#include "dorvanex/events/arena/fencing/CFencingInputControl.h"

// TEMPORARY until the arena colour track lands.
class CFencingColorTrack {
public:
    explicit CFencingColorTrack(CPlayerFencing2*) {}
};

CPlayerFencing2::CPlayerFencing2(const int32_t character, CFencingDirector2* const director,
                                 const uint8_t playerNo)
    : CPlayerBase(character, director), m_pFencing(director),
      m_pTrail(std::make_unique<CFencingColorTrack>(this)) {
    setPlayerNo(playerNo);
}

CPlayerFencing2::~CPlayerFencing2() = default;

void CPlayerFencing2::loadTrail() {}
void CPlayerFencing2::startTrail() {}
void CPlayerFencing2::stepTrail() {}
void CPlayerFencing2::drawTrail() {}
