/*
 * Turns a played texture animation into one texture matrix per sub-animation. The traits hook into
 * ZqGlResourcePlayer: start attaches the animation, and attach sizes the matrices and flags to its
 * sub-animation count and switches every flag on. Each setTime or setRelativeTime resets the five
 * values of each enabled matrix, moves the key-frame player, writes each track's interpolated
 * value into its target slot, and rebuilds every enabled matrix from those slots. Matrices whose
 * flag is off skip both the reset and the rebuild.
 */
#include "zq/gl/ZqGlTextureAnimationPlayer.h"

#include "zq/gl/ZqGlKeyFrame.h"
#include "zq/gl/ZqGlKeyFramePlayer.h"
#include "zq/gl/ZqGlTextureAnimation.h"
#include "zq/platform/os/lasterror.h"
#include "zq/system/ZqError.h"

#include <new>

namespace {

// The first five floats of an output matrix hold the sub-animation's values.
float& value(ZqMatrix& m, const uint32_t i) {
    // Index i is row i / 4, column i % 4, so values 0 to 3 fill the first row and value 4
    // (rotation) is m[1][0].
    return m.m[i / 4][i % 4];
}

} // namespace

struct ZqGlTextureAnimationPlayerTraits {
    using T = ZqGlTextureAnimationPlayer;
    static constexpr uint32_t NULL_ARGUMENT = T::ERROR_NULL;
    static constexpr uint32_t NO_FREE = T::ERROR_NO_FREE;
    static constexpr uint32_t CREATE_FAILED = 0;

    static bool start(T& p, ZqGlTextureAnimation* const animation, const float time) {
        return p.attachResource(animation, time);
    }
    // One output matrix per sub-animation, every one computed again.
    static void attach(T& p, const ZqGlTextureAnimation& animation) {
        const uint32_t count = animation.getNrSubTextureAnimations();
        // Storage is replaced only when the count changes (or is 0); assign discards the old
        // matrices.
        if (p.m_vMatrices.size() != count || p.m_vMatrices.empty()) {
            try {
                p.m_vMatrices.assign(count, ZqMatrix(0.0f));
                p.m_vFlags.assign(count, 0);
            } catch (const std::bad_alloc&) {
                throw ZqError::TEXTURE_ANIMATION_MEMORY;
            }
        }
        // Every flag is switched on even when the storage was kept, so a new attach enables all
        // matrices again.
        for (uint8_t& f : p.m_vFlags) {
            f = 1;
        }
    }
};

ZqGlTextureAnimationPlayer*
ZqGlTextureAnimationPlayer::create(ZqGlTextureAnimation* const animation, const float time) {
    return createPlayer(animation, time);
}

void ZqGlTextureAnimationPlayer::releaseBody() {
    releasePlayed(m_pAnimation);
    m_vMatrices.clear();
    m_vMatrices.shrink_to_fit();
    m_vFlags.clear();
    m_vFlags.shrink_to_fit();
}

bool ZqGlTextureAnimationPlayer::setTextureAnimation(ZqGlTextureAnimation* const animation,
                                                     const float time) {
    return attachResource(animation, time);
}

// Offsets and rotation become 0 and scales 1. calculate reads the five slots back from the matrix
// it rebuilt last time, so without this reset, values that no track drives would come from that
// finished matrix.
void ZqGlTextureAnimationPlayer::resetValues() {
    for (size_t i = 0; i < m_vMatrices.size(); ++i) {
        if (m_vFlags[i] != 0) {
            ZqMatrix& m = m_vMatrices[i];
            value(m, 0) = 0.0f;
            value(m, 1) = 0.0f;
            value(m, 2) = 1.0f;
            value(m, 3) = 1.0f;
            value(m, 4) = 0.0f;
        }
    }
}

void ZqGlTextureAnimationPlayer::calculate() {
    // readContent refused any track whose sub is at or past the material count or whose value is
    // past VALUE_ROTATION, so both indexes fit the matrices and the five slots.
    const ZqGlTextureAnimation::KeyFrameInfo* const infos = m_pAnimation->getKeyFrameInfos();
    for (uint32_t t = 0; t < m_pKeyFramePlayer->getNrTracks(); ++t) {
        value(m_vMatrices[infos[t].subAnimation], infos[t].value) =
            m_pKeyFramePlayer->getInterpolatedValues(t)[0];
    }
    for (size_t i = 0; i < m_vMatrices.size(); ++i) {
        if (m_vFlags[i] == 0) {
            continue;
        }
        ZqMatrix& m = m_vMatrices[i];
        // All five values are read before m is overwritten by the product below.
        const float a = value(m, 0);
        const float b = value(m, 1);
        const float su = value(m, 2);
        const float sv = value(m, 3);
        const float r = value(m, 4);
        // Scale about v = 1, shift by the offsets (v counts upwards), turn about the centre.
        ZqMatrix s = ZqMatrix::UNIT;
        s._11 = su;
        s._22 = sv;
        // With sv = 0.5, the translation is 0.5, so v' = 0.5 v + 0.5 and v = 1 stays at 1.
        s.setTrans(0.0f, 1.0f - sv, 0.0f);
        ZqMatrix shift = ZqMatrix::UNIT;
        // Moves the centre (0.5, 0.5) to the origin for the turn; the v offset is negated.
        shift.setTrans(a - 0.5f, -b - 0.5f, 0.0f);
        ZqMatrix turn;
        turn.setRotZ(r);
        turn.setTrans(0.5f, 0.5f, 0.0f);
        // The product is taken in the order scale, shift, turn.
        m = s * shift * turn;
    }
}

void ZqGlTextureAnimationPlayer::setTime(const float time) {
    // The same reset, advance and calculate order is used in setRelativeTime.
    resetValues();
    m_pKeyFramePlayer->setTime(time);
    calculate();
}

void ZqGlTextureAnimationPlayer::setRelativeTime(const float delta) {
    resetValues();
    m_pKeyFramePlayer->setRelativeTime(delta);
    calculate();
}
