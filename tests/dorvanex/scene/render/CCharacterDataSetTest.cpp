// The athletes of the generated data set: all ten characters load from the chapter bank into
// a character with nothing dropped (body, fencing body, face, the seven common actions and the
// accessories of their columns), show their face on "Head", hold a foil in "RightHand", and
// play each common action: the looping base for a second, the others to their end.
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCharacterAccessory.h"
#include "dorvanex/scene/CCharacterFace.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CharacterRoster.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/support/FileTestSupport.h"
#include "tests/zq/gl/FrameworkRun.h"
#include "tools/dataset/DataSetBuilder.h"
#include "zq/gl/ZqGlAnimation.h"
#include "zq/gl/ZqGlModel.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The seven common actions of each character: action 0 is the looping base, and every later index
// is played through to its end.
constexpr int32_t NR_COMMON_ACTIONS = 7;
// Accessory columns per character, each loaded as a model and added to list 0 of the plain body.
constexpr int32_t NR_COLUMNS = 7;
// Event index given to getCharacterModelResource for the fencing body, beside event 0 for the
// plain body.
constexpr int32_t FENCING = 9;
// Number of models each loaded face must report, whichever body it sits on.
constexpr uint32_t NR_FACE_MODELS = 8;
// One 60 Hz frame in milliseconds (about 16.67), the step passed to update and draw.
constexpr float FRAME_MS = 1000.0f / 60.0f;

} // namespace

TEST(CCharacterDataSet, EveryCharacterLoadsAndPlaysTheCommonActions) {
    ScratchFolder scratch;
    std::vector<std::pair<int32_t, uint32_t>> pairs;
    std::set<uint32_t> archives;
    // Records each wanted row with its kind, and collects its archive in a set so that an archive
    // shared by many rows is written only once.
    const auto want = [&](const int32_t row, const uint32_t kind) {
        pairs.emplace_back(row, kind);
        archives.insert(getResourceEntry(static_cast<uint32_t>(row)).archive);
    };
    for (int32_t c = 0; c < static_cast<int32_t>(NR_CHARACTERS); ++c) {
        want(getCharacterModelResource(0, c), KIND_MODEL);
        want(getCharacterModelResource(FENCING, c), KIND_MODEL);
        want(getCharacterFace(c), KIND_FACE);
        for (int32_t a = 0; a < NR_COMMON_ACTIONS; ++a) {
            want(getActionAnimation(c, a), KIND_ANIMATION);
        }
        for (int32_t col = 0; col < NR_COLUMNS; ++col) {
            want(getCharacterResource(col, c), KIND_MODEL);
        }
    }
    // Writes each archive into the scratch folder with empty inputs, so the builder's own
    // generated bytes are what the chapter bank loads.
    for (const uint32_t archive : archives) {
        std::string error;
        ASSERT_TRUE(zqds::writeArchive(scratch.root().string(), archive, zqds::Inputs{}, error))
            << error;
    }
    // The GL work needs a device, so every load, update and draw runs inside one framework frame.
    EXPECT_TRUE(zqtest::runOnceInFrame([&] {
        ASSERT_TRUE(scenetest::loadChapterBank(pairs));
        CResourceManager* const rm = CResourceManager::getInstance();
        {
            // The render set lives in an inner block so it is gone before the failure check and
            // the deletion of the resource manager.
            scenetest::RenderSet set;
            for (int32_t c = 0; c < static_cast<int32_t>(NR_CHARACTERS); ++c) {
                const auto clip = [&](const int32_t a) {
                    return rm->getAnimation(getActionAnimation(c, a),
                                            CResourceManager::BANK_CHAPTER);
                };
                // Both bodies must load with the base clip and expose the face on "Head" and the
                // named bones.
                for (const int32_t event : {0, FENCING}) {
                    CCharacter athlete(getCharacterModelResource(event, c));
                    ASSERT_TRUE(athlete.load(clip(0), c)) << "character " << c;
                    EXPECT_EQ(athlete.getHeadBone(), athlete.searchBone("Head"));
                    EXPECT_EQ(athlete.getFace()->getNrModels(), NR_FACE_MODELS);
                    EXPECT_GE(athlete.searchBone("RightHand"), 0);
                    EXPECT_GE(athlete.searchBone("HIPS"), 0);
                    EXPECT_GE(athlete.searchBone("LeftFinger"), 0);
                }
                // Accessories and actions are checked on the plain body only.
                CCharacter athlete(getCharacterModelResource(0, c));
                ASSERT_TRUE(athlete.load(clip(0), c));
                for (int32_t col = 0; col < NR_COLUMNS; ++col) {
                    EXPECT_TRUE(athlete.addAccessory(getCharacterResource(col, c),
                                                     CCharacter::NO_ANIMATION, CCharacter::LIST_0))
                        << "character " << c << " column " << col;
                }
                // Accessory 0 comes from column 0 and is hung on "RightHand".
                EXPECT_TRUE(athlete.attachAccessory(0, "RightHand", CCharacter::LIST_0));
                athlete.setExpression(2, true);
                for (int32_t a = 0; a < NR_COMMON_ACTIONS; ++a) {
                    ZqGlAnimation* const animation = clip(a);
                    ASSERT_NE(animation, nullptr);
                    // Only the base action loops; the others must stop on their own.
                    const uint8_t loop = a == 0 ? 1 : 0;
                    ASSERT_GE(athlete.ChangeAnm(animation, 0, loop), 0)
                        << "character " << c << " action " << a;
                    // The base runs exactly 60 frames (one second), and the others get five spare
                    // frames: a 90-frame action allows up to 95 updates, so isEnd must turn true
                    // before the loop runs out.
                    const int32_t frames = a == 0 ? 60 : athlete.getTotalFrames() + 5;
                    EXPECT_EQ(athlete.getTotalFrames(), a == 0 ? 60 : 90);
                    bool ended = false;
                    for (int32_t f = 0; f < frames && !ended; ++f) {
                        athlete.update(FRAME_MS);
                        // For the base action, ended stays false, because its end is never asked
                        // for.
                        ended = a != 0 && athlete.isEnd();
                    }
                    EXPECT_EQ(ended, a != 0) << "character " << c << " action " << a;
                    // One draw per action, then the queue is cleared so queued items do not pile
                    // up across actions and characters.
                    athlete.draw(FRAME_MS);
                    set.queue->clear();
                }
            }
        }
        // No row of the chapter bank may have failed over the whole run.
        EXPECT_TRUE(rm->getFailed(CResourceManager::BANK_CHAPTER).empty());
        CResourceManager::deleteInstance();
    }));
}
