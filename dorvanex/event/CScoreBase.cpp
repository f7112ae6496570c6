/*
 * Draws a short string as a row of glyph images, with one frame per glyph number in a layout
 * element list. The frames come from a glyph table over a texture (create) or from a layout strip
 * (buildFromLayoutStrip); both end in buildFrames. setText and setValue fill the text, which the
 * digit count caps. The frame setters reach the glyph frames and, through forEachExtraFrame, any
 * frames that subclasses add.
 */
#include "dorvanex/event/CScoreBase.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/event/HudLayouts.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float DASH_BELOW = 0.0001f;
constexpr char NO_VALUE_TEXT[] = "--.--";

} // namespace

void formatScoreText(char* const out, const uint32_t size, const char* const format,
                     const double value) {
    // A zero size has no room even for the terminator, so nothing is written.
    if (size == 0) {
        return;
    }
    // snprintf cuts at size - 1 and terminates.
    std::snprintf(out, size, format, value);
}

void formatScoreInt(char* const out, const uint32_t size, const char* const format,
                    const int64_t value) {
    if (size == 0) {
        return;
    }
    std::snprintf(out, size, format, static_cast<long long>(value));
}

uint32_t countIntegerDigits(const double value) {
    double v = std::fabs(value);
    // Written as a negated compare so NaN, like any value of 1e18 or more, counts as 19 digits
    // instead of reaching the cast.
    if (!(v < 1.0e18)) {
        return 19;
    }
    uint64_t whole = static_cast<uint64_t>(v);
    // Counts by repeated division: 1234.5 truncates to 1234 and gives 4; anything below 10, zero
    // included, gives 1.
    uint32_t n = 1;
    while (whole >= 10) {
        whole /= 10;
        ++n;
    }
    return n;
}

CScoreBase::~CScoreBase() {
    // The list and every frame in it go with the score.
    CScoreBase::release();
}

void CScoreBase::makeDefaultGlyphTable(const bool secondRow, CScoreCell (&out)[hud::NR_GLYPHS]) {
    const uint16_t row = secondRow ? hud::SECOND_ROW_Y : hud::FIRST_ROW_Y;
    for (uint32_t g = 0; g < hud::NR_GLYPHS; ++g) {
        // Default glyphs step 20 pixels with an 18-pixel width, so glyph 3 spans x 60 to 77; the
        // overrides below place the point glyphs and the apostrophe.
        out[g] = {static_cast<uint16_t>(20 * g), row, 18, hud::DEFAULT_GLYPH_H};
    }
    out[hud::GLYPH_POINT] = {232, row, 6, hud::DEFAULT_GLYPH_H};
    out[hud::GLYPH_APOSTROPHE] = {200, row, 12, hud::DEFAULT_GLYPH_H};
    out[hud::GLYPH_ALT_POINT] = {214, row, 12, hud::DEFAULT_GLYPH_H};
}

bool CScoreBase::create(ZqGlTexture* const texture, const uint32_t digitCount,
                        const CScoreCell* const glyphTable, const bool secondRow) {
    release();
    if (texture == nullptr) {
        return false;
    }
    m_secondRow = secondRow;
    if (glyphTable != nullptr) {
        // A given table must hold all NR_GLYPHS cells, since the whole array is copied.
        std::memcpy(m_glyphs, glyphTable, sizeof(m_glyphs));
    } else {
        makeDefaultGlyphTable(secondRow, m_glyphs);
    }
    setDigitCount(digitCount);
    return buildFrames(texture, hud::NR_GLYPHS);
}

bool CScoreBase::buildFrames(ZqGlTexture* const texture, const uint32_t elements) {
    // The list holds `elements` entries: the glyphs take NR_GLYPHS of them and subclasses may add
    // more after them.
    if (!CDldElementList::create(elements, &m_pList)) {
        return false;
    }
    for (uint32_t g = 0; g < hud::NR_GLYPHS; ++g) {
        const CScoreCell& c = m_glyphs[g];
        CDldElement* const e =
            m_pList->addRect(texture, c.x, c.y, c.width, c.height, hud::SCORE_PRIORITY);
        m_frames[g] = e != nullptr ? e->getFrame() : nullptr;
        if (m_frames[g] == nullptr) {
            // One missing frame undoes the whole build, so isCreated is false afterwards.
            release();
            return false;
        }
        m_frames[g]->getTransform().setScale(m_scaleX, m_scaleY);
    }
    return true;
}

void CScoreBase::release() {
    for (CDldFrame*& f : m_frames) {
        f = nullptr;
    }
    dldRelease(m_pList);
}

void CScoreBase::setDigitCount(const uint32_t count) {
    m_digitCount = count < hud::MAX_DIGITS ? count : hud::MAX_DIGITS;
}

void CScoreBase::setText(const char* const text) {
    // Cleared in full so a shorter new text leaves no tail of the old one; a null text gives an
    // empty one.
    std::memset(m_text, 0, sizeof(m_text));
    if (text != nullptr) {
        for (uint32_t i = 0; i < hud::MAX_DIGITS && text[i] != 0; ++i) {
            m_text[i] = text[i];
        }
    }
}

void CScoreBase::setValue(const float value, const bool alternate) {
    m_altPoint = alternate;
    char text[hud::TEXT_SIZE] = {};
    // With alternate only a non-finite value becomes dashes, so small and negative values are
    // formatted.
    if (!std::isfinite(value) || (!alternate && value < DASH_BELOW)) {
        std::memcpy(text, NO_VALUE_TEXT, sizeof(NO_VALUE_TEXT));
    } else if (value >= 10.0f) {
        formatScoreText(text, sizeof(text), "%.2f", value);
    } else {
        formatScoreText(text, sizeof(text), "0%.2f", value);
    }
    // The digit count cuts the text: with 4 digits, "12.34" draws as "12.3".
    text[m_digitCount] = 0;
    setText(text);
}

uint32_t CScoreBase::glyphOf(const char c) const {
    if (c >= '0' && c <= '9') {
        return static_cast<uint32_t>(c - '0');
    }
    switch (c) {
    case '.':
    case '"':
        return m_altPoint ? hud::GLYPH_ALT_POINT : hud::GLYPH_POINT;
    case '\'':
        return hud::GLYPH_APOSTROPHE;
    case '-':
        return hud::GLYPH_MINUS;
    case ' ':
        return hud::GLYPH_BLANK;
    default:
        return 0;
    }
}

const CScoreCell& CScoreBase::getGlyphCell(const uint32_t glyph) const {
    ZQ_ASSERT(glyph < hud::NR_GLYPHS, "glyph out of range");
    return m_glyphs[glyph];
}

uint32_t CScoreBase::getDrawnGlyphs(uint32_t (&out)[hud::MAX_DIGITS]) const {
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_digitCount && m_text[i] != 0; ++i) {
        out[n++] = glyphOf(m_text[i]);
    }
    return n;
}

void CScoreBase::draw() {
    // Every glyph frame is hidden first, so characters gone from the text leave no image.
    for (CDldFrame* const f : m_frames) {
        if (f != nullptr) {
            f->hide();
        }
    }
    if (!m_visible || m_pList == nullptr) {
        return;
    }
    // Saved and restored after the loop, so the owner set here does not carry over to later
    // drawing.
    const void* const savedSource = dldGetDrawSource();
    const CDldSourceKind savedKind = dldGetDrawSourceKind();
    const int32_t savedOwner = dldGetDrawOwner();
    if (m_owner >= 0) {
        dldSetDrawSource(this, CDldSourceKind::Other, m_owner);
    }
    float advance = 0.0f;
    for (uint32_t i = 0; i < m_digitCount && m_text[i] != 0; ++i) {
        const uint32_t g = glyphOf(m_text[i]);
        CDldFrame* const f = m_frames[g];
        // A frame drawn for an earlier character is moved and drawn again, so one frame shows at
        // each place its glyph appears.
        f->getTransform().setPosition(m_x + advance, m_y);
        f->show();
        f->setPriority(static_cast<int32_t>(m_priority));
        f->draw();
        advance += static_cast<float>(m_glyphs[g].width) * m_scaleX;
    }
    dldSetDrawSource(savedSource, savedKind, savedOwner);
}

void CScoreBase::applyToFrames(void (*const apply)(CDldFrame&, const void*),
                               const void* const arg) {
    for (CDldFrame* const f : m_frames) {
        if (f != nullptr) {
            apply(*f, arg);
        }
    }
    forEachExtraFrame(apply, arg);
}

void CScoreBase::forEachExtraFrame(void (*)(CDldFrame&, const void*), const void*) {}

void CScoreBase::setPosition(const float x, const float y) {
    m_x = x;
    m_y = y;
}

void CScoreBase::setScale(const float sx, const float sy) {
    m_scaleX = sx;
    m_scaleY = sy;
    const float scale[2] = {sx, sy};
    // The lambdas capture nothing, so they convert to the plain function pointer; the argument
    // points at locals that outlive the call.
    applyToFrames(
        [](CDldFrame& f, const void* const a) {
            const float* const s = static_cast<const float*>(a);
            f.getTransform().setScale(s[0], s[1]);
        },
        scale);
}

void CScoreBase::setPivot(const float x, const float y) {
    const float pivot[2] = {x, y};
    applyToFrames(
        [](CDldFrame& f, const void* const a) {
            const float* const p = static_cast<const float*>(a);
            f.getTransform().setPivot(p[0], p[1]);
        },
        pivot);
}

void CScoreBase::setAlpha(const float alpha) {
    applyToFrames(
        [](CDldFrame& f, const void* const a) {
            f.getRenderInfo().setAlpha(*static_cast<const float*>(a));
        },
        &alpha);
}

void CScoreBase::setBlend(const uint32_t mode) {
    applyToFrames(
        [](CDldFrame& f, const void* const a) {
            CDldRenderInfo& info = f.getRenderInfo();
            // Only the blend bits change; the rest of each frame's mode is kept.
            info.mode = (info.mode & ~CDldRenderInfo::BLEND_MASK) |
                        (*static_cast<const uint32_t*>(a) & CDldRenderInfo::BLEND_MASK);
        },
        &mode);
}

bool CScoreBase::buildFromLayoutStrip(CDldFile*& layout, const uint32_t row,
                                      const uint32_t sizeCell, const uint32_t stripCell,
                                      const uint16_t narrowWidth, const uint32_t elements) {
    if (layout == nullptr) {
        // Looked up by row when null; the reference hands the layout back to the caller.
        layout = findHudLayout(row);
    }
    CDldCell size;
    CDldCell strip;
    if (!readHudCell(layout, sizeCell, size) || !readHudCell(layout, stripCell, strip)) {
        return false;
    }
    ZqGlTexture* const texture = getHudCellTexture(*layout, strip);
    if (texture == nullptr) {
        return false;
    }
    m_glyphX = strip.x;
    m_glyphY = strip.y;
    m_cellW = size.width;
    m_cellH = size.height;
    for (uint32_t g = 0; g < hud::NR_GLYPHS; ++g) {
        // The narrow glyphs keep the full-cell step in x: with strip.x 100 and cell width 20,
        // glyph 11 starts at x = 320.
        const bool narrow = narrowWidth != 0 && g >= hud::GLYPH_POINT && g <= hud::GLYPH_ALT_POINT;
        m_glyphs[g] = {static_cast<uint16_t>(m_glyphX + g * m_cellW), strip.y,
                       narrow ? narrowWidth : size.width, size.height};
    }
    return buildFrames(texture, elements);
}

bool CRankScore::createFromLayout(const uint32_t digitCount, CDldFile* layout) {
    // A narrowWidth of 0 keeps every glyph at full cell width, and the list has room for the
    // glyphs only.
    release();
    setDigitCount(digitCount);
    setText(nullptr);
    return buildFromLayoutStrip(layout, hud::BOARD_LAYOUT_ROW, hud::BOARD_CELL_GLYPH_SIZE,
                                hud::BOARD_CELL_STRIP, 0, hud::NR_GLYPHS);
}
