// CSceneTestAllFactorySetting: the operator's ALL FACTORY SETTINGS page. After two YES answers
// every setting marked for the factory reset takes its default (CGameSettings::resetFactory:
// coins and volumes applied, the file saved) and the play state takes the difficulty and
// tickets; bookkeeping, ranking data and the clock stay, and the page says so. A NO shows
// "NO MODIFICATION" for two seconds and writes nothing. Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <cstdint>
#include <memory>
#include <string>

class CTestDisp;

class CSceneTestAllFactorySetting : public CTextPage {
public:
    // FIRST and SECOND wait for an answer; SAVING shows "NOW SAVING" for two seconds, CHECK
    // waits for green, NOT_CHANGED shows "NO MODIFICATION" for two seconds.
    enum PHASE : int32_t { FIRST = 0, SECOND = 1, SAVING = 2, CHECK = 3, NOT_CHANGED = 4 };
    static constexpr float PHASE_SECONDS = 2.0f;

    CSceneTestAllFactorySetting();
    ~CSceneTestAllFactorySetting() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

    CSceneTestAllFactorySetting& setPhase(int32_t phase);
    int32_t getPhase() const { return m_phase; }
    int32_t getCursor() const { return m_cursor; }

private:
    void setUp();
    void ask(int32_t yesLine, int32_t noLine);
    void answerFirst();
    void answerSecond();
    void showText(int32_t line, const char* text);
    void run(float seconds);

    int32_t m_cursor = 0;
    float m_timer = 0.0f;
    int32_t m_phase = FIRST;
    int32_t m_statusToShow = -1;
    // The narrow texts and arguments of the statics' rows (lines 8 to 16).
    std::string m_rowTexts[9];
    std::string m_rowArguments[9];
};
