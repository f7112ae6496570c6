/*
 * Plays one skeletal animation by pointing each bone's rotation, translation and scale at a
 * key-frame player's interpolated values, then handing those pointers to MatrixCalc for the bone
 * matrices. setAnimation runs in order: start the key-frame player, initialise MatrixCalc, size
 * the pointer table, bind the tracks. Any failure releases everything. setTime and setRelativeTime
 * move the key-frame player and then evaluate every bone.
 */
#include "zq/gl/ZqGlAnimationPlayer.h"

#include "zq/gl/ZqGlAnimation.h"
#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/gl/ZqGlKeyFramePlayer.h"
#include "zq/math/ZqQuat.h"
#include "zq/math/ZqVector4.h"
#include "zq/platform/os/lasterror.h"
#include "zq/system/ZqError.h"

#include <new>

// The animation is held by the bone-matrix calculation, not by the player.
struct ZqGlAnimationPlayerTraits {
    using T = ZqGlAnimationPlayer;
    static constexpr uint32_t NULL_ARGUMENT = T::ERROR_NULL;
    static constexpr uint32_t NO_FREE = T::ERROR_NO_FREE;
    // A failed create reports the same code as a null animation.
    static constexpr uint32_t CREATE_FAILED = T::ERROR_NULL;

    static bool start(T& p, ZqGlAnimation* const animation, const float time) {
        return p.setAnimation(animation, time);
    }
};

ZqGlAnimationPlayer* ZqGlAnimationPlayer::create(ZqGlAnimation* const animation, const float time) {
    return createPlayer(animation, time);
}

// Drops the pointer table before the key-frame player whose values it points at; MatrixCalc's quit
// then lets the animation go.
void ZqGlAnimationPlayer::releaseBody() {
    m_vPtrs.clear();
    m_vPtrs.shrink_to_fit();
    releaseKeyFramePlayer();
    m_calc.quit();
}

void ZqGlAnimationPlayer::setDefaults(RotTransScalePtrs& p) {
    p.rot = &ZqQuat::UNIT.x;
    p.trans = &ZqVector4::UNIT_W.x;
    p.scale = &ZqVector4::UNIT.x;
}

bool ZqGlAnimationPlayer::bindTracks(const ZqGlAnimation* const animation,
                                     const ZqGlKeyFramePlayer* const player, const uint32_t nrBones,
                                     RotTransScalePtrs* const ptrs) {
    // Bones that no track drives keep the constant defaults from setDefaults.
    for (uint32_t b = 0; b < nrBones; ++b) {
        setDefaults(ptrs[b]);
    }
    const ZqGlKeyFrame* const set = animation->getKeyFrame();
    bool all = true;
    for (uint32_t t = 0; t < set->getNrTracks(); ++t) {
        const uint8_t type = set->getType(t);
        const bool rot = type == ZqGlKeyFrame::TYPE_QUAT || type == ZqGlKeyFrame::TYPE_QUAT_PACKED;
        const bool trans = type == ZqGlKeyFrame::TYPE_XYZW || type == ZqGlKeyFrame::TYPE_XYZ ||
                           type == ZqGlKeyFrame::TYPE_XYZ_HALF ||
                           type == ZqGlKeyFrame::TYPE_XYZ_HALF_BASE;
        const bool scale = type == ZqGlKeyFrame::TYPE_SCALE;
        // The error is set but the loop goes on, so the other tracks are still bound. The last
        // error stays ERROR_TRACK_TYPE, and setAnimation does not overwrite it.
        if (!rot && !trans && !scale) {
            zqp::setLastError(ERROR_TRACK_TYPE);
            all = false;
            continue;
        }
        const int bone = animation->getBoneNrFromTrack(t);
        // A track of no bone, or of a bone this skeleton does not have, moves nothing.
        if (bone < 0 || static_cast<uint32_t>(bone) >= nrBones) {
            continue;
        }
        const float* const values = player->getInterpolatedValues(t);
        // A later track for the same bone part replaces an earlier track's pointer.
        RotTransScalePtrs& p = ptrs[bone];
        (rot ? p.rot : trans ? p.trans : p.scale) = values;
    }
    return all;
}

bool ZqGlAnimationPlayer::setAnimation(ZqGlAnimation* const animation, const float time) {
    if (animation == nullptr) {
        zqp::setLastError(ERROR_NULL);
        return false;
    }
    // This is read before m_calc.init replaces the animation, so the table is reallocated only
    // when the bone count changes. A reused table is fine because bindTracks resets every entry.
    const uint32_t oldCount = m_calc.getAnimation() != nullptr ? m_calc.getNrBones() : 0;
    if (!playKeyFrames(animation->getKeyFrame())) {
        releaseBody();
        zqp::setLastError(ERROR_CALC);
        return false;
    }
    if (!m_calc.init(animation)) {
        releaseBody();
        zqp::setLastError(ERROR_CALC);
        return false;
    }
    const uint32_t count = m_calc.getNrBones();
    if (count != oldCount || m_vPtrs.empty()) {
        try {
            m_vPtrs.assign(count, RotTransScalePtrs{});
        } catch (const std::bad_alloc&) {
            throw ZqError::ANIMATION_MEMORY;
        }
    }
    if (!bindTracks(animation, m_pKeyFramePlayer, count, m_vPtrs.data())) {
        releaseBody();
        return false;
    }
    setTime(time);
    return true;
}

// The local matrices must come first, because the hierarchy walk works over them.
void ZqGlAnimationPlayer::evaluate() {
    const uint32_t count = m_calc.getNrBones();
    m_calc.calcOutMatrices(count, m_vPtrs.data());
    m_calc.hierOutMatrices(count, m_vPtrs.data());
}

void ZqGlAnimationPlayer::setTime(const float time) {
    // Nothing is done while no animation is held, as after a failed setAnimation.
    if (m_pKeyFramePlayer == nullptr || m_calc.getAnimation() == nullptr) {
        return;
    }
    m_pKeyFramePlayer->setTime(time);
    evaluate();
}

void ZqGlAnimationPlayer::setRelativeTime(const float delta) {
    if (m_pKeyFramePlayer == nullptr || m_calc.getAnimation() == nullptr) {
        return;
    }
    m_pKeyFramePlayer->setRelativeTime(delta);
    evaluate();
}
