// CDirector: a chapter that runs one event (chapters 17 to 26). It adds the event number and
// the queries for the event's athletes, key items and scene to CSequence; CGameDirector
// implements them and the whole event frame. The athletes read the event number through their
// director. Main thread only.
#pragma once

#include "dorvanex/flow/CSequence.h"

#include <cstdint>

class CKeyItem;
class CPlayerBase;
class CScene;

class CDirector : public CSequence {
public:
    // event: 0 to 9.
    explicit CDirector(const uint32_t event) : m_event(event) {}
    ~CDirector() override = default;

    bool create() override { return true; }
    bool load() override { return true; }
    bool start() override { return true; }
    bool update(float) override { return true; }
    void render(float) override {}
    void release() override {}

    // Athlete or key item i, or null when there is none.
    virtual CPlayerBase* getPlayer(uint32_t) const { return nullptr; }
    virtual CKeyItem* getKeyItem(uint32_t) const { return nullptr; }
    virtual CScene* getScene() const { return nullptr; }

    uint32_t getEventNumber() const { return m_event; }

private:
    const uint32_t m_event;
};
