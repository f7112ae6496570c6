// CSceneTestGameOption: the operator's GAME OPTIONS page: the difficulty (setting 10, 1 to 3
// here; a stored 4 shows "HARDCORE" until the first change) and the event tickets a credit
// buys (setting 15, 1 to 5), both wrapping. Saving hands both to the play state at once.
// An option page (COptionPage). Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <cstdint>
#include <memory>

class CTestDisp;

class CSceneTestGameOption : public COptionPage {
public:
    enum CURSOR : int32_t {
        CURSOR_DIFFICULTY = 0,
        CURSOR_TICKETS = 1,
        CURSOR_FACTORY = 2,
        CURSOR_SAVE = 3,
        CURSOR_EXIT = 4,
    };

    CSceneTestGameOption();
    ~CSceneTestGameOption() override;

    int32_t getDifficulty() const { return m_difficulty; }
    int32_t getTickets() const { return m_tickets; }

private:
    void setUp() override;
    void edit(float seconds) override;
    void save() override;
    void discard() override;
    void change(int32_t step);
    void execute();
    void reload();
    void refresh();

    int32_t m_difficulty = 2;
    int32_t m_tickets = 3;
};
