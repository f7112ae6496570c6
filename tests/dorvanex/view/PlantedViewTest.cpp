// Each view check fails on a planted fault, in one replay of the 100 m in battle (split
// screen, both players' panels, captions): player 1's camera turned to the sky, a caption of
// player 1 moved into player 2's half, a call for both players drawn once on the divider, a
// second caption drawn over one, a caption shown for 10 frames and layout art from a texture
// the data set makes by its fallback.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tools/dataset/DataSetBuilder.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewPolygon;

constexpr uint32_t EVENT = eventNumber(EventId::SPRINT_100M);
constexpr uint32_t FRAMES = 2400;
// The planted short caption's frames, and the frames the other plants start from.
constexpr uint32_t SHORT_FROM = 100;
constexpr uint32_t SHORT_FRAMES = 10;

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int32_t firstGenericTexture() {
    for (uint32_t row = 0; row < NR_RESOURCES; ++row) {
        if (getResourceKindOfName(getResourceEntry(row).name) == KIND_TEXTURE &&
            zqds::isGenericMember(row)) {
            return static_cast<int32_t>(row);
        }
    }
    return -1;
}

} // namespace

TEST(PlantedView, EachCheckFailsOnItsFault) {
    const int32_t generic = firstGenericTexture();
    ASSERT_GE(generic, 0) << "the data set makes no texture by its fallback";
    EventSetup setup;
    setup.event = EVENT;
    setup.mode = 1;
    setup.recordings[0] = zqtest::demoRecordingOf(EVENT);
    setup.recordings[1] = setup.recordings[0];
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = FRAMES;
    EventRun run(setup, options);
    // Player 1's camera looks at the sky from high above, after the cameras have moved.
    run.reader([](const CGameDirector&, EventOutcome&) {
        const CBaseCamera* const main = CCameraManager::getInstance()->getMainCamera();
        if (main != nullptr && main->getCamera() != nullptr) {
            main->getCamera()->lookAt(ZqVector3(0.0f, 50000.0f, 0.0f),
                                      ZqVector3(0.0f, 60000.0f, 100.0f),
                                      ZqVector3(0.0f, 0.0f, 1.0f));
        }
    });
    ViewChecks checks(EVENT, zqtest::viewRulesOf(EVENT));
    static const int planted = 0;
    checks.setPlant([generic](const CGameDirector&, ViewFrame& frame) {
        frame.split = true;
        ViewPolygon caption;
        caption.left = 600.0f;
        caption.top = 500.0f;
        caption.right = 700.0f;
        caption.bottom = 530.0f;
        caption.source = &planted;
        // Player 1's prompt in player 2's (lower) half.
        caption.text = "caption:P1 PLANTED";
        frame.polygons.push_back(caption);
        // A second caption over the first, from another layer.
        ViewPolygon over = caption;
        over.text = "caption:P2 OVER";
        over.source = &frame;
        frame.polygons.push_back(over);
        // A call for both players drawn once, on the divider of the split.
        ViewPolygon shared = caption;
        shared.left = 462.0f;
        shared.right = 562.0f;
        shared.top = 369.0f;
        shared.bottom = 399.0f;
        shared.text = "caption:DRAW";
        shared.source = &EVENT;
        frame.polygons.push_back(shared);
        // Art from a fallback texture.
        ViewPolygon art = caption;
        art.text = "";
        art.textureRow = generic;
        frame.polygons.push_back(art);
        // A caption shown for 10 frames.
        if (frame.frame >= SHORT_FROM && frame.frame < SHORT_FROM + SHORT_FRAMES) {
            ViewPolygon brief = caption;
            brief.text = "caption:SHORT";
            brief.left = 10.0f;
            brief.right = 60.0f;
            brief.top = 10.0f;
            brief.bottom = 40.0f;
            frame.polygons.push_back(brief);
        }
    });
    checks.attach(run);
    EventOutcome out;
    run.run(out);
    checks.finish();
    SCOPED_TRACE(checks.report());
    EXPECT_TRUE(anyContains(checks.findings("athlete"), "player 1's athlete"));
    EXPECT_TRUE(anyContains(checks.findings("owner"), "player 1's \"P1 PLANTED\" outside"));
    EXPECT_TRUE(anyContains(checks.findings("owner"), "\"DRAW\" of both players drawn once"));
    EXPECT_TRUE(anyContains(checks.findings("overlap"), "P1 PLANTED over caption:P2 OVER"));
    EXPECT_TRUE(anyContains(checks.findings("length"), "\"SHORT\" shown 10 frames"));
    EXPECT_TRUE(anyContains(checks.findings("fallback"), "row " + std::to_string(generic)));
}
