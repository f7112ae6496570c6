/*
 * Drives the offline banner as a state machine that advances one step per update. Waiting watches
 * for the server query to fail. ComingIn and GoingOut each start a layer for exactly one frame. In
 * and Leaving wait for that layer to end, and Looping waits for the server to answer. Without
 * create the states still advance, because a missing layer counts as ended. The element list is
 * updated after each state step, and draw skips it whenever ranking is off.
 */
#include "dorvanex/event/COfflineNotice.h"

#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/EventHudTables.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/play/CGameWork.h"

namespace {

// The play state's offline word while network ranking is off.
constexpr int32_t RANKING_OFF = 2;

// The word is read on every call, so a change takes effect on the next update or draw.
bool isRankingOff() {
    return CGameWork::getInstance().getOfflineWord() == RANKING_OFF;
}

} // namespace

COfflineNotice::~COfflineNotice() {
    release();
}

bool COfflineNotice::create(CDldFile* layout) {
    // Releasing first lets create be called again to rebuild the banner on another layout.
    release();
    if (layout == nullptr) {
        layout = findHudLayout(hud::OFFLINE_LAYOUT_ROW);
    }
    // The three layers must be in the layout's table.
    if (layout == nullptr || layout->getTables().getLayerCount() <= hud::OFFLINE_LAYER_OUT ||
        !CDldElementList::create(1, &m_pList)) {
        return false;
    }
    // The element starts at the in-layer but is not played until the ComingIn state.
    CDldElement* const e = m_pList->addLayer(layout, hud::OFFLINE_LAYER_IN, hud::OFFLINE_PRIORITY);
    m_pLayer = e != nullptr ? e->getLayer() : nullptr;
    if (m_pLayer == nullptr) {
        release();
        return false;
    }
    return true;
}

void COfflineNotice::release() {
    m_pLayer = nullptr;
    dldRelease(m_pList);
}

void COfflineNotice::play(const uint32_t layer, const uint32_t endMode) {
    if (m_pLayer != nullptr) {
        m_pLayer->setIndex(layer);
        m_pLayer->play(endMode);
    }
}

bool COfflineNotice::isLayerEnded() const {
    return m_pLayer == nullptr || m_pLayer->isEnd();
}

void COfflineNotice::update(const float dt) {
    switch (m_state) {
    case State::Waiting:
        if (!isOnline() && !isRankingOff()) {
            m_state = State::ComingIn;
        }
        break;
    case State::ComingIn:
        play(hud::OFFLINE_LAYER_IN, CDldLayer::END_STOP);
        m_state = State::In;
        break;
    case State::In:
        if (isLayerEnded()) {
            play(hud::OFFLINE_LAYER_LOOP, CDldLayer::END_LOOP);
            m_state = State::Looping;
        }
        break;
    case State::Looping:
        // While ranking is off the banner stays in Looping, and draw keeps it hidden.
        if (isOnline() && !isRankingOff()) {
            m_state = State::GoingOut;
        }
        break;
    case State::GoingOut:
        play(hud::OFFLINE_LAYER_OUT, CDldLayer::END_HIDE);
        m_state = State::Leaving;
        break;
    case State::Leaving:
        if (isLayerEnded()) {
            m_state = State::Waiting;
        }
        break;
    }
    if (m_pList != nullptr) {
        m_pList->updateAll(dt);
    }
}

void COfflineNotice::draw() {
    if (m_pList != nullptr && !isRankingOff()) {
        m_pList->drawAll();
    }
}
