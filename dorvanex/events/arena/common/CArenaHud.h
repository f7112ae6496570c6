// CArenaHud: an arena event's whole heads-up: its own layout slots (CHudSlots, which the event
// fills in createSlots with its slot table and cell callbacks; their queries read the calls
// made, so a hidden slot counts as ended) and the event panel (CEventHud: the players'
// characters, the intro, the ticket move) over them. The director holds one and drives it
// through the heads-up life of CHudBase. Without their layouts both draw nothing and the event
// runs all the same. Main thread only.
#pragma once

#include "dorvanex/event/CHudBase.h"
#include "dorvanex/event/CHudSlots.h"
#include "dorvanex/events/arena/common/ArenaCells.h"

#include <cstdint>
#include <memory>

class CEventHud;

class CArenaHud : public CHudBase, public CHudSlots {
public:
    explicit CArenaHud(uint32_t event);
    ~CArenaHud() override;

    // The panel's layout requested; false when it cannot be.
    bool load() override;
    // The panel, then the event's slots; false when the slots' element list cannot be made.
    bool start() override;
    // The event's slots, then the panel (dt milliseconds).
    void update(float dt) override;
    // The slots under the panel.
    void draw() override;
    void release() override;

    // The panel's ticket move.
    void startTicketMove() override;
    bool isTicketMoveDone() const override;

    CEventHud& getPanel() const { return *m_pPanel; }

protected:
    // The event's slots at their starting layers, not drawn.
    virtual bool createSlots() = 0;

private:
    const std::unique_ptr<CEventHud> m_pPanel;
};
