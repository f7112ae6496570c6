/*
 * Two operator picture pages share the frame loop in CSceneTestPicturePage::main1. The first frame
 * calls the page's setUp(), which builds its sprites and text and moves to SHOW; in SHOW the first
 * player's BUTTON_1 quits the page and returns RESULT_REMOVE. The screen check loads one texture
 * and draws it from the top-left corner, then nearly opaque black bands, then its text on top. The
 * colour check builds NR_RAMPS x NR_STEPS single-colour bars, one row per ramp, with barColour()
 * choosing each shade. Each quit() frees what that page built and sets m_status to -1.
 */
#include "dorvanex/operator/CSceneTestScreenCheck.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/ErrorLog.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/scene/CSPSprite.h"
#include "zq/zq.h"

namespace {

constexpr int32_t HELP_EXIT = 2;

constexpr TestLineDesc SCREEN_LINES[2] = {
    {"", 480, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, HELP_EXIT},
    {"            SCREEN CHECK", 404, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};

// Position and size of the two black bands.
struct Band {
    float x, y, width, height;
};
// Band 0 covers x 386..636, y 45..90, around the title drawn at y 50.
constexpr Band BANDS[2] = {{386.0f, 45.0f, 250.0f, 45.0f}, {399.0f, 645.0f, 215.0f, 27.0f}};

constexpr int32_t NR_COLOR_LINES = 11;
constexpr int32_t LINE_TRIANGLES = 8;
constexpr TestLineDesc COLOR_LINES[NR_COLOR_LINES] = {
    {"", 480, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, HELP_EXIT},
    {"RED", 80, 143, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"YELLOW", 80, 213, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"GREEN", 80, 283, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"CYAN", 80, 353, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"BLUE", 80, 423, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"MAGENTA", 80, 493, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"WHITE", 80, 563, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"", 180, 610, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"COLORLESS", 180, 640, 24, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
    {"          COLOR CHECK", 413, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};
// Two up-pointing triangles under the first column.
constexpr char16_t TRIANGLES[] = u"\u25B2\u25B2";

// Red, green and blue factors of each ramp.
struct Ramp {
    uint32_t r, g, b;
};
constexpr Ramp RAMPS[CSceneTestColorCheck::NR_RAMPS] = {
    {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
};
// Bar i is placed at x 180 + 24 x (i % 32) and y 120 + 70 x (i / 32). The 32 steps span x
// 180..948, and the seven rows span y 120..610, ending right at the triangle line at y 610.
constexpr float BAR_X = 180.0f;
constexpr float BAR_Y = 120.0f;
constexpr float BAR_WIDTH = 24.0f;
constexpr float BAR_HEIGHT = 70.0f;

enum class PageState : int32_t { SET_UP = 0, SHOW = 1, END = 2 };

} // namespace

// The screen check.

CSceneTestScreenCheck::CSceneTestScreenCheck() = default;

// quit() resets each pointer and nulls the texture after releasing it, so calling it here again
// after the page's own quit() finds nothing left to release.
CSceneTestScreenCheck::~CSceneTestScreenCheck() {
    quit();
}

uint32_t CSceneTestScreenCheck::init() {
    CTMScene::init();
    return 0;
}

void CSceneTestScreenCheck::quit() {
    m_pPicture.reset();
    for (auto& mask : m_pMasks) {
        mask.reset();
    }
    m_pDisplay.reset();
    if (m_pTexture != nullptr) {
        m_pTexture->release();
        m_pTexture = nullptr;
    }
    m_status = -1;
}

void CSceneTestScreenCheck::setUp() {
    // A null texture is not fatal: the page goes on with only the bands and text over the cleared
    // screen.
    m_pTexture = ZqGlTexture::create(PICTURE, PICTURE, 1);
    if (m_pTexture == nullptr) {
        writeErrorLog("SCREEN CHECK: the test picture TestMenu/screen_check.png is missing");
    }
    m_pDisplay = std::make_unique<CTestDisp>(2, SCREEN_LINES);
    m_pDisplay->select(0);
    if (m_pTexture != nullptr) {
        // The picture fills the top 1024 x 768 texels of its power-of-two texture.
        m_pPicture =
            std::make_unique<CSPSprite2D>(m_pTexture, 1024.0f, 768.0f, 0.0f, 0.0f, 1024.0f, 768.0f);
        m_pPicture->setCenter(0.0f, 0.0f);
        m_pPicture->setPosition(0.0f, 0.0f);
    }
    for (size_t i = 0; i < m_pMasks.size(); ++i) {
        m_pMasks[i] = std::make_unique<CSPSprite2D>(BANDS[i].width, BANDS[i].height);
        m_pMasks[i]->setCenter(0.0f, 0.0f);
        m_pMasks[i]->setPosition(BANDS[i].x, BANDS[i].y);
        // MASK_ALPHA of 251 out of 255 makes the bands almost opaque over the picture.
        m_pMasks[i]->setColor(0, 0, 0, MASK_ALPHA);
    }
    m_step.setState(static_cast<int32_t>(PageState::SHOW));
}

uint32_t CSceneTestPicturePage::main1(float) {
    switch (static_cast<PageState>(m_step.getState())) {
    case PageState::SET_UP:
        setUp();
        break;
    case PageState::SHOW:
        // Removal happens in this same frame, so no draw task is added after quit().
        if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
            quit();
            return RESULT_REMOVE;
        }
        break;
    case PageState::END:
    default:
        quit();
        return RESULT_REMOVE;
    }
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

void CSceneTestScreenCheck::draw(float) {
    // The order matters: the picture first, then the bands over it, then the text, so the bands
    // hide the picture around the title.
    clearOperatorScreen();
    if (m_pPicture) {
        m_pPicture->draw();
    }
    for (const auto& mask : m_pMasks) {
        if (mask) {
            mask->draw();
        }
    }
    if (m_pDisplay) {
        m_pDisplay->draw();
    }
}

// The colour check.

CSceneTestColorCheck::CSceneTestColorCheck() = default;

CSceneTestColorCheck::~CSceneTestColorCheck() = default;

uint32_t CSceneTestColorCheck::barColour(const int32_t i) {
    // For example, i = 40 is ramp 1 (yellow, factors 1, 1, 0) at step 8, with share 8 / 32 = 0.25
    // and byte 63.75 truncated to 63, giving 0xFF3F3F00. Step 0 is black, and step 31 reaches only
    // 247, never 255. The modulo keeps the ramp index in range for any non-negative i.
    const Ramp& ramp = RAMPS[(i / NR_STEPS) % NR_RAMPS];
    const float share = static_cast<float>(i % NR_STEPS) / static_cast<float>(NR_STEPS);
    const auto byte = [share](const uint32_t factor) {
        return static_cast<uint32_t>(static_cast<float>(factor) * share * 255.0f);
    };
    return 0xFF000000u | byte(ramp.r) << 16 | byte(ramp.g) << 8 | byte(ramp.b);
}

uint32_t CSceneTestColorCheck::init() {
    CTMScene::init();
    return 0;
}

void CSceneTestColorCheck::quit() {
    m_pBars.reset();
    m_pDisplay.reset();
    m_status = -1;
}

void CSceneTestColorCheck::setUp() {
    m_pDisplay = std::make_unique<CTestDisp>(NR_COLOR_LINES, COLOR_LINES);
    m_pDisplay->select(0);
    m_pDisplay->setWideText(LINE_TRIANGLES, TRIANGLES);
    m_pBars = std::make_unique<std::unique_ptr<CSPSprite2D>[]>(NR_BARS);
    for (int32_t i = 0; i < NR_BARS; ++i) {
        auto& bar = m_pBars[static_cast<size_t>(i)];
        bar = std::make_unique<CSPSprite2D>(BAR_WIDTH, BAR_HEIGHT);
        bar->setCenter(0.0f, 0.0f);
        bar->setPosition(BAR_X + BAR_WIDTH * static_cast<float>(i % NR_STEPS),
                         BAR_Y + BAR_HEIGHT * static_cast<float>(i / NR_STEPS));
        bar->setColor32(barColour(i));
    }
    m_step.setState(static_cast<int32_t>(PageState::SHOW));
}

void CSceneTestColorCheck::draw(float) {
    clearOperatorScreen();
    // The bars exist only after setUp(), so before it and after quit() only the cleared screen and
    // any display are drawn.
    if (m_pBars) {
        for (int32_t i = 0; i < NR_BARS; ++i) {
            m_pBars[static_cast<size_t>(i)]->draw();
        }
    }
    if (m_pDisplay) {
        m_pDisplay->draw();
    }
}
