/*
 * Keeps the cabinet's coin and credit accounting in one object, made on first use, and draws its
 * credit line. Each update reads slot 0's coin stock and the service button and adds them to the
 * pending coins. It turns whole blocks of the coin-table row into credits, books real coins, and
 * reformats the two texts when m_refresh is set. The static calls let screens test and take
 * prices. Any change that should show sets m_refresh to -1, so the next update reformats the
 * texts. Upper-layer state arrives only through the GameQueries pointers, with defaults while they
 * are unset. draw needs the texture made by createDisplay.
 */
#include "dorvanex/core/cabinet/CCredit.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/opdata/ErrorLog.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "zq/zq.h"

#include <algorithm>
#include <cstdio>
#include <string>

std::unique_ptr<CCredit> CCredit::m_pInstance;

namespace {

// Row n of the operator setting is entry n-1, a {coins, credits} pair: that many coins buy that
// many credits.
constexpr CCredit::CoinPair COIN_TABLE[CCredit::NR_COIN_ROWS] = {
    {1, 1}, {1, 2}, {1, 3}, {1, 4},  {1, 5},  {1, 6},  {1, 7},  {2, 1},  {2, 3},  {2, 5},  {3, 1},
    {3, 2}, {3, 4}, {4, 1}, {4, 3},  {4, 5},  {5, 1},  {5, 2},  {6, 1},  {6, 5},  {7, 1},  {7, 2},
    {8, 1}, {8, 3}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1},
};

constexpr char16_t CREDIT_TEXTURE[] = u"TestMenu\\spuicom_credit.png";
constexpr char16_t ADD_COIN_SOUND[] = u"SPCommonAddCoin.adpcm.sound";

// The credit line on a 1024 x 768 screen: every part's top at y 740, 26 texels high.
constexpr float LINE_Y = 740.0f;
constexpr uint32_t LINE_HEIGHT = 26;
// Widths and rows here are texels in the credit texture; the X values are screen positions. A
// centred part's left edge is its centre minus half its width.
constexpr uint32_t LABEL_WIDTH = 124;
constexpr uint32_t LABEL_ROW = 104;
constexpr float LABEL_CENTRE_X = 256.0f;
constexpr uint32_t CAPTION_WIDTH = 94;
constexpr float CREDITS_CAPTION_X = 458.0f;
constexpr float COINS_CAPTION_X = 708.0f;
constexpr uint32_t FREE_PLAY_ROW = 78;
constexpr float FREE_PLAY_CENTRE_X = 512.0f;
constexpr float CREDITS_TEXT_X = 552.0f;
constexpr float COINS_TEXT_X = 802.0f;
// The digit strip: glyphs side by side on one row of the texture, '0'..'9' then the marks.
constexpr uint32_t GLYPH_ROW = 182;
// Widths in strip order. Entries 10, 12 and 14 are zero, so drawCell draws nothing for them. The
// apostrophe (entry 11) starts at u 156, the sum of the widths before it.
constexpr uint32_t GLYPH_WIDTHS[15] = {17, 14, 16, 15, 16, 16, 16, 15, 15, 16, 0, 14, 0, 17, 0};
constexpr uint32_t GLYPH_APOSTROPHE = 11;

// The offline word's value while no play state answers: network ranking off.
constexpr int32_t OFFLINE_WORD_OFF = 2;

// Filled by setGameQueries. A member left null makes the wrapper below return its default instead
// of calling it.
CCredit::GameQueries g_queries;

int32_t offlineWord() {
    return g_queries.offlineWord != nullptr ? g_queries.offlineWord() : OFFLINE_WORD_OFF;
}

bool inOperatorMenu() {
    return g_queries.inOperatorMenu != nullptr && g_queries.inOperatorMenu();
}

// getInstance makes the object on first use, so the static calls never dereference null.
CCredit& self() {
    return *CCredit::getInstance();
}

// Takes coins off slot 0's stock, in the portions the board takes at most.
void takeStock(uint32_t coins) {
    // For example, 45 coins go out as 20, 20 and 5. The first refused consume stops the loop and
    // leaves the rest on the board.
    while (coins > 0) {
        const uint32_t portion = std::min(coins, CCredit::CONSUME_PORTION);
        if (!ZqMarlox4::consumeCoinStock(0, portion)) {
            return;
        }
        coins -= portion;
    }
}

// Maps a digit to strip entries 0..9 and the apostrophe to 11. Anything else gives -1, which
// drawText skips.
int32_t glyphOf(const char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return c == '\'' ? static_cast<int32_t>(GLYPH_APOSTROPHE) : -1;
}

} // namespace

void CCredit::setGameQueries(const GameQueries& queries) {
    g_queries = queries;
}

CCredit* CCredit::getInstance() {
    if (!m_pInstance) {
        m_pInstance = std::make_unique<CCredit>();
    }
    return m_pInstance.get();
}

// The texture is released before the object goes. releaseDisplay nulls the pointer, so the
// destructor's second release does nothing.
void CCredit::deleteInstance() {
    if (m_pInstance) {
        m_pInstance->releaseDisplay();
    }
    m_pInstance.reset();
}

// The status starts from the current offline word, so the first label drawn is right before any
// update runs.
CCredit::CCredit() : m_shownStatus(offlineWord()) {}

CCredit::~CCredit() {
    releaseDisplay();
}

CCredit::CoinPair CCredit::getCoinTableEntry(const uint32_t row) {
    // Row is 1-based: 0 or anything above 32 gives {1, 1}.
    return row >= 1 && row <= NR_COIN_ROWS ? COIN_TABLE[row - 1] : CoinPair{1, 1};
}

int32_t CCredit::playPrice(const int32_t battle) const {
    if (m_freePlay != 0) {
        return 0;
    }
    // Free play costs nothing; battle doubles the price, so a price of 3 becomes 6.
    return battle != 0 ? 2 * m_playPrice : m_playPrice;
}

int32_t CCredit::continuePrice(const int32_t battle) const {
    if (m_freePlay != 0) {
        return 0;
    }
    return battle != 0 ? 2 * m_continuePrice : m_continuePrice;
}

int32_t CCredit::getCreditState(const int32_t battle) {
    const CCredit& c = self();
    // Pending coins short of a full block count as a partial credit for a play. For example, with
    // row {2, 1}, one coin gives CREDIT_PART. The continue state below ignores pending coins.
    if (c.m_freePlay != 0 || c.m_credits >= c.playPrice(battle)) {
        return CREDIT_ENOUGH;
    }
    return c.m_credits > 0 || c.m_pendingCoins > 0 ? CREDIT_PART : CREDIT_NONE;
}

int32_t CCredit::getContinueState(const int32_t battle) {
    const CCredit& c = self();
    if (c.m_freePlay != 0 || c.m_credits >= c.continuePrice(battle)) {
        return CREDIT_ENOUGH;
    }
    return c.m_credits > 0 ? CREDIT_PART : CREDIT_NONE;
}

void CCredit::consumePlay(const int32_t battle) {
    CCredit& c = self();
    if (c.m_freePlay == 0) {
        // Free play takes nothing. Otherwise the refresh flag makes the next update reformat the
        // credit text.
        c.m_credits -= c.playPrice(battle);
        c.m_refresh = -1;
    }
}

void CCredit::consumeContinue(const int32_t battle) {
    CCredit& c = self();
    if (c.m_freePlay == 0) {
        c.m_credits -= c.continuePrice(battle);
        c.m_refresh = -1;
    }
}

int32_t CCredit::getCoinsNeeded(const int32_t battle) {
    const CCredit& c = self();
    // Worked case: row {2, 3}, battle with price 1, so 2 credits; 0 credits and 1 pending coin.
    // Missing is 2, and (2*2+3-1)/3 gives 2 coins. That is already a whole block of 2, so the
    // result is 2-1 = 1 coin.
    const int64_t missing = static_cast<int64_t>(c.playPrice(battle)) - c.m_credits;
    if (missing < 1) {
        return 0;
    }
    const int64_t perBlock = std::max<int64_t>(c.m_coinsPerBlock, 1);
    const int64_t creditsPerBlock = std::max<int64_t>(c.m_creditsPerBlock, 1);
    // Rounds the credit shortfall up to coins, then up to whole blocks, because coins only turn
    // into credits a block at a time.
    int64_t coins = (missing * perBlock + creditsPerBlock - 1) / creditsPerBlock;
    coins = (coins + perBlock - 1) / perBlock * perBlock;
    const int64_t needed = coins - c.m_pendingCoins;
    return needed > 0 ? static_cast<int32_t>(needed) : 0;
}

int32_t CCredit::getCoinsInserted() {
    CCredit& c = self();
    // update clears m_coinsThisFrame at its start, so the count covers only the coins seen by the
    // latest update.
    c.m_coinsRead = 1;
    return c.m_coinsThisFrame;
}

bool CCredit::isFreePlay() {
    return self().m_freePlay != 0;
}

void CCredit::setDisplay(const bool shown) {
    CCredit& c = self();
    c.m_displayShown = shown ? 1 : 0;
    c.m_refresh = -1;
}

void CCredit::setCoinAccept(const bool on) {
    CCredit& c = self();
    // Credits and bookkeeping come from the first coin slot only; the second slot stays locked
    // out (blocker closed, counter off), so its mechanism hands a coin back instead of taking
    // money it would never credit.
    if (on) {
        ZqMarlox4::setCoinCounterEnable(true, false);
        const bool closed = c.m_freePlay != 0;
        // In free play slot 0's blocker closes too, so coins are refused while play costs nothing.
        ZqMarlox4::setCoinBlockersStart(closed, true);
    } else {
        ZqMarlox4::setCoinBlockersStart(true, true);
        ZqMarlox4::setCoinCounterEnable(false, false);
    }
    c.m_coinAccept = on ? 1 : 0;
}

void CCredit::resetCoins() {
    CCredit& c = self();
    // Drains the board's stock without counting or booking it, so those coins never become
    // credits.
    takeStock(ZqMarlox4::getCoinStock(0));
    c.m_pendingCoins = 0;
    c.m_coinsThisFrame = 0;
    c.m_coinsRead = 0;
    c.m_credits = 0;
    c.m_refresh = -1;
}

void CCredit::getCoinSettings(uint8_t* const row, uint8_t* const playPrice,
                              uint8_t* const continuePrice, uint8_t* const coinFourth,
                              uint8_t* const coinFifth, uint8_t* const freePlay) {
    CCredit& c = self();
    // Also brings the derived block sizes up to date from the stored row before reporting.
    const CoinPair pair = getCoinTableEntry(c.m_row);
    c.m_coinsPerBlock = pair.coins;
    c.m_creditsPerBlock = pair.credits;
    *row = c.m_row;
    *playPrice = c.m_playPrice;
    *continuePrice = c.m_continuePrice;
    *coinFourth = c.m_coinFourth;
    *coinFifth = c.m_coinFifth;
    *freePlay = c.m_freePlay;
}

void CCredit::setCoinSettings(const uint8_t row, const uint8_t playPrice,
                              const uint8_t continuePrice, const uint8_t coinFourth,
                              const uint8_t coinFifth, const uint8_t freePlay) {
    CCredit& c = self();
    // A row outside the table would read past it: keep the row in force.
    if (row >= 1 && row <= NR_COIN_ROWS) {
        c.m_row = row;
    } else {
        writeErrorLog("Coin table row " + std::to_string(row) + " is outside 1..32; row " +
                      std::to_string(c.m_row) + " stays.");
    }
    c.m_playPrice = playPrice;
    c.m_continuePrice = continuePrice;
    c.m_coinFourth = coinFourth;
    c.m_coinFifth = coinFifth;
    c.m_freePlay = freePlay;
    // Block sizes come from m_row, whether it was just set or kept.
    const CoinPair pair = getCoinTableEntry(c.m_row);
    c.m_coinsPerBlock = pair.coins;
    c.m_creditsPerBlock = pair.credits;
    c.m_refresh = -1;
}

int32_t CCredit::getCredits() {
    return self().m_credits;
}

int32_t CCredit::getPendingCoins() {
    return self().m_pendingCoins;
}

const char* CCredit::getCreditText() {
    return self().m_creditText;
}

const char* CCredit::getCoinText() {
    return self().m_coinText;
}

bool CCredit::isDisplayShown() {
    return self().m_displayShown == 1;
}

int32_t CCredit::getShownStatus() {
    return self().m_shownStatus;
}

void CCredit::convert() {
    // Moves whole blocks from pending coins to credits. For example, 5 pending coins at row {2, 3}
    // make 2 blocks: 1 coin stays pending and credits rise by 6. A zero block size is treated as
    // 1.
    const int32_t perBlock = std::max<int32_t>(m_coinsPerBlock, 1);
    const int32_t blocks = m_pendingCoins / perBlock;
    m_pendingCoins %= perBlock;
    m_credits += m_creditsPerBlock * blocks;
}

void CCredit::refreshTexts() {
    // Credits show clamped to 0..99, so they fit the 8-byte buffer. The coin text is
    // pending'block, e.g. "1'2"; in free play it is "n'0".
    std::snprintf(m_creditText, TEXT_SIZE, "%d", std::clamp(m_credits, 0, SHOWN_CREDITS_MAX));
    std::snprintf(m_coinText, TEXT_SIZE, "%d'%d", m_pendingCoins,
                  m_freePlay != 0 ? 0 : static_cast<int32_t>(m_coinsPerBlock));
}

void CCredit::update() {
    const int32_t status = offlineWord();
    if (status != m_shownStatus) {
        m_shownStatus = status;
    }
    // The frame count resets first, so getCoinsInserted reports only this update's coins.
    m_coinsThisFrame = 0;
    m_coinsRead = 0;
    const int32_t stock = static_cast<int32_t>(ZqMarlox4::getCoinStock(0));
    if (m_coinAccept == 1) {
        if (isPlayerButtonOn(0, CInputManager::BUTTON_SERVICE)) {
            // A service coin: counted and converted, never booked.
            m_coinsThisFrame += 1;
            // A service coin adds one pending coin and converts it like a real one.
            m_pendingCoins += 1;
            convert();
            playSeInGroup(ADD_COIN_SOUND, CSoundManager::GROUP_COMMON, 0);
            m_refresh = -1;
        }
        if (stock > 0) {
            // The stock is taken off the board before it is counted, so the same coins are not
            // seen again next frame.
            takeStock(static_cast<uint32_t>(stock));
            m_coinsThisFrame = stock;
            m_pendingCoins += stock;
            convert();
            playSeInGroup(ADD_COIN_SOUND, CSoundManager::GROUP_COMMON, 0);
            const CGameSettings* const settings = CGameSettings::getInstance();
            const bool booking =
                settings != nullptr && settings->getValue(GameSetting::BOOKKEEPING) != 0;
            // Coins are booked only with the bookkeeping setting on and outside the operator menu.
            if (booking && !inOperatorMenu()) {
                // Saved at once: the coins are the operator's money, and a power cut during
                // the play they bought must not lose them.
                bookkeepingAddCoin(stock);
                bookkeepingSave();
            }
            m_refresh = -1;
        }
    }
    // The texts are reformatted only after something has changed.
    if (m_refresh != 0) {
        m_refresh = 0;
        refreshTexts();
    }
}

uint32_t CCredit::main1(float) {
    update();
    // Each frame runs the credit work and then registers the draw at DRAW_PRIORITY.
    addDrawTask(DRAW_PRIORITY, 0.0f);
    return 0;
}

bool CCredit::createDisplay() {
    // Making the texture again is skipped once it exists, so repeated calls are harmless.
    if (m_pTexture == nullptr) {
        m_pTexture = ZqGlTexture::create(CREDIT_TEXTURE, CREDIT_TEXTURE, 1);
    }
    return m_pTexture != nullptr;
}

void CCredit::releaseDisplay() {
    if (m_pTexture != nullptr) {
        m_pTexture->release();
        m_pTexture = nullptr;
    }
}

// One texture cell of the line's height, its left edge at x.
void CCredit::drawCell(const uint32_t u, const uint32_t v, const uint32_t width,
                       const float x) const {
    if (width == 0) {
        return;
    }
    // Texel coordinates become texture coordinates through the reciprocals. The quad runs
    // top-left, top-right, bottom-left, bottom-right, in opaque white, at the line's fixed y.
    const float iw = m_pTexture->getWidthReciprocal();
    const float ih = m_pTexture->getHeightReciprocal();
    const float u0 = static_cast<float>(u) * iw;
    const float u1 = static_cast<float>(u + width) * iw;
    const float v0 = static_cast<float>(v) * ih;
    const float v1 = static_cast<float>(v + LINE_HEIGHT) * ih;
    const float x1 = x + static_cast<float>(width);
    const float y1 = LINE_Y + static_cast<float>(LINE_HEIGHT);
    const GameVertex quad[4] = {
        {x, LINE_Y, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v0},
        {x1, LINE_Y, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v0},
        {x, y1, 0.0f, 1.0f, 0xFFFFFFFFu, u0, v1},
        {x1, y1, 0.0f, 1.0f, 0xFFFFFFFFu, u1, v1},
    };
    drawSpriteQuad(quad);
}

void CCredit::drawText(const char* const text, float x) const {
    for (const char* p = text; *p != 0; ++p) {
        const int32_t glyph = glyphOf(*p);
        if (glyph < 0) {
            continue;
        }
        uint32_t u = 0;
        // A glyph's u is the sum of the widths before it: '3' starts at 17+14+16 = 47 and is 15
        // wide. Each glyph moves x on by its width.
        for (int32_t g = 0; g < glyph; ++g) {
            u += GLYPH_WIDTHS[g];
        }
        drawCell(u, GLYPH_ROW, GLYPH_WIDTHS[glyph], x);
        x += static_cast<float>(GLYPH_WIDTHS[glyph]);
    }
}

void CCredit::draw(float) {
    ZqGlShader* const shader = ZqGlShader::getDefaultShader();
    // Nothing is drawn while the line is hidden, before createDisplay, or without a default
    // shader. Otherwise the line is drawn once per shader pass.
    if (m_displayShown != 1 || m_pTexture == nullptr || shader == nullptr) {
        return;
    }
    setSpriteRenderState(VERTEX_KIND_SCREEN, 0, false, m_pTexture);
    const unsigned int passes = shader->beginTechnique();
    for (unsigned int pass = 0; pass < passes; ++pass) {
        if (shader->beginPass(pass)) {
            drawLine();
            shader->endPass();
        }
    }
    shader->endTechnique();
}

void CCredit::drawLine() const {
    // Three labels lie above the digit strip; another status shows the last of them.
    const uint32_t labelRow =
        LABEL_ROW + LINE_HEIGHT * static_cast<uint32_t>(std::clamp(m_shownStatus, 0, 2));
    // The label is centred on x 256, so its left edge is at 194.
    drawCell(0, labelRow, LABEL_WIDTH, LABEL_CENTRE_X - LABEL_WIDTH / 2.0f);
    if (m_freePlay == 0) {
        drawText(m_creditText, CREDITS_TEXT_X);
        drawText(m_coinText, COINS_TEXT_X);
        // The credits and coins captions are the texture's rows 0 and 26.
        drawCell(0, 0, CAPTION_WIDTH, CREDITS_CAPTION_X);
        drawCell(0, LINE_HEIGHT, CAPTION_WIDTH, COINS_CAPTION_X);
    } else {
        // Free play hides the counts and shows one label centred on x 512, with its left edge at
        // 450.
        drawCell(0, FREE_PLAY_ROW, LABEL_WIDTH, FREE_PLAY_CENTRE_X - LABEL_WIDTH / 2.0f);
    }
}
