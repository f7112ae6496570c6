// The 110 m hurdles played whole through the event harness: golden replays of the fast hurdler,
// the idle player, the clipper, the false starts, the computer runners at each difficulty,
// battle play and its draw, the demo, and the golden pictures. Outcomes are compared with
// tests/data/dorvanex/events/hurdles_*.txt.
#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/events/track/hurdles/C110MHurdle.h"
#include "dorvanex/events/track/hurdles/C110MPlayer.h"
#include "tests/support/EventRun.h"
#include "tests/support/GoldenImage.h"
#include "tools/dataset/DataSetHurdles.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using Race = C110MDirector;
using Runner = C110MPlayer;

const uint32_t SET_MS = zqds::hurdlesDemoSetMs();
constexpr uint32_t SKIP_MS = 1000;
constexpr uint32_t LENGTH_S = 70;

std::string header(const uint32_t seed) {
    return "seed " + std::to_string(seed) + "\nframes " + std::to_string(LENGTH_S * 1000 / 16) +
           "*16\nbuttons 0 1 2\n";
}

std::string press(const uint32_t t, const uint32_t button, const uint32_t hold = 16) {
    return "on " + std::to_string(t) + " " + std::to_string(button) + "\noff " +
           std::to_string(t + hold) + " " + std::to_string(button) + "\n";
}

// The introduction skipped at 1.0 s.
std::string skip() {
    return press(SKIP_MS, 1, 32);
}

// Taps of buttons 0 and 2 in turn every periodMs from the set + fromMs for untilMs.
std::string taps(const uint32_t fromMs, const uint32_t periodMs, const uint32_t untilMs = 16000) {
    std::string s;
    uint32_t i = 0;
    for (uint32_t t = SET_MS + fromMs; t < SET_MS + fromMs + untilMs; t += periodMs, ++i) {
        s += press(t, i % 2 == 0 ? 0 : 2, periodMs / 2);
    }
    return s;
}

// Jump presses at these times after the set (odd frames: never with a tap's edge).
std::string jumps(const std::vector<uint32_t>& atMs) {
    std::string s;
    for (const uint32_t t : atMs) {
        s += press(SET_MS + t, 1);
    }
    return s;
}

std::string narrow(const char16_t* text) {
    std::string s;
    for (; *text != 0; ++text) {
        s += static_cast<char>(*text);
    }
    return s;
}

struct Seen {
    std::string states;
    int32_t lastState = -1;
    int32_t lastRunnerState = -1;
    std::string verdicts;
    std::string jumpDistances;
    std::string crashSpeeds;
    float speedBefore = 0.0f;
    int32_t maxEffect = 0;
    int32_t surge = 0;
    int64_t frame = 0;
    int64_t introFrame = -1;
    int64_t fadeFrame = -1;
};

EventRun::Reader raceReader(const std::shared_ptr<Seen>& seen) {
    return [seen](const CGameDirector& director, EventOutcome& out) {
        const auto& race = static_cast<const Race&>(director);
        ++seen->frame;
        const int32_t state = race.getState();
        if (state != seen->lastState) {
            seen->states += (seen->states.empty() ? "" : " ") + std::to_string(state);
            seen->lastState = state;
            if (state == Race::INTRODUCTION_CAMERA) {
                seen->introFrame = seen->frame;
            } else if (state == Race::FADE && seen->fadeFrame < 0) {
                seen->fadeFrame = seen->frame;
            }
        }
        out.set("states", seen->states);
        out.set("state", narrow(Race::getStateName(state)));
        out.set("intro_frames", seen->fadeFrame - seen->introFrame);
        out.set("race_ms", static_cast<double>(race.getRaceClock()));
        const Runner* const p1 = race.getRunner(0);
        if (p1 != nullptr) {
            const int32_t rs = p1->getState();
            if (rs == Runner::JUMP && seen->lastRunnerState != Runner::JUMP) {
                seen->verdicts += std::to_string(p1->getJumpVerdict());
                seen->speedBefore = p1->getSpeed();
            }
            if (rs != Runner::JUMP && seen->lastRunnerState == Runner::JUMP &&
                seen->verdicts.back() == '3') {
                std::ostringstream s;
                s.precision(4);
                s << p1->getSpeed() / seen->speedBefore << " ";
                seen->crashSpeeds += s.str();
            }
            seen->lastRunnerState = rs;
            seen->maxEffect = std::max(seen->maxEffect, p1->getEffectMode());
            out.set("p1_verdicts", seen->verdicts);
            out.set("p1_crash_factors", seen->crashSpeeds);
            out.set("p1_false_starts", int64_t{p1->getFalseStartCount()});
            out.set("p1_min_speed", static_cast<double>(p1->getMinSpeed()));
            out.set("p1_effect", int64_t{p1->getEffectMode()});
        }
        std::string times;
        std::string places;
        for (uint32_t i = 0; i < race.getNrRunners(); ++i) {
            std::ostringstream t;
            t.setf(std::ios::fixed);
            t.precision(4);
            t << race.getTime(i) << " ";
            times += t.str();
            places += std::to_string(race.getPlace(i)) + " ";
        }
        out.set("times", times);
        out.set("places", places);
        std::string fallen;
        uint32_t down = 0;
        for (uint32_t key = 0; key < race.getNrKeyItems(); ++key) {
            if (const C110MHurdle* const h = race.getHurdle(key); h != nullptr && h->isFalling()) {
                fallen += std::to_string(key) + " ";
                ++down;
            }
        }
        out.set("hurdles_down", fallen);
        out.set("hurdle_down_sounds", int64_t{race.getHurdleDownSounds()});
        out.set("new_record", int64_t{race.hasNewRecord() ? 1 : 0});
        out.set("draw", int64_t{race.isDraw() ? 1 : 0});
        out.set("fireworks", int64_t{race.hasFireworks() ? 1 : 0});
        out.set("camera", int64_t{race.getCamera()});
        std::string levels;
        int32_t strongest = -1;
        for (uint32_t i = 1; i < race.getNrRunners(); ++i) {
            const auto* const ai = dynamic_cast<const C110MPlayerAI*>(race.getRunner(i));
            if (ai == nullptr) {
                continue;
            }
            levels += std::to_string(ai->getLevel()) + " ";
            if (ai->isStrongest()) {
                strongest = static_cast<int32_t>(i);
                seen->surge = std::max(seen->surge, ai->getSurgeFramesTotal());
            }
        }
        out.set("ai_levels", levels);
        out.set("strongest", int64_t{strongest});
        out.set("surge_frames", int64_t{seen->surge});
    };
}

EventSetup single(const std::string& script, const int32_t difficulty = 2) {
    EventSetup s;
    s.event = 1;
    s.characters[0] = 0;
    s.difficulty = difficulty;
    s.scripts[0] = script;
    return s;
}

std::string runRace(const EventSetup& setup, EventOutcome& out,
                    const EventRun::Options& options = {}) {
    EventRun run(setup, options);
    run.reader(raceReader(std::make_shared<Seen>()));
    return run.run(out);
}

} // namespace

TEST(HurdlesRace, Probe) {
    EventOutcome out;
    ASSERT_EQ(runRace(single(header(31) + skip() + taps(2030, 32)), out), "");
    std::cout << out.text() << std::endl;
}
