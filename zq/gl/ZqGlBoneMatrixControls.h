// ZqGlBoneMatrixControls<T>: the bone matrices and the switches of the bone-matrix calculation
// (bone scale, rotation limits, motion retarget) as the animation player and the mixer offer
// them, each passed on to T's ZqGlAnimationPlayer::MatrixCalc m_calc. T derives from it with
// itself as the argument and makes it a friend; the members' contracts are MatrixCalc's.
// Depends on the math types only; the calculation itself is ZqGlAnimationPlayer's.
#pragma once

#include "zq/math/ZqMatrix.h"
#include "zq/math/ZqVector3.h"

#include <cstdint>

class ZqGlModel;

template <class T> class ZqGlBoneMatrixControls {
public:
    const ZqMatrix& getMatrix(const uint32_t bone) const { return calc().getMatrix(bone); }
    const ZqMatrix* getMatrixArray() const { return calc().getMatrixArray(); }
    // Overwrites one output until the next evaluation.
    void setMatrix(const uint32_t bone, const ZqMatrix& m) { calc().setMatrix(bone, m); }

    void setBoneScaleEnable(const bool on) { calc().setBoneScaleEnable(on); }
    bool isBoneScaleEnable() const { return calc().isBoneScaleEnable(); }
    void setBoneScale(const uint32_t bone, const float x, const float y, const float z) {
        calc().setBoneScale(bone, x, y, z);
    }
    void setBoneScale(const uint32_t bone, const ZqVector3& s) { calc().setBoneScale(bone, s); }
    ZqVector3& getBoneScale(const uint32_t bone) { return calc().getBoneScale(bone); }
    void setRotateLimitationEnable(const bool on) { calc().setRotateLimitationEnable(on); }
    bool isRotateLimitationEnable() const { return calc().isRotateLimitationEnable(); }
    void setRotateLimitation(const uint32_t bone, const float xFrom, const float xTo,
                             const float yFrom, const float yTo, const float zFrom,
                             const float zTo) {
        calc().setRotateLimitation(bone, xFrom, xTo, yFrom, yTo, zFrom, zTo);
    }
    void setMotionRetargetEnable(const bool on) { calc().setMotionRetargetEnable(on); }
    bool isMotionRetargetEnable() const { return calc().isMotionRetargetEnable(); }
    bool setMotionRetarget(const ZqGlModel* const target, const ZqGlModel* const source) {
        return calc().setMotionRetarget(target, source);
    }

protected:
    ZqGlBoneMatrixControls() = default;
    ~ZqGlBoneMatrixControls() = default;

private:
    auto& calc() { return static_cast<T*>(this)->m_calc; }
    const auto& calc() const { return static_cast<const T*>(this)->m_calc; }
};
