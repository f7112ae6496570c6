/*
 * Runs the effect test chapter. A camera made at creation frames the origin, and the path prompt
 * supplies a file name. startLoad begins an asynchronous file load, and each frame pollLoad checks
 * it until the buffer becomes an effect set that is registered with the effect system and played.
 * Scale and play/stop act on the one running instance through its handle. release undoes all of
 * this, first waiting out any load still under way.
 */
#include "dorvanex/devtest/CTestEffect.h"

#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "zq/platform/os/utf.h"
#include "zq/zq.h"

#include <algorithm>

namespace {

constexpr int32_t TEXT_X = 50;
constexpr int32_t CURSOR_X = 10;
constexpr int32_t TITLE_Y = 70;
constexpr int32_t FIRST_Y = 100;
constexpr int32_t LINE_STEP = 30;
// The prompt and its help start one step below the three menu lines (y 220 and 250), and the
// message sits one step further down (280).
constexpr int32_t PROMPT_Y = FIRST_Y + LINE_STEP * 4;
// The camera looks at the origin from the front, a little above it (centimetres).
const ZqVector3 EYE(0.0f, 100.0f, -400.0f);
const ZqVector3 AT(0.0f, 50.0f, 0.0f);
const ZqVector3 UP(0.0f, 1.0f, 0.0f);
// The viewers' lens (60 degrees high); a new camera's own is the screen's size at 64 units,
// so wide that an effect of a few tens of centimetres is a speck.
constexpr float FOV = 1.0472f;
constexpr float ASPECT = 1.33f;
constexpr float Z_NEAR = 10.0f;
constexpr float Z_FAR = 100000.0f;

} // namespace

CTestEffect::CTestEffect() = default;

CTestEffect::~CTestEffect() {
    release();
}

bool CTestEffect::onCreate() {
    CCameraManager* const cameras = CCameraManager::getInstance();
    CBaseCamera* const camera = cameras->createCamera(CCameraManager::KIND_BASE);
    // Without a camera the chapter still runs: m_cameraIndex stays -1, and release then leaves the
    // camera manager alone.
    if (camera != nullptr) {
        camera->setPerspectiveFov(FOV, ASPECT, Z_NEAR, Z_FAR);
        camera->lookAt(EYE, AT, UP);
        // The new camera is taken to be the last one in the manager's list, and that index is made
        // current.
        m_cameraIndex = static_cast<int32_t>(cameras->getNrCameras()) - 1;
        cameras->setCamera(static_cast<uint32_t>(m_cameraIndex));
    }
    return true;
}

void CTestEffect::release() {
    if (m_loadRequest != 0) {
        // The worker still hands out the buffer once: taken and freed when it is done.
        void* buffer = nullptr;
        while (!ZqFile::isLoadFinished(m_loadRequest, &buffer)) {
            ZqThread::sleep(1);
        }
        ZqMemAlloc::deallocate(buffer);
        m_loadRequest = 0;
    }
    if (m_set) {
        // The set leaves the effect system before it is destroyed, so the system is not left
        // holding its address.
        CPmEffectSystem::getInstance()->removeSet(m_set.get());
        m_set.reset();
    }
    m_handle = 0;
    if (m_cameraIndex >= 0) {
        // releaseAll clears every camera the manager holds, not only the one this chapter made.
        CCameraManager::getInstance()->releaseAll();
        m_cameraIndex = -1;
    }
}

bool CTestEffect::isPlaying() const {
    // An effect that ended by itself reports STATE_NONE here, so the menu shows "play" again
    // without anyone calling stop.
    return m_set && m_handle != 0 && m_set->getState(m_handle) != CPmEffectSet::STATE_NONE;
}

void CTestEffect::startLoad(const std::string& path) {
    // Only the running instance stops. The old set stays loaded and registered until the new load
    // completes in pollLoad.
    stop();
    m_message.clear();
    m_loadPath = path;
    const std::u16string name = zqp::utf8ToUtf16(path);
    m_loadRequest = ZqFile::loadStart(name.c_str(), 1, ZqFile::MAX_FILE_SIZE);
    // A request of 0 means the load never started, so the message is set at once and onUpdate
    // polls nothing.
    if (m_loadRequest == 0) {
        m_message = "cannot load " + path;
    }
}

void CTestEffect::pollLoad() {
    void* buffer = nullptr;
    uint32_t size = 0;
    // Until the worker is done this returns and is called again next frame. When it finishes,
    // buffer and size describe the file.
    if (!ZqFile::isLoadFinished(m_loadRequest, &buffer, &size)) {
        return;
    }
    m_loadRequest = 0;
    // The old set is unregistered before the assignment below destroys it.
    if (m_set) {
        CPmEffectSystem::getInstance()->removeSet(m_set.get());
    }
    m_set = std::make_unique<CPmEffectSet>(CPmEffectSet::ENGINE_FRAMEWORK);
    // A null buffer counts as a failed load, and load is not called on it.
    const bool loaded = buffer != nullptr && m_set->load(buffer, size);
    // The file buffer is freed right after load, whether or not loading succeeded.
    ZqMemAlloc::deallocate(buffer);
    if (!loaded) {
        m_set.reset();
        m_message = "cannot load " + m_loadPath;
        return;
    }
    // Registered only after a successful load, then played at once.
    CPmEffectSystem::getInstance()->addSet(m_set.get());
    play();
}

void CTestEffect::play() {
    if (!m_set) {
        return;
    }
    // Stops any running instance first, so pressing Left again restarts the effect instead of
    // adding a second instance.
    stop();
    m_handle = m_set->play(true, ZqVector3(0.0f, 0.0f, 0.0f));
    applyScale();
}

void CTestEffect::applyScale() {
    if (m_set && m_handle != 0) {
        // Starts from the identity each time, so the scale is absolute and not multiplied onto the
        // previous root.
        ZqMatrix root = ZqMatrix::UNIT;
        root.setScale(m_scale, m_scale, m_scale);
        m_set->setRoot(root, m_handle);
    }
}

void CTestEffect::stop() {
    if (m_set && m_handle != 0) {
        m_set->stop(m_handle);
    }
    m_handle = 0;
}

bool CTestEffect::onUpdate(const float timeTick) {
    // Polling comes before the prompt and the menu, so a load that completes shows its result in
    // this same frame.
    if (m_loadRequest != 0) {
        pollLoad();
    }
    // The effect system advances every frame, even while the prompt is open, so the effect keeps
    // running under it.
    CPmEffectSystem::getInstance()->update(timeTick);
    if (m_prompt.isOpen()) {
        if (m_prompt.update() == CPathPrompt::Result::ENTERED) {
            startLoad(m_prompt.text());
        }
        // While the prompt is open it takes every key and the menu reads none. The Enter that
        // closes it does not reopen it next frame, because devKeyOn reports only the edge.
        return false;
    }
    if (devKeyOn(ZqKey::UP)) {
        m_cursor = (m_cursor + NR_LINES - 1) % NR_LINES;
    }
    if (devKeyOn(ZqKey::DOWN)) {
        m_cursor = (m_cursor + 1) % NR_LINES;
    }
    const bool left = devKeyOn(ZqKey::LEFT);
    const bool right = devKeyOn(ZqKey::RIGHT);
    switch (static_cast<Line>(m_cursor)) {
    case Line::SELECT:
        if (devKeyOn(ZqKey::RETURN)) {
            m_prompt.open(".eff");
        }
        break;
    case Line::SCALE:
        if (right) {
            m_scale += SCALE_STEP;
        }
        if (left) {
            // Clamped at zero: at 0.05, Left gives max(0, -0.05) = 0.
            m_scale = std::max(0.0f, m_scale - SCALE_STEP);
        }
        if (left || right) {
            applyScale();
        }
        break;
    case Line::PLAY:
        if (left) {
            play();
        }
        if (right) {
            stop();
        }
        break;
    }
    return false;
}

void CTestEffect::compose() {
    addLine(TEXT_X, TITLE_Y, "Effect test");
    addLine(TEXT_X, FIRST_Y, "select Effect File");
    addLinef(TEXT_X, FIRST_Y + LINE_STEP, "scale :%1.2f", static_cast<double>(m_scale));
    addLine(TEXT_X, FIRST_Y + LINE_STEP * 2, isPlaying() ? "stop" : "play");
    // The arrow follows the cursor's line: cursor 2 puts it at y 160.
    addLine(CURSOR_X, FIRST_Y + LINE_STEP * m_cursor, "->");
    if (m_prompt.isOpen()) {
        addLine(TEXT_X, PROMPT_Y, "path: " + m_prompt.text() + "_");
        addLine(TEXT_X, PROMPT_Y + LINE_STEP,
                "Tab: next .eff file  Enter: load  (empty line closes)");
    }
    if (!m_message.empty()) {
        // The message stays until the next startLoad clears it.
        addLine(TEXT_X, PROMPT_Y + LINE_STEP * 2, m_message);
    }
}

void CTestEffect::renderView(float) {
    CCameraManager::getInstance()->updateCamera(0.0f);
    CCameraManager::getInstance()->useSubCamera(false);
    // Drawn with the camera updated above. CDevChapter::render calls this before the text, so the
    // effect lies under the lines.
    CPmEffectSystem::getInstance()->draw();
}
