// event_trace: every event played with random input through the event harness, written as a
// text trace, so that a change meant to keep the events' behaviour can prove it did: two traces
// of the same runs, before and after, must be byte for byte the same.
//
//   event_trace [--every N] [--list] [RUN ...]
//
// A run is an event (0..9), a mode (0 single, 1 battle), an input style and a seed; RUN selects
// runs by a prefix of EVENT/MODE/STYLE/SEED (3, 3/1, 3/1/mash, 3/1/mash/4), none selects them
// all. The seed also picks the run's setup: the characters, the level, the tickets (one left, so
// that a lost ticket leads to continue; every event's record played, so that the total result
// follows) and the frame times (fixed 16 ms or drawn from the seed). The style "demo" plays the
// event's attract demo from the data set's recording, single mode only; the style "wins" plays
// to win, at the lowest level in fixed frames: a winning script in the races, in the long jump
// (its jumps placed by playing the event first) and in the pole vault (replayed until its
// presses land where they are meant), a hook that aims for the shooter in the clay shooting, and
// the demo's recording played as a real game elsewhere; so that every event reaches the total
// result (with every record played) and battle's winner.
//
// Per run the trace holds a header line with the setup and, frame by frame: every change of the
// director's state name and of each athlete's, every sound requested, every change of the lamps,
// every change of the set of heads-up layers drawn (layout row, layer and priority); every N
// frames (default 10) a digest of the game generator's state, each athlete's position, model
// position and animation, each shown layer's place (its polygons' bounds and a digest of their
// corners, texture corners and alpha) and the position of each key item that moved since it was
// last written (floats with nine digits: any change shows); and the harness's whole outcome.
// Player 1's input (and player 2's in battle) is a recording script made from the run's seeds
// (in "wins" also from the event's own earlier plays of the setup); the scene is never drawn, the
// heads-up only into an observer. The same build and arguments give the same bytes.
#include "tests/support/EventRun.h"

#include "tests/support/GameRun.h"

#include "tests/dorvanex/events/track/polevault/VaultRun.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/events/arena/clay/CFlyObject.h"
#include "dorvanex/events/arena/clay/CPlayerShoot.h"
#include "dorvanex/events/arena/clay/CShootDirector.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"
#include "dorvanex/events/track/common/RaceConstants.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CKeyItem.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "zq/math/ZqMt19937Ar.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t FRAME_MS = 16;
// Twice the longest event's play; an event that waits for ever for a press (the clay shooting's
// introduction) stops there.
constexpr uint32_t MAX_FRAMES = 15000;
constexpr uint32_t SEEDS = 5;
constexpr uint32_t BUTTONS = 3;

// The input styles: nothing pressed; button 0 tapped at a period of the run's; each button
// switched at random every few frames; one button at a time held long, released briefly; the
// attract demo's own recording; and "wins": player 1 (player 2 idle in battle) plays to win,
// by a script (races, long jump, pole vault), a hook that aims (clay shooting) or the demo's
// recording (the events whose demo shows a winning play). Wins comes last, so that a file's runs
// of the other styles stay as they were before it.
enum class Style : uint32_t { Idle, Taps, Mash, Holds, Demo, Wins };
constexpr const char* STYLE_NAMES[] = {"idle", "taps", "mash", "holds", "demo", "wins"};
constexpr uint32_t STYLES = sizeof(STYLE_NAMES) / sizeof(STYLE_NAMES[0]);
// The demo runs: seed 1 in fixed frames, seed 2 in drawn frame times.
constexpr uint32_t DEMO_SEEDS = 2;
// Drawn frame times, in ms: from a fast machine's to a slow one's.
constexpr uint32_t MIN_FRAME_MS = 10;
constexpr uint32_t MAX_FRAME_MS = 34;

struct Run {
    uint32_t event = 0;
    int32_t mode = 0;
    Style style = Style::Idle;
    uint32_t seed = 0;
};

// The races' winning script in fixed frames: the introduction skipped, buttons 0 and 2 tapped in
// turn from a little after the set, and over the hurdles a jump before each (odd frames, never
// with a tap's edge). The set follows the skip by the fade, the ready call and the hand-over.
constexpr uint32_t RACE_SKIP_MS = 1000;
constexpr uint32_t RACE_SET_MS =
    RACE_SKIP_MS + track_race::FADE_MS + static_cast<uint32_t>(track_race::READY_MS) + 5 * 16;
constexpr uint32_t RACE_TAP_MS = 32;
constexpr uint32_t RACE_TAPS_UNTIL_MS = 20000;
constexpr uint32_t HURDLE_JUMPS_MS[] = {3902, 4990,  6046,  7102,  8190,
                                        9246, 10302, 11358, 12414, 13470};

// The long jump's winning script: buttons 0 and 2 tapped every frame for 90 s (the top speed),
// the jump pressed where the take-off clip reaches the frame of a good take-off. The press frames
// are found by playing the event first: once with taps alone (the first jump's), once with the
// first jump (the second's).
constexpr uint32_t LONG_JUMP_TAP_FRAMES = 90000 / FRAME_MS;
constexpr float LONG_JUMP_PRESS_FRAME = 67.0f;

// The scripts' own generator (splitmix64): the same numbers from every standard library.
class Dice {
public:
    explicit Dice(const uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive.
    uint32_t between(const uint32_t lo, const uint32_t hi) {
        return lo + static_cast<uint32_t>(next() % (uint64_t{hi} - lo + 1));
    }

private:
    uint64_t m_state;
};

void event(std::string& script, const char* kind, const uint32_t ms, const uint32_t button) {
    script += std::string(kind) + " " + std::to_string(ms) + " " + std::to_string(button) + "\n";
}

// The recording script of one player of a run; player 1's seed line also seeds the game's
// generator.
Dice scriptDice(const Run& run, const uint32_t player) {
    return Dice(uint64_t{run.event} << 40 | uint64_t{static_cast<uint32_t>(run.mode)} << 32 |
                uint64_t{static_cast<uint32_t>(run.style)} << 24 | uint64_t{run.seed} << 8 |
                player);
}

// The seed line of player 1's script: the game generator's seed.
uint32_t scriptSeedOf(const Run& run) {
    return scriptDice(run, 0).between(1, 1000000);
}

std::string scriptOf(const Run& run, const uint32_t player,
                     const std::vector<uint32_t>& jumpFrames = {}) {
    Dice dice = scriptDice(run, player);
    const uint32_t endMs = MAX_FRAMES * FRAME_MS;
    std::string script = "seed " + std::to_string(dice.between(1, 1000000)) + "\nframes " +
                         std::to_string(MAX_FRAMES) + "*" + std::to_string(FRAME_MS) +
                         "\nbuttons 0 1 2\n";
    switch (run.style) {
    case Style::Idle:
        break;
    case Style::Taps: {
        const uint32_t period = dice.between(4, 40) * FRAME_MS;
        for (uint32_t t = dice.between(0, 60) * FRAME_MS; t + period < endMs; t += period) {
            event(script, "on", t, 0);
            event(script, "off", t + period / 2, 0);
        }
        break;
    }
    case Style::Mash: {
        bool held[BUTTONS] = {};
        for (uint32_t t = 0; t < endMs; t += dice.between(1, 6) * FRAME_MS) {
            for (uint32_t b = 0; b < BUTTONS; ++b) {
                if (dice.between(0, 1) == 1) {
                    held[b] = !held[b];
                    event(script, held[b] ? "on" : "off", t, b);
                }
            }
        }
        break;
    }
    case Style::Demo:
        break;
    case Style::Wins: {
        if (run.event == eventNumber(EventId::LONG_JUMP)) {
            // Buttons 0 and 2 in turn, one going on every frame, and a jump at each frame given.
            for (uint32_t f = 0; f + 1 < LONG_JUMP_TAP_FRAMES; ++f) {
                event(script, "on", f * FRAME_MS, f % 2 == 0 ? 0 : 2);
                event(script, "off", (f + 1) * FRAME_MS, f % 2 == 0 ? 0 : 2);
            }
            for (const uint32_t f : jumpFrames) {
                event(script, "on", f * FRAME_MS, 1);
                event(script, "off", (f + 1) * FRAME_MS, 1);
            }
            break;
        }
        if (run.event == eventNumber(EventId::SHOOTING)) {
            // The introduction skipped; the aim is a hook on the shooter (clayMarksman).
            event(script, "on", 30 * FRAME_MS, 0);
            event(script, "off", 31 * FRAME_MS, 0);
            break;
        }
        // The races' script.
        const bool hurdles = run.event == eventNumber(EventId::HURDLES_110M);
        event(script, "on", RACE_SKIP_MS, 1);
        event(script, "off", RACE_SKIP_MS + 2 * FRAME_MS, 1);
        uint32_t i = 0;
        for (uint32_t t = RACE_SET_MS + (hurdles ? 2030 : 2100);
             t < RACE_SET_MS + RACE_TAPS_UNTIL_MS; t += RACE_TAP_MS, ++i) {
            event(script, "on", t, i % 2 == 0 ? 0 : 2);
            event(script, "off", t + RACE_TAP_MS / 2, i % 2 == 0 ? 0 : 2);
        }
        if (hurdles) {
            for (const uint32_t t : HURDLE_JUMPS_MS) {
                event(script, "on", RACE_SET_MS + t, 1);
                event(script, "off", RACE_SET_MS + t + FRAME_MS, 1);
            }
        }
        break;
    }
    case Style::Holds:
        for (uint32_t t = dice.between(0, 120) * FRAME_MS; t < endMs;) {
            const uint32_t b = dice.between(0, BUTTONS - 1);
            const uint32_t release = t + dice.between(30, 250) * FRAME_MS;
            event(script, "on", t, b);
            event(script, "off", release, b);
            t = release + dice.between(2, 60) * FRAME_MS;
        }
        break;
    }
    return script;
}

// The game generator's state as one number: a change in what draws from it, or when, shows.
uint32_t generatorDigest() {
    uint32_t words[ZqMt19937Ar::N + 1] = {};
    getGameRandomState(words, &words[ZqMt19937Ar::N]);
    uint32_t digest = 2166136261u;
    for (const uint32_t word : words) {
        for (uint32_t b = 0; b < 32; b += 8) {
            digest = (digest ^ ((word >> b) & 0xffu)) * 16777619u;
        }
    }
    return digest;
}

// A position no item has: the first sample of every item is written.
ZqVector3 unseen() {
    return ZqVector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
}

void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& out, const char* const format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

void appendVector(std::string& out, const char* const label, const ZqVector3& v) {
    append(out, " %s %.9g %.9g %.9g", label, static_cast<double>(v.x), static_cast<double>(v.y),
           static_cast<double>(v.z));
}

// What a seed sets up besides the input: the characters, the level, the tickets, the events
// already played and the frame times. Seed 1 is the plain setup; the others draw the characters
// and cover the levels, a last ticket (continue) and every record played (the total result).
struct Variant {
    int32_t characters[2] = {5, 0};
    int32_t difficulty = 2;
    int32_t ticketsPerCredit = 3;
    int32_t ticketsLeft = 3;
    bool allPlayed = false;
    bool drawnFrames = false;
};

Variant variantOf(const Run& run) {
    Variant v;
    if (run.style == Style::Demo) {
        v.drawnFrames = run.seed == 2;
        return v;
    }
    if (run.style == Style::Wins) {
        // The seed's characters, tickets and records, at the lowest level in fixed frames: the
        // frames the demo's recording was made for.
        v = variantOf(Run{run.event, run.mode, Style::Idle, run.seed});
        v.difficulty = 1;
        v.drawnFrames = false;
        return v;
    }
    if (run.seed == 1) {
        return v;
    }
    Dice dice(uint64_t{run.event} << 40 | uint64_t{static_cast<uint32_t>(run.mode)} << 32 |
              uint64_t{run.seed} << 8 | 0xc5u);
    v.characters[0] = static_cast<int32_t>(dice.between(0, 9));
    v.characters[1] = static_cast<int32_t>((v.characters[0] + dice.between(1, 9)) % 10);
    switch (run.seed) {
    case 2:
        v.difficulty = 1;
        v.ticketsLeft = 1;
        v.drawnFrames = true;
        break;
    case 3:
        v.difficulty = 4;
        v.allPlayed = true;
        break;
    case 4:
        v.difficulty = 3;
        v.ticketsPerCredit = 2;
        v.ticketsLeft = 1;
        v.allPlayed = true;
        v.drawnFrames = true;
        break;
    default:
        v.difficulty = static_cast<int32_t>(dice.between(1, 4));
        v.ticketsLeft = 2;
        v.drawnFrames = true;
        break;
    }
    return v;
}

bool isRace(const uint32_t event) {
    return event == eventNumber(EventId::SPRINT_100M) ||
           event == eventNumber(EventId::HURDLES_110M);
}

std::string text(const char16_t* const name) {
    const std::string s = zqtest::narrow(name != nullptr ? name : u"");
    return s.empty() ? "-" : s;
}

uint32_t mix(uint32_t digest, const void* const data, const size_t size) {
    const auto* const bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        digest = (digest ^ bytes[i]) * 16777619u;
    }
    return digest;
}

// The lamps as the lamp task would send them: the board byte (the buttons' lamps) and both LED
// nodes' on/off words (their brightness animates on its own and is left out).
std::string lampsText() {
    const CSPLCTask* const task = getLampTask();
    if (task == nullptr) {
        return "none";
    }
    char line[64];
    std::snprintf(line, sizeof line, "out %02x mode %08x %08x", task->getWantedOutput(),
                  task->getWantedMode(0), task->getWantedMode(1));
    return line;
}

// What the heads-up draws of a frame, by the layer drawing it: the layout's row in the bank (-1
// for a layout not in it, -2 outside every layer, -3 for a score's glyphs drawn for one half),
// the layer (-1 outside a layer), the draw priority and the owner of a split screen's half.
using HudKey = std::tuple<int32_t, int32_t, uint32_t, int32_t>;
constexpr int32_t SCORE_ROW = -3;
struct HudPlace {
    uint32_t polygons = 0;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    // The sum of the polygons' digests: the same whatever order equal layers draw in.
    uint32_t digest = 0;
};
using HudFrame = std::map<HudKey, HudPlace>;

struct HudObserved {
    std::vector<std::pair<CDldDrawnPolygon, uint32_t>> polygons;
};

void observeHud(const CDldDrawnPolygon& polygon, void* const user) {
    static_cast<HudObserved*>(user)->polygons.emplace_back(polygon, dldGetCurrentPriority());
}

// The bank's row of a layout. A row found is kept while the bank still holds that layout at
// that row (a layout freed since may leave its address to another); else the bank is read again,
// once a frame for a layout it does not hold.
class LayoutRows {
public:
    void newFrame() { m_missed.clear(); }
    int32_t rowOf(const CResourceManager* const bank, const CDldFile* const file) {
        if (bank == nullptr || file == nullptr) {
            return -1;
        }
        if (const auto it = m_rows.find(file);
            it != m_rows.end() && holds(bank, it->second, file)) {
            return it->second;
        }
        if (std::find(m_missed.begin(), m_missed.end(), file) != m_missed.end()) {
            return -1;
        }
        m_rows.clear();
        for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
            for (const uint32_t b :
                 {CResourceManager::BANK_RESIDENT, CResourceManager::BANK_CHAPTER}) {
                if (const CDldFile* const f = bank->getLayout(static_cast<int32_t>(row), b)) {
                    m_rows.emplace(f, static_cast<int32_t>(row));
                }
            }
        }
        if (const auto it = m_rows.find(file); it != m_rows.end()) {
            return it->second;
        }
        m_missed.push_back(file);
        return -1;
    }

private:
    static bool holds(const CResourceManager* const bank, const int32_t row,
                      const CDldFile* const file) {
        return bank->getLayout(row, CResourceManager::BANK_RESIDENT) == file ||
               bank->getLayout(row, CResourceManager::BANK_CHAPTER) == file;
    }

    std::unordered_map<const CDldFile*, int32_t> m_rows;
    std::vector<const CDldFile*> m_missed;
};

// The heads-up of the frame drawn into the observer alone, grouped by layer.
HudFrame drawnHud(CGameDirector& director, LayoutRows& layouts) {
    HudObserved observed;
    dldSetDrawObserver(&observeHud, &observed, true);
    director.drawHeadsUp();
    dldSetDrawObserver(nullptr, nullptr, false);
    HudFrame frame;
    if (observed.polygons.empty()) {
        return frame;
    }
    const CResourceManager* const bank = CResourceManager::getInstance();
    layouts.newFrame();
    for (const auto& [d, priority] : observed.polygons) {
        int32_t row = -2;
        int32_t layer = -1;
        if (d.sourceKind == CDldSourceKind::Layer && d.source != nullptr) {
            const auto* const l = static_cast<const CDldLayer*>(d.source);
            row = layouts.rowOf(bank, l->getFile());
            layer = static_cast<int32_t>(l->getIndex());
        } else if (d.sourceKind == CDldSourceKind::Other) {
            row = SCORE_ROW;
        }
        HudPlace& place = frame[HudKey{row, layer, priority, d.owner}];
        if (place.polygons++ == 0) {
            place.left = d.left;
            place.top = d.top;
            place.right = d.right;
            place.bottom = d.bottom;
        } else {
            place.left = std::min(place.left, d.left);
            place.top = std::min(place.top, d.top);
            place.right = std::max(place.right, d.right);
            place.bottom = std::max(place.bottom, d.bottom);
        }
        const float corners[] = {d.left, d.top, d.right, d.bottom, d.u0, d.v0, d.u1, d.v1, d.alpha};
        place.digest += mix(2166136261u, corners, sizeof corners);
    }
    return frame;
}

std::string hudKeyText(const HudKey& key) {
    const auto& [row, layer, priority, owner] = key;
    std::string s =
        std::to_string(row) + ":" + std::to_string(layer) + "@" + std::to_string(priority);
    return owner >= 0 ? s + "/" + std::to_string(owner) : s;
}

std::string runName(const Run& run) {
    return std::to_string(run.event) + "/" + std::to_string(run.mode) + "/" +
           STYLE_NAMES[static_cast<uint32_t>(run.style)] + "/" + std::to_string(run.seed);
}

// Frames (counted from the director's start, where the recordings begin) at which player 1's
// take-off clip first reaches the good press frame, per attempt (index 1 and 2; 0: never), in
// a long jump run of this setup.
std::vector<uint32_t> longJumpPressFrames(const zqtest::EventSetup& setup) {
    std::vector<uint32_t> found(CLJDirector::NR_ATTEMPTS + 1, 0);
    uint32_t frame = 0;
    zqtest::EventRun::Options options;
    options.maxFrames = MAX_FRAMES;
    zqtest::EventRun run(setup, options);
    run.reader([&found, &frame](const CGameDirector& d, zqtest::EventOutcome&) {
        if (!d.hasStarted()) {
            return;
        }
        ++frame;
        const auto& e = static_cast<const CLJDirector&>(d);
        const CLJPlayer* const j = e.getJumper(0);
        const auto a = static_cast<uint32_t>(e.getAttempt());
        if (a <= CLJDirector::NR_ATTEMPTS && found[a] == 0 &&
            j->getState() == CLJPlayer::State::TAKE_OFF &&
            j->getAnimationFrame() >= LONG_JUMP_PRESS_FRAME) {
            found[a] = frame;
        }
    });
    zqtest::EventOutcome out;
    run.run(out);
    return found;
}

// Player 1's winning long jump script for this run's setup.
std::string longJumpWins(const Run& run, zqtest::EventSetup setup) {
    setup.scripts[0] = scriptOf(run, 0);
    const uint32_t first = longJumpPressFrames(setup)[1];
    setup.scripts[0] = scriptOf(run, 0, {first});
    const uint32_t second = longJumpPressFrames(setup)[2];
    if (first == 0 || second == 0) {
        std::fprintf(stderr, "event_trace: no long jump take-off in %s\n", runName(run).c_str());
        std::exit(1);
    }
    return scriptOf(run, 0, {first, second});
}

// Player 1 hits every clay target: the shooter fires the colour of its current target as soon as
// it flies in view, through the shooter's own button handling (aiming takes more than buttons).
void clayMarksman(zqtest::EventRun& eventRun) {
    auto director = std::make_shared<CShootDirector*>(nullptr);
    eventRun.onMade([director](CGameDirector& d) { *director = static_cast<CShootDirector*>(&d); });
    eventRun.reader([director](const CGameDirector&, zqtest::EventOutcome&) {
        CShootDirector* const d = *director;
        if (d == nullptr || !d->isInMain()) {
            return;
        }
        const int32_t index = d->getCurTarget(0);
        CFlyObject* const t = d->getTarget(index, 0);
        if (t != nullptr && t->getState() == CFlyObject::State::FLYING &&
            t->getViewState() == CFlyObject::IN_VIEW) {
            const int32_t c = t->getColour();
            d->getShooter(0)->fireByButton(c == clay::RED, c == clay::YELLOW, c == clay::BLUE, t);
        }
    });
}

std::string trace(const Run& run, const uint32_t every) {
    std::string out;
    const Variant v = variantOf(run);
    append(out,
           "run event %u mode %d style %s seed %u characters %d %d level %d tickets %d/%d "
           "played %s frames %s\n",
           run.event, run.mode, STYLE_NAMES[static_cast<uint32_t>(run.style)], run.seed,
           v.characters[0], v.characters[1], v.difficulty, v.ticketsLeft, v.ticketsPerCredit,
           v.allPlayed ? "all" : "none", v.drawnFrames ? "drawn" : "fixed");
    zqtest::EventSetup setup;
    setup.event = run.event;
    setup.mode = run.mode;
    setup.characters[0] = v.characters[0];
    setup.characters[1] = v.characters[1];
    setup.difficulty = v.difficulty;
    setup.ticketsPerCredit = v.ticketsPerCredit;
    setup.ticketsLeft = v.ticketsLeft;
    if (v.allPlayed) {
        // Every record, this event's too, stands as played: the hand-over counts them.
        for (uint32_t e = 0; e < EVENT_COUNT; ++e) {
            setup.played.push_back(e);
        }
    }
    if (run.style == Style::Demo) {
        setup.demo = true;
    } else if (run.style == Style::Wins && isRace(run.event)) {
        setup.scripts[0] = scriptOf(run, 0);
    } else if (run.style == Style::Wins && run.event == eventNumber(EventId::LONG_JUMP)) {
        setup.scripts[0] = longJumpWins(run, setup);
    } else if (run.style == Style::Wins && run.event == eventNumber(EventId::SHOOTING)) {
        setup.scripts[0] = scriptOf(run, 0);
    } else if (run.style == Style::Wins && run.event == eventNumber(EventId::POLE_VAULT)) {
        // Taps through the run-up, the plant and every mark right, each press replayed into
        // the state it is for (player 2 idle in battle).
        const vaulttest::Policy policies[2] = {{16, 960, vaulttest::Policy::Marks::RIGHT}, {}};
        zqtest::EventOutcome settled;
        if (const std::string failure =
                vaulttest::settleScripts(setup, policies, scriptSeedOf(run), settled);
            !failure.empty()) {
            std::fprintf(stderr, "event_trace: %s: %s\n", runName(run).c_str(), failure.c_str());
            std::exit(1);
        }
    } else if (run.style == Style::Wins) {
        setup.recordings[0] = zqtest::demoRecordingOf(run.event);
        if (setup.recordings[0].empty()) {
            std::fprintf(stderr, "event_trace: no demo recording of event %u\n", run.event);
            std::exit(1);
        }
    } else {
        setup.scripts[0] = scriptOf(run, 0);
        if (run.mode == 1) {
            setup.scripts[1] = scriptOf(run, 1);
        }
    }
    zqtest::EventRun::Options options;
    options.maxFrames = MAX_FRAMES;
    zqtest::EventRun eventRun(setup, options);
    if (run.style == Style::Wins && run.event == eventNumber(EventId::SHOOTING)) {
        clayMarksman(eventRun);
    }

    // The heads-up draws through the director, which the reader sees as const.
    CGameDirector* made = nullptr;
    LayoutRows layouts;
    eventRun.onMade([&made](CGameDirector& director) { made = &director; });
    std::vector<std::u16string> sounds;
    CSoundManager::setRequestLog(&sounds);
    Dice frameTimes(uint64_t{run.event} << 40 | uint64_t{static_cast<uint32_t>(run.mode)} << 32 |
                    uint64_t{static_cast<uint32_t>(run.style)} << 24 | uint64_t{run.seed} << 8 |
                    0xf7u);

    uint32_t frame = 0;
    bool named = false;
    std::string state;
    std::vector<std::string> athleteStates;
    std::string lamps;
    std::string layers;
    // The key items' positions as last written.
    std::vector<ZqVector3> items;
    eventRun.reader([&](const CGameDirector& director, zqtest::EventOutcome&) {
        if (v.drawnFrames) {
            zqtest::GameRun::setStep(frameTimes.between(MIN_FRAME_MS, MAX_FRAME_MS));
        }
        const std::string name = text(director.getStateName());
        if (!named || name != state) {
            named = true;
            state = name;
            append(out, "%u state %s\n", frame, state.c_str());
        }
        athleteStates.resize(director.getNrPlayers());
        for (uint32_t i = 0; i < director.getNrPlayers(); ++i) {
            const CPlayerBase* const p = director.getPlayer(i);
            const std::string s = p != nullptr ? text(p->getStateName()) : "none";
            if (s != athleteStates[i]) {
                athleteStates[i] = s;
                append(out, "%u athlete %u %s\n", frame, i, s.c_str());
            }
        }
        for (const std::u16string& sound : sounds) {
            append(out, "%u sound %s\n", frame, text(sound.c_str()).c_str());
        }
        sounds.clear();
        if (std::string now = lampsText(); now != lamps) {
            lamps = std::move(now);
            append(out, "%u lamps %s\n", frame, lamps.c_str());
        }
        HudFrame hud;
        if (made == &director && director.getPhase() == CSequence::PHASE_RUN &&
            !director.isFinished()) {
            hud = drawnHud(*made, layouts);
        }
        std::string shown;
        for (const auto& [key, place] : hud) {
            shown += ' ';
            shown += hudKeyText(key);
        }
        if (shown != layers) {
            layers = shown;
            append(out, "%u hud%s\n", frame, layers.empty() ? " none" : layers.c_str());
        }
        if (frame % every == 0) {
            for (const auto& [key, place] : hud) {
                append(out, "%u place %s n %u box %.9g %.9g %.9g %.9g digest %08x\n", frame,
                       hudKeyText(key).c_str(), place.polygons, static_cast<double>(place.left),
                       static_cast<double>(place.top), static_cast<double>(place.right),
                       static_cast<double>(place.bottom), place.digest);
            }
            append(out, "%u random %08x\n", frame, generatorDigest());
            for (uint32_t i = 0; i < director.getNrPlayers(); ++i) {
                const CPlayerBase* const p = director.getPlayer(i);
                if (p == nullptr) {
                    continue;
                }
                append(out, "%u player %u", frame, i);
                appendVector(out, "pos", p->getPosition());
                appendVector(out, "model", p->getModelPosition());
                append(out, " action %d\n", p->getCurrentAction());
            }
            // Key items only when they moved: an event may hold hundreds that wait unmoved.
            const uint32_t nrItems = director.getNrKeyItems();
            if (nrItems != items.size()) {
                append(out, "%u items %u\n", frame, nrItems);
                items.assign(nrItems, unseen());
            }
            for (uint32_t i = 0; i < nrItems; ++i) {
                const CKeyItem* const k = director.getKeyItem(i);
                const ZqVector3 position = k != nullptr ? k->getTrans() : unseen();
                if (std::memcmp(&position, &items[i], sizeof position) != 0) {
                    items[i] = position;
                    append(out, "%u item %u", frame, i);
                    appendVector(out, "pos", position);
                    out += "\n";
                }
            }
        }
        ++frame;
    });

    zqtest::EventOutcome outcome;
    const std::string failure = eventRun.run(outcome);
    CSoundManager::setRequestLog(nullptr);
    append(out, "frames %u\n", frame);
    if (!failure.empty()) {
        out += "stopped: " + failure + "\n";
    }
    out += "outcome\n" + outcome.text() + "end\n";
    return out;
}

std::vector<Run> allRuns() {
    std::vector<Run> runs;
    for (uint32_t e = 0; e < EVENT_COUNT; ++e) {
        for (int32_t mode = 0; mode < 2; ++mode) {
            for (uint32_t s = 0; s < STYLES; ++s) {
                const auto style = static_cast<Style>(s);
                // The attract demo plays single mode only.
                if (style == Style::Demo && mode != 0) {
                    continue;
                }
                const uint32_t seeds = style == Style::Demo ? DEMO_SEEDS : SEEDS;
                for (uint32_t seed = 1; seed <= seeds; ++seed) {
                    runs.push_back(Run{e, mode, style, seed});
                }
            }
        }
    }
    return runs;
}

// A selector matches the runs whose name it begins, up to a "/" or the end.
bool selects(const std::string& selector, const Run& run) {
    const std::string name = runName(run);
    return name.compare(0, selector.size(), selector) == 0 &&
           (name.size() == selector.size() || name[selector.size()] == '/');
}

int usage() {
    std::fprintf(stderr,
                 "usage: event_trace [--every N] [--list] [EVENT[/MODE[/STYLE[/SEED]]] ...]\n"
                 "styles: idle taps mash holds wins (seeds 1..%u), demo (single mode, seeds "
                 "1..%u)\n",
                 SEEDS, DEMO_SEEDS);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    uint32_t every = 10;
    bool list = false;
    std::vector<std::string> selectors;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc) {
            const long n = std::strtol(argv[++i], nullptr, 10);
            if (n < 1) {
                return usage();
            }
            every = static_cast<uint32_t>(n);
        } else if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
        } else if (argv[i][0] == '-') {
            return usage();
        } else {
            selectors.emplace_back(argv[i]);
        }
    }
    std::vector<Run> runs;
    for (const Run& run : allRuns()) {
        bool chosen = selectors.empty();
        for (const std::string& s : selectors) {
            chosen = chosen || selects(s, run);
        }
        if (chosen) {
            runs.push_back(run);
        }
    }
    if (runs.empty()) {
        std::fprintf(stderr, "event_trace: no run matches\n");
        return usage();
    }
    for (const Run& run : runs) {
        if (list) {
            std::printf("%s\n", runName(run).c_str());
            continue;
        }
        const std::string text = trace(run, every);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
