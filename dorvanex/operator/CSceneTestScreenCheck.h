// The operator's picture checks: SCREEN CHECK (CSceneTestScreenCheck) shows the full-screen
// test picture "TestMenu/screen_check.png" with black bands under its title and help line;
// COLOR CHECK (CSceneTestColorCheck) shows seven colour ramps of 32 steps each. Green leaves
// either page. A missing picture leaves black behind the text and one line in the error log.
// Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <array>
#include <cstdint>
#include <memory>

class CTestDisp;
class CSPSprite2D;
class ZqGlTexture;

// What both pages share: the picture is built on the first frame and shown until player 1's
// first button (or the page's end) removes the page.
class CSceneTestPicturePage : public CTMScene {
public:
    uint32_t main1(float timeTick) override;

protected:
    // Builds what the page shows and moves it on to showing.
    virtual void setUp() = 0;
};

class CSceneTestScreenCheck : public CSceneTestPicturePage {
public:
    static constexpr const char16_t* PICTURE = u"TestMenu\\screen_check.png";
    static constexpr uint8_t MASK_ALPHA = 251;

    CSceneTestScreenCheck();
    ~CSceneTestScreenCheck() override;

    uint32_t init() override;
    void quit() override;
    void draw(float timeTick) override;

    bool hasPicture() const { return m_pTexture != nullptr; }

private:
    void setUp() override;

    std::unique_ptr<CTestDisp> m_pDisplay;
    std::unique_ptr<CSPSprite2D> m_pPicture;
    std::array<std::unique_ptr<CSPSprite2D>, 2> m_pMasks;
    ZqGlTexture* m_pTexture = nullptr;
};

class CSceneTestColorCheck : public CSceneTestPicturePage {
public:
    static constexpr int32_t NR_RAMPS = 7;
    static constexpr int32_t NR_STEPS = 32;
    static constexpr int32_t NR_BARS = NR_RAMPS * NR_STEPS;

    CSceneTestColorCheck();
    ~CSceneTestColorCheck() override;

    uint32_t init() override;
    void quit() override;
    void draw(float timeTick) override;

    // The ARGB colour of bar i (ramp i / 32, step i % 32): each factor x step / 32 x 255,
    // truncated.
    static uint32_t barColour(int32_t i);

private:
    void setUp() override;

    std::unique_ptr<std::unique_ptr<CSPSprite2D>[]> m_pBars;
    std::unique_ptr<CTestDisp> m_pDisplay;
};
