// The feet check over the runs its faults showed in: a hurdler who mashes every button crashes
// at every hurdle and stumbles through each on its feet, and the check fails on a crash that
// kneels and glides on with the rule's carry; the 100 m's runners hand their clips over without
// a planted foot jumping (ViewEventsTest plays them), and the check fails on clips that take
// over a frame late; a hurdler lands a clearance on a foot that stays, and the check fails on a
// run that takes over from the clearance a frame late.
#include "tests/dorvanex/view/ViewChecks.h"

#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/events/track/hurdles/HurdlesConstants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

using zqtest::EventSetup;
using zqtest::ViewAthlete;
using zqtest::ViewChecks;
using zqtest::ViewFrame;
using zqtest::ViewRecording;

// 70 s of 16 ms frames: buttons 0 and 2 in turn and button 1 in every frame. A tap wins over a
// jump pressed in its frame, so the runner runs flat out and never jumps.
std::string mashScript() {
    constexpr uint32_t FRAMES = 70 * 1000 / 16;
    std::string s = "seed 41\nframes " + std::to_string(FRAMES) + "*16\nbuttons 0 1 2\n";
    for (uint32_t f = 0; f + 1 < FRAMES; ++f) {
        for (const char* const b : {f % 2 == 0 ? "0" : "2", "1"}) {
            s += "on " + std::to_string(f * 16) + " " + b + "\noff " + std::to_string(f * 16 + 8) +
                 " " + b + "\n";
        }
    }
    return s;
}

// The feet check's findings over the recording, each frame changed by the plant first.
std::string feetFindings(const uint32_t event, const ViewRecording& recording,
                         const ViewChecks::FramePlant& plant) {
    ViewChecks checks(event, recording.rules);
    checks.replay(recording, plant);
    checks.finish();
    std::string found;
    for (const std::string& line : checks.findings("feet")) {
        found += line + "\n";
    }
    return found;
}

TEST(ViewFeet, AMashersCrashesStumbleOnTheirFeetAndAKneelingGlideIsCaught) {
    EventSetup setup;
    setup.event = hurdles110::EVENT;
    setup.characters[0] = 0;
    setup.scripts[0] = mashScript();
    const ViewRecording& recording = zqtest::recordedRun(setup);
    ASSERT_EQ(recording.failure, "");
    // Every hurdle of the row crashed: ten stumbles, each over a few dozen frames.
    uint32_t crashes = 0;
    bool before = false;
    for (const ViewFrame& frame : recording.frames) {
        for (const ViewAthlete& a : frame.athletes) {
            if (a.player == 0) {
                crashes += a.running && !before ? 1 : 0;
                before = a.running;
            }
        }
    }
    EXPECT_EQ(crashes, 10u);
    EXPECT_EQ(feetFindings(setup.event, recording, {}), "");
    // The crash as a fall to the knees that the rule carries on: from the tenth frame of each
    // crash the feet lie behind the kneeling hips, flat on the ground, and go along with them.
    std::map<uint32_t, uint32_t> inCrash;
    const std::string found = feetFindings(setup.event, recording, [&inCrash](ViewFrame& frame) {
        for (ViewAthlete& a : frame.athletes) {
            uint32_t& n = inCrash[a.player];
            n = a.running ? n + 1 : 0;
            if (n < 10) {
                continue;
            }
            for (uint32_t side = 0; side < 2; ++side) {
                a.feet[side][0] = a.feetHips[0] - 45.0f;
                a.feet[side][1] = a.groundY + 8.0f;
                a.feet[side][2] = a.feetHips[1] + (side == 0 ? 12.0f : -12.0f);
            }
        }
    });
    EXPECT_NE(found.find("foot slid"), std::string::npos) << found;
    EXPECT_NE(found.find("(state JUMP)"), std::string::npos) << found;
}

TEST(ViewFeet, ASprintClipTakingOverAFrameLateIsCaught) {
    // The 100 m's demo, single and battle: from a runner's first change of clip in its run on,
    // each frame shows the pose of the frame before carried on with the hips, as a clip that
    // starts a frame after the one before played out shows it: that one's last pose held while
    // the rule moves the runner on, then each pose a frame behind the body.
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const ViewRecording& recording =
            zqtest::recordedRun(zqtest::demoSetup(sprint100m::EVENT, mode));
        ASSERT_EQ(recording.failure, "");
        struct Lag {
            bool on = false;
            bool running = false;
            const void* clip = nullptr;
            float feet[2][3] = {};
            float hips[2] = {};
        };
        std::map<uint32_t, Lag> lags;
        const auto& runStates = recording.rules.strideStates;
        const std::string found = feetFindings(sprint100m::EVENT, recording, [&](ViewFrame& frame) {
            for (ViewAthlete& a : frame.athletes) {
                Lag& l = lags[a.player];
                const bool running = a.hasFeet && runStates.count(a.state) != 0;
                l.on = running && (l.on || (l.running && a.clip != l.clip));
                const Lag own = {l.on, running, a.clip, {}, {a.feetHips[0], a.feetHips[1]}};
                Lag next = own;
                for (uint32_t side = 0; side < 2; ++side) {
                    for (uint32_t k = 0; k < 3; ++k) {
                        next.feet[side][k] = a.feet[side][k];
                    }
                    if (l.on) {
                        a.feet[side][0] = l.feet[side][0] + a.feetHips[0] - l.hips[0];
                        a.feet[side][1] = l.feet[side][1];
                        a.feet[side][2] = l.feet[side][2] + a.feetHips[1] - l.hips[1];
                    }
                }
                l = next;
            }
        });
        EXPECT_NE(found.find("foot slid"), std::string::npos) << found;
    }
}

TEST(ViewFeet, AHurdlersRunTakingOverAFrameLateFromAClearanceIsCaught) {
    // The hurdles' demo, single and battle (eight clearances, two crashes): from the frame a
    // clearance's clip hands over to the run on, up to the run's next flight, each frame shows
    // the pose of the frame before carried on with the hips, as a run clip that starts a frame
    // after the clearance played out shows it: a landing foot already down slides a frame's
    // travel (half the demo's landings). The crashes' hand-overs are left as they are.
    for (const int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const ViewRecording& recording =
            zqtest::recordedRun(zqtest::demoSetup(hurdles110::EVENT, mode));
        ASSERT_EQ(recording.failure, "");
        EXPECT_EQ(feetFindings(hurdles110::EVENT, recording, {}), "");
        struct Lag {
            bool on = false;
            bool crash = false;
            std::string state;
            const void* clip = nullptr;
            float feet[2][3] = {};
            float hips[2] = {};
        };
        // A foot is down up to this high, as the check has it (cm).
        constexpr float FOOT_DOWN_CM = 11.0f;
        std::map<uint32_t, Lag> lags;
        uint32_t handOvers = 0;
        const std::string found = feetFindings(hurdles110::EVENT, recording, [&](ViewFrame& frame) {
            for (ViewAthlete& a : frame.athletes) {
                Lag& l = lags[a.player];
                const bool jump = a.state == "JUMP";
                // A crash runs on its feet from its first frame, a clearance from its landing.
                const bool crash = jump && (l.state == "JUMP" ? l.crash : a.running);
                const bool handOver =
                    jump && l.state == "JUMP" && !crash && l.clip != nullptr && a.clip != l.clip;
                handOvers += handOver ? 1 : 0;
                // Up to the run's next flight, where the late clip would hide.
                bool airborne = true;
                for (uint32_t side = 0; side < 2; ++side) {
                    airborne = airborne && a.feet[side][1] - a.groundY > FOOT_DOWN_CM;
                }
                const bool on = a.hasFeet && (handOver || (l.on && !airborne));
                Lag next = {on, crash, a.state, a.clip, {}, {a.feetHips[0], a.feetHips[1]}};
                for (uint32_t side = 0; side < 2; ++side) {
                    for (uint32_t k = 0; k < 3; ++k) {
                        next.feet[side][k] = a.feet[side][k];
                    }
                    if (on) {
                        a.feet[side][0] = l.feet[side][0] + a.feetHips[0] - l.hips[0];
                        a.feet[side][1] = l.feet[side][1];
                        a.feet[side][2] = l.feet[side][2] + a.feetHips[1] - l.hips[1];
                    }
                }
                l = next;
            }
        });
        EXPECT_EQ(handOvers, mode == 0 ? 8u : 16u);
        EXPECT_NE(found.find("foot slid"), std::string::npos) << found;
        EXPECT_NE(found.find("(state JUMP)"), std::string::npos) << found;
    }
}

} // namespace
