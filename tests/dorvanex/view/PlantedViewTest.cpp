// Each view check fails on a planted fault, in one replay of the 100 m in battle (split
// screen, both players' panels, captions): player 1's camera turned to the sky, a caption of
// player 1 moved into player 2's half, a call for both players drawn once on the divider, player
// 1's foul in his half alone, a second caption drawn over one, a caption shown for 10 frames,
// layout art from a texture the data set makes by its fallback, a followed ball off the screen, a
// caption over an athlete's head, the time-limit counter drawn, single play's verdict in battle
// play, player 1's runner moved three metres in one frame in view and the split screen's mark
// between a board's rows. And the captions the game itself draws are named (their textures
// found) in every build: its button prompts moved out of their places are found.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder.h"
#include "tools/dataset/DataSetText.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewAthlete;
using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewPolygon;
using zqtest::ViewThing;

constexpr uint32_t EVENT = eventNumber(EventId::SPRINT_100M);
constexpr uint32_t FRAMES = 2400;
// The planted short caption's frames, and the frames the other plants start from.
constexpr uint32_t SHORT_FROM = 100;
constexpr uint32_t SHORT_FRAMES = 10;
// The frames of the other timed plants (longer than a camera cut's grace).
constexpr uint32_t PLANT_FROM = 200;
constexpr uint32_t PLANT_FRAMES = 20;

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A polygon over the screen's box from (left, top) to (right, bottom).
ViewPolygon boxAt(const float left, const float top, const float right, const float bottom) {
    ViewPolygon p;
    p.left = left;
    p.top = top;
    p.right = right;
    p.bottom = bottom;
    return p;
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
    const EventSetup setup = zqtest::demoSetup(EVENT, 1);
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
        // Player 1's false start called in his own half alone.
        ViewPolygon foul = caption;
        foul.left = 100.0f;
        foul.right = 200.0f;
        foul.top = 100.0f;
        foul.bottom = 130.0f;
        foul.text = "caption:P1 FOUL";
        foul.source = &foul;
        frame.polygons.push_back(foul);
        // Art from a fallback texture.
        ViewPolygon art = caption;
        art.text = "";
        art.textureRow = generic;
        frame.polygons.push_back(art);
        // Player 1's runner three metres on for one frame, in view and without a cut.
        if (frame.frame + 1 >= PLANT_FROM && frame.frame <= PLANT_FROM + 1 &&
            !frame.athletes.empty() && frame.athletes[0].hasHips) {
            frame.athletes[0].shown = true;
            frame.cut[0] = false;
            frame.faded = false;
            if (frame.frame == PLANT_FROM) {
                frame.athletes[0].hipsX += 300.0f;
            }
        }
        if (frame.frame >= PLANT_FROM && frame.frame < PLANT_FROM + PLANT_FRAMES) {
            // A followed ball far off player 1's view.
            ViewThing ball;
            ball.what = "planted ball";
            ball.x = -300.0f;
            ball.y = 100.0f;
            frame.things.push_back(ball);
            // An athlete of player 1 standing in the open, a caption of player 1 on its head.
            ViewAthlete athlete;
            athlete.projected = true;
            athlete.left = 300.0f;
            athlete.top = 50.0f;
            athlete.right = 360.0f;
            athlete.bottom = 250.0f;
            athlete.viewW = 1024.0f;
            athlete.viewH = 384.0f;
            frame.athletes.push_back(athlete);
            ViewPolygon onHead = boxAt(290.0f, 40.0f, 420.0f, 80.0f);
            onHead.text = "caption:P1 ON HEAD";
            onHead.source = &onHead;
            frame.polygons.push_back(onHead);
            // The time-limit counter, which no event of these draws.
            ViewPolygon counter = boxAt(900.0f, 20.0f, 960.0f, 60.0f);
            counter.limitCounter = true;
            frame.polygons.push_back(counter);
            // Single play's verdict in battle play.
            ViewPolygon verdict = boxAt(412.0f, 364.0f, 612.0f, 404.0f);
            verdict.text = "caption:YOU WIN";
            verdict.source = &planted;
            frame.polygons.push_back(verdict);
            // A battle board's two rows with the split screen's mark between them, and a
            // figure inside the first row, which shows on it as it should.
            frame.polygons.push_back(boxAt(480.0f, 300.0f, 544.0f, 330.0f));
            for (const float top : {250.0f, 310.0f}) {
                ViewPolygon row = boxAt(332.0f, top, 692.0f, top + 52.0f);
                row.textureRow = static_cast<int32_t>(manifest_row::RESULT_SHEETS);
                frame.polygons.push_back(row);
            }
            ViewPolygon figure = boxAt(500.0f, 258.0f, 524.0f, 294.0f);
            figure.text = "digits";
            frame.polygons.push_back(figure);
        }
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
    EXPECT_TRUE(anyContains(checks.findings("shared"), "\"P1 FOUL\" not in player 2's half"));
    EXPECT_TRUE(anyContains(checks.findings("overlap"), "P1 PLANTED over caption:P2 OVER"));
    EXPECT_TRUE(anyContains(checks.findings("length"), "\"SHORT\" shown 10 frames"));
    EXPECT_TRUE(anyContains(checks.findings("fallback"), "row " + std::to_string(generic)));
    EXPECT_TRUE(anyContains(checks.findings("follow"), "player 1's planted ball out of view"));
    EXPECT_TRUE(anyContains(checks.findings("head"), "\"P1 ON HEAD\" over player 1's head"));
    EXPECT_TRUE(anyContains(checks.findings("limit"), "time-limit counter drawn"));
    EXPECT_TRUE(anyContains(checks.findings("verdict"), "\"YOU WIN\" shown in battle play"));
    EXPECT_TRUE(anyContains(checks.findings("continuity"), "player 1's athlete moved 300 cm"));
    EXPECT_TRUE(anyContains(checks.findings("board"),
                            "layout art at (480, 300)-(544, 330) shows between a board's rows"));
    EXPECT_FALSE(anyContains(checks.findings("board"), "digits"));
}

TEST(PlantedView, TheGamesOwnPromptsAreNamed) {
    // The same replay in single play; each button prompt the game draws is moved into the
    // screen's corner, where the owner check must name it.
    const EventSetup setup = zqtest::demoSetup(EVENT, 0);
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = FRAMES;
    EventRun run(setup, options);
    ViewChecks checks(EVENT, zqtest::viewRulesOf(EVENT));
    std::set<std::string> moved;
    checks.setPlant([&moved](const CGameDirector&, ViewFrame& frame) {
        frame.split = true;
        for (ViewPolygon& p : frame.polygons) {
            if (p.text.rfind("caption:", 0) == 0 && zqds::isButtonPrompt(p.text.c_str() + 8)) {
                moved.insert(p.text.substr(8));
                p.right -= p.left + 200.0f;
                p.left = -200.0f;
            }
        }
    });
    checks.attach(run);
    EventOutcome out;
    run.run(out);
    checks.finish();
    SCOPED_TRACE(checks.report());
    ASSERT_FALSE(moved.empty()) << "no button prompt of the game was named";
    for (const std::string& text : moved) {
        EXPECT_TRUE(anyContains(checks.findings("owner"), "\"" + text + "\"")) << text;
    }
}
