/*
 * Keeps one credit's play state and applies the game's rules to it. resetSession and
 * resetForContinue restore defaults, taking difficulty from the operator setting. consumeTicket
 * spends tickets while driving the play recorder. storeEventResult keeps each event's record and
 * raises difficulty every EVENTS_PER_STEP played events. registerLocalRanking and
 * uploadEventRecords send the records with results to the local or network ranking and keep the
 * rank each returns in the record's key.
 */
#include "dorvanex/play/CGameWork.h"

#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/opdata/COperationLog.h"
#include "dorvanex/core/opdata/CPlayRecorder.h"
#include "dorvanex/play/RankingStore.h"
#include "zq/zq.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t MIN_TICKETS = 1;
constexpr int32_t MAX_TICKETS = 5;
// A top value this close to 0 is an empty table.
constexpr float EMPTY_VALUE = 0.009f;

} // namespace

CGameWork::CGameWork() {
    resetRecords();
    m_ticketsLeft = m_ticketsPerCredit;
}

bool CGameWork::isLowerBetter(const uint32_t event) {
    const EventRow* const row = findEvent(event);
    return row != nullptr && row->lowerIsBetter;
}

bool CGameWork::isDuelEvent(const uint32_t event) {
    const EventRow* const row = findEvent(event);
    return row != nullptr && row->duel;
}

void CGameWork::setCharacter(const uint32_t player, const int32_t number) {
    if (player < 2) {
        m_character[player] = number;
    }
}

void CGameWork::setEntryState(const uint32_t player, const int32_t state) {
    if (player < 2) {
        m_entryState[player] = state;
    }
}

void CGameWork::clearEntryWords() {
    m_entryState[0] = 0;
    m_entryState[1] = 0;
}

const CGameWork::EventRecord* CGameWork::getEventRecord(const uint32_t event) const {
    return event < NR_EVENTS ? &m_records[event] : nullptr;
}

// Lower-is-better events start at 10000 so that any real result improves on them; the others start
// at 0.
void CGameWork::resetRecords() {
    for (uint32_t e = 0; e < NR_EVENTS; ++e) {
        EventRecord& r = m_records[e];
        r = EventRecord{};
        const float value = isLowerBetter(e) ? LOWER_BETTER_RESET : 0.0f;
        r.value[0] = value;
        r.value[1] = value;
    }
}

int32_t CGameWork::difficultySetting() const {
    return CGameSettings::valueOrDefault(GameSetting::DIFFICULTY);
}

// The name here becomes six zero bytes rather than the initial GUEST.
void CGameWork::resetSession() {
    m_playWord = 0;
    m_mode = 0;
    m_counterWord = 0;
    m_entryState[0] = 0;
    m_entryState[1] = 0;
    resetRecords();
    m_ticketsLeft = m_ticketsPerCredit;
    m_difficulty = difficultySetting();
    m_eventsSinceStep = 0;
    m_character[0] = 0;
    m_character[1] = 5;
    m_allEventsDone = false;
    std::memset(m_name, 0, sizeof(m_name));
}

// Records, name and characters survive a continue; only tickets, difficulty and the step count
// restart.
void CGameWork::resetForContinue() {
    m_ticketsLeft = m_ticketsPerCredit;
    m_difficulty = difficultySetting();
    m_eventsSinceStep = 0;
    m_counterWord = 0;
}

int32_t CGameWork::setTicketsPerCredit(const int32_t n) {
    // An out-of-range count would let a credit buy nothing or too much: keep it in range.
    m_ticketsPerCredit = std::clamp(n, MIN_TICKETS, MAX_TICKETS);
    return m_ticketsPerCredit;
}

void CGameWork::resetTickets() {
    m_ticketsLeft = m_ticketsPerCredit;
}

// With 3 tickets, each call adds the finished game's time, decrements, and starts a recorded game
// only while tickets remain, so the third call ends at 0 without starting one. At 0 or below it
// only pins the count at 0.
void CGameWork::consumeTicket() {
    if (m_ticketsLeft <= 0) {
        m_ticketsLeft = 0;
        return;
    }
    if (!isDemo()) {
        playRecordAddGameTime();
    }
    --m_ticketsLeft;
    if (m_ticketsLeft > 0 && !isDemo()) {
        playRecordStartGame();
    }
}

bool CGameWork::hasNoTicketLeft() const {
    return m_ticketsLeft <= 0 && !isDemo();
}

void CGameWork::storeEventResult(const uint32_t event, const uint32_t player, const uint8_t grade,
                                 const float value, const uint8_t played, const int32_t key,
                                 const uint8_t extra) {
    // Demo play and out-of-range events or players store nothing, not even the last results.
    if (isDemo() || event >= NR_EVENTS || player >= 2) {
        return;
    }
    m_lastValue[player] = value;
    m_lastGrade[player] = grade;
    if (player == 0) {
        m_lastKey = key;
    }
    EventRecord& r = m_records[event];
    uint32_t slot = player;
    bool replace = true;
    // In battle each player's own slot is always overwritten. Otherwise only slot 0 counts: it is
    // replaced when empty (key -1), by a lower key, or by a better value at the same key. For a
    // lower-is-better 12.3 at key 2, 11.9 at key 2 replaces it and 10.0 at key 3 does not.
    if (!isBattleMode()) {
        slot = 0;
        const bool better = isLowerBetter(event) ? value < r.value[0] : value > r.value[0];
        replace = r.key == -1 || key < r.key || (key == r.key && better);
    }
    if (replace) {
        r.grade[slot] = grade;
        r.value[slot] = value;
        r.hasResult = 1;
        r.key = key;
        r.extra = extra;
        // Clearing entered lets registerLocalRanking enter the new result.
        r.entered = 0;
    }
    r.played = played;
    if (played != 0 && !isBattleMode()) {
        // Every third played event outside battle raises difficulty by one, up to 4: from 2, it is
        // 3 after three events and 4 after six.
        if (++m_eventsSinceStep >= EVENTS_PER_STEP) {
            m_difficulty = std::min(m_difficulty + 1, MAX_DIFFICULTY);
            m_eventsSinceStep = 0;
        }
    }
}

void CGameWork::setEventFlag(const uint32_t event, const uint32_t player, const uint8_t flag) {
    if (isDemo() || event >= NR_EVENTS || player >= 2) {
        return;
    }
    m_records[event].flag[player] = flag;
    m_lastFlag[player] = flag;
}

void CGameWork::resetLastResults() {
    m_lastValue[0] = m_lastValue[1] = 0.0f;
    m_lastFlag[0] = m_lastFlag[1] = 0;
    m_lastGrade[0] = m_lastGrade[1] = 0;
    m_lastKey = -1;
}

int32_t CGameWork::countPlayedEvents() const {
    return static_cast<int32_t>(std::count_if(std::begin(m_records), std::end(m_records),
                                              [](const EventRecord& r) { return r.played != 0; }));
}

RankingEntry CGameWork::rankingEntry(const EventRecord& record) const {
    // The name may fill all six bytes: the entry's twelve keep it terminated.
    RankingEntry entry{};
    std::memcpy(entry.name, m_name, NAME_SIZE);
    entry.character = m_character[0];
    entry.score = record.value[0];
    return entry;
}

bool CGameWork::isRankingUploadEnabled() const {
    return CGameSettings::valueOrDefault(GameSetting::NETWORK_RANKING) != 0;
}

// Each record with an unentered result enters once: its rank is looked up before the insert and
// kept as its key. A duel event with a nonzero key is not entered, and its key becomes -1. The
// table is saved once, after every event.
void CGameWork::registerLocalRanking() {
    if (isBattleMode()) {
        return;
    }
    for (uint32_t e = 0; e < NR_EVENTS; ++e) {
        EventRecord& r = m_records[e];
        if (r.hasResult == 0 || r.entered != 0) {
            continue;
        }
        if (isDuelEvent(e) && r.key != 0) {
            r.key = -1;
            continue;
        }
        const RankingEntry entry = rankingEntry(r);
        r.key = findLocalRank(entry, e);
        insertLocalRank(entry, e);
        r.entered = 1;
    }
    saveRankingData();
}

// Both loops use the same filter, so each record that queued an entry takes its rank back from
// ranks[e * 3], three slots per event.
void CGameWork::uploadEventRecords() {
    if (isBattleMode()) {
        return;
    }
    for (uint32_t e = 0; e < NR_EVENTS; ++e) {
        const EventRecord& r = m_records[e];
        if (r.hasResult == 0 || (isDuelEvent(e) && r.key != 0)) {
            continue;
        }
        RankingEntry entry = rankingEntry(r);
        setPendingRankEntry(entry, e);
    }
    int32_t ranks[RANKING_UPLOAD_RANKS] = {};
    startScoreUpload(ranks);
    for (uint32_t e = 0; e < NR_EVENTS; ++e) {
        EventRecord& r = m_records[e];
        if (r.hasResult != 0 && !(isDuelEvent(e) && r.key != 0)) {
            r.key = ranks[e * 3];
        }
    }
}

bool CGameWork::getUploadStatus(int32_t* const status) const {
    bool success = false;
    if (!getRankingRequestResult(&success)) {
        return false;
    }
    if (status != nullptr) {
        *status = success ? 200 : getLastUploadStatus();
    }
    return true;
}

// Compares the top row of the network board (when upload is on) or the local one with the event's
// reference. For lower-is-better with reference 10.0, a top of 9.8 gives 9.8 and an empty top of 0
// gives 10.0; higher-is-better takes the larger.
float CGameWork::getEventBestValue(const uint32_t event) const {
    if (event >= NR_EVENTS) {
        return 0.0f;
    }
    // Every table read hands out a whole board.
    RankingEntry board[RANKING_BOARD_ROWS] = {};
    if (isRankingUploadEnabled()) {
        getNetRankingTable(0, board, event);
    } else {
        getLocalRankingTable(0, board, event);
    }
    const RankingEntry& top = board[0];
    const float reference = EVENT_ROWS[event].referenceValue;
    if (isLowerBetter(event)) {
        if (top.score > -EMPTY_VALUE && top.score < EMPTY_VALUE) {
            return reference;
        }
        return std::min(top.score, reference);
    }
    return std::max(top.score, reference);
}

void CGameWork::setPlayerName(const char* const name) {
    // A name of six bytes has no terminator: copy and convert by length, never past six.
    std::memset(m_name, 0, sizeof(m_name));
    // strnlen stops at six bytes, so an unterminated six-byte name is still read within bounds.
    const size_t length = name != nullptr ? strnlen(name, NAME_SIZE) : 0;
    std::memcpy(m_name, name, length);
    ZqString wide;
    zqUtf82Char(m_name, static_cast<int>(length), wide);
    // Seven units, so the name passed to the operation log stays terminated even at six.
    char16_t units[NAME_SIZE + 1] = {};
    for (uint32_t i = 0; i < NAME_SIZE && i < wide.length(); ++i) {
        units[i] = wide.c_str()[i];
    }
    if (COperationLog* const log = getOperationLog()) {
        log->setPlayerName(units);
    }
}

// Pages 0..4 run inside boards 0..2. From the reset 5 and 3, the first call lands on page 0 of
// board 0, and page 4 of board 2 wraps to page 0 of board 0.
int32_t CGameWork::advanceRankingCursor() {
    if (++m_rankingPage >= 5) {
        m_rankingPage = 0;
        if (++m_rankingBoard >= 3) {
            m_rankingBoard = 0;
        }
    }
    return m_rankingPage;
}

void CGameWork::resetRankingCursor() {
    m_rankingPage = 5;
    m_rankingBoard = 3;
}

// The recorder's times are added before it is ended; the log gets GAME_END and is then flushed.
void CGameWork::endSession() {
    playRecordAddSessionTime();
    playRecordAddModeTime();
    playRecordEnd();
    m_entryState[0] = 0;
    m_entryState[1] = 0;
    if (COperationLog* const log = getOperationLog()) {
        log->addRecord(COperationLog::GAME_END, -1.0f, -1.0f, -1.0f);
        log->flush();
    }
}

uint32_t CGameWork::takeDemoEvent() {
    static constexpr EventId ROTATION[] = {EventId::HURDLES_110M, EventId::BOXING,
                                           EventId::SPRINT_100M, EventId::SHOOTING,
                                           EventId::TABLE_TENNIS};
    constexpr uint32_t LENGTH = static_cast<uint32_t>(std::size(ROTATION));
    // The modulo keeps the index in range even when the counter was never reset.
    const uint32_t event = eventNumber(ROTATION[m_demoRotation % LENGTH]);
    m_demoRotation = (m_demoRotation + 1) % LENGTH;
    return event;
}

void buildTotalResultList(CTotalResultEntry* const list, const CGameWork& work) {
    if (list == nullptr) {
        return;
    }
    // list must hold NR_EVENTS entries; the first pass takes records with a result, the second the
    // rest, and n caps the total.
    uint32_t n = 0;
    for (const bool withResult : {true, false}) {
        for (uint32_t e = 0; e < CGameWork::NR_EVENTS && n < CGameWork::NR_EVENTS; ++e) {
            const CGameWork::EventRecord& r = *work.getEventRecord(e);
            if ((r.hasResult != 0) != withResult) {
                continue;
            }
            CTotalResultEntry& entry = list[n++];
            entry.event = e;
            entry.value = r.value[0];
            entry.key = r.key;
            entry.hasResult = withResult ? 1 : 0;
            entry.extra = r.extra;
            // A duel event shows value 0 when it has a result but was not played, or when it has
            // no result and a nonzero key.
            const bool zeroed = withResult ? r.played == 0 : r.key != 0;
            if (CGameWork::isDuelEvent(e) && zeroed) {
                entry.value = 0.0f;
            }
        }
    }
}
