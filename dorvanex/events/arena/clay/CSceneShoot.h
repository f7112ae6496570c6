// CSceneShoot: the shooting range: a slowly turning sky (object 0, turned a random whole number
// of degrees at build, spinning 0.2 degrees a second one way or the other), the stadium with
// its stand and trap houses (object 1) and the crowd (object 2, two frames of 500 ms), and the
// eight launch points the targets fly between. A model that does not load ends building at
// once, keeping the objects made before it. Main thread only.
#pragma once

#include "dorvanex/scene/CScene.h"
#include "zq/zq.h"

class CSceneShoot : public CScene {
public:
    static constexpr uint32_t NR_LAUNCH_POINTS = 8;

    CSceneShoot();

    bool buildObjects() override;

    // Copies eight points.
    void setLaunchPoints(const ZqVector3* points);
    // Point i (0..7; others give point 0).
    const ZqVector3& getLaunchPoint(uint32_t i) const;
    // Turns the sky by dt (ms) x spin / 1000.
    void rotateSky(float dt);
    float getSkySpin() const { return m_skySpin; }
    float getSkyAngle() const { return m_skyAngle; }

private:
    ZqVector3 m_launchPoints[NR_LAUNCH_POINTS] = {};
    float m_skySpin = 0.0f;
    float m_skyAngle = 0.0f;
    CSPModel* m_pSky = nullptr;
};
