// Pictures of the scene drawing, headless at the game size through the director's order
// (beginFrame, camera update, clear, draws, drawAll, resetRenderStates, drawLate):
//   1. opaque boxes, two half-transparent quads with a 3D sprite between them, and planar
//      shadows that overlap without darkening the ground twice;
//   2. a billboard facing the camera from two places;
//   3. a path camera on a dolly past coloured posts, playing and holding;
//   4. a skinned column bending at its joint, with a rigid box riding on its upper bone;
//   5. the sun's lens flare;
//   6. a layout layer on a billboard;
//   7. the big screen showing the frame before;
//   8. the 100 m stage from its start camera, its crowds flipping.
#include "dorvanex/core/render/GameEffects.h"
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTask.h"
#include "dorvanex/events/track/100m/CScene100M.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CLayoutBillboard.h"
#include "dorvanex/scene/CLensFlare.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CSPBoneNoBlendAnim.h"
#include "dorvanex/scene/CSPModel.h"
#include "dorvanex/scene/CSPSprite.h"
#include "dorvanex/scene/CSceneObjects.h"
#include "tests/dorvanex/dld/DldLayouts.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GameRun.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/HangGuard.h"
#include "tools/dataset/DataSetBuilder.h"
#include "tools/dataset/DataSetText.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr float FOV = std::numbers::pi_v<float> / 4.0f;
constexpr float ASPECT = 4.0f / 3.0f;

// What one picture needs: the game's targets, declarations and skinned effect, a queue, and
// models made from writer descriptions (released at the end).
class Stage {
public:
    Stage() {
        EXPECT_TRUE(createOffscreenTargets());
        EXPECT_TRUE(createGameVertexDeclarations());
        m_effect = createGameEffect(GAME_EFFECT_VERTEX_BLEND);
        EXPECT_NE(m_effect, nullptr);
        setOffscreenTargetSelector(0);
        // Light from over the camera's shoulder, and some ambient, so that the faces seen
        // show their colours.
        ZqGlLight::getDefaultLight()->setDir(ZqVector3(0.3f, -0.6f, -1.0f));
        ZqGlLight::setAmbient(ZqVector4(0.35f, 0.35f, 0.35f, 1.0f));
    }
    ~Stage() {
        m_set.queue->clear();
        for (ZqGlModel* const m : m_models) {
            m->release();
        }
        if (m_effect != nullptr) {
            m_effect->release();
        }
        releaseGameVertexDeclarations();
        releaseOffscreenTargets();
    }
    ZqGlModel* model(const zq_model_writer::Model& description) {
        const std::vector<uint8_t> bytes = zq_model_writer::write(description);
        const std::u16string name = u"golden" + std::u16string(1, u'A' + m_models.size());
        ZqGlModel* const m =
            ZqGlModel::create(0, name.c_str(), bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_NE(m, nullptr);
        m_models.push_back(m);
        return m;
    }
    // One frame in the director's order; the picture as presented.
    zqtest::Image frame(CBaseCamera& camera, const std::function<void()>& draws,
                        const float cameraDt = 16.0f) {
        CRenderQueue& q = *m_set.queue;
        q.beginFrame(16.0f);
        camera.update(cameraDt);
        ZqGlCamera::setCurrent(camera.getCamera());
        q.clear();
        draws();
        q.drawAll(16.0f);
        CRenderQueue::resetRenderStates();
        q.drawLate(16.0f);
        return zqtest::readRenderTarget(*ZqGlSystem::getD3dDevice());
    }
    CRenderQueue& queue() { return *m_set.queue; }

private:
    scenetest::RenderSet m_set;
    ZqGlShader* m_effect = nullptr;
    std::vector<ZqGlModel*> m_models;
};

uint32_t channel(const uint32_t argb, const int shift) {
    return (argb >> shift) & 0xFFu;
}

// The mean position of the pixels a test picks; (-1, -1) for none.
std::pair<float, float> centreOf(const zqtest::Image& picture,
                                 const std::function<bool(int r, int g, int b)>& picks) {
    double x = 0.0;
    double y = 0.0;
    uint32_t n = 0;
    for (uint32_t py = 0; py < picture.height; ++py) {
        for (uint32_t px = 0; px < picture.width; ++px) {
            const uint32_t p = picture.at(px, py);
            if (picks(static_cast<int>(channel(p, 16)), static_cast<int>(channel(p, 8)),
                      static_cast<int>(channel(p, 0)))) {
                x += px;
                y += py;
                ++n;
            }
        }
    }
    return n == 0 ? std::pair{-1.0f, -1.0f}
                  : std::pair{static_cast<float>(x / n), static_cast<float>(y / n)};
}

// The lit colours of the bending column's parts, told apart by their strongest channels.
bool isYellow(const int r, const int g, const int b) {
    return r > 2 * b + 30 && g > 2 * b + 30;
}
bool isRed(const int r, const int g, const int b) {
    return r > g + 60 && r > b + 60;
}
bool isBlue(const int r, const int g, const int b) {
    return b > r + 60 && b > g + 20;
}

} // namespace

TEST(SceneGolden, OrderTransparencyAndShadowsDarkenOnce) {
    EXPECT_TRUE(zqtest::GameRun::inFrame(
        [] {
            Stage stage;
            const float groundLo[3] = {-800, -10, -800};
            const float groundHi[3] = {800, 0, 800};
            const float aLo[3] = {-260, 0, -60};
            const float aHi[3] = {-160, 120, 40};
            const float bLo[3] = {-200, 0, -20};
            const float bHi[3] = {-120, 90, 60};
            const float quadFront[2][3] = {{60, 20, 200}, {220, 140, 201}};
            const float quadBack[2][3] = {{120, 60, 100}, {280, 180, 101}};
            CSPModel ground;
            ground.setModel(stage.model(scenetest::box(groundLo, groundHi, 0xFF9090A0u)), nullptr,
                            0);
            CSPModel boxA;
            boxA.setModel(stage.model(scenetest::box(aLo, aHi, 0xFFC03020u)), nullptr, 0);
            CSPModel boxB;
            boxB.setModel(stage.model(scenetest::box(bLo, bHi, 0xFF30A040u)), nullptr, 0);
            CSPModel blue;
            blue.setModel(stage.model(scenetest::box(quadFront[0], quadFront[1], 0x802040FFu)),
                          nullptr, 0);
            CSPModel yellow;
            yellow.setModel(stage.model(scenetest::box(quadBack[0], quadBack[1], 0x80FFE020u)),
                            nullptr, 0);
            boxA.setShadowEnable(true);
            boxB.setShadowEnable(true);
            CSPSprite3D sprite(nullptr, 120.0f, 90.0f, 0.0f, 0.0f, -1.0f, -1.0f);
            sprite.setColor32(0xC0FF30FFu);
            sprite.getWorldMatrix().setTrans(190.0f, 110.0f, 150.0f);
            // Light from up and to the right, a little behind: shadows fall left and forward,
            // onto a plane just above the ground.
            stage.queue().calcShadowMatrix(ZqVector4(1.0f, 1.5f, -0.8f, 0.0f),
                                           ZqVector3(0.0f, 0.5f, 0.0f), ZqVector3(0.0f, 1.0f, 0.0f),
                                           false);
            CBaseCamera camera;
            camera.setPerspectiveFov(FOV, ASPECT, 10.0f, 10000.0f);
            camera.lookAt(ZqVector3(0.0f, 450.0f, 900.0f), ZqVector3(0.0f, 40.0f, 0.0f),
                          ZqVector3(0.0f, 1.0f, 0.0f));
            const zqtest::Image picture = stage.frame(camera, [&] {
                // Queued in the wrong order on purpose: the queue sorts them.
                yellow.draw(0.0f, nullptr, nullptr, 0);
                ground.draw(0.0f, nullptr, nullptr, 0);
                blue.draw(0.0f, nullptr, nullptr, 0);
                boxA.draw(0.0f, nullptr, nullptr, 0);
                sprite.draw(0);
                boxB.draw(0.0f, nullptr, nullptr, 0);
            });
            ASSERT_EQ(picture.width, 1024u);
            EXPECT_TRUE(zqtest::matchesGolden(picture, "dorvanex/scene_order_shadows.png", 2, 40));
            // Blue in front of yellow where only the quads overlap: more blue than red.
            const uint32_t mixed = picture.at(647, 392);
            EXPECT_GT(channel(mixed, 0), channel(mixed, 16)) << std::hex << mixed;
            // The sprite sorted between them: blue over it dims its red.
            EXPECT_LT(channel(picture.at(700, 400), 16), channel(picture.at(700, 350), 16) - 40);
            // The ground has its own shade and one darker shade, however many shadows
            // overlap: never the shade of two.
            const uint32_t lit = picture.at(512, 700);
            const auto count = [&](const float f) {
                uint32_t n = 0;
                for (const uint32_t p : picture.pixels) {
                    bool same = true;
                    for (const int shift : {0, 8, 16}) {
                        const float want = static_cast<float>(channel(lit, shift)) * f;
                        same =
                            same && std::fabs(static_cast<float>(channel(p, shift)) - want) <= 2.0f;
                    }
                    n += same ? 1 : 0;
                }
                return n;
            };
            EXPECT_GT(count(1.0f - CRenderQueue::SHADOW_ALPHA), 5000u);
            const float twice =
                (1.0f - CRenderQueue::SHADOW_ALPHA) * (1.0f - CRenderQueue::SHADOW_ALPHA);
            EXPECT_EQ(count(twice), 0u);
        },
        1024, 768));
}

TEST(SceneGolden, ABillboardFacesTheCameraFromTwoPlaces) {
    EXPECT_TRUE(zqtest::GameRun::inFrame(
        [] {
            Stage stage;
            CSPBillboard board(nullptr, 200.0f, 120.0f, 0.0f, 0.0f, -1.0f, -1.0f);
            board.setColor32(0xFF40C0F0u);
            CBaseCamera camera;
            camera.setPerspectiveFov(FOV, ASPECT, 10.0f, 10000.0f);
            std::vector<uint32_t> counts;
            const float angles[2] = {0.0f, 1.1f};
            for (const float a : angles) {
                camera.lookAt(ZqVector3(800.0f * std::sin(a), 150.0f, 800.0f * std::cos(a)),
                              ZqVector3(0.0f, 0.0f, 0.0f), ZqVector3(0.0f, 1.0f, 0.0f));
                const zqtest::Image picture = stage.frame(camera, [&] { board.draw(); });
                EXPECT_TRUE(zqtest::matchesGolden(picture,
                                                  a == 0.0f ? "dorvanex/scene_billboard_0.png"
                                                            : "dorvanex/scene_billboard_1.png",
                                                  2, 20));
                uint32_t n = 0;
                for (const uint32_t p : picture.pixels) {
                    n += (p & 0xFFFFFFu) == 0x40C0F0u ? 1 : 0;
                }
                counts.push_back(n);
            }
            // Turned to the camera, it covers as much of the screen from either side.
            ASSERT_GT(counts[0], 1000u);
            EXPECT_NEAR(static_cast<double>(counts[1]) / counts[0], 1.0, 0.03);
        },
        1024, 768));
}

TEST(SceneGolden, APathCameraPlaysAndHolds) {
    ScratchFolder scratch;
    const float from[3] = {-500.0f, 120.0f, 600.0f};
    const float to[3] = {500.0f, 120.0f, 600.0f};
    std::string error;
    ASSERT_TRUE(scenetest::writeArchive(
        30, {{336, zq_anim_writer::write(scenetest::dolly(61, from, to, 0.3f))}}, error))
        << error;
    EXPECT_TRUE(zqtest::GameRun::inFrame(
        [] {
            ASSERT_TRUE(scenetest::loadChapterBank({{336, 5}}));
            {
                Stage stage;
                const uint32_t colours[5] = {0xFFE04040u, 0xFFE0A040u, 0xFF60D060u, 0xFF4080E0u,
                                             0xFFA050E0u};
                std::vector<std::unique_ptr<CSPModel>> posts;
                for (int i = 0; i < 5; ++i) {
                    const float x = -600.0f + 300.0f * static_cast<float>(i);
                    const float lo[3] = {x - 30.0f, 0.0f, -30.0f};
                    const float hi[3] = {x + 30.0f, 200.0f, 30.0f};
                    posts.push_back(std::make_unique<CSPModel>());
                    posts.back()->setModel(stage.model(scenetest::box(lo, hi, colours[i])), nullptr,
                                           0);
                }
                CCameraAnm camera;
                ASSERT_TRUE(camera.loadAnimation(336));
                const auto draws = [&] {
                    for (auto& p : posts) {
                        p->draw(0.0f, nullptr, nullptr, 0);
                    }
                };
                // Frames 0, 30 and 60.
                const char* const names[3] = {"dorvanex/scene_dolly_0.png",
                                              "dorvanex/scene_dolly_30.png",
                                              "dorvanex/scene_dolly_60.png"};
                zqtest::Image at30;
                for (int k = 0; k < 3; ++k) {
                    camera.setTime(1000.0f * 30.0f * static_cast<float>(k) / 60.0f);
                    const zqtest::Image picture = stage.frame(camera, draws, 0.0f);
                    EXPECT_TRUE(zqtest::matchesGolden(picture, names[k], 2, 20));
                    if (k == 1) {
                        at30 = picture;
                    }
                }
                // Held on frame 30, whatever the frame time: the same picture again.
                camera.setTime(500.0f);
                camera.hold();
                stage.frame(camera, draws);
                const zqtest::Image held = stage.frame(camera, draws);
                EXPECT_TRUE(zqtest::imagesMatch(held, at30, "scene_dolly_held", 0, 0));
            }
            CResourceManager::deleteInstance();
        },
        1024, 768));
}

// The column's vertices carry one weight, for bone 1 (0 below the joint, 1 above): the upper
// half turns with bone 1 and with the cap drawn in that bone's space, the lower half stays.
TEST(SceneGolden, ASkinnedBendCarriesAnAttachedModel) {
    ScratchFolder scratch;
    constexpr int32_t COLUMN = 351;
    constexpr int32_t BEND = 352;
    constexpr uint32_t LOWER = 0xFFD04030u;
    constexpr uint32_t UPPER = 0xFF3060D0u;
    constexpr uint32_t CAP = 0xFFF0D020u;
    std::string error;
    ASSERT_TRUE(scenetest::writeArchive(
        33,
        {{COLUMN, zq_model_writer::write(scenetest::bendingColumn(LOWER, UPPER))},
         {BEND, zq_anim_writer::write(scenetest::bendClip(31, std::numbers::pi_v<float> / 2.0f))}},
        error))
        << error;
    EXPECT_TRUE(zqtest::GameRun::inFrame(
        [&] {
            ASSERT_TRUE(scenetest::loadChapterBank({{COLUMN, 1}, {BEND, 3}}));
            {
                Stage stage;
                CSPBoneNoBlendAnim column(COLUMN);
                ASSERT_TRUE(column.load(CResourceManager::getInstance()->getAnimation(
                    BEND, CResourceManager::BANK_CHAPTER)));
                // A cap on top of the upper bone, in that bone's space.
                const float lo[3] = {-30.0f, 100.0f, -30.0f};
                const float hi[3] = {30.0f, 130.0f, 30.0f};
                CSPModel cap;
                cap.setModel(stage.model(scenetest::box(lo, hi, CAP)), nullptr, 0);
                cap.attach(&column, 1);
                ASSERT_TRUE(cap.isAttached());
                CBaseCamera camera;
                camera.setPerspectiveFov(FOV, ASPECT, 10.0f, 10000.0f);
                camera.lookAt(ZqVector3(0.0f, 150.0f, 700.0f), ZqVector3(0.0f, 120.0f, 0.0f),
                              ZqVector3(0.0f, 1.0f, 0.0f));
                const auto draws = [&] {
                    column.draw(0.0f);
                    cap.draw(0.0f, nullptr, nullptr, 0);
                };
                // Straight at frame 0; at frame 20 the upper half has turned 60 degrees to the
                // left, and the cap with it.
                const zqtest::Image straight = stage.frame(camera, draws);
                EXPECT_TRUE(zqtest::matchesGolden(straight, "dorvanex/scene_bend_0.png", 2, 20));
                column.update(20.0f * 1000.0f / 60.0f);
                const zqtest::Image bent = stage.frame(camera, draws);
                const auto [capX0, capY0] = centreOf(straight, isYellow);
                const auto [capX1, capY1] = centreOf(bent, isYellow);
                ASSERT_GE(capX0, 0.0f);
                ASSERT_GE(capX1, 0.0f);
                EXPECT_NEAR(capX0, 512.0f, 8.0f);
                EXPECT_LT(capX1, capX0 - 100.0f);
                EXPECT_GT(capY1, capY0 + 20.0f);
                // The lower half stays where it was; the upper half follows the cap.
                const auto [lowX0, lowY0] = centreOf(straight, isRed);
                const auto [lowX1, lowY1] = centreOf(bent, isRed);
                EXPECT_NEAR(lowX1, lowX0, 3.0f);
                EXPECT_NEAR(lowY1, lowY0, 3.0f);
                EXPECT_LT(centreOf(bent, isBlue).first, centreOf(straight, isBlue).first - 50.0f);
            }
            CResourceManager::deleteInstance();
        },
        1024, 768));
}

// The flare sheet as the data set writes it, in bank 0; the sun up and to the right of a few
// posts. The flares run from the sun through the centre of the screen to the lower left.
TEST(SceneGolden, TheLensFlareRunsFromTheSunThroughTheCentre) {
    ScratchFolder scratch;
    std::string error;
    ASSERT_TRUE(
        scenetest::writeArchive(getResourceEntry(CLensFlare::FLARE_TEXTURE).archive, {}, error))
        << error;
    EXPECT_TRUE(zqtest::GameRun::inFrame(
        [] {
            ASSERT_TRUE(scenetest::loadBank({{CLensFlare::FLARE_TEXTURE, KIND_TEXTURE}},
                                            CResourceManager::BANK_RESIDENT));
            {
                Stage stage;
                const float groundLo[3] = {-3000.0f, -10.0f, -3000.0f};
                const float groundHi[3] = {3000.0f, 0.0f, 600.0f};
                CSPModel ground;
                ground.setModel(stage.model(scenetest::box(groundLo, groundHi, 0xFF3C8C3Cu)),
                                nullptr, 0);
                std::vector<std::unique_ptr<CSPModel>> posts;
                for (int i = 0; i < 3; ++i) {
                    const float x = -400.0f + 400.0f * static_cast<float>(i);
                    const float lo[3] = {x - 30.0f, 0.0f, -30.0f};
                    const float hi[3] = {x + 30.0f, 200.0f, 30.0f};
                    posts.push_back(std::make_unique<CSPModel>());
                    posts.back()->setModel(stage.model(scenetest::box(lo, hi, 0xFF4080E0u)),
                                           nullptr, 0);
                }
                CLensFlare flare;
                ASSERT_TRUE(flare.createSprites());
                flare.setLightPos(ZqVector4(1800.0f, 1000.0f, -4000.0f, 1.0f));
                CBaseCamera camera;
                camera.setPerspectiveFov(FOV, ASPECT, 10.0f, 10000.0f);
                camera.lookAt(ZqVector3(0.0f, 150.0f, 800.0f), ZqVector3(0.0f, 100.0f, 0.0f),
                              ZqVector3(0.0f, 1.0f, 0.0f));
                const auto scene = [&] {
                    ground.draw(0.0f, nullptr, nullptr, 0);
                    for (auto& p : posts) {
                        p->draw(0.0f, nullptr, nullptr, 0);
                    }
                    flare.draw(16.0f, nullptr, nullptr, 0);
                };
                // The scene is dark: a pixel bright in every channel is flare light.
                const auto flareLight = [](const zqtest::Image& picture, const bool upperRight) {
                    uint32_t n = 0;
                    for (uint32_t y = 0; y < picture.height; ++y) {
                        for (uint32_t x = 0; x < picture.width; ++x) {
                            const uint32_t p = picture.at(x, y);
                            const bool bright =
                                channel(p, 0) > 100 && channel(p, 8) > 100 && channel(p, 16) > 100;
                            const bool inQuarter =
                                upperRight ? x > 512 && y < 384 : x < 512 && y > 384;
                            n += bright && inQuarter ? 1 : 0;
                        }
                    }
                    return n;
                };
                const zqtest::Image flared = stage.frame(camera, scene);
                EXPECT_TRUE(flare.isOnScreen());
                EXPECT_TRUE(zqtest::matchesGolden(flared, "dorvanex/scene_lens_flare.png", 2, 20));
                EXPECT_GT(flareLight(flared, true), 2000u);
                EXPECT_GT(flareLight(flared, false), 2000u);
                // The sun behind the camera: no flare at all.
                flare.setLightPos(ZqVector4(1800.0f, 1000.0f, 5000.0f, 1.0f));
                const zqtest::Image behind = stage.frame(camera, scene);
                EXPECT_FALSE(flare.isOnScreen());
                EXPECT_EQ(flareLight(behind, true) + flareLight(behind, false), 0u);
            }
            CResourceManager::deleteInstance();
        },
        1024, 768));
}

// A layout layer showing "1P" on a billboard over a post, drawn into its own target inside the
// frame: the caption stands over the post, legible, and the frame's own target is kept.
TEST(SceneGolden, ALayoutBillboardShowsItsLayerInTheScene) {
    EXPECT_TRUE(zqtest::GameRun::inFrame(
        [] {
            Stage stage;
            // The layout task's vertex format, which layers drawn at once use too.
            CDldTask task;
            task.init();
            zqds::Canvas canvas(64, 32, 0xFF303030u);
            zqds::drawTextCentred(canvas, 0, 0, 64, 32, "1P", 3, 0xF0D020);
            const std::vector<uint8_t> png = zqds::canvasPng(canvas);
            ZqGlTexture* const plate = ZqGlTexture::create(u"billboard_plate", png.data(),
                                                           static_cast<uint32_t>(png.size()), 1);
            ASSERT_NE(plate, nullptr);
            const std::vector<uint8_t> image = dldtest::oneCellLayout(64, 32);
            CDldFile* file = CDldFile::create(image.data(), image.size());
            ASSERT_NE(file, nullptr);
            file->addTexture(plate);
            {
                const float lo[3] = {-30.0f, 0.0f, -30.0f};
                const float hi[3] = {30.0f, 200.0f, 30.0f};
                CSPModel post;
                post.setModel(stage.model(scenetest::box(lo, hi, 0xFF4080E0u)), nullptr, 0);
                // A wall behind, so that the billboard's whole face shows.
                const float wallLo[3] = {-2000.0f, -500.0f, -1010.0f};
                const float wallHi[3] = {2000.0f, 2000.0f, -1000.0f};
                CSPModel wall;
                wall.setModel(stage.model(scenetest::box(wallLo, wallHi, 0xFF3C8C3Cu)), nullptr, 0);
                CLayoutBillboard board(true, 160.0f, 80.0f, false, file, 0, 64, 32,
                                       ZqGlTexture::FORMAT_X8R8G8B8, false);
                ASSERT_NE(board.getRenderTarget(), nullptr);
                board.show(false);
                board.setPosition(ZqVector3(0.0f, 260.0f, 0.0f));
                board.update(16.0f);
                CBaseCamera camera;
                camera.setPerspectiveFov(FOV, ASPECT, 10.0f, 10000.0f);
                camera.lookAt(ZqVector3(300.0f, 200.0f, 700.0f), ZqVector3(0.0f, 150.0f, 0.0f),
                              ZqVector3(0.0f, 1.0f, 0.0f));
                const zqtest::Image picture = stage.frame(camera, [&] {
                    wall.draw(0.0f, nullptr, nullptr, 0);
                    post.draw(0.0f, nullptr, nullptr, 0);
                    board.draw();
                });
                EXPECT_TRUE(
                    zqtest::matchesGolden(picture, "dorvanex/scene_layout_billboard.png", 2, 20));
                // The plate's yellow caption sits above the post's blue.
                const auto [textX, textY] = centreOf(
                    picture, [](int r, int g, int b) { return r > 180 && g > 150 && b < 90; });
                const auto [postX, postY] = centreOf(picture, isBlue);
                ASSERT_GE(textX, 0.0f);
                ASSERT_GE(postX, 0.0f);
                EXPECT_NEAR(textX, postX, 40.0f);
                EXPECT_LT(textY, postY - 100.0f);
            }
            dldRelease(file);
            plate->release();
        },
        1024, 768));
}

// The big screen shows the frame before the one being drawn: red fills the first frame, blue
// the second, and the screen drawn in the second shows red.
TEST(SceneGolden, TheScreenShowsTheFrameBefore) {
    EXPECT_TRUE(zqtest::GameRun::inFrame(
        [] {
            ZqGlShader* const lit = createGameEffect(GAME_EFFECT_GOURAUD);
            ASSERT_NE(lit, nullptr);
            {
                Stage stage;
                ZqGlLight::setAmbient(ZqVector4(1.0f, 1.0f, 1.0f, 1.0f));
                zq_model_writer::Model face;
                std::string error;
                ASSERT_TRUE(zq_model_writer::fromObj(
                    "v -100 -100 0\nv 100 -100 0\nv 100 100 0\nv -100 100 0\n"
                    "vt 0 1\nvt 1 1\nvt 1 0\nvt 0 0\nf 1/1 2/2 3/3 4/4\n",
                    "screen.png", face, error))
                    << error;
                // The game's vertex-lit effect, technique "Tex", lit by the ambient alone.
                face.materials[0].shader = 1;
                face.materials[0].technique = 1;
                for (int c = 0; c < 3; ++c) {
                    face.materials[0].ambient[c] = 1.0f;
                }
                CSceneScreen screen;
                screen.setModel(stage.model(face), nullptr, 0);
                const float lo[3] = {-3000.0f, -3000.0f, -1010.0f};
                const float hi[3] = {3000.0f, 3000.0f, -1000.0f};
                CSPModel red;
                red.setModel(stage.model(scenetest::box(lo, hi, 0xFFE03020u)), nullptr, 0);
                CSPModel blue;
                blue.setModel(stage.model(scenetest::box(lo, hi, 0xFF2040E0u)), nullptr, 0);
                CBaseCamera camera;
                camera.setPerspectiveFov(FOV, ASPECT, 10.0f, 10000.0f);
                camera.lookAt(ZqVector3(0.0f, 0.0f, 400.0f), ZqVector3(0.0f, 0.0f, 0.0f),
                              ZqVector3(0.0f, 1.0f, 0.0f));
                stage.frame(camera, [&] { red.draw(0.0f, nullptr, nullptr, 0); });
                const zqtest::Image second = stage.frame(camera, [&] {
                    blue.draw(0.0f, nullptr, nullptr, 0);
                    screen.draw(16.0f, nullptr, nullptr, 0);
                });
                const auto at = [&](const uint32_t x, const uint32_t y) {
                    const uint32_t p = second.at(x, y);
                    return std::array<int, 3>{static_cast<int>(channel(p, 16)),
                                              static_cast<int>(channel(p, 8)),
                                              static_cast<int>(channel(p, 0))};
                };
                const auto [r0, g0, b0] = at(512, 384);
                EXPECT_TRUE(isRed(r0, g0, b0)) << r0 << " " << g0 << " " << b0;
                // Around it, the frame's own picture.
                const auto [r1, g1, b1] = at(20, 20);
                EXPECT_FALSE(isRed(r1, g1, b1)) << r1 << " " << g1 << " " << b1;
            }
            lit->release();
        },
        1024, 768));
}

// The 100 m stage as the data set builds it, from the first frame of its start camera (336):
// the stadium, the four blocks at their lanes, the javelin sector on the infield, the big screen
// and the two crowds; just past 500 ms later the crowds show their second frame.
TEST(SceneGolden, TheSprintStageFromItsStartCamera) {
    ScratchFolder scratch;
    constexpr int32_t START_CAMERA = 336;
    constexpr float BLOCK_X = -5869.0f;
    constexpr float BLOCK_Z[4] = {3925.0f, 3705.0f, 3815.0f, 4035.0f};
    EXPECT_TRUE(zqtest::GameRun::inFrame(
        [&] {
            ZqGlShader* const lit = createGameEffect(GAME_EFFECT_GOURAUD);
            ASSERT_NE(lit, nullptr);
            {
                CScene100M scene(nullptr);
                scene.addRequest(START_CAMERA, KIND_CAMERA_ANIMATION);
                std::set<uint32_t> archives;
                for (const CResourceRequest& r : scene.getRequests()) {
                    if (r.index >= 0) {
                        archives.insert(getResourceEntry(static_cast<uint32_t>(r.index)).archive);
                    }
                }
                for (const uint32_t archive : archives) {
                    std::string error;
                    ASSERT_TRUE(
                        zqds::writeArchive(scratch.root().string(), archive, zqds::Inputs{}, error))
                        << error;
                }
                ASSERT_TRUE(scene.requestResources());
                CResourceManager* const rm = CResourceManager::getInstance();
                ASSERT_TRUE(zqtest::stepLoad("the scene's bank to load", [rm] {
                    return rm->loadStep(CResourceManager::BANK_CHAPTER);
                }));
                EXPECT_TRUE(rm->getFailed(CResourceManager::BANK_CHAPTER).empty());
                ASSERT_TRUE(scene.buildObjects());
                for (uint32_t lane = 0; lane < 4; ++lane) {
                    scene.setObjectTrans(CScene100M::BLOCK_0 + lane, BLOCK_X, 0.0f, BLOCK_Z[lane]);
                }
                CCameraAnm camera;
                ASSERT_TRUE(camera.loadAnimation(START_CAMERA));
                camera.setTime(0.0f);
                camera.hold();
                // The scene's light: ambient white, the light from (1, 1, 0).
                Stage stage;
                ZqGlLight::setAmbient(ZqVector4(1.0f, 1.0f, 1.0f, 1.0f));
                ZqGlLight::getDefaultLight()->setDir(ZqVector3(1.0f, 1.0f, 0.0f));
                const zqtest::Image first = stage.frame(
                    camera, [&] { scene.drawObjects(0.0f); }, 0.0f);
                // The stadium from above its start: the track with its lines whole, the javelin
                // sector on the grass, the stands and their crowds all round.
                EXPECT_TRUE(
                    zqtest::matchesGolden(first, "dorvanex/scene_sprint_stage_0.png", 2, 40));
                // 32 frames of 16 ms: just past the first key's 500 ms, the crowds show their
                // second frame. (Only the first frame inside one test frame draws textured, so
                // the flip is checked on the crowds, not on a second picture.)
                for (int frame = 0; frame < 32; ++frame) {
                    scene.updateObjects(16.0f);
                }
                const auto* const crowd =
                    dynamic_cast<const CScenePeople*>(scene.getObject(CScene100M::CROWD));
                ASSERT_NE(crowd, nullptr);
                EXPECT_EQ(crowd->getCurrentKey(), 1);
                EXPECT_EQ(crowd->getTexture(0),
                          rm->getTexture(195, CResourceManager::BANK_CHAPTER));
                scene.releaseObjects();
            }
            CResourceManager::deleteInstance();
            lit->release();
        },
        1024, 768));
}
