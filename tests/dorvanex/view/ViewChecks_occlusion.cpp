// The occlusion check: in the shots that must show a player's own athlete (a closing shot, the
// sprint's marks and set), no athlete of the other side stands between that player's camera and
// the athlete. Each athlete is taken as points along its bones; a point of the own athlete is
// hidden when a point of another athlete, nearer the camera, covers it on screen with the
// radius of its limb. Too large a hidden share is a finding.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCharacter.h"
#include "tools/dataset/DataSetFigure.h"
#include "zq/zq.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace zqtest {

namespace {

namespace fig = zqds::figure;

// The share of the own athlete's points that may be hidden.
constexpr float HIDDEN_SHARE = 0.25f;
// The share of the view that an athlete standing before the own athlete may fill, and the grid
// of points across the view that measures it.
constexpr float FILLED_SHARE = 0.05f;
constexpr uint32_t GRID_X = 32, GRID_Y = 24;
// An athlete nearer by less than this stands beside, not before.
constexpr float DEPTH_MARGIN = 10.0f;
// An athlete drawn fainter than this is seen through.
constexpr float SEE_THROUGH_ALPHA = 0.9f;
// Points taken along each bone from its parent's joint, besides the joints.
constexpr float BONE_STEPS[] = {0.25f, 0.5f, 0.75f};

// Half the thickness of the limb from each joint to its children (cm); the hands hold gloves,
// balls and blades as often as not.
float limbRadius(const uint32_t bone) {
    switch (bone) {
    case fig::HIPS:
    case fig::SPINE:
        return 15.0f;
    case fig::CHEST:
        return 17.0f;
    case fig::HEAD:
        return 11.0f;
    case fig::NECK:
        return 6.0f;
    case fig::LEFT_ARM:
    case fig::RIGHT_ARM:
    case fig::LEFT_UP_LEG:
    case fig::RIGHT_UP_LEG:
        return 8.0f;
    case fig::LEFT_HAND:
    case fig::RIGHT_HAND:
        return 9.0f;
    default:
        return 6.0f;
    }
}

template <typename Table, typename State>
void addStateNames(std::set<std::string>& names, const Table& table,
                   const std::initializer_list<State> states) {
    for (const State state : states) {
        names.insert(stateName(table, state));
    }
}

void nameOf(const uint32_t athlete, const uint32_t humans, std::string& name) {
    name.assign(athlete < humans ? "player " : "the computer's athlete ");
    name.append(std::to_string(athlete < humans ? athlete + 1 : athlete));
    if (athlete < humans) {
        name.append("'s athlete");
    }
}

// Screen places (pixels) within which the cells about a point are found by its bounds; past
// them every cell is tried, the rounding of the distances being no longer small beside a cell.
constexpr float BOUNDED_PIXELS = 1e5f;

bool bounded(const float value) {
    return std::fabs(value) < BOUNDED_PIXELS;
}

// The cells of a view's grid (GRID_X across, GRID_Y down) that a point of an athlete covers:
// every cell whose middle lies within the point's radius. Only the cells about the point are
// tried, with a cell to spare on each side against rounding.
void coverCells(const ViewBodyPoint& q, const float* const v,
                std::array<bool, GRID_X * GRID_Y>& cells) {
    uint32_t x0 = 0, x1 = GRID_X - 1, y0 = 0, y1 = GRID_Y - 1;
    const float r = std::fabs(q.radius);
    if (bounded(q.x) && bounded(q.y) && bounded(r) && bounded(v[0]) && bounded(v[1]) &&
        bounded(v[2]) && bounded(v[3]) && v[2] >= 1.0f && v[3] >= 1.0f) {
        const float fromX = (q.x - r - v[0]) * GRID_X / v[2] - 0.5f;
        const float toX = (q.x + r - v[0]) * GRID_X / v[2] - 0.5f;
        const float fromY = (q.y - r - v[1]) * GRID_Y / v[3] - 0.5f;
        const float toY = (q.y + r - v[1]) * GRID_Y / v[3] - 0.5f;
        if (toX < -1.0f || toY < -1.0f || fromX > GRID_X || fromY > GRID_Y) {
            return;
        }
        x0 = static_cast<uint32_t>(std::max(0.0f, std::floor(fromX) - 1.0f));
        y0 = static_cast<uint32_t>(std::max(0.0f, std::floor(fromY) - 1.0f));
        x1 = static_cast<uint32_t>(std::min(static_cast<float>(GRID_X - 1), std::ceil(toX) + 1.0f));
        y1 = static_cast<uint32_t>(std::min(static_cast<float>(GRID_Y - 1), std::ceil(toY) + 1.0f));
    }
    for (uint32_t gy = y0; gy <= y1; ++gy) {
        for (uint32_t gx = x0; gx <= x1; ++gx) {
            const float x = v[0] + (static_cast<float>(gx) + 0.5f) * v[2] / GRID_X;
            const float y = v[1] + (static_cast<float>(gy) + 0.5f) * v[3] / GRID_Y;
            const float dx = x - q.x;
            const float dy = y - q.y;
            if (dx * dx + dy * dy <= q.radius * q.radius) {
                cells[gy * GRID_X + gx] = true;
            }
        }
    }
}

} // namespace

bool projectBodyPoint(const ZqVector3& at, const ZqMatrix& toClip, const float* const view,
                      ViewBodyPoint& point) {
    const ZqVector4 clip = ZqVector4(at.x, at.y, at.z, 1.0f) * toClip;
    if (clip.w <= 0.0f) {
        return false;
    }
    point.x = view[0] + (clip.x / clip.w + 1.0f) * 0.5f * view[2];
    point.y = view[1] + (1.0f - clip.y / clip.w) * 0.5f * view[3];
    point.depth = clip.w;
    return true;
}

void ViewChecks::recordBodies(const CGameDirector& director, ViewFrame& frame) const {
    if (m_rules.occlusionStates.empty() ||
        m_rules.occlusionStates.count(narrow(director.getStateName())) == 0) {
        frame.bodies.clear();
        return;
    }
    size_t bodies = 0;
    const CCameraManager* const cameras = CCameraManager::getInstance();
    const uint32_t humans = director.isBattle() ? 2 : 1;
    for (uint32_t view = 0; view < humans; ++view) {
        // Without a split player 2 has no view of its own.
        if (view == 1 && !frame.split) {
            continue;
        }
        const CBaseCamera* const camera =
            view == 1 ? cameras->getSubCamera() : cameras->getMainCamera();
        if (camera == nullptr || camera->getCamera() == nullptr) {
            continue;
        }
        const ZqMatrix& toClip = camera->getCamera()->getWorldProjMatrix();
        // Pixels per centimetre at depth 1 (the projection's vertical scale over half the view).
        const float* const v = frame.views[view];
        const float scale = camera->getCamera()->getViewProjMatrix()._22 * 0.5f * v[3];
        for (uint32_t j = 0; j < director.getNrPlayers(); ++j) {
            const CPlayerBase* const athlete = director.getPlayer(j);
            if (athlete == nullptr || !athlete->isVisible() || athlete->getModel() == nullptr) {
                continue;
            }
            const bool own = j == view;
            if (!own && (athlete->getModel()->getAlpha() < SEE_THROUGH_ALPHA ||
                         (frame.split && j < humans && m_rules.splitHidesOther))) {
                continue;
            }
            ViewBody& body = nextBody(frame.bodies, bodies);
            body.view = view;
            body.own = own;
            nameOf(j, humans, body.who);
            ZqVector3 joints[fig::NR_BODY_BONES];
            for (uint32_t b = 0; b < fig::NR_BODY_BONES; ++b) {
                joints[b] = athlete->getBonePosition(fig::boneName(b));
            }
            const auto add = [&](const ZqVector3& at, const float radius) {
                ViewBodyPoint p;
                if (projectBodyPoint(at, toClip, v, p)) {
                    p.radius = radius * scale / p.depth;
                    body.points.push_back(p);
                }
            };
            for (uint32_t b = 0; b < fig::NR_BODY_BONES; ++b) {
                add(joints[b], limbRadius(b));
                const int parent = fig::boneParent(b);
                if (parent < 0) {
                    continue;
                }
                const ZqVector3& from = joints[parent];
                for (const float t : BONE_STEPS) {
                    add(from + (joints[b] - from) * t, limbRadius(static_cast<uint32_t>(parent)));
                }
            }
        }
    }
    frame.bodies.resize(bodies);
}

void ViewChecks::checkOcclusion(const ViewFrame& frame) {
    for (const ViewBody& own : frame.bodies) {
        if (!own.own || own.points.empty()) {
            continue;
        }
        // Per point, whether it is hidden; per other athlete, how many it hides.
        std::map<std::string, uint32_t> hiddenBy;
        uint32_t hidden = 0;
        for (const ViewBodyPoint& p : own.points) {
            bool covered = false;
            for (const ViewBody& other : frame.bodies) {
                if (other.own || other.view != own.view) {
                    continue;
                }
                // Through the points' storage: this pair of loops runs for every pair of points.
                const ViewBodyPoint* const points = other.points.data();
                for (size_t i = 0, n = other.points.size(); i < n; ++i) {
                    const ViewBodyPoint& q = points[i];
                    const float dx = p.x - q.x;
                    const float dy = p.y - q.y;
                    if (q.depth < p.depth - DEPTH_MARGIN &&
                        dx * dx + dy * dy <= q.radius * q.radius) {
                        ++hiddenBy[other.who];
                        covered = true;
                        break;
                    }
                }
            }
            hidden += covered ? 1 : 0;
        }
        const float share = static_cast<float>(hidden) / static_cast<float>(own.points.size());
        if (share >= HIDDEN_SHARE) {
            const auto worst =
                std::max_element(hiddenBy.begin(), hiddenBy.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            const std::string what = own.who + " behind " + worst->first;
            note("occlusion", what, frame.frame,
                 what + ", " + std::to_string(std::lround(share * 100.0f)) + "% of it hidden");
        }
        // An athlete nearer than all of the own athlete, filling much of the view: the
        // foreground the player looks through.
        float nearest = own.points.front().depth;
        for (const ViewBodyPoint& p : own.points) {
            nearest = std::min(nearest, p.depth);
        }
        const float* const v = frame.views[own.view];
        for (const ViewBody& other : frame.bodies) {
            if (other.own || other.view != own.view) {
                continue;
            }
            // The cells its points nearer than the own athlete cover, point by point.
            std::array<bool, GRID_X * GRID_Y> cells{};
            for (const ViewBodyPoint& q : other.points) {
                if (q.depth < nearest) {
                    coverCells(q, v, cells);
                }
            }
            const auto filled = static_cast<uint32_t>(std::count(cells.begin(), cells.end(), true));
            const float fill = static_cast<float>(filled) / static_cast<float>(GRID_X * GRID_Y);
            if (fill >= FILLED_SHARE) {
                const std::string what = other.who + " before " + own.who;
                note("occlusion", what, frame.frame,
                     what + ", filling " + std::to_string(std::lround(fill * 100.0f)) +
                         "% of the view");
            }
        }
    }
}

// The shots that show a player's own athlete: the sprint's marks and set and its closing shot,
// the boxers' poses to the end.
void addOcclusionRules(const uint32_t event, ViewRules& r) {
    switch (event) {
    case 0: {
        using S = sprint100m::DirectorState;
        addStateNames(r.occlusionStates, sprint100m::STATE_TABLE,
                      {S::READY_1, S::READY_1_WAITING, S::READY_2, S::READY_2_WAITING, S::WIN_LOSE,
                       S::WIN_LOSE_WAITING, S::PUBLISH, S::TICKET});
        // The split's halves draw each player's own runner only.
        r.splitHidesOther = true;
        break;
    }
    case 4: {
        using S = boxing::State;
        addStateNames(r.occlusionStates, boxing::STATE_TABLE,
                      {S::POSES, S::CELEBRATION, S::POSES_PLAY, S::RESULT, S::HAND_OVER});
        break;
    }
    default:
        break;
    }
}

} // namespace zqtest
