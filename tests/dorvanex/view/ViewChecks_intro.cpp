// The intro check: an introduction shows who it introduces. While the event introduces its
// athletes, each player's view (each half of a split screen) shows that player's athlete drawn,
// nearly all of its box inside the view and standing over a good share of the view's height.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/events/arena/boxing/BoxingConstants.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/events/track/polevault/VaultConstants.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace zqtest {

namespace {

// The share of the athlete's box inside its view: the whole figure, give or take a foot.
constexpr float INTRO_INSIDE = 0.9f;
// The least share of its view's height the athlete stands over.
constexpr float INTRO_HEIGHT = 0.25f;

template <typename Table, typename State>
void addIntroStates(ViewRules& r, const Table& table, const std::initializer_list<State> states) {
    for (const State state : states) {
        r.introStates.insert(stateName(table, state));
    }
}

} // namespace

void addIntroductionRules(const uint32_t event, ViewRules& r) {
    switch (event) {
    case 0: {
        using S = sprint100m::DirectorState;
        addIntroStates(r, sprint100m::STATE_TABLE, {S::INTRODUCTION, S::INTRODUCTION_CAMERA});
        break;
    }
    case 1: {
        using S = hurdles110::DirectorState;
        addIntroStates(r, hurdles110::STATE_TABLE, {S::INTRODUCTION, S::INTRODUCTION_CAMERA});
        break;
    }
    case 2: {
        using S = longjump::DirectorState;
        addIntroStates(r, longjump::DIRECTOR_STATES, {S::INTRODUCTION, S::INTRODUCTION_CAMERA});
        break;
    }
    case 3: {
        using S = javelin::DirectorState;
        addIntroStates(r, javelin::DIRECTOR_STATES, {S::PLAYER_INTRODUCTION});
        break;
    }
    case 4: {
        using S = boxing::State;
        addIntroStates(r, boxing::STATE_TABLE, {S::INTRODUCTION});
        break;
    }
    case 5: {
        using S = clay::DirectorState;
        addIntroStates(r, clay::DIRECTOR_STATES,
                       {S::PLAYER_INTRODUCE, S::PLAYER_INTRODUCE_WAITING});
        break;
    }
    case 6: {
        using S = vault::DirectorState;
        addIntroStates(r, vault::DIRECTOR_STATES, {S::PLAYER_INTRODUCTION});
        break;
    }
    case 7: {
        using S = lifting::DirectorState;
        addIntroStates(r, lifting::DIRECTOR_STATES, {S::INTRODUCTION, S::INTRODUCTION_END});
        break;
    }
    // Table tennis introduces its players in a close shot over the table's end, which cuts
    // the figure below the waist: not checked here. Its title stands only until the round call.
    case 8: {
        using S = pingpang::DirectorState;
        for (const S s : {S::OUT, S::INIT, S::INTRO_START, S::INTRO}) {
            r.titleStates.insert(stateName(pingpang::DIRECTOR_STATES, s));
        }
        break;
    }
    case 9: {
        using S = fencing::State;
        // From the opening on: each fencer stands whole in its half from the first frame; the
        // title stands until the salute.
        addIntroStates(r, fencing::STATE_TABLE, {S::INIT, S::INTRODUCE, S::INTRODUCE_WAITING});
        r.titleStates = r.introStates;
        for (const S s : {S::OUT, S::INIT_WAITING}) {
            r.titleStates.insert(stateName(fencing::STATE_TABLE, s));
        }
        break;
    }
    default:
        break;
    }
}

void ViewChecks::checkIntroduction(const ViewFrame& frame) {
    if (!frame.introducing) {
        return;
    }
    const uint32_t f = frame.frame;
    for (const ViewAthlete& a : frame.athletes) {
        const std::string who = "player " + std::to_string(a.player + 1) + "'s athlete";
        if (!a.projected) {
            note("intro", who, f, [&who] { return who + " not drawn in its introduction"; });
            continue;
        }
        if (a.behind) {
            note("intro", who, f,
                 [&who] { return who + " behind its camera in its introduction"; });
            continue;
        }
        const float boxW = std::max(1.0f, a.right - a.left);
        const float boxH = std::max(1.0f, a.bottom - a.top);
        const float inW = std::min(a.right, a.viewX + a.viewW) - std::max(a.left, a.viewX);
        const float inH = std::min(a.bottom, a.viewY + a.viewH) - std::max(a.top, a.viewY);
        const float inside = inW > 0.0f && inH > 0.0f ? inW * inH / (boxW * boxH) : 0.0f;
        if (inside < INTRO_INSIDE) {
            note("intro", who, f, [&] {
                return who + " " + std::to_string(std::lround(inside * 100.0f)) +
                       "% in its view in its introduction";
            });
        } else if (inH < INTRO_HEIGHT * a.viewH) {
            note("intro", who, f, [&] {
                return who + " " + std::to_string(std::lround(inH)) + " of " +
                       std::to_string(std::lround(a.viewH)) + " pixels high in its introduction";
            });
        }
    }
}

} // namespace zqtest
