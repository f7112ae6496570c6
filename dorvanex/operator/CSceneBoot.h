// The boot chapter's device scenes, each a CTMScene run as a child of the chapter until its
// status leaves 0: CSceneBootIO (the I/O board answers a command), CSceneBootBMS (the coin
// settings written) and CSceneBootLED (the LED controller boots). Each gives a check result
// (0 none yet, 1 OK, 2 BAD) and whether the check failed. Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

class CSceneBoot : public CTMScene {
public:
    enum RESULT : int32_t { RESULT_NONE = 0, RESULT_OK = 1, RESULT_BAD = 2 };

    // Status 0, result -1, step 0, check result 0, not failed.
    uint32_t init() override;
    void quit() override;
    // One step; once the status is no longer 0 the scene removes itself.
    uint32_t main1(float timeTick) override;
    void draw(float) override {}

    int32_t getCheckResult() const { return m_checkResult; }
    bool isCheckFailed() const { return m_failed != 0; }

protected:
    virtual void step(float timeTick) = 0;
    void finish() { m_status = -1; }
    void pass() { m_checkResult = RESULT_OK; }
    void fail() {
        m_checkResult = RESULT_BAD;
        m_failed = -1;
    }
    // Milliseconds since the scene's current step began.
    float m_stepTime = 0.0f;

private:
    int32_t m_checkResult = RESULT_NONE;
    int32_t m_failed = 0;
};

class CSceneBootIO : public CSceneBoot {
public:
    // A board that has not settled (ready, failed or timed out) this long after the command
    // counts as failed: a board thread left stopped would otherwise hold the boot for ever.
    static constexpr float SETTLE_LIMIT_MS = 6000.0f;

protected:
    void step(float timeTick) override;
};

class CSceneBootBMS : public CSceneBoot {
public:
    bool isApplied() const { return m_applied != 0; }

protected:
    void step(float timeTick) override;

private:
    int32_t m_applied = 0;
};

class CSceneBootLED : public CSceneBoot {
public:
    // A controller still booting this long after the start counts as not enabled.
    static constexpr float BOOT_LIMIT_MS = 10000.0f;

protected:
    void step(float timeTick) override;
};
