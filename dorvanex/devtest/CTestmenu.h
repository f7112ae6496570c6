// CTestmenu (chapter 30): the developer's way to any screen or viewer. Fifteen lines, Up and
// Down move the cursor (wrapping), Enter changes to the line's chapter; a line whose number
// has no chapter (the rankings 12 and 13, 33, 35) leaves the menu running. Stops the music.
#pragma once

#include "dorvanex/devtest/CDevChapter.h"

#include <cstdint>

class CTestmenu : public CDevChapter {
public:
    static constexpr int32_t NR_LINES = 15;
    static constexpr int32_t TEXT_X = 50;
    static constexpr int32_t CURSOR_X = 10;
    static constexpr int32_t FIRST_Y = 100;
    static constexpr int32_t LINE_STEP = 30;

    // The line's chapter now (line 6 depends on the network ranking setting); -1 outside.
    static int32_t lineChapter(int32_t line);
    static const char* lineText(int32_t line);

    int32_t getCursor() const { return m_cursor; }

private:
    bool onCreate() override;
    bool onUpdate(float timeTick) override;
    void compose() override;

    int32_t m_cursor = 0;
};
