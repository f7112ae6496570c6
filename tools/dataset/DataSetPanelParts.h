// Small steps the events' additions to the shared layouts (the event panel, layout 50) build
// with: a key track, a still position, a cell's track and a layer of the 640 x 480 frame.
// Header only. Plain data for the builder.
#pragma once

#include "dorvanex/dld/CDldFormat.h"
#include "tools/dld/DldWriter.h"

#include <cstdint>
#include <vector>

namespace zqds::panel_parts {

// Adds a key track of a kind (dldfmt::KEY_...); its index.
inline int32_t addKeys(dldw::Layout& l, const uint32_t kind, const std::vector<dldw::Key>& keys) {
    l.keyTracks.push_back({kind, keys});
    return static_cast<int32_t>(l.keyTracks.size() - 1);
}

// A position that holds at (x, y).
inline int32_t at(dldw::Layout& l, const int32_t x, const int32_t y) {
    return addKeys(l, dldfmt::KEY_POSITION, {{0, x, y}});
}

// A cell shown from frame 0 to `end` at a position key track, with an optional scale track.
inline dldw::Track track(const uint32_t cell, const int16_t end, const int32_t position,
                         const int32_t scale = dldw::DEFAULT_KEYS) {
    dldw::Track t;
    t.index = static_cast<uint16_t>(cell);
    t.first = 0;
    t.end = end;
    t.keys[dldfmt::KEY_POSITION] = position;
    t.keys[dldfmt::KEY_SCALE] = scale;
    return t;
}

// Layer i set to `frames` frames of the 640 x 480 frame.
inline dldw::Layer& layer(dldw::Layout& l, const uint32_t i, const uint32_t frames) {
    dldw::Layer& out = l.layers.at(i);
    out.frames = frames;
    out.width = 640;
    out.height = 480;
    return out;
}

} // namespace zqds::panel_parts
