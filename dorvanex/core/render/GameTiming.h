// Timing and device services of the game core: a process-wide stopwatch on the framework's
// millisecond clock (ZqSystem::getTime), and restoreRenderStates, which puts back the render
// states a drawing routine recorded in savedRenderStates() before changing them.
#pragma once

#include <cstdint>

class ZqGlShader;

void stopwatchStart();
void stopwatchReset();
// A start taken at clock value 0 reads as not running.
bool stopwatchIsRunning();
// Clock now minus the start, wrapping; the raw clock when never started.
uint32_t stopwatchElapsed();

// Render states a drawing routine recorded through the framework's layer before changing them
// (saveRenderStates): the current state block's blending, alpha test, depth and culling fields
// and its diffuse colour, the current effect and technique, and the vertex format last given
// to the device. restoreRenderStates sets them back through the same layer.
struct SavedRenderStates {
    bool recorded = false;
    bool alphaBlendEnable = false;
    uint32_t blendOp = 0;
    uint32_t srcBlend = 0;
    uint32_t destBlend = 0;
    uint32_t blendFactor = 0;
    bool alphaTestEnable = false;
    uint32_t alphaFunc = 0;
    uint8_t alphaRef = 0;
    uint32_t zMode = 0;
    bool zWriteEnable = true;
    uint32_t zFunc = 0;
    uint32_t cullMode = 0;
    uint32_t diffuse = 0xFFFFFFFFu;
    ZqGlShader* shader = nullptr;
    unsigned int technique = 0;
    uint32_t vertexFormatMask = 0;
};
// The one record (this layer keeps it; main thread only). A second save before a restore
// overwrites the first.
SavedRenderStates& savedRenderStates();

// Sets the recorded states back on the current state block and effect; nothing when nothing
// was recorded or no state block is current. The device's vertex declaration is left for the
// next draw to set again when another was given since the save.
void restoreRenderStates();
