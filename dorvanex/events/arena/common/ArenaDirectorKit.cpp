/*
 * Takes a per-frame snapshot of both players' buttons and carries out the duel directors' shared
 * steps. CArenaButtons is filled once by read and then queried through bounds-checked getters, so
 * its flags stay fixed for the rest of the frame. The request functions build lists for the
 * chapter bank, each closed by a KIND_NONE entry, before handing them to the resource manager. The
 * other functions act on the engine's singletons: the camera manager, the game work, the render
 * queue and the effect managers.
 */
#include "dorvanex/events/arena/common/ArenaDirectorKit.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <vector>

// Pressed and released come from the per-player helpers. Held reads the input manager directly and
// is false for every button when there is no input manager.
void CArenaButtons::read() {
    const CInputManager* const input = CInputManager::getInstance();
    for (uint32_t p = 0; p < 2; ++p) {
        for (uint32_t b = 0; b < 3; ++b) {
            m_pressed[p][b] = isPlayerButtonOn(p, b);
            m_released[p][b] = isPlayerButtonOff(p, b);
            m_held[p][b] = input != nullptr && input->getButton(p, b);
        }
    }
}

// Indices out of range answer false instead of reading past the arrays.
bool CArenaButtons::isPressed(const uint32_t player, const uint32_t button) const {
    return player < 2 && button < 3 && m_pressed[player][button];
}

bool CArenaButtons::isReleased(const uint32_t player, const uint32_t button) const {
    return player < 2 && button < 3 && m_released[player][button];
}

bool CArenaButtons::isHeld(const uint32_t player, const uint32_t button) const {
    return player < 2 && button < 3 && m_held[player][button];
}

namespace arena_director {

// Camera animations go in before textures, and a {-1, KIND_NONE} entry closes the list. The
// effects are passed as pointer and count, so an empty span passes a count of 0.
void requestObjects(const std::span<const int32_t> cameraAnimations,
                    const std::span<const int32_t> textures,
                    const std::span<const int32_t> effects) {
    std::vector<CResourceRequest> list;
    for (const int32_t camera : cameraAnimations) {
        list.push_back({camera, KIND_CAMERA_ANIMATION});
    }
    for (const int32_t texture : textures) {
        list.push_back({texture, KIND_TEXTURE});
    }
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    CCommonEffectFire::getInstance()->requestEffects();
    CEffectManager* const manager = CEffectManager::getInstance();
    manager->requestEffects(effects.data(), static_cast<int32_t>(effects.size()));
    manager->requestCommon();
}

// Takes the layout row, then the rows after it while they are textures, stopping at the archive's
// end or 32 rows past the layout. For example, layout 73 with textures at 74 and 75 and another
// kind at 76 requests 73, 74 and 75.
void requestChapterLayout(const uint32_t row) {
    // A layout's textures follow it in its archive; a few at the most.
    constexpr uint32_t MAX_TEXTURES = 32;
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
}

// A camera the manager does not create is skipped, and its animation is not loaded.
void createAnimatedCameras(const std::span<const int32_t> animations) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    for (const int32_t animation : animations) {
        if (auto* const camera =
                static_cast<CCameraAnm*>(cameras->createCamera(CCameraManager::KIND_ANIMATION));
            camera != nullptr) {
            camera->loadAnimation(animation);
        }
    }
}

void setPanelPlayers(CEventHud& hud, const bool battle) {
    const CGameWork& work = CGameWork::getInstance();
    hud.setPlayerValue(work.getCharacter(0), 0);
    if (battle) {
        hud.setPlayerValue(work.getCharacter(1), 1);
    }
}

// Nothing starts, and false is returned, when take is false or a demo is running.
bool startTicketMove(CEventHud& hud, const bool take) {
    // The attract demo plays without tickets.
    if (!take || CGameWork::getInstance().isDemo()) {
        return false;
    }
    hud.startTicketMove(true);
    return true;
}

// In single mode, a win (wins[0] = 1) stores flag 1, count 1 and key 0, and a loss stores 0, 0 and
// key 1. In battle mode, each player stores its own flag, count 0 and key -1.
void storeDuelResults(const uint32_t event, const bool battle, const float value,
                      const uint8_t (&wins)[2]) {
    CGameWork& work = CGameWork::getInstance();
    if (!battle) {
        work.storeEventResult(event, 0, wins[0], value, wins[0], wins[0] != 0 ? 0 : 1, 0);
        return;
    }
    for (uint32_t p = 0; p < 2; ++p) {
        work.storeEventResult(event, p, wins[p], value, 0, -1, 0);
    }
}

// The shadow matrix is recomputed only when a render queue exists. Effects are stopped before they
// are cleared, and the fire effects are reset last.
void releaseEffects(const ZqVector4& shadowLight, const ZqVector3& shadowPoint,
                    const ZqVector3& up) {
    if (CRenderQueue* const queue = CRenderQueue::getInstance(); queue != nullptr) {
        queue->calcShadowMatrix(shadowLight, shadowPoint, up, false);
    }
    CEffectManager::getInstance()->stopAll();
    CEffectManager::getInstance()->clear();
    CCommonEffectFire::getInstance()->reset();
}

} // namespace arena_director
