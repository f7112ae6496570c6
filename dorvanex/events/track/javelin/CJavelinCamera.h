// CJavelinCamera: the javelin's cameras. Fixed animated set-ups for the phases of an attempt
// (their playback rate follows the thrower in the run-up), a spring-damped look-at camera that
// follows the spear in one of five flight patterns (drawn per attempt, never the same twice in
// one event) with a landing shake, and the end shot. The cameras live in the camera manager,
// counted in creation order: 0 the base-point camera, then the animated set-ups, the look-at
// camera(s), the end camera. A missing camera animation leaves its camera still (it counts as
// ended); the spring's gains are set on this event's look-at camera only. Main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>
#include <functional>

class CGameDirector;
class CJavelinSpear;
class CProCamera;
class CCameraAnm;

class CJavelinCamera {
public:
    static constexpr uint32_t NR_PATTERNS = 5;
    static constexpr int32_t SHOT_ANIMATED = 6;
    static constexpr int32_t PATTERN_SHAKE = 5;
    static constexpr int32_t SHAKE_FRAMES = 25;
    static constexpr float SHAKE_CM = 50.0f;
    static constexpr float FOLLOW_STIFFNESS = 900.0f;
    static constexpr float FOLLOW_DAMPING = 60.0f;
    static constexpr float APEX_STIFFNESS = 16.0f;
    static constexpr float APEX_DAMPING = 8.0f;
    static constexpr float FOV = 1.0471667f;
    static constexpr float NEAR = 10.0f;
    static constexpr float FAR = 100000.0f;
    // Set-ups: 1 the event start, 2 the introductions, 3 the attempt starts, 5 the reset.
    static constexpr int32_t SETUP_START = 1;
    static constexpr int32_t SETUP_INTRODUCTION = 2;
    static constexpr int32_t SETUP_ATTEMPT = 3;
    static constexpr int32_t SETUP_RESET = 5;

    // draw: the generator for the flight patterns (the game's by default).
    CJavelinCamera(CGameDirector& director, bool battle, std::function<uint32_t()> draw = nullptr);
    virtual ~CJavelinCamera();
    CJavelinCamera(const CJavelinCamera&) = delete;
    CJavelinCamera& operator=(const CJavelinCamera&) = delete;

    // The camera animations into bank 1 (kind 5).
    void requestResources() const;
    // Makes the cameras and draws the two flight patterns; the second differs from the first.
    void prepare();
    void setSetup(int32_t n, bool rewind, uint32_t player, bool loop);
    void hold(uint32_t player);
    void release(uint32_t player);
    void setRate(float rate, uint32_t player);

    void startFlightShot(int32_t pattern, uint32_t player, const CJavelinSpear& spear);
    void apexShot(uint32_t player, const CJavelinSpear& spear);
    void followShot(uint32_t player, const CJavelinSpear& spear, bool immediate);
    bool isShotEnded(uint32_t player) const;
    void endShot(uint32_t player);
    int32_t getPattern(uint32_t attempt) const {
        ZQ_ASSERT(attempt < 2, "attempt out of range");
        return m_pattern[attempt];
    }
    int32_t getShot(uint32_t player) const {
        ZQ_ASSERT(player < 2, "player out of range");
        return m_shot[player];
    }
    int32_t getShakeFrames() const { return m_shakeFrames; }
    const ZqVector3& getEye(uint32_t player) const {
        ZQ_ASSERT(player < 2, "player out of range");
        return m_eye[player];
    }
    // The look-at camera of a player's screen (null before prepare).
    CProCamera* getLookAt(uint32_t player) const;
    // The animated camera a player's screen shows now (null when it is not animated).
    CCameraAnm* getAnimated(uint32_t player) const;
    // Every look-at the shots made, for the tests: {eye, target}.
    using LookAtHook = std::function<void(const ZqVector3& eye, const ZqVector3& at)>;
    void setLookAtHook(LookAtHook hook) { m_hook = std::move(hook); }

    // World points (cm).
    static const ZqVector3 BASE_POINT;
    static const ZqVector3 SIDE_POINT;
    static const ZqVector3 FOLLOW_OFFSET;
    // The side shot's eye keeps to the line towards the curve's middle raised by this (cm).
    static const float MID_RISE;
    // A shot that ends ahead of the landed spear, looking back at it, shakes from here instead
    // (from the spear's grip, cm).
    static const ZqVector3 LANDING_OFFSET;
    static const ZqVector3 EMITTERS[10];
    static const float EMITTER_YAWS[10];

private:
    void look(uint32_t player, const ZqVector3& eye, const ZqVector3& at, bool immediate);
    int32_t setupIndex(int32_t n, uint32_t player) const;

    CGameDirector& m_director;
    bool m_battle = false;
    std::function<uint32_t()> m_draw;
    int32_t m_shakeFrames = SHAKE_FRAMES;
    ZqVector3 m_eye[2] = {};
    int32_t m_shot[2] = {SHOT_ANIMATED, SHOT_ANIMATED};
    int32_t m_pattern[2] = {0, 1};
    // The camera index each screen shows.
    int32_t m_current[2] = {-1, -1};
    int32_t m_lookAt[2] = {-1, -1};
    int32_t m_end = -1;
    LookAtHook m_hook;
};
