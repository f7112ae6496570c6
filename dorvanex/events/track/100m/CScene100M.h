// CScene100M: the 100 m stadium (stadium, four starting blocks, the big screen, two flipping
// crowds) and what the director does in it: runners and blocks at their lanes, the race and
// result cameras, the split-screen hooks, the crowd flashes, the lane-3 see-through and the
// fireworks. The lanes, blocks and cameras follow the mode (single: four lanes, battle: two).
// Main thread only.
#pragma once

#include "dorvanex/scene/CScene.h"

#include <cstdint>

class C100MDirector;

class CScene100M : public CScene {
public:
    enum Object : uint32_t {
        STADIUM = 0,
        BLOCK_0 = 1,
        SCREEN = 5,
        CROWD = 6,
        FLAGS = 7,
        NR_OBJECTS = 8,
    };
    // The cameras in the order onStarted makes them.
    enum Camera : uint32_t {
        CAMERA_START = 0,
        CAMERA_INTRO = 1,
        CAMERA_RACE = 2,
        CAMERA_RACE_2 = 3, // single: the result view; battle: player 2's race camera
        CAMERA_RESET = 4,  // single: the result path; battle: player 1's result view
        CAMERA_RESULT_2 = 5,
    };
    static constexpr float AIM_SPEED_DIVISOR = 1.25f * 2.0f / (28.0f / 60.0f);
    static constexpr uint32_t NR_FLASH_POINTS = 14;

    explicit CScene100M(C100MDirector* director);

    bool buildObjects() override;

    // Runners visible, turned, runner state 1, at their lanes' start (states 1, 3, 12).
    void placeRunnersAtBlocks();
    void shiftRunners(float dx);
    void placeBlocks();
    // The cameras of onStarted; camera 0 selected without rewind.
    void createCameras();
    // Camera index as the director's; an aiming camera follows the target runner (or none).
    void selectRaceCamera(uint32_t index, bool rewind, int32_t target, uint8_t loopMode);
    void selectSplitCameras(uint32_t main, uint32_t sub);
    void setupResultCameras();
    // Crowd flashes every 2000 ms at the points in view; the count played so far.
    void updateFlashes(float dt);
    uint32_t getFlashesPlayed() const { return m_flashesPlayed; }
    // Single mode: lane 3 at half alpha while it stands between the camera and player 1.
    void updateSeeThrough(bool active);
    // Fireworks and the winner effect, unless a tie.
    void celebrate(bool tie, bool player1Won);
    void setBlockVisible(uint32_t lane, bool on);

private:
    C100MDirector* const m_pRace;
    float m_flashTimer = 0.0f;
    uint32_t m_flashesPlayed = 0;
};
