// The event's drawing: one view, or two (split screen) with the hooks around each half.
#include "dorvanex/event/CGameDirector.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/scene/CBaseCamera.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/CRenderQueue.h"
#include "zq/zq.h"

namespace {

// The full-screen size that render restores to the framework camera's viewport after the views are
// drawn, so the heads-up is not limited to the last half's rectangle.
constexpr float SCREEN_WIDTH = 1024.0f;
constexpr float SCREEN_HEIGHT = 768.0f;

// Passes the rectangle's four components, in order, to the framework's current camera, and does
// nothing when there is no current camera.
void setFrameworkViewport(const ZqVector4& rect) {
    if (ZqGlCamera* const camera = ZqGlCamera::getCurrent(); camera != nullptr) {
        camera->setViewport(rect.x, rect.y, rect.z, rect.w);
    }
}

} // namespace

// Without the render queue the frame draws nothing, heads-up included. The order is the queue's
// frame start, then the views, then the late pass, then the full-screen viewport, then the
// heads-up.
void CGameDirector::render(const float dt) {
    CRenderQueue* const queue = CRenderQueue::getInstance();
    if (queue == nullptr) {
        return;
    }
    queue->beginFrame(dt);
    if (isSplitScreen()) {
        renderSplit(dt);
    } else {
        renderSingle(dt);
    }
    queue->drawLate(dt);
    setFrameworkViewport(ZqVector4(0.0f, 0.0f, SCREEN_WIDTH, SCREEN_HEIGHT));
    renderHeadsUp(dt);
}

// On a split screen, both view rectangles go to the layout drawer for the heads-up's draw only.
// They are cleared afterwards so later layout drawing is not split.
void CGameDirector::renderHeadsUp(const float dt) {
    if (!isSplitScreen()) {
        drawHud(dt);
        return;
    }
    CDldSplitViews split;
    for (uint32_t v = 0; v < 2; ++v) {
        const ZqVector4& view = getViewport(v);
        split.views[v][0] = view.x;
        split.views[v][1] = view.y;
        split.views[v][2] = view.z;
        split.views[v][3] = view.w;
    }
    dldSetSplitViews(&split);
    drawHud(dt);
    dldSetSplitViews(nullptr);
}

void CGameDirector::drawHud(const float dt) {
    if (m_pHud) {
        updateHudView();
        m_pHud->draw();
    }
    // onRender runs whether or not the event has a heads-up.
    onRender(dt);
}

void CGameDirector::renderSingle(const float dt) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    // The camera manager is stepped, and the main camera selected, only when getCamera() is 0 or
    // more.
    if (getCamera() >= 0) {
        cameras->updateCamera(dt);
        cameras->useSubCamera(false);
    }
    CRenderQueue* const queue = CRenderQueue::getInstance();
    queue->clear();
    drawObjects(dt);
    queue->drawAll(dt);
    CRenderQueue::resetRenderStates();
    drawEffects(EffectSide::FRAMEWORK);
}

void CGameDirector::renderSplit(const float dt) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    if (getCamera() >= 0) {
        cameras->updateCamera(dt);
        cameras->useSubCamera(false);
    }
    CRenderQueue* const queue = CRenderQueue::getInstance();

    // Each half clears the queue, sets its camera's viewport, gathers the objects, sets the
    // framework viewport and then draws the queue, so objects are drawn twice per frame.
    beginRenderPlayer1();
    queue->clear();
    if (CBaseCamera* const main = cameras->getMainCamera(); main != nullptr) {
        main->setViewport(getViewport(0));
    }
    drawObjects(dt);
    setFrameworkViewport(getViewport(0));
    queue->drawAll(dt);
    CRenderQueue::resetRenderStates();
    endRenderPlayer1();
    drawEffects(EffectSide::FRAMEWORK);

    // The sub camera stays selected after this half; only the useSubCamera(false) at the start of
    // a frame with a camera of 0 or more selects the main camera again.
    cameras->updateSubCamera(dt);
    cameras->useSubCamera(true);
    beginRenderPlayer2();
    queue->clear();
    if (CBaseCamera* const sub = cameras->getSubCamera(); sub != nullptr) {
        sub->setViewport(getViewport(1));
    }
    drawObjects(dt);
    setFrameworkViewport(getViewport(1));
    queue->drawAll(dt);
    CRenderQueue::resetRenderStates();
    endRenderPlayer2();
    // Framework effects are drawn after the first half and again here only with SIDE_0_IN_BOTH;
    // game-side effects are drawn only after the second half.
    if (m_splitEffects == SplitEffects::SIDE_0_IN_BOTH) {
        drawEffects(EffectSide::FRAMEWORK);
    }
    drawEffects(EffectSide::GAME);
}
