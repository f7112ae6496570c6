// The introductions in single and in battle play, from the attract demos' recorded input: the
// event's title stands whole in a half of a split screen and clear of the players' markers. And
// the title check fails on the faults the introductions once showed: the boxing's title drawn
// once across the divider, and the javelin's title under each thrower's marker.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/play/EventId.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewPolygon;

constexpr uint32_t JAVELIN = eventNumber(EventId::JAVELIN);
constexpr uint32_t BOXING = eventNumber(EventId::BOXING);

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&part](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

// The event's demo in one mode, recorded once for every test of it, checked under a plant.
std::vector<std::string> titleFindings(const uint32_t event, const int32_t mode,
                                       const ViewChecks::FramePlant& plant) {
    const std::string key =
        "event " + std::to_string(event) + " demo " + (mode == 1 ? "battle" : "single");
    const zqtest::ViewRecording& recording =
        zqtest::recordedRun(key, zqtest::demoSetup(event, mode));
    EXPECT_EQ(recording.failure, "") << key;
    ViewChecks checks(event, zqtest::viewRulesOf(event));
    checks.replay(recording, plant);
    checks.finish();
    return checks.findings("title");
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

const Intro INTROS[] = {{BOXING, 0}, {BOXING, 1}, {JAVELIN, 0}, {JAVELIN, 1}};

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
        EXPECT_TRUE(anyContains(found, "\"BOXING\" across the divider")) << "mode " << mode;
    }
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
        EXPECT_TRUE(anyContains(found, "\"JAVELIN\" under player 1's marker")) << "mode " << mode;
        if (mode == 1) {
            EXPECT_TRUE(anyContains(found, "\"JAVELIN\" under player 2's marker"));
        }
    }
}

} // namespace
