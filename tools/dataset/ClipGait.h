// The legs of the clips whose feet bear the body on the ground: the track events' runs, the
// hurdles' clearance strides, the long jump's last strides into the board and its flight. The hips
// go where the event's rule and the clip's own carry put them frame by frame; each foot stays
// planted where it came down while it bears the body, and swings to its next place between, the
// leg's angles solved for it on the figure's own leg lengths. A key on every frame; the upper body
// as the clip's pose keys it. Private to tools/dataset; plain functions.
#pragma once

#include "tools/dataset/ClipMotion.h"
#include "tools/dataset/ClipTable.h"

namespace zqds::figure {

// Whether gaitMotion writes the row's legs.
bool hasGait(const ClipRow& row);

// The row's motion on a man's or a woman's figure: a pose and a carry on every frame.
Motion gaitMotion(const ClipRow& row, bool female);

} // namespace zqds::figure
