// The long jump's and the javelin's parts of the shared layouts. In the event panel (layout
// 50): the long jump's speed bars and the intro anchors that place them; the javelin's root
// panel anchors, its power gauge in three parts and its angle dial. In the result layout (42):
// the plain row-frame layer the track events' result rows play. Art goes on the panel's parts
// texture (256 x 256), in areas nothing else paints.
#pragma once

#include "DataSetText.h"
#include "tools/dld/DldWriter.h"

namespace zqds {

// Layout 50's cells and layers of both events; parts is the panel's parts texture.
void addTrackPanels(dldw::Layout& layout, uint32_t parts);
void paintTrackPanelParts(Canvas& parts);
// Layout 42's row-frame layer (32).
void addTrackBoardRows(dldw::Layout& layout);

} // namespace zqds
