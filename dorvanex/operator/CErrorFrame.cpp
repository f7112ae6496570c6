/*
 * Builds and drives the operator error box. The constructor draws a jitter once and lays out six
 * sprite boxes and the text lines from one of two layout tables. setError fills the title, code
 * and split message lines and recentres the button help. update steps the blink once a frame and
 * toggles visibility, and draw paints the visible, non-transparent boxes and then the text.
 */
#include "dorvanex/operator/CErrorFrame.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/OperatorErrorTable.h"
#include "dorvanex/scene/CSPSprite.h"

#include <string>
#include <string_view>

namespace {

// One entry of a frame layout: a rectangle (entries 0..5, colour a kind) or the place of a
// text line (entries 6..10, colour ARGB); line step for the message lines.
struct LayoutEntry {
    float x;
    float y;
    float width;
    float height;
    int32_t lineStep;
    // A COLOUR_KIND for rectangles, read through colourOfKind; a direct ARGB value for text lines.
    uint32_t colour;
};

enum COLOUR_KIND : uint32_t { RED, GREEN, YELLOW, WHITE, SHADE, CLEAR };

constexpr uint32_t colourOfKind(const uint32_t kind) {
    switch (kind) {
    case RED:
        return 0xFFFF0000u;
    case GREEN:
        return 0xFF00FF00u;
    case YELLOW:
        return 0xFFFFFF00u;
    case WHITE:
        return 0xFFFFFFFFu;
    case SHADE:
        return 0xCC000000u;
    default:
        // CLEAR and any unknown kind give alpha 0, which applyLayout marks as a box not to draw.
        return 0x00000000u;
    }
}

constexpr int32_t NR_ENTRIES = 11;

// clang-format off
constexpr LayoutEntry LAYOUTS[2][NR_ENTRIES] = {
    {
        {207, 280, 610, 170, 0, CLEAR}, {209, 282, 606, 4, 0, RED}, {209, 282, 4, 166, 0, RED},
        {811, 282, 4, 166, 0, RED},     {209, 444, 606, 4, 0, RED}, {227, 335, 570, 2, 0, RED},
        {257, 292, 0, 0, 0, 0xFFFFFFFFu}, {257, 315, 0, 0, 0, 0xFFFF0000u},
        {227, 345, 0, 0, 16, 0xFFFFFFFFu}, {227, 290, 0, 0, 0, 0xFFFFFF00u},
        {229, 292, 0, 0, 0, 0xFF000000u},
    },
    {
        {207, 280, 610, 170, 0, CLEAR}, {209, 282, 606, 4, 0, YELLOW},
        {209, 282, 4, 166, 0, YELLOW},  {811, 282, 4, 166, 0, YELLOW},
        {209, 444, 606, 4, 0, YELLOW},  {227, 335, 570, 2, 0, YELLOW},
        {257, 292, 0, 0, 0, 0xFFFFFFFFu}, {257, 315, 0, 0, 0, 0xFFFFFF00u},
        {227, 345, 0, 0, 16, 0xFFFFFFFFu}, {227, 290, 0, 0, 0, 0xFFFFFF00u},
        {229, 292, 0, 0, 0, 0xFF000000u},
    },
};
// clang-format on

// Text lines of the frame.
constexpr int32_t LINE_TITLE = 0;
constexpr int32_t LINE_CODE = 1;
constexpr int32_t LINE_MESSAGE1 = 2;
constexpr int32_t LINE_SIGN = 8;
constexpr int32_t LINE_SIGN_MARK = 9;
constexpr int32_t LINE_MESSAGE2 = 10;
constexpr float MESSAGE2_X = 327.0f;
constexpr float SCREEN_CENTRE_X = 512.0f;
constexpr float MESSAGE2_Y[2] = {650.0f, 668.0f};
constexpr int32_t TEXT_SIZE = 16;
constexpr float JITTER_PIXELS = 10.0f;
constexpr uint32_t RANDOM_MAX = 32767;

constexpr TestLineDesc EMPTY_LINE = {"", 0, 0, TEXT_SIZE, 0xFFFFFFFFu, {}, {}, TestLineKind::PLAIN,
                                     0};
// One blank descriptor per text line, NR_LINES of them, so the display starts with every line
// empty.
constexpr TestLineDesc EMPTY_LINES[CErrorFrame::NR_LINES] = {
    EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE,
    EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE, EMPTY_LINE,
};

// A random offset from 0 to 10 pixels: the generator value modulo 32768 divided by 32767, so 0
// gives 0, 32767 gives 10 and 16383 about 5.
float jitter() {
    return static_cast<float>(getGameRandom() % (RANDOM_MAX + 1)) / static_cast<float>(RANDOM_MAX) *
           JITTER_PIXELS;
}

// Cuts text at line breaks into at most `lines` lines from `first`; a piece longer than
// PIECE_CHARS goes on in the next line.
void splitInto(CTestDisp& text, const char* const message, const int32_t first,
               const int32_t lines) {
    std::string_view rest(message);
    int32_t line = 0;
    while (line < lines) {
        const size_t end = rest.find('\n');
        std::string_view piece = rest.substr(0, end);
        const bool cut = piece.size() > static_cast<size_t>(CErrorFrame::PIECE_CHARS);
        if (cut) {
            piece = piece.substr(0, CErrorFrame::PIECE_CHARS);
        }
        text.setText(first + line, std::string(piece).c_str());
        ++line;
        if (cut) {
            // After a cut only the shown characters are dropped, so a line break right after them
            // yields an empty line next.
            rest.remove_prefix(piece.size());
        } else if (end == std::string_view::npos) {
            break;
        } else {
            rest.remove_prefix(end + 1);
        }
    }
}

} // namespace

CErrorFrame::CErrorFrame(const Layout layout)
    : m_pText(std::make_unique<CTestDisp>(NR_LINES, EMPTY_LINES)) {
    // Boxes start hidden at unit size; applyLayout gives them place, size and colour and shows
    // them.
    for (auto& box : m_pBoxes) {
        box = std::make_unique<CSPSprite2D>(1.0f, 1.0f);
        box->setVisible(false);
    }
    // The jitter is drawn before the layout, which adds it to every box and to the title, code,
    // message 1 and sign lines; message 2 lines are not moved by it.
    m_jitterX = jitter();
    m_jitterY = jitter();
    m_blink = 0;
    applyLayout(layout);
}

CErrorFrame::~CErrorFrame() = default;

CErrorFrame::Layout CErrorFrame::layoutFor(const int32_t errorClass) {
    return errorClass == 1 ? Layout::SYSTEM : Layout::NOTICE;
}

void CErrorFrame::applyLayout(const Layout layout) {
    // SYSTEM takes the red table, any other value the yellow one.
    const LayoutEntry* const entries = LAYOUTS[static_cast<int32_t>(layout) == 0 ? 0 : 1];
    for (int32_t i = 0; i < NR_BOXES; ++i) {
        const LayoutEntry& e = entries[i];
        CSPSprite2D& box = *m_pBoxes[i];
        box.setCenter(0.0f, 0.0f);
        box.setPosition(e.x + m_jitterX, e.y + m_jitterY);
        box.setSize(e.width, e.height);
        box.setColor32(colourOfKind(e.colour));
        box.setVisible(true);
        m_boxClear[i] = colourOfKind(e.colour) >> 24 == 0;
    }
    const auto place = [this](const int32_t line, const LayoutEntry& e, const float dy) {
        m_pText->setPosition(line, e.x + m_jitterX, e.y + m_jitterY + dy);
        m_pText->setColor(line, e.colour);
    };
    place(LINE_TITLE, entries[6], 0.0f);
    place(LINE_CODE, entries[7], 0.0f);
    for (int32_t n = 0; n < MESSAGE1_LINES; ++n) {
        // Message 1 lines stack down from entry 8 by its line step: with 16 pixels the six lines
        // sit at y 345 to 425 before jitter.
        place(LINE_MESSAGE1 + n, entries[8], static_cast<float>(n * entries[8].lineStep));
    }
    place(LINE_SIGN, entries[9], 0.0f);
    place(LINE_SIGN_MARK, entries[10], 0.0f);
    // The sign is two glyphs on separate lines, a yellow triangle at entry 9 with a black
    // exclamation mark 2 pixels right and down at entry 10.
    m_pText->setWideText(LINE_SIGN, u"\u25B2");
    m_pText->setWideText(LINE_SIGN_MARK, u"\uFF01");
    for (int32_t n = 0; n < MESSAGE2_LINES; ++n) {
        m_pText->setPosition(LINE_MESSAGE2 + n, MESSAGE2_X, MESSAGE2_Y[n]);
    }
}

void CErrorFrame::setError(const ErrorRecord& record) {
    m_pText->setText(LINE_TITLE, record.title);
    m_pText->setText(LINE_CODE, record.displayCode);
    for (int32_t n = 0; n < MESSAGE1_LINES; ++n) {
        // All message lines are emptied first so a shorter message leaves nothing of an earlier
        // one.
        m_pText->setText(LINE_MESSAGE1 + n, "");
    }
    for (int32_t n = 0; n < MESSAGE2_LINES; ++n) {
        m_pText->setText(LINE_MESSAGE2 + n, "");
    }
    splitInto(*m_pText, record.message1, LINE_MESSAGE1, MESSAGE1_LINES);
    if (record.message2[0] != '\0') {
        splitInto(*m_pText, record.message2, LINE_MESSAGE2, MESSAGE2_LINES);
    }
    // The button help stands centred on the screen, like the operator pages' help lines,
    // whatever its length in the line font.
    for (int32_t n = 0; n < MESSAGE2_LINES; ++n) {
        const int32_t width = testTextWidth(m_pText->shownText(LINE_MESSAGE2 + n).c_str());
        // Integer halving of the width: 301 pixels gives x 512 - 150 = 362; an empty line of width
        // 0 falls back to x 327.
        const float x = width > 0 ? SCREEN_CENTRE_X - static_cast<float>(width / 2) : MESSAGE2_X;
        m_pText->setPosition(LINE_MESSAGE2 + n, x, MESSAGE2_Y[n]);
    }
}

void CErrorFrame::setShown(const bool shown) {
    // Visibility is pushed to the sprites and lines only when it changes, not every frame.
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    for (auto& box : m_pBoxes) {
        box->setVisible(shown);
    }
    for (int32_t i = 0; i < NR_LINES; ++i) {
        m_pText->setVisible(i, shown);
    }
}

void CErrorFrame::update() {
    // The counter runs 1 to 179 then 0; the box is shown while it is at most 165, so for 166 of
    // every 180 calls.
    ++m_blink;
    if (m_blink >= BLINK_PERIOD) {
        m_blink = 0;
    }
    setShown(m_blink <= BLINK_SHOWN_UNTIL);
}

void CErrorFrame::draw() const {
    for (int32_t i = 0; i < NR_BOXES; ++i) {
        // Hidden boxes (blink off) and clear boxes are skipped; the text display handles the
        // visibility of its own lines.
        if (m_pBoxes[i]->isVisible() && !m_boxClear[i]) {
            m_pBoxes[i]->draw();
        }
    }
    m_pText->draw();
}
