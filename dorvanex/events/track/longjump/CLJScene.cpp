/*
 * Builds the long jump's stadium scene. The constructor queues the models and the crowd and flag
 * textures. buildObjects() then creates the objects in the order of CLJScene::Object, so each
 * object's index equals its enum value. The static helpers give a play's camera path rows for its
 * pair of characters, and each character's take-off footprint offset and foot factor.
 */
#include "dorvanex/events/track/longjump/CLJScene.h"

#include "dorvanex/event/CPlayerBase.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/CSceneObjects.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

namespace lj_rows = manifest_row::longjump;
namespace stadium = manifest_row::field;

constexpr int32_t ROW_STADIUM = static_cast<int32_t>(manifest_row::STADIUM);
constexpr int32_t ROW_FOOTPRINT = lj_rows::FOOTPRINT;
constexpr int32_t ROW_LANDING_MARK = lj_rows::LANDING_MARK;
constexpr int32_t ROW_SCREEN = stadium::SCREEN;
constexpr int32_t ROW_CROWD = stadium::CROWD;
constexpr int32_t ROW_FLAGS = stadium::FLAGS;
constexpr float CROWD_KEY_MS = 1000.0f;
constexpr float FLAG_KEY_MS = 500.0f;
constexpr float FLAG_SPEED = 2.0f;
// The turn both footprints get as they are created.
constexpr float QUARTER_TURN = -ZQ_HALF_PI;
constexpr uint32_t LONG_JUMP_SCENE = 2;

// The replacements of the camera paths for characters 3 and 8, by entry.
struct Replacement {
    uint32_t entry;
    int32_t row;
};
// Only entries 3, 5, 6 and 7 are replaced; the others keep the default path.
constexpr Replacement J_ROWS[] = {{3, lj_rows::CAMERA_PATHS_J[0]},
                                  {5, lj_rows::CAMERA_PATHS_J[1]},
                                  {6, lj_rows::CAMERA_PATHS_J[2]},
                                  {7, lj_rows::CAMERA_PATHS_J[3]}};
constexpr int32_t J_CHARACTERS[] = {3, 8};

// Take-off footprint offsets and foot factors of characters 0 to 9.
constexpr float FOOT_OFFSETS[10][3] = {{2, 1, -3}, {2, 1, -3}, {4, 1, 1}, {-16, 1, -7}, {3, 1, 0},
                                       {3, 1, 0},  {4, 1, 1},  {3, 1, 0}, {-16, 1, -7}, {3, 1, 0}};
constexpr float FOOT_FACTORS[10] = {0.9f, 0.9f, 0.6f, 1.3f, 0.8f, 0.6f, 0.8f, 0.6f, 1.3f, 0.6f};

bool isJCharacter(const int32_t character) {
    for (const int32_t c : J_CHARACTERS) {
        if (c == character) {
            return true;
        }
    }
    return false;
}

} // namespace

CLJScene::CLJScene() : CScene(LONG_JUMP_SCENE) {
    for (const int32_t row :
         {ROW_STADIUM, ROW_FOOTPRINT, ROW_LANDING_MARK, ROW_SCREEN, ROW_CROWD, ROW_FLAGS}) {
        addRequest(row, KIND_MODEL);
    }
    for (const int32_t row : stadium::CROWD_TEXTURES) {
        addRequest(row, KIND_TEXTURE);
    }
    for (const int32_t row : stadium::FLAG_TEXTURES) {
        addRequest(row, KIND_TEXTURE);
    }
}

bool CLJScene::buildObjects() {
    // A second call keeps the objects already built and adds none.
    if (getNrObjects() != 0) {
        return true;
    }
    // An object whose load fails is dropped and ends the build with false.
    const auto add = [this](std::unique_ptr<CSceneOBJ> object, const int32_t row) {
        if (!object->load(row)) {
            return false;
        }
        addObject(std::move(object));
        return true;
    };
    if (!add(std::make_unique<CSceneOBJ>(), ROW_STADIUM)) {
        return false;
    }
    // Two footprints, then two landing marks, fill indices 1 to 4, all hidden until the director
    // places them; only the footprints are turned.
    for (const int32_t row : {ROW_FOOTPRINT, ROW_FOOTPRINT, ROW_LANDING_MARK, ROW_LANDING_MARK}) {
        auto mark = std::make_unique<CSceneOBJ>();
        if (!mark->load(row)) {
            return false;
        }
        mark->setVisible(false);
        if (row == ROW_FOOTPRINT) {
            mark->setRotY(QUARTER_TURN);
        }
        addObject(std::move(mark));
    }
    if (!add(std::make_unique<CSceneScreen>(), ROW_SCREEN)) {
        return false;
    }
    auto crowd = std::make_unique<CScenePeople>();
    // The crowd and the flags cycle through their texture lists, one key every CROWD_KEY_MS or
    // FLAG_KEY_MS.
    if (!crowd->loadLooping(ROW_CROWD, stadium::CROWD_TEXTURES, CROWD_KEY_MS)) {
        return false;
    }
    addObject(std::move(crowd));
    auto flags = std::make_unique<CScenePeople>();
    if (!flags->loadLooping(ROW_FLAGS, stadium::FLAG_TEXTURES, FLAG_KEY_MS)) {
        return false;
    }
    flags->setSpeed(FLAG_SPEED);
    addObject(std::move(flags));
    return true;
}

std::array<int32_t, CLJScene::NR_CAMERA_ENTRIES> CLJScene::cameraRows(const int32_t character1,
                                                                      const int32_t character2) {
    std::array<int32_t, NR_CAMERA_ENTRIES> rows = {};
    std::copy(std::begin(lj_rows::CAMERA_PATHS), std::end(lj_rows::CAMERA_PATHS), rows.begin());
    // Either character being 3 or 8 switches the whole list to the variants. For example, entry 5
    // goes to index 4 and takes CAMERA_PATHS_J[1].
    if (isJCharacter(character1) || isJCharacter(character2)) {
        for (const Replacement& r : J_ROWS) {
            rows[r.entry - 1] = r.row;
        }
    }
    return rows;
}

ZqVector3 CLJScene::footOffset(const int32_t character) {
    // The tables have ten rows, so characterIndex must give 0 to 9.
    const float* const o = FOOT_OFFSETS[CPlayerBase::characterIndex(character)];
    return ZqVector3(o[0], o[1], o[2]);
}

float CLJScene::footFactor(const int32_t character) {
    return FOOT_FACTORS[CPlayerBase::characterIndex(character)];
}
