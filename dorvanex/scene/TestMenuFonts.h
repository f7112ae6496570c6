// The operator screens' six font slots: the line font, the three prompt fonts (prompt text,
// YES, NO), the help font and the status font. The resource manager's font loader fills them
// and its destructor empties them; the operator text display draws with them. A slot holds
// the font it was given (the slots own their fonts). Main thread only.
#pragma once

class ZqGlFont;

enum class TestMenuFont : int {
    LINE = 0,
    PROMPT = 1,
    PROMPT_YES = 2,
    PROMPT_NO = 3,
    HELP = 4,
    STATUS = 5,
};
inline constexpr int NR_TEST_MENU_FONTS = 6;

// Each setter releases the font its slot held before.
void setTestMenuFont(ZqGlFont* font);
void setTestMenuPromptFont(int n, ZqGlFont* font); // n 0..2
void setTestMenuHelpFont(ZqGlFont* font);
void setTestMenuStatusFont(ZqGlFont* font);
// Releases every font held and clears the slots.
void releaseTestMenuFonts();
// Null while the slot is empty.
ZqGlFont* getTestMenuFont(TestMenuFont slot);
