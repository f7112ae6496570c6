// The model base and the bone animation with bodies and clips from the writers, loaded
// through the chapter bank: submodel flags, attaching to a bone, the animation list, the end
// test, frame events, and what is asked before load or of a skeleton that does not fit.
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CSPBoneNoBlendAnim.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GameRun.h"
#include "zq/gl/ZqGlAnimation.h"
#include "zq/gl/ZqGlAnimationPlayer.h"
#include "zq/gl/ZqGlModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Rows of archive 33 that withBank replaces; writeArchive fails on any row outside that archive's
// range, so these have to stay inside it.
constexpr int32_t BODY = 351;
constexpr int32_t CLIP12 = 352;
constexpr int32_t CLIP30 = 353;
constexpr int32_t SHORT_CLIP = 354;
constexpr int32_t BENT_CLIP = 355;
// One frame of the 60-per-second clips in milliseconds, about 16.667; 12 such frames make a 200 ms
// clip.
constexpr float FRAME_MS = 1000.0f / 60.0f;

// Looks a row up in the chapter bank; only meaningful inside withBank, since the manager instance
// is deleted when the body returns.
ZqGlAnimation* anim(const int32_t row) {
    return CResourceManager::getInstance()->getAnimation(row, CResourceManager::BANK_CHAPTER);
}

// Runs body in a frame with the body model and the clips in the chapter bank and a queue.
void withBank(const std::function<void(scenetest::RenderSet&)>& body) {
    ScratchFolder scratch;
    std::string error;
    // The five rows: the 13-bone body; 12- and 30-frame clips over 13 bones; a 12-frame clip over
    // only 8 bones, which does not fit the body; and a 12-frame clip whose bone 0 bends up to 1
    // radian with bones 10 apart.
    ASSERT_TRUE(scenetest::writeArchive(
        33,
        {{BODY, zq_model_writer::write(scenetest::body())},
         {CLIP12, zq_anim_writer::write(scenetest::clip(12, 13))},
         {CLIP30, zq_anim_writer::write(scenetest::clip(30, 13))},
         {SHORT_CLIP, zq_anim_writer::write(scenetest::clip(12, 8))},
         {BENT_CLIP, zq_anim_writer::write(scenetest::clip(12, 13, 1.0f, 10.0f))}},
        error))
        << error;
    EXPECT_TRUE(zqtest::GameRun::inFrame([&] {
        // Each pair is a row and its kind number: 1 for the body, 3 for each clip.
        ASSERT_TRUE(scenetest::loadChapterBank(
            {{BODY, 1}, {CLIP12, 3}, {CLIP30, 3}, {SHORT_CLIP, 3}, {BENT_CLIP, 3}}));
        {
            // The inner block destroys the queue and pools before the manager instance is deleted,
            // and culling is off so every drawn piece reaches the queue.
            scenetest::RenderSet set;
            set.queue->setCullEnable(false);
            body(set);
        }
        // Dropping the instance empties the bank, so each test loads its own rows afresh.
        CResourceManager::deleteInstance();
    }));
}

// True when every component differs by less than 0.001.
bool near(const ZqVector3& a, const ZqVector3& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
           std::fabs(a.z - b.z) < 1e-3f;
}

} // namespace

TEST(CSPModel, SubmodelFlagsDecideThePiecesQueued) {
    withBank([](scenetest::RenderSet& set) {
        CSPBoneNoBlendAnim model(BODY);
        ASSERT_TRUE(model.load(anim(CLIP12)));
        ASSERT_EQ(model.getModel()->getNrSubmodels(), 3);
        // More flags than submodels: only three are read.
        const uint8_t flags[8] = {1, 0, 1, 1, 1, 1, 1, 1};
        // With the first three flags 1, 0, 1, submodels 0 and 2 are enabled and submodel 1 is off.
        model.setSubmodelEnables(flags, 8);
        struct Row {
            bool shadow;
            uint32_t opaque;
            uint32_t shadows;
        };
        // Without shadows the two enabled submodels each queue one opaque piece; with shadows each
        // also queues a shadow piece, 2 + 2, and every queued piece takes one object from the
        // pool, 4 in all.
        for (const Row& row : {Row{false, 2, 0}, Row{true, 2, 2}}) {
            // Clearing between rows also returns the pool's objects, as the getNrUsed checks
            // expect; without it the second row would count 2 + 4 = 6.
            set.queue->clear();
            model.setShadowEnable(row.shadow);
            model.draw(16.0f);
            EXPECT_EQ(set.queue->getListSize(1, CRenderQueue::LIST_OPAQUE), row.opaque);
            EXPECT_EQ(set.queue->getListSize(1, CRenderQueue::LIST_SHADOW), row.shadows);
            EXPECT_EQ(set.objects->getNrUsed(), row.opaque + row.shadows);
        }
        // Hidden, or without draw enable: nothing.
        set.queue->clear();
        model.setVisible(false);
        model.draw(16.0f);
        model.setVisible(true);
        model.setDrawEnable(false);
        model.draw(16.0f);
        EXPECT_EQ(set.objects->getNrUsed(), 0u);
    });
}

TEST(CSPModel, AttachFollowsTheBoneAndDetachKeepsThePlace) {
    withBank([](scenetest::RenderSet&) {
        CSPBoneNoBlendAnim parent(BODY);
        ASSERT_TRUE(parent.load(anim(BENT_CLIP)));
        parent.setTransXYZ(100.0f, 0.0f, 50.0f);
        parent.setRotY(0.5f);
        // Five frames into the bent clip, the parent's bone matrices are the ones the hat will
        // follow.
        parent.update(5.0f * FRAME_MS);
        CSPModel hat;
        // The hat shares the parent's model so searchBone finds the body's bones; bone 12 is the
        // one body() names "Head".
        hat.setModel(parent.getModel(), nullptr, 0);
        hat.setTransXYZ(0.0f, 3.0f, 0.0f);
        const int32_t head = hat.searchBone("Head");
        ASSERT_EQ(head, 12);
        hat.attach(&parent, head);
        ASSERT_TRUE(hat.isAttached());
        // The hat is drawn before its world matrix is read; the expected value multiplies the head
        // bone, the parent and the hat's own matrix in that order.
        hat.draw(0.0f, nullptr, nullptr, 0);
        const ZqMatrix expected = parent.getBoneMatrix(head) * parent.getMatrix() * hat.getMatrix();
        EXPECT_TRUE(hat.getWorldMatrix().epsilonEquals(expected, 1e-3f));
        // Row _41.._43 of the world matrix is read as the drawn position.
        const ZqVector3 drawnAt(hat.getWorldMatrix()._41, hat.getWorldMatrix()._42,
                                hat.getWorldMatrix()._43);
        // The head stands high above the parent's feet, moved by the bend.
        EXPECT_GT(drawnAt.y, 100.0f);
        // detach returns the parent only the first time and leaves getTrans at the world position
        // last drawn, so the hat stays where it was; a second detach has no parent to return.
        EXPECT_EQ(hat.detach(), &parent);
        EXPECT_TRUE(near(hat.getTrans(), drawnAt));
        EXPECT_EQ(hat.detach(), nullptr);
        // Moving the parent on five more frames and redrawing shows the freed hat no longer takes
        // its bone's matrix.
        parent.update(5.0f * FRAME_MS);
        hat.draw(0.0f, nullptr, nullptr, 0);
        EXPECT_TRUE(near(hat.getTrans(), drawnAt)) << "a free model no longer follows";
    });
}

TEST(CSPBoneNoBlendAnim, TheAnimationListAndItsEnd) {
    withBank([](scenetest::RenderSet&) {
        CSPBoneNoBlendAnim m(BODY);
        ASSERT_TRUE(m.load(anim(CLIP12)));
        // File id 7, not looping; the returned id is positive and later entries count up from it.
        // The list then holds this entry and the two successful adds, 3 in all.
        const int32_t first = m.ChangeAnm(anim(CLIP12), 7, 0);
        EXPECT_GT(first, 0);
        // An animation is refused with -1 when the same animation under the same file id is
        // already listed; a new file id makes it a separate entry.
        EXPECT_EQ(m.addAnimation(anim(CLIP30), 1, 0), first + 1);
        EXPECT_EQ(m.addAnimation(anim(CLIP30), 1, 0), -1) << "same animation, same file id";
        EXPECT_EQ(m.addAnimation(anim(CLIP12), 7, 0), -1);
        EXPECT_EQ(m.addAnimation(anim(CLIP30), 2, 0), first + 2) << "another file id";
        EXPECT_EQ(m.getNrEntries(), 3u);
        // 12 frames are 200 ms: steps of 60 ms end it in the fourth (180 + 60 > 200).
        for (int i = 0; i < 3; ++i) {
            m.update(60.0f);
            EXPECT_FALSE(m.isEnd());
            EXPECT_EQ(m.getFirstEntry(), anim(CLIP12));
        }
        m.update(60.0f);
        EXPECT_TRUE(m.isEnd());
        // Once the first entry ends, the next leads the list, yet GetCurrAnmInf still describes
        // the ended one: its 200 ms, the 20 ms it had left before the last step (200 − 180), and
        // file id 7.
        EXPECT_EQ(m.getFirstEntry(), anim(CLIP30));
        EXPECT_FLOAT_EQ(m.GetCurrAnmInf().total, 200.0f);
        EXPECT_FLOAT_EQ(m.GetCurrAnmInf().remaining, 20.0f);
        EXPECT_EQ(m.GetCurrAnmInf().fileId, 7);
        // Drop the third entry by playing both out, then rest on the end.
        for (int i = 0; i < 40; ++i) {
            // 2400 ms covers both 30-frame entries of 500 ms each; the last entry is kept rather
            // than removed.
            m.update(60.0f);
        }
        EXPECT_EQ(m.getNrEntries(), 1u);
        // At its end the last entry holds: a further update leaves the time unchanged and no
        // greater than the 500 ms total.
        const float rest = m.getTime();
        m.update(60.0f);
        EXPECT_TRUE(m.isEnd());
        EXPECT_FLOAT_EQ(m.getTime(), rest);
        EXPECT_LE(rest, m.getTotalTime());
        EXPECT_EQ(m.getTotalFrames(), 30);
    });
}

TEST(CSPBoneNoBlendAnim, FrameEventsFireOncePerPlayAfterTheirFrame) {
    withBank([](scenetest::RenderSet&) {
        CSPBoneNoBlendAnim m(BODY);
        ASSERT_TRUE(m.load(anim(CLIP12)));
        struct Log {
            CSPBoneNoBlendAnim* model;
            std::vector<int32_t> frames;
            bool allow = true;
        };
        // Each log carries the model so the action can read the frame at the moment it fires; log5
        // also carries the flag its condition returns.
        Log log0{&m, {}, true};
        Log log5{&m, {}, true};
        const auto action = [](void* const p) {
            auto* const l = static_cast<Log*>(p);
            l->frames.push_back(l->model->getFrame());
        };
        const auto condition = [](void* const p) { return static_cast<Log*>(p)->allow; };
        // Events are added before the play starts; the frame-5 event gets a condition but no
        // release function, the frame-0 event neither.
        m.addFrameEvent(anim(CLIP12), 5, action, &log5, nullptr, condition);
        m.addFrameEvent(anim(CLIP12), 0, action, &log0);
        // File id 0, looping.
        m.ChangeAnm(anim(CLIP12), 0, 1);
        // Two plays of the looping clip, a frame at a time.
        for (int i = 0; i < 24; ++i) {
            m.update(FRAME_MS);
        }
        // Each event fires in the update that moves past its frame, when getFrame already reads
        // one more: frame 0 logs 1 and frame 5 logs 6, once in each of the two 12-frame plays.
        EXPECT_EQ(log0.frames, (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(log5.frames, (std::vector<int32_t>{6, 6}));
        EXPECT_EQ(m.getLastFiredFrame(), 5);
        // Played once without looping, it fires once; a change starts a new play.
        log0.frames.clear();
        log5.frames.clear();
        // With allow false the frame-5 condition holds it back for the whole non-looping play; 30
        // updates run well past the clip's 12 frames.
        log5.allow = false;
        m.ChangeAnm(anim(CLIP12), 0, 0);
        for (int i = 0; i < 30; ++i) {
            m.update(FRAME_MS);
        }
        EXPECT_EQ(log0.frames, (std::vector<int32_t>{1}));
        EXPECT_TRUE(log5.frames.empty()) << "its condition held it back";
        log5.allow = true;
        // A fresh ChangeAnm of the same clip starts a new play, so frame 0 fires again; 8 updates
        // are enough to pass frame 5.
        m.ChangeAnm(anim(CLIP12), 0, 0);
        for (int i = 0; i < 8; ++i) {
            m.update(FRAME_MS);
        }
        EXPECT_EQ(log0.frames, (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(log5.frames, (std::vector<int32_t>{6}));
    });
}

TEST(CSPBoneNoBlendAnim, ReleaseFunctionsRunAtDestruction) {
    withBank([](scenetest::RenderSet&) {
        int released = 0;
        {
            // The block ends the model's life before the count is checked.
            CSPBoneNoBlendAnim m(BODY);
            ASSERT_TRUE(m.load(anim(CLIP12)));
            // Only this event has a release function, which receives its data pointer; the frame-4
            // event has none, so the count ends at 1.
            m.addFrameEvent(
                anim(CLIP12), 3, [](void*) {}, &released,
                [](void* const p) { ++*static_cast<int*>(p); });
            m.addFrameEvent(
                anim(CLIP12), 4, [](void*) {}, &released);
        }
        EXPECT_EQ(released, 1);
    });
}

TEST(CSPBoneNoBlendAnim, ChangeAnmSpeed) {
    withBank([](scenetest::RenderSet&) {
        CSPBoneNoBlendAnim m(BODY);
        ASSERT_TRUE(m.load(anim(CLIP12)));
        m.setSpeedFactor(2.0f);
        struct Row {
            float speed;
            float factor;
        };
        for (const Row& row : {Row{-1.0f, 2.0f}, Row{0.5f, 0.5f}, Row{-1.0f, 0.5f}}) {
            // A speed of -1 keeps the factor already set, 2 at first; 0.5 sets a new factor, which
            // the next -1 keeps.
            EXPECT_GT(m.ChangeAnm(anim(CLIP30), 0, 1, row.speed), 0);
            EXPECT_FLOAT_EQ(m.getSpeedFactor(), row.factor) << row.speed;
        }
        // At factor 0.5, an update of 100 ms advances the clip time by 50 ms.
        m.update(100.0f);
        EXPECT_NEAR(m.getTime(), 50.0f, 1e-3f);
    });
}

TEST(CSPBoneNoBlendAnim, BeforeLoadUnfittingSkeletonsAndBadBones) {
    withBank([](scenetest::RenderSet& set) {
        CSPBoneNoBlendAnim m(BODY);
        // Before load, every bone position reads back this translation.
        m.setTransXYZ(1.0f, 2.0f, 3.0f);
        // Before load: refusals, and nothing reads a missing player.
        EXPECT_EQ(m.ChangeAnm(anim(CLIP12)), -1);
        EXPECT_EQ(m.addAnimation(anim(CLIP12)), -1);
        m.setLoop(1);
        EXPECT_FALSE(m.isLoop());
        // Before load, update and draw queue nothing and the frame stays 0; bone 3's matrix is
        // identity and its position is the model's translation.
        m.update(16.0f);
        m.draw(16.0f);
        EXPECT_EQ(set.objects->getNrUsed(), 0u);
        EXPECT_EQ(m.getFrame(), 0);
        EXPECT_TRUE(m.getBoneMatrix(3).isIdentity());
        EXPECT_TRUE(near(m.getBonePosition(3), ZqVector3(1.0f, 2.0f, 3.0f)));
        // The retired forms answer as the old message box did.
        EXPECT_EQ(m.ChangeAnm(5), 1);
        EXPECT_EQ(m.getCurrentAnimationId(), 0);
        // A skeleton of 8 bones does not fit a body of 13.
        EXPECT_FALSE(m.load(anim(SHORT_CLIP)));
        // The failed load leaves no player; the next load, with a fitting clip, succeeds.
        EXPECT_EQ(m.getPlayer(), nullptr);
        ASSERT_TRUE(m.load(anim(CLIP12)));
        // Once loaded, 8-bone clips are refused both as a change and as an added entry, and the
        // first entry stays CLIP12.
        EXPECT_EQ(m.ChangeAnm(anim(SHORT_CLIP)), -1);
        EXPECT_EQ(m.addAnimation(anim(SHORT_CLIP), 3), -1);
        EXPECT_EQ(m.getFirstEntry(), anim(CLIP12));
        // Bones the skeleton does not have leave an attached model free.
        CSPModel hat;
        hat.setModel(m.getModel(), nullptr, 0);
        // -1, 13 (one past the body's last bone, 12) and 200 lie outside the skeleton: attach
        // leaves the hat free, the bone matrix reads identity and the bone position reads the
        // model's translation.
        for (const int32_t bone : {-1, 13, 200}) {
            hat.attach(&m, bone);
            EXPECT_FALSE(hat.isAttached()) << bone;
            EXPECT_TRUE(m.getBoneMatrix(bone).isIdentity()) << bone;
            EXPECT_TRUE(near(m.getBonePosition(bone), ZqVector3(1.0f, 2.0f, 3.0f))) << bone;
        }
        // A null parent also leaves the hat free.
        hat.attach(nullptr, 3);
        EXPECT_FALSE(hat.isAttached());
        // Two positions in one expression are two values.
        m.update(FRAME_MS);
        // On the unbent 12-frame clip, bone 12 stands twelve steps of 10 above bone 0, a rise of
        // 120.
        const float rise = m.getBonePosition(12).y - m.getBonePosition(0).y;
        EXPECT_NEAR(rise, 120.0f, 1e-2f);
        // Without a player (animations cleared), the model draws rigid.
        m.clearAnimations();
        EXPECT_EQ(m.getPlayer(), nullptr);
        // draw then queues all three submodels as opaque, since no flags were set on this model;
        // the draws before load queued nothing, so the list counts only these.
        m.draw(16.0f);
        EXPECT_EQ(set.queue->getListSize(1, CRenderQueue::LIST_OPAQUE), 3u);
    });
}
