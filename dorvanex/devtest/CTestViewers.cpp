/*
 * Implements the three viewer chapters over one shared base. load asks for the stadium scene's
 * resources when the subclass wants them, then for any further chapter-bank resources. start
 * builds the scene objects, then the subclass's own objects, then a camera. release undoes each of
 * these steps only if its flag or pointer shows it happened. Each frame, renderView advances the
 * cameras, goes back to the main camera and draws whatever drawObjects submits through the render
 * queue; the subclasses differ only in what they request, build, update, draw and name.
 */
#include "dorvanex/devtest/CTestViewers.h"

#include "dorvanex/events/track/100m/CScene100M.h"
#include "dorvanex/events/track/100m/Sprint100mConstants.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraAnm.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CCharacter.h"
#include "dorvanex/scene/CDbgCamera.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "zq/zq.h"

namespace {

constexpr int32_t TEXT_X = 50;
constexpr int32_t TEXT_Y = 40;
constexpr int32_t HELP_Y = 70;
// The debug camera's start: above the 100 m start line, looking down the straight.
const ZqVector3 SCENE_EYE(-6200.0f, 300.0f, -1200.0f);
const ZqVector3 SCENE_AT(0.0f, 100.0f, 0.0f);
// The athlete (about 185 tall) stands at (0, -80, 320) facing the camera at the origin, which
// looks at the waist so that the whole figure is in the picture.
const ZqVector3 CHARACTER_AT(0.0f, -80.0f, 320.0f);
const ZqVector3 CHARACTER_LOOK(0.0f, 10.0f, 320.0f);
const ZqVector3 CHARACTER_EYE(0.0f, 0.0f, 0.0f);
const ZqVector3 UP(0.0f, 1.0f, 0.0f);
constexpr int32_t VIEWER_CHARACTER = 0;
// The 100 m stadium's light (CScene100M), under which the athlete runs. The character viewer
// has no scene to set it, and would otherwise inherit whatever the chapter before left.
const ZqVector4 STADIUM_AMBIENT(1.0f, 1.0f, 1.0f, 1.0f);
const ZqVector4 STADIUM_LIGHT_COLOR(0.5f, 0.5f, 0.5f, 1.0f);
const ZqVector3 STADIUM_LIGHT_DIR(1.0f, 1.0f, 0.0f);
constexpr float FOV = 1.0472f;
constexpr float ASPECT = 1.33f;
constexpr float Z_NEAR = 10.0f;
constexpr float Z_FAR = 100000.0f;

CResourceManager* bank() {
    return CResourceManager::getInstance();
}

// requestList gets only a pointer, so the {0, KIND_NONE} row marks where the list ends. Taking the
// vector by value lets callers pass a braced list or move their own list in.
void requestChapter(std::vector<CResourceRequest> list) {
    list.push_back({0, KIND_NONE});
    bank()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
}

// Gives the new camera the shared perspective and a view from eye to at, then makes it current by
// selecting the last index, which relies on createCamera having appended it. If creation fails it
// returns null and the current camera stays as it was.
CBaseCamera* makeLookingCamera(const uint32_t kind, const ZqVector3& eye, const ZqVector3& at) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    CBaseCamera* const camera = cameras->createCamera(kind);
    if (camera == nullptr) {
        return nullptr;
    }
    camera->setPerspectiveFov(FOV, ASPECT, Z_NEAR, Z_FAR);
    camera->lookAt(eye, at, UP);
    cameras->setCamera(cameras->getNrCameras() - 1);
    return camera;
}

} // namespace

CTestViewer::CTestViewer() = default;

// Called from the base destructor, the virtual call reaches CTestViewer::release and not an
// override, which is why CTestCharacter calls release in its own destructor as well.
CTestViewer::~CTestViewer() {
    release();
}

// Only requests here; the objects are built in start once the bank has loaded. m_requested is set
// even when nothing was asked for, so release always hands the chapter bank back after a load.
bool CTestViewer::load() {
    if (wantsScene()) {
        m_scene = std::make_unique<CScene100M>(nullptr);
        m_scene->requestResources();
    }
    requestMore();
    m_requested = true;
    return true;
}

// Runs after loading. A failed scene build gives up with the scene chapter's number and a failed
// build() with the character chapter's number, whichever viewer is running. m_built is set only
// once the camera exists.
bool CTestViewer::start() {
    if (m_scene && !m_scene->buildObjects()) {
        return giveUpLoading(static_cast<uint16_t>(chapterNumber(ChapterId::TEST_SCENE)));
    }
    if (!build()) {
        return giveUpLoading(static_cast<uint16_t>(chapterNumber(ChapterId::TEST_CHARACTER)));
    }
    makeCamera();
    m_built = true;
    return true;
}

// Each step clears its own flag or pointer, so a second call, such as the destructor after an
// explicit release, does nothing. The order undoes start before load: scene objects first, then
// cameras, then the chapter bank.
void CTestViewer::release() {
    if (m_scene) {
        m_scene->releaseObjects();
        m_scene.reset();
    }
    if (m_built) {
        // This drops every camera the manager holds, not only the one this viewer made.
        CCameraManager::getInstance()->releaseAll();
        m_built = false;
    }
    if (m_requested) {
        CResourceManager::getInstance()->releaseBank(CResourceManager::BANK_CHAPTER);
        m_requested = false;
    }
}

void CTestViewer::makeCamera() {
    makeLookingCamera(CCameraManager::KIND_DEBUG, SCENE_EYE, SCENE_AT);
}

void CTestViewer::drawObjects(const float timeTick) {
    if (m_scene) {
        m_scene->drawObjects(timeTick);
    }
}

// Nothing is drawn until start has finished. Clearing before drawing discards anything queued
// earlier, and clearing after drawAll leaves the queue empty for whatever draws next.
void CTestViewer::renderView(const float timeTick) {
    CRenderQueue* const queue = CRenderQueue::getInstance();
    if (queue == nullptr || !m_built) {
        return;
    }
    CCameraManager* const cameras = CCameraManager::getInstance();
    cameras->update(timeTick);
    // The frame's 2D drawing leaves another camera current: the main one again.
    cameras->useSubCamera(false);
    queue->clear();
    drawObjects(timeTick);
    queue->drawAll(timeTick);
    CRenderQueue::resetRenderStates();
    queue->clear();
}

// Only the stadium chapter loads the scene. The other number requests nothing, because onUpdate
// leaves that chapter on its first update.
bool CTestscene::wantsScene() const {
    return m_number == chapterNumber(ChapterId::TEST_SCENE);
}

bool CTestscene::onUpdate(const float timeTick) {
    // The second scene chapter hands over to the first once; the first stays.
    if (m_number != chapterNumber(ChapterId::TEST_SCENE)) {
        return changeTo(chapterNumber(ChapterId::TEST_SCENE));
    }
    if (m_scene) {
        m_scene->updateObjects(timeTick);
    }
    return false;
}

void CTestscene::compose() {
    addLinef(TEXT_X, TEXT_Y, "Scene test: 100M stadium (chapter %d)", m_number);
    addLine(TEXT_X, HELP_Y, "W A S D, Up, Down and the mouse move the camera");
}

// The camera viewer keeps the default wantsScene, so the bank gets the scene's requests first and
// then this one animation row, which makeCamera loads by the same id.
void CTestcamera::requestMore() {
    requestChapter({{manifest_row::sprint100m::CAMERA_INTRO, KIND_CAMERA_ANIMATION}});
}

// The static_cast relies on KIND_ANIMATION giving a CCameraAnm. The camera is made current even if
// its animation fails to load; it then just does not play.
void CTestcamera::makeCamera() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    auto* const camera =
        static_cast<CCameraAnm*>(cameras->createCamera(CCameraManager::KIND_ANIMATION));
    if (camera == nullptr) {
        return;
    }
    if (camera->loadAnimation(manifest_row::sprint100m::CAMERA_INTRO)) {
        // The introduction's sweep over the stadium, again and again.
        camera->setLoopMode(1);
        camera->rewind();
        camera->play();
    }
    cameras->setCamera(cameras->getNrCameras() - 1);
}

bool CTestcamera::onUpdate(const float timeTick) {
    if (m_scene) {
        m_scene->updateObjects(timeTick);
    }
    return false;
}

void CTestcamera::compose() {
    addLinef(TEXT_X, TEXT_Y, "Camera test: 100M introduction (%d)",
             static_cast<int32_t>(manifest_row::sprint100m::CAMERA_INTRO));
}

CTestCharacter::CTestCharacter() = default;

CTestCharacter::~CTestCharacter() {
    release();
}

void CTestCharacter::release() {
    m_character.reset();
    CTestViewer::release();
}

// Requests the event's first animation (if there is one), the model, the face, and then the
// character's extra list copied up to its KIND_NONE row. The animations are cleared first so a
// second load does not add to the old list, and m_modelId and m_animations are kept for build.
void CTestCharacter::requestMore() {
    const int32_t event = static_cast<int32_t>(EventId::SPRINT_100M);
    m_modelId = getCharacterModelResource(event, VIEWER_CHARACTER);
    m_animations.clear();
    collectAnimations(event, VIEWER_CHARACTER, m_animations);
    std::vector<CResourceRequest> list;
    if (!m_animations.empty()) {
        list.push_back({m_animations.front(), KIND_ANIMATION});
    }
    list.push_back({m_modelId, KIND_MODEL});
    list.push_back({getCharacterFace(VIEWER_CHARACTER), KIND_FACE});
    for (const CResourceRequest* r = getCharacterRequestList(VIEWER_CHARACTER);
         r->kind != KIND_NONE; ++r) {
        list.push_back(*r);
    }
    requestChapter(std::move(list));
}

// The same first animation is looked up in the chapter bank, or null is passed when the event has
// none. The character is kept only after load succeeds; otherwise the unique_ptr frees it and
// start gives up the chapter. Ambient light and the default light are global, so they are set
// here.
bool CTestCharacter::build() {
    ZqGlAnimation* const first =
        m_animations.empty()
            ? nullptr
            : bank()->getAnimation(m_animations.front(), CResourceManager::BANK_CHAPTER);
    auto character = std::make_unique<CCharacter>(m_modelId);
    if (!character->load(first, VIEWER_CHARACTER)) {
        return false;
    }
    // setRotY makes the whole local matrix a rotation: the place goes in after it, else the
    // athlete stands at the camera's eye, inside the near plane.
    character->setRotY(ZQ_PI);
    character->setTrans(CHARACTER_AT);
    character->setVisible(true);
    m_character = std::move(character);
    ZqGlLight::setAmbient(STADIUM_AMBIENT);
    if (ZqGlLight* const light = ZqGlLight::getDefaultLight(); light != nullptr) {
        light->setColor(STADIUM_LIGHT_COLOR);
        light->setDir(STADIUM_LIGHT_DIR);
    }
    return true;
}

void CTestCharacter::makeCamera() {
    makeLookingCamera(CCameraManager::KIND_DEBUG, CHARACTER_EYE, CHARACTER_LOOK);
}

bool CTestCharacter::onUpdate(const float timeTick) {
    if (m_character) {
        m_character->update(timeTick);
    }
    return false;
}

void CTestCharacter::compose() {
    addLine(TEXT_X, TEXT_Y, "Character test: 100M athlete");
    addLine(TEXT_X, HELP_Y, "W A S D, Up, Down and the mouse move the camera");
}

// Replaces the base drawing entirely; this viewer never has a scene, because wantsScene is false.
void CTestCharacter::drawObjects(const float timeTick) {
    if (m_character) {
        m_character->draw(timeTick);
    }
}
