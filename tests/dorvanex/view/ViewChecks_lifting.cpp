// The weight lifter's pose against its state, read from its skeleton: the bar goes overhead only
// once the lift stands (the jerk, the balance, and the falls and the lowering from there), is
// overhead all through the balance, and in the pull and the rise it rises and sinks with the
// gauges, low while they are empty. A lost balance is seen: the bar leaves the hands within
// 2 s of the loss, wherever in the sway it came. And a lift that has ended, held or lost, shows
// no more of its prompts from the frame it ends.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLPlayer.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "zq/zq.h"

#include <cmath>
#include <set>
#include <string>
#include <string_view>

namespace zqtest {

namespace {

using lifting::LiftState;

// The bar is overhead when the hands are this far above the head's joint (at the neck's top):
// above the top of the head.
constexpr float OVER_HEAD_CM = 15.0f;
// Two moments of one phase whose gauges differ by this share show the bar this far apart, the
// fuller one higher.
constexpr float GAUGE_APART = 0.25f;
constexpr float BAR_APART_CM = 5.0f;
// With the gauges below this share the pull holds the bar below the hips.
constexpr float EMPTY_GAUGE = 0.1f;
// A lost balance lets go of the bar within this many frames (2 s of 16 ms frames).
constexpr uint32_t LOST_LIFT_FRAMES = 125;

std::string nameOf(const LiftState state) {
    return narrow(lifting::LIFT_STATES[static_cast<uint32_t>(state)].name);
}

const std::set<std::string>& standingStates() {
    static const std::set<std::string> states = {
        nameOf(LiftState::STAND), nameOf(LiftState::STAND_TO_LEFT),
        nameOf(LiftState::LEFT_TO_STAND), nameOf(LiftState::STAND_TO_RIGHT),
        nameOf(LiftState::RIGHT_TO_STAND)};
    return states;
}

// Where the bar passes between the shoulders and overhead, or comes down from there.
const std::set<std::string>& passingStates() {
    static const std::set<std::string> states = {
        nameOf(LiftState::STAND_UP_END), nameOf(LiftState::LEFT_FAIL),
        nameOf(LiftState::RIGHT_FAIL), nameOf(LiftState::BAR_BELL_DOWN)};
    return states;
}

const std::string& pullName() {
    static const std::string name = nameOf(LiftState::UP_LOOP);
    return name;
}

// The texts of the lift's display and prompts, as a lifter's view shows them.
bool isLiftPrompt(std::string_view text) {
    if (text.starts_with("P1 ") || text.starts_with("P2 ")) {
        text.remove_prefix(3);
    }
    return text == "PULL!" || text == "BALANCE" || text == "0 <<" || text == ">> 2" ||
           text == "PRESS 1!";
}

bool isMash(const std::string& state) {
    static const std::string rise = nameOf(LiftState::STAND_UP_LOOP);
    return state == pullName() || state == rise;
}

} // namespace

void recordLifters(const CGameDirector& director, ViewFrame& frame) {
    const auto* const lifting = dynamic_cast<const CWLDirector*>(&director);
    if (lifting == nullptr) {
        return;
    }
    const uint32_t players = director.isBattle() ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        const CWLPlayer* const lifter = lifting->getLifter(p);
        if (lifter == nullptr || lifter->getModel() == nullptr) {
            continue;
        }
        ViewLifter l;
        l.player = p;
        l.state = narrow(lifter->getStateName());
        // The bar is in the hands from the preparation's end until it is let go.
        const LiftState s = lifter->getState();
        l.holding = !lifter->isBarbellReleased() && s != LiftState::NONE && s != LiftState::BASE &&
                    s != LiftState::TWO_STEP && s != LiftState::PREPARE &&
                    s != LiftState::INTRODUCE && s != LiftState::LIFTING_END &&
                    s != LiftState::WIN && s != LiftState::LOSE;
        l.barY =
            (lifter->getBonePosition("RightHand").y + lifter->getBonePosition("LeftHand").y) / 2.0f;
        l.headY = lifter->getBonePosition("Head").y;
        l.hipsY = lifter->getBonePosition("Hips").y;
        l.feetY = lifter->getModelPosition().y;
        l.gauge = (lifter->getGaugeA() + lifter->getGaugeB()) / (2.0f * lifting::GAUGE_MAX);
        l.phaseOver = lifter->isCompleted() || lifter->isFailed();
        l.failed = lifter->isFailed();
        l.finished = lifter->isFinished();
        frame.lifters.push_back(l);
    }
}

void ViewChecks::checkLifters(const ViewFrame& frame) {
    const uint32_t f = frame.frame;
    for (const ViewLifter& l : frame.lifters) {
        const uint32_t p = l.player < 2 ? l.player : 0;
        // Made only for a finding.
        const auto whoOf = [p] { return "player " + std::to_string(p + 1) + "'s lifter"; };
        const bool overhead = l.holding && l.barY > l.headY + OVER_HEAD_CM;
        if (l.holding && standingStates().count(l.state) != 0 && !overhead) {
            const std::string who = whoOf();
            note("lifter", who + " low " + l.state, f, [&] {
                return who + " stands the lift (" + l.state + ") with the bar below its head, at " +
                       std::to_string(std::lround(l.barY - l.headY)) + " cm from it";
            });
        } else if (overhead && standingStates().count(l.state) == 0 &&
                   passingStates().count(l.state) == 0) {
            const std::string who = whoOf();
            note("lifter", who + " over " + l.state, f, [&] {
                return who + " holds the bar overhead in " + l.state + ", " +
                       std::to_string(std::lround(l.barY - l.headY)) + " cm over its head";
            });
        }

        // An ended lift's prompts are gone on the frame it ends. In single play they are the
        // one lifter's, drawn for nobody in particular.
        if (l.finished) {
            for (const ViewPolygon& poly : frame.polygons) {
                const char* const label = labelText(poly);
                const bool own = poly.owner == static_cast<int32_t>(p) ||
                                 (!frame.battle && poly.owner < 0 && p == 0);
                if (own && isLiftPrompt(label)) {
                    const std::string who = whoOf();
                    const std::string text = label;
                    note("ended", who + " " + text, f, [&] {
                        return who + " shows \"" + text + "\" after its lift ended (" + l.state +
                               ")";
                    });
                }
            }
        }

        // A lost balance lets go of the bar soon: from the frame the lift fails in the sway to
        // the frame the bar leaves the hands.
        Losing& losing = m_losing[p];
        if (!losing.open && l.failed && l.holding && standingStates().count(l.state) != 0) {
            losing = {true, f, l.state};
        }
        if (losing.open && !l.holding) {
            m_lostLifts.push_back({p, losing.state, f - losing.from});
            losing.open = false;
        } else if (losing.open && f - losing.from > LOST_LIFT_FRAMES) {
            const std::string who = whoOf();
            note("lifter", who + " lost " + losing.state, f, [&] {
                return who + " lost the balance in " + losing.state + " at frame " +
                       std::to_string(losing.from) + " and still holds the bar " +
                       std::to_string(LOST_LIFT_FRAMES) + " frames on";
            });
        }

        // The pull and the rise follow the gauges.
        if (!isMash(l.state) || l.phaseOver || !l.holding) {
            m_liftSamples[p].clear();
            m_liftPhase[p].clear();
            continue;
        }
        if (m_liftPhase[p] != l.state) {
            m_liftSamples[p].clear();
            m_liftPhase[p] = l.state;
        }
        const float bar = l.barY - l.feetY;
        if (l.state == pullName() && l.gauge < EMPTY_GAUGE && l.barY > l.hipsY) {
            const std::string who = whoOf();
            note("lifter", who + " empty pull", f,
                 who + " pulls with the gauges empty and the bar above its hips");
        }
        for (const LiftSample& s : m_liftSamples[p]) {
            const bool fuller = l.gauge >= s.gauge + GAUGE_APART;
            const bool emptier = l.gauge <= s.gauge - GAUGE_APART;
            if ((fuller && bar < s.bar + BAR_APART_CM) || (emptier && bar > s.bar - BAR_APART_CM)) {
                const std::string who = whoOf();
                note("lifter", who + " gauge " + l.state, f, [&] {
                    return who + " in " + l.state + " with the gauges at " +
                           std::to_string(std::lround(l.gauge * 100.0f)) + "% holds the bar at " +
                           std::to_string(std::lround(bar)) + " cm, against " +
                           std::to_string(std::lround(s.bar)) + " cm at " +
                           std::to_string(std::lround(s.gauge * 100.0f)) + "%";
                });
                break;
            }
        }
        m_liftSamples[p].push_back({l.gauge, bar});
    }
}

} // namespace zqtest
