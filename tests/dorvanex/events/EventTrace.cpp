// event_trace: every event played with random input through the event harness, written as a
// text trace, so that a change meant to keep the events' behaviour can prove it did: two traces
// of the same runs, before and after, must be byte for byte the same.
//
//   event_trace [--every N] [--list] [RUN ...]
//
// A run is an event (0..9), a mode (0 single, 1 battle), an input style and a seed; RUN selects
// runs by a prefix of EVENT/MODE/STYLE/SEED (3, 3/1, 3/1/mash, 3/1/mash/4), none selects them
// all. Per run the trace holds a header line, every frame where the director's state name
// changes, every N frames (default 10) a digest of the game generator's state, each athlete's
// position, model position and animation and the position of each key item that moved since it
// was last written (floats with nine digits: any change shows), and the harness's whole outcome.
// Player 1's input (and player 2's in battle) is a recording script made from the run's seeds
// alone; drawing stays off. The same build and arguments give the same bytes.
#include "tests/support/EventRun.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CKeyItem.h"
#include "zq/math/ZqMt19937Ar.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint32_t FRAME_MS = 16;
// Twice the longest event's play; an event that waits for ever for a press (the clay shooting's
// introduction) stops there.
constexpr uint32_t MAX_FRAMES = 15000;
constexpr uint32_t SEEDS = 5;
constexpr uint32_t BUTTONS = 3;

// The input styles: nothing pressed; button 0 tapped at a period of the run's; each button
// switched at random every few frames; one button at a time held long, released briefly.
enum class Style : uint32_t { Idle, Taps, Mash, Holds };
constexpr const char* STYLE_NAMES[] = {"idle", "taps", "mash", "holds"};
constexpr uint32_t STYLES = sizeof(STYLE_NAMES) / sizeof(STYLE_NAMES[0]);

struct Run {
    uint32_t event = 0;
    int32_t mode = 0;
    Style style = Style::Idle;
    uint32_t seed = 0;
};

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
std::string scriptOf(const Run& run, const uint32_t player) {
    Dice dice(uint64_t{run.event} << 40 | uint64_t{static_cast<uint32_t>(run.mode)} << 32 |
              uint64_t{static_cast<uint32_t>(run.style)} << 24 | uint64_t{run.seed} << 8 | player);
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

std::string runName(const Run& run) {
    return std::to_string(run.event) + "/" + std::to_string(run.mode) + "/" +
           STYLE_NAMES[static_cast<uint32_t>(run.style)] + "/" + std::to_string(run.seed);
}

std::string trace(const Run& run, const uint32_t every) {
    std::string out;
    append(out, "run event %u mode %d style %s seed %u\n", run.event, run.mode,
           STYLE_NAMES[static_cast<uint32_t>(run.style)], run.seed);
    zqtest::EventSetup setup;
    setup.event = run.event;
    setup.mode = run.mode;
    setup.scripts[0] = scriptOf(run, 0);
    if (run.mode == 1) {
        setup.scripts[1] = scriptOf(run, 1);
    }
    zqtest::EventRun::Options options;
    options.maxFrames = MAX_FRAMES;
    zqtest::EventRun eventRun(setup, options);

    uint32_t frame = 0;
    bool named = false;
    std::string state;
    // The key items' positions as last written.
    std::vector<ZqVector3> items;
    eventRun.reader([&](const CGameDirector& director, zqtest::EventOutcome&) {
        const std::string name = zqtest::narrow(director.getStateName());
        if (!named || name != state) {
            named = true;
            state = name;
            append(out, "%u state %s\n", frame, state.c_str());
        }
        if (frame % every == 0) {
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
                for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
                    runs.push_back(Run{e, mode, static_cast<Style>(s), seed});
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
                 "styles: idle taps mash holds; seeds 1..%u\n",
                 SEEDS);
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
