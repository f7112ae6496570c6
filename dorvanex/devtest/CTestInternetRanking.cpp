/*
 * Runs the ranking test chapter. The menu picks a request type and its values, startRequest sends
 * the request through a ranking transport, and while an answer is pending each frame goes to
 * pollRequest alone. compose prints the menu, then either a waiting line or the last sent
 * request's outcome read from the reply buffers. onCreate borrows the ranking task's transport and
 * sets the task inactive, or builds a transport of its own when none is connected; release
 * reverses both. Player 0's buttons move the cursor and start, and player 1's change the value.
 */
#include "dorvanex/devtest/CTestInternetRanking.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/play/NameFilter.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/screens/RankingProtocol.h"
#include "dorvanex/screens/RankingTransport.h"
#include "dorvanex/screens/SPInternetRankingTask.h"
#include "zq/zq.h"

#include <cstring>
#include <memory>

namespace {

// Indexed by Type, so its order must follow the enum's.
constexpr const char* TYPE_NAMES[CTestInternetRanking::NR_TYPES] = {
    "Connection Check", "Commit Score", "Get Rank", "Taboo Check"};
constexpr int32_t TEXT_X = 50;
constexpr int32_t CURSOR_X = 10;
constexpr int32_t FIRST_Y = 100;
constexpr int32_t LINE_STEP = 30;
// The result area begins right under the last menu line.
constexpr int32_t RESULT_Y = FIRST_Y + LINE_STEP * CTestInternetRanking::NR_LINES;
constexpr int32_t RESULT_STEP = 20;
// One column per table kind, so the tables of a Get answer stand side by side.
constexpr int32_t TABLE_X[rankproto::TABLE_KINDS] = {10, 350, 690};
constexpr int32_t GAMES = static_cast<int32_t>(rankproto::GAMES);
// The country line runs from 1 to 10 and wraps around.
constexpr int32_t COUNTRIES = 10;
constexpr uint32_t NAME_LETTERS_MAX = 8;

// The connection writes these replies from its own thread; they outlive any chapter, so that
// a request still under way when the chapter goes never writes into freed memory.
uint8_t g_commitReply[rankproto::ENTRY_REPLY_SIZE] = {};
uint8_t g_tabooReply[rankproto::TABOO_REPLY_SIZE] = {};

SPInternetRankingTask* rankingTask() {
    // Null when no client exists or it is not this task type. onCreate then builds its own
    // transport.
    return dynamic_cast<SPInternetRankingTask*>(getRankingClient());
}

int32_t wrap(const int32_t value, const int32_t low, const int32_t high) {
    const int32_t span = high - low + 1;
    // The second modulo turns a negative remainder positive: wrap(-1, 0, 3) = 0 + ((-1 % 4) + 4) %
    // 4 = 3, so stepping down from the first value gives the last.
    return low + ((value - low) % span + span) % span;
}

const char* yesNo(const bool b) {
    return b ? "true" : "false";
}

} // namespace

std::string CTestInternetRanking::printableName(const uint8_t* const field) {
    // The field need not end in a NUL: copied into one byte more, bounded and terminated.
    char name[rankproto::TEXT_SIZE + 1] = {};
    std::memcpy(name, field, rankproto::TEXT_SIZE);
    // An empty field is shown as "***".
    return name[0] != 0 ? std::string(name) : std::string("***");
}

const char* CTestInternetRanking::refusedTestWord() {
    // The first word of the name filter. randomName sends it about one time in three, so refusals
    // can be seen.
    return NAME_FILTER[0].word;
}

CTestInternetRanking::CTestInternetRanking() = default;

CTestInternetRanking::~CTestInternetRanking() {
    release();
}

bool CTestInternetRanking::onCreate() {
    // The zero-filled buffer that a Get request writes its ranking image into, sized IMAGE_SIZE.
    m_image.assign(rankproto::IMAGE_SIZE, 0);
    SPInternetRankingTask* const task = rankingTask();
    if (task != nullptr) {
        // The task stays inactive for the chapter's lifetime, and release sets it active again.
        task->setActive(false);
        m_transport = &task->transport();
    }
    // Falls back to a transport of its own both when there is no task and when the task's
    // transport has no connection.
    if (m_transport == nullptr || m_transport->connection == nullptr) {
        m_ownTransport = std::make_unique<RankingTransport>();
        initRankingTransport(*m_ownTransport, 0);
        setRankingHttpTimeout(*m_ownTransport, static_cast<int>(getRankingTimeout()));
        m_transport = m_ownTransport.get();
    }
    // Set on whichever transport is in use, and cleared again in release.
    setAcceptUnchangedRanking(*m_transport, true);
    return true;
}

void CTestInternetRanking::release() {
    // Guards against a second call: the destructor calls release even after the sequence has
    // already done so.
    if (m_transport == nullptr) {
        return;
    }
    setAcceptUnchangedRanking(*m_transport, false);
    if (m_ownTransport != nullptr) {
        shutdownRankingTransport(*m_ownTransport);
        m_ownTransport.reset();
    } else if (m_waiting && m_transport->connection != nullptr) {
        // The task starts afresh; the answer to this chapter's request is not its own.
        m_transport->connection->disconnect();
        m_transport->type = RankingTransport::NONE;
    }
    m_transport = nullptr;
    if (SPInternetRankingTask* const task = rankingTask()) {
        task->setActive(true);
    }
}

std::string CTestInternetRanking::randomName() const {
    // About one name in three is the refused word. The rest have 1 + r % 8 letters, so 1 to 8, and
    // each letter's case is chosen separately.
    if (getGameRandom() % 3 == 0) {
        return refusedTestWord();
    }
    const uint32_t length = 1 + getGameRandom() % NAME_LETTERS_MAX;
    std::string name;
    for (uint32_t i = 0; i < length; ++i) {
        const char base = getGameRandom() % 2 == 0 ? 'a' : 'A';
        // The offset 0 to 25 keeps each character within the letters of the chosen case.
        name += static_cast<char>(base + static_cast<char>(getGameRandom() % 26));
    }
    return name;
}

void CTestInternetRanking::stepValue(const int32_t step) {
    switch (static_cast<Line>(m_cursor)) {
    case Line::TYPE:
        m_type = static_cast<Type>(wrap(static_cast<int32_t>(m_type) + step, 0, NR_TYPES - 1));
        break;
    case Line::GAME_ID:
        m_gameId = wrap(m_gameId + step, 1, GAMES);
        break;
    case Line::SCORE:
        // Scores move in whole SCORE_STEP units: divided, wrapped over 0 to SCORE_MAX /
        // SCORE_STEP, then multiplied back. Stepping past the top gives 0, and stepping down from
        // 0 gives the top multiple.
        m_score = wrap(m_score / SCORE_STEP + step, 0, SCORE_MAX / SCORE_STEP) * SCORE_STEP;
        break;
    case Line::COUNTRY:
        m_country = wrap(m_country + step, 1, COUNTRIES);
        break;
    case Line::START:
        break;
    }
}

void CTestInternetRanking::startRequest() {
    RankingTransport& t = *m_transport;
    // The sent values are kept apart, so the result area still describes this request after the
    // menu values change.
    m_sentType = m_type;
    m_sentGameId = m_gameId;
    m_sentScore = m_score;
    m_sentCountry = m_country;
    m_name.clear();
    m_error = 0;
    m_status = 0;
    m_result = 0;
    switch (m_type) {
    case Type::CHECK:
        m_started = startConnectionCheck(t, &m_error);
        break;
    case Type::COMMIT:
        m_name = randomName();
        // Zeroed first so that bytes from an earlier reply never show in this one.
        std::memset(g_commitReply, 0, sizeof g_commitReply);
        m_started = startEntryRanking(t, static_cast<uint32_t>(m_gameId), m_name.c_str(), m_score,
                                      m_country, g_commitReply, &m_error);
        break;
    case Type::GET:
        m_started = startGetRanking(t, m_image.data(), &m_error);
        break;
    case Type::TABOO:
        m_name = randomName();
        std::memset(g_tabooReply, 0, sizeof g_tabooReply);
        m_started = startTabooCheck(t, m_name.c_str(), g_tabooReply, &m_error);
        break;
    }
    m_done = false;
    m_waiting = m_started;
    if (!m_started) {
        // A request that could not start is shown at once as done, with result -2, and is never
        // polled.
        m_result = -2;
        m_done = true;
    }
}

void CTestInternetRanking::pollRequest() {
    const int32_t result = pollRankingRequest(*m_transport, &m_error, &m_status);
    // -1 means still pending. Any other value is final, and compose counts only 200 as success.
    if (result == -1) {
        return;
    }
    m_result = result;
    m_waiting = false;
    m_done = true;
}

bool CTestInternetRanking::onUpdate(float) {
    // While waiting, every input is ignored, so neither the values nor the transport change under
    // the request.
    if (m_waiting) {
        pollRequest();
        return false;
    }
    if (isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
        m_cursor = (m_cursor + NR_LINES - 1) % NR_LINES;
    }
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2)) {
        m_cursor = (m_cursor + 1) % NR_LINES;
    }
    if (isPlayerButtonOn(1, CInputManager::BUTTON_0)) {
        stepValue(-1);
    }
    if (isPlayerButtonOn(1, CInputManager::BUTTON_2)) {
        stepValue(1);
    }
    if (static_cast<Line>(m_cursor) == Line::START &&
        isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        startRequest();
    }
    return false;
}

void CTestInternetRanking::composeCommit(int32_t y) {
    addLinef(TEXT_X, y, "Send data: player name:%s mini game:%d score:%d country:%d",
             m_name.c_str(), m_sentGameId, m_sentScore, m_sentCountry);
    // The reply is read only after a 200 answer.
    if (m_result != 200) {
        return;
    }
    const auto rank = [](const uint32_t i) {
        // The name field is followed by three 4-byte ranks, at offsets TEXT_SIZE + 0, 4 and 8, for
        // all, monthly and weekly.
        return ZqByteReader::load<int32_t>(g_commitReply + rankproto::TEXT_SIZE + 4 * i);
    };
    y += RESULT_STEP;
    addLine(TEXT_X, y, "Response Data:");
    addLinef(TEXT_X, y + RESULT_STEP, "   Player Name:%s", printableName(g_commitReply).c_str());
    addLinef(TEXT_X, y + RESULT_STEP * 2, "   All rank:%d", rank(0));
    addLinef(TEXT_X, y + RESULT_STEP * 3, "   Monthly rank:%d", rank(1));
    addLinef(TEXT_X, y + RESULT_STEP * 4, "   Weekly rank:%d", rank(2));
}

void CTestInternetRanking::composeGet(const int32_t y) {
    addLinef(TEXT_X, y, "mini game id: %d", m_sentGameId);
    if (m_result != 200) {
        return;
    }
    // The chosen game's block: the one that names it, else its place in the image.
    uint32_t block = static_cast<uint32_t>(m_sentGameId - 1);
    for (uint32_t b = 0; b < rankproto::GAMES; ++b) {
        if (ZqByteReader::load<uint32_t>(m_image.data() + b * rankproto::BLOCK_SIZE) ==
            static_cast<uint32_t>(m_sentGameId)) {
            block = b;
            break;
        }
    }
    for (int32_t row = 0; row < GET_ROWS; ++row) {
        for (uint32_t kind = 0; kind < rankproto::TABLE_KINDS; ++kind) {
            // Row r of a table kind lies r * NET_ENTRY_SIZE bytes after that table's start in the
            // block.
            const uint8_t* const entry = m_image.data() + rankproto::tableOffset(block, kind) +
                                         static_cast<uint32_t>(row) * rankproto::NET_ENTRY_SIZE;
            addLinef(TABLE_X[kind], y + RESULT_STEP * (row + 1), "%2d   %8s - %5d - %1d", row + 1,
                     printableName(entry).c_str(),
                     ZqByteReader::load<int32_t>(entry + rankproto::NET_ENTRY_SCORE),
                     ZqByteReader::load<int32_t>(entry + rankproto::NET_ENTRY_COUNTRY));
        }
    }
}

void CTestInternetRanking::compose() {
    addLinef(TEXT_X, FIRST_Y, "Test Type: %s", TYPE_NAMES[static_cast<int32_t>(m_type)]);
    addLine(TEXT_X, FIRST_Y + LINE_STEP, "Start Request");
    addLinef(TEXT_X, FIRST_Y + LINE_STEP * 2, "Mini game id: %d", m_gameId);
    addLinef(TEXT_X, FIRST_Y + LINE_STEP * 3, "Score: %d", m_score);
    addLinef(TEXT_X, FIRST_Y + LINE_STEP * 4, "Country: %d", m_country);
    addLine(CURSOR_X, FIRST_Y + LINE_STEP * m_cursor, "->");
    if (m_waiting) {
        addLine(TEXT_X, RESULT_Y, "Checking...");
        return;
    }
    // Nothing shows under the menu until the first request has finished.
    if (!m_done) {
        return;
    }
    addLinef(TEXT_X, RESULT_Y, "Requst:%s IR EC:%d, ZQ HTTP EC:%u Other HRRP EC:%u",
             yesNo(m_started), m_result, m_error, m_status);
    const bool ok = m_result == 200;
    const int32_t y = RESULT_Y + RESULT_STEP;
    // Uses the sent type, not the menu's, so changing the type after an answer does not change how
    // that answer is shown.
    switch (m_sentType) {
    case Type::CHECK:
        addLinef(TEXT_X, y, "Connection Check: %s", yesNo(ok));
        break;
    case Type::COMMIT:
        addLinef(TEXT_X, y, "Commit Score: %s", yesNo(ok));
        composeCommit(y + RESULT_STEP);
        break;
    case Type::GET:
        addLinef(TEXT_X, y, "Get Rank: %s", yesNo(ok));
        composeGet(y + RESULT_STEP);
        break;
    case Type::TABOO:
        addLinef(TEXT_X, y, "Taboo Check: %s", yesNo(ok));
        addLinef(TEXT_X, y + RESULT_STEP, "Send data: player name:%s", m_name.c_str());
        if (ok) {
            addLinef(TEXT_X, y + RESULT_STEP * 2, "Response Data: Check State:%s",
                     yesNo(ZqByteReader::load<uint32_t>(g_tabooReply) != 0));
        }
        break;
    }
}
