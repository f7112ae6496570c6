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

// The model or texture of a table tennis stage row; empty for any other row.
std::vector<uint8_t> makePingPangStage(uint32_t row);

// A script (tools/btn) of a player on two minutes of 16 ms frames: the middle button (serve and
// swing) tapped every periodMs from startMs on (0: never), and with up set a step a lane up
// (button 0) every two seconds, keeping to the far lane.
std::string pingPangScript(uint32_t seed, uint32_t periodMs, uint32_t startMs, bool up);
// The attract demo's recording: that player in the far lane, swinging every 100 ms.
std::vector<uint8_t> makePingPangDemoRecording();

// The table tennis parts of the event panel (layout 50): the intro layer 56's anchors 76 and
// 77 for the score and the play time, layer 57 with the two score cells 119 and 120, layer 58
// with the four time cells 115 to 118, and cell 150, the numbers 0 to 5 in six equal pieces
// (the first six of the digit strip, cell 169, in the parts texture).
void addPingPangPanel(dldw::Layout& layout, uint32_t partsTexture);

} // namespace zqds
