// CTrackHud: what the sprint races' heads-up controllers (100 m, 110 m) share: the race's layout
// elements with their live times and result rows (CTrackLayout), the event panel (CEventHud), and
// the element operations the directors' states call. Each race's own controller adds its
// element table, its cell callbacks and its drawing order. Main thread only.
#pragma once

#include "dorvanex/events/track/common/CTrackLayout.h"

#include <cstdint>
#include <memory>

class CEventHud;
class CResultScore;
class CScoreBase;

class CTrackHud {
public:
    CTrackHud(const CTrackHud&) = delete;
    CTrackHud& operator=(const CTrackHud&) = delete;

    // Plays element e from layer in a play mode (drawing on).
    void play(uint32_t e, uint32_t layer, uint32_t mode) { m_layout.play(e, layer, mode); }
    void hide(uint32_t e) { m_layout.hide(e); }
    void setSpeed(uint32_t e, float speed) { m_layout.setSpeed(e, speed); }
    bool isEnd(uint32_t e) const { return m_layout.isEnd(e); }
    bool isShown(uint32_t e) const { return m_layout.isShown(e); }
    // The layer element e plays (0 for a missing element).
    uint32_t getLayer(uint32_t e) const { return m_layout.getLayer(e); }
    // The live time of player p (0, 1), the best record (2).
    CScoreBase* time(uint32_t i) const { return m_layout.time(i); }
    CResultScore* resultRow(uint32_t i) const { return m_layout.resultRow(i); }
    // Null while the race has no panel (before it is made, after its release).
    CEventHud* getPanel() const { return m_panel.get(); }

protected:
    CTrackHud();
    ~CTrackHud();

    // The panel first: the elements go before it at destruction.
    std::unique_ptr<CEventHud> m_panel;
    CTrackLayout m_layout;
};
