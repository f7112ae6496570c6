// The landing check of ViewChecks: a body that flies to a result moves only forward in its
// flight and comes to rest where its result is marked. Each event that has one records its
// bodies through its entry in LANDINGS (the long jumper, the vaulter); a thrown thing that lands
// on a marked distance gets its own recorder there.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/events/track/longjump/CLJScene.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/events/track/longjump/LongJumpRules.h"
#include "dorvanex/events/track/polevault/CVaultDirector.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/events/track/polevault/VaultConstants.h"
#include "dorvanex/scene/CSPModel.h"
#include "dorvanex/scene/CScene.h"

#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace zqtest {

namespace {

// A flying body may fall back this far between frames (rounding).
constexpr float LANDING_BACK_SLACK = 0.5f;
constexpr char LANDING_HIPS[] = "Hips";

std::string landingMetres(const float cm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m", static_cast<double>(cm) / 100.0);
    return text;
}

// ---- the long jump -----------------------------------------------------------------------
// The take-off board as the data set lays it, along the run (towards -x): the long jump's
// places are counted from it.
constexpr float LJ_BOARD_AT = -(longjump::RUNWAY_START[0] - longjump::RUN_UP_START_CM -
                                longjump::BOARD_CM - longjump::BOARD_BEYOND_TAKE_OFF_CM);
// The landed jumper's hips lie short of the dent its feet make, by about half a metre.
constexpr float LJ_HIPS_SHORT_OF_MARK = 100.0f;
constexpr float LJ_HIPS_PAST_MARK = 20.0f;
// The flight clip's frame by which the landing's mark is down.
constexpr float LJ_MARK_PLACED = longjump::LANDING_FRAME + 3.0f;
// The mark stands the result beyond the board, give or take the characters' start offsets.
constexpr float LJ_MARK_SLACK = 40.0f;

// Each jumper from its take-off to its rest: its hips never go back, and once landed they lie
// at the landing mark, which stands the jump's result beyond the board.
void longJumpLandings(const CGameDirector& director, std::vector<ViewLanding>& out) {
    using JState = CLJPlayer::State;
    const auto& e = static_cast<const CLJDirector&>(director);
    for (uint32_t p = 0; p < e.getNrJumpers(); ++p) {
        const CLJPlayer* const j = e.getJumper(p);
        const JState s = j->getState();
        if (s != JState::FLIGHT && !(s == JState::FINISHED && j->hasLanded())) {
            continue;
        }
        ViewLanding body;
        body.player = p;
        body.what = "long jumper";
        body.at = -j->getBonePosition(LANDING_HIPS).x - LJ_BOARD_AT;
        body.flying = true;
        // The director places the mark in the frame after the landing.
        if (j->hasLanded() && (s != JState::FLIGHT || j->getAnimationFrame() >= LJ_MARK_PLACED)) {
            const CSPModel* const mark =
                director.getScene() != nullptr
                    ? director.getScene()->getObject(CLJScene::LANDING_MARK_1 + p)
                    : nullptr;
            const bool shown = mark != nullptr && mark->isVisible();
            const float markAt =
                shown ? -mark->getTrans().x - LJ_BOARD_AT : -std::numeric_limits<float>::max();
            body.landed = true;
            body.from = markAt - LJ_HIPS_SHORT_OF_MARK;
            body.to = markAt + LJ_HIPS_PAST_MARK;
            body.where = shown ? "its mark at " + landingMetres(markAt) : "a mark not shown";
            ViewLanding dent;
            dent.player = p;
            dent.what = "long jump mark";
            dent.at = markAt;
            dent.landed = true;
            const float result = j->getLandingMark();
            dent.from = result - LJ_MARK_SLACK;
            dent.to = result + LJ_MARK_SLACK;
            dent.where = "its result, " + landingMetres(j->getLandingMark()) + " beyond the board";
            out.push_back(dent);
        }
        out.push_back(body);
    }
}

// ---- the pole vault ----------------------------------------------------------------------
// Along the run (+x): the bar over the box and the mat beyond it, as the data set lays them.
constexpr float PV_BAR_X = 805.0f;
constexpr float PV_MAT_FROM = 700.0f, PV_MAT_TO = 2100.0f;

// Each vaulter from the swing to its rest: its hips never go back; a vault that counts comes
// down on the mat, a failed plant short of the bar.
void poleVaultLandings(const CGameDirector& director, std::vector<ViewLanding>& out) {
    using VState = CVaultPlayer::State;
    const auto& e = static_cast<const CVaultDirector&>(director);
    for (uint32_t p = 0; p < e.getNrVaulters(); ++p) {
        const CVaultPlayer* const v = e.getVaulter(p);
        const VState s = v->getState();
        if (s != VState::SWING && s != VState::SEQUENCE && s != VState::LANDING &&
            s != VState::FAILED_PLANT && s != VState::FINISHED) {
            continue;
        }
        ViewLanding body;
        body.player = p;
        body.what = "vaulter";
        body.at = v->getBonePosition(LANDING_HIPS).x;
        body.flying = true;
        if (s == VState::FINISHED) {
            body.landed = true;
            if (v->isPlantOk()) {
                body.from = PV_MAT_FROM;
                body.to = PV_MAT_TO;
                body.where = "the mat";
            } else {
                body.from = -std::numeric_limits<float>::max();
                body.to = PV_BAR_X;
                body.where = "short of the bar";
            }
        }
        out.push_back(body);
    }
}

using LandingRecorder = void (*)(const CGameDirector& director, std::vector<ViewLanding>& out);
const std::map<uint32_t, LandingRecorder> LANDINGS = {
    {CLJDirector::EVENT, longJumpLandings},
    {vault::EVENT, poleVaultLandings},
};

} // namespace

void ViewChecks::recordLandings(const CGameDirector& director, ViewFrame& frame) const {
    if (const auto it = LANDINGS.find(m_event); it != LANDINGS.end()) {
        it->second(director, frame.landings);
    }
}

void ViewChecks::checkLandings(const ViewFrame& frame) {
    std::map<std::string, float> flying;
    for (const ViewLanding& l : frame.landings) {
        const std::string who = "player " + std::to_string(l.player + 1) + "'s " + l.what;
        if (l.flying) {
            const auto was = m_flightAt.find(who);
            if (was != m_flightAt.end() && l.at < was->second - LANDING_BACK_SLACK) {
                note("landing", who + " back", frame.frame,
                     who + " moves back in flight, from " + landingMetres(was->second) + " to " +
                         landingMetres(l.at));
            }
            flying[who] = l.at;
        }
        if (l.landed && (l.at < l.from || l.at > l.to)) {
            note("landing", who + " rest", frame.frame,
                 who + " rests at " + landingMetres(l.at) + ", not at " + l.where);
        }
    }
    m_flightAt = std::move(flying);
}

} // namespace zqtest
