/*
 * Implements the event picker. onCreate copies the battle state from the shared play state. Each
 * update moves the cursor or changes play-state settings from the keys. Enter stores the cursor as
 * the play word and changes to the chapter that many after FIRST_EVENT_CHAPTER, so EVENT_NAMES
 * must follow the event chapters' order.
 */
#include "dorvanex/devtest/CTestgames.h"

#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/EventId.h"
#include "zq/zq.h"

namespace {

// Event order.
constexpr const char* EVENT_NAMES[EVENT_COUNT] = {
    "TestGame100M",  "TestGame110M",  "TestGameJump",    "TestGameJavelin",  "TestGameBoxing",
    "TestGameShoot", "TestGameVault", "TestGameLifting", "TestGamePingPang", "TestGameFencing",
};
constexpr int32_t NR_EVENTS = static_cast<int32_t>(EVENT_COUNT);

// The mode select's entry words of single and battle play, and battle's two characters.
constexpr int32_t ENTRY_SINGLE = 0;
constexpr int32_t ENTRY_BATTLE = 2;
constexpr int32_t BATTLE_CHARACTERS[2] = {0, 5};

} // namespace

// Only reads the play state; the characters and mode are not set again until V is pressed.
bool CTestgames::onCreate() {
    m_battle = CGameWork::getInstance().isBattleMode();
    return true;
}

// Character 0 is set in both modes, and slot 1 only when battle is turned on, so turning it off
// leaves slot 1 as it was. Mode and mode choice follow together: 1 with ENTRY_BATTLE, 0 with
// ENTRY_SINGLE.
void CTestgames::setBattle(const bool on) {
    CGameWork& work = CGameWork::getInstance();
    m_battle = on;
    work.setCharacter(0, BATTLE_CHARACTERS[0]);
    if (on) {
        work.setCharacter(1, BATTLE_CHARACTERS[1]);
    }
    work.setMode(on ? 1 : 0);
    work.setModeChoice(on ? ENTRY_BATTLE : ENTRY_SINGLE);
}

bool CTestgames::onUpdate(float) {
    CGameWork& work = CGameWork::getInstance();
    if (devKeyOn(ZqKey::UP)) {
        // Adding NR_EVENTS - 1 instead of subtracting 1 keeps the value non-negative: from 0 it
        // gives (0 + 9) % 10 = 9, the last event.
        m_cursor = (m_cursor + NR_EVENTS - 1) % NR_EVENTS;
    }
    if (devKeyOn(ZqKey::DOWN)) {
        m_cursor = (m_cursor + 1) % NR_EVENTS;
    }
    if (devKeyOn(ZqKey::V)) {
        setBattle(!m_battle);
    }
    if (devKeyOn(ZqKey::RIGHT)) {
        work.setLevelFlag(LEVEL_HARD);
    }
    if (devKeyOn(ZqKey::LEFT)) {
        work.setLevelFlag(LEVEL_NORMAL);
    }
    // Checked last, so a cursor move in the same frame decides which event starts.
    if (devKeyOn(ZqKey::RETURN)) {
        work.setPlayWord(m_cursor);
        return changeTo(FIRST_EVENT_CHAPTER + m_cursor);
    }
    return false;
}

void CTestgames::compose() {
    for (int32_t i = 0; i < NR_EVENTS; ++i) {
        addLine(TEXT_X, FIRST_Y + LINE_STEP * i, EVENT_NAMES[i]);
    }
    addLine(CURSOR_X, FIRST_Y + LINE_STEP * m_cursor, "->");
    if (m_battle) {
        addLine(VS_X, VS_Y, "VS MODE");
    }
    addLine(LEVEL_X, LEVEL_Y,
            CGameWork::getInstance().getLevelFlag() == LEVEL_HARD ? "Hard" : "Normal");
    addLine(HELP_X, HELP_Y, "Press V to Switch VS MODE.");
}
