/*
 * Turns textured rectangles into screen polygons. Corners are transformed by the matrix's 2D part,
 * given texture coordinates and a packed color, and clipped against the clip stack's edges. Each
 * polygon is then reported to an optional observer and either drawn at once as a triangle fan or
 * split into the slots of a per-priority queue. All calls share the module state: the current
 * priority, the observer and its suppress flag, the source stamp put on observed polygons, and
 * split views, which are only stored and returned here.
 */
#include "dorvanex/dld/CDldDraw.h"

#include "dorvanex/dld/CDldFile.h"
#include "zq/zq.h"

#include <algorithm>
#include <cmath>

namespace {

// Fixed storage per priority; g_counts[p] is how many of the first slots of queue p are in use.
CDldQuadSlot g_slots[CDldQueues::NR_QUEUES][CDldQueues::NR_SLOTS];
uint32_t g_counts[CDldQueues::NR_QUEUES] = {};
// queuePolygon uses whatever was last set; a priority of NR_QUEUES or more queues nothing.
uint32_t g_priority = CDldQueues::IDLE_PRIORITY;
CDldDrawObserver g_observer = nullptr;
void* g_observerUser = nullptr;
bool g_drawNothing = false;
const void* g_source = nullptr;
CDldSourceKind g_sourceKind = CDldSourceKind::None;
int32_t g_owner = -1;
bool g_split = false;
CDldSplitViews g_splitViews;

// Maps 0..1 to 0..255 by rounding and clamping: 0.5 gives lround(127.5) = 128, -0.2 gives 0 and
// 1.3 gives 255.
uint32_t channel(const float f) {
    const long v = std::lround(f * 255.0f);
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Alpha goes in the top byte, which observe reads back with >> 24.
uint32_t packColor(const CDldRenderInfo& info) {
    return channel(info.alpha) << 24 | channel(info.red) << 16 | channel(info.green) << 8 |
           channel(info.blue);
}

// Signed distance-like value of p against edge a-b; negative is outside for side 1.
float edgeValue(const CDldClipStack::Edge& e, const CDldVertex& p) {
    return (e.ax - p.x) * (e.by - e.ay) + (p.y - e.ay) * (e.bx - e.ax);
}

// A value of exactly zero, a point on the edge, counts as inside for either side.
bool outside(const CDldClipStack::Edge& e, const float value) {
    return e.side != 0 ? value < 0.0f : value > 0.0f;
}

// One Sutherland–Hodgman pass. For each edge p→q it keeps p when p is inside, and adds the
// crossing point when p and q are on different sides. Position, w and u, v are interpolated by t =
// vp / (vp - vq); the other fields are copied from p. For example vp = 2 and vq = -6 give t =
// 0.25, a quarter of the way from p to q.
uint32_t clipEdge(const CDldClipStack::Edge& e, const CDldVertex* in, const uint32_t n,
                  CDldVertex* out) {
    uint32_t m = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const CDldVertex& p = in[i];
        const CDldVertex& q = in[(i + 1) % n];
        const float vp = edgeValue(e, p);
        const float vq = edgeValue(e, q);
        const bool pOut = outside(e, vp);
        const bool qOut = outside(e, vq);
        if (!pOut) {
            out[m++] = p;
        }
        if (pOut != qOut && vp != vq) {
            const float t = vp / (vp - vq);
            CDldVertex c = p;
            c.x = p.x + (q.x - p.x) * t;
            c.y = p.y + (q.y - p.y) * t;
            c.w = p.w + (q.w - p.w) * t;
            c.u = p.u + (q.u - p.u) * t;
            c.v = p.v + (q.v - p.v) * t;
            out[m++] = c;
        }
    }
    return m;
}

// Reports the bounding box of the final, clipped points in screen and texture space, the alpha of
// the first point, and the current source stamp.
void observe(const ZqGlTexture* const texture, const CDldVertex* const points, const uint32_t n) {
    CDldDrawnPolygon p;
    p.texture = texture;
    p.left = p.right = points[0].x;
    p.top = p.bottom = points[0].y;
    p.u0 = p.u1 = points[0].u;
    p.v0 = p.v1 = points[0].v;
    for (uint32_t i = 1; i < n; ++i) {
        p.left = std::min(p.left, points[i].x);
        p.right = std::max(p.right, points[i].x);
        p.top = std::min(p.top, points[i].y);
        p.bottom = std::max(p.bottom, points[i].y);
        p.u0 = std::min(p.u0, points[i].u);
        p.u1 = std::max(p.u1, points[i].u);
        p.v0 = std::min(p.v0, points[i].v);
        p.v1 = std::max(p.v1, points[i].v);
    }
    p.alpha = static_cast<float>(points[0].color >> 24) / 255.0f;
    p.source = g_source;
    p.sourceKind = g_sourceKind;
    p.owner = g_owner;
    g_observer(p, g_observerUser);
}

// With fewer than three points, such as a polygon clipped away to 0, nothing is reported or drawn.
// The immediate path fans around point 0 into n - 2 triangles: a clipped pentagon gives 3
// triangles and 9 vertices.
void drawPolygon(const ZqGlTexture* const texture, const CDldRenderInfo& info,
                 const CDldVertex* const points, const uint32_t n) {
    if (n < 3) {
        return;
    }
    if (g_observer != nullptr) {
        observe(texture, points, n);
        if (g_drawNothing) {
            return;
        }
    }
    if (info.getPath() == CDldRenderInfo::PATH_IMMEDIATE) {
        CDldVertex triangles[3 * (CDldQueues::MAX_POINTS - 2)];
        uint32_t k = 0;
        for (uint32_t i = 1; i + 1 < n; ++i) {
            triangles[k++] = points[0];
            triangles[k++] = points[i];
            triangles[k++] = points[i + 1];
        }
        dldDrawImmediate(texture, info.getBlend(), info.getFilter(), triangles, k);
        return;
    }
    CDldQueues::queuePolygon(texture, info.getBlend(), info.getFilter(), points, n);
}

// Uses only the matrix's 2D part as a row vector: x' = x·_11 + y·_21 + _41 and y' = x·_12 + y·_22
// + _42. Rotation, scale and translation in the plane pass through, and the other terms are not
// read. A null texture draws nothing.
void drawCorners(const ZqGlTexture* const texture, const CDldRect& rect, const float (&texel)[4][2],
                 const float (&local)[4][2], const CDldRenderInfo& info, const ZqMatrix& matrix,
                 const CDldClipStack* const clip) {
    if (texture == nullptr) {
        return;
    }
    float corner[4][2];
    for (int i = 0; i < 4; ++i) {
        corner[i][0] = local[i][0] * matrix._11 + local[i][1] * matrix._21 + matrix._41;
        corner[i][1] = local[i][0] * matrix._12 + local[i][1] * matrix._22 + matrix._42;
    }
    CDldVertex points[CDldQueues::MAX_POINTS];
    const uint32_t n = dldMakePolygon(texture->getWidth(), texture->getHeight(), texel, corner,
                                      info, clip, points);
    drawPolygon(texture, info, points, n);
}

} // namespace

// drawNothing counts only while an observer is set, so clearing the observer also brings drawing
// back.
void dldSetDrawObserver(const CDldDrawObserver observer, void* const user, const bool drawNothing) {
    g_observer = observer;
    g_observerUser = user;
    g_drawNothing = observer != nullptr && drawNothing;
}

// Stamped on every observed polygon until it is set again; drawing itself does not read it.
void dldSetDrawSource(const void* const source, const CDldSourceKind kind, const int32_t owner) {
    g_source = source;
    g_sourceKind = kind;
    g_owner = owner;
}

const void* dldGetDrawSource() {
    return g_source;
}

CDldSourceKind dldGetDrawSourceKind() {
    return g_sourceKind;
}

int32_t dldGetDrawOwner() {
    return g_owner;
}

// The views are copied. Null only turns the split off, and dldGetSplitViews then hides the old
// copy.
void dldSetSplitViews(const CDldSplitViews* const views) {
    g_split = views != nullptr;
    if (views != nullptr) {
        g_splitViews = *views;
    }
}

const CDldSplitViews* dldGetSplitViews() {
    return g_split ? &g_splitViews : nullptr;
}

namespace CDldQueues {

// An out-of-range priority gives 0 instead of asserting as getSlot does.
uint32_t getCount(const uint32_t priority) {
    return priority < NR_QUEUES ? g_counts[priority] : 0;
}

const CDldQuadSlot& getSlot(const uint32_t priority, const uint32_t slot) {
    ZQ_ASSERT(priority < NR_QUEUES, "priority out of range");
    ZQ_ASSERT(slot < NR_SLOTS, "slot out of range");
    return g_slots[priority][slot];
}

// Only slots below each count are reset; slots past it have not been filled since the last clear.
void clearAll() {
    for (uint32_t p = 0; p < NR_QUEUES; ++p) {
        for (uint32_t i = 0; i < g_counts[p]; ++i) {
            g_slots[p][i].texture = nullptr;
            g_slots[p][i].count = 0;
        }
        g_counts[p] = 0;
    }
}

// Fans the polygon around point 0 and packs the triangles into consecutive slots of the current
// queue. A new slot starts whenever three more vertices would pass MAX_VERTICES, and each slot
// records texture, blend and filter. When the queue fills, the rest of the polygon is dropped.
// true means at least one slot was taken, even if only part of the polygon fit.
bool queuePolygon(const ZqGlTexture* const texture, const uint32_t blend, const uint32_t filter,
                  const CDldVertex* const points, const uint32_t count) {
    const uint32_t p = g_priority;
    if (p >= NR_QUEUES || texture == nullptr || count < 3) {
        return false;
    }
    bool queued = false;
    for (uint32_t i = 1; i + 1 < count;) {
        if (g_counts[p] >= NR_SLOTS) {
            break;
        }
        CDldQuadSlot& slot = g_slots[p][g_counts[p]++];
        slot.texture = texture;
        slot.blend = blend;
        slot.filter = filter;
        slot.count = 0;
        for (; i + 1 < count && slot.count + 3 <= CDldQuadSlot::MAX_VERTICES; ++i) {
            slot.vertices[slot.count++] = points[0];
            slot.vertices[slot.count++] = points[i];
            slot.vertices[slot.count++] = points[i + 1];
        }
        queued = true;
    }
    return queued;
}

} // namespace CDldQueues

void dldSetCurrentPriority(const uint32_t priority) {
    g_priority = priority;
}

uint32_t dldGetCurrentPriority() {
    return g_priority;
}

// Builds the four corners in order, each shifted by half a pixel, with z 0, w 1, the packed color,
// and texel coordinates divided by the texture size: texel 32 on a 128-wide texture gives u =
// 0.25. u and v are capped at 1 but not at 0, and a zero size gives 0. The result is 0 when fewer
// than three points remain.
uint32_t dldMakePolygon(const float texWidth, const float texHeight, const float (&texel)[4][2],
                        const float (&corner)[4][2], const CDldRenderInfo& info,
                        const CDldClipStack* const clip,
                        CDldVertex (&out)[CDldQueues::MAX_POINTS]) {
    const uint32_t color = packColor(info);
    const float iw = texWidth > 0.0f ? 1.0f / texWidth : 0.0f;
    const float ih = texHeight > 0.0f ? 1.0f / texHeight : 0.0f;
    for (int i = 0; i < 4; ++i) {
        const float u = texel[i][0] * iw;
        const float v = texel[i][1] * ih;
        out[i] = {corner[i][0] - 0.5f, corner[i][1] - 0.5f, 0.0f, 1.0f, color,
                  u > 1.0f ? 1.0f : u, v > 1.0f ? 1.0f : v};
    }
    uint32_t n = 4;
    if (clip != nullptr && clip->count != 0) {
        CDldVertex other[CDldQueues::MAX_POINTS];
        // Each pass reads the previous result and writes into the other buffer, and the two are
        // swapped after each pass; a result that ends up in other is copied back into out.
        CDldVertex* in = out;
        CDldVertex* to = other;
        const uint32_t edges =
            clip->count < CDldClipStack::MAX_EDGES ? clip->count : CDldClipStack::MAX_EDGES;
        // Stops as soon as the polygon has collapsed below three points.
        for (uint32_t e = 0; e < edges && n >= 3; ++e) {
            // Each edge adds at most one point; the buffers hold four plus one per edge.
            n = clipEdge(clip->edges[e], in, n, to);
            CDldVertex* const t = in;
            in = to;
            to = t;
        }
        if (in != out) {
            for (uint32_t i = 0; i < n; ++i) {
                out[i] = in[i];
            }
        }
    }
    return n >= 3 ? n : 0;
}

// rect is both the texel area and the local quad: x and y give the texture origin, and width and
// height are both the texel size and the quad size. The image is therefore one texel per unit
// before the matrix, with its top left at local (0, 0).
void dldDrawTexture(const ZqGlTexture* const texture, const CDldRect& rect,
                    const CDldRenderInfo& info, const ZqMatrix& matrix,
                    const CDldClipStack* const clip) {
    const float w = rect.width, h = rect.height;
    const float x = rect.x, y = rect.y;
    const float local[4][2] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    const float texel[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    drawCorners(texture, rect, texel, local, info, matrix, clip);
}

// The four points are the local corners and also texel offsets from rect's origin, so a
// non-rectangular shape samples the matching region of the texture.
void dldDrawTextureQuad(const ZqGlTexture* const texture, const CDldRect& rect,
                        const float (&p)[4][2], const CDldRenderInfo& info, const ZqMatrix& matrix,
                        const CDldClipStack* const clip) {
    float texel[4][2];
    for (int i = 0; i < 4; ++i) {
        texel[i][0] = rect.x + p[i][0];
        texel[i][1] = rect.y + p[i][1];
    }
    drawCorners(texture, rect, texel, p, info, matrix, clip);
}

void dldDrawCell(const CDldFile& file, const CDldCell& cell, const CDldRenderInfo& info,
                 const ZqMatrix& matrix, const CDldClipStack* const clip) {
    // A cell flagged CELL_NO_TEXTURE in its texture field has nothing to draw.
    if ((cell.texture & dldfmt::CELL_NO_TEXTURE) != 0) {
        return;
    }
    const CDldRect rect{cell.x, cell.y, cell.width, cell.height};
    dldDrawTexture(file.getTexture(cell.texture), rect, info, matrix, clip);
}

void dldDrawCellById(const CDldFile& file, const uint32_t cell, const CDldRenderInfo& info,
                     const ZqMatrix& matrix, const CDldClipStack* const clip) {
    // An id past the cell table is ignored.
    if (cell < file.getTables().getCellCount()) {
        dldDrawCell(file, file.getTables().getCell(cell), info, matrix, clip);
    }
}

void dldDefaultCellCallback(const CDldCellInfo& info, void* const user) {
    // user must point to the CDldFile the cell ids refer to; a null user draws nothing.
    if (user != nullptr) {
        dldDrawCellById(*static_cast<const CDldFile*>(user), info.cell, *info.info, *info.matrix,
                        info.clip);
    }
}
