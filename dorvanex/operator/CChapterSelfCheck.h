// CChapterSelfCheck: chapter 42, after the boot and wherever a fault needs the operator. It
// shows the pending operator error, or with none pending checks the clock, the local ranking,
// the bookkeeping and the settings' reset flag in this order and shows the first failure. An
// error screen waits for the operator's answer (SERVICE to play, TEST for the operator menu or
// to repair a damaged store) or, for faults that need a technician, stays for good. With
// nothing to show it hands over to the game (chapter 2). Main thread only.
#pragma once

#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CStep.h"
#include "dorvanex/operator/OperatorErrorTable.h"

#include <cstdint>
#include <memory>

class CErrorFrame;

class CChapterSelfCheck : public CSequence {
public:
    enum class Step : int32_t { PENDING = 0, CHECKS = 1, ANSWER = 2, HALT = 3, LEAVE = 4 };
    // Where the chapter goes: the game, the operator menu, another self-check.
    enum class Next : int32_t { NONE = -1, GAME = 2, MENU = 1, SELF_CHECK = 3 };

    CChapterSelfCheck();
    ~CChapterSelfCheck() override;

    bool create() override { return true; }
    bool load() override { return true; }
    bool start() override { return true; }
    bool update(float timeTick) override;
    void render(float timeTick) override;

    Step getCheckStep() const { return static_cast<Step>(m_step.getState()); }
    int32_t getErrorIndex() const { return m_errorIndex; }
    const CErrorFrame* getFrame() const { return m_pFrame.get(); }

    // 0 until a self-check has been left without TEST, then -1; the root clears it when the
    // game starts.
    static int32_t getFirstPass();
    static void resetFirstPass();

private:
    void takePendingError();
    // The row of the first check that fails; -1 when all pass.
    static int32_t runChecks();
    void answer();
    void go(Step step) { m_step.setState(static_cast<int32_t>(step)); }
    void leave(Next next, bool testChosen);

    std::unique_ptr<CErrorFrame> m_pFrame;
    int32_t m_errorIndex = -1;
    ErrorRecord m_record{};
    int32_t m_errorShown = 0;
    int32_t m_testChosen = 0;
    CStep m_step;
    bool m_finished = false;
    Next m_next = Next::NONE;
};
