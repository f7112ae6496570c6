// Moving key items: the falling prop's clip advances by its speed factor times the frame time,
// only while its animation is on, and setTime puts it anywhere in the clip.
#include "dorvanex/scene/CKeyItem.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

namespace {

// The rows of the hurdle and its fall; a one-bone box and a two-second clip stand in for them.
constexpr int32_t PROP = 1201;
constexpr int32_t FALL = 1202;
constexpr int16_t CLIP_FRAMES = 121;

} // namespace

TEST(KeyItemAnim, AdvancesBySpeedTimesFrameTimeAndSetTimeJumps) {
    ScratchFolder scratch;
    std::string error;
    const float min[3] = {-50, 0, -5}, max[3] = {50, 100, 5};
    ASSERT_TRUE(scenetest::writeArchive(
        getResourceEntry(PROP).archive,
        {{PROP, zq_model_writer::write(scenetest::box(min, max, 0xFFE0E0E0u))},
         {FALL, zq_anim_writer::write(scenetest::clip(CLIP_FRAMES, 1, 1.0f))}},
        error))
        << error;
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        ASSERT_TRUE(scenetest::loadChapterBank({{PROP, KIND_MODEL}, {FALL, KIND_ANIMATION}}));
        struct Case {
            const char* what;
            float speed;
            bool enabled;
            float start;
            float dt;
            int steps;
            float want;
        };
        // Every case stays inside the clip's 2000 ms.
        const Case cases[] = {
            {"speed 1", 1.0f, true, 0.0f, 16.0f, 10, 160.0f},
            {"speed 0.5", 0.5f, true, 0.0f, 100.0f, 4, 200.0f},
            {"speed 2", 2.0f, true, 0.0f, 50.0f, 5, 500.0f},
            {"speed 0 holds", 0.0f, true, 300.0f, 16.0f, 10, 300.0f},
            {"animation off holds", 1.0f, false, 300.0f, 16.0f, 10, 300.0f},
            {"setTime, then on from there", 1.5f, true, 1500.0f, 100.0f, 2, 1800.0f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CKeyItemAnim item(PROP);
            ASSERT_TRUE(item.load(FALL));
            item.setSpeedFactor(c.speed);
            item.setAnimationEnable(c.enabled);
            item.setTime(c.start);
            EXPECT_FLOAT_EQ(item.getTime(), c.start);
            for (int i = 0; i < c.steps; ++i) {
                item.update(c.dt);
            }
            EXPECT_NEAR(item.getTime(), c.want, 0.01f);
        }
        // setTime goes back as well as forward.
        CKeyItemAnim item(PROP);
        ASSERT_TRUE(item.load(FALL));
        item.setTime(1200.0f);
        item.setTime(250.0f);
        EXPECT_FLOAT_EQ(item.getTime(), 250.0f);
        CResourceManager::deleteInstance();
    }));
}
