// The athlete base: the run-speed model, who is human and who is male, the exact bank-1
// requests of an athlete, and what it does without its model or without an effect in the bank.
#include "dorvanex/event/CPlayerBase.h"

#include "dorvanex/event/CDirector.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CResourceManager.h"
#include "tests/support/GameRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Requests = std::vector<CResourceRequest>;

// Gathers the index of each request of one kind in list order, duplicates kept, so a whole kind's
// sequence is compared in one expectation. A kind absent from the list gives an empty vector.
std::vector<int32_t> indicesOfKind(const Requests& list, const uint32_t kind) {
    std::vector<int32_t> out;
    for (const CResourceRequest& r : list) {
        if (r.kind == kind) {
            out.push_back(r.index);
        }
    }
    return out;
}

class PlayerBase : public ::testing::Test {
protected:
    // The game's static objects (the play state), on temporary drives.
    zqtest::GameServices m_statics{0};

    // Puts the play mode back to 0, since the human table test changes it, and deletes the
    // resource manager instance so none outlives the test.
    void TearDown() override {
        CGameWork::getInstance().setMode(0);
        CResourceManager::deleteInstance();
    }
};

} // namespace

TEST_F(PlayerBase, SpeedFollowsTheAccelerationWithinItsBounds) {
    CDirector director(0);
    CPlayerBase p(5, &director);
    const struct {
        float speed, acceleration, minimum, maximum, dt, expected;
    } cases[] = {
        {0.0f, 10.0f, 0.0f, 9.0f, 500.0f, 5.0f},
        {5.0f, 10.0f, 0.0f, 9.0f, 500.0f, 9.0f},
        {2.0f, -10.0f, 1.0f, 9.0f, 500.0f, 1.0f},
        {3.0f, 0.0f, 0.0f, 100.0f, 16.0f, 3.0f},
    };
    // One athlete serves every case, and each case sets all four inputs before updating, so no
    // case depends on the one before.
    for (const auto& c : cases) {
        p.setSpeed(c.speed);
        p.setAcceleration(c.acceleration);
        p.setMinSpeed(c.minimum);
        p.setMaxSpeed(c.maximum);
        p.updateSpeed(c.dt);
        EXPECT_FLOAT_EQ(p.getSpeed(), c.expected) << c.speed << " " << c.acceleration;
    }
}

// Player 0 is human whatever the flag, and player 1 is human in mode 1 or with the human flag.
// Player 2 with the flag in mode 1 is not, and neither is player 3 in mode 0.
TEST_F(PlayerBase, HumanAndMaleTables) {
    CDirector director(0);
    const struct {
        uint8_t playerNo;
        int32_t mode;
        bool humanFlag;
        bool human;
    } cases[] = {
        {0, 0, false, true}, {1, 0, false, false}, {1, 0, true, true},
        {1, 1, false, true}, {2, 1, true, false},  {3, 0, false, false},
    };
    for (const auto& c : cases) {
        CGameWork::getInstance().setMode(c.mode);
        // A fresh athlete per case, built after the mode is set.
        CPlayerBase p(0, &director);
        p.setPlayerNo(c.playerNo);
        p.setHumanFlag(c.humanFlag);
        EXPECT_EQ(p.isHuman(), c.human) << int{c.playerNo} << " " << c.mode;
    }
    const bool male[10] = {true, false, false, true, false, false, true, false, true, false};
    for (int32_t c = 0; c < 10; ++c) {
        EXPECT_EQ(CPlayerBase(c, &director).isMale(), male[c]) << c;
    }
}

// Character 5 under director 0 puts 24 animations, one model, one face and six effect sets in list
// 0, closed by a KIND_NONE entry. Lists 1 and 2 hold a single entry each.
TEST_F(PlayerBase, RequestsOfAHumanUsaSprinterAndTheirVariants) {
    CDirector sprint(0);
    CPlayerBase human(5, &sprint);
    ASSERT_TRUE(human.loadResources());
    const Requests& own = human.getRequests(0);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back().kind, KIND_NONE);
    const std::vector<int32_t> animations = {389, 393, 394, 395, 390, 391, 392, 353,
                                             354, 358, 352, 360, 359, 361, 362, 387,
                                             369, 388, 355, 356, 357, 366, 367, 365};
    EXPECT_EQ(indicesOfKind(own, KIND_ANIMATION), animations);
    EXPECT_EQ(indicesOfKind(own, KIND_MODEL), std::vector<int32_t>{351});
    EXPECT_EQ(indicesOfKind(own, KIND_FACE), std::vector<int32_t>{384});
    EXPECT_EQ(indicesOfKind(own, KIND_EFFECT_SET), (std::vector<int32_t>{0, 11, 12, 13, 14, 15}));
    // In that order: animations, model, face, effects.
    EXPECT_EQ(own[animations.size()].kind, KIND_MODEL);
    EXPECT_EQ(own[animations.size() + 1].kind, KIND_FACE);
    EXPECT_EQ(human.getRequests(1).size(), 1u) << "no extra models";
    EXPECT_EQ(human.getRequests(2).size(), 1u) << "nothing of the character's own";

    // The same character as player number 2 must get no effect sets at all.
    CPlayerBase computer(5, &sprint);
    computer.setPlayerNo(2);
    ASSERT_TRUE(computer.loadResources());
    EXPECT_TRUE(indicesOfKind(computer.getRequests(0), KIND_EFFECT_SET).empty());

    // Director 4 adds the models 1511 and 1512 to list 1, and character 9 has its own model and
    // animation in list 2.
    CDirector boxing(4);
    CPlayerBase boxer(5, &boxing);
    ASSERT_TRUE(boxer.loadResources());
    EXPECT_EQ(indicesOfKind(boxer.getRequests(1), KIND_MODEL), (std::vector<int32_t>{1511, 1512}));

    CPlayerBase italy(9, &sprint);
    ASSERT_TRUE(italy.loadResources());
    EXPECT_EQ(indicesOfKind(italy.getRequests(2), KIND_MODEL), std::vector<int32_t>{950});
    EXPECT_EQ(indicesOfKind(italy.getRequests(2), KIND_ANIMATION), std::vector<int32_t>{953});

    // A character outside the tables reads as character 0.
    CPlayerBase stray(12, &sprint);
    CPlayerBase china(0, &sprint);
    // Character 12 lies past the tables, so its animations must equal character 0's.
    ASSERT_TRUE(stray.loadResources());
    ASSERT_TRUE(china.loadResources());
    EXPECT_EQ(indicesOfKind(stray.getRequests(0), KIND_ANIMATION),
              indicesOfKind(china.getRequests(0), KIND_ANIMATION));
}

TEST_F(PlayerBase, WithoutModelOrBankNothingPlays) {
    CDirector director(0);
    CPlayerBase p(5, &director);
    ASSERT_TRUE(p.loadResources());
    // The bank here holds no model, so loading fails. Each animation call after it reports failure
    // and leaves the current action at −1.
    EXPECT_FALSE(p.load()) << "the bank holds no model";
    EXPECT_EQ(p.findAnimation(18), nullptr);
    EXPECT_FALSE(p.playAnimation(18, true));
    EXPECT_FALSE(p.addAnimation(18, true));
    EXPECT_EQ(p.getCurrentAction(), -1) << "nothing changed";
    // Effects the bank does not hold are not filed; playing one answers 0.
    p.createEffects();
    EXPECT_FALSE(p.findEffect(0));
    EXPECT_EQ(p.playEffect(0, false, ZqVector3(0.0f, 0.0f, 0.0f)), 0u);
    // Stopping with no effects filed must simply return; nothing more is checked.
    p.stopAllEffects();
}
