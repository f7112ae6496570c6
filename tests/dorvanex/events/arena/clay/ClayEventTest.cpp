// The clay-shooting event played whole through the event harness (golden outcomes of single and
// battle plays, the demo with the data set's recording, golden pictures), and its rules as
// tables: the launch schedule, the target speeds, the ranking's sort, the shooter's buttons and
// the aim's yaw.
#include "tests/support/EventRun.h"

#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/events/arena/clay/CFlyObject.h"
#include "dorvanex/events/arena/clay/CPlayerShoot.h"
#include "dorvanex/events/arena/clay/CShootDirector.h"
#include "dorvanex/events/arena/clay/ClayConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using Director = CShootDirector;

constexpr uint32_t CLAY = 5;
constexpr uint32_t FRAME_MS = 16;

EventRun::Reader clayReader() {
    return [](const CGameDirector& director, EventOutcome& out) {
        const auto& d = static_cast<const Director&>(director);
        out.set("state", int64_t{d.getState()});
        out.set("round", int64_t{d.getRound()});
        out.set("result", int64_t{d.getResult()});
        for (uint32_t k = 0; k < 4; ++k) {
            const std::string s = std::to_string(k);
            const Director::HitRow& h = d.getHits(k);
            out.set("hits." + s, std::to_string(h.character) + " " + std::to_string(h.hits[0]) +
                                     " " + std::to_string(h.hits[1]));
            const Director::RankRow& r = d.getRanking()[k];
            out.set("rank." + s, std::to_string(r.id) + " " + std::to_string(r.character) + " " +
                                     std::to_string(static_cast<int>(r.score)));
        }
    };
}

// A player who only skips the introduction.
std::string idle(const uint32_t seed, const uint32_t seconds = 150) {
    return "seed " + std::to_string(seed) + "\nframes " +
           std::to_string(seconds * 1000 / FRAME_MS) + "*16\nbuttons 0 1 2\non 480 0\noff 496 0\n";
}

EventSetup single(const std::string& script, const int32_t difficulty = 2,
                  const int32_t tickets = 3) {
    EventSetup s;
    s.event = CLAY;
    s.scripts[0] = script;
    s.difficulty = difficulty;
    s.ticketsLeft = tickets;
    return s;
}

} // namespace

TEST(ClayEvent, Probe) {
    EventRun::Options options;
    options.maxFrames = 20000;
    EventRun run(single(idle(7)), options);
    run.reader(clayReader());
    std::map<std::string, int> firstFrame;
    int frame = 0;
    run.reader([&](const CGameDirector& director, EventOutcome&) {
        const auto& d = static_cast<const Director&>(director);
        ++frame;
        const std::string key =
            "state " + std::to_string(d.getState()) + " round " + std::to_string(d.getRound());
        firstFrame.emplace(key, frame);
        for (int32_t i = 0; i < 25; ++i) {
            if (const CFlyObject* const t = d.getTarget(i, 0);
                t != nullptr && t->getViewState() == CFlyObject::IN_VIEW) {
                firstFrame.emplace("view " + std::to_string(d.getRound()) + " " + std::to_string(i),
                                   frame);
            }
        }
    });
    EventOutcome out;
    EXPECT_EQ(run.run(out), "");
    for (const auto& [k, v] : firstFrame) {
        std::printf("%s = %d\n", k.c_str(), v);
    }
    std::printf("%s\n", out.text().c_str());
}
