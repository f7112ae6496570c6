// CChapterBoot: chapter 41, run once at power-on between start-up (0) and the self-check
// (42). On a plain text screen it checks the I/O board, loads the operator settings (or,
// while TEST is held, re-initialises every backup store), applies the coin settings and the
// volumes, and boots the LED controller, showing "OK" or "BAD" for the two devices; faults
// are posted as operator errors for the self-check to show. The device results outlive the
// chapter. Main thread only.
#pragma once

#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CStep.h"

#include <cstdint>
#include <memory>

class CSceneBoot;
class CTestDisp;

class CChapterBoot : public CSequence {
public:
    enum class Step : int32_t {
        SCREEN = 0,
        IO = 1,
        BACKUP = 2,
        COIN = 3,
        VOLUMES = 4,
        LAMP = 5,
        WAIT = 6,
        RELEASE = 7,
    };
    // Frames TEST stays held after the re-initialisation before the release request shows.
    static constexpr int32_t RELEASE_HOLD_FRAMES = 180;
    // How long the finished screen stays, seconds.
    static constexpr float WAIT_SECONDS = 1.0f;

    CChapterBoot();
    ~CChapterBoot() override;

    bool create() override { return true; }
    bool load() override { return true; }
    bool start() override { return true; }
    bool update(float timeTick) override;
    void render(float timeTick) override;

    Step getBootStep() const { return static_cast<Step>(m_step.getState()); }

    // The devices' results (0 none, 1 OK, 2 BAD), kept for the life of the program; the root
    // clears them when the game starts.
    static int32_t getIoResult();
    static int32_t getLampResult();
    static void resetResults();

private:
    enum class Device { IO, COIN, LAMP };
    // -1 failed, 0 running, 1 passed.
    int32_t runDevice(Device device);
    int32_t runBackup();
    void show(Device device, int32_t value);
    void animateDots();
    void next(Step step) { m_step.setState(static_cast<int32_t>(step)); }

    std::unique_ptr<CSceneBoot> m_pScene;
    float m_timer = 0.0f;
    std::unique_ptr<CTestDisp> m_pScreen;
    std::unique_ptr<CTestDisp> m_pBackupScreen;
    int32_t m_holdCounter = 0;
    int32_t m_dotsPhase = 0;
    int32_t m_resultsShown = 0;
    CStep m_step;
    bool m_finished = false;
};
