// The pole vault's cameras: the animations they play and the end shot.
#include "dorvanex/events/track/polevault/CVaultCamera.h"

#include "dorvanex/events/track/polevault/CVaultDirector.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <vector>

namespace {

namespace vault_rows = manifest_row::polevault;

// Passed as the field of view to setPerspectiveFov; the value is close to a third of pi.
constexpr float FOV = 1.0471667f;
// The 4:3 shape of the full 1024 by 768 screen, used by every camera when there is no battle.
constexpr float ASPECT_FULL = 1.3333334f;
// Each battle half is 512 wide and 768 tall, matching the viewports the director sets in create.
constexpr float ASPECT_HALF = 512.0f / 768.0f;
constexpr float NEAR_PLANE = 10.0f;
constexpr float FAR_PLANE = 100000.0f;
// The end camera stands in the stands and looks at the vaulter's chest.
const ZqVector3 END_CAMERA{1964.5f, 147.0f, -55.4f};
constexpr float LOOK_RAISE = 100.0f;

// A negative index means the camera was never created, because the members start at -1. The
// dynamic_cast gives null when the camera at that index is not a CCameraAnm, so every caller
// checks for null.
CCameraAnm* animationCamera(const int32_t index) {
    if (index < 0) {
        return nullptr;
    }
    return dynamic_cast<CCameraAnm*>(
        CCameraManager::getInstance()->getCamera(static_cast<uint32_t>(index)));
}

// A vaulter's character as an index of the per-character camera rows.
uint32_t characterOf(const CVaultPlayer& vaulter) {
    return CPlayerBase::characterIndex(vaulter.getCharacter());
}

} // namespace

CVaultCamera::CVaultCamera(CVaultDirector& director) : m_director(director) {}

// Maps a side to its slot in the camera arrays. Without split screen every side shares slot 0, so
// side 1's calls drive the only camera.
uint32_t CVaultCamera::half(const uint32_t side) const {
    ZQ_ASSERT(side < vault::NR_SIDES, "side out of range");
    return m_director.isSplitScreen() ? side : 0;
}

void CVaultCamera::requestResources() const {
    // Mode 1 picks the battle rows of CHARACTER_CAMERAS and mode 0 the single-player rows;
    // setAnimation must pick the same way.
    const uint32_t mode = m_director.isBattle() ? 1 : 0;
    std::vector<CResourceRequest> list;
    for (const int32_t row :
         m_director.isBattle() ? vault_rows::CAMERAS_BATTLE : vault_rows::CAMERAS_SINGLE) {
        list.push_back({row, KIND_CAMERA_ANIMATION});
    }
    for (uint32_t i = 0; i < m_director.getNrVaulters(); ++i) {
        const uint32_t c = characterOf(*m_director.getVaulter(i));
        // A second vaulter with the same character as the first needs the same rows, so they are
        // not asked for twice.
        if (i == 1 && c == characterOf(*m_director.getVaulter(0))) {
            continue;
        }
        for (const auto& set : vault_rows::CHARACTER_CAMERAS[mode]) {
            list.push_back({set[c], KIND_CAMERA_ANIMATION});
        }
    }
    // requestList gets only a pointer and no count, so this KIND_NONE entry marks the end of the
    // list.
    list.push_back({-1, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
}

void CVaultCamera::create() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    const bool battle = m_director.isBattle();
    const uint32_t sides = battle ? vault::NR_SIDES : 1;
    // Battle makes two halves and single play one; each half gets one animation camera and one end
    // camera.
    for (uint32_t s = 0; s < sides; ++s) {
        const float aspect = battle ? ASPECT_HALF : ASPECT_FULL;
        if (CBaseCamera* const c = cameras->createCamera(CCameraManager::KIND_ANIMATION)) {
            c->setPerspectiveFov(FOV, aspect, NEAR_PLANE, FAR_PLANE);
            // The manager appends, so the new camera's index is the count minus one. If creation
            // fails the slot stays -1 and later calls skip it.
            m_animCamera[s] = static_cast<int32_t>(cameras->getNrCameras()) - 1;
        }
        if (CBaseCamera* const c = cameras->createCamera(CCameraManager::KIND_BASE)) {
            c->setPerspectiveFov(FOV, aspect, NEAR_PLANE, FAR_PLANE);
            m_endCamera[s] = static_cast<int32_t>(cameras->getNrCameras()) - 1;
        }
    }
    // Half 0's animation camera becomes the main view; in battle half 1's becomes the sub view.
    m_director.setCamera(m_animCamera[0]);
    if (battle && m_animCamera[1] >= 0) {
        cameras->setSubCamera(static_cast<uint32_t>(m_animCamera[1]));
    }
}

void CVaultCamera::setAnimation(const int32_t index, const bool restart, const uint32_t side,
                                const bool loop) {
    const uint32_t s = half(side);
    const bool battle = m_director.isBattle();
    const CVaultPlayer* const v = m_director.getVaulter(s);
    int32_t row = -1;
    // The three indices from CAMERA_FIRST_CHARACTER pick a swing view by the half's vaulter's
    // character. Indices 1 to CAMERA_DEFAULT pick a fixed row by index minus one, so index 1 is
    // the table's first row. Any other index leaves row at -1.
    if (index >= vault::CAMERA_FIRST_CHARACTER && index < vault::CAMERA_FIRST_CHARACTER + 3 &&
        v != nullptr) {
        row = vault_rows::CHARACTER_CAMERAS[battle ? 1 : 0][index - vault::CAMERA_FIRST_CHARACTER]
                                           [characterOf(*v)];
    } else if (index >= 1 && index <= vault::CAMERA_DEFAULT) {
        // On the split screen each half plays its own copy of the mode's view on its own
        // vaulter, who stands where the other half's vaulter stands.
        row = (battle ? vault_rows::CAMERAS_BATTLE : vault_rows::CAMERAS_SINGLE)[index - 1];
    }
    CCameraAnm* const camera = animationCamera(m_animCamera[s]);
    if (camera == nullptr || row < 0) {
        return;
    }
    // The clip is reloaded and rewound only on restart or for a different row. Asking again for
    // the row already playing keeps its position and only updates the loop mode and play.
    if (restart || camera->getAnimationId() != row) {
        camera->loadAnimation(row);
        camera->rewind();
    }
    camera->setLoopMode(loop ? 1 : 0);
    camera->play();
}

void CVaultCamera::setRate(const uint32_t side, const float rate) {
    if (CCameraAnm* const c = animationCamera(m_animCamera[half(side)])) {
        c->setSpeed(rate);
    }
}

// hold keeps the current frame, and play carries on from it.
void CVaultCamera::pause(const uint32_t side, const bool paused) {
    if (CCameraAnm* const c = animationCamera(m_animCamera[half(side)])) {
        if (paused) {
            c->hold();
        } else {
            c->play();
        }
    }
}

void CVaultCamera::showEnd() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    // Each end camera looks from the fixed stand position at its vaulter's model, raised by
    // LOOK_RAISE, with +Y as up.
    for (uint32_t s = 0; s < m_director.getNrVaulters(); ++s) {
        CBaseCamera* const c = m_endCamera[s] >= 0
                                   ? cameras->getCamera(static_cast<uint32_t>(m_endCamera[s]))
                                   : nullptr;
        if (c == nullptr) {
            continue;
        }
        ZqVector3 at = m_director.getVaulter(s)->getModelPosition();
        at.y += LOOK_RAISE;
        c->lookAt(END_CAMERA, at, ZqVector3(0.0f, 1.0f, 0.0f));
    }
    // Switching the main view, and in battle the sub view, to the end cameras replaces the
    // animated ones set in create.
    m_director.setCamera(m_endCamera[0]);
    if (m_director.isBattle() && m_endCamera[1] >= 0) {
        cameras->setSubCamera(static_cast<uint32_t>(m_endCamera[1]));
    }
}
