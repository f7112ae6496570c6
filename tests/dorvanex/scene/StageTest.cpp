// The stage: the scene's light and lists, the crowd's flip list, texture slots, the lens
// flare's placement table, key items and the layout billboard's spring mover.
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/scene/CKeyItem.h"
#include "dorvanex/scene/CLayoutBillboard.h"
#include "dorvanex/scene/CLensFlare.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CScene.h"
#include "dorvanex/scene/CSceneObjects.h"
#include "tests/support/GameRun.h"
#include "tests/support/HangGuard.h"
#include "tools/model/ZqModelWriter.h"
#include "zq/zq.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the order of its update and draw calls in a shared log.
class LogObject : public CSPModel {
public:
    LogObject(std::string* log, const char tag) : m_log(log), m_tag(tag) {}
    void update(float) override { *m_log += static_cast<char>(m_tag - 'a' + 'A'); }
    void draw(float, const ZqMatrix*, ZqGlTextureAnimationPlayer* const*, uint32_t) override {
        *m_log += m_tag;
    }

private:
    std::string* m_log;
    char m_tag;
};

class TestScene : public CScene {
public:
    TestScene() : CScene(7) {}
    bool buildObjects() override { return true; }
};

// A one-triangle model with one texture slot.
ZqGlModel* triangle() {
    zq_model_writer::Model m;
    std::string error;
    EXPECT_TRUE(
        zq_model_writer::fromObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "t.png", m, error));
    const std::vector<uint8_t> bytes = zq_model_writer::write(m);
    return ZqGlModel::create(0, u"triangle", bytes.data(), static_cast<unsigned>(bytes.size()));
}

ZqGlTexture* const KEY_TEXTURES[3] = {reinterpret_cast<ZqGlTexture*>(0x10),
                                      reinterpret_cast<ZqGlTexture*>(0x20),
                                      reinterpret_cast<ZqGlTexture*>(0x30)};

} // namespace

TEST(Stage, SceneSetsTheLightAndRunsItsObjectsInListOrder) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        TestScene scene;
        const ZqVector4& ambient = ZqGlLight::getAmbient();
        EXPECT_EQ(ambient.x + ambient.y + ambient.z + ambient.w, 4.0f);
        const ZqGlLight* const light = ZqGlLight::getDefaultLight();
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getColor().x, 0.5f);
        EXPECT_EQ(light->getColor().w, 1.0f);
        EXPECT_GT(light->getDir().x, 0.0f);
        EXPECT_GT(light->getDir().y, 0.0f);
        EXPECT_EQ(light->getDir().z, 0.0f);

        std::string log;
        for (const char tag : {'a', 'b', 'c'}) {
            scene.addObject(std::make_unique<LogObject>(&log, tag));
        }
        scene.updateObjects(16.0f);
        scene.drawObjects(16.0f);
        EXPECT_EQ(log, "ABCabc");
        // Indices outside the list change nothing.
        scene.setObjectDrawEnable(3, false);
        scene.setObjectTrans(99, 1.0f, 2.0f, 3.0f);
        scene.setObjectTrans(1, 1.0f, 2.0f, 3.0f);
        EXPECT_EQ(scene.getObject(1)->getTrans().y, 2.0f);
        scene.releaseObjects();
        EXPECT_EQ(scene.getNrObjects(), 0u);

        // The request list goes to bank 1: with no archive in reach it completes with the
        // row noted as failed there.
        scene.addRequest(167, KIND_MODEL);
        EXPECT_TRUE(scene.requestResources());
        CResourceManager* const rm = CResourceManager::getInstance();
        EXPECT_TRUE(zqtest::stepLoad("bank 1 to load", [rm] { return rm->loadStep(1); }));
        EXPECT_EQ(rm->getFailed(1), std::vector<int32_t>{167});
        CResourceManager::deleteInstance();
    }));
}

TEST(Stage, CrowdFlipsItsKeysAndSlotsOutsideTheListAreIgnored) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        ZqGlModel* const model = triangle();
        ASSERT_NE(model, nullptr);
        for (const bool loop : {false, true}) {
            CScenePeople crowd;
            crowd.setModel(model, nullptr, 0);
            for (ZqGlTexture* const t : KEY_TEXTURES) {
                crowd.addKey(t, 500.0f);
            }
            crowd.play(loop);
            for (int i = 0; i < 3; ++i) {
                crowd.update(501.0f);
            }
            if (loop) {
                EXPECT_EQ(crowd.getCurrentKey(), 0);
                EXPECT_EQ(crowd.getTexture(0), KEY_TEXTURES[0]);
            } else {
                EXPECT_EQ(crowd.getCurrentKey(), 2);
                EXPECT_FALSE(crowd.isPlaying());
                EXPECT_EQ(crowd.getTexture(0), KEY_TEXTURES[2]);
            }
            // The model has one slot: slot 1 and slot -1 change nothing.
            crowd.setTexture(1, KEY_TEXTURES[1]);
            crowd.setTexture(-1, KEY_TEXTURES[1]);
            EXPECT_EQ(crowd.getCurrentSlot(), 0);
        }
        // A screen on a model without textures ignores its slot 0.
        CSceneScreen screen;
        screen.preDraw();
        EXPECT_EQ(screen.getCurrentSlot(), -1);
        model->release();
    }));
}

TEST(Stage, LensFlarePlacementTable) {
    const ZqVector4 view(0.0f, 0.0f, 1024.0f, 768.0f);
    CLensFlare::Placement p[CLensFlare::NR_FLARES];
    // Light at (832, 144): R = 640, d = 400.
    ASSERT_TRUE(CLensFlare::place(ZqVector3(832.0f, 144.0f, 0.5f), view, p));
    EXPECT_FLOAT_EQ(p[2].x, 512.0f);
    EXPECT_FLOAT_EQ(p[2].y, 384.0f);
    EXPECT_FLOAT_EQ(p[2].scale, 0.625f);
    EXPECT_FLOAT_EQ(p[0].scale, 1.0f);
    EXPECT_FLOAT_EQ(p[1].scale, 1.0f);
    EXPECT_FLOAT_EQ(p[0].x, 832.0f);
    for (const auto& f : p) {
        EXPECT_EQ(f.alpha, 159);
    }
    // Light at the centre: every flare there, scale 0, alpha 0.
    ASSERT_TRUE(CLensFlare::place(ZqVector3(512.0f, 384.0f, 0.5f), view, p));
    for (const auto& f : p) {
        EXPECT_EQ(f.scale, 0.0f);
        EXPECT_EQ(f.alpha, 0);
        EXPECT_FLOAT_EQ(f.x, 512.0f);
    }
    // A split screen whose rectangle is not set yet, or a point that is not finite: nothing.
    EXPECT_FALSE(CLensFlare::place(ZqVector3(1.0f, 1.0f, 0.5f), ZqVector4(0, 0, 0, 0), p));
    EXPECT_FALSE(CLensFlare::place(ZqVector3(NAN, 1.0f, 0.5f), view, p));
}

TEST(Stage, LensFlareNeedsItsSheet) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        CLensFlare flare;
        EXPECT_FALSE(flare.createSprites());
        EXPECT_EQ(flare.getSprite(0), nullptr);
        flare.setBattleMode(true);
        flare.draw(16.0f, nullptr, nullptr, 0);
        CResourceManager::deleteInstance();
    }));
}

TEST(Stage, KeyItemAnimFailsWithoutItsModelOrAnimation) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        CKeyItemAnim item(1201);
        EXPECT_FALSE(item.load(1202));
        EXPECT_FALSE(item.hasPlayer());
        EXPECT_EQ(item.ChangeAnm(1202), 0);
        item.update(16.0f);
        item.setTime(100.0f);
        EXPECT_EQ(item.getTime(), 0.0f);
        CResourceManager::deleteInstance();
    }));
}

TEST(Stage, BillboardMoverCoastsInsideOneUnitUntilItArrives) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        CLayoutBillboard b(true, 60.0f, 80.0f, true, nullptr, 0, 16, 16,
                           ZqGlTexture::FORMAT_X8R8G8B8, false);
        const ZqVector3 target(100.0f, 20.0f, 0.0f);
        b.setTarget(target);
        bool coasted = false;
        for (int i = 0; i < 2000 && b.getMover()->active; ++i) {
            const ZqVector3 before = b.getMover()->velocity;
            const float distance = (target - b.getPosition()).length();
            b.update(16.0f);
            if (distance < CLayoutBillboard::NEAR_DISTANCE && b.getMover()->active) {
                // No spring inside one unit: the velocity is kept as it was.
                EXPECT_EQ(b.getMover()->velocity.x, before.x);
                coasted = true;
            }
        }
        EXPECT_FALSE(b.getMover()->active);
        EXPECT_EQ(b.getPosition().x, target.x);
        EXPECT_EQ(b.getPosition().y, target.y);
        EXPECT_TRUE(coasted);

        // Without a mover the sprite goes there at once.
        CLayoutBillboard still(false, 60.0f, 80.0f, false, nullptr, 0, 16, 16,
                               ZqGlTexture::FORMAT_X8R8G8B8, false);
        still.setTarget(target);
        EXPECT_EQ(still.getPosition().x, target.x);

        // A target that could not be made: nothing is drawn, the current target stays.
        CLayoutBillboard none(true, 60.0f, 80.0f, false, nullptr, 0, 0, 0,
                              ZqGlTexture::FORMAT_X8R8G8B8, false);
        EXPECT_EQ(none.getRenderTarget(), nullptr);
        ZqGlTexture* const current = getRenderTarget();
        none.draw();
        EXPECT_EQ(getRenderTarget(), current);
    }));
}
