// The weight-lifting event's scripted input and demo recording: a lifter who picks a weight,
// mashes both buttons through the two pulls, presses button 1 while the gauges are full and
// holds the balance by reversing the drift in turns. Plain data for the builder and the tests.
#pragma once

#include "tools/dataset/DataSetLongJump.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dldw {
struct Layout;
}

namespace zqds {

struct Canvas;

// The weight lifting's part of the event panel layout (row 50): the weight display with its
// arrows and limit markers, the choice caption, the lift display (two pull gauges, the balance
// bars, their labels and the level line; single and battle), the side and press prompts and
// their button marks (single and battle), the time gauge and its blink, each layer's art at its
// origin, and the anchors of the frame layers (64 single, 84 battle) that put each slot's layer
// where the screen shows it, in battle in each lifter's half; the cells grow the table to
// LIFTING_PANEL_CELLS. Their art is drawn into the titles texture (slot 0).
constexpr uint32_t LIFTING_PANEL_CELLS = 289;
void addLiftingPanel(dldw::Layout& layout);
void drawLiftingParts(Canvas& canvas);
// The label (PULL!, CHOOSE WEIGHT, the side prompts ...) that the art drawLiftingParts draws
// shows at this pixel of the canvas; null for a pixel outside every label.
const char* findLiftingLabel(uint32_t x, uint32_t y);

// One attempt of the scripted lifter, times in ms from the start of the recording: the weight
// choice (heavier steps of 5 kg, then button 1), the pulls (buttons 0 and 2 together every
// tapMs, button 1 now and then between them) and the balance (three presses of one side,
// three of the other, balanceStepMs apart). A chooseAt of 0 chooses nothing.
struct LiftAttempt {
    uint32_t chooseAt = 0;
    uint32_t heavierSteps = 0;
    uint32_t mashFrom = 0;
    uint32_t mashTo = 0;
    uint32_t tapMs = 64;
    uint32_t balanceFrom = 0;
    uint32_t balanceTo = 0;
    uint32_t balanceStepMs = 150;
    // The balance's first press: button 0 (true) or 2.
    bool firstWithButton0 = true;
};

// A tools/btn script of 16 ms frames over the given seconds with these attempts.
std::string liftingScript(uint32_t seed, uint32_t seconds,
                          const std::vector<LiftAttempt>& attempts);
// The weight-lifting demo's recording: three minutes of that lifter over both attempts.
std::vector<uint8_t> makeLiftingDemoRecording();

// The weight lifting hall (row 322: a carpeted stage whose top at y = 115 the lifters stand on,
// the competition platform on it, 400 x 400 of wood with rubber strips either side for the bar,
// and the hall's floor, stands and walls; the boxing crowd model sits on the same stands) and the
// three success lights (333 to 335: lamps on a bar above the back of the platform, right,
// middle and left as the camera sees them), as stage quads; empty for other rows.
std::vector<StageQuad> makeLiftingStage(uint32_t row);
// The plain colour of a weight lifting hall texture row; false for any other row.
bool findLiftingColour(uint32_t row, uint8_t& r, uint8_t& g, uint8_t& b);

} // namespace zqds
