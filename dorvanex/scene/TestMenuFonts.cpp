/*
 * Keeps the six slot pointers in one file-local array indexed by the enum's values. Every setter
 * goes through store, which releases the font a slot held only when a different font replaces it,
 * so storing the same font twice keeps it alive and storing null empties the slot.
 */
#include "dorvanex/scene/TestMenuFonts.h"

#include "zq/zq.h"

namespace {

ZqGlFont* g_fonts[NR_TEST_MENU_FONTS] = {};

void store(const TestMenuFont slot, ZqGlFont* const font) {
    ZqGlFont*& held = g_fonts[static_cast<int>(slot)];
    if (held != nullptr && held != font) {
        held->release();
    }
    held = font;
}

} // namespace

void setTestMenuFont(ZqGlFont* const font) {
    store(TestMenuFont::LINE, font);
}

// An n outside 0..2 has no slot, so the font handed in is released at once instead of being held.
void setTestMenuPromptFont(const int n, ZqGlFont* const font) {
    if (n >= 0 && n < 3) {
        store(static_cast<TestMenuFont>(static_cast<int>(TestMenuFont::PROMPT) + n), font);
    } else if (font != nullptr) {
        font->release();
    }
}

void setTestMenuHelpFont(ZqGlFont* const font) {
    store(TestMenuFont::HELP, font);
}

void setTestMenuStatusFont(ZqGlFont* const font) {
    store(TestMenuFont::STATUS, font);
}

void releaseTestMenuFonts() {
    for (ZqGlFont*& font : g_fonts) {
        if (font != nullptr) {
            font->release();
            font = nullptr;
        }
    }
}

ZqGlFont* getTestMenuFont(const TestMenuFont slot) {
    const int i = static_cast<int>(slot);
    // A slot value outside 0..5 gives null rather than reading past the array.
    return i >= 0 && i < NR_TEST_MENU_FONTS ? g_fonts[i] : nullptr;
}
