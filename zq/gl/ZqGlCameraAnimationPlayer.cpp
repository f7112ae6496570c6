/*
 * Plays a ZqGlCameraAnimation through a key-frame player. Each time step advances that player,
 * then output turns the interpolated rotation quaternion and position into the placement matrix,
 * converts the field of view from degrees to radians, and copies near, far and aspect. The traits
 * hook start into ZqGlResourcePlayer, which resets outputs and thresholds before attaching a path.
 * When the current step of the rotation or position track is a one-frame cut, output leaves every
 * output as it was. Values set through the setters stay until an evaluation overwrites them.
 */
#include "zq/gl/ZqGlCameraAnimationPlayer.h"

#include "zq/gl/ZqGlCameraAnimation.h"
#include "zq/gl/ZqGlCameraAnimationFormat.h"
#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/gl/ZqGlKeyFramePlayer.h"
#include "zq/platform/os/lasterror.h"

#include <cmath>
#include <limits>

namespace {

// For a finite difference, fabs(diff) > FLT_MAX is false, so a component with this threshold never
// marks a cut.
constexpr float NO_LIMIT = std::numeric_limits<float>::max();
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

} // namespace

struct ZqGlCameraAnimationPlayerTraits {
    using T = ZqGlCameraAnimationPlayer;
    static constexpr uint32_t NULL_ARGUMENT = T::ERROR_NULL;
    static constexpr uint32_t NO_FREE = T::ERROR_NO_FREE;
    static constexpr uint32_t CREATE_FAILED = 0;

    // The defaults come first, so that the first evaluation never takes the thresholds of the
    // element's previous use.
    static bool start(T& p, ZqGlCameraAnimation* const cameraAnimation, const float time) {
        p.m_calcMatrix = true;
        p.resetOutputs();
        p.setRotationThreshold(NO_LIMIT, NO_LIMIT, NO_LIMIT, NO_LIMIT);
        // By default only the fourth position component can mark a cut, when it changes by more
        // than 1.
        p.setTransThreshold(NO_LIMIT, NO_LIMIT, NO_LIMIT, 1.0f);
        return p.attachResource(cameraAnimation, time);
    }
    static void attach(T&, const ZqGlCameraAnimation&) {}
};

ZqGlCameraAnimationPlayer*
ZqGlCameraAnimationPlayer::create(ZqGlCameraAnimation* const cameraAnimation, const float time) {
    return createPlayer(cameraAnimation, time);
}

void ZqGlCameraAnimationPlayer::releaseBody() {
    releasePlayed(m_pAnimation);
}

bool ZqGlCameraAnimationPlayer::setCameraAnimation(ZqGlCameraAnimation* const cameraAnimation,
                                                   const float time) {
    return attachResource(cameraAnimation, time);
}

// With no key-frame player there is nothing to advance, and the outputs keep their values.
void ZqGlCameraAnimationPlayer::setTime(const float time) {
    if (m_pKeyFramePlayer == nullptr) {
        return;
    }
    m_pKeyFramePlayer->setTime(time);
    output();
}

void ZqGlCameraAnimationPlayer::setRelativeTime(const float delta) {
    if (m_pKeyFramePlayer == nullptr) {
        return;
    }
    m_pKeyFramePlayer->setRelativeTime(delta);
    output();
}

void ZqGlCameraAnimationPlayer::setRotationThreshold(const float x, const float y, const float z,
                                                     const float w) {
    m_rotThreshold[0] = x;
    m_rotThreshold[1] = y;
    m_rotThreshold[2] = z;
    m_rotThreshold[3] = w;
}

void ZqGlCameraAnimationPlayer::setTransThreshold(const float x, const float y, const float z,
                                                  const float w) {
    m_transThreshold[0] = x;
    m_transThreshold[1] = y;
    m_transThreshold[2] = z;
    m_transThreshold[3] = w;
}

void ZqGlCameraAnimationPlayer::resetOutputs() {
    // A path held over a cut from its first evaluation shows these rather than what the
    // element's previous user left.
    for (int i = 0; i < 4; ++i) {
        // These are the identity quaternion (0,0,0,1) and a position with fourth component 1.
        m_quat[i] = i == 3 ? 1.0f : 0.0f;
        m_pos[i] = i == 3 ? 1.0f : 0.0f;
    }
    m_matrix = ZqMatrix::UNIT;
    m_fovY = 0.0f;
    m_zNear = 0.0f;
    m_zFar = 0.0f;
    m_aspect = 0.0f;
}

bool ZqGlCameraAnimationPlayer::isCut(const uint32_t track, const float* const thresholds) const {
    const ZqGlKeyFrame* const set = m_pKeyFramePlayer->getKeyFrame();
    const uint32_t k = m_pKeyFramePlayer->getKey(track);
    // Only a step between keys exactly one frame apart can be a cut. For example, frames 10 and 11
    // are compared; 10 and 12 never are; neither is the last key, which has no next key.
    if (k + 1 >= set->getNrKeys(track) || static_cast<uint32_t>(set->getFrame(track, k + 1)) !=
                                              static_cast<uint32_t>(set->getFrame(track, k)) + 1) {
        return false;
    }
    const float* const a = set->getValues(track, k);
    const float* const b = set->getValues(track, k + 1);
    // The first four floats of each key are compared, each against its own threshold.
    for (uint32_t c = 0; c < 4; ++c) {
        if (std::fabs(a[c] - b[c]) > thresholds[c]) {
            return true;
        }
    }
    return false;
}

void ZqGlCameraAnimationPlayer::output() {
    // With the calculation off or no key-frame set, time has already advanced but the outputs
    // stay.
    if (!m_calcMatrix || m_pKeyFramePlayer->getKeyFrame() == nullptr) {
        return;
    }
    // A cut on either track freezes all outputs, including the projection values.
    if (isCut(zqcamanim::TRACK_ROTATION, m_rotThreshold) ||
        isCut(zqcamanim::TRACK_POSITION, m_transThreshold)) {
        return;
    }
    const float* const q = m_pKeyFramePlayer->getInterpolatedValues(zqcamanim::TRACK_ROTATION);
    const float* const p = m_pKeyFramePlayer->getInterpolatedValues(zqcamanim::TRACK_POSITION);
    for (int i = 0; i < 4; ++i) {
        m_quat[i] = q[i];
        m_pos[i] = p[i];
    }
    // The rotation is set first and the position written as the fourth row on the same matrix.
    m_matrix.setFromQuat(q[0], q[1], q[2], q[3]).setTrans(p[0], p[1], p[2], p[3]);
    // The track stores degrees; getFovY is in radians.
    m_fovY =
        m_pKeyFramePlayer->getInterpolatedValues(zqcamanim::TRACK_FOV_Y)[0] * DEGREES_TO_RADIANS;
    m_zNear = m_pKeyFramePlayer->getInterpolatedValues(zqcamanim::TRACK_NEAR)[0];
    m_zFar = m_pKeyFramePlayer->getInterpolatedValues(zqcamanim::TRACK_FAR)[0];
    m_aspect = m_pKeyFramePlayer->getInterpolatedValues(zqcamanim::TRACK_ASPECT)[0];
}
