// The sprint races' shared director: the chapter hooks, the frame's heads-up and cameras, the
// buttons, the lamps and the runners' moves. The shared states are in CRaceDirector_states.cpp.
#include "dorvanex/events/track/common/CRaceDirector.h"

#include "dorvanex/event/EventSound.h"
#include "dorvanex/events/track/common/CTrackHud.h"
#include "dorvanex/events/track/common/CTrackRunner.h"
#include "dorvanex/events/track/common/RaceConstants.h"
#include "dorvanex/events/track/common/TrackStadium.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/ManifestRows.h"

using namespace track_race;

CRaceDirector::CRaceDirector(const Race& race) : CGameDirector(race.event), m_race(race) {}

CRaceDirector::~CRaceDirector() = default;

// Returns null for a lane at or past either the runner count or the player count, so the loops
// below skip lanes that have no player behind them.
CTrackRunner* CRaceDirector::getTrackRunner(const uint32_t lane) const {
    return lane < getNrRunners() && lane < getNrPlayers()
               ? static_cast<CTrackRunner*>(getPlayer(lane))
               : nullptr;
}

bool CRaceDirector::isElementShown(const uint32_t e) const {
    return getHud()->isShown(e);
}

uint32_t CRaceDirector::getElementLayer(const uint32_t e) const {
    return getHud()->getLayer(e);
}

bool CRaceDirector::onLoadEnd() {
    track_stadium::requestRows(m_race.soundRows.data(), m_race.soundRows.size(), KIND_SOUND_EFFECT);
    return true;
}

void CRaceDirector::requestCameras() {
    track_stadium::requestRows(m_race.cameraRows.data(), m_race.cameraRows.size(),
                               KIND_CAMERA_ANIMATION);
}

// Asks for the race's camera rows, its chapter layouts and the shared fire and common effects,
// then leaves the loaded verdict to the base director.
bool CRaceDirector::isObjectsLoaded() {
    requestCameras();
    track_stadium::requestChapterLayouts(m_race.layoutRows.data(), m_race.layoutRows.size());
    CCommonEffectFire::getInstance()->requestEffects();
    CEffectManager::getInstance()->requestCommon();
    return CGameDirector::isObjectsLoaded();
}

bool CRaceDirector::onStart() {
    startPlayerAction(manifest_row::MARKER_LAYOUT, MARKER_LAYER_1P, MARKER_LAYER_2P);
    return true;
}

void CRaceDirector::onUpdate(const float dt) {
    // The camera paths step with the race's frame, not with drawing: the introduction waits
    // for its path's end, which a frame left undrawn must not hold back. Drawing then finds
    // them stepped.
    CCameraManager* const cameras = CCameraManager::getInstance();
    cameras->setPause(false);
    cameras->updateCamera(dt);
    cameras->updateSubCamera(dt);
    // The paths are paused again right after stepping, so only this per-frame update moves them;
    // release lifts the pause for good.
    cameras->setPause(true);
    updateLiveTimes();
}

void CRaceDirector::endRenderPlayer1() {
    // Only lanes 0 and 1 are shown again, and a lane without a player is skipped.
    for (uint32_t p = 0; p < 2; ++p) {
        if (CTrackRunner* const runner = getTrackRunner(p); runner != nullptr) {
            runner->setVisible(true);
        }
    }
}

void CRaceDirector::endRenderPlayer2() {
    // Player 2's render end does the same as player 1's.
    endRenderPlayer1();
}

void CRaceDirector::stopMusicAtRelease() {
    EventSound::stopBgmDefaultFade();
}

// Order: the music fades, every sound effect stops with its fade, effects are stopped before they
// are cleared, the fire is reset, the cameras are unpaused, and the base release runs last.
void CRaceDirector::release() {
    stopMusicAtRelease();
    EventSound::stopSeAll(SE_FADE_END_MS);
    CEffectManager::getInstance()->stopAll();
    CEffectManager::getInstance()->clear();
    CCommonEffectFire::getInstance()->reset();
    CCameraManager::getInstance()->setPause(false);
    CGameDirector::release();
}

void CRaceDirector::setLamps(const RaceLamps lamps) {
    // Battle mode, or BothPanelsOff in either mode, covers both players' lamps; otherwise only
    // player 1's are touched.
    const uint32_t players = isBattle() || lamps == RaceLamps::BothPanelsOff ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        for (uint32_t b = 0; b < EventButtons::NR_BUTTONS; ++b) {
            const bool middle = b == MIDDLE_BUTTON;
            const bool on = lamps == RaceLamps::AllOn || (lamps == RaceLamps::OuterOn && !middle) ||
                            (lamps == RaceLamps::MiddleOn && middle);
            // MiddleOff leaves the outer lamps as they are.
            if (on || lamps != RaceLamps::MiddleOff || middle) {
                setButtonLamp(p, b, on);
            }
        }
    }
}

void CRaceDirector::shiftRunners(const float dx) {
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        if (CTrackRunner* const runner = getTrackRunner(lane); runner != nullptr) {
            runner->shift(dx);
        }
    }
}

// Applies the flag to each lane that has a player's runner; lanes without one are skipped.
void CRaceDirector::setRunnersBeforeGun(const bool before) {
    for (uint32_t lane = 0; lane < getNrRunners(); ++lane) {
        if (CTrackRunner* const runner = getTrackRunner(lane); runner != nullptr) {
            runner->setBeforeGun(before);
        }
    }
}
