// The quads a frame put in the layout queues, as the straight batch's quads: each slot's
// bounding rectangle in pixels and texture coordinates, its first vertex's colour, on a batch
// texture of the slot texture's size, grouped by texture (stable) so that each texture is one
// draw. For the drawing benchmarks' peer. Depends on the layout queues (dorvanex dld).
#pragma once

#include "bench/support/FinishedFrame.h"
#include "bench/support/QuadBatch.h"
#include "dorvanex/dld/CDldDraw.h"
#include "zq/gl/ZqGlTexture.h"

#include <algorithm>
#include <map>
#include <vector>

namespace zqbench {

// Copies of every slot queued now, in queue order.
inline std::vector<CDldQuadSlot> queuedSlots() {
    std::vector<CDldQuadSlot> out;
    for (uint32_t p = 0; p < CDldQueues::NR_QUEUES; ++p) {
        for (uint32_t i = 0; i < CDldQueues::getCount(p); ++i) {
            out.push_back(CDldQueues::getSlot(p, i));
        }
    }
    return out;
}

inline std::vector<QuadBatch::Quad> batchQuads(QuadBatch& batch,
                                               const std::vector<CDldQuadSlot>& slots) {
    std::map<const ZqGlTexture*, uint32_t> textures;
    std::vector<QuadBatch::Quad> quads;
    for (const CDldQuadSlot& slot : slots) {
        if (slot.texture == nullptr || slot.count == 0) {
            continue;
        }
        auto it = textures.find(slot.texture);
        if (it == textures.end()) {
            it = textures
                     .emplace(slot.texture, batch.makeTexture(slot.texture->getWidth(),
                                                              slot.texture->getHeight()))
                     .first;
        }
        const CDldVertex& v0 = slot.vertices[0];
        float x0 = v0.x, x1 = v0.x, y0 = v0.y, y1 = v0.y, u0 = v0.u, u1 = v0.u, t0 = v0.v,
              t1 = v0.v;
        for (uint32_t i = 1; i < slot.count; ++i) {
            const CDldVertex& v = slot.vertices[i];
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y);
            y1 = std::max(y1, v.y);
            u0 = std::min(u0, v.u);
            u1 = std::max(u1, v.u);
            t0 = std::min(t0, v.v);
            t1 = std::max(t1, v.v);
        }
        quads.push_back({it->second, x0, y0, x1 - x0, y1 - y0, u0, t0, u1, t1, v0.color});
    }
    std::stable_sort(
        quads.begin(), quads.end(),
        [](const QuadBatch::Quad& a, const QuadBatch::Quad& b) { return a.texture < b.texture; });
    return quads;
}

// The peer's benchmark body: the slots' quads through a straight batch on a width x height
// target, whole frames (timeFinishedFrames), itemsPerFrame counted a frame.
inline void runBatchedSlots(benchmark::State& state, const std::vector<CDldQuadSlot>& slots,
                            const float width, const float height, const int64_t itemsPerFrame) {
    QuadBatch batch(static_cast<uint32_t>(slots.size()), width, height);
    if (!batch.ok()) {
        state.SkipWithError("the batch's program did not build");
        return;
    }
    const std::vector<QuadBatch::Quad> quads = batchQuads(batch, slots);
    if (!batch.drawsCleanly(quads)) {
        state.SkipWithError("the device refused a call of the batch");
        return;
    }
    timeFinishedFrames(state, [&batch, &quads] { batch.draw(quads); });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * itemsPerFrame);
}

} // namespace zqbench
