/*
 * Holds the lines of an operator screen and draws them along with the help lines, the save prompt
 * and the status. Each line keeps its narrow, wide or formatted text and caches the UTF-16 form
 * the font prints in shown. Every setter that changes the text, the setup or a formatted line's
 * colour rebuilds that cache, so draw only prints. draw runs one font batch: the visible lines,
 * the help set of the last selected line, then the prompt and the status, setting the colour
 * before each print. Each display adds itself to a process-wide list when built and removes itself
 * when destroyed, which is how the test view finds the newest one.
 */
#include "dorvanex/operator/CTestDisp.h"

#include "dorvanex/operator/CTestDisp_test.h"
#include "dorvanex/scene/TestMenuFonts.h"
#include "zq/zq.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// One fixed text and the screen position it is printed at.
struct HelpLine {
    const char* text;
    int32_t x;
    int32_t y;
};

// Filler for unused slots: its empty text makes printNarrow draw nothing and makes helpSetTexts
// report "".
constexpr HelpLine NO_LINE = {"", 0, 0};
constexpr const char* SELECT_ITEM = "P1 RED/BLUE BUTTON = SELECT ITEM";
constexpr const char* GREEN_EXIT = "P1 GREEN BUTTON = EXIT";
constexpr const char* CHANGE_VALUE = "P2 RED/BLUE BUTTON = CHANGE VALUE";

// The help lines at the foot of a screen, by set; entries with empty text draw nothing.
constexpr HelpLine HELP_SETS[CTestDisp::NR_HELP_SETS][CTestDisp::NR_HELP_LINES] = {
    {NO_LINE, NO_LINE, NO_LINE, NO_LINE, NO_LINE},
    {{SELECT_ITEM, 368, 650}, {"P1 GREEN BUTTON = EXECUTE", 395, 668}, NO_LINE, NO_LINE, NO_LINE},
    {{GREEN_EXIT, 408, 650}, NO_LINE, NO_LINE, NO_LINE, NO_LINE},
    {{"P1 GREEN BUTTON + P2 GREEN BUTTON = EXIT", 323, 650}, NO_LINE, NO_LINE, NO_LINE, NO_LINE},
    {{SELECT_ITEM, 368, 650}, {GREEN_EXIT, 408, 668}, NO_LINE, NO_LINE, NO_LINE},
    {{"P1 RED/BLUE BUTTON = CHANGE BLOCK", 363, 650},
     {GREEN_EXIT, 408, 668},
     NO_LINE,
     NO_LINE,
     NO_LINE},
    {{"P1 RED BUTTON = EXECUTE", 408, 650}, {GREEN_EXIT, 408, 668}, NO_LINE, NO_LINE, NO_LINE},
    {{SELECT_ITEM, 368, 650}, NO_LINE, NO_LINE, NO_LINE, NO_LINE},
    {{SELECT_ITEM, 368, 650}, {CHANGE_VALUE, 363, 668}, NO_LINE, NO_LINE, NO_LINE},
    {{"P2 START = START/END WHITE MODE", 365, 650},
     {"P1 START = EXIT", 438, 668},
     NO_LINE,
     NO_LINE,
     NO_LINE},
    {{"P1 GREEN BUTTON = ABORT", 408, 650}, NO_LINE, NO_LINE, NO_LINE, NO_LINE},
    {{"ANY TRIGGER = SELECT ITEM", 399, 650}, {GREEN_EXIT, 413, 668}, NO_LINE, NO_LINE, NO_LINE},
    {{"P1 RED/BLUE BUTTON = PREV/NEXT PAGE", 354, 650},
     {GREEN_EXIT, 413, 668},
     {"P2 GREEN BUTTON = SUBMENU", 404, 686},
     NO_LINE,
     NO_LINE},
    {{"P2    R/B/G/Y BUTTON = SELECT LETTERS", 345, 650},
     {"P3    R/B     BUTTON = SELECT MENU", 345, 668},
     {"P1\t GREEN   BUTTON = EXECUTE", 345, 686},
     {"P3    GREEN  BUTTON = DELETE", 345, 704},
     {"P1    GREEN  BUTTON = EXIT", 345, 722}},
    {{"P1 RED/BLUE BUTTON = START/END", 377, 650},
     {GREEN_EXIT, 413, 668},
     NO_LINE,
     NO_LINE,
     NO_LINE},
    {{SELECT_ITEM, 368, 650}, {CHANGE_VALUE, 363, 668}, {GREEN_EXIT, 404, 686}, NO_LINE, NO_LINE},
};

// draw measures this text up to its last slash and sets the x of YES and NO from that, keeping
// their text and y.
constexpr HelpLine PROMPT_TEXT = {"YOU HAVE NOT SAVED YET.  SAVE CHANGES NOW?           /", 287,
                                  450};
constexpr HelpLine PROMPT_YES = {"YES", 675, 450};
constexpr HelpLine PROMPT_NO = {"NO", 715, 450};
// Room between an answer and the slash that parts YES from NO.
constexpr int32_t PROMPT_GAP = 6;
// The three status texts are each 15 characters, padded with blanks, so they all start at this x.
constexpr int32_t STATUS_X = 444;
constexpr int32_t STATUS_Y = 420;

// Count of Item objects alive across all displays, raised in Item's constructor and lowered in its
// destructor.
int32_t g_liveLines = 0;
// Displays alive, oldest first (the test view's newest is the last).
std::vector<const CTestDisp*> g_displays;

// Maps each byte to the UTF-16 unit of the same value; the unsigned char cast stops bytes of 0x80
// and above from sign-extending, so 0xE9 becomes U+00E9 and not U+FFE9.
std::u16string widen(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char c : text) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return out;
}

// Encodes UTF-16 as UTF-8, joining a high surrogate with the unit after it. For example, D83D DE00
// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
std::string toUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Skips a font that is not loaded and an empty text.
void print(ZqGlFont* const font, const int32_t x, const int32_t y, const std::u16string& text) {
    if (font != nullptr && !text.empty()) {
        font->printf(x, y, u"%s", text.c_str());
    }
}

// The fixed texts widened on the stack: they are drawn every frame.
void printNarrow(ZqGlFont* const font, const HelpLine& line) {
    // At most 127 characters fit, so a longer text is cut there and the terminator always has a
    // slot; each byte is widened the same way widen does it.
    char16_t wide[128];
    size_t n = 0;
    for (; line.text[n] != '\0' && n + 1 < std::size(wide); ++n) {
        wide[n] = static_cast<char16_t>(static_cast<unsigned char>(line.text[n]));
    }
    wide[n] = u'\0';
    // n is 0 for the empty help entries, so NO_LINE slots cost no print.
    if (font != nullptr && n > 0) {
        font->printf(line.x, line.y, u"%s", wide);
    }
}

// Only these two kinds show formatted text; every other kind value shows its narrow or wide text.
bool isFormatted(const TestLineKind kind) {
    return kind == TestLineKind::FORMAT_NUMBERS || kind == TestLineKind::FORMAT_TEXT;
}

} // namespace

// A null text measures as empty. Without the line font each character counts as 10 pixels, so
// "YES" is 30 wide.
int32_t testTextWidth(const char* const text) {
    const std::string narrow(text != nullptr ? text : "");
    ZqGlFont* const font = getTestMenuFont(TestMenuFont::LINE);
    if (font == nullptr) {
        return 10 * static_cast<int32_t>(narrow.size());
    }
    return font->getRenderWidth(widen(narrow).c_str());
}

// Walks the format, copying plain characters and expanding each conversion with the next of the
// two arguments in order. For example, "%-4d|%s" with num(7) and str("ON") gives "7   |ON".
std::string formatTestText(const char* const format, const TestArg& arg1, const TestArg& arg2) {
    std::string out;
    const TestArg* const args[2] = {&arg1, &arg2};
    int next = 0;
    for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        // A '%' at the very end leaves *p on the terminator, which passes the checks below and
        // reaches the break.
        ++p;
        if (*p == '%') {
            out.push_back('%');
            continue;
        }
        std::string flags;
        while (*p == '-' || *p == '0' || *p == '+' || *p == ' ' || *p == '#') {
            flags.push_back(*p++);
        }
        int width = 0;
        while (*p >= '0' && *p <= '9' && width < 256) {
            width = width * 10 + (*p++ - '0');
        }
        // "%hs" is read as "%s": the h is skipped.
        if (*p == 'h' && p[1] == 's') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        // Each conversion uses up one argument slot, even one that prints nothing; the third
        // conversion and every later one get no argument and print nothing.
        const TestArg* const arg = next < 2 ? args[next] : nullptr;
        ++next;
        // Zeroed, so a conversion that matches neither branch (an argument of the other type, or a
        // letter other than d, i or s) appends nothing, while its letter is still consumed.
        char piece[300] = {};
        // Rebuilds the spec from the parsed flags and width, for example "%-4", before the letter
        // is added.
        const std::string format = "%" + flags + (width > 0 ? std::to_string(width) : "");
        if ((*p == 'd' || *p == 'i') && arg != nullptr && !arg->isText) {
            std::snprintf(piece, sizeof piece, (format + "d").c_str(),
                          static_cast<int>(arg->number));
        } else if (*p == 's' && arg != nullptr && arg->isText) {
            std::snprintf(piece, sizeof piece, (format + "s").c_str(),
                          arg->text != nullptr ? arg->text : "");
        }
        out += piece;
    }
    // The whole result is cut to TEXT_CHARS (256), not each piece.
    if (out.size() > static_cast<size_t>(CTestDisp::TEXT_CHARS)) {
        out.resize(CTestDisp::TEXT_CHARS);
    }
    return out;
}

CTestDisp::Item::Item() {
    ++g_liveLines;
}

CTestDisp::Item::~Item() {
    --g_liveLines;
}

int32_t CTestDisp::liveLines() {
    return g_liveLines;
}

// A negative count gives zero lines. A given descriptor table must hold at least count entries; a
// null table leaves every line at its defaults (empty, white, plain, visible).
CTestDisp::CTestDisp(const int32_t count, const TestLineDesc* const descriptors)
    : m_items(std::make_unique<Item[]>(static_cast<size_t>(std::max(count, 0)))),
      m_count(std::max(count, 0)) {
    for (int32_t i = 0; i < m_count && descriptors != nullptr; ++i) {
        setupItem(i, descriptors[i]);
    }
    ZqGlFont::setColor(TEST_WHITE);
    g_displays.push_back(this);
}

CTestDisp::~CTestDisp() {
    // Unregisters this display so that latest never reads one that has been destroyed.
    std::erase(g_displays, this);
}

const CTestDisp::Item* CTestDisp::getItem(const int32_t i) const {
    return i >= 0 && i < m_count ? &m_items[static_cast<size_t>(i)] : nullptr;
}

// For formatted kinds the argument strings are copied into the line, and format later points the
// arguments at these copies. setColor formats the formatted lines, and refreshShown then covers
// the plain ones.
void CTestDisp::setupItem(const int32_t i, const TestLineDesc& d) {
    if (i < 0 || i >= m_count) {
        return;
    }
    Item& item = m_items[static_cast<size_t>(i)];
    item.text.assign(d.text != nullptr ? d.text : "");
    if (item.text.size() > static_cast<size_t>(TEXT_CHARS)) {
        item.text.resize(TEXT_CHARS);
    }
    item.wide = false;
    item.x = d.x;
    item.y = d.y;
    item.size = d.size;
    item.normalColor = d.colour;
    item.kind = d.kind;
    item.helpSet = d.helpSet;
    if (isFormatted(d.kind)) {
        // The strings are kept by the line: a page may build its arguments in locals.
        item.arg1Text = d.arg1.isText && d.arg1.text != nullptr ? d.arg1.text : "";
        item.arg2Text = d.arg2.isText && d.arg2.text != nullptr ? d.arg2.text : "";
        item.arg1 = d.arg1;
        item.arg2 = d.arg2;
    }
    setColor(i, d.colour);
    refreshShown(item);
}

// For a formatted line the text is its format string, but shown is rebuilt from the last formatted
// result; the new format shows only after the next setColor.
void CTestDisp::setText(const int32_t i, const char* const text) {
    if (i < 0 || i >= m_count) {
        return;
    }
    Item& item = m_items[static_cast<size_t>(i)];
    item.text.assign(text != nullptr ? text : "");
    if (item.text.size() > static_cast<size_t>(TEXT_CHARS)) {
        item.text.resize(TEXT_CHARS);
    }
    item.wide = false;
    refreshShown(item);
}

// Marks the line wide, so that refreshShown and shownText use wideText instead of text.
void CTestDisp::setWideText(const int32_t i, const char16_t* const text) {
    if (i < 0 || i >= m_count) {
        return;
    }
    Item& item = m_items[static_cast<size_t>(i)];
    item.wideText.assign(text != nullptr ? text : u"");
    if (item.wideText.size() > static_cast<size_t>(TEXT_CHARS)) {
        item.wideText.resize(TEXT_CHARS);
    }
    item.wide = true;
    refreshShown(item);
}

// Formats with copies of the arguments whose text points at the line's own strings, so a
// descriptor built from locals need not outlive setupItem.
void CTestDisp::format(Item& item) const {
    TestArg a1 = item.arg1;
    TestArg a2 = item.arg2;
    a1.text = item.arg1Text.c_str();
    a2.text = item.arg2Text.c_str();
    item.formatted = formatTestText(item.text.c_str(), a1, a2);
    refreshShown(item);
}

// Must run after any change to these strings, because draw prints only shown.
void CTestDisp::refreshShown(Item& item) {
    if (isFormatted(item.kind)) {
        item.shown = widen(item.formatted);
    } else {
        item.shown = item.wide ? item.wideText : widen(item.text);
    }
}

// For formatted kinds this also reruns format, which is how setupItem first formats them and how
// select refreshes them.
void CTestDisp::setColor(const int32_t i, const uint32_t argb) {
    if (i < 0 || i >= m_count) {
        return;
    }
    Item& item = m_items[static_cast<size_t>(i)];
    item.color = argb;
    if (isFormatted(item.kind)) {
        format(item);
    }
}

// Floats are truncated toward zero: 12.9 becomes 12 and -0.5 becomes 0.
void CTestDisp::setPosition(const int32_t i, const float x, const float y) {
    if (i >= 0 && i < m_count) {
        m_items[static_cast<size_t>(i)].x = static_cast<int32_t>(x);
        m_items[static_cast<size_t>(i)].y = static_cast<int32_t>(y);
    }
}

void CTestDisp::setVisible(const int32_t i, const bool visible) {
    if (i >= 0 && i < m_count) {
        m_items[static_cast<size_t>(i)].visible = visible;
    }
}

// An index out of range changes nothing, not even the old highlight. Until the first select,
// m_helpSet stays 0, and that help set is all empty.
void CTestDisp::select(const int32_t i) {
    if (i < 0 || i >= m_count) {
        return;
    }
    if (m_selected >= 0 && m_selected < m_count) {
        Item& previous = m_items[static_cast<size_t>(m_selected)];
        setColor(m_selected, previous.normalColor);
    }
    m_selected = i;
    setColor(i, TEST_RED);
    m_helpSet = m_items[static_cast<size_t>(i)].helpSet;
}

void CTestDisp::setPrompt(const bool shown) {
    m_promptShown = shown;
}

void CTestDisp::setPromptChoice(const int32_t choice) {
    m_promptChoice = choice;
}

void CTestDisp::setStatus(const int32_t status) {
    m_status = status;
}

// Formatted lines return their formatted narrow text, wide lines are converted to UTF-8, and an
// index out of range gives "".
std::string CTestDisp::shownText(const int32_t i) const {
    const Item* const item = getItem(i);
    if (item == nullptr) {
        return "";
    }
    if (isFormatted(item->kind)) {
        return item->formatted;
    }
    return item->wide ? toUtf8(item->wideText) : item->text;
}

// An index out of range gives 0, the same value as TEST_CLEAR.
uint32_t CTestDisp::getColor(const int32_t i) const {
    const Item* const item = getItem(i);
    return item != nullptr ? item->color : 0;
}

bool CTestDisp::isVisible(const int32_t i) const {
    const Item* const item = getItem(i);
    return item != nullptr && item->visible;
}

void CTestDisp::drawLine(const Item& item) const {
    // A fully transparent line shows nothing: it is not drawn.
    if (!item.visible || item.color == TEST_CLEAR) {
        return;
    }
    // Each line may have its own colour, so it is set before every print.
    ZqGlFont::setColor(item.color);
    print(getTestMenuFont(TestMenuFont::LINE), item.x, item.y, item.shown);
}

void CTestDisp::draw() const {
    // One batch for the lines, the help, the prompt and the status: each print has its colour.
    ZqGlFont::begin();
    for (int32_t i = 0; i < m_count; ++i) {
        drawLine(m_items[static_cast<size_t>(i)]);
    }

    ZqGlFont::setColor(TEST_WHITE);
    // m_helpSet comes from the descriptors, so a set out of range draws no help.
    if (m_helpSet >= 0 && m_helpSet < NR_HELP_SETS) {
        for (const HelpLine& line : HELP_SETS[m_helpSet]) {
            printNarrow(getTestMenuFont(TestMenuFont::HELP), line);
        }
    }

    // A hidden prompt is fully transparent: it takes no visible space and is not drawn.
    if (m_promptShown) {
        // The answers stand on either side of the question's slash, wherever the face's blanks
        // put it.
        const std::string text(PROMPT_TEXT.text);
        // For example, if the text up to the slash measures 530 pixels, slashX is 287 + 530 = 817.
        // With the 10-pixel fallback, YES (30 wide) starts at 817 - 6 - 30 = 781 and NO at 817 +
        // 10 + 6 = 833.
        const int32_t slashX =
            PROMPT_TEXT.x + testTextWidth(text.substr(0, text.rfind('/')).c_str());
        const HelpLine yesLine = {
            PROMPT_YES.text, slashX - PROMPT_GAP - testTextWidth(PROMPT_YES.text), PROMPT_YES.y};
        const HelpLine noLine = {PROMPT_NO.text, slashX + testTextWidth("/") + PROMPT_GAP,
                                 PROMPT_NO.y};
        ZqGlFont::setColor(TEST_WHITE);
        printNarrow(getTestMenuFont(TestMenuFont::PROMPT), PROMPT_TEXT);
        // A choice above zero highlights YES in red; zero or below highlights NO.
        const bool yes = m_promptChoice > 0;
        ZqGlFont::setColor(yes ? TEST_RED : TEST_WHITE);
        printNarrow(getTestMenuFont(TestMenuFont::PROMPT_YES), yesLine);
        ZqGlFont::setColor(yes ? TEST_WHITE : TEST_RED);
        printNarrow(getTestMenuFont(TestMenuFont::PROMPT_NO), noLine);
    }

    const char* status = nullptr;
    uint32_t colour = TEST_WHITE;
    // STATUS_NONE and any unknown value draw no status.
    switch (m_status) {
    case STATUS_NO_MODIFICATION:
        status = "NO MODIFICATION";
        break;
    case STATUS_SAVING:
        status = "  NOW SAVING   ";
        colour = TEST_RED;
        break;
    case STATUS_NOT_SET:
        status = "    NOT SET    ";
        break;
    default:
        break;
    }
    if (status != nullptr) {
        ZqGlFont::setColor(colour);
        printNarrow(getTestMenuFont(TestMenuFont::STATUS), {status, STATUS_X, STATUS_Y});
    }
    ZqGlFont::end();
    // Leaves white as the current colour for whatever prints after this draw.
    ZqGlFont::setColor(TEST_WHITE);
}

namespace testdisp::test {

// Builds one Line per item, in order, from the same shownText a page would read; getItem cannot
// return null here because i stays below getCount.
View viewOf(const CTestDisp& display) {
    View view;
    for (int32_t i = 0; i < display.getCount(); ++i) {
        const CTestDisp::Item* const item = display.getItem(i);
        view.lines.push_back({display.shownText(i), item->color, item->visible, item->x, item->y});
    }
    view.selected = display.getSelected();
    view.helpSet = display.getHelpSet();
    view.prompt = display.isPromptShown();
    view.promptChoice = display.getPromptChoice();
    view.status = display.getStatus();
    return view;
}

// out is reset first, so on false the caller holds an empty view. The last entry in the list is
// the newest display still alive.
bool latest(View& out) {
    out = View{};
    if (g_displays.empty()) {
        return false;
    }
    out = viewOf(*g_displays.back());
    return true;
}

// A valid set always gives five entries, with "" for NO_LINE slots; a set out of range gives an
// empty vector.
std::vector<std::string> helpSetTexts(const int32_t set) {
    std::vector<std::string> out;
    if (set >= 0 && set < CTestDisp::NR_HELP_SETS) {
        for (const HelpLine& line : HELP_SETS[set]) {
            out.emplace_back(line.text);
        }
    }
    return out;
}

} // namespace testdisp::test
