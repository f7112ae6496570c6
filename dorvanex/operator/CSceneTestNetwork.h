// The operator's network pages. CSceneTestNetworkOptions ("NETWORK OPTIONS") switches the
// network ranking (setting 16) and opens CSceneTestNetworkCheck ("NETWORK CHECK"), which shows
// whether the ranking server answers (at most one connection check a second, under a 5 s
// time-out while the page is open), the running success count, and the cabinet's network
// configuration. No menu entry leads to the options page; it is opened as a child like any
// page. Saving a switch of the ranking posts operator error 28 when the page ends.
// The configuration comes from a reader the tests replace (null: the machine's,
// zqGetNetworkConfig). Main thread only.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CTestDisp;
struct ZqNetworkConfig;

using NetworkConfigReader = bool (*)(ZqNetworkConfig& out);
void setNetworkConfigReader(NetworkConfigReader reader);

class CSceneTestNetworkCheck : public CTextPage {
public:
    static constexpr uint32_t CHECK_TIMEOUT_MS = 5000;
    static constexpr float CHECK_PERIOD_MS = 1000.0f;
    static constexpr float ARROW_PERIOD_MS = 500.0f;
    static constexpr int32_t NR_LINES = 25;

    CSceneTestNetworkCheck();
    ~CSceneTestNetworkCheck() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

    int32_t getAttempts() const { return m_attempts; }
    int32_t getSuccesses() const { return m_successes; }
    int32_t getConfigReads() const { return m_configReads; }

private:
    void setUp();
    void check(float ms);
    void readConfig();
    void show(int32_t line, const char* text, uint32_t colour);

    int32_t m_cycle = 0;
    std::array<std::string, 8> m_config;
    std::string m_statistics;
    int32_t m_arrowPhase = 0;
    int32_t m_shownArrow = -1;
    int32_t m_shownServer = -1;
    int32_t m_shownAttempts = -1;
    int32_t m_shownSuccesses = -1;
    int32_t m_attempts = 0;
    int32_t m_successes = 0;
    int32_t m_configReads = 0;
    float m_checkTimer = 0.0f;
    float m_arrowTimer = 0.0f;
    uint32_t m_oldTimeout = 0;
};

class CSceneTestNetworkOptions : public CTextPage {
public:
    enum CURSOR : int32_t {
        CURSOR_RANKING = 0,
        CURSOR_CHECK = 1,
        CURSOR_FACTORY = 2,
        CURSOR_SAVE = 3,
        CURSOR_EXIT = 4,
    };
    // The ten values the page keeps: settings 16, 17, 44, 45 and 18 to 23.
    static constexpr int32_t NR_VALUES = 10;

    CSceneTestNetworkOptions();
    ~CSceneTestNetworkOptions() override;

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;

    int32_t getCursor() const { return m_cursor; }
    int32_t getRanking() const { return m_values[0]; }
    const CSceneTestNetworkCheck* getCheckPage() const { return m_pCheck.get(); }

private:
    void build();
    void edit();
    void act(bool down, bool up);
    void save();
    void reload();
    void refresh();
    void moveCursor(bool up);

    int32_t m_cursor = CURSOR_EXIT;
    COptionPageEnd m_end;
    std::unique_ptr<CSceneTestNetworkCheck> m_pCheck;
    std::array<int32_t, NR_VALUES> m_values{};
    bool m_rankingSwitched = false;
};
