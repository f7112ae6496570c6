// The sprint races' time displays and result rows.
#include "dorvanex/events/track/common/CTrackLayout.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/CScoreBase.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/ManifestRows.h"

namespace {

// The time displays: texture 163 with glyph argument 5, player 1's at the top right, player 2's
// on the lower half, the best record below player 1's.
constexpr uint32_t SCORE_TEXTURE = manifest_row::DIGIT_TEXTURE;
constexpr uint32_t SCORE_DIGITS = 5;
constexpr float TIME_P1_X = 862.0f;
constexpr float TIME_P1_Y = 45.0f;
constexpr float TIME_P2_X = 62.0f;
constexpr float TIME_P2_Y = 429.0f;
constexpr float BEST_Y = 85.0f;

} // namespace

CTrackLayout::CTrackLayout() = default;

// Both races' anchors return true, so neither falls through to the default cell drawing, but only
// this event's anchor gets art. For example, with event 1, cell 141 draws title cell 131, while
// cell 140 draws nothing and still returns true.
bool CTrackLayout::drawRaceTitle(const CDldFile& panel, const uint32_t event,
                                 const CDldCellInfo& info) {
    // The 100 m is event 0, the hurdles event 1.
    if (info.cell != FIRST_TITLE_ANCHOR && info.cell != FIRST_TITLE_ANCHOR + 1) {
        return false;
    }
    if (info.cell == FIRST_TITLE_ANCHOR + event) {
        dldDrawCellById(panel, FIRST_TITLE_CELL + event, *info.info, *info.matrix, info.clip);
    }
    return true;
}

CTrackLayout::~CTrackLayout() = default;

void CTrackLayout::createScores() {
    // Replaces every slot with a fresh display. This must run before createDisplays, which
    // dereferences all NR_TIMES slots, including the one it does not create.
    for (std::unique_ptr<CScoreBase>& t : m_times) {
        t = std::make_unique<CScoreBase>();
    }
}

void CTrackLayout::createDisplays(const int32_t event, const bool battle) {
    // One digit texture is looked up once and shared by every display made below.
    ZqGlTexture* const digits = findHudTexture(SCORE_TEXTURE);
    m_times[0]->create(digits, SCORE_DIGITS, nullptr, false);
    m_times[0]->setPosition(TIME_P1_X, TIME_P1_Y);
    // Battle creates player 2's slot and leaves the best slot unmade; single mode does the
    // reverse. Both slots still hold objects from createScores, which the hiding loop below relies
    // on.
    if (battle) {
        m_times[TIME_BATTLE]->create(digits, SCORE_DIGITS, nullptr, false);
        m_times[TIME_BATTLE]->setPosition(TIME_P2_X, TIME_P2_Y);
    } else {
        m_times[TIME_BEST]->create(digits, SCORE_DIGITS, nullptr, false);
        m_times[TIME_BEST]->setPosition(TIME_P1_X, BEST_Y);
        // The best value is set now, while hidden, so the display is ready whenever the race shows
        // it.
        m_times[TIME_BEST]->setValue(CGameWork::getInstance().getEventBestValue(event), false);
    }
    // Hides all three, the unmade slot too, so nothing shows until the race asks for it.
    for (std::unique_ptr<CScoreBase>& t : m_times) {
        t->setVisible(false);
    }
}

void CTrackLayout::release() {
    for (std::unique_ptr<CScoreBase>& t : m_times) {
        // The null test makes a second call, or a call before createScores, do nothing.
        if (t) {
            t->release();
            t.reset();
        }
    }
}

// Both arguments are ignored.
void trackSkipCell(const CDldCellInfo&, void*) {}

void trackDrawCell(const CDldFile& file, const CDldCellInfo& info) {
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

void trackDrawCellPart(const CDldFile& file, const uint32_t cellId, const uint32_t x,
                       const uint32_t y, const uint32_t width, const uint32_t height,
                       const CDldCellInfo& info, const float dy) {
    CDldCell cell;
    // A missing cell or an empty part draws nothing.
    if (!readHudCell(&file, cellId, cell) || width == 0 || height == 0) {
        return;
    }
    ZqGlTexture* const texture = getHudCellTexture(file, cell);
    if (texture == nullptr) {
        return;
    }
    // The part is relative to the cell's own rectangle: a cell at (200, 40) with x 10, y 5, width
    // 30 and height 12 draws (210, 45, 30, 12). Each value is cut to 16 bits.
    const CDldRect rect{static_cast<uint16_t>(cell.x + x), static_cast<uint16_t>(cell.y + y),
                        static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
    // Works on a copy, so the caller's matrix keeps its offset for later cells; only _42 is moved
    // by dy.
    ZqMatrix matrix = *info.matrix;
    matrix._42 += dy;
    dldDrawTexture(texture, rect, *info.info, matrix, info.clip);
}
