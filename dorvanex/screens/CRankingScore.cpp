/*
 * Builds the digit and sign frames that ranking and total-result scores draw with, from a layout's
 * cells. CRankingScore cuts its glyph rectangles out of a grid sheet, using a glyph-size cell and
 * an origin cell. CTotalResultScore reads ten separate digit cells. Both need every glyph on the
 * point cell's texture, fill m_glyphs, build frames from that one texture, then add the unit
 * frames from the result HUD layout. A missing unit layout does not fail creation.
 */
#include "dorvanex/screens/CRankingScore.h"

#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/screens/ResultRows.h"

namespace {

constexpr uint32_t FIRST_DIGIT_GLYPH = 27;
constexpr uint32_t MINUS_GLYPH = 26;
// A place of the sheet past the last digit: nothing is drawn there.
constexpr uint32_t BLANK_GLYPH = 37;
// One frame for each glyph plus one for each unit, so the unit frames added afterwards have room.
constexpr uint32_t ELEMENTS = hud::NR_GLYPHS + hud::NR_UNITS;

CScoreCell toScoreCell(const CDldCell& c) {
    return {c.x, c.y, c.width, c.height};
}

} // namespace

bool CRankingScore::createFromLayout(CDldFile* const layout) {
    using namespace result_cells;
    // Clears any earlier frames and text, so a rebuild starts empty and a failed one leaves
    // nothing drawable.
    release();
    setText(nullptr);
    CDldCell size;
    CDldCell origin;
    CDldCell point;
    if (!readHudCell(layout, BOARD_GLYPH_SIZE, size) ||
        !readHudCell(layout, BOARD_GLYPH_ORIGIN, origin) ||
        !readHudCell(layout, BOARD_POINT, point) || point.texture != origin.texture) {
        return false;
    }
    ZqGlTexture* const texture = getHudCellTexture(*layout, origin);
    if (texture == nullptr) {
        return false;
    }
    // The name sheet's arrangement: letters and the other glyph row by row, the digits from
    // the fifth row.
    const auto sheetGlyph = [&](const uint32_t g) {
        // Digits restart their column count at glyph 27, and their row is taken from g + 5. With 8
        // glyphs to a row, digit 0 (g 27) lands at column 0, row 4; the minus (26) at column 2,
        // row 3; the blank (37) at column 2, row 5.
        const uint32_t column = g < FIRST_DIGIT_GLYPH
                                    ? g % BOARD_GLYPHS_PER_ROW
                                    : (g - FIRST_DIGIT_GLYPH) % BOARD_GLYPHS_PER_ROW;
        const uint32_t row =
            g < FIRST_DIGIT_GLYPH ? g / BOARD_GLYPHS_PER_ROW : (g + 5) / BOARD_GLYPHS_PER_ROW;
        return CScoreCell{static_cast<uint16_t>(origin.x + column * size.width),
                          static_cast<uint16_t>(origin.y + row * size.height), size.width,
                          size.height};
    };
    for (uint32_t d = 0; d < 10; ++d) {
        m_glyphs[d] = sheetGlyph(FIRST_DIGIT_GLYPH + d);
    }
    m_glyphs[hud::GLYPH_POINT] = toScoreCell(point);
    // The apostrophe and the alternate point reuse the point's rectangle.
    m_glyphs[hud::GLYPH_APOSTROPHE] = toScoreCell(point);
    m_glyphs[hud::GLYPH_ALT_POINT] = toScoreCell(point);
    m_glyphs[hud::GLYPH_MINUS] = sheetGlyph(MINUS_GLYPH);
    m_glyphs[hud::GLYPH_BLANK] = sheetGlyph(BLANK_GLYPH);
    if (!buildFrames(texture, ELEMENTS)) {
        return false;
    }
    // Its result is ignored: the score still works without unit art.
    createUnitFrames();
    return true;
}

bool CRankingScore::createUnitFrames() {
    // Behind the values, the units the events' own result scores show.
    const CDldFile* const units = findHudLayout(hud::RESULT_LAYOUT_ROW);
    return units != nullptr && addUnitFrames(*units, hud::RESULT_CELL_UNITS);
}

bool CTotalResultScore::createFromLayout(CDldFile* const layout) {
    using namespace result_cells;
    release();
    setText(nullptr);
    CDldCell digits[10];
    CDldCell point;
    // The point is read first: its texture is the one every digit and sign must share.
    if (!readHudCell(layout, TOTAL_POINT, point)) {
        return false;
    }
    for (uint32_t d = 0; d < 10; ++d) {
        if (!readHudCell(layout, TOTAL_DIGITS + d, digits[d]) ||
            digits[d].texture != point.texture) {
            return false;
        }
        m_glyphs[d] = toScoreCell(digits[d]);
    }
    ZqGlTexture* const texture = getHudCellTexture(*layout, point);
    if (texture == nullptr) {
        return false;
    }
    for (const uint32_t g : {hud::GLYPH_POINT, hud::GLYPH_APOSTROPHE, hud::GLYPH_ALT_POINT}) {
        m_glyphs[g] = toScoreCell(point);
    }
    // A bout not won reads as dashes; the blank pads a short value.
    CDldCell minus;
    CDldCell blank;
    if (!readHudCell(layout, TOTAL_MINUS, minus) || !readHudCell(layout, TOTAL_BLANK, blank) ||
        minus.texture != point.texture || blank.texture != point.texture) {
        return false;
    }
    m_glyphs[hud::GLYPH_MINUS] = toScoreCell(minus);
    m_glyphs[hud::GLYPH_BLANK] = toScoreCell(blank);
    if (!buildFrames(texture, ELEMENTS)) {
        return false;
    }
    // As in CRankingScore, missing unit art does not make creation fail.
    createUnitFrames();
    return true;
}

bool CTotalResultScore::createUnitFrames() {
    // Behind the values, the units the events' own result scores show.
    const CDldFile* const units = findHudLayout(hud::RESULT_LAYOUT_ROW);
    return units != nullptr && addUnitFrames(*units, hud::RESULT_CELL_UNITS);
}
