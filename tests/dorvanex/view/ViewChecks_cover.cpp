// The cover check of ViewChecks: the marks a player answers (the pole vault's button sequence,
// drawn while the vaulter works up the pole) leave that player's athlete in the open. Each mark
// is found by the layer that draws it; the athlete by points along its bones through its own
// view's camera.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/track/polevault/CVaultDirector.h"
#include "dorvanex/events/track/polevault/CVaultHud.h"
#include "dorvanex/events/track/polevault/VaultConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "tools/dataset/DataSetFigure.h"
#include "zq/zq.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zqtest {

namespace {

// Points between a bone's joint and its parent's, besides the joints.
constexpr float COVER_STEPS[] = {0.25f, 0.5f, 0.75f};

// The athlete's bones as its own player's view sees them, into an emptied body.
void bodyInView(const CPlayerBase& athlete, const uint32_t player, const ViewFrame& frame,
                ViewBody& body) {
    body.view = player;
    body.own = true;
    body.who.assign("player ").append(std::to_string(player + 1)).append("'s athlete");
    const CCameraManager* const cameras = CCameraManager::getInstance();
    const CBaseCamera* const camera =
        player == 1 && frame.split ? cameras->getSubCamera() : cameras->getMainCamera();
    if (camera == nullptr || camera->getCamera() == nullptr || athlete.getModel() == nullptr) {
        return;
    }
    const ZqMatrix& toClip = camera->getCamera()->getWorldProjMatrix();
    const float* const v = frame.views[player < 2 ? player : 0];
    const auto add = [&](const ZqVector3& at) {
        ViewBodyPoint p;
        if (projectBodyPoint(at, toClip, v, p)) {
            body.points.push_back(p);
        }
    };
    ZqVector3 joints[zqds::figure::NR_BODY_BONES];
    for (uint32_t b = 0; b < zqds::figure::NR_BODY_BONES; ++b) {
        joints[b] = athlete.getBonePosition(zqds::figure::boneName(b));
        add(joints[b]);
    }
    for (uint32_t b = 0; b < zqds::figure::NR_BODY_BONES; ++b) {
        const int parent = zqds::figure::boneParent(b);
        if (parent < 0) {
            continue;
        }
        const ZqVector3& from = joints[parent];
        for (const float t : COVER_STEPS) {
            add(from + (joints[b] - from) * t);
        }
    }
}

} // namespace

void ViewChecks::recordCover(const CGameDirector& director, ViewFrame& frame) const {
    const CVaultHud* const hud =
        m_event == vault::EVENT ? static_cast<const CVaultDirector&>(director).getHud() : nullptr;
    bool marked = false;
    const uint32_t players = director.isBattle() ? 2 : 1;
    for (uint32_t side = 0; hud != nullptr && side < players; ++side) {
        for (uint32_t i = 0; i < vault::MAX_BUTTONS; ++i) {
            const void* const source = hud->getMarkSource(side, i);
            for (ViewPolygon& p : frame.polygons) {
                if (source != nullptr && p.source == source) {
                    p.markOf = static_cast<int32_t>(side);
                    marked = true;
                }
            }
        }
    }
    size_t bodies = 0;
    if (marked) {
        const auto& e = static_cast<const CVaultDirector&>(director);
        for (uint32_t side = 0; side < players && side < e.getNrVaulters(); ++side) {
            const CPlayerBase* const vaulter = e.getVaulter(side);
            if (vaulter != nullptr && vaulter->isVisible()) {
                bodyInView(*vaulter, side, frame, nextBody(frame.markedBodies, bodies));
            }
        }
    }
    frame.markedBodies.resize(bodies);
}

void ViewChecks::checkCover(const ViewFrame& frame) {
    for (const ViewPolygon& mark : frame.polygons) {
        if (mark.markOf < 0) {
            continue;
        }
        // A mark is round: what lies inside its circle is covered.
        const float cx = (mark.left + mark.right) / 2.0f;
        const float cy = (mark.top + mark.bottom) / 2.0f;
        const float r = std::min(mark.right - mark.left, mark.bottom - mark.top) / 2.0f;
        for (const ViewBody& body : frame.markedBodies) {
            if (body.view != static_cast<uint32_t>(mark.markOf)) {
                continue;
            }
            const bool covered = std::any_of(
                body.points.begin(), body.points.end(),
                [cx, cy, r](const ViewBodyPoint& p) { return std::hypot(p.x - cx, p.y - cy) < r; });
            if (covered) {
                const std::string what = "a mark over " + body.who;
                char at[96];
                std::snprintf(at, sizeof at, " at (%.0f, %.0f)-(%.0f, %.0f)",
                              static_cast<double>(mark.left), static_cast<double>(mark.top),
                              static_cast<double>(mark.right), static_cast<double>(mark.bottom));
                note("cover", what, frame.frame, what + at);
            }
        }
    }
}

} // namespace zqtest
