// The introductions in single and in battle play, from the attract demos' recorded input: the
// event's title stands whole in a half of a split screen and clear of the players' markers. And
// the title and intro checks fail on the faults the introductions once showed: the boxing's
// title drawn once across the divider, and in each half over the whole screen after the split,
// the javelin's title under each thrower's marker, the table tennis title a frame into the play,
// the fencing's "VS" a frame over the bout's whole screen, the fencing's opening under the
// hall's sweep,
// both fencers small at one side of one picture, the hurdles' runners far off at their marks,
// and weight lifting's introduction looking away from a lifter. (Every event's own introductions
// are checked over the replays of ViewEventsTest.)
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/arena/weightlifting/LiftingConstants.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;
using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewPolygon;

constexpr uint32_t JAVELIN = eventNumber(EventId::JAVELIN);
constexpr uint32_t BOXING = eventNumber(EventId::BOXING);
constexpr uint32_t FENCING = eventNumber(EventId::FENCING);
constexpr uint32_t TABLE_TENNIS = eventNumber(EventId::TABLE_TENNIS);

// The event's demo in one mode, recorded once for every test of it, checked under a plant.
std::vector<std::string> titleFindings(const uint32_t event, const int32_t mode,
                                       const ViewChecks::FramePlant& plant) {
    const std::string key =
        "event " + std::to_string(event) + " demo " + (mode == 1 ? "battle" : "single");
    const zqtest::ViewRecording& recording = zqtest::recordedRun(zqtest::demoSetup(event, mode));
    EXPECT_EQ(recording.failure, "") << key;
    ViewChecks checks(event, zqtest::viewRulesOf(event));
    checks.replay(recording, plant);
    checks.finish();
    return checks.findings("title");
}

// The event's introduction played under the view checks with `plant` reading, and changing,
// every frame: the intro check's findings.
std::vector<std::string> introFindings(const uint32_t event, const int32_t mode,
                                       const EventRun::Reader& plant) {
    EventRun::Options options;
    options.followCameras = true;
    options.maxFrames = 600; // past the introduction and its fade
    EventRun run(zqtest::demoSetup(event, mode), options);
    run.reader(plant);
    ViewChecks checks(event, zqtest::viewRulesOf(event));
    checks.attach(run);
    EventOutcome out;
    run.run(out);
    checks.finish();
    return checks.findings("intro");
}

// Moves a polygon by (dx, dy).
void shift(ViewPolygon& p, const float dx, const float dy) {
    p.left += dx;
    p.right += dx;
    p.top += dy;
    p.bottom += dy;
}

struct Intro {
    uint32_t event;
    int32_t mode;
};

const Intro INTROS[] = {{BOXING, 0},       {BOXING, 1},       {JAVELIN, 0}, {JAVELIN, 1},
                        {TABLE_TENNIS, 0}, {TABLE_TENNIS, 1}, {FENCING, 1}};

// What the split introduction drew on its last frame (the polygons `keep` picks), drawn on
// once more on the first frame after it, as the heads-up once left it for a frame.
ViewChecks::FramePlant drawnOneFrameLonger(const std::function<bool(const ViewFrame&)>& over,
                                           const std::function<bool(const ViewPolygon&)>& keep) {
    auto kept = std::make_shared<std::vector<ViewPolygon>>();
    auto done = std::make_shared<bool>(false);
    return [over, keep, kept, done](ViewFrame& frame) {
        if (*done) {
            return;
        }
        if (!over(frame)) {
            kept->clear();
            std::copy_if(frame.polygons.begin(), frame.polygons.end(), std::back_inserter(*kept),
                         keep);
            return;
        }
        if (!kept->empty()) {
            frame.polygons.insert(frame.polygons.end(), kept->begin(), kept->end());
            *done = true;
        }
    };
}

TEST(ViewIntro, TitlesStandWholeInAHalfAndClearOfTheMarkers) {
    for (const Intro& intro : INTROS) {
        const std::vector<std::string> found = titleFindings(intro.event, intro.mode, {});
        EXPECT_TRUE(found.empty())
            << "event " << intro.event << " mode " << intro.mode << ": " << found.front();
    }
}

// The boxing's title as the panel once drew it, once across the screen over the split
// introduction: found across the divider, in both modes.
TEST(ViewIntroPlanted, ATitleAcrossTheDividerIsFound) {
    for (const int32_t mode : {0, 1}) {
        const std::vector<std::string> found = titleFindings(BOXING, mode, [](ViewFrame& frame) {
            const auto isTitle = [](const ViewPolygon& p) { return *zqtest::titleText(p) != 0; };
            const auto first = std::find_if(frame.polygons.begin(), frame.polygons.end(), isTitle);
            if (first == frame.polygons.end()) {
                return;
            }
            shift(*first, 512.0f - (first->left + first->right) / 2.0f, 0.0f);
            const ViewPolygon title = *first;
            std::erase_if(frame.polygons, isTitle);
            frame.polygons.push_back(title);
        });
        EXPECT_TRUE(zqtest::anyContains(found, "\"BOXING\" across the divider")) << "mode " << mode;
    }
}

// The boxing's split introduction as the walk-in once showed it when a button cut it short:
// the title made for each half drawn on over the whole screen, at the former halves' middles.
// Found twice over the whole screen, in both modes.
TEST(ViewIntroPlanted, ATitlePerHalfWithoutTheSplitIsFound) {
    for (const int32_t mode : {0, 1}) {
        const std::vector<std::string> found = titleFindings(BOXING, mode, [](ViewFrame& frame) {
            if (std::any_of(frame.polygons.begin(), frame.polygons.end(),
                            [](const ViewPolygon& p) { return *zqtest::titleText(p) != 0; })) {
                frame.split = false;
                for (float(&view)[4] : frame.views) {
                    view[0] = view[1] = 0.0f;
                    view[2] = 1024.0f;
                    view[3] = 768.0f;
                }
            }
        });
        EXPECT_TRUE(zqtest::anyContains(found, "\"BOXING\" 2 times over the whole screen"))
            << "mode " << mode;
    }
}

// The table tennis title left on for a frame over the play view after the introduction: found
// after its introduction, in both modes.
TEST(ViewIntroPlanted, ATitleAFrameIntoThePlayIsFound) {
    for (const int32_t mode : {0, 1}) {
        const std::vector<std::string> found = titleFindings(
            TABLE_TENNIS, mode,
            drawnOneFrameLonger([](const ViewFrame& frame) { return !frame.titleTime; },
                                [](const ViewPolygon& p) { return *zqtest::titleText(p) != 0; }));
        EXPECT_TRUE(zqtest::anyContains(found, "\"TABLE TENNIS\" after its introduction"))
            << "mode " << mode;
    }
}

// The fencing's "VS" left on for a frame over the bout's whole screen after the split
// introduction: found over the whole screen.
TEST(ViewIntroPlanted, AVersusOverTheWholeScreenIsFound) {
    bool split = false;
    const std::vector<std::string> found =
        titleFindings(FENCING, 1,
                      drawnOneFrameLonger(
                          [&split](const ViewFrame& frame) {
                              split = split || frame.split;
                              return split && !frame.split;
                          },
                          [](const ViewPolygon& p) { return p.versus; }));
    EXPECT_TRUE(zqtest::anyContains(found, "\"VS\" over the whole screen"));
}

// The javelin's title where the markers stand over the throwers in their introduction: found
// under each thrower's marker, in both modes.
TEST(ViewIntroPlanted, ATitleUnderAMarkerIsFound) {
    for (const int32_t mode : {0, 1}) {
        const std::vector<std::string> found = titleFindings(JAVELIN, mode, [](ViewFrame& frame) {
            for (ViewPolygon& p : frame.polygons) {
                if (*zqtest::titleText(p) == 0) {
                    continue;
                }
                const float x = (p.left + p.right) / 2.0f;
                for (const zqtest::ViewAthlete& a : frame.athletes) {
                    if (a.hasMarker && x >= a.viewX && x < a.viewX + a.viewW) {
                        shift(p, (a.markerLeft + a.markerRight - p.left - p.right) / 2.0f,
                              (a.markerTop + a.markerBottom - p.top - p.bottom) / 2.0f);
                        break;
                    }
                }
            }
        });
        EXPECT_TRUE(zqtest::anyContains(found, "\"JAVELIN\" under player 1's marker"))
            << "mode " << mode;
        if (mode == 1) {
            EXPECT_TRUE(zqtest::anyContains(found, "\"JAVELIN\" under player 2's marker"));
        }
    }
}

// The fencing's opening as it once was, both fencers small at one side of the hall's sweep
// over the whole screen: the intro check finds player 1's fencer too small, in both modes; as
// it is, each fencer stands tall in its own half.
TEST(ViewIntroPlanted, AnOpeningWithTheFencersSmallAtOneSideIsFound) {
    for (const int32_t mode : {0, 1}) {
        for (const bool planted : {false, true}) {
            EventRun::Options options;
            options.followCameras = true;
            EventRun run(zqtest::demoSetup(FENCING, mode), options);
            CGameDirector* director = nullptr;
            run.onMade([&director](CGameDirector& d) { director = &d; });
            if (planted) {
                auto swept = std::make_shared<bool>(false);
                run.reader([&director, swept](const CGameDirector& d, EventOutcome&) {
                    if (zqtest::narrow(d.getStateName()) != "INIT") {
                        return;
                    }
                    director->setSplitScreen(false);
                    director->setCamera(fencing::CAMERA_SWEEP);
                    auto* const sweep =
                        static_cast<CCameraAnm*>(CCameraManager::getInstance()->getCamera(
                            static_cast<uint32_t>(fencing::CAMERA_SWEEP)));
                    if (!*swept && sweep != nullptr) {
                        sweep->rewind();
                        sweep->play();
                        *swept = true;
                    }
                });
            }
            ViewChecks checks(FENCING, zqtest::viewRulesOf(FENCING));
            checks.attach(run);
            EventOutcome out;
            ASSERT_EQ(run.run(out), "");
            checks.finish();
            const std::vector<std::string> found = checks.findings("intro");
            if (planted) {
                EXPECT_TRUE(zqtest::anyContains(found, "player 1's athlete")) << "mode " << mode;
            } else {
                EXPECT_TRUE(found.empty()) << "mode " << mode << ": " << found.front();
            }
        }
    }
}

// The hurdles' introduction as it once was: the straight's middle seen from 9 m, the runners
// at their marks some 60 m beyond. The intro check finds each player's runner far too small, in
// both modes (the whole screen is each player's view until the race splits it).
TEST(ViewIntroPlanted, AHurdlesIntroFarFromTheRunnersIsFound) {
    constexpr uint32_t HURDLES = eventNumber(EventId::HURDLES_110M);
    for (const int32_t mode : {0, 1}) {
        uint32_t planted = 0;
        const std::vector<std::string> found =
            introFindings(HURDLES, mode, [&planted](const CGameDirector& d, EventOutcome&) {
                using S = hurdles110::DirectorState;
                const std::string state = zqtest::narrow(d.getStateName());
                const CBaseCamera* const main = CCameraManager::getInstance()->getMainCamera();
                if ((state == zqtest::stateName(hurdles110::STATE_TABLE, S::INTRODUCTION) ||
                     state == zqtest::stateName(hurdles110::STATE_TABLE, S::INTRODUCTION_CAMERA)) &&
                    main != nullptr && main->getCamera() != nullptr) {
                    main->getCamera()->lookAt(ZqVector3(-1200.0f, 200.0f, 4700.0f),
                                              ZqVector3(-850.0f, 100.0f, 3870.0f),
                                              ZqVector3(0.0f, 1.0f, 0.0f));
                    ++planted;
                }
            });
        ASSERT_GT(planted, 30u) << "mode " << mode << ": the introduction was not reached";
        EXPECT_TRUE(zqtest::anyContains(found, "player 1's athlete")) << "mode " << mode;
        if (mode == 1) {
            EXPECT_TRUE(zqtest::anyContains(found, "player 2's athlete"));
        }
    }
}

// Weight lifting's battle introduction with player 2's camera turned to the sky: player 2's
// lifter is found missing from its half, player 1's half, whose camera is left alone, is clean.
TEST(ViewIntroPlanted, AnIntroCameraLookingAwayIsFound) {
    constexpr uint32_t LIFTING = lifting::EVENT;
    uint32_t planted = 0;
    const std::vector<std::string> found =
        introFindings(LIFTING, 1, [&planted](const CGameDirector& d, EventOutcome&) {
            using S = lifting::DirectorState;
            const S state = static_cast<const CWLDirector&>(d).getState();
            const CBaseCamera* const sub = CCameraManager::getInstance()->getSubCamera();
            if ((state == S::INTRODUCTION || state == S::INTRODUCTION_END) && sub != nullptr &&
                sub->getCamera() != nullptr) {
                sub->getCamera()->lookAt(ZqVector3(0.0f, 50000.0f, 0.0f),
                                         ZqVector3(0.0f, 60000.0f, 100.0f),
                                         ZqVector3(0.0f, 0.0f, 1.0f));
                ++planted;
            }
        });
    SCOPED_TRACE(testing::PrintToString(found));
    ASSERT_GT(planted, 60u) << "the introduction was not reached";
    EXPECT_TRUE(zqtest::anyContains(found, "player 2's athlete"));
    EXPECT_FALSE(zqtest::anyContains(found, "player 1's athlete"));
}

} // namespace
