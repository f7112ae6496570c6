// CSceneTestRomCheck: the operator's ROM CHECK page. Runs the ROM check (RomCheck.h) one step a
// frame and shows a bar with the percentage, the elapsed time and the verdict: OK only once
// the check has matched every listed file, BAD when a file fails, ABORTED when green is
// pressed while it runs. Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <array>
#include <cstdint>
#include <memory>

class CTestDisp;
class CSPSprite2D;

class CSceneTestRomCheck : public CTextPage {
public:
    enum VERDICT : int32_t {
        VERDICT_NONE = 0,
        VERDICT_RUNNING = 3,
        VERDICT_OK = 4,
        VERDICT_BAD = 5,
        VERDICT_ABORTED = 6,
    };
    static constexpr float TICK_SECONDS = 0.3f;
    static constexpr float BAR_WIDTH = 500.0f;

    CSceneTestRomCheck();
    ~CSceneTestRomCheck() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

    int32_t getVerdict() const { return m_verdict; }
    float getProgress() const { return m_progress; }
    // The drawn width of the bar shown (running or result).
    float getBarWidth() const { return m_barWidth; }

private:
    // The progress bars.
    void drawOver() const override;
    void setUp();
    void check(float seconds);
    void result();
    void updateBar(bool running, float progress);
    void showVerdict();
    void showElapsed();
    void release();

    std::array<std::unique_ptr<CSPSprite2D>, 4> m_pBars;
    float m_progress = 0.0f;
    float m_tickTimer = 0.0f;
    int64_t m_startTime = 0;
    int64_t m_endTime = 0;
    bool m_finished = false;
    int32_t m_verdict = VERDICT_NONE;
    float m_barWidth = 0.0f;
};
