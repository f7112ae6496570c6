// The arena directors' shared steps: buttons, loading, cameras, the heads-up's life, lamps,
// the ticket, the results and the release.
#include "dorvanex/events/arena/common/CArenaDirector.h"

#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CEventHudShell.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/event/EventSound.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CScene.h"

#include <vector>

namespace {

constexpr uint32_t NR_PLAYERS = 2;

} // namespace

CArenaDirector::CArenaDirector(const uint32_t event, const Setup& setup)
    : CGameDirector(event), m_setup(setup) {}

CArenaDirector::~CArenaDirector() = default;

// Null when hudAs finds no shell heads-up.
CEventHud* CArenaDirector::getPanel() const {
    CEventHudShell* const hud = hudAs<CEventHudShell>();
    return hud != nullptr ? &hud->getPanel() : nullptr;
}

// Any press ends the introduction and plays the confirm sound; without a press, the timeout alone
// decides.
bool CArenaDirector::endsIntroduction(const bool timedOut) {
    const bool skip = anyPressed();
    if (skip) {
        EventSound::playSe(common_sound::CURSOR_OK);
    }
    return skip || timedOut;
}

// Takes the setup's layout row and the texture rows after it in its archive, at most 32 and never
// past the archive's end. For example, layout 73 with textures at 74 and 75 requests those three
// rows. It always returns true.
bool CArenaDirector::onLoad() {
    // A layout's textures follow it in its archive; a few at the most. Without them the
    // banner slots stay empty.
    constexpr uint32_t MAX_TEXTURES = 32;
    const uint32_t row = m_setup.chapterLayout;
    std::vector<CResourceRequest> list = {{static_cast<int32_t>(row), KIND_LAYOUT}};
    const uint32_t archive = getResourceEntry(row).archive;
    const uint32_t end = getArchiveFirstRow(archive) + getArchiveRowCount(archive);
    for (uint32_t r = row + 1; r < end && r <= row + MAX_TEXTURES; ++r) {
        if (getResourceKindOfName(getResourceEntry(r).name) != KIND_TEXTURE) {
            break;
        }
        list.push_back({static_cast<int32_t>(r), KIND_TEXTURE});
    }
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

// Camera animations go in before textures, and {-1, KIND_NONE} closes the list. The fire effects
// are requested next, then the setup's effects, then the common ones.
void CArenaDirector::requestStage() {
    std::vector<CResourceRequest> list;
    for (const int32_t camera : m_setup.cameraAnimations) {
        list.push_back({camera, KIND_CAMERA_ANIMATION});
    }
    for (const int32_t texture : m_setup.textures) {
        list.push_back({texture, KIND_TEXTURE});
    }
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    CCommonEffectFire::getInstance()->requestEffects();
    CEffectManager* const manager = CEffectManager::getInstance();
    manager->requestEffects(m_setup.effects.data(), static_cast<int32_t>(m_setup.effects.size()));
    manager->requestCommon();
}

// Without a shell heads-up the plates are left unset and the start still succeeds. A negative
// rival leaves the second plate unset.
bool CArenaDirector::onStart() {
    CEventHudShell* const hud = hudAs<CEventHudShell>();
    if (hud == nullptr) {
        return true;
    }
    // The heads-up started before: the panel's plates are made.
    const CGameWork& work = CGameWork::getInstance();
    CEventHud& panel = hud->getPanel();
    panel.setPlayerValue(work.getCharacter(0), 0);
    // The second plate names the rival, the computer's character in single mode too.
    const int32_t rival = isBattle() ? work.getCharacter(1) : getOpponentCharacter();
    if (rival >= 0) {
        panel.setPlayerValue(rival, 1);
    }
    return true;
}

// Animated cameras are made in setup order, then one base camera after them. selectCamera relies
// on this order: it treats indices below the animation count as animated cameras.
void CArenaDirector::startStage() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    for (const int32_t animation : m_setup.cameraAnimations) {
        if (auto* const camera =
                static_cast<CCameraAnm*>(cameras->createCamera(CCameraManager::KIND_ANIMATION));
            camera != nullptr) {
            camera->loadAnimation(animation);
        }
    }
    cameras->createCamera(CCameraManager::KIND_BASE);
    startPlayerAction(static_cast<int32_t>(m_setup.markerLayout), m_setup.markerLayers[0],
                      m_setup.markerLayers[1]);
}

// The order is the shadow first, then stopping and clearing the effects, resetting the fire, the
// subclass hook, and the base release last.
void CArenaDirector::release() {
    if (CRenderQueue* const queue = CRenderQueue::getInstance(); queue != nullptr) {
        queue->calcShadowMatrix(m_setup.shadowLight, m_setup.shadowPoint, m_setup.up, false);
    }
    CEffectManager::getInstance()->stopAll();
    CEffectManager::getInstance()->clear();
    CCommonEffectFire::getInstance()->reset();
    onEffectsReleased();
    CGameDirector::release();
}

// setCamera always runs. Only indices within the animation list are rewound and replayed from the
// start.
void CArenaDirector::selectCamera(const int32_t index) {
    setCamera(index);
    if (index >= 0 && index < static_cast<int32_t>(m_setup.cameraAnimations.size())) {
        if (auto* const camera = static_cast<CCameraAnm*>(
                CCameraManager::getInstance()->getCamera(static_cast<uint32_t>(index)));
            camera != nullptr) {
            camera->rewind();
            camera->play();
        }
    }
}

// Each player's viewport comes from its SPLIT_VIEWS entry, read as x, y, z, w; split screen is
// switched on afterwards.
void CArenaDirector::splitViews() {
    for (uint32_t v = 0; v < NR_PLAYERS; ++v) {
        setViewport(v, SPLIT_VIEWS[v].x, SPLIT_VIEWS[v].y, SPLIT_VIEWS[v].z, SPLIT_VIEWS[v].w);
    }
    setSplitScreen(true);
}

// The sub camera takes the aspect only when sub is true and a sub camera exists.
void CArenaDirector::setCameraAspects(const float aspect, const bool sub) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    if (CBaseCamera* const main = cameras->getMainCamera(); main != nullptr) {
        main->setAspect(aspect);
    }
    if (CBaseCamera* const other = cameras->getSubCamera(); sub && other != nullptr) {
        other->setAspect(aspect);
    }
}

// The main camera restarts through selectCamera, and both cameras get the aspect.
void CArenaDirector::playSplitCameras(const int32_t main, const int32_t sub, const float aspect) {
    selectCamera(main);
    CCameraManager::getInstance()->setSubCamera(static_cast<uint32_t>(sub));
    setCameraAspects(aspect, true);
}

// Players without an athlete object are skipped.
void CArenaDirector::showAthletes() {
    for (uint32_t i = 0; i < getNrPlayers(); ++i) {
        if (CPlayerBase* const athlete = getPlayer(i); athlete != nullptr) {
            athlete->setActive(true);
            athlete->setVisible(true);
        }
    }
}

// Every scene object is shown or hidden together; nothing happens without a scene.
void CArenaDirector::setStageShown(const bool shown) {
    if (CScene* const scene = getScene(); scene != nullptr) {
        for (uint32_t i = 0; i < scene->getNrObjects(); ++i) {
            scene->setObjectDrawEnable(i, shown);
        }
    }
}

// Shows the stage and athletes before splitting the view and starting the two cameras.
void CArenaDirector::startSplitIntro(const int32_t camera1, const int32_t camera2,
                                     const float aspect) {
    setStageShown(true);
    showAthletes();
    splitViews();
    playSplitCameras(camera1, camera2, aspect);
}

// The BGM uses the default fade, and sound effects fade over the given milliseconds.
void CArenaDirector::fadeOutSounds(const float seFadeMs) {
    EventSound::stopBgmDefaultFade();
    EventSound::stopSeAll(seFadeMs);
}

// In single mode, player 1's flag is stored with key 0 for a win and 1 for a loss. In battle mode,
// each player's flag is stored in turn.
void CArenaDirector::storeDuelResults(const float value, const bool (&wins)[2]) const {
    if (!isBattle()) {
        storeSingleResult(wins[0], value, wins[0] ? 0 : 1, false);
        return;
    }
    for (uint32_t p = 0; p < NR_PLAYERS; ++p) {
        storeBattleResult(p, wins[p], value);
    }
}
