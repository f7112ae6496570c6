/*
 * Copies the current framework state block's blending, alpha test, depth, culling and diffuse
 * settings, together with the current shader, technique number and last vertex format mask, into
 * the shared record from savedRenderStates, overwriting whatever an earlier call stored there.
 */
#include "dorvanex/events/arena/common/RenderStateSave.h"

#include "dorvanex/core/render/GameTiming.h"
#include "zq/zq.h"

void saveRenderStates() {
    SavedRenderStates& s = savedRenderStates();
    const ZqGlState* const state = ZqGlState::getCurrent();
    // With no current state block only the recorded flag is cleared, so every other field keeps
    // the values of the last successful save.
    if (state == nullptr) {
        s.recorded = false;
        return;
    }
    s.recorded = true;
    s.alphaBlendEnable = state->getAlphaBlendEnable();
    s.blendOp = static_cast<uint32_t>(state->getBlendOp());
    s.srcBlend = static_cast<uint32_t>(state->getSrcBlend());
    s.destBlend = static_cast<uint32_t>(state->getDestBlend());
    s.blendFactor = state->getBlendFactor();
    s.alphaTestEnable = state->getAlphaTestEnable();
    s.alphaFunc = static_cast<uint32_t>(state->getAlphaFunc());
    s.alphaRef = state->getAlphaRef();
    s.zMode = static_cast<uint32_t>(state->getZMode());
    s.zWriteEnable = state->getZWriteEnable();
    s.zFunc = static_cast<uint32_t>(state->getZFunc());
    s.cullMode = static_cast<uint32_t>(state->getCullMode());
    s.diffuse = state->getDiffuse();
    // The effect, technique and vertex format come from the framework's static current values, not
    // from the state block.
    s.shader = ZqGlShader::getCurrent();
    s.technique = ZqGlShader::getCurrentTechniqueNr();
    s.vertexFormatMask = ZqGlPrimitive::VertexDeclaration::m_currentVertexFormatMask;
}
