// The continuity check of ViewChecks: an athlete's body moves on from frame to frame as far as
// a body can go, while its view shows it. A rule that moves the body at the end of a clip whose
// motion does not carry it there shows the athlete jumping metres in one frame; a reset of the
// athlete to its next start is fine behind a fade or a cut of its view's camera, which the
// checks see a frame after the bodies (the cameras move as the frame is drawn).
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/core/render/CGameFade.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "zq/zq.h"

#include <cmath>
#include <string>

namespace zqtest {

namespace {

// The furthest an athlete's hips go in one frame in view (cm): four times what the fastest
// body covers (a sprint at 12 m/s moves 20 cm in a 16 ms frame), below any move a rule makes
// at a clip's end (the long jump's 225 cm at its take-off).
constexpr float MAX_FRAME_MOVE_CM = 80.0f;
// A view's camera cut away between two frames: its eye moved further than a followed shot goes
// in a frame, or it turned further (the cosine between its two forward axes).
constexpr float CUT_EYE_CM = 150.0f;
constexpr float CUT_TURN_COS = 0.97f;
// The fade's cover from which the screen counts as faded out.
constexpr float FADED_ALPHA = 0.9f;

} // namespace

void ViewChecks::recordCuts(ViewFrame& frame) {
    frame.faded = CGameFade::isFadedOut() || CGameFade::getAlpha() >= FADED_ALPHA;
    const CCameraManager* const cameras = CCameraManager::getInstance();
    for (uint32_t v = 0; v < 2; ++v) {
        const CBaseCamera* const camera =
            v == 1 && frame.split ? cameras->getSubCamera() : cameras->getMainCamera();
        CameraPlace& before = m_cameraAt[v];
        if (camera == nullptr || camera->getCamera() == nullptr) {
            frame.cut[v] = true;
            before.camera = nullptr;
            continue;
        }
        // The camera's own axes in the world: its forward axis the third row, its eye the
        // fourth.
        const ZqMatrix& m = camera->getCamera()->getViewWorldMatrix();
        const float eye[3] = {m._41, m._42, m._43};
        const float forward[3] = {m._31, m._32, m._33};
        // Another camera (a split screen's half coming or going) is a cut too.
        if (before.camera == camera) {
            const float dx = eye[0] - before.eye[0];
            const float dy = eye[1] - before.eye[1];
            const float dz = eye[2] - before.eye[2];
            const float moved = std::sqrt(dx * dx + dy * dy + dz * dz);
            const float lengths = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] +
                                            forward[2] * forward[2]) *
                                  std::sqrt(before.forward[0] * before.forward[0] +
                                            before.forward[1] * before.forward[1] +
                                            before.forward[2] * before.forward[2]);
            const float dot = forward[0] * before.forward[0] + forward[1] * before.forward[1] +
                              forward[2] * before.forward[2];
            frame.cut[v] = moved > CUT_EYE_CM || (lengths > 0.0f && dot / lengths < CUT_TURN_COS);
        } else {
            frame.cut[v] = true;
        }
        before.camera = camera;
        for (uint32_t i = 0; i < 3; ++i) {
            before.eye[i] = eye[i];
            before.forward[i] = forward[i];
        }
    }
}

void ViewChecks::checkContinuity(const ViewFrame& frame) {
    for (const PendingMove& m : m_pendingMoves) {
        if (!frame.cut[m.view] && !frame.faded) {
            note("continuity", m.key, m.frame, m.what);
        }
    }
    m_pendingMoves.clear();
    for (const ViewAthlete& a : frame.athletes) {
        if (!a.hasHips) {
            continue;
        }
        const auto before = m_athleteBefore.find(a.player);
        const uint32_t view = a.player < 2 ? a.player : 0;
        if (before != m_athleteBefore.end() && a.shown && before->second.shown &&
            !frame.cut[view] && !frame.faded && !m_fadedBefore) {
            const ViewAthlete& b = before->second;
            const float dx = a.hipsX - b.hipsX;
            const float dy = a.hipsY - b.hipsY;
            const float dz = a.hipsZ - b.hipsZ;
            const float moved = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (moved > MAX_FRAME_MOVE_CM) {
                const std::string who = "player " + std::to_string(a.player + 1) + "'s athlete";
                m_pendingMoves.push_back(
                    {frame.frame, view, who + "@" + std::to_string(frame.frame),
                     who + " moved " + std::to_string(std::lround(moved)) +
                         " cm in one frame in view (state " + b.state + " to " + a.state + ")"});
            }
        }
        m_athleteBefore[a.player] = a;
    }
    m_fadedBefore = frame.faded;
}

} // namespace zqtest
