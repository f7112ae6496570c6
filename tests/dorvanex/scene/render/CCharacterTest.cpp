// The character with bodies, clips and a face from the writers, loaded through the chapter
// bank: where the face is attached, what a load needs, the accessory lists, attaching to bones,
// and how the flags fan out to body, face, held item and accessories.
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CCharacterFace.h"
#include "dorvanex/scene/CRenderObj.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/support/FileTestSupport.h"
#include "tests/zq/gl/FrameworkRun.h"
#include "zq/gl/ZqGlAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Archive 33 (character 5): bodies of 19 bones ("Head" at 15), 13 bones without "Head" and 5
// bones, with a clip for each; the character's face; archive 86: a rigid and an animated
// accessory and the clip that animates it.
constexpr int32_t CHARACTER = 5;
constexpr int32_t BODY19 = 351;
constexpr int32_t BODY13 = 385;
constexpr int32_t BODY5 = 386;
constexpr int32_t CLIP19 = 352;
constexpr int32_t CLIP13 = 353;
constexpr int32_t CLIP5 = 354;
constexpr int32_t FACE = 384;
constexpr int32_t FOIL = 1501;
constexpr int32_t GLOVE = 1511;
constexpr int32_t GLOVE_CLIP = 1512;
constexpr int32_t MISSING_MODEL = 1505;
constexpr int32_t HAND = 9;

zq_model_writer::Model namedBody(const uint32_t bones, const int head) {
    zq_model_writer::Model m = scenetest::body(bones);
    for (uint32_t b = 0; b < bones; ++b) {
        m.bones[b].name = "bone" + std::to_string(b);
    }
    if (head >= 0) {
        m.bones[static_cast<uint32_t>(head)].name = "Head";
    }
    if (bones > HAND) {
        m.bones[HAND].name = "RightHand";
    }
    return m;
}

ZqGlAnimation* anim(const int32_t row) {
    return CResourceManager::getInstance()->getAnimation(row, CResourceManager::BANK_CHAPTER);
}

void withBank(const std::function<void(scenetest::RenderSet&)>& body) {
    ScratchFolder scratch;
    std::string error;
    const float min[3] = {-1, -1, 0}, max[3] = {1, 1, 100};
    ASSERT_TRUE(
        scenetest::writeArchive(33,
                                {{BODY19, zq_model_writer::write(namedBody(19, 15))},
                                 {BODY13, zq_model_writer::write(namedBody(13, -1))},
                                 {BODY5, zq_model_writer::write(namedBody(5, -1))},
                                 {CLIP19, zq_anim_writer::write(scenetest::clip(60, 19, 1.5f))},
                                 {CLIP13, zq_anim_writer::write(scenetest::clip(12, 13))},
                                 {CLIP5, zq_anim_writer::write(scenetest::clip(12, 5))},
                                 {FACE, scenetest::sampleFaceFile()}},
                                error))
        << error;
    ASSERT_TRUE(scenetest::writeArchive(
        86,
        {{FOIL, zq_model_writer::write(scenetest::box(min, max, 0xFFC0C0C0u))},
         {GLOVE, zq_model_writer::write(scenetest::box(min, max, 0xFFFF0000u))},
         {GLOVE_CLIP, zq_anim_writer::write(scenetest::clip(30, 1, 1.0f))}},
        error))
        << error;
    EXPECT_TRUE(zqtest::runOnceInFrame([&] {
        ASSERT_TRUE(scenetest::loadChapterBank({{BODY19, 1},
                                                {BODY13, 1},
                                                {BODY5, 1},
                                                {CLIP19, 3},
                                                {CLIP13, 3},
                                                {CLIP5, 3},
                                                {FACE, 7},
                                                {FOIL, 1},
                                                {GLOVE, 1},
                                                {GLOVE_CLIP, 3}}));
        {
            scenetest::RenderSet set;
            set.queue->setCullEnable(false);
            body(set);
        }
        CResourceManager::deleteInstance();
    }));
}

bool near(const ZqVector3& a, const ZqVector3& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
           std::fabs(a.z - b.z) < 1e-3f;
}

} // namespace

TEST(CCharacter, LoadAttachesTheFaceToTheHeadOrItsFallback) {
    withBank([](scenetest::RenderSet&) {
        struct Row {
            int line;
            int32_t model;
            int32_t clip;
            int32_t headBone;
        };
        const Row rows[] = {
            {__LINE__, BODY19, CLIP19, 15}, // by name
            {__LINE__, BODY13, CLIP13, 12}, // no "Head", 13 bones
            {__LINE__, BODY5, CLIP5, 0},    // no "Head", too few bones for 12
        };
        for (const Row& r : rows) {
            CCharacter c(r.model);
            ASSERT_TRUE(c.load(anim(r.clip), CHARACTER)) << "row at line " << r.line;
            EXPECT_EQ(c.getHeadBone(), r.headBone) << "row at line " << r.line;
            ASSERT_NE(c.getFace(), nullptr);
            EXPECT_EQ(c.getFace()->getParent(), &c);
            EXPECT_EQ(c.getFace()->getParentBone(), r.headBone);
            EXPECT_EQ(c.getFace()->getNrModels(), 2u);
            // The face shows at the head bone.
            c.setExpression(0, true);
            c.update(0.0f);
            c.draw(0.0f);
            const ZqVector3 head = c.getBonePosition(r.headBone);
            const ZqMatrix& face = c.getFace()->getFaceWorld();
            EXPECT_TRUE(near(ZqVector3(face._41, face._42, face._43), head));
        }
        // Character 0's face is not in the bank: an empty face, and the load goes on.
        CCharacter noFace(BODY19);
        EXPECT_TRUE(noFace.load(anim(CLIP19), 0));
        ASSERT_NE(noFace.getFace(), nullptr);
        EXPECT_EQ(noFace.getFace()->getNrModels(), 0u);
        noFace.setExpression(0, true);
        noFace.update(16.0f);
        noFace.draw(16.0f);
        // Without its body model the load fails; the face was made before and stays.
        CCharacter noBody(MISSING_MODEL);
        EXPECT_FALSE(noBody.load(anim(CLIP19), CHARACTER));
        EXPECT_NE(noBody.getFace(), nullptr);
    });
}

// The bone matrices the queued pieces of a model draw with: the first queued piece whose bones
// are `bones`; null when no piece draws with them.
const ZqMatrix* queuedWithBones(const CRenderQueue& queue, const ZqMatrix* const bones) {
    for (uint32_t group = 0; group < CRenderQueue::NR_GROUPS; ++group) {
        for (const CRenderQueue::LIST list :
             {CRenderQueue::LIST_OPAQUE, CRenderQueue::LIST_TRANSPARENT}) {
            for (uint32_t i = 0; i < queue.getListSize(group, list); ++i) {
                const auto* const piece =
                    dynamic_cast<const CRenderObj*>(queue.getListObject(group, list, i));
                if (piece != nullptr && piece->getBones() == bones) {
                    return piece->getBones();
                }
            }
        }
    }
    return nullptr;
}

TEST(CCharacter, AccessoriesGoToTheirListsAndFollowBones) {
    withBank([](scenetest::RenderSet& set) {
        CCharacter c(BODY19);
        ASSERT_TRUE(c.load(anim(CLIP19), CHARACTER));
        EXPECT_TRUE(c.addAccessory(FOIL, CCharacter::NO_ANIMATION, CCharacter::LIST_0));
        EXPECT_TRUE(c.addAccessory(GLOVE, GLOVE_CLIP, CCharacter::LIST_1));
        // A failed load appends nothing.
        EXPECT_FALSE(c.addAccessory(MISSING_MODEL, CCharacter::NO_ANIMATION, CCharacter::LIST_0));
        EXPECT_FALSE(c.addAccessory(MISSING_MODEL, GLOVE_CLIP, CCharacter::LIST_1));
        ASSERT_EQ(c.getNrAccessories(CCharacter::LIST_0), 1u);
        ASSERT_EQ(c.getNrAccessories(CCharacter::LIST_1), 1u);
        EXPECT_EQ(dynamic_cast<CCharacterAnmAccessory*>(c.getAccessory(0, CCharacter::LIST_0)),
                  nullptr);
        auto* const glove =
            dynamic_cast<CCharacterAnmAccessory*>(c.getAccessory(0, CCharacter::LIST_1));
        ASSERT_NE(glove, nullptr);
        EXPECT_NE(glove->getPlayers().getSkeletal(), nullptr);

        // Bad indices and unknown bones answer false or nothing, leaving the accessory free.
        EXPECT_EQ(c.getAccessory(1, CCharacter::LIST_0), nullptr);
        EXPECT_FALSE(c.attachAccessory(1, "RightHand", CCharacter::LIST_0));
        EXPECT_FALSE(c.attachAccessory(0, "Tail", CCharacter::LIST_0));
        EXPECT_FALSE(c.getAccessory(0, CCharacter::LIST_0)->isAttached());
        c.detachAccessory(7, CCharacter::LIST_1);

        // Attached to "RightHand", the foil follows the hand through the clip.
        ASSERT_TRUE(c.attachAccessory(0, "RightHand", CCharacter::LIST_0));
        CCharacterAccessory* const foil = c.getAccessory(0, CCharacter::LIST_0);
        c.setTransXYZ(100.0f, 0.0f, -50.0f);
        ZqVector3 first;
        for (int frame = 0; frame < 40; ++frame) {
            c.update(1000.0f / 60.0f);
            c.draw(1000.0f / 60.0f);
            const ZqMatrix& w = foil->getWorldMatrix();
            const ZqVector3 at(w._41, w._42, w._43);
            EXPECT_TRUE(near(at, c.getBonePosition(HAND))) << "frame " << frame;
            if (frame == 0) {
                first = at;
            }
        }
        // The hand did move.
        EXPECT_GT(std::fabs(first.x - c.getBonePosition(HAND).x) +
                      std::fabs(first.y - c.getBonePosition(HAND).y),
                  1.0f);
        c.detachAccessory(0, CCharacter::LIST_0);
        EXPECT_FALSE(foil->isAttached());

        // The animated glove draws in its own pose: its pieces carry its player's bone
        // matrices, which move with its clip.
        const ZqMatrix* const bones = glove->getPlayers().getBones();
        ASSERT_NE(bones, nullptr);
        set.queue->clear();
        c.draw(0.0f);
        EXPECT_EQ(queuedWithBones(*set.queue, bones), bones);
        const ZqMatrix before = bones[0];
        for (int frame = 0; frame < 10; ++frame) {
            c.update(1000.0f / 60.0f);
        }
        set.queue->clear();
        c.draw(0.0f);
        ASSERT_EQ(queuedWithBones(*set.queue, bones), bones);
        EXPECT_GT(std::fabs(before._11 - bones[0]._11), 0.01f) << "the glove's bone turned";
        set.queue->clear();
    });
}

TEST(CCharacter, FlagsFanOut) {
    withBank([](scenetest::RenderSet&) {
        CCharacter c(BODY19);
        ASSERT_TRUE(c.load(anim(CLIP19), CHARACTER));
        ASSERT_TRUE(c.addAccessory(FOIL, CCharacter::NO_ANIMATION, CCharacter::LIST_0));
        ASSERT_TRUE(c.addAccessory(GLOVE, CCharacter::NO_ANIMATION, CCharacter::LIST_1));
        ASSERT_TRUE(c.attachAccessory(0, "RightHand", CCharacter::LIST_1));
        CSPModel held;
        c.setHeldItem(&held);
        const CSPModel& face = c.getFace()->getModelView();
        const CCharacterAccessory& loose = *c.getAccessory(0, CCharacter::LIST_0);
        const CCharacterAccessory& attached = *c.getAccessory(0, CCharacter::LIST_1);

        // Which of body, face, held item, attached and loose accessory take each flag.
        struct Row {
            int line;
            std::function<void(bool)> set;
            std::function<bool(const CSPModel&)> get;
            bool body, face, held, attached, loose;
        };
        const auto visible = [](const CSPModel& m) { return m.isVisible(); };
        const auto enabled = [](const CSPModel& m) { return m.getDrawEnable(); };
        const auto shadow = [](const CSPModel& m) { return m.isShadowEnable(); };
        const Row rows[] = {
            {__LINE__, [&](bool on) { c.setVisible(on); }, visible, true, true, true, false, false},
            {__LINE__, [&](bool on) { c.setDrawEnable(on); }, enabled, true, true, true, true,
             false},
            {__LINE__, [&](bool on) { c.setShadowEnable(on); }, shadow, true, true, false, false,
             false},
        };
        for (const Row& r : rows) {
            for (const bool on : {true, false}) {
                r.set(!on);
                const bool before[5] = {r.get(c), r.get(face), r.get(held), r.get(attached),
                                        r.get(loose)};
                r.set(on);
                const bool takes[5] = {r.body, r.face, r.held, r.attached, r.loose};
                const bool after[5] = {r.get(c), r.get(face), r.get(held), r.get(attached),
                                       r.get(loose)};
                for (int i = 0; i < 5; ++i) {
                    EXPECT_EQ(after[i], takes[i] ? on : before[i])
                        << "row at line " << r.line << ", model " << i << ", on " << on;
                }
            }
        }
        // Alpha is clamped and goes to body, face and held item.
        c.setAlpha(1.5f);
        EXPECT_EQ(c.getAlpha(), 1.0f);
        c.setAlpha(0.25f);
        EXPECT_EQ(c.getAlpha(), 0.25f);
        EXPECT_EQ(face.getAlpha(), 0.25f);
        EXPECT_EQ(held.getAlpha(), 0.25f);
        EXPECT_EQ(attached.getAlpha(), 1.0f);
        c.setAlpha(-2.0f);
        EXPECT_EQ(face.getAlpha(), 0.0f);
        // A hidden character still draws what lies loose, not what it holds; an accessory
        // hidden itself draws nowhere.
        c.setDrawEnable(true);
        c.setVisible(false);
        EXPECT_FALSE(c.isAccessoryDrawn(0, CCharacter::LIST_1));
        EXPECT_TRUE(c.isAccessoryDrawn(0, CCharacter::LIST_0));
        c.setVisible(true);
        EXPECT_TRUE(c.isAccessoryDrawn(0, CCharacter::LIST_1));
        c.getAccessory(0, CCharacter::LIST_0)->setVisible(false);
        EXPECT_FALSE(c.isAccessoryDrawn(0, CCharacter::LIST_0));
        EXPECT_FALSE(c.isAccessoryDrawn(1, CCharacter::LIST_0));
    });
}

// A broken face file still gives the bank an (empty) face, so the athlete plays, and its index
// is noted as failed; releasing the bank deletes the faces.
TEST(CCharacter, BankKeepsABrokenFaceAndNotesIt) {
    ScratchFolder scratch;
    std::string error;
    ASSERT_TRUE(scenetest::writeArchive(33, {{FACE, {'M', 'A', 'F', 2, 0, 0}}}, error)) << error;
    EXPECT_TRUE(zqtest::runOnceInFrame([&] {
        CResourceManager* const rm = CResourceManager::getInstance();
        EXPECT_FALSE(scenetest::loadChapterBank({{FACE, KIND_FACE}}));
        EXPECT_EQ(rm->getFailed(CResourceManager::BANK_CHAPTER), std::vector<int32_t>{FACE});
        const CCharacterFace* const face = rm->getFace(FACE, CResourceManager::BANK_CHAPTER);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getNrModels(), 0u);
        EXPECT_EQ(rm->getFace(FACE, CResourceManager::BANK_RESIDENT), nullptr);
        rm->releaseBank(CResourceManager::BANK_CHAPTER);
        EXPECT_EQ(rm->getFace(FACE, CResourceManager::BANK_CHAPTER), nullptr);
        CResourceManager::deleteInstance();
    }));
}
