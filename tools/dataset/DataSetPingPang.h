// The table tennis stage of the data set: the stadium model (a floor, the dark green table top
// 410 x 220 at height 80 with white edges and centre line on legs, the net band from 80 to 100
// across x = 0 out to z = 125 on two posts, the barriers at |x| = 680, hall walls) and the
// plain textures its surfaces use; the player scripts of the tests and the attract demo. Plain
// data for the builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dldw {
struct Layout;
}

namespace zqds {

struct Canvas;

// The model or texture of a table tennis stage row (the stadium with stands on its four sides,
// the crowd on them, 292, and their plain textures); empty for any other row.
// True for the rows makePingPangStage makes.
bool isPingPangStageRow(uint32_t row);
std::vector<uint8_t> makePingPangStage(uint32_t row);
// The crowd frame (0 arms down, 1 arms up) a table tennis texture row shows; -1 for other rows.
int32_t pingPangCrowdFrame(uint32_t row);

// A script (tools/btn) of a player on two minutes of 16 ms frames: the middle button (serve and
// swing) tapped every periodMs from startMs on (0: never), and with up set a step a lane up
// (button 0) every two seconds, keeping to the far lane.
std::string pingPangScript(uint32_t seed, uint32_t periodMs, uint32_t startMs, bool up);
// When the attract demo's player starts tapping (ms): once the start call has gone, so that its
// taps meet the serves and returns the demo's winning game was played with.
constexpr uint32_t PING_PANG_DEMO_START_MS = 7088;
// The attract demo's recording: that player in the far lane, swinging every 100 ms.
std::vector<uint8_t> makePingPangDemoRecording();

// The table tennis parts of the event panel (layout 50): the intro layer 56's anchors 76 and
// 77 for the score and the play time, layer 57 with the two score cells 119 and 120, layer 58
// with the four time cells 115 to 118, and cell 150, the numbers 0 to 5 in six equal pieces
// (the first six of the digit strip, cell 169, in the parts texture).
void addPingPangPanel(dldw::Layout& layout, uint32_t partsTexture);
// Draws the play time's point beside the digit strip of the 256 x 256 parts texture.
void drawPingPangParts(Canvas& canvas);

// The round call in the banner layout (row 73): cell 12 a strip of nine equal pieces in the
// last free row of the layout's caption atlas, the fifth (piece 4) reading "LOVE ALL", which
// the event draws for element 1; layer 6 shows element 1 there, large, across the screen's
// middle. The round call's layout row, the atlas's size and its texture slot come from the
// caller.
void addPingPangRoundCall(dldw::Layout& layout, uint32_t atlasTexture, uint32_t atlasHeight);
void drawPingPangRoundCall(Canvas& atlas);

} // namespace zqds
