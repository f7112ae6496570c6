// The pole vault played whole through the event harness (character 0, difficulty 2, 16 ms
// frames, drawing off): golden replays of a skilled, an idle and a plant-only vaulter and of
// battle play, the rivals by difficulty, the demo, the director's states by name, the mends (a
// replay repeats exactly, the turn's time-out, a missing layout element) and the golden
// pictures.
#include "tests/dorvanex/events/track/polevault/VaultRun.h"

#include "dorvanex/app/ChapterTable.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/events/track/polevault/CVaultDirector.h"
#include "dorvanex/events/track/polevault/CVaultHud.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/events/track/polevault/VaultRules.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/support/EventGoldenRows.h"
#include "tests/support/GameRun.h"
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vaulttest::Policy;
using zqtest::EventOutcome;
using zqtest::EventRun;
using zqtest::EventSetup;

constexpr uint32_t EVENT = vault::EVENT;

EventSetup single() {
    EventSetup s;
    s.event = EVENT;
    s.characters[0] = 0;
    s.characters[1] = 5;
    s.difficulty = 2;
    return s;
}

EventSetup battle() {
    EventSetup s = single();
    s.mode = 1;
    return s;
}

// The recorded record line's key, played and has-result fields.
std::string head(const EventOutcome& out) {
    return zqtest::recordHead(out, EVENT);
}

// The height the vaulter reports against the formula from what it reports.
void expectHeightFollowsTheFormula(const EventOutcome& o, const std::string& v,
                                   const std::string& a) {
    if (o.get(v + "plant_ok." + a) != "1") {
        EXPECT_EQ(o.number(v + "height." + a), 0.0);
        return;
    }
    const double minimum = 30.0 / 7.0;
    const double level = o.number(v + "speed_level." + a);
    double h = (o.number(v + "plant_speed." + a) - minimum) / (6.0 - minimum) * 0.5 + 2.0 +
               o.number(v + "plant_ms." + a) / (68.0 * 1000.0 / 60.0) * 0.5;
    std::istringstream misses(o.get(v + "misses." + a));
    const int needed[3] = {5, 7, 7};
    for (int p = 0; p < 3; ++p) {
        int m = 0;
        misses >> m;
        const double n = needed[p] + (level > 6 ? 1 : 0);
        h += (n - m) / n * 2.3333333 + (level > 6 && m == 0 ? 0.2 : 0.0);
    }
    EXPECT_NEAR(o.number(v + "height." + a), std::floor((h + 0.005) * 100.0) / 100.0, 0.0101)
        << v << a;
}

std::string runWith(const EventSetup& setup, EventOutcome& out,
                    const std::function<void(CGameDirector&)>& made = nullptr) {
    EventRun run(setup);
    run.reader(vaulttest::vaultReader(nullptr));
    if (made) {
        run.onMade(made);
    }
    return run.run(out);
}

std::string sourceDir() {
    const char* const root = std::getenv("ZQ_TEST_SOURCE_DIR");
    return root != nullptr && root[0] != 0 ? root : ".";
}

// The skilled vaulter's script, made once by the settling helper and kept beside the goldens:
// a change in the draws or timings then shows as a failure instead of moving the presses.
std::string skilledScript() {
    const std::string path =
        sourceDir() + "/tests/data/dorvanex/events/polevault_skilled_script.txt";
    if (!zqtest::updatingGoldens()) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        if (!text.str().empty()) {
            return text.str();
        }
    }
    EventSetup setup = single();
    const Policy policies[2] = {{16, 960, Policy::Marks::RIGHT}, {}};
    EventOutcome out;
    EXPECT_EQ(vaulttest::settleScripts(setup, policies, 57, out), "");
    std::ofstream(path) << setup.scripts[0];
    return setup.scripts[0];
}

// The director's states by name, each time it enters another one.
EventRun::Reader statePathReader(const std::shared_ptr<std::string>& path) {
    // The last name added, and the state's name it came from (the table's names stay put).
    struct Last {
        const char16_t* name = nullptr;
        std::string text;
    };
    auto last = std::make_shared<Last>();
    return [path, last](const CGameDirector& director, EventOutcome&) {
        const auto& d = static_cast<const CVaultDirector&>(director);
        if (!d.hasStarted() || d.getStates().name() == last->name) {
            return;
        }
        last->name = d.getStates().name();
        std::string name;
        for (const char16_t* c = last->name; *c != 0; ++c) {
            name += static_cast<char>(*c);
        }
        if (path->empty() || last->text != name) {
            *path += (path->empty() ? "" : " ") + name;
        }
        last->text = name;
    };
}

// A replay several tests check, played once per program: its outcome and its path of states.
struct Played {
    std::string failure;
    EventOutcome out;
    std::string path;
};

const Played& playOnce(const std::string& key, const EventSetup& setup,
                       const std::function<void(CGameDirector&)>& made = nullptr) {
    static std::map<std::string, Played> played;
    const auto found = played.find(key);
    if (found != played.end()) {
        return found->second;
    }
    EventRun run(setup);
    run.reader(vaulttest::vaultReader(nullptr));
    auto path = std::make_shared<std::string>();
    run.reader(statePathReader(path));
    if (made) {
        run.onMade(made);
    }
    Played p;
    p.failure = run.run(p.out);
    p.path = *path;
    return played.emplace(key, std::move(p)).first->second;
}

void holdFade(CGameDirector& d) {
    static_cast<CVaultDirector&>(d).holdFadeForTest(true);
}

// The idle vaulter at difficulty 2, with the fades answering and held.
const Played& idleVaulter() {
    return playOnce("idle", single());
}
const Played& idleVaulterFadeHeld() {
    return playOnce("idle, fade held", single(), &holdFade);
}
const Played& skilledVaulter() {
    EventSetup setup = single();
    setup.scripts[0] = skilledScript();
    return playOnce("skilled", setup);
}

// Player 1 vaults and gets the marks half wrong, player 2 stands idle: settled once per
// program, for the battle's outcome and its pictures.
struct Settled {
    std::string failure;
    EventSetup setup;
    EventOutcome out;
};

const Settled& settledBattle() {
    static const Settled settled = [] {
        Settled s;
        s.setup = battle();
        const Policy policies[2] = {{16, 700, Policy::Marks::HALF_WRONG}, {}};
        s.failure = vaulttest::settleScripts(s.setup, policies, 59, s.out);
        return s;
    }();
    return settled;
}

TEST(VaultEvent, SkilledVaulterWinsAndKeepsTheTicket) {
    const Played& played = skilledVaulter();
    ASSERT_EQ(played.failure, "");
    const EventOutcome& o = played.out;
    EXPECT_EQ(o.get("state"), "E_GAME_STATE_END_AEP");
    for (const char* a : {"0", "1"}) {
        EXPECT_EQ(o.get(std::string("vaulter0.speed_level.") + a), "7");
        EXPECT_EQ(o.get(std::string("vaulter0.misses.") + a), "0 0 0");
        EXPECT_EQ(o.get(std::string("vaulter0.grade.") + a), "2");
        EXPECT_NEAR(o.number(std::string("vaulter0.height.") + a), 10.5, 0.15);
        expectHeightFollowsTheFormula(o, "vaulter0.", a);
    }
    // (6, 0, 1, total, 1, 0, 1): first place above the best value 19.52.
    EXPECT_EQ(head(o), "0 1 1");
    EXPECT_EQ(o.get("last_grade.0"), "1");
    EXPECT_EQ(o.get("new_record"), "1");
    EXPECT_GT(o.number("last_value.0"), 19.52);
    EXPECT_EQ(o.get("tickets_left"), "3");
    EXPECT_EQ(o.get("handed_to"), "7");
    EXPECT_EQ(o.get("winner_effect"), "1");
    EXPECT_NE(o.get("fire"), "-1 -1");
    EXPECT_NE(o.get("vaulter0.pattern_row.0"), o.get("vaulter0.pattern_row.1"));
    EXPECT_NE(o.get("vaulter0.swing_clip.0"), o.get("vaulter0.swing_clip.1"));
    EXPECT_EQ(zqtest::compareGolden("polevault_skilled", o), "");
}

TEST(VaultEvent, IdleVaulterFailsBothPlantsAndUsesATicket) {
    ASSERT_EQ(idleVaulter().failure, "");
    const EventOutcome& o = idleVaulter().out;
    for (const char* a : {"0", "1"}) {
        const std::string v = "vaulter0.";
        EXPECT_NEAR(o.number(v + "plant_speed." + a), 30.0 / 7.0, 1e-4);
        EXPECT_EQ(o.get(v + "plant_ok." + a), "0");
        EXPECT_EQ(o.get(v + "grade." + a), "-1") << "the failed plant, no landing";
        EXPECT_EQ(o.number(v + "height." + a), 0.0);
        EXPECT_EQ(o.number(v + "phase_ms." + a), 2000.0);
    }
    EXPECT_EQ(head(o), "3 0 1");
    EXPECT_EQ(o.get("tickets_left"), "2");
    EXPECT_EQ(o.get("handed_to"), "7");
    EXPECT_EQ(o.get("winner_effect"), "0");
    EXPECT_EQ(o.get("fire"), "-1 -1");
    EXPECT_EQ(zqtest::compareGolden("polevault_idle", o), "");
}

TEST(VaultEvent, PlantWithoutSequencePressesScoresTheRunAndPlantOnly) {
    EventSetup setup = single();
    const Policy policies[2] = {{0, 500, Policy::Marks::NONE}, {}};
    EventOutcome o;
    ASSERT_EQ(vaulttest::settleScripts(setup, policies, 58, o), "");
    for (const char* a : {"0", "1"}) {
        const std::string v = "vaulter0.";
        EXPECT_EQ(o.get(v + "plant_ok." + a), "1");
        EXPECT_EQ(o.get(v + "misses." + a), "5 7 7");
        EXPECT_EQ(o.get(v + "grade." + a), "0");
        expectHeightFollowsTheFormula(o, v, a);
        EXPECT_LT(o.number(v + "height." + a), 3.0);
    }
    EXPECT_EQ(o.get("tickets_left"), "2");
}

TEST(VaultEvent, RivalsByDifficulty) {
    for (int32_t difficulty = 1; difficulty <= 4; ++difficulty) {
        SCOPED_TRACE(difficulty);
        EventSetup setup = single();
        setup.difficulty = difficulty;
        // Difficulty 2 is the idle vaulter's replay.
        EventOutcome o = idleVaulter().out;
        if (difficulty != single().difficulty) {
            o = EventOutcome();
            ASSERT_EQ(runWith(setup, o), "");
        }
        for (uint32_t r = 0; r < 3; ++r) {
            const std::string k = "rival" + std::to_string(r) + ".";
            const int32_t c = static_cast<int32_t>(o.number(k + "character"));
            EXPECT_NE(c, 0) << "never the player's character";
            std::istringstream in(o.get(k + "height"));
            for (int v = 0; v < 2; ++v) {
                float h = 0.0f;
                in >> h;
                EXPECT_GE(h, vault::RIVAL_BASE[c]);
                EXPECT_LE(h, vault::RIVAL_BASE[c] + vault::rivalSpread(c, difficulty) + 1e-4f);
                EXPECT_NEAR(std::round(h * 100.0f), h * 100.0f, 1e-2f);
            }
        }
    }
}

TEST(VaultEvent, BattleWinnerDrawAndFinishedBanner) {
    // Player 1 vaults, player 2 stands idle and fails long before: his banner shows.
    ASSERT_EQ(settledBattle().failure, "");
    const EventOutcome& o = settledBattle().out;
    EXPECT_EQ(o.get("won"), "1");
    EXPECT_EQ(o.get("draw"), "0");
    EXPECT_EQ(o.get("waiting"), "0 1");
    EXPECT_EQ(o.get("winner_effect"), "1");
    EXPECT_EQ(head(o), "-1 0 1");
    EXPECT_EQ(o.get("last_grade.0"), "1");
    EXPECT_EQ(o.get("last_grade.1"), "0");
    EXPECT_EQ(o.get("tickets_left"), "2") << "battle always uses a ticket";
    // Both idle: equal totals within 0.009, a draw stored as won for both, no banner, no
    // winner effect and no fire.
    EventOutcome d;
    ASSERT_EQ(runWith(battle(), d), "");
    EXPECT_EQ(d.get("draw"), "1");
    EXPECT_FALSE(d.has("waiting"));
    EXPECT_EQ(d.get("last_grade.0"), "1");
    EXPECT_EQ(d.get("last_grade.1"), "1");
    EXPECT_EQ(d.get("winner_effect"), "0");
    EXPECT_EQ(d.get("fire"), "-1 -1");
    EXPECT_EQ(d.get("tickets_left"), "2");
}

TEST(VaultEvent, TheSameRecordingGivesTheSameVault) {
    // Against the program's first skilled replay, whatever ran in between.
    EventSetup setup = single();
    setup.scripts[0] = skilledScript();
    EventOutcome again;
    ASSERT_EQ(runWith(setup, again), "");
    ASSERT_EQ(skilledVaulter().failure, "");
    EXPECT_EQ(again.text(), skilledVaulter().out.text());
}

TEST(VaultEvent, StatesFollowEachOtherByName) {
    // Both vaults, the turn between them and the ticket at the end; the same path whether
    // the fades report the screen covered or the states time out.
    const std::string expected =
        "E_GAME_STATE_PLAYER_INTRODUCTION E_GAME_STATE_PLAYER_CLOSE_UP E_GAME_STATE_START "
        "E_GAME_STATE_IN_GAME E_GAME_STATE_RESULT_DISPLAY E_GAME_STATE_TURN_TO_SECOND_TIME "
        "E_GAME_STATE_PLAYER_CLOSE_UP E_GAME_STATE_START E_GAME_STATE_IN_GAME "
        "E_GAME_STATE_RESULT_DISPLAY E_GAME_STATE_END_ANIME E_GAME_STATE_END_AEP "
        "E_GAME_STATE_NR";
    EXPECT_EQ(idleVaulter().path, expected);
    EXPECT_EQ(idleVaulterFadeHeld().path, expected);
}

TEST(VaultEvent, TurnTimeOutStillPlaysTheSecondVault) {
    // The fade never reports the screen covered: the introduction and the turn go on by their
    // time-outs, and the result is stored after the second vault.
    ASSERT_EQ(idleVaulterFadeHeld().failure, "");
    const EventOutcome& o = idleVaulterFadeHeld().out;
    EXPECT_EQ(o.get("vaulter0.plant_ok.1"), "0") << "the second vault was made";
    EXPECT_EQ(head(o), "3 0 1");
    EXPECT_EQ(o.get("handed_to"), "7");
}

TEST(VaultEvent, MissingLayoutElementsDoNotHoldTheEvent) {
    // The result panel's first element, the end banner and the vault's banner: neither the
    // result display nor the end banner has a time-out.
    for (const uint32_t element : {vault::E_RESULT_IN, vault::E_END_LOSE, vault::E_VAULT_BANNER}) {
        SCOPED_TRACE(element);
        EventOutcome o;
        ASSERT_EQ(runWith(single(), o,
                          [element](CGameDirector& d) {
                              static_cast<CVaultDirector&>(d).getHud()->dropElementForTest(element);
                          }),
                  "");
        EXPECT_EQ(head(o), "3 0 1");
        EXPECT_EQ(o.get("handed_to"), "7");
    }
}

TEST(VaultEvent, DemoPlayFinishesByItselfTheSameEachTime) {
    EventSetup demo = single();
    demo.demo = true;
    EventOutcome first;
    std::vector<std::u16string> sounds;
    CSoundManager::setRequestLog(&sounds);
    const std::string ran = runWith(demo, first);
    CSoundManager::setRequestLog(nullptr);
    ASSERT_EQ(ran, "");
    EXPECT_EQ(first.get("demo_still_running"), "1");
    EXPECT_EQ(first.get("generator_restored"), "1");
    EXPECT_EQ(first.get("tickets_left"), "3");
    // The demo loses but takes no ticket, so no ticket's sound plays.
    for (const std::u16string& sound : sounds) {
        EXPECT_EQ(sound.find(u"DeleteTicket"), std::u16string::npos);
    }
    EXPECT_LT(first.number("finished_frame"), 120000.0 / 16.0);
    // The recording's presses land where they are meant: both vaults run up fast and plant.
    for (const char* a : {"0", "1"}) {
        EXPECT_EQ(first.get(std::string("vaulter0.plant_ok.") + a), "1") << a;
        EXPECT_EQ(first.get(std::string("vaulter0.speed_level.") + a), "7") << a;
    }
    EventOutcome second;
    ASSERT_EQ(runWith(demo, second), "");
    for (const auto& [key, value] : first.values()) {
        if (key.rfind("phase.", 0) != 0 && key != "finished_frame" && key != "end_frame") {
            EXPECT_EQ(second.get(key), value) << key;
        }
    }
}

TEST(VaultEvent, TheChapterTableMakesTheVault) {
    const zqtest::GameServices statics(0);
    const ChapterRow* const row = findChapter(chapterNumber(ChapterId::EVENT_POLE_VAULT));
    ASSERT_NE(row, nullptr);
    const std::unique_ptr<CSequence> made = row->make(*row);
    const auto* const vaultEvent = dynamic_cast<const CVaultDirector*>(made.get());
    ASSERT_NE(vaultEvent, nullptr);
    EXPECT_EQ(vaultEvent->getEventNumber(), EVENT);
    // Every sound effect the event plays is a row of the manifest (its music is not).
    const auto inManifest = [](const char16_t* const name) {
        for (uint32_t r = 0; r < NR_RESOURCES; ++r) {
            if (std::u16string_view(getResourceEntry(r).name) == name) {
                return true;
            }
        }
        return false;
    };
    for (int32_t i = 0; i < vault::NR_SOUNDS; ++i) {
        if (i != vault::SOUND_BGM) {
            EXPECT_TRUE(inManifest(vault::SOUNDS[i])) << i;
        }
    }
}

} // namespace

namespace {

// A predicate on the first vaulter's state, held for a while.
EventRun::Predicate vaulterIn(const CVaultPlayer::State state, const float afterMs) {
    return [state, afterMs](const CGameDirector& d) {
        const auto& v = static_cast<const CVaultDirector&>(d);
        const CVaultPlayer* const p = v.getVaulter(0);
        return p != nullptr && p->getState() == state && p->getStates().time() >= afterMs;
    };
}

// The harness draws only the frames it takes, and the animation cameras advance as they are
// drawn: this runs them every frame as the game's drawing does, so a picture shows the camera
// where a player would see it.
void runCamerasEveryFrame(EventRun& run) {
    run.reader([](const CGameDirector&, EventOutcome&) {
        CCameraManager* const cameras = CCameraManager::getInstance();
        if (cameras->getMainCamera() != nullptr) {
            cameras->updateCamera(16.0f);
        }
        if (cameras->getSubCamera() != nullptr) {
            cameras->updateSubCamera(16.0f);
        }
    });
}

} // namespace

TEST(VaultEvent, GoldenPictures) {
    // Single play through both vaults, then battle's two halves on the pole and its result.
    EventSetup setup = single();
    setup.scripts[0] = skilledScript();
    EventRun run(setup);
    runCamerasEveryFrame(run);
    zqtest::Image intro, runUp, sequence, clearance, landing, result;
    run.pictureWhen(
        [](const CGameDirector& d) {
            const auto& v = static_cast<const CVaultDirector&>(d);
            return v.getState() == CVaultDirector::State::PLAYER_INTRODUCTION &&
                   v.getStateTime() >= 400.0f;
        },
        intro);
    run.pictureWhen(
        [](const CGameDirector& d) {
            const CVaultPlayer* const p = static_cast<const CVaultDirector&>(d).getVaulter(0);
            return p != nullptr && p->getState() == CVaultPlayer::State::RUN_UP &&
                   p->getSteps() >= 4;
        },
        runUp);
    run.pictureWhen(vaulterIn(CVaultPlayer::State::SEQUENCE, 200.0f), sequence);
    run.pictureWhen(
        [](const CGameDirector& d) {
            const CVaultPlayer* const p = static_cast<const CVaultDirector&>(d).getVaulter(0);
            return p != nullptr && p->getState() == CVaultPlayer::State::SWING &&
                   p->getPhase() == vault::SwingPhase::CLEARED && p->getClipFrame() >= 140.0f;
        },
        clearance);
    run.pictureWhen(
        [](const CGameDirector& d) {
            const CVaultPlayer* const p = static_cast<const CVaultDirector&>(d).getVaulter(0);
            return p != nullptr && p->getState() == CVaultPlayer::State::LANDING &&
                   p->getClipFrame() >= 30.0f;
        },
        landing);
    run.pictureWhen(
        [](const CGameDirector& d) {
            const auto& v = static_cast<const CVaultDirector&>(d);
            return v.getAttempt() == 1 && v.getState() == CVaultDirector::State::RESULT_DISPLAY &&
                   v.getStateTime() >= 1500.0f;
        },
        result);
    EventOutcome out;
    ASSERT_EQ(run.run(out), "");
    // Player 1 taps and reaches the pole first while player 2 stands: each half shows its own
    // vaulter over its own shadow plane.
    ASSERT_EQ(settledBattle().failure, "");
    EventRun battleRun(settledBattle().setup);
    runCamerasEveryFrame(battleRun);
    zqtest::Image split, battleResult;
    battleRun.pictureWhen(
        [](const CGameDirector& d) {
            const auto& v = static_cast<const CVaultDirector&>(d);
            return v.getState() == CVaultDirector::State::IN_GAME &&
                   (v.getShadowHeight(0) != v.getShadowHeight(1) || v.getStateTime() >= 8000.0f);
        },
        split);
    battleRun.pictureWhen(
        [](const CGameDirector& d) {
            const auto& v = static_cast<const CVaultDirector&>(d);
            return v.getAttempt() == 1 && v.getState() == CVaultDirector::State::RESULT_DISPLAY &&
                   v.getStateTime() >= 1500.0f;
        },
        battleResult);
    EventOutcome battleOut;
    ASSERT_EQ(battleRun.run(battleOut), "");
    // The vaulter at the start of the red runway in the hall under the event's banner.
    EXPECT_TRUE(zqtest::matchesEventGolden(intro, "dorvanex/events/polevault_intro.png", 2, 64));
    // The vaulter running along the red runway, seen from the side; the speed gauge.
    EXPECT_TRUE(zqtest::matchesEventGolden(runUp, "dorvanex/events/polevault_runup.png", 2, 64));
    // The vaulter on the pole at the box, in the open; the coloured button marks and the time
    // bar under them low on the right, over the mat.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(sequence, "dorvanex/events/polevault_sequence.png", 2, 64));
    // The vaulter up on the pole above the uprights and the bar, the mat below.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(clearance, "dorvanex/events/polevault_clearance.png", 2, 64));
    // The vaulter down on the blue mat by the uprights, the pole beside.
    EXPECT_TRUE(
        zqtest::matchesEventGolden(landing, "dorvanex/events/polevault_landing.png", 2, 64));
    // Four rows with nation, 1P/CPU, both vaults, the total and the place, each figure with its
    // "M" in its column; the player's row first and marked.
    EXPECT_TRUE(zqtest::matchesEventGolden(result, "dorvanex/events/polevault_result.png", 2, 64));
    // Two halves, each its own vaulter in the hall; player 1's on the pole.
    EXPECT_TRUE(zqtest::matchesEventGolden(split, "dorvanex/events/polevault_battle.png", 2, 64));
    // Two rows, both vaults and totals, player 1's first with its place, nothing between them;
    // player 2's vaulter by the box in its half after its failed plant.
    EXPECT_TRUE(zqtest::matchesEventGolden(battleResult,
                                           "dorvanex/events/polevault_battle_result.png", 2, 64));
}
