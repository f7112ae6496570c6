// Cameras: the manager's kinds and its edge cases, the gliding camera's spring (cap, rest,
// stability of stiff gains, gains per camera), path playback modes, the aiming camera's
// offset and its flat-axis guard, and the debug camera's keys.
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CDbgCamera.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "tests/dorvanex/scene/render/SceneFixtures.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GameRun.h"
#include "tests/support/InputTestSupport.h"
#include "zq/gl/ZqGlCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace {

// getTrans fills an out parameter, so this wrapper lets a test read a camera's translation inside
// one expression.
ZqVector3 position(const CBaseCamera& c) {
    ZqVector3 p;
    c.getTrans(p);
    return p;
}

// Aim target whose model position is (x, 0, 3870) with x fixed per instance, and whose speed is
// the value given; the aiming camera tests read both through the CAimTarget overrides.
class FakeAthlete : public CAimTarget {
public:
    FakeAthlete(const float x, const float speed) : m_x(x), m_speed(speed) {}
    ZqVector3 getModelPosition() const override { return ZqVector3(m_x, 0.0f, 3870.0f); }
    float getSpeed() const override { return m_speed; }

private:
    float m_x;
    float m_speed;
};

} // namespace

TEST(CCameraManager, KindsAndIndicesThatDoNotExist) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        CCameraManager manager;
        // No main camera: the frame runs, and unknown indices change nothing.
        manager.update(16.0f);
        // Before any camera exists, these indices name nothing, so the calls must leave the main
        // camera null and the count at zero.
        manager.setCamera(0);
        manager.setSubCamera(3);
        manager.useSubCamera(true);
        manager.deleteCamera(2);
        EXPECT_EQ(manager.getMainCamera(), nullptr);
        // Kinds 0 to 4 are the five classes checked below; kind 5 is past them, so nothing is made
        // or counted.
        EXPECT_EQ(manager.createCamera(5), nullptr);
        EXPECT_EQ(manager.getNrCameras(), 0u);
        // The test then uses indices 0 to 4 in creation order: index 1 is the CProCamera and index
        // 2 the CCameraAnm.
        EXPECT_NE(dynamic_cast<CBaseCamera*>(manager.createCamera(0)), nullptr);
        EXPECT_NE(dynamic_cast<CProCamera*>(manager.createCamera(1)), nullptr);
        EXPECT_NE(dynamic_cast<CCameraAnm*>(manager.createCamera(2)), nullptr);
        EXPECT_NE(dynamic_cast<CAnmAimCamera*>(manager.createCamera(3)), nullptr);
        EXPECT_NE(dynamic_cast<CDbgCamera*>(manager.createCamera(4)), nullptr);
        EXPECT_EQ(manager.getNrCameras(), 5u);
        manager.setCamera(1);
        // Choosing a main camera makes its ZqGlCamera the current one.
        EXPECT_EQ(ZqGlCamera::getCurrent(), manager.getCamera(1)->getCamera());
        manager.setSubCamera(2);
        manager.useSubCamera(true);
        // While the sub camera is in use, its ZqGlCamera is current; turning it off gives the main
        // camera's back.
        EXPECT_EQ(ZqGlCamera::getCurrent(), manager.getCamera(2)->getCamera());
        manager.useSubCamera(false);
        EXPECT_EQ(ZqGlCamera::getCurrent(), manager.getCamera(1)->getCamera());
        // Deleting the main camera leaves none, not a dangling one.
        manager.deleteCamera(1);
        EXPECT_EQ(manager.getMainCamera(), nullptr);
        // An update after the main camera is deleted must not reach the deleted object.
        manager.update(16.0f);
        manager.releaseAll();
        // releaseAll hands the current camera back to the default and clears the sub camera as
        // well as the list.
        EXPECT_EQ(ZqGlCamera::getCurrent(), ZqGlCamera::getDefaultCamera());
        EXPECT_EQ(manager.getNrCameras(), 0u);
        EXPECT_EQ(manager.getSubCamera(), nullptr);
    }));
}

TEST(CProCamera, TheSpringRestsCapsAndKeepsItsOwnGains) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        // At its target: at rest in the first update.
        CProCamera still;
        // The target equals the starting translation, yet the position flag is still raised; the
        // first update finds no distance and clears every flag.
        still.setTargetTransXYZ(0.0f, 0.0f, 0.0f, false);
        EXPECT_EQ(still.getMotion(), CProCamera::MOTION_POSITION);
        still.update(16.0f);
        EXPECT_EQ(still.getMotion(), 0u);
        // 100 ms moves as far as 30 ms.
        CProCamera a;
        CProCamera b;
        a.setTargetTransXYZ(100.0f, 0.0f, 0.0f, false);
        b.setTargetTransXYZ(100.0f, 0.0f, 0.0f, false);
        a.update(100.0f);
        b.update(30.0f);
        EXPECT_GT(position(a).x, 0.0f);
        // The equal positions mean a 100 ms frame is integrated as no more than a 30 ms one.
        EXPECT_FLOAT_EQ(position(a).x, position(b).x);
        // Gains belong to one camera.
        a.setGains(900.0f, 60.0f);
        // b keeps 25 and 10 after a's gains change, and a fresh camera has the defaults, so gains
        // are held per instance.
        EXPECT_EQ(b.getStiffness(), 25.0f);
        EXPECT_EQ(b.getDamping(), 10.0f);
        CProCamera c;
        EXPECT_EQ(c.getStiffness(), CProCamera::DEFAULT_STIFFNESS);
        EXPECT_EQ(c.getDamping(), CProCamera::DEFAULT_DAMPING);
    }));
}

TEST(CProCamera, StiffGainsComeToRestAtLongFrames) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        CProCamera cam;
        // Stiffness 900 with damping 60 at 33 ms frames is the long-frame case the spring must
        // still settle in.
        cam.setGains(900.0f, 60.0f);
        cam.setTargetTransXYZ(500.0f, 0.0f, 0.0f, false);
        float worst = 0.0f;
        int frames = 0;
        // 300 frames of 33 ms allow about ten seconds; the loop ends early once isMoving turns
        // false.
        for (; frames < 300 && cam.isMoving(); ++frames) {
            cam.update(33.0f);
            // 250 is the middle of the 0 to 500 move, so a worst of 260 allows the camera between
            // -10 and 510: more than 10 units past either end fails.
            worst = std::fmax(worst, std::fabs(position(cam).x - 250.0f));
        }
        EXPECT_FALSE(cam.isMoving()) << "still moving after " << frames << " frames";
        // The exact final value means the camera lands on its target when it comes to rest.
        EXPECT_FLOAT_EQ(position(cam).x, 500.0f);
        EXPECT_LE(worst, 260.0f) << "no growth past the target";

        // At 16 ms a frame is one plain step of the spring.
        CProCamera plain;
        plain.setGains(900.0f, 60.0f);
        plain.setTargetTransXYZ(100.0f, 0.0f, 0.0f, false);
        float p = 0.0f;
        float v = 0.0f;
        for (int i = 0; i < 20; ++i) {
            plain.update(16.0f);
            const float t = 0.016f;
            const float e = p - 100.0f;
            v += (-e * 900.0f - v * 60.0f) * t;
            p += v * t;
            EXPECT_NEAR(position(plain).x, p, 1e-2f) << i;
        }
    }));
}

TEST(CProCamera, RotationGlidesToItsTarget) {
    EXPECT_TRUE(zqtest::GameRun::inFrame([] {
        CProCamera cam;
        cam.lookAtTarget(ZqVector3(0.0f, 100.0f, 500.0f), ZqVector3(0.0f, 0.0f, 0.0f),
                         ZqVector3(0.0f, 1.0f, 0.0f), false);
        // Eye and orientation both have a target here, so both motion flags are expected.
        EXPECT_EQ(cam.getMotion(), CProCamera::MOTION_POSITION | CProCamera::MOTION_ROTATION);
        // Up to 600 frames of 16 ms, 9.6 s, for both position and rotation to settle.
        for (int i = 0; i < 600 && cam.isMoving(); ++i) {
            cam.update(16.0f);
        }
        EXPECT_FALSE(cam.isMoving());
        EXPECT_TRUE(cam.getMatrix().epsilonEquals(cam.getTargetMatrix(), 1e-2f));
        // lookAtTarget is the inverse of the look-at view.
        ZqMatrix view;
        view.setLookAtRH(ZqVector3(0.0f, 100.0f, 500.0f), ZqVector3(0.0f, 0.0f, 0.0f),
                         ZqVector3(0.0f, 1.0f, 0.0f));
        // The target matrix times the look-at view gives the identity, so the target is the
        // camera's world matrix.
        EXPECT_TRUE((cam.getTargetMatrix() * view).epsilonEquals(ZqMatrix::UNIT, 1e-4f));
    }));
}

TEST(CAnmAimCamera, AimOffsetIsHalfTheDistanceUpTo160) {
    struct Row {
        int line;
        float a, b;
        bool withB;
        float offset;
    };
    // Each row expects (b - a) / 2 held within plus or minus 160: 0 and 400 give 200, held to 160;
    // 300 and -300 give -300, held to -160; without B the offset is 0. __LINE__ names the failing
    // row.
    const Row rows[] = {
        {__LINE__, 0.0f, 400.0f, true, 160.0f},  {__LINE__, 0.0f, 100.0f, true, 50.0f},
        {__LINE__, 0.0f, -100.0f, true, -50.0f}, {__LINE__, 300.0f, -300.0f, true, -160.0f},
        {__LINE__, 7.0f, 7.0f, true, 0.0f},      {__LINE__, 0.0f, 400.0f, false, 0.0f},
    };
    EXPECT_TRUE(zqtest::GameRun::inFrame([&] {
        for (const Row& row : rows) {
            const FakeAthlete a(row.a, 1.0f);
            const FakeAthlete b(row.b, 1.0f);
            CAnmAimCamera cam;
            cam.setTarget(&a);
            cam.setTargetB(row.withB ? &b : nullptr);
            EXPECT_FLOAT_EQ(cam.getAimOffset().x, row.offset) << "line " << row.line;
        }
    }));
}

namespace {

// Rows 336 and 337 of archive 30: a dolly along x looking down -z, and the same turned a
// quarter round (its viewing axis has no z).
void withPaths(const std::function<void()>& body) {
    ScratchFolder scratch;
    const float from[3] = {-600.0f, 150.0f, 5200.0f};
    const float to[3] = {600.0f, 150.0f, 5200.0f};
    std::string error;
    // Both rows go into archive 30 as 61-key dollies from x = -600 to 600 at y 150, z 5200; row
    // 337 adds a quarter turn.
    ASSERT_TRUE(scenetest::writeArchive(
        30,
        {{336, zq_anim_writer::write(scenetest::dolly(61, from, to))},
         {337,
          zq_anim_writer::write(scenetest::dolly(61, from, to, std::numbers::pi_v<float> / 2.0f))}},
        error))
        << error;
    EXPECT_TRUE(zqtest::GameRun::inFrame([&] {
        ASSERT_TRUE(scenetest::loadChapterBank({{336, 5}, {337, 5}}));
        body();
        // Teardown runs inside the frame, after the body, so the next test starts with no resource
        // manager and no error manager.
        CResourceManager::deleteInstance();
        quitErrorManager();
    }));
}

} // namespace

TEST(CCameraAnm, PlayHoldAndHoldAtStart) {
    withPaths([] {
        CCameraAnm cam;
        EXPECT_TRUE(cam.isEnd()) << "no path: ended, so nobody waits for it";
        // An update without a path must do nothing harmful.
        cam.update(100.0f);
        // Row 999 was not written, so loading it fails and the camera keeps no path.
        EXPECT_FALSE(cam.loadAnimation(999));
        ASSERT_TRUE(cam.loadAnimation(336));
        EXPECT_EQ(cam.getAnimationId(), 336);
        EXPECT_FALSE(cam.isEnd());
        cam.update(500.0f);
        // The expectation places the path's end at 1000 ms: at 500 ms x is -600 + 600 = 0, within
        // one unit.
        EXPECT_NEAR(position(cam).x, -600.0f + 1200.0f * 0.5f, 1.0f);
        cam.hold();
        // Held, the clock stays at 500 for every frame length, zero and 5000 ms included.
        for (const float dt : {0.0f, 16.0f, 100.0f, 5000.0f}) {
            cam.update(dt);
            EXPECT_FLOAT_EQ(cam.getTime(), 500.0f) << dt;
        }
        cam.play();
        cam.setSpeed(0.5f);
        // At speed 0.5 a 200 ms frame advances the clock by 100: 500 becomes 600.
        cam.update(200.0f);
        EXPECT_FLOAT_EQ(cam.getTime(), 600.0f);
        cam.setReverse(true);
        // Reversed at the same speed the clock goes back by 100, to 500.
        cam.update(200.0f);
        EXPECT_FLOAT_EQ(cam.getTime(), 500.0f);
        cam.holdAtStart();
        // holdAtStart puts the clock at 0 and keeps it there whatever the frame length, so the eye
        // sits at the path's start, x = -600.
        cam.update(300.0f);
        EXPECT_FLOAT_EQ(cam.getTime(), 0.0f);
        EXPECT_NEAR(position(cam).x, -600.0f, 1e-2f);
        cam.setReverse(false);
        cam.setSpeed(1.0f);
        cam.rewind();
        EXPECT_EQ(cam.getPlayMode(), CCameraAnm::PLAY_MODE_PLAY);
        // 2000 ms at speed 1 is past the 1000 ms path, so it must end.
        cam.update(2000.0f);
        EXPECT_TRUE(cam.isEnd());
    });
}

TEST(CAnmAimCamera, FollowsTheRunnerAndSurvivesAFlatAxis) {
    withPaths([] {
        const FakeAthlete runner(-200.0f, 9.0f);
        CAnmAimCamera cam;
        ASSERT_TRUE(cam.loadAnimation(336));
        cam.setTarget(&runner);
        cam.setSpeedDivisor(3.0f);
        cam.update(16.0f);
        // The follow speed is the runner's speed over the divisor: 9 / 3 = 3.
        EXPECT_FLOAT_EQ(cam.getFollowSpeed(), 3.0f);
        // The aim is the runner raised by the height offset; the camera keeps the path's z
        // and looks straight at it along the path's axis.
        EXPECT_FLOAT_EQ(cam.getAimPoint().y, 100.0f);
        const ZqVector3 eye = position(cam);
        EXPECT_NEAR(eye.z, 5200.0f, 1e-2f);
        // The eye slides along the path to the runner's x of -200 and keeps the path's z.
        EXPECT_NEAR(eye.x, -200.0f, 1e-2f);
        // A path turned a quarter: its axis has no z, the camera keeps the path's view.
        CAnmAimCamera flat;
        ASSERT_TRUE(flat.loadAnimation(337));
        flat.setTarget(&runner);
        for (int i = 0; i < 10; ++i) {
            flat.update(16.0f);
            // A viewing axis with no z must not put NaN or a value of 1e9 or more in the matrix in
            // any frame.
            EXPECT_TRUE(flat.getMatrix().isFinite(1e9f));
        }
        EXPECT_TRUE(flat.getCamera()->getWorldViewMatrix().isFinite(1e9f));
    });
}

TEST(CDbgCamera, WMovesForwardBySpeedTimesTime) {
    CDbgCamera* cam = nullptr;
    float lastZ = 0.0f;
    int moved = 0;
    int still = 0;
    constexpr float DT = 16.0f;
    // Expected move per frame is SPEED x DT = 2 x 16 = 32 units.
    constexpr float SPEED = 2.0f;
    // One frame's move along z (forward is -back: the default back axis is -z).
    const auto step = [&] {
        CCameraManager::getInstance()->update(DT);
        const float move = cam->getPosition().z - lastZ;
        lastZ = cam->getPosition().z;
        return move;
    };
    zqtest::GameRun::Options options;
    options.gameRoot = false;
    zqtest::GameRun run(options);
    run.then("make",
             [&] {
                 cam = static_cast<CDbgCamera*>(
                     CCameraManager::getInstance()->createCamera(CCameraManager::KIND_DEBUG));
                 CCameraManager::getInstance()->setCamera(0);
                 lastZ = cam->getPosition().z;
                 return true;
             })
        .key("W down", SDL_SCANCODE_W, true)
        .then("hold W",
              [&] {
                  const float y = cam->getPosition().y;
                  const float move = step();
                  // Once the key is seen, every frame moves by speed x dt and no higher.
                  if (move != 0.0f || moved > 0) {
                      EXPECT_NEAR(move, SPEED * DT, 1e-3f) << "frame " << moved;
                      ++moved;
                  }
                  // Moving forward never changes the height.
                  EXPECT_FLOAT_EQ(cam->getPosition().y, y);
                  return moved == 5;
              })
        .key("W up", SDL_SCANCODE_W, false)
        .then("released", [&] {
            // The counter grows only on frames without a move and drops to 0 on any move, so three
            // still frames in a row are needed.
            still = step() == 0.0f ? still + 1 : 0;
            return still == 3;
        });
    // An empty string from run means every step finished.
    EXPECT_EQ(run.run(), "");
    CCameraManager::deleteInstance();
}

// The data set's camera paths: each event's rows load into the chapter bank without a failure
// and play in a path camera to their end with finite matrices.
TEST(CCameraAnm, EveryDataSetPathLoadsAndPlaysToItsEnd) {
    ScratchFolder scratch;
    std::map<uint32_t, std::vector<std::pair<int32_t, uint32_t>>> byArchive;
    size_t count = 0;
    // Each listed archive is written, then all its rows are read from the manifest.
    for (const uint32_t archive : {30u, 65u, 66u, 67u, 68u, 69u, 70u, 71u, 72u, 73u}) {
        std::string error;
        ASSERT_TRUE(scenetest::writeArchive(archive, {}, error)) << error;
        const uint32_t first = getArchiveFirstRow(archive);
        for (uint32_t row = first; row < first + getArchiveRowCount(archive); ++row) {
            // Only rows whose name has the camera animation kind are kept, grouped by archive.
            if (getResourceKindOfName(getResourceEntry(row).name) == KIND_CAMERA_ANIMATION) {
                byArchive[archive].emplace_back(static_cast<int32_t>(row), KIND_CAMERA_ANIMATION);
                ++count;
            }
        }
    }
    // The ten archives hold 114 camera paths between them.
    ASSERT_EQ(count, 114u);
    EXPECT_TRUE(zqtest::GameRun::inFrame([&] {
        initErrorManager();
        // The error state is cleared here so hasOperatorError reports only what these loads raise.
        clearOperatorError();
        // One event's paths at a time, as the events load them.
        for (const auto& [archive, rows] : byArchive) {
            ASSERT_TRUE(scenetest::loadChapterBank(rows)) << archive;
            EXPECT_EQ(hasOperatorError(), 0) << archive;
            for (const auto& [row, kind] : rows) {
                CCameraAnm cam;
                ASSERT_TRUE(cam.loadAnimation(row)) << row;
                // With loop mode 0 the path is expected to stop at its end rather than wrap.
                cam.setLoopMode(0);
                // 1800 frames of 1/60 s bound each path to 30 s; the loop stops early at its end.
                for (int frames = 0; frames < 1800 && !cam.isEnd(); ++frames) {
                    cam.update(1000.0f / 60.0f);
                    ASSERT_TRUE(cam.getMatrix().isFinite(1e7f)) << row;
                    ASSERT_TRUE(cam.getCamera()->getWorldViewMatrix().isFinite(1e7f)) << row;
                }
                EXPECT_TRUE(cam.isEnd()) << row;
            }
            // Releasing the chapter bank after each archive means every archive's paths load on
            // their own.
            CResourceManager::getInstance()->releaseBank(CResourceManager::BANK_CHAPTER);
        }
        CResourceManager::deleteInstance();
        quitErrorManager();
    }));
}
