// The 100 m's rules on their own: the place table with shared places, the speed limits of the
// gear clips, the press after the set, the gear thresholds and the computer's reaction delay.
#include "dorvanex/events/track/100m/Sprint100mRules.h"

#include "dorvanex/core/sound/CommonSounds.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using State = sprint100m::RunnerState;

std::string order(const std::array<sprint100m::PlaceRow, 4>& rows) {
    std::string s;
    for (const sprint100m::PlaceRow& r : rows) {
        s += std::to_string(r.lane) + ":" + std::to_string(r.place) + " ";
    }
    return s;
}

} // namespace

TEST(Sprint100mRules, EqualPlacesAreOrderedByTheSwappingPasses) {
    struct Row {
        int line;
        std::array<int32_t, 4> places; // by lane, as the finish recorded them
        const char* expected;          // lane:place in board order
    };
    // Three passes over the first 3, 2 and 1 neighbour pairs swap equal places too, so the
    // order of a shared place depends on the lanes; the places after it move down by one.
    const Row rows[] = {
        // A first place shared with lane 1 or 3 puts the computer runner ahead, with lane 2
        // player 1.
        {__LINE__, {0, 0, 1, 2}, "1:0 0:1 2:2 3:3 "},
        {__LINE__, {0, 1, 0, 2}, "0:0 2:1 1:2 3:3 "},
        {__LINE__, {0, 1, 2, 0}, "3:0 0:1 1:2 2:3 "},
        // Computer runners sharing a place: the passes reverse lanes 1 to 3, keep 1 and 2.
        {__LINE__, {0, 1, 1, 2}, "0:0 1:1 2:2 3:3 "},
        {__LINE__, {0, 1, 1, 1}, "0:0 3:1 2:2 1:3 "},
        {__LINE__, {2, 0, 0, 1}, "1:0 2:1 3:2 0:3 "},
        // Two pairs, and everyone together (reversed).
        {__LINE__, {0, 0, 1, 1}, "1:0 0:1 3:2 2:3 "},
        {__LINE__, {0, 0, 0, 0}, "3:0 2:1 1:2 0:3 "},
        // Distinct places are only sorted.
        {__LINE__, {3, 2, 1, 0}, "3:0 2:1 1:2 0:3 "},
        {__LINE__, {0, 1, 2, 3}, "0:0 1:1 2:2 3:3 "},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(order(sprint100m::orderSinglePlaces(r.places)), r.expected) << "line " << r.line;
    }
}

TEST(Sprint100mRules, GearClipsGiveSpeedLimitsOrAreRefused) {
    struct Row {
        int line;
        float gear1, gear3;
        bool ok;
        float minimum, maximum;
    };
    const Row rows[] = {
        {__LINE__, 36.0f, 24.0f, true, 6.0f, 12.0f},
        {__LINE__, 36.0f, 5.0f, true, 6.0f, 240.0f},
        // Four frames or fewer: no time left, or a negative one.
        {__LINE__, 36.0f, 4.0f, false, 0.0f, 0.0f},
        {__LINE__, 36.0f, 0.0f, false, 0.0f, 0.0f},
        {__LINE__, 0.0f, 24.0f, false, 0.0f, 0.0f},
        // A maximum not above the minimum would make the gauge divide by zero.
        {__LINE__, 36.0f, 44.0f, false, 0.0f, 0.0f},
        {__LINE__, 36.0f, 50.0f, false, 0.0f, 0.0f},
    };
    for (const Row& r : rows) {
        float minimum = 0.0f;
        float maximum = 0.0f;
        EXPECT_EQ(sprint100m::calcSpeedLimits(r.gear1, r.gear3, minimum, maximum), r.ok)
            << "line " << r.line;
        if (r.ok) {
            EXPECT_NEAR(minimum, r.minimum, 1e-4) << "line " << r.line;
            EXPECT_NEAR(maximum, r.maximum, 1e-3) << "line " << r.line;
        }
    }
}

TEST(Sprint100mRules, PressAfterTheSet) {
    using Press = sprint100m::Press;
    struct Row {
        float ms;
        Press press;
    };
    const Row rows[] = {
        {0.0f, Press::FALSE_START}, {1800.0f, Press::FALSE_START}, {1800.5f, Press::EARLY},
        {1999.9f, Press::EARLY},    {2000.0f, Press::GOOD},        {5999.0f, Press::GOOD},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(sprint100m::judgePress(r.ms), r.press) << r.ms;
    }
}

TEST(Sprint100mRules, GearChangesAtTheirThresholds) {
    struct Row {
        int line;
        State from;
        float v;
        bool ended;
        State to;
    };
    const Row rows[] = {
        {__LINE__, State::GEAR_1, 36.0f, false, State::GEAR_1},
        {__LINE__, State::GEAR_1, 35.9f, false, State::GEAR_2},
        {__LINE__, State::GEAR_2, 37.0f, false, State::GEAR_2},
        {__LINE__, State::GEAR_2, 37.1f, false, State::GEAR_1},
        {__LINE__, State::GEAR_2, 26.0f, false, State::GEAR_2},
        {__LINE__, State::GEAR_2, 25.9f, false, State::GEAR_2_TO_3},
        {__LINE__, State::GEAR_3, 30.0f, false, State::GEAR_3},
        {__LINE__, State::GEAR_3, 30.1f, false, State::GEAR_3_TO_2},
        // The change states decide only when their clip has ended.
        {__LINE__, State::GEAR_2_TO_3, 20.0f, false, State::GEAR_2_TO_3},
        {__LINE__, State::GEAR_2_TO_3, 30.0f, true, State::GEAR_3},
        {__LINE__, State::GEAR_2_TO_3, 30.1f, true, State::GEAR_3_TO_2},
        {__LINE__, State::GEAR_3_TO_2, 40.0f, false, State::GEAR_3_TO_2},
        {__LINE__, State::GEAR_3_TO_2, 26.0f, true, State::GEAR_2},
        {__LINE__, State::GEAR_3_TO_2, 37.0f, true, State::GEAR_2},
        {__LINE__, State::GEAR_3_TO_2, 37.1f, true, State::GEAR_1},
        {__LINE__, State::GEAR_3_TO_2, 25.9f, true, State::GEAR_2_TO_3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(sprint100m::gearAfter(r.from, r.v, r.ended), r.to) << "line " << r.line;
    }
}

TEST(Sprint100mRules, ReactionDelayInFrames) {
    // trunc(45 (100 - reaction / 2) / 100) + trunc(20 r - 10).
    struct Row {
        float reaction, r;
        int32_t frames;
    };
    const Row rows[] = {
        {40.0f, 0.5f, 36}, {40.0f, 0.0f, 26},  {40.0f, 0.999f, 45},
        {75.0f, 0.5f, 28}, {32.0f, 0.26f, 33}, {80.0f, 0.74f, 31},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(sprint100m::reactionDelay(r.reaction, r.r), r.frames) << r.reaction << " " << r.r;
    }
}

TEST(Sprint100mRules, EverySoundTheRacePlaysIsARowOfTheSoundList) {
    // The race's own sounds and those the sprint races share.
    using namespace sprint100m;
    using namespace track_race;
    // The sound list holds every sound-effect row of the manifest.
    std::set<std::u16string> rows;
    for (uint32_t r = 0; r < NR_RESOURCES; ++r) {
        if (getResourceKindOfName(getResourceEntry(r).name) == KIND_SOUND_EFFECT) {
            rows.insert(getResourceEntry(r).name);
        }
    }
    for (const char16_t* const name : {common_sound::CURSOR_OK,
                                       common_sound::BACKGROUND_CHEER,
                                       common_sound::BACKGROUND_CHEER_SMALL,
                                       common_sound::CHEER_BIG,
                                       SOUNDS[SOUND_READY],
                                       common_sound::START_GUN,
                                       common_sound::FOUL,
                                       common_sound::FADE_IN_RESULT,
                                       common_sound::FADE_IN_RESULT_MULTI,
                                       common_sound::FADE_OUT_RESULT,
                                       common_sound::NEW_RECORD,
                                       common_sound::DELETE_TICKET,
                                       common_sound::DELETE_TICKET_MULTI,
                                       common_sound::ADD_POWER,
                                       common_sound::SPEED_UP,
                                       common_sound::RUN_FAST,
                                       common_sound::STARTING_BLOCKS,
                                       SOUNDS[SOUND_STEP_LEFT_MAN],
                                       SOUNDS[SOUND_STEP_RIGHT_MAN],
                                       SOUNDS[SOUND_STEP_LEFT_WOMAN],
                                       SOUNDS[SOUND_STEP_RIGHT_WOMAN]}) {
        EXPECT_EQ(rows.count(name), 1u)
            << std::string(name, name + std::char_traits<char16_t>::length(name));
    }
    for (const int32_t row : manifest_row::sprint100m::SOUND_ROWS) {
        EXPECT_EQ(getResourceKindOfName(getResourceEntry(static_cast<uint32_t>(row)).name),
                  KIND_SOUND_EFFECT)
            << row;
    }
}

TEST(Sprint100mRules, NamedRowsAreOfTheirKinds) {
    namespace mr = manifest_row::sprint100m;
    const struct {
        uint32_t row;
        uint32_t kind;
    } rows[] = {
        {mr::CAMERA_OVERVIEW, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_INTRO, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_RACE_SINGLE, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_RACE_P2, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_RACE_BATTLE, KIND_CAMERA_ANIMATION},
        {mr::CAMERA_RESULT, KIND_CAMERA_ANIMATION},
        {manifest_row::BANNER_LAYOUT, KIND_LAYOUT},
        {manifest_row::PROMPT_LAYOUT, KIND_LAYOUT},
        {manifest_row::MARKER_LAYOUT, KIND_LAYOUT},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(getResourceKindOfName(getResourceEntry(r.row).name), r.kind) << r.row;
    }
}
