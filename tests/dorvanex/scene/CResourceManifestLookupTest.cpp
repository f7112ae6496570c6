// The manifest's lookup tables: every character, event, action and effect number leads to a
// row of the right kind, a character's animations are its own or those of one of the four
// characters that have every action, and the model column follows the event.
#include "dorvanex/scene/CResourceManifest.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <string_view>

namespace {

// Looks up the manifest row and returns its stored name; the row is taken as signed so that lookup
// results such as -1 can be passed straight in, and the cast to uint32_t turns them into very
// large row numbers.
std::u16string nameOf(const int32_t row) {
    return getResourceEntry(static_cast<uint32_t>(row)).name;
}

// The kind comes from the row's name through getResourceKindOfName, so a row's kind is whatever
// its file name's extension maps to and not a separate column.
uint32_t kindOf(const int32_t row) {
    return getResourceKindOfName(getResourceEntry(static_cast<uint32_t>(row)).name);
}

// The athlete part of a file name ("SPChiM100mrun01.anime" -> "spchi"): names of one
// character share it, whatever the case of the rest.
std::u16string athleteOf(const int32_t row) {
    // substr(0, 5) keeps at most five code units, so a shorter name is kept whole rather than
    // throwing; "SPAmeW100mrun01.anime" gives "SPAme".
    std::u16string prefix = nameOf(row).substr(0, 5);
    for (char16_t& c : prefix) {
        // Only ASCII A to Z are folded to lower case; every other code unit, digits included, is
        // left as it is.
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return prefix;
}

} // namespace

// Checks every character from 0 to 9 against every event from 0 to 9: the face, model and
// animation rows must have the right kind and must belong to the character's own athlete prefix,
// unless the animation is borrowed from a full character.
TEST(CResourceManifestLookup, CharactersEventsAndActionsLeadToRowsOfTheirKind) {
    // The characters with every action of their own.
    std::set<std::u16string> full;
    // Collects the slot of each character; ten distinct slots prove that no two characters share
    // one.
    std::set<int32_t> slots;
    for (int32_t c = 0; c < 10; ++c) {
        slots.insert(findCharacterSlot(c));
        // Slots 0 to 3 mark the full characters, and their athlete prefixes are taken from their
        // event 0 model, which becomes the set that others may borrow from.
        if (findCharacterSlot(c) < 4) {
            full.insert(athleteOf(getCharacterModelResource(0, c)));
        }
    }
    EXPECT_EQ(slots.size(), 10u) << "the order holds each character once";
    // Four different prefixes, so each full character can be told apart by its file names.
    EXPECT_EQ(full.size(), 4u);
    // Character 10 is past the table and is expected to report slot 0.
    EXPECT_EQ(findCharacterSlot(10), 0) << "absent";

    for (int32_t c = 0; c < 10; ++c) {
        const std::u16string own = athleteOf(getCharacterModelResource(0, c));
        EXPECT_EQ(kindOf(getCharacterFace(c)), KIND_FACE) << c;
        EXPECT_EQ(athleteOf(getCharacterFace(c)), own) << c;
        for (int32_t e = 0; e < 10; ++e) {
            const int32_t model = getCharacterModelResource(e, c);
            EXPECT_EQ(kindOf(model), KIND_MODEL) << c << " " << e;
            EXPECT_EQ(athleteOf(model), own) << c << " " << e;
            std::vector<int32_t> animations;
            // The animation list holds the seven common clips first, then one row per action in
            // the event's list. The action list ends at -1, so for event 0 it yields 7 + 17 = 24
            // rows.
            collectAnimations(e, c, animations);
            uint32_t actions = 0;
            for (const int32_t* a = getEventActionList(e); *a != -1; ++a) {
                ++actions;
            }
            ASSERT_EQ(animations.size(), 7u + actions) << c << " " << e;
            EXPECT_GT(actions, 0u) << e;
            for (size_t i = 0; i < animations.size(); ++i) {
                ASSERT_GE(animations[i], 0) << c << " " << e << " " << i;
                EXPECT_EQ(kindOf(animations[i]), KIND_ANIMATION) << animations[i];
                const std::u16string athlete = athleteOf(animations[i]);
                // Common actions and the actions of the four full characters are their own;
                // the others borrow only what they lack.
                if (i < 7 || findCharacterSlot(c) < 4) {
                    EXPECT_EQ(athlete, own) << animations[i];
                } else {
                    // Any other character may use its own clip or one whose prefix is one of the
                    // four full characters, never a clip from another partial character.
                    EXPECT_TRUE(athlete == own || full.count(athlete) != 0) << animations[i];
                }
            }
            std::vector<int32_t> extras;
            // The event's extra resources for this character must all be model rows.
            collectExtraResources(e, c, extras);
            for (const int32_t row : extras) {
                EXPECT_EQ(kindOf(row), KIND_MODEL) << row;
            }
        }
        // Fencing wears the masked model; the 100 m and the long jump the normal one, and
        // boxing its column 2.
        EXPECT_EQ(getCharacterModelResource(0, c), getCharacterModelResource(2, c));
        // Event 4 is expected to share the event 0 model.
        EXPECT_EQ(getCharacterModelResource(4, c), getCharacterModelResource(0, c));
        // Event 9 must differ from event 0, so the model column really varies by event.
        EXPECT_NE(getCharacterModelResource(9, c), getCharacterModelResource(0, c));
        // Action numbers below 0 or far past the table give -1 instead of a row.
        EXPECT_EQ(getActionAnimation(c, -1), -1);
        EXPECT_EQ(getActionAnimation(c, 100000), -1);
    }
}

TEST(CResourceManifestLookup, ExtraListsRequestListsAndEffects) {
    // Extra columns per event, indexed by event; events 0 to 3 and 6 have none, and event 9 uses
    // column 0.
    const std::vector<int32_t> extras[10] = {{}, {}, {}, {}, {1, 2}, {5}, {}, {3, 4}, {6}, {0}};
    for (int32_t e = 0; e < 10; ++e) {
        std::vector<int32_t> got;
        // Each extra list ends at -1; the columns are compared in order.
        for (const int32_t* column = getEventExtraList(e); *column != -1; ++column) {
            got.push_back(*column);
        }
        EXPECT_EQ(got, extras[e]) << e;
    }
    for (int32_t c = 0; c < 10; ++c) {
        uint32_t n = 0;
        // Request lists end at an entry with kind 0. Only character 9 is expected to have any, a
        // model then an animation, and each index's own kind must match the kind it is requested
        // as.
        for (const CResourceRequest* r = getCharacterRequestList(c); r->kind != 0; ++r, ++n) {
            EXPECT_EQ(kindOf(r->index), r->kind) << c;
        }
        EXPECT_EQ(n, c == 9 ? 2u : 0u) << c;
    }
    const CResourceRequest* const nine = getCharacterRequestList(9);
    EXPECT_EQ(nine[0].kind, KIND_MODEL);
    EXPECT_EQ(nine[1].kind, KIND_ANIMATION);

    // Every effect id below NR_EFFECT_IDS must map to an effect-set row.
    for (int32_t id = 0; id < NR_EFFECT_IDS; ++id) {
        EXPECT_EQ(kindOf(getEffectResource(id)), KIND_EFFECT_SET) << id;
    }
    // Ids 11 and 18 map to the same row, while 15 and 16 map crosswise to rows 16 and 15.
    EXPECT_EQ(getEffectResource(11), getEffectResource(18)) << "one archive, two ids";
    EXPECT_EQ(getEffectResource(15), 16);
    EXPECT_EQ(getEffectResource(16), 15);
    for (int32_t e = 0; e < 10; ++e) {
        std::vector<int32_t> ids;
        // Every event names at least one effect, and every id it names is a valid effect id.
        collectEffects(e, ids);
        EXPECT_FALSE(ids.empty()) << e;
        for (const int32_t id : ids) {
            EXPECT_TRUE(id >= 0 && id < NR_EFFECT_IDS) << e << " " << id;
        }
    }
}

namespace {

// The clip name of each action number, 0 to 108 (the event word of the arena events left out).
constexpr const char* ACTION_NAMES[] = {
    "Commonbase", "Commonhappy01", "Commonhappy02", "Commonhappy03", "Commondepressed01",
    "Commondepressed02", "Commondepressed03",
    // Sprints, 7 to 28.
    "100Ready1", "100StandUp", "100mOneStep", "100mbase", "100mTwoStepFast", "100mTwoStepNormal",
    "100End", "100End2", "100End2_slow", "100mgoal_b01", "100mgoal_c01", "100mrun01", "100mrun02",
    "100mrun03", "100mrun02to03", "100mrun03to02", "100mfoul", "110mrun01", "110mrun02",
    "110mjump01", "110mjump02", "110mjumpfail",
    // Pole vault, 29 to 39; long jump, 40 to 45.
    "Vaultbase", "Vmstart", "Vmrun01", "Vmrun02", "Vaultcycle01", "Vaultcycle01_2",
    "Vaultcycle01_3", "Vaultcycle03", "Vaultfall01", "Vaultfall02", "Vaultfall03", "Jumpstart",
    "Jumprun", "Jumptakeoff", "Jumpairtoland", "Jumptakefail", "Jumpnotake",
    // Fencing, 46 to 58.
    "SaluteBase", "Salute", "Start", "Base", "Movef", "Moveb", "Attack01", "Attack02", "Attack03",
    "Pick01", "Pick02", "PickedBack", "Attacked",
    // Boxing, 59 to 72.
    "base", "frightright", "frightleft", "frightup", "frightdefenseStart", "frightdefenseLoop",
    "frightdefenseEnd", "hit01", "hit02", "hit03", "down", "up", "moveleft", "moveright",
    // Javelin, 73 to 78.
    "JavelinBase", "JavelinStart", "JavelinRun", "JavelinToThrow", "JavelinThrow",
    "JavelinThrowSuccess01",
    // Weight lifting, 79 to 96.
    "Base", "TwoStep", "Prepare", "UpLoop", "UpEnd", "UpFail", "StandUpLoop", "StandUpEnd",
    "StandUpFail", "Stand", "StandToLeft", "LeftToStand", "LeftFail", "StandToRight",
    "RightToStand", "RightFail", "BarBellDown", "Salute",
    // Clay shooting, 97 and 98; table tennis, 99 to 108.
    "ShootingBase", "ShootingShoot", "PingpangBase", "Serve001", "Serve002", "Serve003", "Spike",
    "Forehand", "Backhand", "MoveLeft", "MoveRight", "StandbyToServe001"};
// Action numbers run from 0 to 108. The static_assert fails the build if a name is added to or
// dropped from ACTION_NAMES without changing this count.
constexpr int32_t NR_ACTIONS = 109;
static_assert(std::size(ACTION_NAMES) == NR_ACTIONS);

// Names some archives give the same clip.
struct Alias {
    int32_t action;
    const char* name;
};
// An action may carry several accepted names; namesAction tries the main name first, then each
// alias whose action matches.
constexpr Alias ALIASES[] = {
    {7, "100mstart01"},    {8, "100mstart02"},
    {13, "100mEnd"},       {14, "100mEnd2"},
    {15, "100mEnd2_slow"}, {18, "run01"},
    {19, "run02"},         {20, "run03"},
    {21, "100mrun02_03"},  {22, "100mrun03_02"},
    {24, "110run01"},      {25, "110run02"},
    {41, "Jumpmrun"},      {78, "JavelinThrowSuccess02"},
};

// ASCII lower case of a narrow or a UTF-16 name.
template <typename Text> std::string lower(const Text& text) {
    // Works for both std::string_view and std::u16string because it only iterates; each code unit
    // becomes one char, with A to Z shifted down to lower case.
    std::string out;
    for (const auto c : text) {
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
}

// The size check comes first, so the start offset text.size() - end.size() cannot wrap around.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The match is on the lowered suffix "<clip>.anime", so the athlete and event part in front is
// ignored; "spamew100mrun01.anime" names action 18 through "100mrun01.anime".
bool namesAction(const std::string& file, const int32_t action) {
    if (endsWith(file, lower(std::string_view(ACTION_NAMES[action])) + ".anime")) {
        return true;
    }
    for (const Alias& alias : ALIASES) {
        if (alias.action == action &&
            endsWith(file, lower(std::string_view(alias.name)) + ".anime")) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(CResourceManifestLookup, ActionNumbersNameTheirClipsForEveryCharacter) {
    for (int32_t c = 0; c < 10; ++c) {
        for (int32_t action = 0; action < NR_ACTIONS; ++action) {
            // Each of the 109 actions must resolve to a row for every character, and its file name
            // must end in that action's clip name or one of its aliases.
            const int32_t row = getActionAnimation(c, action);
            ASSERT_GE(row, 0) << c << " " << action;
            EXPECT_TRUE(namesAction(lower(nameOf(row)), action))
                << "character " << c << " action " << action << ": " << lower(nameOf(row));
        }
        // The first action number past the table gives -1.
        EXPECT_EQ(getActionAnimation(c, NR_ACTIONS), -1);
    }
    // Characters outside 0 to 9 give -1 even for a valid action.
    EXPECT_EQ(getActionAnimation(-1, 0), -1);
    EXPECT_EQ(getActionAnimation(10, 7), -1);
    // A winner's pose is a happy clip, and a boxer's action 60 exists.
    const struct {
        // These exact names tie particular characters and actions to fixed files, which a suffix
        // match alone would not catch.
        int32_t character;
        int32_t action;
        const char16_t* name;
    } spots[] = {
        {5, 2, u"SPAmeWCommonhappy02.anime"},     {5, 18, u"SPAmeW100mrun01.anime"},
        {5, 53, u"SPAmeWFencingAttack02.anime"},  {5, 62, u"SPAmeWBoxingfrightup.anime"},
        {0, 4, u"SPChiMCommondepressed01.anime"},
    };
    for (const auto& spot : spots) {
        EXPECT_EQ(nameOf(getActionAnimation(spot.character, spot.action)), spot.name)
            << spot.action;
    }
}

TEST(CResourceManifestLookup, EventActionListsUseThePartsNumbers) {
    // The range is inclusive at both ends: range(7, 9) gives {7, 8, 9}.
    const auto range = [](const int32_t first, const int32_t last) {
        std::vector<int32_t> v;
        for (int32_t a = first; a <= last; ++a) {
            v.push_back(a);
        }
        return v;
    };
    const auto join = [](std::vector<int32_t> a, const std::vector<int32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Action lists indexed by event. Event 1 leaves out 10 and 18 to 22, giving 7 to 9, then 11 to
    // 17, then 23 to 28; event 2 puts 29 before the long jump actions 40 to 45.
    const std::vector<int32_t> expected[10] = {
        range(7, 23),
        join(join(range(7, 9), range(11, 17)), range(23, 28)),
        join({29}, range(40, 45)),
        range(73, 78),
        range(59, 72),
        {97, 98},
        range(29, 39),
        range(79, 96),
        range(99, 108),
        range(46, 58),
    };
    for (int32_t e = 0; e < 10; ++e) {
        std::vector<int32_t> got;
        for (const int32_t* a = getEventActionList(e); *a != -1; ++a) {
            got.push_back(*a);
        }
        EXPECT_EQ(got, expected[e]) << e;
    }
    // USA's 100 m animations in request order.
    std::vector<int32_t> usa;
    collectAnimations(0, 5, usa);
    // Character 5's seven common clips (389 to 395, not in ascending order) come first, then one
    // row for each of event 0's seventeen actions 7 to 23, in list order, for 24 rows.
    const std::vector<int32_t> usa100m = {389, 393, 394, 395, 390, 391, 392, 353,
                                          354, 358, 352, 360, 359, 361, 362, 387,
                                          369, 388, 355, 356, 357, 366, 367, 365};
    EXPECT_EQ(usa, usa100m);
}
