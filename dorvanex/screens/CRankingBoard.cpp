/*
 * Runs one attract-loop ranking board as a state machine. start builds the intro, page, outro,
 * flip and overlay layers, advances the shared ranking cursor and fills the first page through the
 * subclass's fillPage. update then moves INTRO → INTRO_ENDED → PAGE → FLIP → PAGE → OUTRO, with
 * the second event's rows loaded in the middle of the flip. The overlay layer's draw callback
 * paints the rows and title over the layer art. A coin, or enough credit and a button, sets the
 * leave flag and the chapter getNext reports, which cuts the board short at its next PAGE update.
 */
#include "dorvanex/screens/CRankingBoard.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CharacterRoster.h"
#include "dorvanex/screens/ResultDraw.h"
#include "dorvanex/screens/ResultRows.h"
#include "dorvanex/screens/ScreenParts.h"

#include <cstring>
#include <string>

namespace {

constexpr char16_t CHEER[] = u"SPCommonBackgroundcheerSmall.adpcm.sound";
constexpr char16_t CHEER_SUBURB[] = u"SPCommonBackgroundcheerSuburb.adpcm.sound";
constexpr float CHEER_STOP_MS = 500.0f;
constexpr uint32_t LAYER_PRIORITY = 18;
constexpr uint32_t OVERLAY_PRIORITY = 22;
// Copied with its terminator, so every default row reads the same eight-character name.
constexpr char DEFAULT_NAME[] = "GUEST   ";
// The default rows' character: the neutral flag.
constexpr int32_t DEFAULT_CHARACTER = 10;

// Fills every row with the default name and character, so a board whose table is not filled still
// draws ten complete rows.
void defaultRows(RankingEntry* const rows) {
    for (uint32_t r = 0; r < RANKING_BOARD_ROWS; ++r) {
        rows[r] = RankingEntry{};
        std::memcpy(rows[r].name, DEFAULT_NAME, sizeof(DEFAULT_NAME));
        // DEFAULT_CHARACTER is out of the 0-9 flag range, so flagCell gives these rows the neutral
        // flag.
        rows[r].character = DEFAULT_CHARACTER;
    }
}

} // namespace

CRankingBase::CRankingBase(const uint32_t archive, const uint32_t layoutRow,
                           const uint32_t demoEvent)
    : CScreen(5, {archive}), m_layoutRow(layoutRow), m_demoEvent(demoEvent) {
    // Rows start as defaults before start fills the first page.
    defaultRows(m_rows);
}

CRankingBase::~CRankingBase() {
    // Zero fade: the cheer stops at once if the board is destroyed mid-play.
    stopCheer(0.0f);
}

uint32_t CRankingBase::flagCell(const int32_t character) {
    // The sign is tested before the unsigned cast, so -1 is not turned into a huge index that
    // would pass the range check.
    if (character >= 0 && static_cast<uint32_t>(character) < NR_CHARACTERS) {
        return result_cells::BOARD_FLAG + static_cast<uint32_t>(character);
    }
    return result_cells::BOARD_NEUTRAL_FLAG;
}

bool CRankingBase::start() {
    CDldFile* const layout = screen::findLayout(m_layoutRow);
    // Layer numbers start at 1, so each one is stored at index layer - 1. These four stay hidden
    // until they are played.
    for (const uint32_t layer : {LAYER_INTRO, LAYER_PAGE, LAYER_OUTRO, LAYER_FLIP}) {
        m_pLayers[layer - 1] = screen::addLayer(list(), layout, layer, LAYER_PRIORITY);
        screen::show(m_pLayers[layer - 1], false);
    }
    m_pLayers[LAYER_OVERLAY - 1] =
        screen::addLayer(list(), layout, LAYER_OVERLAY, OVERLAY_PRIORITY);
    if (CDldLayer* const overlay = screen::layerOf(m_pLayers[LAYER_OVERLAY - 1]);
        overlay != nullptr) {
        // The overlay's cells are drawn through drawOverlay, which gets this board back from the
        // user pointer.
        overlay->setUserCallback(&CRankingBase::drawOverlay, this);
    }
    screen::show(m_pLayers[LAYER_OVERLAY - 1], false);
    // One board a demo: the cursor names its two events and the cycle its tables.
    CGameWork& work = CGameWork::getInstance();
    // Advanced before it is read, so each board the demo shows gets the next page and cycle.
    // Example: page 3 gives m_firstEvent 6, so the board shows event 6 and then event 7.
    work.advanceRankingCursor();
    m_firstEvent = static_cast<uint32_t>(work.getRankingPage()) * PAGES_PER_BOARD;
    m_cycle = static_cast<uint32_t>(work.getRankingBoard());
    m_event = m_firstEvent;
    // The first page counts as shown, so only one flip follows it.
    m_pagesShown = 1;
    for (CRankingScore& score : m_scores) {
        // The score widgets need their glyphs from the layout before setScores gives them values.
        score.createFromLayout(layout);
    }
    fillPage(m_rows, m_event);
    setScores();
    CGameFade::startFadeInColor(CGameFade::COLOR_WHITE, FADE_FROM_WHITE_MS);
    screen::playOnce(m_pLayers[LAYER_INTRO - 1], LAYER_INTRO);
    // The INTRO state lasts one update: it only starts the cheer.
    m_state = State::INTRO;
    return true;
}

void CRankingBase::setScores() {
    for (uint32_t r = 0; r < RANKING_BOARD_ROWS; ++r) {
        // The event is set as well as the value, so the score formats and shows its unit the way
        // that event does.
        m_scores[r].setEvent(m_event);
        m_scores[r].setValue(m_rows[r].score, false);
    }
}

void CRankingBase::release() {
    // Scores and layers are given up here, before CScreen::release frees the display list the
    // layer pointers point into.
    stopCheer(0.0f);
    for (CRankingScore& score : m_scores) {
        score.release();
    }
    for (CDldElement*& e : m_pLayers) {
        // The pointers are cleared so nothing reaches the freed list through them.
        e = nullptr;
    }
    CScreen::release();
}

void CRankingBase::stopCheer(const float fade) {
    if (CSoundManager* const sound = CSoundManager::getInstance(); sound != nullptr) {
        sound->stopSe(CHEER, fade);
        sound->stopSe(CHEER_SUBURB, fade);
    }
}

void CRankingBase::showPage() {
    // The overlay loops together with the page, and m_shown lets drawOverlay paint the rows again.
    screen::playLoop(m_pLayers[LAYER_PAGE - 1], LAYER_PAGE);
    screen::playLoop(m_pLayers[LAYER_OVERLAY - 1], LAYER_OVERLAY);
    screen::show(m_pLayers[LAYER_FLIP - 1], false);
    m_shown = true;
    // Restarts the page clock, so each page stays for PAGE_MS from the moment it is shown.
    m_pageTime = 0.0f;
}

void CRankingBase::updateInput() {
    // Input is not read while the intro animation plays or once a leave has been decided. The
    // first choice made stands.
    if (m_state == State::INTRO_ENDED || m_leave) {
        return;
    }
    if (CCredit::getCoinsInserted() > 0) {
        m_leave = true;
        // A coin outranks the start buttons.
        m_next = chapterNumber(ChapterId::TITLE);
    } else if (CCredit::getCreditState(CCredit::MODE_SINGLE) == CCredit::CREDIT_ENOUGH &&
               (isAnyPlayerButtonOn(CInputManager::BUTTON_0) ||
                isAnyPlayerButtonOn(CInputManager::BUTTON_1) ||
                isAnyPlayerButtonOn(CInputManager::BUTTON_2))) {
        m_leave = true;
        playCursorOkSound();
        m_next = chapterNumber(ChapterId::SELECT_MODE);
    }
}

bool CRankingBase::update(const float timeTick) {
    // Input is read before the state step. A leave set during FLIP is acted on only when the flip
    // has returned to PAGE.
    updateInput();
    switch (m_state) {
    case State::INTRO:
        // Picks the cheer variant by the demo's event. On the next update the board waits for the
        // intro to end.
        screen::playSe(m_demoEvent == eventNumber(EventId::SHOOTING) ? CHEER_SUBURB : CHEER);
        m_state = State::INTRO_ENDED;
        break;
    case State::INTRO_ENDED:
        if (screen::isEnded(m_pLayers[LAYER_INTRO - 1])) {
            screen::show(m_pLayers[LAYER_INTRO - 1], false);
            showPage();
            m_state = State::PAGE;
        }
        break;
    case State::PAGE:
        m_pageTime += timeTick;
        if (m_leave) {
            stopCheer(CHEER_STOP_MS);
            m_state = State::OUTRO;
        } else if (m_pageTime >= PAGE_MS) {
            if (m_pagesShown < PAGES_PER_BOARD) {
                // The page keeps playing under the flip, and the rows switch in the middle of the
                // flip, handled after updateList below.
                screen::playOnce(m_pLayers[LAYER_FLIP - 1], LAYER_FLIP);
                ++m_pagesShown;
                m_flipDone = false;
                m_flipUpdates = 0;
                m_flipChangeUpdate = 0;
                m_state = State::FLIP;
            } else {
                stopCheer(CHEER_STOP_MS);
                m_state = State::OUTRO;
            }
        }
        // Runs only on the update that enters OUTRO, whether through a leave or the last page. The
        // rows stop drawing and the outro plays.
        if (m_state == State::OUTRO) {
            m_shown = false;
            screen::show(m_pLayers[LAYER_PAGE - 1], false);
            screen::show(m_pLayers[LAYER_OVERLAY - 1], false);
            screen::playOnce(m_pLayers[LAYER_OUTRO - 1], LAYER_OUTRO);
        }
        break;
    case State::FLIP:
        break;
    case State::OUTRO:
        if (screen::isEnded(m_pLayers[LAYER_OUTRO - 1])) {
            updateList(timeTick);
            // Returns before the shared updateList, so the list is updated exactly once on the
            // final update too.
            return true;
        }
        break;
    }
    updateList(timeTick);
    if (m_state == State::FLIP) {
        // The flip's time after this update decides: the page changes once, in its middle.
        ++m_flipUpdates;
        const CDldLayer* const flip = screen::layerOf(m_pLayers[LAYER_FLIP - 1]);
        // Flip time in ms is the layer timer's frames plus its remainder, divided by its rate.
        // Example: 11 frames plus 0.5 at 60 gives 191.67 ms, which reaches FLIP_CHANGE_MS. With no
        // layer, the change happens on the first update.
        const float flipMs =
            flip != nullptr
                ? 1000.0f *
                      (static_cast<float>(flip->getTimerFrame()) + flip->getTimerRemainder()) /
                      flip->getTimer().rate
                : FLIP_CHANGE_MS;
        // m_flipDone keeps the rows from being refilled on every later update of the same flip.
        if (!m_flipDone && flipMs >= FLIP_CHANGE_MS) {
            m_flipDone = true;
            m_flipChangeUpdate = m_flipUpdates;
            // m_pagesShown was raised when the flip started, so the second page is m_firstEvent +
            // 1.
            m_event = m_firstEvent + static_cast<uint32_t>(m_pagesShown - 1);
            fillPage(m_rows, m_event);
            setScores();
        }
        if (screen::isEnded(m_pLayers[LAYER_FLIP - 1])) {
            showPage();
            m_state = State::PAGE;
        }
    }
    return false;
}

void CRankingBase::drawOverlay(const CDldCellInfo& info, void* const user) {
    // A static callback: the board arrives as the user pointer registered in start.
    CRankingBase* const self = static_cast<CRankingBase*>(user);
    const CDldLayer* const layer = screen::layerOf(self->m_pLayers[LAYER_OVERLAY - 1]);
    // Before the first page shows and after the outro starts, nothing of the overlay is drawn,
    // including its own cells.
    if (layer == nullptr || layer->getFile() == nullptr || !self->m_shown) {
        return;
    }
    const CDldFile& file = *layer->getFile();
    if (info.cell == result_cells::BOARD_ROW_ANCHOR) {
        self->drawRows(info);
    } else if (info.cell == result_cells::BOARD_TITLE_ANCHOR) {
        // The title cell is chosen by the current event. An optional label follows 40 px to the
        // right of that title's width.
        result_draw::cellAt(file, result_cells::BOARD_EVENT_TITLE + self->m_event, info, 0.0f,
                            0.0f);
        if (const int32_t label = self->labelCell(); label >= 0) {
            const float x = static_cast<float>(
                result_draw::cellOf(file, result_cells::BOARD_EVENT_TITLE + self->m_event).width);
            result_draw::cellAt(file, static_cast<uint32_t>(label), info, x + 40.0f, 0.0f);
        }
    } else {
        // Every other overlay cell draws as the layout defines it.
        dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
    }
}

void CRankingBase::drawRows(const CDldCellInfo& info) {
    using namespace result_cells;
    // The layer and its file were checked by drawOverlay, the only caller.
    const CDldFile& file = *screen::layerOf(m_pLayers[LAYER_OVERLAY - 1])->getFile();
    const float glyphW = static_cast<float>(result_draw::cellOf(file, BOARD_GLYPH_SIZE).width);
    const auto text = [&](const std::string& t, const float x, const float y) {
        float at = x;
        for (const char c : t) {
            if (const int32_t g = result_draw::glyphOf(c); g >= 0) {
                result_draw::rectAt(file,
                                    result_draw::glyphRect(file, static_cast<uint32_t>(g),
                                                           BOARD_GLYPH_SIZE, BOARD_GLYPH_ORIGIN),
                                    info, at, y);
            }
            // The pen advances for every character, so one with no glyph leaves a gap of one glyph
            // width.
            at += glyphW;
        }
    };
    for (uint32_t r = 0; r < RANKING_BOARD_ROWS; ++r) {
        const RankingEntry& row = m_rows[r];
        const float y = static_cast<float>(r) * BOARD_ROW_STEP;
        // Places are counted from 1: row index 9 prints "10".
        text(std::to_string(r + 1), BOARD_PLACE_X, y);
        result_draw::cellAt(file, flagCell(row.character), info, BOARD_FLAG_X, y);
        char name[RANKING_NAME_KEPT] = {};
        // At most RANKING_NAME_KEPT - 1 characters are copied into a zeroed buffer, so the name is
        // always terminated for text.
        std::memcpy(name, row.name, RANKING_NAME_KEPT - 1);
        text(name, BOARD_NAME_X, y);
        // The score at its place in the row, in the overlay's own draw order.
        const HudPlace place = getHudPlace(*info.matrix);
        CRankingScore& score = m_scores[r];
        score.setPosition(place.x + BOARD_SCORE_X, place.y + y);
        // The score draws at the overlay's current priority, so it comes out in the same order as
        // the overlay cells around it.
        score.setPriority(dldGetCurrentPriority());
        score.draw();
    }
}

CNetRanking::CNetRanking(const uint32_t demoEvent)
    : CRankingBase(result_archive::NET_RANKING, result_row::NET_RANKING_LAYOUT, demoEvent) {}

void CNetRanking::fillPage(RankingEntry* const rows, const uint32_t event) {
    // The table is read by the board's cycle as well as the event.
    getNetRankingTable(getCycle(), rows, event);
}

int32_t CNetRanking::labelCell() const {
    // All-time tables, then monthly, then weekly; the sheet has them in another order.
    constexpr uint32_t LABEL_OF_CYCLE[] = {0, 2, 1};
    // The cycle is reduced mod 3. Example: cycle 4 gives index 1, which maps to BOARD_LABEL + 2.
    return static_cast<int32_t>(result_cells::BOARD_LABEL + LABEL_OF_CYCLE[getCycle() % 3]);
}

CShopRanking::CShopRanking(const uint32_t demoEvent)
    : CRankingBase(result_archive::SHOP_RANKING, result_row::SHOP_RANKING_LAYOUT, demoEvent) {}

void CShopRanking::fillPage(RankingEntry* const rows, const uint32_t event) {
    // Always table 0 whatever the cycle, and no label, since the base labelCell returns -1.
    getLocalRankingTable(0, rows, event);
}
