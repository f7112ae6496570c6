/*
 * Drives the ranking client from main1 once per frame through a state machine of IDLE, CHECK,
 * UPLOAD, DOWNLOAD and NAME_CHECK, with at most one RankingTransport request on the wire. In IDLE,
 * a request queued by requestUpload or requestNameCheck starts first; otherwise the download and
 * connection-check timers start theirs. Each update state polls until a result is stored in
 * m_results by kind, then returns to IDLE. An accepted download is copied into m_publishedImage,
 * which requestUpload also edits locally to estimate ranks and getNetRankingTable reads for the
 * boards. Changes of the ranking setting, the online flag or the active flag reset the machine.
 */
#include "dorvanex/screens/SPInternetRankingTask.h"

#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/screens/RankingProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The values given to setOfflineWord: online, ranking on but offline, and ranking off.
constexpr int32_t OFFLINE_WORD_ONLINE = 0;
constexpr int32_t OFFLINE_WORD_OFFLINE = 1;
constexpr int32_t OFFLINE_WORD_OFF = 2;
// The same result codes pollRankingRequest returns.
constexpr int32_t RESULT_OK = 200;
constexpr int32_t RESULT_RUNNING = -1;
constexpr int32_t RESULT_NO_CONNECTION = -2;
constexpr int32_t RESULT_START_FAILED = -3;
constexpr int32_t NO_ENTRY = -1;
constexpr uint8_t PLACEHOLDER_NAME[] = "GUEST   ";

int32_t rankingSetting() {
    return CGameSettings::valueOrDefault(GameSetting::NETWORK_RANKING);
}

// The image's block of a game id, or -1.
int32_t findBlock(const uint8_t* const image, const int32_t gameId) {
    // Compares the first 32-bit word of each block with the id; the first match wins.
    for (uint32_t b = 0; b < rankproto::GAMES; ++b) {
        if (ZqByteReader::load<uint32_t>(image + b * rankproto::BLOCK_SIZE) ==
            static_cast<uint32_t>(gameId)) {
            return static_cast<int32_t>(b);
        }
    }
    return -1;
}

} // namespace

// Truncates toward zero after scaling, so -3.7f gives -370 and 12.345f gives 1234. NaN gives 0,
// and infinities or huge values clamp to the int32 range.
int32_t toScore100(const float score) {
    const double v = std::trunc(static_cast<double>(score) * 100.0);
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(v, double{std::numeric_limits<int32_t>::min()},
                                           double{std::numeric_limits<int32_t>::max()}));
}

// Expects filled rows before empty ones, best first; for an ascending game a lower score is
// better. The binary search treats an empty row as lying after the new score and remembers it in
// firstFree. Returns the row the entry took, or -1 when it ranks behind every row of a full table.
int32_t insertNetRankingEntry(uint8_t* const table, const int32_t gameId, const char* const name,
                              const int32_t score100, const int32_t country) {
    using namespace rankproto;
    const auto at = [&](const int32_t i) {
        return table + static_cast<size_t>(i) * NET_ENTRY_SIZE;
    };
    const auto empty = [&](const int32_t i) { return at(i)[0] == 0; };
    const auto score = [&](const int32_t i) {
        return ZqByteReader::load<int32_t>(at(i) + NET_ENTRY_SCORE);
    };
    const bool ascending = isAscendingGame(gameId);
    // Positive: the new score is worse than entry i. In 64 bits, so that no server score
    // overflows the difference.
    const auto worse = [&](const int32_t i) {
        const int64_t d = int64_t{score100} - int64_t{score(i)};
        return ascending ? d : -d;
    };
    constexpr int32_t ROWS = static_cast<int32_t>(TABLE_ROWS);
    int32_t lo = 0;
    int32_t hi = ROWS - 1;
    int32_t firstFree = -1;
    int32_t position = -1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        if (empty(mid)) {
            firstFree = mid;
            hi = mid - 1;
            continue;
        }
        const int64_t d = worse(mid);
        if (d > 0) {
            lo = mid + 1;
        } else if (d < 0) {
            hi = mid - 1;
        } else {
            // Equal scores already in the table stay ahead.
            position = mid;
            // Example: rows 900, 700, 700, 500 in a descending game and a new 700. The search
            // stops on a 700 and walks past both, so the new entry takes row 3 and the 500 moves
            // down.
            while (position < ROWS && !empty(position) && score(position) == score100) {
                ++position;
            }
            break;
        }
    }
    // With no equal score, lo is the first row the new score beats or the first empty row.
    if (position < 0) {
        position = lo;
    }
    if (position >= ROWS) {
        return -1;
    }
    // Moves down up to the free slot found, else to the end (the last falls off).
    const int32_t last = firstFree >= position ? firstFree : ROWS - 1;
    std::memmove(at(position + 1), at(position),
                 static_cast<size_t>(last - position) * NET_ENTRY_SIZE);
    NetRankingEntry e{};
    // The name is cut to TEXT_SIZE - 1 bytes; e is zeroed, so the name stays terminated.
    const size_t n = name != nullptr ? strnlen(name, TEXT_SIZE - 1) : 0;
    std::memcpy(e.name, name, n);
    e.score100 = score100;
    e.country = country;
    writeNetEntry(at(position), e);
    return position;
}

std::unique_ptr<CRankingClient> SPInternetRankingTask::create() {
    return std::make_unique<SPInternetRankingTask>();
}

SPInternetRankingTask::~SPInternetRankingTask() {
    shutdownRankingTransport(m_transport);
}

// The forced flags and full elapsed times make the first idle frame start a download and the
// following idle frame a connection check. m_checkPending stays set until that check ends.
uint32_t SPInternetRankingTask::init() {
    m_online = false;
    m_onlineSeen = false;
    m_downloaded = false;
    m_downloadBuffer.assign(rankproto::IMAGE_SIZE, 0);
    m_publishedImage.assign(rankproto::IMAGE_SIZE, 0);
    reset();
    m_checkElapsed = CHECK_INTERVAL_MS;
    m_checkForced = true;
    m_checkPending = true;
    m_downloadElapsed = DOWNLOAD_INTERVAL_MS;
    m_downloadForced = true;
    m_active = true;
    m_rankingSetting = rankingSetting();
    // Without a connection every start fails and the task stays idle and offline.
    m_transportOpen = initRankingTransport(m_transport, 0);
    return 0;
}

// The transport is shut down too, so later starts fail until init runs again.
void SPInternetRankingTask::quit() {
    shutdownRankingTransport(m_transport);
    m_transportOpen = false;
    m_downloadBuffer = {};
    m_publishedImage = {};
}

// Records what was in progress before clearing it, so the caller of a dropped upload or name check
// reads no connection and a waiting check page is released. m_online and the timers are kept.
void SPInternetRankingTask::reset() {
    const bool requestDropped = m_pendingRequest != State::IDLE;
    const bool checkDropped = m_state == State::CHECK;
    // A request on the wire is dropped with its connection state; the next start reconnects.
    if (m_transport.connection != nullptr) {
        m_transport.type = RankingTransport::NONE;
    }
    m_state = State::IDLE;
    m_pendingRequest = State::IDLE;
    m_inFlight = false;
    m_requestOk = false;
    m_uploadIndex = -1;
    m_nameReply = 0;
    m_nameToCheck[0] = 0;
    for (Outcome& o : m_results) {
        o = Outcome{};
    }
    // A request dropped here did not succeed: the upload screen must not read success.
    if (requestDropped) {
        m_results[KIND_REQUEST].result = RESULT_NO_CONNECTION;
    }
    if (checkDropped) {
        m_checkPending = false;
    }
}

uint32_t SPInternetRankingTask::main1(const float timeTick) {
    const int32_t setting = rankingSetting();
    CGameWork& work = CGameWork::getInstance();
    // A setting change drops any work in progress; switching ranking off also marks the task
    // offline.
    if (setting != m_rankingSetting) {
        m_rankingSetting = setting;
        reset();
        if (setting == 0) {
            work.setOfflineWord(OFFLINE_WORD_OFF);
            m_online = false;
        }
    }
    // m_online changes inside the update functions, so the reset follows on the next frame.
    if (m_onlineSeen != m_online) {
        reset();
        m_onlineSeen = m_online;
    }
    if (m_rankingSetting != 0) {
        work.setOfflineWord(m_online ? OFFLINE_WORD_ONLINE : OFFLINE_WORD_OFFLINE);
        if (m_active) {
            switch (m_state) {
            case State::IDLE:
                updateIdle();
                break;
            case State::CHECK:
                updateCheck();
                break;
            case State::UPLOAD:
                updateUpload();
                break;
            case State::DOWNLOAD:
                updateDownload();
                break;
            case State::NAME_CHECK:
                updateNameCheck();
                break;
            }
        }
    }
    // The timers advance even while ranking is off or the task is inactive, so when either turns
    // back on, a due download or check starts on the first idle frame.
    m_checkElapsed += timeTick;
    m_downloadElapsed += timeTick;
    return 0;
}

// The stored result changes only when the transfer has ended; while it runs, the outcome keeps its
// earlier value.
int32_t SPInternetRankingTask::poll(const Kind kind) {
    Outcome& o = m_results[kind];
    const int32_t result = pollRankingRequest(m_transport, &o.error, &o.status);
    if (result != RESULT_RUNNING) {
        o.result = result;
    }
    return result;
}

void SPInternetRankingTask::updateIdle() {
    // A queued request goes before both timers; clearing m_inFlight makes its update function
    // start it on the next frame.
    if (m_pendingRequest != State::IDLE) {
        m_inFlight = false;
        m_state = m_pendingRequest;
        return;
    }
    // The download is tried before the check, so a running download keeps the check waiting until
    // the state is idle again.
    if (m_downloadForced || m_downloadElapsed >= DOWNLOAD_INTERVAL_MS) {
        m_downloadForced = false;
        m_downloadElapsed = 0.0f;
        if (startGetRanking(m_transport, m_downloadBuffer.data(),
                            &m_results[KIND_DOWNLOAD].error)) {
            m_state = State::DOWNLOAD;
        } else {
            // A download that cannot start is over, as a failed check is: its error is set
            // and it must not read as 200.
            m_results[KIND_DOWNLOAD].result = RESULT_START_FAILED;
        }
        return;
    }
    if (m_checkForced || m_checkElapsed >= CHECK_INTERVAL_MS) {
        m_checkForced = false;
        m_checkElapsed = 0.0f;
        if (startConnectionCheck(m_transport, &m_results[KIND_CHECK].error)) {
            m_state = State::CHECK;
        } else {
            // A check that cannot start is over: the check page must not wait for it.
            m_online = false;
            m_checkPending = false;
            m_results[KIND_CHECK].result = RESULT_START_FAILED;
        }
    }
}

void SPInternetRankingTask::updateCheck() {
    const int32_t result = poll(KIND_CHECK);
    if (result == RESULT_RUNNING) {
        return;
    }
    m_state = State::IDLE;
    m_checkPending = false;
    if (result == RESULT_OK) {
        m_online = true;
        // Until an image has been published, each successful check forces a download.
        if (!m_downloaded) {
            m_downloadForced = true;
        }
    } else {
        m_online = false;
    }
}

// Every end of a user request goes through here, which makes getRequestResult answer again.
void SPInternetRankingTask::endRequest() {
    m_state = State::IDLE;
    m_pendingRequest = State::IDLE;
    m_inFlight = false;
}

void SPInternetRankingTask::failRequest(const int32_t result) {
    m_requestOk = false;
    m_results[KIND_REQUEST].result = result;
    endRequest();
}

// Both branches store ERROR_TIMEOUT with result -3, so the caller sees a timed-out request whether
// it was queued or on the wire.
void SPInternetRankingTask::cancelRequest() {
    if (m_pendingRequest == State::IDLE) {
        return;
    }
    if (m_state != m_pendingRequest) {
        // Still queued behind a download or check, which goes on.
        m_pendingRequest = State::IDLE;
        m_requestOk = false;
        m_results[KIND_REQUEST].result = RESULT_START_FAILED;
        m_results[KIND_REQUEST].error = ZqHttpConnection::ERROR_TIMEOUT;
        return;
    }
    // Only a request already started needs its transfer closed.
    if (m_inFlight) {
        abortRankingRequest(m_transport);
    }
    m_results[KIND_REQUEST].error = ZqHttpConnection::ERROR_TIMEOUT;
    failRequest(RESULT_START_FAILED);
}

// A start that found no connection gives -2; any other failed start gives -3 with the error the
// start wrote.
void SPInternetRankingTask::takeStart(const bool started) {
    m_requestOk = started;
    if (!started) {
        failRequest(m_transport.connection == nullptr ? RESULT_NO_CONNECTION : RESULT_START_FAILED);
        return;
    }
    m_inFlight = true;
}

int32_t SPInternetRankingTask::pollInFlight() {
    const int32_t result = poll(KIND_REQUEST);
    if (result != RESULT_RUNNING) {
        m_inFlight = false;
    }
    return result;
}

// Sends one entry per transfer: it skips events without a character, starts the next entry, and
// after a 200 returns here with m_inFlight false to start the one after.
void SPInternetRankingTask::updateUpload() {
    if (!m_inFlight) {
        while (m_uploadIndex < static_cast<int32_t>(RANKING_EVENTS) &&
               m_uploadEntries[m_uploadIndex].character == NO_ENTRY) {
            ++m_uploadIndex;
        }
        if (m_uploadIndex >= static_cast<int32_t>(RANKING_EVENTS)) {
            endRequest();
            return;
        }
        const int32_t event = m_uploadIndex;
        const RankingEntry& e = m_uploadEntries[event];
        // One byte longer than the entry's name and zeroed, so a full-length name is still
        // terminated.
        char name[sizeof e.name + 1] = {};
        std::memcpy(name, e.name, sizeof e.name);
        // No reply buffer is given, so a 200 counts only if the transfer received no bytes. The
        // index already points past this entry when its reply is polled.
        const bool started = startEntryRanking(
            m_transport, static_cast<uint32_t>(eventToGameId(event)), name, toScore100(e.score),
            characterToCountryCode(e.character), nullptr, &m_results[KIND_REQUEST].error);
        m_uploadIndex = event + 1;
        takeStart(started);
        return;
    }
    const int32_t result = pollInFlight();
    if (result == RESULT_RUNNING) {
        return;
    }
    if (result != RESULT_OK) {
        // The entries already sent stay sent; the rest are dropped.
        failRequest(result);
        return;
    }
    // Each accepted entry keeps m_requestOk true. The request ends once the index has passed the
    // last event; otherwise the next frame starts the following entry.
    m_requestOk = true;
    if (m_uploadIndex >= static_cast<int32_t>(RANKING_EVENTS)) {
        endRequest();
    }
}

void SPInternetRankingTask::updateDownload() {
    const int32_t result = poll(KIND_DOWNLOAD);
    if (result == RESULT_RUNNING) {
        return;
    }
    m_state = State::IDLE;
    // Only an image the request layer accepted is published: an empty or unchanged answer
    // leaves the last one.
    if (result == RESULT_OK && takeRankingChanged(m_transport, true)) {
        publishImage(m_downloadBuffer.data());
    }
}

// Setting m_downloaded enables getPublishedImage, the boards and the rank estimates.
void SPInternetRankingTask::publishImage(const uint8_t* const image) {
    m_publishedImage.assign(image, image + rankproto::IMAGE_SIZE);
    m_downloaded = true;
}

// m_nameReply receives the server's reply bytes; m_requestOk reflects only whether the transfer
// ended with 200.
void SPInternetRankingTask::updateNameCheck() {
    if (!m_inFlight) {
        const bool started = startTabooCheck(m_transport, m_nameToCheck, &m_nameReply,
                                             &m_results[KIND_REQUEST].error);
        takeStart(started);
        return;
    }
    const int32_t result = pollInFlight();
    if (result == RESULT_RUNNING) {
        return;
    }
    m_requestOk = result == RESULT_OK;
    endRequest();
}

bool SPInternetRankingTask::setTimeout(const uint32_t ms) {
    // Clamped before the cast, so values above INT32_MAX, such as 0xFFFFFFFF, become INT32_MAX
    // instead of negative.
    return setRankingHttpTimeout(m_transport, static_cast<int>(std::min<uint32_t>(ms, INT32_MAX)));
}

void SPInternetRankingTask::requestConnectionCheck() {
    // A check already running clears m_checkPending when it ends, so it is not forced a second
    // time.
    if (m_state != State::CHECK) {
        m_checkForced = true;
    }
    m_checkPending = true;
}

// False while an upload or name check is queued or running; otherwise ok receives whether the last
// one succeeded.
bool SPInternetRankingTask::getRequestResult(bool* const ok) const {
    if (m_pendingRequest != State::IDLE) {
        return false;
    }
    if (ok != nullptr) {
        *ok = m_requestOk;
    }
    return true;
}

// A second request while one is pending is ignored. The result is preset to 200 so that a stale
// failure is not read before the new request ends.
void SPInternetRankingTask::requestNameCheck(const char* const name) {
    if (m_pendingRequest != State::IDLE || name == nullptr) {
        return;
    }
    // A copy: the caller's buffer may be gone before a later frame starts the request.
    std::memset(m_nameToCheck, 0, sizeof m_nameToCheck);
    std::memcpy(m_nameToCheck, name, strnlen(name, CHECKED_NAME_MAX));
    m_pendingRequest = State::NAME_CHECK;
    m_requestOk = false;
    m_nameReply = 0;
    m_results[KIND_REQUEST].result = RESULT_OK;
}

// With ranking off or nothing to send, m_pendingRequest stays idle, so getRequestResult answers at
// once with ok false. The ranks are computed whether or not the entries were queued.
void SPInternetRankingTask::requestUpload(const RankingEntry* const entries,
                                          int32_t* const ranksOut) {
    if (entries == nullptr) {
        return;
    }
    if (m_pendingRequest == State::IDLE) {
        const bool anything = std::any_of(entries, entries + RANKING_EVENTS,
                                          [](const auto& e) { return e.character != NO_ENTRY; });
        m_results[KIND_REQUEST].result = RESULT_OK;
        m_requestOk = false;
        // With ranking off nothing will ever be sent: the request is over at once.
        if (m_rankingSetting != 0 && anything) {
            m_pendingRequest = State::UPLOAD;
            std::copy_n(entries, RANKING_EVENTS, m_uploadEntries);
            m_uploadIndex = 0;
        }
    }
    if (ranksOut == nullptr) {
        return;
    }
    // A position only where a real insertion made one.
    std::fill_n(ranksOut, RANKING_UPLOAD_RANKS, -1);
    // Ranks come from inserting the entries into the published image itself. The boards show them
    // until a changed download replaces the image, and an unchanged download keeps them. Each
    // event has one slot per table kind, at event * 3 + kind.
    if (!m_downloaded) {
        return;
    }
    for (uint32_t event = 0; event < RANKING_EVENTS; ++event) {
        const RankingEntry& e = entries[event];
        if (e.character == NO_ENTRY) {
            continue;
        }
        const int32_t gameId = eventToGameId(static_cast<int32_t>(event));
        const int32_t block = findBlock(m_publishedImage.data(), gameId);
        if (block < 0) {
            continue;
        }
        char name[sizeof e.name + 1] = {};
        std::memcpy(name, e.name, sizeof e.name);
        for (uint32_t kind = 0; kind < rankproto::TABLE_KINDS; ++kind) {
            uint8_t* const table = m_publishedImage.data() +
                                   rankproto::tableOffset(static_cast<uint32_t>(block), kind);
            ranksOut[event * 3 + kind] = insertNetRankingEntry(
                table, gameId, name, toScore100(e.score), characterToCountryCode(e.character));
        }
    }
}

// Turning the task off or on drops any request in progress; while inactive, main1 runs no state.
void SPInternetRankingTask::setActive(const bool on) {
    if (on != m_active) {
        m_active = on;
        reset();
    }
}

// Null until the first download has been published.
const uint8_t* SPInternetRankingTask::getPublishedImage() const {
    return m_downloaded ? m_publishedImage.data() : nullptr;
}

// Always fills the placeholder rows first, so out is usable even when there is no image, event or
// block; only a null out returns false. Rows with an empty name keep the placeholder.
bool SPInternetRankingTask::getNetRankingTable(const uint32_t kind, RankingEntry* const out,
                                               const uint32_t event) const {
    if (out == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < RANKING_BOARD_ROWS; ++i) {
        out[i] = RankingEntry{};
        std::memcpy(out[i].name, PLACEHOLDER_NAME, sizeof PLACEHOLDER_NAME);
        out[i].character = CGameWork::NO_CHARACTER;
    }
    if (!m_downloaded || event >= RANKING_EVENTS || kind >= rankproto::TABLE_KINDS) {
        return true;
    }
    const int32_t block =
        findBlock(m_publishedImage.data(), eventToGameId(static_cast<int32_t>(event)));
    if (block < 0) {
        return true;
    }
    const uint8_t* const table =
        m_publishedImage.data() + rankproto::tableOffset(static_cast<uint32_t>(block), kind);
    for (uint32_t i = 0; i < RANKING_BOARD_ROWS; ++i) {
        const rankproto::NetRankingEntry e =
            rankproto::readNetEntry(table + i * rankproto::NET_ENTRY_SIZE);
        if (e.name[0] == 0) {
            continue;
        }
        RankingEntry& r = out[i];
        std::memset(r.name, 0, sizeof r.name);
        std::memcpy(r.name, e.name, strnlen(e.name, RANKING_NAME_KEPT - 1));
        // Example: 1234 becomes 12.34.
        r.score = static_cast<float>(e.score100 / 100.0);
        r.character = countryCodeToCharacter(e.country);
    }
    return true;
}
