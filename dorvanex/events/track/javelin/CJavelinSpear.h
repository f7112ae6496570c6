// CJavelinSpear: the thrown spear, a key item that flies along a planned quadratic curve from
// the throwing line; the curve's end point is the measured distance. The thrower launches it
// (power and release angle), starts its flight and reads its points for the cameras and the
// effects. Without a model it still flies (nothing is drawn). Main thread only.
#pragma once

#include "dorvanex/scene/CKeyItem.h"
#include "zq/zq.h"

#include <cstdint>

class CJavelinSpear : public CKeyItem {
public:
    enum class Flight : int32_t { IN_HAND = 0, RELEASE = 1, FLYING = 2, LANDED = 3 };

    explicit CJavelinSpear(int32_t character);

    // The model row of the character's spear into bank 1.
    bool requestResources() override;
    // Loads the model (shadow on, not drawn); false without it.
    bool setup() override;
    void update(float dt) override;

    // power: 0..1 of the full speed; angle: the release angle (radians); hand: where it leaves.
    void launch(float power, float angle, const ZqVector3& hand);
    void startFlight();
    void reset();
    // The flight state back to in hand (at the start of an attempt).
    void takeInHand() { m_flight = Flight::IN_HAND; }

    Flight getFlight() const { return m_flight; }
    bool isInHand() const { return m_flight == Flight::IN_HAND; }
    bool hasLanded() const { return m_flight == Flight::LANDED; }
    // P2.x - P0.x (cm).
    float plannedDistance() const { return m_p2.x - m_p0.x; }
    const ZqVector3& getPosition() const { return m_position; }
    float getAngle() const { return m_angle; }
    ZqVector3 getTip() const;
    ZqVector3 getGrip() const;
    const ZqVector3& getP0() const { return m_p0; }
    const ZqVector3& getP1() const { return m_p1; }
    const ZqVector3& getP2() const { return m_p2; }
    const ZqVector3& getApex() const { return m_apex; }
    const ZqVector3& getMid() const { return m_mid; }
    // ms from the launch to the curve's highest point.
    float getApexTime() const { return m_apexTime; }
    float getTime() const { return m_time; }
    bool hasPassedApexTime() const { return m_passedApexTime; }
    int32_t getModelRow() const { return m_modelRow; }
    // The curve at parameter s.
    ZqVector3 curve(float s) const;

private:
    void place();
    // Position and pitch on the curve at the flight time.
    void followCurve();

    int32_t m_modelRow = 0;
    Flight m_flight = Flight::LANDED;
    ZqVector3 m_position{0.0f, 0.0f, 0.0f};
    float m_angle = 0.0f;
    uint8_t m_passedApexTime = false;
    ZqVector3 m_p0{0.0f, 0.0f, 0.0f};
    ZqVector3 m_p1{0.0f, 0.0f, 0.0f};
    ZqVector3 m_p2{0.0f, 0.0f, 0.0f};
    ZqVector3 m_apex{0.0f, 0.0f, 0.0f};
    ZqVector3 m_mid{0.0f, 0.0f, 0.0f};
    float m_apexTime = 0.0f;
    float m_speed = 0.0f;
    float m_time = 0.0f;
};
