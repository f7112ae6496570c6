/*
 * Runs the power-on checks as a chain of steps kept in a CStep and advanced by update once a
 * frame: build the text screen, run the I/O scene, load the settings (or, with TEST held,
 * re-initialise the stores), run the coin scene, apply the volumes, run the LED scene, wait one
 * second, then switch to the self-check. A failed I/O check or settings load jumps straight to the
 * wait. Each device scene is a child task held in m_pScene only while it runs, and the I/O and
 * lamp results go to a file-scope record that outlives the chapter.
 */
#include "dorvanex/operator/CChapterBoot.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/CSceneBoot.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/OperatorErrorTable.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/RankingStore.h"

#include <iterator>

namespace {

// Lines of the boot screen.
enum BOOT_LINE : int32_t { IO_LABEL, LAMP_LABEL, DOTS, IO_RESULT, LAMP_RESULT, NR_BOOT_LINES };

// DOTS and IO_RESULT share one spot: the dots stand where the I/O result will appear, and they
// move to the lamp row once that result is shown.
constexpr TestLineDesc BOOT_LINES[NR_BOOT_LINES] = {
    {"DAKT", 85, 88, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"LAMP", 85, 124, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"...", 250, 88, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"", 250, 88, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"", 250, 124, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};
constexpr float LAMP_ROW_X = 250.0f;
constexpr float LAMP_ROW_Y = 124.0f;
// animateDots stops once this many results are on screen.
constexpr int32_t DEVICES_ON_SCREEN = 2;

constexpr TestLineDesc BACKUP_LINE = {
    "INITIALIING THE BACKUP DATA COMPLETE", 345, 500, 18, TEST_RED, {}, {}, TestLineKind::PLAIN, 0};
constexpr const char* RELEASE_TEXT = " PLEASE RELEASE THE TEST BUTTON";

// Settings the boot applies.

// The dots of a running check: each text at its time in a two-second cycle.
struct DotsStep {
    float seconds;
    const char* text;
};
constexpr DotsStep DOTS_CYCLE[] = {{0.5f, ""}, {1.0f, "."}, {1.5f, ".."}, {2.0f, "..."}};

struct BootResults {
    int32_t io = 0;
    int32_t ioShown = 0;
    int32_t lamp = 0;
    int32_t lampShown = 0;
};
// File scope, so the values survive the chapter's deletion; io and lamp keep the latest check
// value, and ioShown and lampShown the value already put on screen (0 for none).
BootResults g_results;

} // namespace

int32_t CChapterBoot::getIoResult() {
    return g_results.io;
}

int32_t CChapterBoot::getLampResult() {
    return g_results.lamp;
}

void CChapterBoot::resetResults() {
    g_results = BootResults{};
}

CChapterBoot::CChapterBoot() = default;

// Unlinks a scene still running, so the task tree no longer points at it when the unique_ptr frees
// it.
CChapterBoot::~CChapterBoot() {
    if (m_pScene) {
        removeTask(m_pScene.get());
    }
}

void CChapterBoot::show(const Device device, const int32_t value) {
    // A value still 0 or anything but OK or BAD draws nothing and is not counted.
    if (value != CSceneBoot::RESULT_OK && value != CSceneBoot::RESULT_BAD) {
        return;
    }
    const bool ok = value == CSceneBoot::RESULT_OK;
    const int32_t line = device == Device::IO ? IO_RESULT : LAMP_RESULT;
    m_pScreen->setText(line, ok ? "OK" : "BAD");
    m_pScreen->setColor(line, ok ? TEST_GREEN : TEST_RED);
    if (device == Device::IO) {
        g_results.ioShown = value;
        // After the I/O result the dots move on to the lamp row; after the lamp result they are
        // blanked, since no check is left to animate.
        m_pScreen->setPosition(DOTS, LAMP_ROW_X, LAMP_ROW_Y);
    } else {
        g_results.lampShown = value;
        m_pScreen->setText(DOTS, "");
    }
    ++m_resultsShown;
}

int32_t CChapterBoot::runDevice(const Device device) {
    // The first call only makes and links the scene and reports it as running; later calls poll
    // it.
    if (!m_pScene) {
        switch (device) {
        case Device::IO:
            m_pScene = std::make_unique<CSceneBootIO>();
            break;
        case Device::COIN:
            m_pScene = std::make_unique<CSceneBootBMS>();
            break;
        case Device::LAMP:
            m_pScene = std::make_unique<CSceneBootLED>();
            break;
        }
        addChildTask(m_pScene.get(), CTMScene::UPDATE_PRIORITY);
        return 0;
    }
    // Status 0 means the scene is still checking; a non-zero result is shown at most once per
    // device, and COIN results are neither stored nor shown.
    if (m_pScene->getStatus() == 0) {
        const int32_t value = m_pScene->getCheckResult();
        if (device == Device::IO) {
            g_results.io = value;
            if (value != 0 && g_results.ioShown == 0) {
                show(device, value);
            }
        } else if (device == Device::LAMP) {
            g_results.lamp = value;
            if (value != 0 && g_results.lampShown == 0) {
                show(device, value);
            }
        }
        return 0;
    }
    // The verdict is read before the scene is deleted, and the timer and dots restart so the next
    // device's dots begin a fresh cycle.
    const int32_t outcome = m_pScene->isCheckFailed() ? -1 : 1;
    removeTask(m_pScene.get());
    m_pScene.reset();
    m_timer = 0.0f;
    m_dotsPhase = 0;
    return outcome;
}

int32_t CChapterBoot::runBackup() {
    const CInputManager* const input = CInputManager::getInstance();
    if (input->getButton(0, CInputManager::BUTTON_TEST)) {
        // Only the first held frame builds the screen and resets the stores, so holding TEST does
        // not repeat the reset.
        if (!m_pBackupScreen) {
            m_pBackupScreen = std::make_unique<CTestDisp>(1, &BACKUP_LINE);
            // Settings, ranking and bookkeeping, in this order, each saved.
            if (CGameSettings* const settings = CGameSettings::getInstance()) {
                settings->resetAll();
            }
            resetRankingData();
            bookkeepingAddCoin(0);
            bookkeepingClearAll();
            bookkeepingSave();
            m_holdCounter = 0;
        } else if (++m_holdCounter == RELEASE_HOLD_FRAMES) {
            m_pBackupScreen->setText(0, RELEASE_TEXT);
            m_pBackupScreen->setColor(0, TEST_GREEN);
        }
        return 0;
    }
    // Reached on the first frame without TEST, also when it was never pressed; a missing settings
    // manager or a failed load posts DATACHK1 and ends the boot early.
    m_pBackupScreen.reset();
    CGameSettings* const settings = CGameSettings::getInstance();
    if (settings == nullptr || settings->load() != 0) {
        postOperatorError(DATACHK1, 0);
        return -1;
    }
    CGameWork& work = CGameWork::getInstance();
    // Copied into the game work only after a good load.
    work.setDifficulty(settings->getValue(GameSetting::DIFFICULTY));
    work.setTicketsPerCredit(settings->getValue(GameSetting::TICKETS));
    return 1;
}

void CChapterBoot::animateDots() {
    if (m_resultsShown >= DEVICES_ON_SCREEN || m_dotsPhase < 0) {
        return;
    }
    const DotsStep& step = DOTS_CYCLE[m_dotsPhase];
    // Waits until the timer reaches the current step's time.
    if (m_timer < step.seconds) {
        return;
    }
    m_pScreen->setText(DOTS, step.text);
    ++m_dotsPhase;
    // After the last step the timer is reset here, so the cycle repeats every two seconds.
    if (m_dotsPhase == static_cast<int32_t>(std::size(DOTS_CYCLE))) {
        m_dotsPhase = 0;
        m_timer = 0.0f;
    }
}

bool CChapterBoot::update(const float timeTick) {
    switch (getBootStep()) {
    case Step::SCREEN:
        m_pScreen = std::make_unique<CTestDisp>(NR_BOOT_LINES, BOOT_LINES);
        // Results from an earlier run of this chapter are redrawn, since g_results outlives it.
        if (g_results.ioShown != 0) {
            show(Device::IO, g_results.ioShown);
        }
        if (g_results.lampShown != 0) {
            show(Device::LAMP, g_results.lampShown);
        }
        next(Step::IO);
        break;
    case Step::IO:
        if (const int32_t outcome = runDevice(Device::IO); outcome != 0) {
            // A failed I/O check skips backup, coin, volumes and lamp.
            next(outcome > 0 ? Step::BACKUP : Step::WAIT);
        }
        break;
    case Step::BACKUP:
        if (const int32_t outcome = runBackup(); outcome != 0) {
            next(outcome > 0 ? Step::COIN : Step::WAIT);
        }
        break;
    case Step::COIN:
        // Either coin outcome moves on.
        if (runDevice(Device::COIN) != 0) {
            next(Step::VOLUMES);
        }
        break;
    case Step::VOLUMES: {
        const CGameSettings* const settings = CGameSettings::getInstance();
        // Without a settings manager both volumes fall to 0.
        setBgmVolumeLevel(settings != nullptr ? settings->getValue(GameSetting::BGM_VOLUME) : 0);
        setSeVolumeLevel(settings != nullptr ? settings->getValue(GameSetting::SE_VOLUME) : 0);
        m_timer = 0.0f;
        next(Step::LAMP);
        break;
    }
    case Step::LAMP:
        if (runDevice(Device::LAMP) != 0) {
            next(Step::WAIT);
        }
        break;
    case Step::WAIT:
        if (m_timer >= WAIT_SECONDS) {
            m_timer = 0.0f;
            next(Step::RELEASE);
        }
        break;
    case Step::RELEASE:
        if (m_pScene) {
            removeTask(m_pScene.get());
            m_pScene.reset();
        }
        m_pScreen.reset();
        m_pBackupScreen.reset();
        m_finished = true;
        break;
    }
    // timeTick is multiplied by 0.001 to give seconds, so a tick of 16 adds 0.016.
    m_timer += timeTick * 0.001f;
    // The dots animate only up to LAMP; WAIT and RELEASE keep the last text.
    if (getBootStep() < Step::WAIT && m_pScreen) {
        animateDots();
    }
    // A refused switch returns false, the step stays RELEASE, and the switch is tried again next
    // frame.
    if (m_finished) {
        // The chapter is deleted by the switch; nothing of it may be touched afterwards.
        return CSequenceManager::getInstance()->changeSequence(
            chapterNumber(ChapterId::SELF_CHECK));
    }
    return false;
}

void CChapterBoot::render(float) {
    // Clears first, then draws the check screen and, during a reset, the backup line on top.
    clearOperatorScreen();
    if (m_pScreen) {
        m_pScreen->draw();
    }
    if (m_pBackupScreen) {
        m_pBackupScreen->draw();
    }
}
