// A player's view checked on every frame of an event replay, from the game's own state rather
// than from pixels, so that it runs at the speed of the outcome replays (drawing off):
//   athlete   the athlete a player controls, in the states a table names, is at least half
//             inside that player's view through that view's camera, and tall enough to see;
//   owner     every layout polygon drawn for one player lies inside that player's half of a
//             split screen; a caption or panel label for both players is drawn in each half
//             (a copy each);
//   shared    a call about the race or the bout (a verdict, a foul, whoever made it) shown
//             over a battle's split screen stands in each player's half (ViewChecks_halves.cpp);
//   title     an event's title stands whole in a half of a split screen, never across the
//             divider, once in each view (a title made for the halves never over the whole
//             screen), only in the states its introduction runs in (not a frame into the play),
//             and no player's marker covers it; the "VS" between the halves only while the
//             screen is split (ViewChecks_halves.cpp);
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
//   lifter    the weight lifter's bar is overhead exactly where the lift stands, in the
//             pull and the rise it rises and sinks with the gauges, and a lifter who loses
//             the balance lets go of the bar within 2 s (ViewChecks_lifting.cpp);
//   occlusion no athlete of the other side stands between a player's camera and that player's
//             athlete in the shots that show it (ViewChecks_occlusion.cpp);
//   still     a thing a player follows that a view shows never hangs still off the ground (the
//             thrown spear before its flight and after a foul);
//   landing   what flies to a result (the long jumper, the vaulter) moves only forward in its
//             flight and comes to rest where its result is marked (ViewChecks_landing.cpp);
//             the spear comes down where the distance its thrower is given marks it.
//   field     the shot of a spear lying where it landed shows the field's lines or distance
//             arcs around it, so that a player sees how far it went (ViewChecks_spear.cpp).
//   cover     the marks a player answers (the pole vault's button sequence) cover no part of
//             that player's athlete (ViewChecks_cover.cpp).
//   continuity no athlete's body (its hips) moves further in one frame than a body can run
//             while its view shows it before and after, unless that view's camera cut between
//             the two frames or the screen was faded out: a clip whose end its rule follows
//             with a move must carry it.
//   feet      a foot that bears an athlete stays where it came down, a runner's feet come
//             down, and a jumper travels from its first frame off the ground, in the states
//             the rules name (ViewChecks_feet.cpp).
//   intro     while the event introduces its athletes, each player's view shows that player's
//             athlete whole and large (ViewChecks_intro.cpp).
//   board     no layout art under a results board shows between its rows
//             (ViewChecks_board.cpp).
//   hidden    an athlete that a half of a split screen leaves out (drawn in the other half) has
//             nothing of its own drawn in that half either: no accessory it holds, wears or has
//             let go (ViewChecks_halves.cpp).
//   ended     no lift prompt (PULL!, BALANCE, the side prompts, PRESS 1!) shows for a lifter on
//             a frame its lift has ended, held or lost (ViewChecks_lifting.cpp).
// The cameras move as drawing would move them (EventRun's followCameras); the heads-up layouts
// are drawn each frame into an observer, queueing nothing. A plant hook changes the frame's
// record before the checks, for the tests that show each check can fail. Main thread only.
#pragma once

#include "tests/support/EventRun.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CDldDrawnPolygon;
class CGameDirector;
class CPlayerBase;
class ZqMatrix;
class ZqVector3;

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
    // Director states (getStateName) whose shots must show each player's own athlete clear of
    // the other side's athletes; whether a split screen's half leaves the other player's
    // athlete undrawn.
    std::set<std::string> occlusionStates;
    bool splitHidesOther = false;
    // Athlete states whose feet stay where they come down while they bear the body, those of
    // them in which the athlete runs (its feet come down), and those it enters leaving the
    // ground (it travels on from their first frame).
    std::set<std::string> plantedStates;
    std::set<std::string> strideStates;
    std::set<std::string> leaveStates;
    // Whether an athlete runs on its feet in a state that also shows it off them (the hurdler's
    // jump state, stumbling through a crash or landing a clearance): checked then as a run state.
    std::function<bool(const CPlayerBase& athlete)> runsInState;
    // Director states (getStateName) in which the event introduces its athletes.
    std::set<std::string> introStates;
    // Director states in which the event's title may stand (empty: any); the title check.
    std::set<std::string> titleStates;
};

// What one frame shows, as the checks see it. (The checks reuse the entries of their lists from
// frame to frame: ViewChecks::record sets every field of a polygon.)
struct ViewPolygon {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    const void* source = nullptr;
    int32_t owner = -1;
    // What it shows: "caption:TEXT", "label:TEXT" (a text of an event panel's art),
    // "title:TEXT" (an event's title), "digits", "plate", or "" for other art.
    std::string text;
    // The manifest row of its texture (-1 unknown).
    int32_t textureRow = -1;
    // The caption's layout row, for captions.
    uint32_t captionLayout = 0;
    // Drawn by the time-limit counter.
    bool limitCounter = false;
    // A mark of a button sequence, for this player's athlete (-1: none).
    int32_t markOf = -1;
    // The "VS" made to stand between the halves of a split screen.
    bool versus = false;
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
    // Its head's box in screen pixels, around its model's head bone (ViewChecks_halves.cpp);
    // without one the head check takes the top of the box above.
    bool hasHead = false;
    float headLeft = 0.0f, headTop = 0.0f, headRight = 0.0f, headBottom = 0.0f;
    // Its marker's box in screen pixels, where its view shows the marker
    // (ViewChecks_halves.cpp).
    bool hasMarker = false;
    float markerLeft = 0.0f, markerTop = 0.0f, markerRight = 0.0f, markerBottom = 0.0f;
    // Its hips in the world (cm) where hasHips, and whether its view shows some of its box.
    bool hasHips = false;
    bool shown = false;
    float hipsX = 0.0f, hipsY = 0.0f, hipsZ = 0.0f;
    // Where hasFeet, in a state the feet check looks at: its ankles' joints and its hips (x,
    // z) in the world, and the ground under it (cm).
    bool hasFeet = false;
    float feet[2][3] = {};
    float feetHips[2] = {};
    float groundY = 0.0f;
    // It runs on its feet in a state the rules name otherwise (ViewRules::runsInState), and the
    // clip it plays (what the plants of the feet check see change).
    bool running = false;
    const void* clip = nullptr;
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
    // The lift has failed (in whichever phase).
    bool failed = false;
    // The lift has ended, held or lost: its display and prompts are done.
    bool finished = false;
};
// What a half of a split screen draws of an athlete: its body and its accessories, each by its
// list and index and whether it lies loose (let go, or never held).
struct ViewHalfAccessory {
    uint32_t list = 0;
    uint32_t index = 0;
    bool loose = false;
};
struct ViewHalfAthlete {
    uint32_t half = 0;
    uint32_t player = 0;
    bool body = false;
    std::vector<ViewHalfAccessory> accessories;
};
// A lost balance as the lifter check saw it: the sway state the lifter was in when it was lost
// and the frames until the bar left its hands.
struct LostLift {
    uint32_t player = 0;
    std::string state;
    uint32_t frames = 0;
};

// An athlete as one view sees it: points along its bones, each with its depth before the
// camera (cm) and, for an athlete that may stand in the way, the radius it covers on screen.
struct ViewBodyPoint {
    float x = 0.0f, y = 0.0f;
    float depth = 0.0f;
    float radius = 0.0f;
};
struct ViewBody {
    // The player whose view sees it; whether it is that player's own athlete.
    uint32_t view = 0;
    bool own = false;
    std::string who;
    std::vector<ViewBodyPoint> points;
};
// A thing that moves until it lies on the ground (the thrown spear), in the world (cm).
struct ViewMover {
    uint32_t player = 0;
    std::string what;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // It lies on the ground, where it may rest.
    bool grounded = false;
    // A player's view shows it (in front of that view's camera, inside the view).
    bool seen = false;
    // It lies where it landed and its thrower's view holds the shot of its landing: where its
    // tip lies (cm) and that view's world-to-clip matrix (row-major, as ZqMatrix holds it),
    // through which the field check looks for the field's marks around it.
    bool landingShot = false;
    float tipX = 0.0f, tipZ = 0.0f;
    std::array<float, 16> shot = {};
};
// Where a thing came down and where its result marks it, along the field (world x, cm).
struct ViewMark {
    uint32_t player = 0;
    std::string what;
    float landed = 0.0f;
    float marked = 0.0f;
};
// A body on its way to where its result is marked, as the landing check sees it: its place
// along the line it travels (cm, growing forward). Each event's entries are made by
// ViewChecks_landing.cpp's table; what is keyed by player and what.
struct ViewLanding {
    uint32_t player = 0;
    std::string what;
    float at = 0.0f;
    // In flight: never behind where it was the frame before.
    bool flying = false;
    // At rest: between from and to, which is where.
    bool landed = false;
    float from = 0.0f, to = 0.0f;
    std::string where;
};
struct ViewFrame {
    uint32_t frame = 0;
    bool split = false;
    bool battle = false;
    // Player 1's and 2's views (the whole screen twice unless split).
    float views[2][4] = {};
    // Each view's camera cut away from where it stood the frame before; the screen faded out
    // (mostly covered).
    bool cut[2] = {};
    bool faded = false;
    std::vector<ViewPolygon> polygons;
    std::vector<ViewAthlete> athletes;
    // Generic rows the event's bank holds (checked once the bank is complete).
    std::vector<int32_t> genericLoaded;
    std::vector<ViewThing> things;
    // The time-limit counter may show (the event's choice runs).
    bool limitCounterAllowed = false;
    std::vector<ViewLifter> lifters;
    // The athletes in the views whose own athlete must be seen clear (occlusion states only).
    std::vector<ViewBody> bodies;
    std::vector<ViewMover> movers;
    std::vector<ViewMark> marks;
    std::vector<ViewLanding> landings;
    // Each player's athlete in its own view, which that player's marks keep clear (the cover
    // check).
    std::vector<ViewBody> markedBodies;
    // The event introduces its athletes (the intro check).
    bool introducing = false;
    // The director is in a state in which the event's title may stand (the title check).
    bool titleTime = true;
    // Each half's draw of each athlete (split battle frames where an athlete has something
    // loose to draw; the hidden check).
    std::vector<ViewHalfAthlete> halves;
};

// One run's frames as the checks record them, before any plant, with the verdict its stored
// result calls for and what stopped the run ("" when it reached its end). A run plays the same
// from the same setup: a test that checks one run under several plants records it once
// (ViewChecks::keepInto) and checks each plant over the recording (ViewChecks::replay).
struct ViewRecording {
    std::string failure;
    std::string verdictWanted;
    std::vector<ViewFrame> frames;
    // The rules it was recorded under (what the record of a frame reads of them).
    ViewRules rules;
};

class ViewChecks {
public:
    using Plant = std::function<void(const CGameDirector& director, ViewFrame& frame)>;
    using FramePlant = std::function<void(ViewFrame& frame)>;

    ViewChecks(uint32_t event, ViewRules rules);
    ~ViewChecks();
    ViewChecks(const ViewChecks&) = delete;
    ViewChecks& operator=(const ViewChecks&) = delete;

    // Checks every frame of the run once its director runs (the run's options must follow the
    // cameras).
    void attach(EventRun& run);
    void setPlant(Plant plant) { m_plant = std::move(plant); }
    // The attached run's frames go into the recording, unchecked (and unplanted); the caller
    // stores the run's failure in it.
    void keepInto(ViewRecording& recording);
    // Checks a recording's frames as attach would have checked its run, each frame changed by
    // the plant first; the rules must be those it was recorded under, up to the ones only the
    // checks read (the captions' times, the layered pairs). finish() follows as after a run.
    void replay(const ViewRecording& recording, const FramePlant& plant = {});

    // The findings of one check ("athlete", "owner", "shared", "title", "overlap", "length",
    // "fallback", "follow", "verdict", "head", "limit", "lifter", "occlusion", "still", "landing",
    // "field", "cover", "continuity", "feet", "intro", "board", "hidden", "ended"), one line per
    // stretch of frames; empty when clean.
    std::vector<std::string> findings(const std::string& check) const;
    // Every finding, one a line; "" when clean.
    std::string report() const;
    uint32_t framesChecked() const { return m_frames; }
    // The lost balances whose bar has left the hands, in the order they did.
    const std::vector<LostLift>& lostLifts() const { return m_lostLifts; }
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
    // Opens or extends the stretch of a check's key; what describes the stretch, from its first
    // frame. A finding that happens often passes something that makes the text instead, so that
    // the text is made once a stretch.
    void note(const std::string& check, const std::string& key, uint32_t frame,
              const std::string& what);
    template <typename What>
    requires std::invocable<const What&>
    void note(const std::string& check, const std::string& key, const uint32_t frame,
              const What& what) {
        if (Stretch& s = extend(check, key, frame); s.frames == 1) {
            s.what = what();
        }
    }
    Stretch& extend(const std::string& check, const std::string& key, uint32_t frame);
    void close(uint32_t frame, bool all);
    void record(CGameDirector& director);
    // An athlete's state by its name (the state tables' own text, which stays put): the name as
    // the checks write it and what the rules ask of the state, worked out once a name.
    struct StateClass {
        std::string name;
        bool inView = false;
        bool feet = false;
    };
    const StateClass& classify(const char16_t* name);
    void recordThings(const CGameDirector& director, ViewFrame& frame) const;
    // The lifter check (ViewChecks_lifting.cpp).
    void checkLifters(const ViewFrame& frame);
    // ViewChecks_occlusion.cpp.
    void recordBodies(const CGameDirector& director, ViewFrame& frame) const;
    void checkOcclusion(const ViewFrame& frame);
    // The thrown spears: where each is and whether a view shows it; where each came down.
    void recordSpears(const CGameDirector& director, ViewFrame& frame) const;
    void checkMovers(const ViewFrame& frame);
    // The landing check (ViewChecks_landing.cpp).
    void recordLandings(const CGameDirector& director, ViewFrame& frame) const;
    void checkLandings(const ViewFrame& frame);
    // The continuity check: each view's camera against the frame before, each athlete's move.
    void recordCuts(ViewFrame& frame);
    void checkContinuity(const ViewFrame& frame);
    // The cover check (ViewChecks_cover.cpp): the marks named, the athletes they keep clear.
    void recordCover(const CGameDirector& director, ViewFrame& frame) const;
    void checkCover(const ViewFrame& frame);
    // The shared check (ViewChecks_halves.cpp): each call of the frame in both halves.
    void checkSharedCalls(const ViewFrame& frame);
    // The title check (ViewChecks_halves.cpp).
    void checkTitles(const ViewFrame& frame);
    // The hidden check (ViewChecks_halves.cpp): what each half draws of each athlete, through
    // the director's own hooks around each half's draw, as a split frame calls them.
    void recordHalves(CGameDirector& director, ViewFrame& frame) const;
    void checkHiddenAthletes(const ViewFrame& frame);
    // The feet check (ViewChecks_feet.cpp).
    void checkFeet(const ViewFrame& frame);
    // The intro check (ViewChecks_intro.cpp).
    void checkIntroduction(const ViewFrame& frame);
    // The board check (ViewChecks_board.cpp).
    void checkBoard(const ViewFrame& frame);

    const uint32_t m_event;
    const ViewRules m_rules;
    Plant m_plant;
    uint32_t m_frames = 0;
    std::string m_lastState;
    bool m_bankChecked = false;
    std::vector<int32_t> m_generic;
    // Open stretches by check and key, and the closed ones by check. Looked up without copying
    // the key, which a finding of every frame would otherwise do each time.
    struct KeyOrder {
        using is_transparent = void;
        template <typename A, typename B> bool operator()(const A& a, const B& b) const {
            const std::string_view a1 = a.first, b1 = b.first;
            return a1 != b1 ? a1 < b1 : std::string_view(a.second) < std::string_view(b.second);
        }
    };
    std::map<std::pair<std::string, std::string>, Stretch, KeyOrder> m_open;
    std::map<std::string, std::vector<std::string>> m_closed;
    // Captions on screen: "text@layer" -> {first frame, last frame}; the key of the caption in
    // hand.
    std::map<std::string, std::pair<uint32_t, uint32_t>> m_captions;
    std::string m_captionKey;
    // The caption of each polygon of the frame in hand ("" for none), into its text.
    std::vector<const char*> m_captionOf;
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
    // Each lifter's lost balance whose bar is still in its hands (the frame of the loss and
    // the sway state it came in), and those let go.
    struct Losing {
        bool open = false;
        uint32_t from = 0;
        std::string state;
    };
    Losing m_losing[2];
    std::vector<LostLift> m_lostLifts;
    // Each mover's place in the frame before: "player|what" -> x, y, z, and the pass of the
    // mover check that saw it there (from 1).
    struct MoverPlace {
        std::array<float, 3> at = {};
        uint32_t pass = 0;
    };
    std::map<std::string, MoverPlace> m_moverAt;
    uint32_t m_moverPass = 0;
    // The landing check: where each flying body was the frame before, by its key.
    std::map<std::string, float> m_flightAt;
    // The continuity check: each view's camera (eye and forward axis) and each player's
    // athlete as the frame before saw them.
    struct CameraPlace {
        const void* camera = nullptr;
        float eye[3] = {};
        float forward[3] = {};
    };
    CameraPlace m_cameraAt[2];
    std::map<uint32_t, ViewAthlete> m_athleteBefore;
    // A move found in the frame before, noted unless this frame's camera cut (the cameras move
    // on a frame after the bodies); its player's view and what it says.
    struct PendingMove {
        uint32_t frame;
        uint32_t view;
        std::string key;
        std::string what;
    };
    std::vector<PendingMove> m_pendingMoves;
    bool m_fadedBefore = false;
    // The feet check: each player's feet where they came down, its frames with no foot down
    // in a run, its frames off the ground and its hips the frame before.
    struct FootPlant {
        bool down = false;
        float x = 0.0f;
        float z = 0.0f;
    };
    struct FeetState {
        FootPlant plants[2];
        uint32_t airborne = 0;
        uint32_t leaving = 0;
        bool running = false;
        bool hadHips = false;
        float hips[2] = {};
    };
    std::map<uint32_t, FeetState> m_feet;
    // The frame being recorded and the heads-up's polygons drawn for it: kept from frame to
    // frame, so that their lists, and the texts and points of their entries, keep their storage.
    ViewFrame m_frame;
    std::vector<CDldDrawnPolygon> m_drawn;
    std::map<const char16_t*, StateClass> m_states;
    ViewRecording* m_keep = nullptr;
};

// The caption, the panel label or the event title a polygon shows, "" for none (the polygon's
// own text: it lives as long as that).
const char* captionText(const ViewPolygon& p);
const char* labelText(const ViewPolygon& p);
const char* titleText(const ViewPolygon& p);
// How much of an athlete's box its view holds (0..1), and how tall the part inside is (pixels).
struct ViewShare {
    float share = 0.0f;
    float height = 0.0f;
};
ViewShare shareInView(const ViewAthlete& a);
// Whether any of the lines (findings) holds the part.
bool anyContains(const std::vector<std::string>& lines, const std::string& part);
// A screen box as the findings write it: "(left,top)-(right,bottom)" in whole pixels.
std::string describe(float l, float t, float r, float b);

// The weight lifters' poses of the frame (none outside weight lifting).
void recordLifters(const CGameDirector& director, ViewFrame& frame);

// The next entry of a frame's list of bodies (the first `used` are taken), one an earlier frame
// left where there is one, emptied but keeping the storage of its name and points.
ViewBody& nextBody(std::vector<ViewBody>& list, size_t& used);

// A world point (cm) through a camera's world-to-clip matrix into a view {x, y, w, h} (pixels),
// its depth the clip w (ViewChecks_occlusion.cpp); false behind the camera.
bool projectBodyPoint(const ZqVector3& at, const ZqMatrix& toClip, const float* view,
                      ViewBodyPoint& point);

// The heads (ViewChecks_halves.cpp): the athlete's head box through its view's camera, from
// its model's head bone, and the part of the screen the head check keeps clear of captions.
void recordHead(const CPlayerBase& athlete, const ZqMatrix& worldProj, ViewAthlete& a);
// Its marker's box through the same view, when the marker is shown.
void recordMarker(const CPlayerBase& athlete, const ZqMatrix& worldProj, ViewAthlete& a);
ViewPolygon headOf(const ViewAthlete& a);
// The feet (ViewChecks_feet.cpp): the athlete's ankles and hips in the world, and its ground.
void recordFeet(const CPlayerBase& athlete, ViewAthlete& a);
// Whether the first `views` players' views show the world point (cm), through the cameras as
// they stand.
bool inAnyView(const ViewFrame& frame, uint32_t views, float x, float y, float z);

// The setup's run with followCameras, recorded under the event's rules (viewRulesOf) once per
// program and setup, for the tests that check it under several plants.
const ViewRecording& recordedRun(const EventSetup& setup);

// The rules of each event (0..9): its athletes' in-view states and its captions' own times.
ViewRules viewRulesOf(uint32_t event);
// The event's shots that must show each player's own athlete clear (ViewChecks_occlusion.cpp).
void addOcclusionRules(uint32_t event, ViewRules& rules);
// The event's states that introduce its athletes (ViewChecks_intro.cpp).
void addIntroductionRules(uint32_t event, ViewRules& rules);

// The verdict the stored result of the event calls for ("" when nothing is stored); while the
// game's static objects live.
std::string verdictOfResult(uint32_t event, bool battle);

} // namespace zqtest
