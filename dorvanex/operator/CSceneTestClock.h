// CSceneTestClock: the operator's CLOCK page. The computer's clock is never changed: the page
// edits a signed offset in milliseconds (within twelve hours either way) added to the local
// time, and SAVE AND EXIT stores it in settings 33 (low half) and 34 (high half) with setting
// 32 (clock set) at 1. Held buttons step repeatedly. Until the clock has been set once the
// page offers only the time fields and SAVE AND EXIT, and shows "CLOCK NOT SET". An option
// page (COptionPage). Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <cstdint>
#include <memory>
#include <string>

class CTestDisp;

class CSceneTestClock : public COptionPage {
public:
    static constexpr int64_t OFFSET_LIMIT_MS = 43200000;
    enum CURSOR : int32_t {
        CURSOR_HOUR = 0,
        CURSOR_MINUTE = 1,
        CURSOR_SECOND = 2,
        CURSOR_SAVE = 3,
        CURSOR_EXIT = 4,
    };

    CSceneTestClock();
    ~CSceneTestClock() override;

    uint32_t init() override;

    int64_t getOffset() const { return m_offset; }
    const std::string& getDateText() const { return m_dateText; }

    // Keeps an offset within +-OFFSET_LIMIT_MS by wrapping to the other end.
    static int64_t wrapOffset(int64_t offset);
    // The local date text of a moment, "2026-4-01(Wed)".
    static std::string dateText(int64_t seconds);

private:
    void setUp() override;
    void edit(float seconds) override;
    void save() override;
    // The page asks no question: nothing to put back.
    void discard() override {}
    void refresh();
    void act(bool forward);
    void moveCursor(int32_t step);

    int32_t m_hour = -1;
    int32_t m_minute = -1;
    int32_t m_second = -1;
    std::string m_dateText;
    int64_t m_offset = 0;
    int32_t m_clockSet = 0;
};
