// The arena events' venues: no model or texture an event's scene bank holds once it has loaded
// is made by the data-set builder's generic fallback (a one-triangle model, the marked arena
// placeholder, a tinted checker), and golden pictures of the boxing ring with its crowd and of
// the weight lifting platform in its hall.
#include "tests/support/EventRun.h"
#include "tests/support/NationPlate.h"

#include "dorvanex/events/arena/boxing/CBoxingDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/PmEngine.h"
#include "tools/dataset/DataSetBoxing.h"
#include "tools/dataset/DataSetBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;

constexpr uint32_t PER_SCENE_BANK = 1;

// "row name, ..." of the rows of the per-scene bank the builder makes by its fallback.
std::string genericRowsLoaded() {
    const CResourceManager* const resources = CResourceManager::getInstance();
    std::string out;
    for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
        const char16_t* const name = getResourceEntry(row).name;
        const uint32_t kind = getResourceKindOfName(name);
        if ((kind != KIND_MODEL && kind != KIND_TEXTURE) ||
            !resources->isLoaded(static_cast<int32_t>(row), kind, PER_SCENE_BANK) ||
            !zqds::isGenericMember(row)) {
            continue;
        }
        out += (out.empty() ? "" : ", ") + std::to_string(row) + " ";
        for (const char16_t* c = name; *c != 0; ++c) {
            out += static_cast<char>(*c < 0x80 ? *c : '?');
        }
    }
    return out;
}

} // namespace

TEST(ArenaVenues, TheFallbackIsRecognised) {
    // The halls, crowds, lights and crowd frames of the arena events, the gloves and the ball
    // are made for what they show; some texture of the manifest still comes from the fallback,
    // so the check below has something to find (every model the events load is made now).
    for (const uint32_t row : {241u, 261u, 245u, 246u, 292u, 293u, 296u, 297u, 322u, 333u, 334u,
                               335u, 332u, 1509u, 1510u, 284u, 75u}) {
        EXPECT_FALSE(zqds::isGenericMember(row)) << row;
    }
    uint32_t models = 0;
    uint32_t textures = 0;
    for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
        const uint32_t kind = getResourceKindOfName(getResourceEntry(row).name);
        if ((kind == KIND_MODEL || kind == KIND_TEXTURE) && zqds::isGenericMember(row)) {
            ++(kind == KIND_MODEL ? models : textures);
        }
    }
    EXPECT_GT(models + textures, 0u);
    EXPECT_GT(textures, 0u);
}

TEST(ArenaVenues, NoRowAnEventLoadsIsTheGenericFallback) {
    for (const uint32_t event : {4u, 5u, 7u, 8u, 9u}) {
        for (const int32_t mode : {0, 1}) {
            SCOPED_TRACE("event " + std::to_string(event) + " mode " + std::to_string(mode));
            EventSetup setup;
            setup.event = event;
            setup.mode = mode;
            setup.scripts[0] = "seed 3\nframes 400*16\nbuttons 0 1 2\n";
            setup.scripts[1] = "seed 4\nframes 400*16\nbuttons 0 1 2\n";
            EventRun::Options options;
            options.maxFrames = 400;
            EventRun run(setup, options);
            bool checked = false;
            std::string generic;
            run.reader([&](const CGameDirector&, EventOutcome&) {
                if (!checked && CResourceManager::getInstance()->getState(PER_SCENE_BANK) ==
                                    CResourceManager::STATE_COMPLETE) {
                    checked = true;
                    generic = genericRowsLoaded();
                }
            });
            EventOutcome out;
            run.run(out);
            EXPECT_TRUE(checked) << "the scene bank never finished loading";
            EXPECT_EQ(generic, "");
        }
    }
}

TEST(ArenaVenues, GoldenPictures) {
    // The particle generator is shared by every effect of the program: it starts where a fresh
    // program's does, whatever ran before.
    for (uint32_t engine = 0; engine < 2; ++engine) {
        getPmEngine(engine).setRandState(PmEngine::RandState{170, 0, 1});
    }
    zqtest::Image ring;
    int32_t opponent = -1;
    {
        EventSetup setup;
        setup.event = eventNumber(EventId::BOXING);
        setup.scripts[0] = zqds::boxingScript(43, 30, 90000, 0, false);
        EventRun::Options options;
        options.maxFrames = 1500;
        EventRun run(setup, options);
        run.pictureWhen(
            [&opponent](const CGameDirector& director) {
                const auto& d = static_cast<const CBoxingDirector&>(director);
                opponent = d.getOpponentCharacter();
                return d.isFighting() && d.getFightTimeMs() >= 1000.0f;
            },
            ring);
        EventOutcome out;
        run.run(out);
    }
    zqtest::Image platform;
    {
        EventSetup setup;
        setup.event = eventNumber(EventId::WEIGHTLIFTING);
        setup.scripts[0] = "seed 5\nframes 1500*16\nbuttons 0 1 2\n";
        EventRun::Options options;
        options.maxFrames = 1500;
        EventRun run(setup, options);
        run.pictureWhen(
            [](const CGameDirector& director) {
                const auto& d = static_cast<const CWLDirector&>(director);
                return d.getState() == CWLDirector::State::CHOICE;
            },
            platform);
        EventOutcome out;
        run.run(out);
    }
    // The ring: canvas, ropes and corner posts with their pads, the crowd on the stands behind,
    // the opponent (KEN) facing player 1 (USA), the plates USA and KEN.
    EXPECT_TRUE(zqtest::matchesEventGolden(ring, "dorvanex/events/boxing_ring.png", 2, 64));
    ASSERT_GE(opponent, 0);
    EXPECT_TRUE(zqtest::showsNationPlate(ring, zqtest::RIVAL_PLATE_X, zqtest::PLATE_Y,
                                         static_cast<uint32_t>(opponent)));
    // The lifting platform on its carpeted stage, the lights' bar behind, the crowd beyond, the
    // limit timer at the top right clear of the USA plate.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(platform, "dorvanex/events/lifting_platform.png", 2, 64));
}
