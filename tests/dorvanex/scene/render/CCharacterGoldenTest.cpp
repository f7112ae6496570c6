// Pictures of the data set's athlete (character 5 with the builder's bytes), headless at the
// game size:
//   1. drawn into its own target and shown on screen through setScreenRect over a coloured
//      ground, eyes open at 0 s and closed at 2.9 s;
//   2. in the scene at frame 45 of its first happy move, smiling, a foil in the right hand and
//      its planar shadow on the ground;
//   3. the same at half alpha over the coloured ground.
#include "dorvanex/core/render/GameEffects.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCharacterRT.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tests/zq/gl/FrameworkRun.h"
#include "tools/dataset/DataSetBuilder.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace {

// The single athlete drawn in every picture.
constexpr int32_t CHARACTER = 5;
// Index of the first happy move among the common actions.
constexpr int32_t HAPPY_1 = 1; // "Commonhappy01"
// One 60 Hz frame in milliseconds; 45 of them make the 750 ms start point of the happy move.
constexpr float FRAME_MS = 1000.0f / 60.0f;

// The targets, declarations and the game's three effects, the character's rows in the
// chapter bank, a camera on the figure and a coloured ground.
class Stage {
public:
    // Targets and vertex declarations are made before the three effects, and the light and camera
    // are set before any frame. The camera has a 45° view at 4:3 with near 10 and far 10000,
    // looking from (120, 150, 330) at (0, 95, 0).
    Stage() {
        EXPECT_TRUE(createOffscreenTargets());
        EXPECT_TRUE(createGameVertexDeclarations());
        for (const GAME_EFFECT e :
             {GAME_EFFECT_GOURAUD, GAME_EFFECT_PHONG, GAME_EFFECT_VERTEX_BLEND}) {
            m_effects.push_back(createGameEffect(e));
            EXPECT_NE(m_effects.back(), nullptr);
        }
        setOffscreenTargetSelector(0);
        ZqGlLight::getDefaultLight()->setDir(ZqVector3(0.3f, -0.6f, -1.0f));
        ZqGlLight::setAmbient(ZqVector4(0.4f, 0.4f, 0.4f, 1.0f));
        m_camera.setPerspectiveFov(std::numbers::pi_v<float> / 4.0f, 4.0f / 3.0f, 10.0f, 10000.0f);
        m_camera.lookAt(ZqVector3(120.0f, 150.0f, 330.0f), ZqVector3(0.0f, 95.0f, 0.0f),
                        ZqVector3(0.0f, 1.0f, 0.0f));
        // The ground is a box 1200 wide and deep and 10 thick, with its top face at y = 0, under
        // the figure.
        const float lo[3] = {-600, -10, -600}, hi[3] = {600, 0, 600};
        const std::vector<uint8_t> bytes =
            zq_model_writer::write(scenetest::box(lo, hi, 0xFF5A8A4Au));
        m_groundModel =
            ZqGlModel::create(0, u"groundA", bytes.data(), static_cast<unsigned>(bytes.size()));
        m_ground.setModel(m_groundModel, nullptr, 0);
    }
    // Tears down in reverse: the queue is emptied first, the ground drops its model before that
    // model is released, then the effects, the declarations and the targets go.
    ~Stage() {
        m_set.queue->clear();
        m_ground.setModel(nullptr, nullptr, 0);
        if (m_groundModel != nullptr) {
            m_groundModel->release();
        }
        for (ZqGlShader* const e : m_effects) {
            if (e != nullptr) {
                e->release();
            }
        }
        releaseGameVertexDeclarations();
        releaseOffscreenTargets();
    }
    // Each frame begins the queue, updates the camera and makes it current, then draws the ground
    // and the caller's draws into the queue. It draws everything, resets render states before the
    // late pass, and reads the device's render target back as the picture.
    zqtest::Image frame(const std::function<void()>& draws) {
        CRenderQueue& q = *m_set.queue;
        q.beginFrame(16.0f);
        m_camera.update(16.0f);
        ZqGlCamera::setCurrent(m_camera.getCamera());
        q.clear();
        m_ground.draw(0.0f, nullptr, nullptr, 0);
        draws();
        q.drawAll(16.0f);
        CRenderQueue::resetRenderStates();
        q.drawLate(16.0f);
        return zqtest::readRenderTarget(*ZqGlSystem::getD3dDevice());
    }
    // Gives tests the queue so they can set its shadow matrix.
    CRenderQueue& queue() { return *m_set.queue; }

private:
    scenetest::RenderSet m_set;
    std::vector<ZqGlShader*> m_effects;
    CBaseCamera m_camera;
    ZqGlModel* m_groundModel = nullptr;
    CSPModel m_ground;
};

// Looks up an action of the athlete in the chapter bank; it needs a live manager with the bank
// already loaded.
ZqGlAnimation* clip(const int32_t action) {
    return CResourceManager::getInstance()->getAnimation(getActionAnimation(CHARACTER, action),
                                                         CResourceManager::BANK_CHAPTER);
}

// Writes the archives of the body and foil rows, then runs body in one 1024 × 768 frame with the
// chapter bank loaded. The manager is deleted afterwards so each test starts from a fresh one.
void withCharacterBank(const std::function<void()>& body) {
    ScratchFolder scratch;
    const int32_t model = getCharacterModelResource(0, CHARACTER);
    const int32_t foil = getCharacterResource(0, CHARACTER);
    for (const int32_t row : {model, foil}) {
        std::string error;
        ASSERT_TRUE(zqds::writeArchive(scratch.root().string(),
                                       getResourceEntry(static_cast<uint32_t>(row)).archive,
                                       zqds::Inputs{}, error))
            << error;
    }
    EXPECT_TRUE(zqtest::runOnceInFrame(
        [&] {
            // The bank gets five rows: the body, the foil, the face, and the base and happy clips.
            ASSERT_TRUE(scenetest::loadChapterBank({{model, KIND_MODEL},
                                                    {foil, KIND_MODEL},
                                                    {getCharacterFace(CHARACTER), KIND_FACE},
                                                    {getActionAnimation(CHARACTER, 0), 3},
                                                    {getActionAnimation(CHARACTER, HAPPY_1), 3}}));
            body();
            CResourceManager::deleteInstance();
        },
        1024, 768));
}

} // namespace

TEST(CCharacterGolden, OwnTargetShownThroughTheScreenRect) {
    withCharacterBank([] {
        Stage stage;
        CCharacterRT athlete(getCharacterModelResource(0, CHARACTER));
        ASSERT_TRUE(athlete.load(clip(0), CHARACTER));
        ASSERT_NE(athlete.getRenderTarget(), nullptr);
        // With the target enabled, the figure is drawn into its own target, and that target is
        // shown in the given screen rectangle over the ground.
        athlete.setRenderTargetEnable(true);
        athlete.setScreenRect(256.0f, 96.0f, 512.0f, 384.0f);
        athlete.setExpression(0, true);
        // A zero step poses the figure at 0 s without advancing it.
        athlete.update(0.0f);
        const zqtest::Image open = stage.frame([&] { athlete.draw(0.0f); });
        EXPECT_TRUE(zqtest::matchesGolden(open, "dorvanex/character_rt_open.png", 2, 60));
        // 2.9 s on: the blink's closed cell.
        athlete.update(2900.0f);
        athlete.update(0.0f);
        const zqtest::Image closed = stage.frame([&] { athlete.draw(0.0f); });
        EXPECT_TRUE(zqtest::matchesGolden(closed, "dorvanex/character_rt_closed.png", 2, 60));
        // The target is cleared to transparent black: outside the figure the ground shows,
        // and outside the screen rectangle the picture is the same in both.
        EXPECT_EQ(open.at(300, 120), open.at(100, 120));
        // Counts the pixels that changed between the two pictures; the blink must change at least
        // one.
        uint32_t differ = 0;
        for (uint32_t i = 0; i < open.pixels.size(); ++i) {
            differ += open.pixels[i] != closed.pixels[i] ? 1 : 0;
        }
        EXPECT_GT(differ, 0u);
    });
}

TEST(CCharacterGolden, InTheSceneWithFoilShadowAndHalfAlpha) {
    withCharacterBank([] {
        Stage stage;
        CCharacter athlete(getCharacterModelResource(0, CHARACTER));
        ASSERT_TRUE(athlete.load(clip(0), CHARACTER));
        ASSERT_TRUE(athlete.addAccessory(getCharacterResource(0, CHARACTER),
                                         CCharacter::NO_ANIMATION, CCharacter::LIST_0));
        ASSERT_TRUE(athlete.attachAccessory(0, "RightHand", CCharacter::LIST_0));
        // Starts the happy move once, without looping, at 45 × 16.67 = 750 ms, which is frame 45,
        // keeping the clip's speed.
        ASSERT_GE(athlete.ChangeAnm(clip(HAPPY_1), 0, 0, CSPBoneNoBlendAnim::KEEP_SPEED,
                                    45.0f * FRAME_MS),
                  0);
        athlete.setExpression(2, true);
        // A zero step applies the start pose and expression without moving time.
        athlete.update(0.0f);
        athlete.setShadowEnable(true);
        // Projects the shadow onto a plane through y = 0.5 with an upward normal, just above the
        // ground's top face at y = 0.
        stage.queue().calcShadowMatrix(ZqVector4(1.0f, 1.5f, -0.8f, 0.0f),
                                       ZqVector3(0.0f, 0.5f, 0.0f), ZqVector3(0.0f, 1.0f, 0.0f),
                                       false);
        const zqtest::Image scene = stage.frame([&] { athlete.draw(0.0f); });
        EXPECT_TRUE(zqtest::matchesGolden(scene, "dorvanex/character_scene.png", 2, 60));
        // The shadow is turned off so that the half-alpha picture differs only by the figure's
        // transparency.
        athlete.setShadowEnable(false);
        athlete.setAlpha(0.5f);
        const zqtest::Image faded = stage.frame([&] { athlete.draw(0.0f); });
        EXPECT_TRUE(zqtest::matchesGolden(faded, "dorvanex/character_scene_alpha.png", 2, 60));
    });
}
