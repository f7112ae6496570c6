// C110MScene: the 110 m stadium (stadium, four starting blocks, the crowd, the big screen, the
// flags) and what the director does in it: the blocks at their lanes, the cameras by mode, the
// crowd flashes, the lane-3 see-through, the result view and the fireworks. Main thread only.
#pragma once

#include "dorvanex/scene/CScene.h"

#include <cstdint>

class C110MDirector;

class C110MScene : public CScene {
public:
    enum Object : uint32_t { STADIUM = 0, BLOCK_0 = 1, CROWD = 5, SCREEN = 6, FLAGS = 7 };
    // The cameras in the order createCameras makes them.
    enum Camera : uint32_t {
        CAMERA_DEBUG = 0,
        CAMERA_START = 1,
        CAMERA_INTRO = 2,
        CAMERA_RESET = 3,
        CAMERA_RACE = 4,
        CAMERA_RACE_2 = 5, // battle: player 2's half
    };
    static constexpr float AIM_SPEED_DIVISOR = 4.39f;
    static constexpr float SEE_THROUGH_ALPHA = 0.3f;

    explicit C110MScene(C110MDirector* director);

    bool buildObjects() override;
    // The blocks at the runners' characters' x and their lanes (battle: blocks 1 and 2 only).
    void placeBlocks();
    // The aiming camera's path: 1215 for characters 3 and 8, else 1214.
    void setAimPath(int32_t row) { m_aimPath = row; }
    void createCameras();
    // Camera index as made; rewound or not; an aiming camera follows runner target (or none).
    void playCamera(uint32_t index, bool rewind, int32_t target);
    // The race camera on player 1 (battle: camera 4 on the first half, 5 on the second).
    void playRaceCamera();
    void setupResultCamera();
    // Crowd flashes every 2000 ms at the points in view.
    void updateFlashes(float dt, float& timer);
    // Single mode: runner 3 at alpha 0.3 while it stands in the line from the aiming camera to
    // player 1; opaque otherwise or when not active.
    void updateSeeThrough(bool active);
    // The five bursts of the fireworks.
    void startFireworks(bool player2Won);

private:
    C110MDirector* const m_pRace;
    int32_t m_aimPath = 1214;
    uint32_t m_resultCamera = 5;
};
