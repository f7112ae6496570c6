// PP_Ball: the table tennis ball on screen: its model (scaled 1.2, with a planar shadow on the
// surface under it), its flight (CPingPangFlight, which the director launches), the spin it
// shows, and its colour trail, sampled every second update of a counter all balls share.
// Owned by the director as its key item; main thread only.
#pragma once

#include "dorvanex/events/arena/tabletennis/PingPangFlight.h"
#include "dorvanex/scene/CKeyItem.h"

#include <cstdint>
#include <memory>

class CColorTrackOwner;
class CPPColorTrack;

class PP_Ball : public CKeyItem {
public:
    static constexpr float SCALE = 1.2f;
    // The radius the flight uses until the model is loaded.
    static constexpr float DEFAULT_RADIUS = 2.4f;

    // host: the director, asked by the flight and read by the trail for its colour.
    PP_Ball(CPingPangFlightHost* host, const CColorTrackOwner* trailOwner, int32_t difficulty);
    ~PP_Ball() override;

    // The model, its texture and the trail's texture into the per-scene bank.
    bool requestResources() override;
    // The model scaled, its shadow on, its height taken; the trail's texture.
    bool setup() override;
    // The flight, the trail's samples, the spin and the model's place.
    void update(float dt) override;
    // The shadow for the surface under the ball, the model, the trail.
    void draw(float dt) override;

    CPingPangFlight& flight() { return *m_pFlight; }
    const CPingPangFlight& flight() const { return *m_pFlight; }
    CPPColorTrack& trail() { return *m_pTrail; }
    const CPPColorTrack& trail() const { return *m_pTrail; }
    void setTrailView(int32_t view);
    void setTrailVisible(bool on);
    // Moves the flight and the model there.
    void setPosition(const ZqVector3& p);
    // The model's turning stops and starts again upright.
    void resetOrientation();

    // The call counter all balls share (trail samples on its even values); tests reset it.
    static void resetSampleCounter() { m_sampleCounter = 0; }

private:
    void spin();
    void place();

    CPingPangFlightHost* const m_pHost;
    std::unique_ptr<CPingPangFlight> m_pFlight;
    std::unique_ptr<CPPColorTrack> m_pTrail;
    ZqMatrix m_spin = ZqMatrix::UNIT;

    static inline uint32_t m_sampleCounter = 0;
};
