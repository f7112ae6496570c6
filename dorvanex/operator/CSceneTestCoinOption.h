// CSceneTestCoinOption: the operator's COIN OPTIONS page: free play (setting 8), the coin rate
// row of the credit manager's table (setting 4, 1 to 32) and the credits to start and to
// continue (settings 5 and 6, 1 to 16), all wrapping; settings 7 and 9 are carried unchanged.
// While free play is on the coin lines are blank and the cursor skips them. Saving writes
// settings 4 to 9 and hands the six values to the credit manager. An option page
// (COptionPage). Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <cstdint>
#include <memory>

class CTestDisp;

class CSceneTestCoinOption : public COptionPage {
public:
    enum CURSOR : int32_t {
        CURSOR_FREE_PLAY = 0,
        CURSOR_COIN_SLOT = 1,
        CURSOR_START = 2,
        CURSOR_CONTINUE = 3,
        CURSOR_FACTORY = 4,
        CURSOR_SAVE = 5,
        CURSOR_EXIT = 6,
    };
    // The six values in the credit manager's order of its settings.
    struct Values {
        int32_t row = 1;
        int32_t start = 1;
        int32_t cont = 1;
        int32_t coinFourth = 4;
        int32_t freePlay = 0;
        int32_t coinFifth = 0;
        bool operator==(const Values&) const = default;
    };

    CSceneTestCoinOption();
    ~CSceneTestCoinOption() override;

    const Values& getValues() const { return m_values; }

    // The coin line's format for a {coins, credits} pair.
    static const char* coinFormat(int32_t coins, int32_t credits);

private:
    void setUp() override;
    void edit(float seconds) override;
    void save() override;
    void discard() override;
    void moveCursor(bool up);
    void change(int32_t step);
    void execute();
    void refresh();
    void refreshCoinLine(int32_t entry);

    Values m_values;
};
