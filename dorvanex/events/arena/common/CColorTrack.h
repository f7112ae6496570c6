// Colour trails: a fading, additive ribbon behind a moving object, CPPColorTrack behind the
// table-tennis ball (a point per sample, widened along world z) and CFencingColorTrack behind
// the fencer's blade (the foil's base and tip per sample). Each keeps a short history of
// samples, turns it into a textured triangle strip in a primitive made once at its capacity,
// and is drawn through the render queue by a one-frame companion, CColorTrackVB, that
// queueColorTrack puts into render group 2.
// Not for: deciding when to sample (the owners do) or drawing opaque geometry.
// Depends on the framework's primitive, state, effect and camera classes, the game's camera
// manager and render queue, and the render-state record (saveRenderStates/restoreRenderStates).
// Main thread only.
#pragma once

#include "dorvanex/scene/CRenderObj.h"
#include "zq/zq.h"

#include <array>
#include <cstdint>
#include <memory>

class ZqGlPrimitive;
class ZqGlTexture;

// One vertex of the ribbon as it is built: position, colour as ARGB, texture coordinates.
struct ColorTrackVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t argb = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// What the ball trail asks its owner: the shot type of the last stroke, which picks the colour.
class CColorTrackOwner {
public:
    virtual ~CColorTrackOwner() = default;
    virtual int32_t getTrackShotType() const = 0;
};

class CColorTrack {
public:
    static constexpr float SORT_KEY = 1000.0f;
    // The ribbon's own projection: vertical field of view, near and far planes.
    static constexpr float FOV_Y = 0.7853982f;
    static constexpr float NEAR_PLANE = 10.0f;
    static constexpr float FAR_PLANE = 65536.0f;

    virtual ~CColorTrack();
    CColorTrack(const CColorTrack&) = delete;
    CColorTrack& operator=(const CColorTrack&) = delete;

    void setActive(const bool on) { m_active = on; }
    bool isActive() const { return m_active; }
    void setTexture(const ZqGlTexture* const texture) { m_pTexture = texture; }
    // 0 draws with the main camera and rebuilds the vertices; another value draws the vertices
    // built for view 0 with the sub camera (the second half of a split screen).
    void setView(const int32_t view) { m_view = view; }
    int32_t getView() const { return m_view; }
    // Every sample goes and the trail turns inactive.
    void clearSamples();
    virtual uint32_t getNrSamples() const = 0;
    // The vertex list of the held samples into out (room for two per sample); the pairs built.
    virtual uint32_t buildVertices(ColorTrackVertex* out) const = 0;

    // The companion's draw steps. setStates records and sets the states and the effect when
    // the ribbon will draw (active, two pairs or more, a primitive) and touches nothing
    // otherwise; draw draws the strip; restoreStates puts everything back.
    void setStates();
    void draw();
    void restoreStates();
    float getSortKey() const { return SORT_KEY; }

    // Triangles of the last draw (0 when the last setStates prepared nothing).
    uint32_t getLastTriangles() const { return m_lastTriangles; }

protected:
    // capacity: samples held at most; the primitive holds two vertices for each.
    explicit CColorTrack(uint32_t capacity);
    virtual void clearSampleList() = 0;
    // Extra states a trail sets beside the shared ones.
    virtual void setOwnStates(ZqGlState& /*state*/) const {}

private:
    struct PrimitiveRelease {
        void operator()(ZqGlPrimitive* p) const;
    };

    std::unique_ptr<ZqGlPrimitive, PrimitiveRelease> m_pPrimitive;
    const ZqGlTexture* m_pTexture = nullptr;
    uint32_t m_capacity = 0;
    int32_t m_view = 0;
    // Pairs written into the primitive by the last view-0 build.
    uint32_t m_builtPairs = 0;
    uint32_t m_preparedPairs = 0;
    uint32_t m_lastTriangles = 0;
    bool m_active = false;
};

// The ball trail: 18 samples, newest last. An inactive update drops the newest.
class CPPColorTrack : public CColorTrack {
public:
    static constexpr uint32_t CAPACITY = 18;
    // Rows of the colour table (R, G, B), and the shot types that pick rows 2 and 1.
    static constexpr uint32_t COLOURS[3] = {0xFAFAFAu, 0xFF0000u, 0xF4FF43u};
    static constexpr int32_t SHOT_TYPE_LIME = 5;
    static constexpr int32_t SHOT_TYPE_RED = 8;

    // owner: read for the shot type at each build (null: type 0).
    explicit CPPColorTrack(const CColorTrackOwner* owner);

    // Drops the oldest when full, then appends.
    void addSample(const ZqVector3& position);
    // Drops the newest, when any.
    void removeSample();
    uint32_t getNrSamples() const override { return m_count; }
    const ZqVector3& getSample(const uint32_t i) const { return m_samples[i]; }
    uint32_t buildVertices(ColorTrackVertex* out) const override;

private:
    void clearSampleList() override { m_count = 0; }

    const CColorTrackOwner* m_pOwner;
    std::array<ZqVector3, CAPACITY> m_samples{};
    uint32_t m_count = 0;
};

// The blade trail: 75 samples of base and tip, newest first. An inactive update drops the
// oldest and turns the trail inactive once it is empty.
class CFencingColorTrack : public CColorTrack {
public:
    static constexpr uint32_t CAPACITY = 75;
    static constexpr uint32_t COLOUR = 0xFFFFA0u;
    static constexpr uint8_t ALPHA_REF = 2;
    struct Sample {
        ZqVector3 base;
        ZqVector3 tip;
    };

    CFencingColorTrack();

    // Drops the oldest when full, then inserts at the front.
    void addSample(const ZqVector3& base, const ZqVector3& tip);
    // Drops the oldest, when any; otherwise the trail turns inactive.
    void removeSample();
    uint32_t getNrSamples() const override { return m_count; }
    const Sample& getSample(const uint32_t i) const { return m_samples[i]; }
    uint32_t buildVertices(ColorTrackVertex* out) const override;

private:
    void clearSampleList() override { m_count = 0; }
    void setOwnStates(ZqGlState& state) const override;

    std::array<Sample, CAPACITY> m_samples{};
    uint32_t m_count = 0;
};

// The one-frame render object that draws a track from the render queue's translucent list; a
// null track draws nothing.
class CColorTrackVB : public CRenderBase {
public:
    explicit CColorTrackVB(CColorTrack* const track) : m_pTrack(track) {}
    bool isTransparent() const override { return true; }
    void setTransparentStates() override;
    void drawTransparent() override;
    void endDraw() override;
    float getSortKey() const override;

private:
    CColorTrack* m_pTrack;
};

// Queues a companion of the track into render group 2 of the living render queue; a full
// render pool drops it (counted by the queue). False when nothing was queued.
bool queueColorTrack(CColorTrack* track);
