#include "dorvanex/app/RootServices.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/cabinet/CabinetIo.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/opdata/CPlayRecorder.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/screens/SPInternetRankingTask.h"

#include <array>

namespace {

void nothing() {}

// The quit of the root deletes, in this order: the credit display, the operator error manager,
// the vertex declarations, the chapter manager, the camera, resource and sound managers, the
// input wrapper and the particle systems; so they are made the other way round. The chapter
// manager is made late on purpose: its current chapter holds cameras, resources and sounds of
// the managers above it and reads the operator stores, which all must outlive it.
constexpr std::array ROWS{
    RootService{"particle systems",
                [](ZqTask*) {
                    CPmEffectSystem::getInstance()->create();
                    CP2EffectSystem::getInstance()->create();
                },
                [] {
                    CP2EffectSystem::getInstance()->release();
                    CPmEffectSystem::getInstance()->release();
                }},
    RootService{"input wrapper", [](ZqTask*) { CInputManager::getInstance(); },
                &CInputManager::deleteInstance},
    // Made here rather than on first use, so that nothing made later can bring it back after
    // its row is gone.
    RootService{"sound manager", [](ZqTask*) { CSoundManager::getInstance(); },
                &CSoundManager::deleteInstance},
    RootService{"resource manager", [](ZqTask*) { CResourceManager::getInstance(); },
                &CResourceManager::deleteInstance},
    RootService{"camera manager", [](ZqTask*) { CCameraManager::getInstance(); },
                &CCameraManager::deleteInstance},
    // The operator's stores: made empty here, loaded by the operator boot; the settings come
    // before the bookkeeping and the ranking store, which read them.
    RootService{"operator settings", [](ZqTask*) { CGameSettings::create(); },
                &CGameSettings::release},
    RootService{"bookkeeping", [](ZqTask*) { bookkeepingCreate(); }, &bookkeepingDestroy},
    RootService{"play recorder", [](ZqTask*) { playRecorderCreate(); }, &playRecorderDestroy},
    // The ranking store and its network task, a child of the root.
    RootService{"ranking store",
                [](ZqTask* root) { createRankingStore(root, &SPInternetRankingTask::create); },
                &releaseRankingStore},
    RootService{"chapter manager",
                [](ZqTask* root) { CSequenceManager::getInstance()->setParentTask(root); },
                &CSequenceManager::deleteInstance},
    // The board is opened for the whole run; the framework closes it at its own shut-down.
    RootService{"cabinet I/O board", [](ZqTask*) { cabinet::boardInit(); }, &nothing},
    RootService{"vertex declarations", [](ZqTask*) { createGameVertexDeclarations(); },
                &releaseGameVertexDeclarations},
    RootService{"operator error manager", [](ZqTask*) { initErrorManager(); }, &quitErrorManager},
    RootService{"credits", [](ZqTask*) { CCredit::getInstance()->createDisplay(); },
                &CCredit::deleteInstance},
};

} // namespace

std::span<const RootService> rootServices() {
    return ROWS;
}

void makeRootServices(ZqTask* const root) {
    for (const RootService& row : ROWS) {
        row.make(root);
    }
}

void freeRootServices() {
    for (auto row = ROWS.rbegin(); row != ROWS.rend(); ++row) {
        row->free();
    }
}
