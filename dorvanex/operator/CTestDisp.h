// CTestDisp: the text of an operator screen. A display holds a fixed number of lines built
// from a table of line descriptors; it also draws the help lines of the selected line, the
// save prompt with YES and NO, and a one-line status ("NO MODIFICATION", "  NOW SAVING   ",
// "    NOT SET    "). Text is drawn with the six operator fonts (scene/TestMenuFonts.h).
// Formatted lines (TestLineKind) show their text formatted with two arguments by the narrow
// formatter below. Main thread only; drawing inside a frame's drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// A format argument: a narrow string or a 32-bit integer.
struct TestArg {
    bool isText = false;
    int32_t number = 0;
    const char* text = "";

    static constexpr TestArg str(const char* s) { return {true, 0, s}; }
    static constexpr TestArg num(const int32_t n) { return {false, n, ""}; }
};

// How a line shows its text: as it is, or as a format of its two arguments (numbers, or a
// text). The values are the line tables' kind numbers.
enum class TestLineKind : int32_t {
    PLAIN = 0,
    FORMAT_NUMBERS = 1,
    FORMAT_TEXT = 3,
};

// One line of a screen's line table.
struct TestLineDesc {
    const char* text;
    int32_t x;
    int32_t y;
    // Nominal character height (18 entries, 36 titles); every size draws with the line font.
    int32_t size;
    uint32_t colour;
    TestArg arg1;
    TestArg arg2;
    TestLineKind kind;
    // The help-line set (0..15) shown while the line is selected.
    int32_t helpSet;
};

inline constexpr uint32_t TEST_WHITE = 0xFFFFFFFFu;
inline constexpr uint32_t TEST_RED = 0xFFFF0000u;
inline constexpr uint32_t TEST_GREEN = 0xFF00FF00u;
inline constexpr uint32_t TEST_YELLOW = 0xFFFFFF00u;
inline constexpr uint32_t TEST_BLACK = 0xFF000000u;
inline constexpr uint32_t TEST_CLEAR = 0x00000000u;

// Formats with "%s" / "%hs" (a narrow string), "%d" / "%i" with flags (-, 0, +, space) and a
// width, and "%%"; a conversion whose argument is of the other type, or an unknown one,
// prints nothing. At most 256 characters are kept.
std::string formatTestText(const char* format, const TestArg& arg1, const TestArg& arg2);

// Width in screen pixels of a narrow text in the operator line font (every operator font is
// made from the same face); 10 pixels a character while the font is not loaded. For placing
// a line beside or centred on another whatever the face's proportions.
int32_t testTextWidth(const char* text);

class CTestDisp {
public:
    static constexpr int32_t TEXT_CHARS = 256;
    static constexpr int32_t NR_HELP_SETS = 16;
    static constexpr int32_t NR_HELP_LINES = 5;
    enum STATUS : int32_t {
        STATUS_NONE = 0,
        STATUS_NO_MODIFICATION = 1,
        STATUS_SAVING = 2,
        STATUS_NOT_SET = 3,
    };

    CTestDisp(int32_t count, const TestLineDesc* descriptors);
    ~CTestDisp();
    CTestDisp(const CTestDisp&) = delete;
    CTestDisp& operator=(const CTestDisp&) = delete;

    // Line i from a descriptor: text, place, size, colours, kind, help set and (formatted kinds)
    // the arguments; then formatted. Out-of-range indices are ignored by every setter.
    void setupItem(int32_t i, const TestLineDesc& descriptor);
    void setText(int32_t i, const char* text);
    void setWideText(int32_t i, const char16_t* text);
    // Sets the colour the line draws in; a formatted line is formatted again.
    void setColor(int32_t i, uint32_t argb);
    void setPosition(int32_t i, float x, float y);
    void setVisible(int32_t i, bool visible);
    // The previous line back to its normal colour, line i red, its help set shown.
    void select(int32_t i);
    void setPrompt(bool shown);
    // > 0 highlights YES, otherwise NO.
    void setPromptChoice(int32_t choice);
    void setStatus(int32_t status);
    void draw() const;

    int32_t getCount() const { return m_count; }
    int32_t getSelected() const { return m_selected; }
    int32_t getHelpSet() const { return m_helpSet; }
    bool isPromptShown() const { return m_promptShown; }
    int32_t getPromptChoice() const { return m_promptChoice; }
    int32_t getStatus() const { return m_status; }

    struct Item;
    // Null for an index out of range.
    const Item* getItem(int32_t i) const;
    // What line i shows (UTF-8 for wide text), its colour and visibility.
    std::string shownText(int32_t i) const;
    uint32_t getColor(int32_t i) const;
    bool isVisible(int32_t i) const;

    // Lines alive in the process (each line counts from its construction to its destruction).
    static int32_t liveLines();

private:
    void format(Item& item) const;
    static void refreshShown(Item& item);
    void drawLine(const Item& item) const;

    std::unique_ptr<Item[]> m_items;
    int32_t m_helpSet = 0;
    int32_t m_count = 0;
    int32_t m_selected = -1;
    int32_t m_status = STATUS_NONE;
    bool m_promptShown = false;
    int32_t m_promptChoice = 0;
};

struct CTestDisp::Item {
    Item();
    ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    std::string text;
    std::u16string wideText;
    std::string formatted;
    // What the line prints, kept in the font's form when the text changes rather than
    // widened at every draw.
    std::u16string shown;
    int32_t x = 0;
    int32_t y = 0;
    int32_t size = 0;
    uint32_t normalColor = TEST_WHITE;
    uint32_t color = TEST_WHITE;
    std::string arg1Text;
    std::string arg2Text;
    TestArg arg1;
    TestArg arg2;
    TestLineKind kind = TestLineKind::PLAIN;
    int32_t helpSet = 0;
    bool visible = true;
    bool wide = false;
};
