#include "dorvanex/app/TaskRoot.h"

#include "dorvanex/app/CGameStatics.h"
#include "dorvanex/app/GameLinks.h"
#include "dorvanex/app/RootServices.h"
#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/render/GameEffects.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/core/sound/CTaskSound.h"
#include "dorvanex/dld/CDldTask.h"
#include "dorvanex/event/COfflineNotice.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/operator/CChapterBoot.h"
#include "dorvanex/operator/CChapterSelfCheck.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/play/RankingStore.h"
#include "zq/zq.h"

#include "zq/platform/os/calendar.h"

std::unique_ptr<TaskRoot> TaskRoot::m_pInstance;

namespace {

constexpr uint16_t PRIORITY_CREDIT = 3;
constexpr uint16_t PRIORITY_LAMP = 3;
constexpr uint16_t PRIORITY_LAYOUT = 5;
constexpr uint16_t PRIORITY_FADE = 6;
constexpr uint16_t PRIORITY_SOUND = 4;
constexpr uint16_t PRIORITY_BACKGROUND = 2;
constexpr float SE_STOP_FADE_MS = 200.0f;

void releaseShader(ZqGlShader*& shader) {
    if (shader != nullptr) {
        shader->release();
        shader = nullptr;
    }
}

} // namespace

TaskRoot* TaskRoot::getInstance() {
    if (!m_pInstance) {
        m_pInstance = std::make_unique<TaskRoot>();
    }
    return m_pInstance.get();
}

void TaskRoot::deleteInstance() {
    m_pInstance.reset();
}

// The generator is made with the root so that the recorder can swap its state before init
// reseeds it.
TaskRoot::TaskRoot() {
    createGameRandom();
}

TaskRoot::~TaskRoot() {
    m_pFadeTask.reset();
    m_pDldTask.reset();
    m_pSoundTask.reset();
    m_pBackGroundTask.reset();
    deleteGameRandom();
}

uint32_t TaskRoot::init() {
    ZqSystem::displayMouseCursor(false);
    connectGameLinks();

    m_pDefaultShader = ZqGlShader::getDefaultShader();
    m_pGouraudShader = createGameEffect(GAME_EFFECT_GOURAUD);
    m_pPhongShader = createGameEffect(GAME_EFFECT_PHONG);
    m_pVertexBlendShader = createGameEffect(GAME_EFFECT_VERTEX_BLEND);

    setDebugFont(ZqGlFont::create(8192, 8, 16, u"MS P Gothic"));

    makeRootServices(this);
    // A new start of the game: no boot results, the next self-check is the first pass.
    CChapterBoot::resetResults();
    CChapterSelfCheck::resetFirstPass();

    addChildTask(CCredit::getInstance(), PRIORITY_CREDIT);
    m_pLampTask = std::make_unique<CSPLCTask>();
    addChildTask(m_pLampTask.get(), PRIORITY_LAMP);
    setLampTask(m_pLampTask.get());

    m_pDldTask = std::make_unique<CDldTask>();
    addChildTask(m_pDldTask.get(), PRIORITY_LAYOUT);
    m_pFadeTask = std::make_unique<CGameFade>();
    addChildTask(m_pFadeTask.get(), PRIORITY_FADE);
    m_pSoundTask = std::make_unique<CTaskSound>();
    addChildTask(m_pSoundTask.get(), PRIORITY_SOUND);
    m_pBackGroundTask = std::make_unique<CTaskBackGround>();
    addChildTask(m_pBackGroundTask.get(), PRIORITY_BACKGROUND);

    CSequenceManager::getInstance()->setNextSequence(chapterNumber(ChapterId::STARTUP));
    CSequenceManager::getInstance()->applyNextSequence();

    createOffscreenTargets();
    seedGameRandom(static_cast<uint32_t>(zqp::calendarSeconds()));
    return 0;
}

uint32_t TaskRoot::main1(const float timeTick) {
    CInputManager::getInstance()->update(timeTick);
    CSequenceManager* const manager = CSequenceManager::getInstance();
    const CSequence* const chapter = manager->getCurrentTask();
    const bool running = chapter != nullptr && chapter->getPhase() == CSequence::PHASE_RUN;
    if (ZqInput::getCancelOn() != 0 && running) {
        ZqSystem::quit();
        return 0;
    }
    // TEST opens the operator menu from the attract demo only: elsewhere the chapter that
    // runs may answer TEST itself (the self-check's repairs).
    const bool attract = manager->getCurrentSequence() == chapterNumber(ChapterId::DEMO_LOOP);
    // TEST is read from the board itself: the demo replays recorded input on player 1's set.
    if (isTestButtonEnabled() && running && attract &&
        CInputManager::getInstance()->isButtonOn(0, CInputManager::BUTTON_TEST)) {
        clearPendingRankEntries();
        CGameWork::getInstance().resetRankingCursor();
        CGameWork::getInstance().resetDemoRotation();
        CGameFade::clear();
        CSoundManager::resetSeSlots();
        CSoundManager::getInstance()->stopSeAll(SE_STOP_FADE_MS);
        CSoundManager::getInstance()->stopBgm(0.0f);
        manager->setNextSequence(OPERATOR_MENU_CHAPTER);
        manager->applyNextSequence();
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

void TaskRoot::quit() {
    // The children are already unlinked by the scheduler; here they are torn down.
    setLampTask(nullptr);
    m_pLampTask.reset();
    // The elements of the time-limit counter and of the offline notice, static objects that
    // outlive the root, go before the services they were drawn with.
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->release();
    }
    if (COfflineNotice* const notice = getOfflineNotice(); notice != nullptr) {
        notice->release();
    }
    freeRootServices();
    if (m_pDefaultShader != nullptr) {
        m_pDefaultShader->setTechnique(0);
    }
    releaseShader(m_pGouraudShader);
    releaseShader(m_pPhongShader);
    releaseShader(m_pVertexBlendShader);
    m_pDefaultShader = nullptr;
    if (ZqGlFont* const font = getDebugFont(); font != nullptr) {
        font->release();
        setDebugFont(nullptr);
    }
    releaseOffscreenTargets();
    setTestButtonEnabled(false);
    disconnectGameLinks();
    ZqSystem::displayMouseCursor(true);
}
