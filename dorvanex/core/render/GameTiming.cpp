/*
 * The stopwatch start and the one saved render-state record live here as file-level state, and the
 * record is handed out by reference so a drawing routine can fill it before changing states.
 * restoreRenderStates copies that record back onto the current state block and effect.
 */
#include "dorvanex/core/render/GameTiming.h"

#include "zq/zq.h"

namespace {

// Zero marks "not running". stopwatchElapsed subtracts the start as an unsigned value, so a clock
// wrap still gives the true gap: start 0xFFFFFFF0 and now 0x10 give 0x20.
uint32_t g_stopwatchStart = 0;
SavedRenderStates g_savedRenderStates;

} // namespace

SavedRenderStates& savedRenderStates() {
    return g_savedRenderStates;
}

void stopwatchStart() {
    g_stopwatchStart = ZqSystem::getTime();
}

void stopwatchReset() {
    g_stopwatchStart = 0;
}

bool stopwatchIsRunning() {
    return g_stopwatchStart != 0;
}

uint32_t stopwatchElapsed() {
    return ZqSystem::getTime() - g_stopwatchStart;
}

void restoreRenderStates() {
    const SavedRenderStates& s = g_savedRenderStates;
    ZqGlState* const state = ZqGlState::getCurrent();
    if (!s.recorded || state == nullptr) {
        return;
    }
    // The technique is put back only when an effect was recorded. The blend, alpha, depth, cull
    // and diffuse states are set either way.
    if (s.shader != nullptr) {
        s.shader->setTechnique(s.technique);
    }
    state->setAlphaBlendEnable(s.alphaBlendEnable);
    state->setBlendOp(static_cast<ZqGlState::BLENDOP>(s.blendOp));
    state->setSrcBlend(static_cast<ZqGlState::BLEND>(s.srcBlend));
    state->setDestBlend(static_cast<ZqGlState::BLEND>(s.destBlend));
    state->setBlendFactor(s.blendFactor);
    state->setAlphaTestEnable(s.alphaTestEnable);
    state->setAlphaFunc(static_cast<ZqGlState::CMPFUNC>(s.alphaFunc));
    state->setAlphaRef(s.alphaRef);
    state->setZMode(static_cast<ZqGlState::ZBUFFERMODE>(s.zMode));
    state->setZWriteEnable(s.zWriteEnable);
    state->setZFunc(static_cast<ZqGlState::CMPFUNC>(s.zFunc));
    state->setCullMode(static_cast<ZqGlState::CULLMODE>(s.cullMode));
    state->setDiffuse(s.diffuse);
    // A declaration given since the save is not the device's any more once another draw
    // expects the recorded one: forcing the next set keeps the two in step.
    if (ZqGlPrimitive::VertexDeclaration::m_currentVertexFormatMask != s.vertexFormatMask) {
        ZqGlPrimitive::VertexDeclaration::m_currentVertexFormatMask = 0;
    }
}
