// The stages of the generated data set: every scene model of the stadium, its crowds, flags,
// big screen and blocks, and of each arena stage, loads into the chapter bank, nothing dropped,
// and every texture slot of each model finds its texture in the model's archive.
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/support/FileTestSupport.h"
#include "tests/zq/gl/FrameworkRun.h"
#include "tools/dataset/DataSetBuilder.h"
#include "zq/gl/ZqGlModel.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr int32_t STAGE_MODELS[] = {167, 193, 343, 346, 1210, 197, 217, 218, 219,
                                    241, 271, 279, 293, 322,  333, 334, 335};

} // namespace

TEST(StageDataSet, EverySceneModelOfTheStagesLoadsWithItsTextures) {
    ScratchFolder scratch;
    std::set<uint32_t> archives;
    for (const int32_t row : STAGE_MODELS) {
        archives.insert(getResourceEntry(static_cast<uint32_t>(row)).archive);
    }
    std::vector<std::pair<int32_t, uint32_t>> pairs;
    for (const uint32_t archive : archives) {
        std::string error;
        ASSERT_TRUE(zqds::writeArchive(scratch.root().string(), archive, zqds::Inputs{}, error))
            << error;
    }
    for (const int32_t row : STAGE_MODELS) {
        pairs.emplace_back(row, KIND_MODEL);
    }
    EXPECT_TRUE(zqtest::runOnceInFrame([&] {
        ASSERT_TRUE(scenetest::loadChapterBank(pairs));
        CResourceManager* const rm = CResourceManager::getInstance();
        for (const int32_t row : STAGE_MODELS) {
            const CResourceManager::ModelEntry& entry =
                rm->getModel(row, CResourceManager::BANK_CHAPTER);
            ASSERT_NE(entry.model, nullptr) << row;
            EXPECT_GT(entry.model->getNrTextures(), 0u) << row;
            ASSERT_EQ(entry.textures.size(), entry.model->getNrTextures()) << row;
            for (size_t t = 0; t < entry.textures.size(); ++t) {
                EXPECT_NE(entry.textures[t], nullptr) << row << " slot " << t;
            }
        }
        CResourceManager::deleteInstance();
    }));
}
