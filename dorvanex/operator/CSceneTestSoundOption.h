// CSceneTestSoundOption: the operator's SOUND OPTIONS page. Speaker checks (a scale whose
// notes alternate left and right, 0.7 s each with 0.1 s of silence; a loud in-phase and a soft
// out-of-phase sample alternating every 2.5 s) and the levels of the music (setting 0, 0 to
// 30), the effects (setting 1, 0 to 30) and the attract mode (setting 3, 0 to 10, written at
// once). The music sample starts 1.0 s after the last change on its line; the effect sample
// loops while the cursor is on its line. Leaving puts both levels back from the settings.
// An option page (COptionPage).
// CSceneTestSoundTest: a page no menu opens; it waits and draws nothing.
// Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <array>
#include <cstdint>
#include <memory>

class CTestDisp;
class CSPSprite2D;

class CSceneTestSoundOption : public COptionPage {
public:
    enum CURSOR : int32_t {
        CURSOR_SCALE = 0,
        CURSOR_PHASE = 1,
        CURSOR_BGM = 2,
        CURSOR_SE = 3,
        CURSOR_ATTRACT = 4,
        CURSOR_FACTORY = 5,
        CURSOR_SAVE = 6,
        CURSOR_EXIT = 7,
    };
    static constexpr uint32_t TEST_GROUP = 1;
    static constexpr int32_t NR_NOTES = 8;
    static constexpr float NOTE_SECONDS = 0.8f;
    static constexpr float PHASE_SECONDS = 2.5f;
    static constexpr float SILENCE_SECONDS = 0.1f;
    static constexpr float BGM_DELAY_SECONDS = 1.0f;
    static constexpr float SE_FADE_MS = 200.0f;
    static constexpr float BAR_LENGTH = 350.0f;
    static constexpr const char16_t* SE_SAMPLE = u"SPPravelLogo.adpcm";
    static constexpr const char16_t* BGM_SAMPLE = u"SPCommonThemeBGM.adpcm.sound";

    CSceneTestSoundOption();
    ~CSceneTestSoundOption() override;

    uint32_t init() override;
    void quit() override;

    int32_t getAttract() const { return m_attract; }
    // The drawn width of the music level's bar.
    float getBgmBarWidth() const;

private:
    void setUp() override;
    void edit(float seconds) override;
    void save() override;
    void discard() override;
    void drawOver() const override;
    void enter(bool entering);
    void change(int32_t step);
    void execute();
    void restoreEntry();
    void refresh();
    void speakerTest(float seconds);
    void bgmSample(float seconds, bool changed);
    void applyAttract() const;
    void setAttract(int32_t value);
    void tearDown();

    int32_t m_entryBgm = 0;
    int32_t m_entrySe = 0;
    int32_t m_entryAttract = 0;
    int32_t m_attract = 0;
    std::array<std::unique_ptr<CSPSprite2D>, 6> m_pBars;
    int32_t m_testPhase = 0;
    int32_t m_testIndex = -1;
    float m_testTimer = 0.0f;
    bool m_bgmPending = false;
    float m_bgmDelay = 0.0f;
    bool m_soundsLoaded = false;
};

class CSceneTestSoundTest : public CTMScene {
public:
    uint32_t init() override;
    uint32_t main1(float timeTick) override;
    void draw(float) override {}
};
