// The fencer's blade trail: made with the fencer, fed with the foil's base and tip while the
// parry plays, shrunk by one sample on every other update, queued for drawing while active.
#include "dorvanex/events/arena/common/CColorTrack.h"
#include "dorvanex/events/arena/fencing/CFencingInputControl.h"
#include "dorvanex/events/arena/fencing/CPlayerFencing2.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CResourceManager.h"

using namespace fencing;

namespace {

constexpr const char* FOIL_BONE = "RightHand";

} // namespace

CPlayerFencing2::CPlayerFencing2(const int32_t character, CDirector* const director,
                                 const Clock* const clock, Listener* const listener,
                                 const uint8_t playerNo)
    : CEventPlayer(fencing::FENCER_STATE_TABLE, State::SALUTE, character, director),
      m_pClock(clock), m_pListener(listener != nullptr ? listener : &m_silent),
      m_pTrail(std::make_unique<CFencingColorTrack>()) {
    // A fencer starts at the salute, after no state.
    states().reset(State::NONE);
    states().follow(State::SALUTE);
    setPlayerNo(playerNo);
}

CPlayerFencing2::~CPlayerFencing2() = default;

void CPlayerFencing2::loadTrail() {
    if (const CResourceManager* const bank = CResourceManager::getInstance(); bank != nullptr) {
        m_pTrail->setTexture(bank->getTexture(TRAIL_TEXTURE, CResourceManager::BANK_CHAPTER));
    }
}

void CPlayerFencing2::startTrail() {
    m_pTrail->clearSamples();
    m_pTrail->setActive(true);
    m_pTrail->removeSample();
}

// While the parry plays past its second frame the trail takes the foil's base (the
// accessory's place) and tip (the far corner of the blade's box, where the blade ends);
// otherwise it shrinks.
void CPlayerFencing2::stepTrail() {
    const CCharacter* const model = getModel();
    const CCharacterAccessory* const foil =
        model != nullptr && model->getNrAccessories(CCharacter::LIST_0) != 0
            ? model->getAccessory(0, CCharacter::LIST_0)
            : nullptr;
    const bool parry = (m_playAction == ACTION_PICK_1 || m_playAction == ACTION_PICK_2) &&
                       !m_animationMissing && getAnimationFrame() > TRAIL_FROM_FRAME;
    if (!parry || foil == nullptr || foil->getModel() == nullptr) {
        m_pTrail->removeSample();
        return;
    }
    if (!m_pTrail->isActive()) {
        m_pTrail->clearSamples();
        m_pTrail->setActive(true);
        // The texture comes with the chapter bank, which may complete after the fencer loads.
        loadTrail();
    }
    // The foil's matrix composed as its drawing composes it, from this frame's hand, so that
    // the samples follow the parry whether or not the frame is drawn.
    const ZqMatrix world =
        model->getBoneMatrix(model->searchBone(FOIL_BONE)) * model->getMatrix() * foil->getMatrix();
    const ZqDgAxisAlignedBoundingBox& box = foil->getModel()->getBoundingBox();
    const ZqVector3 corner = box.getCenter() + box.getRadius();
    m_pTrail->addSample(ZqVector3(world._41, world._42, world._43), corner * world);
}

void CPlayerFencing2::drawTrail() {
    if (m_pTrail->isActive()) {
        queueColorTrack(m_pTrail.get());
    }
}
