// A player's view checked on every frame of an event replay, from the game's own state rather
// than from pixels, so that it runs at the speed of the outcome replays (drawing off):
//   athlete   the athlete a player controls, in the states a table names, is at least half
//             inside that player's view through that view's camera, and tall enough to see;
//   owner     every layout polygon drawn for one player lies inside that player's half of a
//             split screen; a caption or panel label for both players is drawn in each half
//             (a copy each);
//   overlap   no two texts (captions, digits, plates) of one frame overlap, unless listed;
//   length    a caption stays on screen at least its minimum time (a button prompt until its
//             player presses);
//   fallback  no layout polygon is drawn from, and the event's bank holds no model, texture or
//             effect made by the data-set builder's generic fallback;
//   follow    what a player must follow (the thrown spear, the rally's ball, a clay target in
//             flight) is inside that player's view while it matters;
//   verdict   the event ends on the verdict of its mode that its result calls for;
//   head      no caption covers the head (the top fifth) of an athlete it speaks of;
//   limit     the time-limit counter is drawn only while the event's choice runs;
//   lifter    the weight lifter's bar is overhead exactly where the lift stands, and in the
//             pull and the rise it rises and sinks with the gauges (ViewChecks_lifting.cpp).
// The cameras move as drawing would move them (EventRun's followCameras); the heads-up layouts
// are drawn each frame into an observer, queueing nothing. A plant hook changes the frame's
// record before the checks, for the tests that show each check can fail. Main thread only.
#pragma once

#include "tests/support/EventRun.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class CGameDirector;

namespace zqtest {

struct ViewRules {
    // Athlete states by name (CPlayerBase::getStateName) in which the athlete must be in view.
    std::set<std::string> athleteStates;
    // The athlete's smallest height on screen in pixels.
    float minAthleteHeight = 48.0f;
    // A shorter stretch out of view is a camera cut landing a frame late.
    uint32_t athleteGraceFrames = 3;
    // Captions' least time on screen in frames (1.5 s of 16 ms frames), and the captions whose
    // own time is shorter: text -> frames.
    uint32_t minCaptionFrames = 94;
    std::map<std::string, uint32_t> captionFrames;
    // Pairs of texts layered on purpose ("A|B", in either order).
    std::set<std::string> layered;
};

// What one frame shows, as the checks see it.
struct ViewPolygon {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    const void* source = nullptr;
    int32_t owner = -1;
    // What it shows: "caption:TEXT", "label:TEXT" (a text of an event panel's art), "digits",
    // "plate", or "" for other art.
    std::string text;
    // The manifest row of its texture (-1 unknown).
    int32_t textureRow = -1;
    // The caption's layout row, for captions.
    uint32_t captionLayout = 0;
    // Drawn by the time-limit counter.
    bool limitCounter = false;
};
struct ViewAthlete {
    uint32_t player = 0;
    std::string state;
    // Its box is projected (visible, before its camera); checked: it must be in view too.
    bool projected = false;
    bool checked = false;
    // Its projected box in screen pixels and the view it should be in.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    bool behind = false;
    float viewX = 0.0f, viewY = 0.0f, viewW = 0.0f, viewH = 0.0f;
};
// A thing a player must follow, where that player's camera shows it.
struct ViewThing {
    uint32_t player = 0;
    std::string what;
    float x = 0.0f, y = 0.0f;
    bool behind = false;
    // Flying on and never yet in view by the game's own reckoning (a clay target).
    bool unseen = false;
};
// A weight lifter's pose as its skeleton holds it (cm, world heights).
struct ViewLifter {
    uint32_t player = 0;
    std::string state;
    // The bar in the hands (not let go), at the hands' middle; the head's and hips' joints.
    bool holding = false;
    float barY = 0.0f, headY = 0.0f, hipsY = 0.0f, feetY = 0.0f;
    // The gauges' share (0..1), and whether this phase of mashing is over.
    float gauge = 0.0f;
    bool phaseOver = false;
};

struct ViewFrame {
    uint32_t frame = 0;
    bool split = false;
    bool battle = false;
    // Player 1's and 2's views (the whole screen twice unless split).
    float views[2][4] = {};
    std::vector<ViewPolygon> polygons;
    std::vector<ViewAthlete> athletes;
    // Generic rows the event's bank holds (checked once the bank is complete).
    std::vector<int32_t> genericLoaded;
    std::vector<ViewThing> things;
    // The time-limit counter may show (the event's choice runs).
    bool limitCounterAllowed = false;
    std::vector<ViewLifter> lifters;
};

class ViewChecks {
public:
    using Plant = std::function<void(const CGameDirector& director, ViewFrame& frame)>;

    ViewChecks(uint32_t event, ViewRules rules);

    // Checks every frame of the run once its director runs (the run's options must follow the
    // cameras).
    void attach(EventRun& run);
    void setPlant(Plant plant) { m_plant = std::move(plant); }

    // The findings of one check ("athlete", "owner", "overlap", "length", "fallback", "follow",
    // "verdict", "head", "limit"), one line per stretch of frames; empty when clean.
    std::vector<std::string> findings(const std::string& check) const;
    // Every finding, one a line; "" when clean.
    std::string report() const;
    uint32_t framesChecked() const { return m_frames; }
    // The state of player 1's athlete in the last frame checked.
    const std::string& lastState() const { return m_lastState; }

    // Runs the checks over one frame's record (attach calls it).
    void check(const ViewFrame& frame);
    // Ends the open caption and finding stretches and checks the verdict: the last one shown
    // must be the one the event's stored result calls for (any of the mode's when none is
    // stored).
    void finish();

private:
    struct Stretch {
        uint32_t first = 0;
        uint32_t last = 0;
        uint32_t frames = 0;
        std::string what;
    };
    void note(const std::string& check, const std::string& key, uint32_t frame,
              const std::string& what);
    void close(uint32_t frame, bool all);
    void record(CGameDirector& director);
    void recordThings(const CGameDirector& director, ViewFrame& frame) const;
    // The lifter check (ViewChecks_lifting.cpp).
    void checkLifters(const ViewFrame& frame);

    const uint32_t m_event;
    const ViewRules m_rules;
    Plant m_plant;
    uint32_t m_frames = 0;
    std::string m_lastState;
    bool m_bankChecked = false;
    std::vector<int32_t> m_generic;
    // Open stretches by check and key, and the closed ones by check.
    std::map<std::pair<std::string, std::string>, Stretch> m_open;
    std::map<std::string, std::vector<std::string>> m_closed;
    // Captions on screen: key -> {first frame, last frame}.
    std::map<std::string, std::pair<uint32_t, uint32_t>> m_captions;
    bool m_battle = false;
    std::string m_verdictWanted;
    // The verdicts shown, each with its frames on screen, in the order they went.
    std::vector<std::pair<std::string, uint32_t>> m_verdicts;
    // Each lifter's {gauge share, bar height over the feet} in its phase of mashing so far, and
    // that phase's state.
    struct LiftSample {
        float gauge;
        float bar;
    };
    std::vector<LiftSample> m_liftSamples[2];
    std::string m_liftPhase[2];
};

// The weight lifters' poses of the frame (none outside weight lifting).
void recordLifters(const CGameDirector& director, ViewFrame& frame);

// The rules of each event (0..9): its athletes' in-view states and its captions' own times.
ViewRules viewRulesOf(uint32_t event);

// The verdict the stored result of the event calls for ("" when nothing is stored); while the
// game's static objects live.
std::string verdictOfResult(uint32_t event, bool battle);

} // namespace zqtest
