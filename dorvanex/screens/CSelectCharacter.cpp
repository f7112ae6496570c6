/*
 * Runs the character-select chapter for one player, or for two in battle mode, with name entry
 * afterwards only in single play. onCreate fixes the mode and creates the name screen, and start
 * places each player's cursor plate on its starting card and announces that nation. update moves
 * PANEL_IN → PANEL → CHOOSING → CHOSEN → PANEL_OUT and, in single play, NAME_ENTRY → LEAVING, then
 * changes to the game-select chapter. Each player moves a slot cursor, waits READY_MS after every
 * move before confirming, and is forced to choose when the limit timer runs out. release stores
 * the chosen characters in the play recorder and the operation log.
 */
#include "dorvanex/screens/CSelectCharacter.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/COperationLog.h"
#include "dorvanex/core/opdata/CPlayRecorder.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/screens/CSelectName.h"
#include "dorvanex/screens/ScreenParts.h"
#include "dorvanex/screens/ScreenRows.h"

#include <string>

namespace {

constexpr char16_t VERSUS_SOUND[] = u"SPCommonPvP.adpcm.sound";
// Nation announcements by character; battle adds "VS" before the extension.
constexpr const char16_t* NATION_SOUNDS[] = {
    u"SPCommonChina",   u"SPCommonJapan",    u"SPCommonKorea",  u"SPCommonYamaica",
    u"SPCommonKenya",   u"SPCommonAmerican", u"SPCommonRussia", u"SPCommonFrance",
    u"SPCommonEngland", u"SPCommonItalia"};
// Joined after the nation name and the optional VS suffix in announce.
constexpr char16_t SOUND_EXTENSION[] = u".adpcm.sound";
constexpr char16_t VERSUS_SUFFIX[] = u"VS";
// Player 2's cursor starts on this character's card.
constexpr int32_t PLAYER_2_CHARACTER = 5;
// The background's layers on this screen.
constexpr uint32_t BACKGROUND_LOOP = background_layer::CHARACTER;
constexpr uint32_t BACKGROUND_VERSUS = background_layer::CHARACTER_VS;
constexpr uint32_t BACKGROUND_LEAVE = background_layer::CHARACTER_LEAVE;
// Operation-log record of the chosen characters.
constexpr int32_t LOG_CHARACTERS = 3;

} // namespace

// m_pName stays null in battle mode, which the later state and render checks rely on.
CSelectCharacter::CSelectCharacter()
    : CScreen(8, {screen_archive::SELECT_CHARACTER}), m_pName(nullptr) {}

CSelectCharacter::~CSelectCharacter() = default;

// A character that no slot holds falls back to slot 0.
int32_t CSelectCharacter::slotOfCharacter(const int32_t character) {
    for (int32_t i = 0; i < NR_SLOTS; ++i) {
        if (SLOT_CHARACTERS[i] == character) {
            return i;
        }
    }
    return 0;
}

bool CSelectCharacter::onCreate() {
    // Covers the loading frames. start lifts the cover through uncoverWhenDrawn.
    coverLoading();
    m_battle = CGameWork::getInstance().isBattleMode();
    screen::setSelectionLamps(screen::LAMPS_OFF);
    if (!m_battle) {
        m_pName = std::make_unique<CSelectName>(false);
        if (!m_pName->create()) {
            return false;
        }
    }
    m_players[0].slot = slotOfCharacter(0);
    m_players[1].slot = slotOfCharacter(PLAYER_2_CHARACTER);
    // Single play: player 2 counts as done.
    m_players[1].chosen = !m_battle;
    return true;
}

bool CSelectCharacter::load() {
    if (m_pName != nullptr) {
        // The name screen's load runs before this screen's own archives are queued.
        m_pName->load();
    }
    return CScreen::load();
}

bool CSelectCharacter::start() {
    CDldFile* const layout = screen::findLayout(screen_row::CHARACTER_LAYOUT);
    // Plates are added after the panel at a higher priority (29 against 27).
    m_pPanel = screen::addLayer(list(), layout, LAYER_PANEL_IN, 27);
    m_players[0].plate = screen::addLayer(list(), layout, LAYER_CURSOR_1P, 29);
    if (m_battle) {
        m_players[1].plate = screen::addLayer(list(), layout, LAYER_CURSOR_2P, 29);
    }
    for (uint32_t p = 0; p < (m_battle ? 2u : 1u); ++p) {
        placePlate(p);
        // Each active player hears the nation of the starting card.
        announce(p);
    }
    screen::setSelectionLamps(m_battle ? screen::LAMPS_ALL : screen::LAMPS_PLAYER_1);
    if (m_pName != nullptr && !m_pName->start()) {
        return false;
    }
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->setTime(LIMIT_SECONDS);
    }
    uncoverWhenDrawn();
    m_state = State::PANEL_IN;
    return true;
}

void CSelectCharacter::release() {
    const CGameWork& work = CGameWork::getInstance();
    // -1 stands for no second player, both in the play record and in the log.
    const int32_t second = m_battle ? work.getCharacter(1) : -1;
    playRecordSetCharacters(work.getCharacter(0), second);
    if (COperationLog* const log = getOperationLog(); log != nullptr) {
        log->addRecord(LOG_CHARACTERS, static_cast<float>(work.getCharacter(0)),
                       static_cast<float>(second), -1.0f);
    }
    screen::setSelectionLamps(screen::LAMPS_OFF);
    if (m_pName != nullptr) {
        // The characters are recorded above, before the name screen goes.
        m_pName->release();
        m_pName.reset();
    }
    CScreen::release();
}

void CSelectCharacter::announce(const uint32_t player) const {
    const int32_t character = SLOT_CHARACTERS[m_players[player].slot];
    // The character indexes NATION_SOUNDS directly, so it must be 0-9. Example: character 1 in
    // battle plays "SPCommonJapan" + "VS" + ".adpcm.sound".
    std::u16string name = NATION_SOUNDS[character];
    if (m_battle) {
        name += VERSUS_SUFFIX;
    }
    name += SOUND_EXTENSION;
    screen::playSe(name.c_str());
}

void CSelectCharacter::placePlate(const uint32_t player) {
    using namespace screen_cells;
    CDldLayer* const layer = screen::layerOf(m_players[player].plate);
    if (layer != nullptr) {
        const int32_t slot = m_players[player].slot;
        // Slot to card grid: column slot % CARDS_PER_ROW, row slot / CARDS_PER_ROW. With 5 cards
        // to a row, slot 7 is column 2, row 1.
        layer->getTransform().setPosition(
            static_cast<float>(CARD_X + slot % CARDS_PER_ROW * CARD_STEP_X),
            static_cast<float>(CARD_Y + slot / CARDS_PER_ROW * CARD_STEP_Y));
    }
}

void CSelectCharacter::moveCursor(const uint32_t player, const int32_t step) {
    Player& p = m_players[player];
    const int32_t other = m_battle ? m_players[1 - player].slot : -1;
    do {
        // NR_SLOTS is added before the modulo, so a step of -1 from slot 0 wraps to the last slot.
        // In battle mode the loop steps past the slot the other player holds. In single play the
        // other slot is -1 and never matches.
        p.slot = (p.slot + step + NR_SLOTS) % NR_SLOTS;
    } while (p.slot == other);
    placePlate(player);
    announce(player);
    screen::playCursorSound();
    // After a move the plate is hidden and confirming is blocked until updatePlayer has counted
    // READY_MS again.
    p.ready = false;
    p.readyTime = 0.0f;
    screen::show(p.plate, false);
}

void CSelectCharacter::updatePlayer(const uint32_t player, const float timeTick,
                                    const bool timeUp) {
    Player& p = m_players[player];
    if (p.chosen) {
        return;
    }
    // Until ready, input is ignored. A time-up still falls through and forces the choice of the
    // current slot.
    if (!p.ready) {
        p.readyTime += timeTick;
        if (p.readyTime >= READY_MS) {
            p.ready = true;
            screen::show(p.plate, true);
        }
        if (!timeUp) {
            return;
        }
    }
    // Confirm is checked before movement, so a press of BUTTON_1 together with a direction
    // chooses.
    if (timeUp || isPlayerButtonOn(player, CInputManager::BUTTON_1)) {
        playCursorOkSound();
        p.chosen = true;
        CGameWork::getInstance().setCharacter(player, SLOT_CHARACTERS[p.slot]);
    } else if (screen::isPressedOrRepeated(player, CInputManager::BUTTON_2)) {
        moveCursor(player, 1);
    } else if (screen::isPressedOrRepeated(player, CInputManager::BUTTON_0)) {
        moveCursor(player, -1);
    }
}

void CSelectCharacter::changeToEventSelect() {
    // Marks both players as chosen right before the chapter changes to game select.
    m_players[0].chosen = true;
    m_players[1].chosen = true;
}

bool CSelectCharacter::update(const float timeTick) {
    CLimitTimer* const timer = getLimitTimer();
    switch (m_state) {
    case State::PANEL_IN:
        // Plates stay hidden while the panel's entry animation plays.
        screen::enterSelection(BACKGROUND_LOOP, m_pPanel, LAYER_PANEL_IN);
        screen::show(m_players[0].plate, false);
        screen::show(m_players[1].plate, false);
        m_state = State::PANEL;
        break;
    case State::PANEL:
        // Only after the panel's entry ends do the panel and cursors start looping and choosing
        // begin.
        if (screen::isEnded(m_pPanel)) {
            CTaskBackGround::setLayer(BACKGROUND_LOOP, 1);
            screen::playLoop(m_pPanel, LAYER_PANEL);
            screen::playLoop(m_players[0].plate, LAYER_CURSOR_1P);
            if (m_battle) {
                screen::playLoop(m_players[1].plate, LAYER_CURSOR_2P);
            }
            m_state = State::CHOOSING;
        }
        break;
    case State::CHOOSING: {
        const bool timeUp = timer != nullptr && timer->isTimeUp();
        updatePlayer(0, timeTick, timeUp);
        if (m_battle) {
            updatePlayer(1, timeTick, timeUp);
        }
        if (m_players[0].chosen && m_players[1].chosen) {
            // CHOSEN runs for one update, starting the panel's exit.
            m_state = State::CHOSEN;
        }
        break;
    }
    case State::CHOSEN:
        screen::show(m_players[0].plate, false);
        screen::show(m_players[1].plate, false);
        if (m_battle) {
            // Battle gets the versus background layer, the versus call and its own panel exit.
            CTaskBackGround::setLayer(BACKGROUND_VERSUS, 0);
            screen::playSe(VERSUS_SOUND);
            screen::playSe(screen::SOUND_CHANGE_MENU);
            screen::playOnce(m_pPanel, LAYER_PANEL_BATTLE_OUT);
        } else {
            screen::playSe(screen::SOUND_CHANGE_MENU);
            screen::playOnce(m_pPanel, LAYER_PANEL_SINGLE_OUT);
        }
        m_state = State::PANEL_OUT;
        break;
    case State::PANEL_OUT:
        if (screen::isEnded(m_pPanel)) {
            // With no name screen, the chapter changes right after the panel exit. The return
            // skips the timer and list updates for this update.
            if (m_battle || m_pName == nullptr) {
                changeToEventSelect();
                return CSequenceManager::getInstance()->changeSequence(
                    chapterNumber(ChapterId::SELECT_GAME));
            }
            if (timer != nullptr) {
                // Name entry gets a fresh limit-timer period.
                timer->setTime(LIMIT_SECONDS);
            }
            screen::playLoop(m_pPanel, LAYER_PANEL_NAME);
            m_state = State::NAME_ENTRY;
        }
        break;
    case State::NAME_ENTRY:
        // The name screen's update reports true once the name is done.
        if (m_pName->update(timeTick)) {
            screen::playOnce(m_pPanel, LAYER_PANEL_NAME_DONE);
            m_state = State::LEAVING;
        }
        break;
    case State::LEAVING:
        if (screen::isEnded(m_pPanel)) {
            // The background switches to its leaving layer only after the panel's name-done
            // animation ends.
            CTaskBackGround::setLayer(BACKGROUND_LEAVE, 0);
            screen::playSe(screen::SOUND_CHANGE_MENU);
            changeToEventSelect();
            return CSequenceManager::getInstance()->changeSequence(
                chapterNumber(ChapterId::SELECT_GAME));
        }
        break;
    }
    // The timer and the list update after the state step, in every state that does not change
    // chapter.
    if (timer != nullptr) {
        timer->update(timeTick);
    }
    updateList(timeTick);
    return false;
}

void CSelectCharacter::renderOver() {
    // The name screen draws from NAME_ENTRY on, and in any state that comes after it in State's
    // order.
    if (m_pName != nullptr && m_state >= State::NAME_ENTRY) {
        m_pName->render(0.0f);
    }
    // The timer draws last, over the name screen.
    if (CLimitTimer* const timer = getLimitTimer(); timer != nullptr) {
        timer->draw();
    }
}
