// The javelin's flight as a player sees it: the attract demo's recorded input replayed in single
// and in battle play (both players pressing alike), the cameras moving in every frame as drawing
// moves them, with each of the five flight patterns in the first and in the second attempt.
// Every frame from the spear's start into the air to its landing, the spear is projected through
// the camera of its thrower's view: it must stand inside that view, long enough to be seen, with
// the field behind it (the line from the eye through the spear meets the ground inside the
// stadium) wherever the shot follows it from above.
#include "tests/dorvanex/events/track/javelin/JavelinPatterns.h"
#include "tests/support/EventRun.h"
#include "tests/support/GameRun.h"

#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/events/track/javelin/CJavelinCamera.h"
#include "dorvanex/events/track/javelin/CJavelinDirector.h"
#include "dorvanex/events/track/javelin/CJavelinPlayer.h"
#include "dorvanex/events/track/javelin/CJavelinSpear.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace javelin;
using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;

constexpr float SCREEN_W = 1024.0f;
constexpr float SCREEN_H = 768.0f;
// The spear's middle stays inside its view, and its length on screen is at least this long
// (the wide shot of pattern 0 sees the whole rise from far off).
constexpr float EDGE_MARGIN = 0.0f;
constexpr float MIN_LENGTH_PX = 5.0f;
// A spear that flies past the eye of the shot ahead of it (pattern 4) leaves the picture for a
// few frames before it lands.
constexpr uint32_t PASS_FRAMES = 4;
// The wide shot (pattern 0) watches from beside the runway at the throwing line as the spear
// flies away down the field: on its rise it points nearly at the eye for a moment, and stands
// shorter on screen for those frames, though never outside the picture (15 frames for the
// demo's second throw after pattern 4's landing, whose shot cuts to its view at once).
constexpr uint32_t END_ON_FRAMES = 15;
// The field inside the stadium's walls (cm).
constexpr float FIELD_HALF_X = 8600.0f;
constexpr float FIELD_HALF_Z = 5400.0f;

struct Seen {
    uint32_t frames = 0;
    uint32_t outside = 0;
    uint32_t tooSmall = 0;
    uint32_t noField = 0;
    std::string firstFault;
};

bool onScreen(const ZqMatrix& m, const ZqVector3& p, const ZqVector4& view, float& x, float& y) {
    const ZqVector4 clip = ZqVector4(p.x, p.y, p.z, 1.0f) * m;
    if (clip.w <= 0.0f) {
        return false;
    }
    x = view.x + (clip.x / clip.w + 1.0f) * 0.5f * view.z;
    y = view.y + (1.0f - clip.y / clip.w) * 0.5f * view.w;
    return true;
}

// One frame of one thrower's flight.
void checkFrame(const CGameDirector& d, const uint32_t p, const std::string& where, Seen& seen) {
    const auto& event = static_cast<const CJavelinDirector&>(d);
    const CJavelinPlayer* const thrower = event.getThrower(p);
    const CJavelinSpear* const spear = thrower != nullptr ? thrower->getSpear() : nullptr;
    if (spear == nullptr || thrower->getState() != ThrowState::FLIGHT || spear->hasLanded()) {
        return;
    }
    CCameraManager* const cameras = CCameraManager::getInstance();
    const bool split = d.isSplitScreen();
    const CBaseCamera* const camera =
        p == 1 && split ? cameras->getSubCamera() : cameras->getMainCamera();
    if (camera == nullptr || camera->getCamera() == nullptr) {
        return;
    }
    ++seen.frames;
    const ZqVector4 view = split ? d.getViewport(p) : ZqVector4(0.0f, 0.0f, SCREEN_W, SCREEN_H);
    const ZqMatrix& m = camera->getCamera()->getWorldProjMatrix();
    const ZqVector3& mid = spear->getPosition();
    const float c = std::cos(spear->getAngle()) * SPEAR_HALF_LENGTH;
    const float s = std::sin(spear->getAngle()) * SPEAR_HALF_LENGTH;
    float x = 0.0f, y = 0.0f, x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    std::ostringstream fault;
    const bool inView = onScreen(m, mid, view, x, y) && x >= view.x + EDGE_MARGIN &&
                        x <= view.x + view.z - EDGE_MARGIN && y >= view.y + EDGE_MARGIN &&
                        y <= view.y + view.w - EDGE_MARGIN;
    ZqVector3 eye(0.0f, 0.0f, 0.0f);
    camera->getTrans(eye);
    if (!inView) {
        ++seen.outside;
        fault << "outside: spear (" << mid.x << "," << mid.y << "," << mid.z << ") at (" << x << ","
              << y << ")";
    } else if (!onScreen(m, ZqVector3(mid.x + c, mid.y + s, mid.z), view, x0, y0) ||
               !onScreen(m, ZqVector3(mid.x - c, mid.y - s, mid.z), view, x1, y1) ||
               std::hypot(x1 - x0, y1 - y0) < MIN_LENGTH_PX) {
        ++seen.tooSmall;
        fault << "too small: " << std::hypot(x1 - x0, y1 - y0) << " px";
    }
    // Behind the spear, seen from the eye: the ground inside the walls, or (looking up) not.
    const ZqVector3 ray(mid.x - eye.x, mid.y - eye.y, mid.z - eye.z);
    bool field = false;
    if (ray.y < 0.0f) {
        const float t = -eye.y / ray.y;
        field = std::fabs(eye.x + ray.x * t) < FIELD_HALF_X &&
                std::fabs(eye.z + ray.z * t) < FIELD_HALF_Z;
    }
    if (!field) {
        ++seen.noField;
    }
    if (seen.firstFault.empty() && !fault.str().empty()) {
        seen.firstFault = where + ", player " + std::to_string(p + 1) + ", flight time " +
                          std::to_string(static_cast<int32_t>(spear->getTime())) +
                          " ms: " + fault.str();
    }
}

} // namespace

TEST(JavelinFlightView, EveryPatternKeepsTheSpearInViewInBothAttemptsAndModes) {
    ASSERT_FALSE(zqtest::demoRecordingOf(EVENT).empty());
    // The patterns of the two attempts: each pattern is flown in both. The recording's presses
    // are timed for flights that settle at once; pattern 0's landing shot settles slowly, so
    // after it the second angle press comes too late and that throw is a foul: no pattern
    // follows it here but the one flown again after pattern 2.
    constexpr int32_t PAIRS[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {2, 1}};
    std::map<std::string, Seen> byPattern;
    for (const int32_t mode : {0, 1}) {
        for (const auto& pair : PAIRS) {
            SCOPED_TRACE(std::string(mode == 1 ? "battle" : "single") + ", patterns " +
                         std::to_string(pair[0]) + " and " + std::to_string(pair[1]));
            const EventSetup setup = zqtest::demoSetup(EVENT, mode);
            EventRun::Options options;
            options.followCameras = true;
            EventRun run(setup, options);
            javelin_test::flyPatterns(run, pair[0], pair[1]);
            // The flight's place (pattern and attempt) and each player's tally there, named
            // again only when the place changes.
            struct Place {
                int32_t pattern = -1;
                int32_t attempt = -1;
                std::string where;
                Seen* seen[2] = {};
            };
            auto place = std::make_shared<Place>();
            run.reader([&byPattern, mode, place](const CGameDirector& d, EventOutcome&) {
                const auto& event = static_cast<const CJavelinDirector&>(d);
                const CJavelinCamera* const camera = event.getJavelinCamera();
                if (camera == nullptr || event.getAttempt() > 1) {
                    return;
                }
                const int32_t pattern =
                    camera->getPattern(static_cast<uint32_t>(event.getAttempt()));
                if (pattern != place->pattern || event.getAttempt() != place->attempt) {
                    place->pattern = pattern;
                    place->attempt = event.getAttempt();
                    place->where = std::string(mode == 1 ? "battle" : "single") + " pattern " +
                                   std::to_string(pattern) + " attempt " +
                                   std::to_string(event.getAttempt() + 1);
                    place->seen[0] = place->seen[1] = nullptr;
                }
                for (uint32_t p = 0; p < event.getNrThrowers(); ++p) {
                    if (place->seen[p] == nullptr) {
                        place->seen[p] =
                            &byPattern[place->where + " player " + std::to_string(p + 1)];
                    }
                    checkFrame(d, p, place->where, *place->seen[p]);
                }
            });
            EventOutcome out;
            const std::string result = run.run(out);
            ASSERT_EQ(result, "");
        }
    }
    // Every pattern of every attempt was flown by each player of both modes.
    EXPECT_EQ(byPattern.size(), (1u + 2u) * 2u * CJavelinCamera::NR_PATTERNS);
    for (const auto& [where, seen] : byPattern) {
        SCOPED_TRACE(where);
        EXPECT_GT(seen.frames, 60u);
        const bool wide = where.find("pattern 0") != std::string::npos;
        EXPECT_LE(seen.outside, PASS_FRAMES) << seen.outside << " frames outside of " << seen.frames
                                             << "; first: " << seen.firstFault;
        EXPECT_LE(seen.outside + seen.tooSmall, PASS_FRAMES + (wide ? END_ON_FRAMES : 0u))
            << seen.outside << " frames outside, " << seen.tooSmall << " too small of "
            << seen.frames << "; first: " << seen.firstFault;
        // The follow shots (patterns 1 and 2) look down on the spear all the way; the wide
        // shot looks up at the rise from beside the runway, and the shot from the apex's height
        // and the one ahead of the spear are placed by the spear alone and look up at it as it
        // falls.
        if (where.find("pattern 1") != std::string::npos ||
            where.find("pattern 2") != std::string::npos) {
            EXPECT_EQ(seen.noField, 0u) << "frames with no field behind the spear";
        }
    }
}
