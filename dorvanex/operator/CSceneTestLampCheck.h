// CSceneTestLampCheck: the I/O check's LAMP CHECK page. Lights one of the cabinet's 35 lamps
// alone, all of them (ALL), or every entry in turn once a second (AUTO: each lamp, ALL, then
// the AUTO mark alone, 37 s a round). The background's lamp animation is off while the page
// runs and every lamp is cleared on entry and on leaving. Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <cstdint>
#include <memory>

class CTestDisp;

class CSceneTestLampCheck : public CTextPage {
public:
    static constexpr int32_t NR_LAMPS = 35;
    static constexpr int32_t ENTRY_ALL = 35;
    static constexpr int32_t ENTRY_AUTO = 36;
    static constexpr int32_t NR_ENTRIES = 37;
    static constexpr float AUTO_SECONDS = 1.0f;

    CSceneTestLampCheck();
    ~CSceneTestLampCheck() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

    // The lamp mask of an entry: a lamp's bit, bits 0..35 for ALL, bit 36 for AUTO.
    static uint64_t entryMask(int32_t entry);
    int32_t getCursor() const { return m_cursor; }
    uint64_t getMask() const { return m_lastMask; }

private:
    void setUp();
    void choose(float seconds);
    void apply();
    void tearDown();

    float m_autoTimer = 0.0f;
    int32_t m_cursor = ENTRY_ALL;
    int32_t m_autoIndex = 0;
    uint64_t m_lastMask = 0;
};
