// CLJPlayer: the long jumper. It runs up by tapping, takes off inside a timing window at the
// board, flies the distance its speed and timing give (LongJumpRules.h) and lands. The
// director feeds this player's three button reports each frame, moves it through the
// introduction, ready and result states, and reads its state, foul flag and landing mark. The
// jumper also serves the aiming camera (CAimTarget). Main thread only.
#pragma once

#include "dorvanex/event/CEventPlayer.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/scene/CCameraAnm.h"

#include <array>
#include <cstdint>

class CLJPlayer : public CEventPlayer<longjump::JumperState>, public CAimTarget {
public:
    using State = longjump::JumperState;
    // The take-off clip must run past the window's close (frame 72) to its end.
    static constexpr int32_t ACTION_TAKE_OFF = 42;

    CLJPlayer(int32_t character, CDirector* director, uint8_t playerNo);
    ~CLJPlayer() override;

    // The base's load, the take-off clip checked (one of 72 frames or fewer is refused as a
    // missing one would be), the clips' sounds registered.
    bool load() override;
    void control(float dt) override;
    void update(float dt) override;
    float moveForward(float dt) override;

    // This frame's reports of buttons 0, 1 and 2 (went on), from the director.
    void setButtons(bool b0, bool b1, bool b2);
    // Where the runway starts for this jumper (model position before the run-up).
    void placeAt(const ZqVector3& start);
    // Back to the start of an attempt: run, landing, take-off and flags cleared.
    void resetAttempt();
    // Result poses: 10 win (pose, then action 2), 11 lose (pose + 3, then action 7).
    void setResultPose(const int32_t pose) { m_resultPose = pose; }

    bool isReady() const { return m_ready; }
    bool isFoul() const { return m_foul; }
    bool hasLanded() const { return m_landed; }
    bool isJumpPressed() const { return m_takeOffInput != 0; }
    bool isWindowOpen() const;
    bool isSpeedUpShown() const { return m_speedUpShown; }
    float getDistanceRun() const { return m_distanceRun; }
    float getLandingMark() const { return m_landingMark; }
    float getJumpLength() const { return m_jumpLength; }
    float getTakeOffProgress() const { return m_progress; }
    float getTiming() const { return m_timing; }
    float getSmoothedRatio() const { return m_smoothed; }
    float getSpeedRatio() const;
    // Frame of the take-off clip at the jump press, -1 before it.
    float getPressFrame() const { return m_pressFrame; }
    // The speed held at the board when the jump was pressed.
    float getPressSpeed() const { return m_pressSpeed; }

    // CAimTarget.
    ZqVector3 getModelPosition() const override { return CPlayerBase::getModelPosition(); }
    float getSpeed() const override { return CPlayerBase::getSpeed(); }

private:
    struct SoundEvent {
        const char16_t* name = nullptr;
        CLJPlayer* player = nullptr;
        bool onlyWithoutFoul = false;
    };

    // A new state's effects, speed limits and action.
    void enterState(State state) override;
    void moveBody(float cm);
    void setRunAcceleration();
    void takeOffRule();
    void computeJump();
    void startStateEffects();
    void setAnimationRateByState();
    bool tapped() const { return m_buttons[0] || m_buttons[2]; }

    int32_t m_takeOffInput = 0;
    std::array<bool, 3> m_buttons = {};
    ZqVector3 m_start = ZqVector3(0.0f, 0.0f, 0.0f);
    // Centimetres moved along the run direction since the placement.
    float m_travel = 0.0f;
    float m_distanceRun = 0.0f;
    float m_angle = 0.0f;
    float m_jumpLength = 0.0f;
    float m_landingMark = 0.0f;
    float m_progress = 0.0f;
    // The stride grid less the distance run at the take-off (zero or negative), taken back as
    // the take-off begins.
    float m_strideOffset = 0.0f;
    float m_smoothed = 0.3f;
    float m_timing = 0.0f;
    float m_pressFrame = -1.0f;
    float m_pressSpeed = 0.0f;
    // How far the jumper itself has moved in this flight (flightTravel).
    float m_flightTravel = 0.0f;
    // The furthest flight clip frame of this flight.
    float m_flightFrame = 0.0f;
    int32_t m_resultPose = 1;
    bool m_foul = false;
    bool m_landed = false;
    bool m_speedUpShown = false;
    bool m_ready = false;
    int32_t m_effect = -1;
    std::array<SoundEvent, 10> m_soundEvents = {};
};
