/*
 * Runs the boot device checks as per-frame step machines. main1 calls the subclass step, times how
 * long the current step has lasted and removes the scene once a step calls finish. Each subclass
 * records its result and finishes on the following call.
 */
#include "dorvanex/operator/CSceneBoot.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/cabinet/CabinetIo.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/OperatorErrorTable.h"

namespace {

// Board states the I/O check tells apart.
constexpr uint32_t BOARD_READY = 2;
constexpr uint32_t BOARD_FAILED = 4;
constexpr uint32_t BOARD_TIMEOUT = 5;

// The low byte of setting n, or 0 without a settings instance.
uint8_t settingByte(const int32_t n) {
    const CGameSettings* const settings = CGameSettings::getInstance();
    return static_cast<uint8_t>(settings != nullptr ? settings->getValue(n) : 0);
}

} // namespace

uint32_t CSceneBoot::init() {
    CTMScene::init();
    m_status = 0;
    m_checkResult = RESULT_NONE;
    m_failed = 0;
    m_stepTime = 0.0f;
    return 0;
}

void CSceneBoot::quit() {
    m_status = -1;
}

uint32_t CSceneBoot::main1(const float timeTick) {
    const int32_t before = m_step.getState();
    step(timeTick);
    // m_stepTime grows by the tick while the step stays the same and restarts at 0 on any change,
    // so timeouts count from the start of the current step.
    m_stepTime = m_step.getState() == before ? m_stepTime + timeTick : 0.0f;
    if (m_status != 0) {
        quit();
        return RESULT_REMOVE;
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

void CSceneBootIO::step(const float) {
    switch (m_step.getState()) {
    case 0:
        // All outputs off. A command the board would not queue can never be answered.
        if (!cabinet::boardSetOutputStart(0)) {
            postOperatorError(DAKTERROR, 0);
            fail();
            m_step.setState(2);
            return;
        }
        m_step.setState(1);
        return;
    case 1: {
        const uint32_t state = cabinet::boardGetState();
        // Any other board state keeps the scene in step 1 until SETTLE_LIMIT_MS has passed.
        if (state == BOARD_READY) {
            pass();
            m_step.setState(2);
        } else if (state == BOARD_FAILED || state == BOARD_TIMEOUT ||
                   m_stepTime >= SETTLE_LIMIT_MS) {
            postOperatorError(DAKTERROR, 0);
            fail();
            m_step.setState(2);
        }
        return;
    }
    default:
        finish();
        return;
    }
}

void CSceneBootBMS::step(const float) {
    const int32_t state = m_step.getState();
    // Steps 0 to 3 only advance, so the coin settings are written on the fifth call.
    if (state < 4) {
        m_step.setState(state + 1);
        return;
    }
    if (state == 4) {
        // Settings are passed in the order 4, 5, 6, 7, 9, 8; only m_applied is recorded, no pass
        // or fail.
        CCredit::setCoinSettings(settingByte(4), settingByte(5), settingByte(6), settingByte(7),
                                 settingByte(9), settingByte(8));
        m_applied = 1;
        m_step.setState(5);
        return;
    }
    finish();
}

void CSceneBootLED::step(const float) {
    switch (m_step.getState()) {
    case 0:
        initLedController();
        m_step.setState(1);
        return;
    case 1: {
        // Without the lamp task nothing can drive the lamps: done, not enabled.
        bool enabled = false;
        const bool done = getLampTask() == nullptr || pollLedState(&enabled);
        // Polling goes on until the controller reports done or BOOT_LIMIT_MS passes; a timeout
        // fails.
        if (!done && m_stepTime < BOOT_LIMIT_MS) {
            return;
        }
        // Passing needs a finished poll reporting enabled with a lamp task present; a missing task
        // counts as done but fails here.
        if (done && enabled && getLampTask() != nullptr) {
            pass();
        } else {
            fail();
        }
        m_step.setState(2);
        return;
    }
    default:
        finish();
        return;
    }
}
