// Records the render states a drawing routine is about to change, through the framework's
// layer, into the game core's one process-wide record; restoreRenderStates
// (dorvanex/core/render/GameTiming.h) puts them back. Main thread only.
#pragma once

// The current state block's blending, alpha test, depth, culling and diffuse fields, the
// current effect and technique and the last vertex format; overwrites an earlier record.
void saveRenderStates();
