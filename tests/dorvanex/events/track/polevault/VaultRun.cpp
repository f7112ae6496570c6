/*
 * Builds button scripts for the pole vault by playing the event, noting when each stage begins,
 * and replaying with presses timed from those notes. vaultReader runs once per frame inside the
 * harness: it copies each vaulter's, rival's and the director's figures into the outcome and, when
 * given a Timeline, records the first time each start, plant and sequence phase is seen. scriptFor
 * turns a Policy and a Timeline into timed on/off lines. settleScripts alternates the two until a
 * run reproduces the timeline its scripts were made from.
 */
#include "tests/dorvanex/events/track/polevault/VaultRun.h"

#include "tests/support/StreamText.h"

#include "dorvanex/events/track/polevault/CVaultDirector.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace vaulttest {

namespace {

using VState = CVaultPlayer::State;
// The reader's clock is the count of started frames times this: the tenth started frame is at 9 *
// 16 = 144 ms.
constexpr int64_t FRAME_MS = 16;
// 7500 frames of 16 ms make 120000 ms, the length written into every script's frames line.
constexpr uint32_t SCRIPT_FRAMES = 7500;
// Presses land a frame or two into the state they are meant for and last two frames.
constexpr int64_t MARGIN_MS = 32;
// Length of the plant press and of each mark press; taps are held a single frame instead.
constexpr int64_t HOLD_MS = 32;
// Mark press i starts at begin + 32 + 64 * i, so press 2 runs from begin + 160 to begin + 192,
// well before press 3 at begin + 224.
constexpr int64_t PRESS_STEP_MS = 64;

using zqtest::narrow;

} // namespace

// A phase time of -1 means not seen yet, which scriptFor and vaultReader both test with < 0.
Timeline::Timeline() {
    for (auto& side : phase) {
        for (auto& vaultNo : side) {
            for (int64_t& t : vaultNo) {
                t = -1;
            }
        }
    }
}

// Compares each array byte for byte; settleScripts relies on this to decide that a run reproduced
// the timeline its scripts came from.
bool Timeline::operator==(const Timeline& o) const {
    const auto same = [](const auto& a, const auto& b) {
        return std::memcmp(&a, &b, sizeof(a)) == 0;
    };
    return same(start, o.start) && same(plant, o.plant) && same(phase, o.phase) &&
           same(pattern, o.pattern) && same(needed, o.needed);
}

std::string scriptFor(const Policy& policy, const Timeline& t, const uint32_t side,
                      const uint32_t seed) {
    // Lines keyed by time, so the script comes out in time order and lines sharing a time keep the
    // order they were added.
    std::multimap<int64_t, std::string> events;
    const auto press = [&](const int64_t at, const int32_t button) {
        events.emplace(at, "on " + std::to_string(at) + " " + std::to_string(button));
        events.emplace(at + HOLD_MS,
                       "off " + std::to_string(at + HOLD_MS) + " " + std::to_string(button));
    };
    for (uint32_t v = 0; v < 2; ++v) {
        // A vault whose start is unknown ends the loop, so nothing is written for it or for any
        // later vault.
        if (t.start[v] < 0) {
            break;
        }
        if (policy.tapMs > 0) {
            // 0 and 2 in turn, until the plant.
            const int64_t end = t.plant[side][v] >= 0 ? t.plant[side][v] : t.start[v] + 20000;
            for (int64_t at = t.start[v], k = 0; at < end; at += policy.tapMs, ++k) {
                const int32_t b = k % 2 == 0 ? 0 : 2;
                // With tapMs 16 each release falls on the same time as the next tap; since tap k's
                // off line was added first, it is written before tap k+1's on line.
                events.emplace(at, "on " + std::to_string(at) + " " + std::to_string(b));
                events.emplace(at + FRAME_MS,
                               "off " + std::to_string(at + FRAME_MS) + " " + std::to_string(b));
            }
        }
        // A negative plantAfterMs leaves out both the plant press and every mark press.
        if (t.plant[side][v] < 0 || policy.plantAfterMs < 0) {
            continue;
        }
        // Button 1 is pressed plantAfterMs after the frame the vaulter was first seen in PLANT.
        press(t.plant[side][v] + policy.plantAfterMs, 1);
        for (uint32_t p = 0; p < 3; ++p) {
            const int64_t begin = t.phase[side][v][p];
            // Phases never reached, and the NONE policy, get no presses.
            if (begin < 0 || policy.marks == Policy::Marks::NONE) {
                continue;
            }
            // The fixed row does not know the count either: eight presses.
            const int32_t count = policy.marks == Policy::Marks::FIXED ? 8 : t.needed[side][v][p];
            for (int32_t i = 0; i < count; ++i) {
                int32_t b = t.pattern[side][v][p][i];
                if (policy.marks == Policy::Marks::HALF_WRONG && i % 2 == 1) {
                    // Every second press is shifted to the next button, so a pattern entry of 2
                    // becomes 0.
                    b = (b + 1) % 3;
                } else if (policy.marks == Policy::Marks::FIXED) {
                    b = i % 3;
                }
                press(begin + MARGIN_MS + i * PRESS_STEP_MS, b);
            }
        }
    }
    // The header: the seed, the frame count and length, and the buttons in use; the sorted events
    // follow.
    std::string script = "seed " + std::to_string(seed) + "\nframes " +
                         std::to_string(SCRIPT_FRAMES) + "*16\nbuttons 0 1 2\n";
    for (const auto& [at, line] : events) {
        (void)at;
        script += line + "\n";
    }
    return script;
}

namespace {

// The keys of a vaulter, "vaulter<side>.<name>.<attempt>" (the heights by vault), and the rows
// its reader writes, made once per reader.
struct VaulterKeys {
    // The key strings are built here once, so the per-frame reader only looks them up.
    explicit VaulterKeys(const uint32_t side) {
        const std::string head = "vaulter" + std::to_string(side) + ".";
        const auto byAttempt = [&head](const char* const name) {
            return zqtest::numberedKeys(head + name + ".", 2);
        };
        plantSpeed = byAttempt("plant_speed");
        plantMs = byAttempt("plant_ms");
        speedLevel = byAttempt("speed_level");
        phaseMs = byAttempt("phase_ms");
        plantOk = byAttempt("plant_ok");
        misses = byAttempt("misses");
        swingClip = byAttempt("swing_clip");
        grade = byAttempt("grade");
        patternRow = byAttempt("pattern_row");
        height = byAttempt("height");
    }
    std::vector<std::string> plantSpeed, plantMs, speedLevel, phaseMs, plantOk, misses, swingClip,
        grade, patternRow, height;
};

struct VaultSeen {
    // Starts at -1 so the first started frame counts as frame 0, time 0.
    int64_t frames = -1;
    CVaultDirector::State lastState = CVaultDirector::State::NONE;
    const VaulterKeys vaulters[2] = {VaulterKeys(0), VaulterKeys(1)};
    const std::vector<std::string> rivalCharacters = zqtest::numberedKeys("rival", 3, ".character");
    const std::vector<std::string> rivalHeights = zqtest::numberedKeys("rival", 3, ".height");
    zqtest::StreamText misses[2];
    zqtest::StreamText heights[3];
    zqtest::StreamText waiting;
    zqtest::StreamText fire;
};

} // namespace

zqtest::EventRun::Reader vaultReader(Timeline* const timeline) {
    using Fixed = zqtest::StreamText::Fixed;
    // Shared by every copy of the returned reader, so the frame count and last state persist
    // across frames.
    auto seen = std::make_shared<VaultSeen>();
    return [timeline, seen](const CGameDirector& director, zqtest::EventOutcome& out) {
        const auto& d = static_cast<const CVaultDirector&>(director);
        // Frames before the director starts are neither counted nor written.
        if (!d.hasStarted()) {
            return;
        }
        ++seen->frames;
        const int64_t now = seen->frames * FRAME_MS;
        // Attempt 0 for the first vault, 1 for any later one.
        const uint32_t attempt = d.getAttempt() != 0 ? 1 : 0;
        out.set("state", d.getStates().name());
        // The start time is taken only on the frame the director enters START, not while it stays
        // there.
        if (timeline != nullptr && d.getState() == CVaultDirector::State::START &&
            seen->lastState != d.getState()) {
            timeline->start[attempt] = now;
        }
        seen->lastState = d.getState();
        for (uint32_t s = 0; s < d.getNrVaulters(); ++s) {
            const CVaultPlayer& v = *d.getVaulter(s);
            const VaulterKeys& k = seen->vaulters[s];
            const VState st = v.getState();
            if (timeline != nullptr) {
                // Only the first frame in PLANT is kept.
                if (st == VState::PLANT && timeline->plant[s][attempt] < 0) {
                    timeline->plant[s][attempt] = now;
                }
                // Each phase's first SEQUENCE frame records its time, its needed count and all
                // eight pattern entries.
                if (st == VState::SEQUENCE && v.getPhase() != vault::SwingPhase::CLEARED &&
                    timeline->phase[s][attempt][static_cast<uint32_t>(v.getPhase())] < 0) {
                    const uint32_t p = static_cast<uint32_t>(v.getPhase());
                    timeline->phase[s][attempt][p] = now;
                    timeline->needed[s][attempt][p] = v.getNeeded();
                    for (uint32_t i = 0; i < 8; ++i) {
                        timeline->pattern[s][attempt][p][i] = v.getPattern()[i];
                    }
                }
            }
            // From the plant on, the vault's figures are made.
            const bool planted = st == VState::PLANT || st == VState::SWING ||
                                 st == VState::SEQUENCE || st == VState::FAILED_PLANT ||
                                 st == VState::LANDING || st == VState::FINISHED;
            // Written on every frame from the plant on, so the outcome keeps the values of the
            // attempt's last such frame.
            if (planted) {
                out.set(k.plantSpeed[attempt], static_cast<double>(v.getPlantSpeed()));
                out.set(k.plantMs[attempt], static_cast<double>(v.getPlantTime()));
                out.set(k.speedLevel[attempt], int64_t{v.getSpeedLevel()});
                out.set(k.phaseMs[attempt], static_cast<double>(v.getPhaseTime(0)));
                out.set(k.plantOk[attempt], int64_t{v.isPlantOk() ? 1 : 0});
                zqtest::StreamText& misses = seen->misses[s];
                misses.clear();
                misses << v.getMisses(0) << " " << v.getMisses(1) << " " << v.getMisses(2);
                out.set(k.misses[attempt], misses.str());
                out.set(k.swingClip[attempt], int64_t{v.getSwingClip()});
            }
            if (st == VState::LANDING || st == VState::FAILED_PLANT) {
                // -1 marks a failed plant, which has no landing grade.
                out.set(k.grade[attempt], int64_t{st == VState::LANDING ? v.getGrade() : -1});
            }
            out.set(k.patternRow[attempt], int64_t{v.getPatternRow(attempt)});
            out.set(k.height[0], static_cast<double>(v.getHeight(0)));
            out.set(k.height[1], static_cast<double>(v.getHeight(1)));
        }
        for (uint32_t r = 0; r < 3; ++r) {
            out.set(seen->rivalCharacters[r], int64_t{d.getRivalCharacter(r)});
            // The heights as std::to_string writes a float (%f).
            zqtest::StreamText& heights = seen->heights[r];
            heights.clear();
            heights << Fixed{d.getRivalHeight(r, 0), 6} << " " << Fixed{d.getRivalHeight(r, 1), 6};
            out.set(seen->rivalHeights[r], heights.str());
        }
        out.set("won", int64_t{d.isWon() ? 1 : 0});
        out.set("draw", int64_t{d.isDraw() ? 1 : 0});
        out.set("place", int64_t{d.getPlace()});
        out.set("new_record", int64_t{d.isNewRecord() ? 1 : 0});
        // The waiting key appears only once someone waits, so a run where no one waits has no such
        // key.
        if (d.isWaiting(0) || d.isWaiting(1)) {
            seen->waiting.clear();
            seen->waiting << (d.isWaiting(0) ? 1 : 0) << " " << (d.isWaiting(1) ? 1 : 0);
            out.set("waiting", seen->waiting.str());
        }
        using DState = CVaultDirector::State;
        const DState ds = d.getState();
        // The winner effect and fire kinds are written only in the end states.
        if (ds == DState::END_ANIME || ds == DState::END_AEP || ds == DState::NR) {
            out.set("winner_effect", int64_t{d.playedWinnerEffect() ? 1 : 0});
            seen->fire.clear();
            seen->fire << d.getFireKind(0) << " " << d.getFireKind(1);
            out.set("fire", seen->fire.str());
        }
    };
}

std::string settleScripts(zqtest::EventSetup& setup, const Policy (&policies)[2],
                          const uint32_t seed, zqtest::EventOutcome& out) {
    Timeline timeline;
    // Battle mode (mode 1) scripts both players, each with its own seed, seed + p.
    const uint32_t players = setup.mode == 1 ? 2 : 1;
    // The first pass knows no start, so its scripts press nothing; each later pass's presses can
    // move the plant and phases, so the next scripts use the times just seen, for at most 12
    // passes.
    for (int pass = 0; pass < 12; ++pass) {
        for (uint32_t p = 0; p < players; ++p) {
            setup.scripts[p] = scriptFor(policies[p], timeline, p, seed + p);
        }
        Timeline seen;
        zqtest::EventRun run(setup);
        run.reader(vaultReader(&seen));
        // Cleared each pass so the outcome holds only the final run's figures.
        out = zqtest::EventOutcome();
        const std::string failure = run.run(out);
        if (!failure.empty()) {
            return failure;
        }
        // The run reproduced the times its scripts were built from, so every press landed where it
        // was aimed.
        if (seen == timeline) {
            // Where the presses went, for a reader of the outcome.
            out.set("timeline.start",
                    std::to_string(seen.start[0]) + " " + std::to_string(seen.start[1]));
            for (uint32_t p = 0; p < players; ++p) {
                for (uint32_t v = 0; v < 2; ++v) {
                    std::ostringstream line;
                    line << seen.plant[p][v];
                    for (const int64_t t : seen.phase[p][v]) {
                        line << " " << t;
                    }
                    out.set("timeline." + std::to_string(p) + "." + std::to_string(v), line.str());
                }
            }
            return "";
        }
        // Adopt the times this run produced for the next pass's scripts.
        timeline = seen;
    }
    return "the timeline did not settle";
}

} // namespace vaulttest
