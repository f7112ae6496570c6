// Test view of the operator displays: what the newest living display shows, line by line,
// so that a page test can say "line 11 reads 'ON' in red". For tests only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTestDisp;

namespace testdisp::test {

struct Line {
    std::string text;
    uint32_t colour = 0;
    bool visible = false;
    int32_t x = 0;
    int32_t y = 0;
};

struct View {
    std::vector<Line> lines;
    int32_t selected = -1;
    int32_t helpSet = 0;
    bool prompt = false;
    int32_t promptChoice = 0;
    int32_t status = 0;
};

// The view of one display.
View viewOf(const CTestDisp& display);
// The newest display still alive; false (view empty) when there is none.
bool latest(View& out);
// The texts of a help set ("" for empty entries), five entries.
std::vector<std::string> helpSetTexts(int32_t set);

} // namespace testdisp::test
