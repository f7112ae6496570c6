// The sprint races' stadium objects and effects.
#include "dorvanex/events/track/common/TrackStadium.h"

#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CSceneObjects.h"
#include "dorvanex/scene/ManifestRows.h"

#include <memory>

namespace track_stadium {

namespace {

namespace art = manifest_row::art::stadium;
// The resource requests take signed rows.
constexpr int32_t asRow(const uint32_t row) {
    return static_cast<int32_t>(row);
}
constexpr int32_t STADIUM_ROW = asRow(manifest_row::STADIUM);
constexpr int32_t BLOCK_ROW = asRow(art::BLOCKS);
constexpr uint32_t NR_BLOCKS = 4;
constexpr int32_t SCREEN_ROW = asRow(art::BIG_SCREEN);
constexpr int32_t CROWD_ROW = asRow(art::CROWD);
// The crowd's two key textures and the flags' four are the rows right after their models.
constexpr int32_t CROWD_KEYS[] = {CROWD_ROW + 1, CROWD_ROW + 2};
constexpr int32_t FLAGS_ROW = asRow(art::FLAGS);
constexpr int32_t FLAG_KEYS[] = {FLAGS_ROW + 1, FLAGS_ROW + 2, FLAGS_ROW + 3, FLAGS_ROW + 4};
constexpr float FLAG_KEY_MS = 500.0f;
constexpr float FLAGS_SPEED = 2.0f;

constexpr float SEE_THROUGH_RAISE = 50.0f;
// A layout's textures follow it in its archive; a few at the most.
constexpr uint32_t MAX_LAYOUT_TEXTURES = 32;
// The effects' sides: player 1's (seen in both halves of a split screen) and player 2's.
constexpr uint32_t SIDE_PLAYER_1 = 0;
constexpr uint32_t SIDE_PLAYER_2 = 1;

constexpr uint32_t NR_FIREWORKS = 5;
constexpr uint32_t NR_FIRE_KINDS = 3;
constexpr float FIREWORK_X = 4500.0f;
constexpr float FIREWORK_Z = 2495.0f;
constexpr float FIREWORK_Y_SINGLE = 600.0f;
constexpr float FIREWORK_Y_BATTLE = 500.0f;
constexpr float FIREWORK_STEP_SINGLE = 350.0f;
constexpr float FIREWORK_STEP_BATTLE = 300.0f;
constexpr float FIREWORK_DELAY_MS = 500.0f;

} // namespace

// For each layout row, requests the layout and then the texture rows that follow it in its
// archive. It stops at the archive's end, the first non-texture row, or 32 rows. For example,
// layout 500 followed by textures 501 and 502, with the archive ending there, yields 500, 501 and
// 502.
void requestChapterLayouts(const uint32_t* const rows, const size_t count) {
    std::vector<CResourceRequest> list;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t row = rows[i];
        const uint32_t archive = getResourceEntry(row).archive;
        // Rows in the common layout archive are not requested here.
        if (archive == manifest_archive::COMMON_LAYOUTS) {
            continue;
        }
        list.push_back({static_cast<int32_t>(row), KIND_LAYOUT});
        const uint32_t end = getArchiveFirstRow(archive) + getArchiveRowCount(archive);
        for (uint32_t r = row + 1; r < end && r <= row + MAX_LAYOUT_TEXTURES; ++r) {
            if (getResourceKindOfName(getResourceEntry(r).name) != KIND_TEXTURE) {
                break;
            }
            list.push_back({static_cast<int32_t>(r), KIND_TEXTURE});
        }
    }
    // requestList gets only a pointer, so this {0, KIND_NONE} row ends the list; with count 0 it
    // is the only row.
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
}

void requestStadium(CScene& scene) {
    // These rows must match the ones buildStadium loads, or its loads will not find their
    // resources.
    for (const int32_t row : {STADIUM_ROW, BLOCK_ROW, SCREEN_ROW, CROWD_ROW, FLAGS_ROW}) {
        scene.addRequest(row, KIND_MODEL);
    }
    for (const int32_t row : CROWD_KEYS) {
        scene.addRequest(row, KIND_TEXTURE);
    }
    for (const int32_t row : FLAG_KEYS) {
        scene.addRequest(row, KIND_TEXTURE);
    }
}

// Objects enter the scene in a fixed order: the stadium, four blocks, then the screen and the
// crowd in the order crowdBeforeScreen picks, then the flags. A failure returns false, and objects
// already added stay in the scene.
bool buildStadium(CScene& scene, const bool crowdBeforeScreen, const float crowdKeyMs) {
    auto stadium = std::make_unique<CSceneOBJ>();
    if (!stadium->load(STADIUM_ROW)) {
        return false;
    }
    scene.addObject(std::move(stadium));
    for (uint32_t i = 0; i < NR_BLOCKS; ++i) {
        auto block = std::make_unique<CSceneOBJ>();
        if (!block->load(BLOCK_ROW)) {
            return false;
        }
        scene.addObject(std::move(block));
    }
    auto screen = std::make_unique<CSceneScreen>();
    auto crowd = std::make_unique<CScenePeople>();
    auto flags = std::make_unique<CScenePeople>();
    // All three are loaded before any is added, so a failure here adds none of them.
    if (!screen->load(SCREEN_ROW) || !crowd->loadLooping(CROWD_ROW, CROWD_KEYS, crowdKeyMs) ||
        !flags->loadLooping(FLAGS_ROW, FLAG_KEYS, FLAG_KEY_MS)) {
        return false;
    }
    flags->setSpeed(FLAGS_SPEED);
    if (crowdBeforeScreen) {
        scene.addObject(std::move(crowd));
        scene.addObject(std::move(screen));
    } else {
        scene.addObject(std::move(screen));
        scene.addObject(std::move(crowd));
    }
    scene.addObject(std::move(flags));
    return true;
}

// Visibility is tested against the main camera alone, even in battle, where each visible point
// plays on both sides. The return counts points, not effects.
uint32_t playFlashes(const bool battle) {
    const CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
    CEffectManager* const effects = CEffectManager::getInstance();
    uint32_t played = 0;
    for (const FlashPoint& f : FLASH_POINTS) {
        const ZqVector3 p(f.x, f.y, f.z);
        if (!isInView(camera, p)) {
            continue;
        }
        effects->play(0, f.effect, p, false);
        if (battle) {
            effects->play(1, f.effect, p, false);
        }
        ++played;
    }
    return played;
}

// Runs per frame: alpha goes back to 1 whenever the effect is off, the camera is missing, or the
// line misses the outer runner.
void updateSeeThrough(CPlayerBase* const outer, const CPlayerBase* const player1, const bool active,
                      const float alpha, const bool aimOnly) {
    if (outer == nullptr || player1 == nullptr || outer->getModel() == nullptr) {
        return;
    }
    float a = 1.0f;
    const CBaseCamera* const camera = CCameraManager::getInstance()->getMainCamera();
    // With aimOnly, the fade applies only while the main camera is an aiming camera.
    const bool aiming = !aimOnly || dynamic_cast<const CAnmAimCamera*>(camera) != nullptr;
    if (active && camera != nullptr && aiming) {
        ZqVector3 eye;
        camera->getTrans(eye);
        ZqVector3 target = player1->getModelPosition();
        // Aims 50 cm above player 1's model position.
        target.y += SEE_THROUGH_RAISE;
        const ZqDgLine line(eye.x, eye.y, eye.z, target.x - eye.x, target.y - eye.y,
                            target.z - eye.z);
        if (line.intersect(outer->getModel()->getWorldBoundingBox())) {
            a = alpha;
        }
    }
    outer->setAlpha(a);
}

void startFireworks(const bool battle, const bool player2Won, const bool splitScreen) {
    // Player 2's side is used only for a battle won by player 2 on a split screen; every other
    // case uses side 0.
    const uint32_t side = battle && player2Won && splitScreen ? SIDE_PLAYER_2 : SIDE_PLAYER_1;
    CCommonEffectFire* const fire = CCommonEffectFire::getInstance();
    const float step = battle ? FIREWORK_STEP_BATTLE : FIREWORK_STEP_SINGLE;
    for (uint32_t i = 0; i < NR_FIREWORKS; ++i) {
        CCommonEffectFire::Burst burst;
        // Single mode gives height 600 and depths 2495, 2845, 3195, 3545, 3895, started at 0, 500,
        // 1000, 1500, 2000 ms. Battle uses height 500 and 300 cm steps, reaching 3695.
        burst.position = ZqVector3(FIREWORK_X, battle ? FIREWORK_Y_BATTLE : FIREWORK_Y_SINGLE,
                                   FIREWORK_Z + step * static_cast<float>(i));
        burst.startTime = FIREWORK_DELAY_MS * static_cast<float>(i);
        // One draw per burst, giving a kind from 0 to 2.
        burst.kind = getGameRandom() % NR_FIRE_KINDS;
        burst.side = side;
        fire->addBurst(burst);
    }
    // Starts only after all five bursts are queued.
    fire->startFire();
}

} // namespace track_stadium
