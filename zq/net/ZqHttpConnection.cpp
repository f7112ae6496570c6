/*
 * Drives one pooled HTTP request through a small state machine. create takes a pool slot under the
 * pool's lock and opens a platform session; connect parses the URL and opens a request in
 * STATE_READY; transmitStart adds headers, records the buffers and sizes, and sends, entering
 * STATE_TRANSMITTING. The platform worker then calls headersAvailable, data, end and closing,
 * which move m_state to READY, FAILED or CLOSED while the main thread polls isTransmitFinished.
 * m_pCs guards the sizes shared with the worker, and m_state and m_errorCode are atomics. The
 * header getters query the answer of the current request.
 */
#include "zq/net/ZqHttpConnection.h"

#include "zq/net/ZqHttpUrl.h"
#include "zq/platform/os/lasterror.h"
#include "zq/platform/os/os.h"
#include "zq/system/ZqSystem.h"
#include "zq/thread/ZqCriticalSection.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

namespace {

// Empty text gives an empty string without calling the converter; otherwise the explicit length
// converts the whole string.
std::string utf8(const ZqString& text) {
    ZqStringMb out;
    if (!text.empty()) {
        zqChar2Utf8(text.data(), static_cast<int>(text.size()), out);
    }
    return out;
}

// Null gives an empty string, which create treats as not given (an empty proxy name drops the
// bypass list too).
std::string utf8(const char16_t* const text) {
    return text != nullptr ? utf8(ZqString(text)) : std::string();
}

ZqString utf16(const std::string& text) {
    ZqString out;
    if (!text.empty()) {
        zqUtf82Char(text.data(), static_cast<int>(text.size()), out);
    }
    return out;
}

// Sets the thread's last error and returns false, so each failing check ends in a single return.
bool failWith(const uint32_t code) {
    zqp::setLastError(code);
    return false;
}

} // namespace

ZqHttpConnection::ZqHttpConnection() = default;

ZqHttpConnection::~ZqHttpConnection() = default;

void ZqHttpConnection::sysInit() {
    init(NR_POOL);
}

unsigned int ZqHttpConnection::sysQuit() {
    // When m_vPool is null, quit is not called and 0 is returned.
    return m_vPool != nullptr ? quit() : 0;
}

ZqHttpConnection* ZqHttpConnection::create(const char16_t* const agent, const char16_t* const proxy,
                                           const char16_t* const bypass) {
    // These checks run before a pool slot is taken, so these failures leave the pool untouched.
    if (agent == nullptr) {
        zqp::setLastError(ERROR_BAD_ARGUMENT);
        return nullptr;
    }
    if (!zqp::httpAvailable()) {
        zqp::setLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (m_pCriticalSection == nullptr) {
        zqp::setLastError(ERROR_POOL_EMPTY);
        return nullptr;
    }
    // The guard lasts until create returns, so it covers the field resets and the session opening
    // as well as taking the slot.
    const ZqLockGuard hold(*m_pCriticalSection);
    ZqHttpConnection* const c = ZqFixList::create();
    if (c == nullptr) {
        zqp::setLastError(ERROR_POOL_EMPTY);
        return nullptr;
    }
    // Every field a transmission reads is set here rather than left to the slot's earlier
    // contents.
    c->m_method = METHOD_GET;
    c->m_bSent = false;
    c->m_state = STATE_CLOSED;
    c->m_errorCode = 0;
    c->m_sendSize = 0;
    c->m_expectedSize = 0;
    c->m_receivedSize = 0;
    c->m_pSendData = nullptr;
    c->m_pReceiveBuffer = nullptr;
    // If allocating the connection's own lock throws, the slot is handed back before the exception
    // goes on, so the pool does not lose it.
    try {
        c->m_pCs = std::make_unique<ZqCriticalSection>();
    } catch (...) {
        ZqFixList::release(c);
        throw;
    }
    // Without a proxy the bypass list means nothing.
    const std::string proxyName = utf8(proxy);
    c->m_pSession =
        zqp::HttpSession::open(utf8(agent), proxyName, proxyName.empty() ? "" : utf8(bypass));
    if (!c->m_pSession) {
        // release rather than ZqFixList::release: it also drops the lock made above, and its
        // disconnect does nothing because no request exists yet.
        c->release();
        zqp::setLastError(ERROR_OPEN);
        return nullptr;
    }
    // All four time-outs and the whole-transmission deadline start at 60000 ms; setTimeout changes
    // them later.
    const int t = static_cast<int>(DEFAULT_TIMEOUT_MS);
    c->m_pSession->setTimeouts(t, t, t, t);
    c->m_pSession->setDeadline(t);
    return c;
}

bool ZqHttpConnection::setTimeout(const int ms) {
    // False when there is no session or either platform call fails; setDeadline is not called when
    // setTimeouts fails.
    return m_pSession && m_pSession->setTimeouts(ms, ms, ms, ms) && m_pSession->setDeadline(ms);
}

bool ZqHttpConnection::connect(const char16_t* const url, const int method,
                               const uint32_t securityFlags, const void* const clientKey) {
    // Bad arguments and an unparsable URL fail before disconnect, so they leave any earlier
    // request as it was.
    if (url == nullptr || method < METHOD_GET || method > METHOD_POST || !m_pSession) {
        return failWith(ERROR_BAD_ARGUMENT);
    }
    ZqHttpUrl parts;
    if (!zqCrackHttpUrl(url, parts)) {
        return failWith(ERROR_CRACK_URL);
    }
    disconnect();
    m_method = method;

    // The path and the extra part are joined into one request target.
    m_pRequest = zqp::HttpRequest::open(*m_pSession, utf8(parts.host), parts.port,
                                        method == METHOD_POST ? "POST" : "GET",
                                        utf8(parts.path + parts.extra), parts.secure);
    if (!m_pRequest) {
        return failWith(ERROR_CONNECT);
    }
    if (!parts.user.empty()) {
        m_pRequest->setBasicCredentials(utf8(parts.user), utf8(parts.password));
    }
    if (parts.secure) {
        m_pRequest->setSecurityFlags(securityFlags);
        // The pointer value 1 is only a marker and is never read; any other non-null pointer is
        // read as CLIENT_KEY_SIZE bytes of key.
        if (reinterpret_cast<uintptr_t>(clientKey) == CLIENT_KEY_NO_CERTIFICATE) {
            m_pRequest->setNoClientCertificate();
        } else if (clientKey != nullptr) {
            uint32_t code = 0;
            switch (m_pRequest->setClientCertificate(static_cast<const uint8_t*>(clientKey))) {
            case zqp::HttpRequest::CertResult::Ok:
                break;
            case zqp::HttpRequest::CertResult::StoreFailed:
                code = ERROR_CERT_STORE;
                break;
            case zqp::HttpRequest::CertResult::NotFound:
                code = ERROR_CERT_NOT_FOUND;
                break;
            case zqp::HttpRequest::CertResult::SetFailed:
                code = ERROR_CERT_SET;
                break;
            }
            // On any certificate failure the request just opened is dropped, leaving the
            // connection in STATE_CLOSED rather than half prepared.
            if (code != 0) {
                disconnect();
                return failWith(code);
            }
        }
    }
    m_state = STATE_READY;
    return true;
}

bool ZqHttpConnection::transmitStart(const void* const sendData, const uint32_t sendSize,
                                     void* const receiveBuffer, const uint32_t rangeStart,
                                     const uint32_t receiveSize) {
    if (!m_pRequest) {
        return failWith(ERROR_NOT_CONNECTED);
    }
    if (m_state == STATE_TRANSMITTING) {
        return failWith(ERROR_TRANSMITTING);
    }
    // The limits are exclusive: a sendSize of exactly MAX_TRANSFER (0x100000) is refused.
    if (sendSize >= MAX_TRANSFER) {
        return failWith(ERROR_SEND_SIZE);
    }
    // In 64 bits: a range near the top of 32 bits must not wrap below the limit.
    if (uint64_t{rangeStart} + receiveSize >= MAX_TRANSFER) {
        return failWith(ERROR_RECEIVE_RANGE);
    }
    if (!m_pRequest->addHeader("Accept: */*") ||
        !m_pRequest->addHeader("Content-Type: application/octed-stream") ||
        !m_pRequest->addHeader("Connection: close")) {
        return failWith(zqp::HTTP_ERROR_INTERNAL);
    }
    // Example: rangeStart 100 and receiveSize 100 give "Range: bytes=100-199". A receiveSize of 0
    // sends no Range header.
    if (receiveSize != 0 &&
        !m_pRequest->addHeader("Range: bytes=" + std::to_string(rangeStart) + "-" +
                               std::to_string(rangeStart + receiveSize - 1))) {
        return failWith(zqp::HTTP_ERROR_INTERNAL);
    }
    {
        // The sizes are reset under m_pCs because data, on the worker, reads and writes them under
        // the same lock.
        const ZqLockGuard hold(*m_pCs);
        m_expectedSize = receiveSize;
        m_receivedSize = 0;
    }
    m_sendSize = sendSize;
    m_pSendData = sendData;
    m_pReceiveBuffer = static_cast<uint8_t*>(receiveBuffer);
    m_errorCode = 0;
    // The state is TRANSMITTING before send, so worker reports that arrive during send already
    // find it; data and end ignore every other state.
    m_state = STATE_TRANSMITTING;
    // GET sends no body, whatever sendData holds.
    const void* const body = m_method == METHOD_POST ? sendData : nullptr;
    if (!m_pRequest->send(body, body != nullptr ? sendSize : 0, this)) {
        // A request goes out once; a second send fails, and the transmission is over rather
        // than left running with nothing behind it.
        fail(zqp::HTTP_ERROR_INCORRECT_HANDLE_STATE);
        return failWith(zqp::HTTP_ERROR_INCORRECT_HANDLE_STATE);
    }
    // Tells disconnect that the worker may be running, so it must close the request and wait.
    m_bSent = true;
    return true;
}

bool ZqHttpConnection::isTransmitFinished(bool* const success, uint32_t* const received) {
    // Without a request the transmission counts as finished and failed, with ERROR_NOT_CONNECTED
    // as the last error.
    if (!m_pRequest) {
        zqp::setLastError(ERROR_NOT_CONNECTED);
        if (success != nullptr) {
            *success = false;
        }
        return true;
    }
    if (received != nullptr) {
        const ZqLockGuard hold(*m_pCs);
        *received = m_receivedSize;
    }
    // The atomic is loaded once, so the tests below agree even if the worker moves it meanwhile.
    const uint32_t state = m_state;
    if (state == STATE_TRANSMITTING) {
        return false;
    }
    if (state == STATE_READY) {
        if (success != nullptr) {
            *success = true;
        }
        return true;
    }
    // FAILED and CLOSED both end here; m_errorCode stays 0 unless fail ran, so a closed
    // transmission reports error 0.
    if (success != nullptr) {
        *success = false;
    }
    zqp::setLastError(m_errorCode);
    return true;
}

// Fails without a position pointer or a Content-Range header. A Content-Range without "bytes"
// still gives a parsed position when Accept-Ranges names bytes, and 0 otherwise.
bool ZqHttpConnection::getContentPosition(uint32_t* const position) {
    ZqString range;
    if (position == nullptr || !stringHeader("Content-Range", range)) {
        return false;
    }
    if (range.find(u"bytes") == ZqString::npos) {
        ZqString accept;
        if (!stringHeader("Accept-Ranges", accept) || accept.find(u"bytes") == ZqString::npos) {
            *position = 0;
            return true;
        }
    }
    // The first run of digits that does not follow a '-' (the start, not the end).
    uint32_t value = 0;
    // Trace of "bytes 100-199/1000": the first digit is the '1' of 100, after a space, so 100 is
    // read and the loop stops. A digit right after '-' is never taken as a start.
    for (size_t i = 0; i < range.size(); ++i) {
        const bool digit = range[i] >= u'0' && range[i] <= u'9';
        if (!digit || (i > 0 && range[i - 1] == u'-')) {
            continue;
        }
        for (size_t j = i; j < range.size() && range[j] >= u'0' && range[j] <= u'9'; ++j) {
            value = value * 10 + static_cast<uint32_t>(range[j] - u'0');
        }
        break;
    }
    *position = value;
    return true;
}

bool ZqHttpConnection::stringHeader(const char* const name, ZqString& text) {
    if (!m_pRequest) {
        return false;
    }
    std::string value;
    // Only Failed fails; Found and Missing both return true with the converted value.
    if (m_pRequest->header(name, value) == zqp::HttpRequest::Query::Failed) {
        return false;
    }
    text = utf16(value);
    return true;
}

bool ZqHttpConnection::timeHeader(const char* const name, int64_t& time) {
    if (!m_pRequest) {
        return false;
    }
    zqp::SystemTime t;
    switch (m_pRequest->headerTime(name, t)) {
    case zqp::HttpRequest::Query::Found:
        // Found converts the platform time to seconds since 1970; Missing gives 0 and still
        // succeeds; only Failed returns false.
        time = ZqSystem::systemTime2UnixTime(t);
        return true;
    case zqp::HttpRequest::Query::Missing:
        time = 0;
        return true;
    case zqp::HttpRequest::Query::Failed:
        break;
    }
    return false;
}

bool ZqHttpConnection::getHeader(ZqString& text) {
    std::string raw;
    // Unlike the single-header getters, anything but Found counts as failure here.
    if (!m_pRequest || m_pRequest->rawHeaders(raw) != zqp::HttpRequest::Query::Found) {
        return false;
    }
    text = utf16(raw);
    return true;
}

bool ZqHttpConnection::getVersion(ZqString& text) {
    std::string value;
    if (!m_pRequest || m_pRequest->version(value) != zqp::HttpRequest::Query::Found) {
        return false;
    }
    text = utf16(value);
    return true;
}

bool ZqHttpConnection::getResponseCode(uint32_t& code) {
    return m_pRequest && m_pRequest->statusCode(code) == zqp::HttpRequest::Query::Found;
}

bool ZqHttpConnection::getResponseMessage(ZqString& text) {
    std::string value;
    if (!m_pRequest || m_pRequest->statusText(value) != zqp::HttpRequest::Query::Found) {
        return false;
    }
    text = utf16(value);
    return true;
}

bool ZqHttpConnection::getDate(ZqString& text) {
    return stringHeader("Date", text);
}

bool ZqHttpConnection::getDate(int64_t& time) {
    return timeHeader("Date", time);
}

bool ZqHttpConnection::getLastModified(ZqString& text) {
    return stringHeader("Last-Modified", text);
}

bool ZqHttpConnection::getLastModified(int64_t& time) {
    return timeHeader("Last-Modified", time);
}

bool ZqHttpConnection::getExpiration(ZqString& text) {
    return stringHeader("Expires", text);
}

bool ZqHttpConnection::getExpiration(int64_t& time) {
    return timeHeader("Expires", time);
}

bool ZqHttpConnection::getServerInformation(ZqString& text) {
    return stringHeader("Server", text);
}

bool ZqHttpConnection::getContentType(ZqString& text) {
    return stringHeader("Content-Type", text);
}

bool ZqHttpConnection::getContentEncoding(ZqString& text) {
    return stringHeader("Content-Transfer-Encoding", text);
}

bool ZqHttpConnection::getContentLanguage(ZqString& text) {
    return stringHeader("Content-Language", text);
}

bool ZqHttpConnection::getMimeVersion(ZqString& text) {
    return stringHeader("MIME-Version", text);
}

bool ZqHttpConnection::getContentLength(uint32_t& length) {
    if (!m_pRequest) {
        return false;
    }
    // A missing Content-Length gives 0 and true; only Failed returns false.
    switch (m_pRequest->headerNumber("Content-Length", length)) {
    case zqp::HttpRequest::Query::Found:
        return true;
    case zqp::HttpRequest::Query::Missing:
        length = 0;
        return true;
    case zqp::HttpRequest::Query::Failed:
        break;
    }
    return false;
}

bool ZqHttpConnection::disconnect() {
    if (!m_pRequest) {
        return true;
    }
    if (!m_bSent) {
        // Nothing runs behind a request that never went out.
        m_state = STATE_CLOSED;
    } else {
        // close asks the worker to stop, and the loop below yields with sleep 0 until closing has
        // set STATE_CLOSED or 2000 ms have passed.
        m_pRequest->close();
        // Bounded: a worker that does not confirm in time is left to end on its own (the
        // request's destruction cuts it off from this connection).
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(DISCONNECT_WAIT_MS);
        while (m_state != STATE_CLOSED && std::chrono::steady_clock::now() < deadline) {
            zqp::sleepMs(0);
        }
    }
    // The final state is CLOSED whether or not the worker confirmed in time.
    m_pRequest.reset();
    m_bSent = false;
    m_state = STATE_CLOSED;
    return true;
}

unsigned int ZqHttpConnection::release() {
    // The request goes first, then the session it was opened on, and m_pCs only after the request
    // that reports into it is gone.
    disconnect();
    m_pSession.reset();
    m_pCs.reset();
    if (m_pCriticalSection == nullptr) {
        return 0;
    }
    const ZqLockGuard hold(*m_pCriticalSection);
    // A connection not found in the pool is not handed back to it.
    if (searchBody(this) != nullptr) {
        ZqFixList::release(this);
    }
    return 0;
}

void ZqHttpConnection::fail(const uint32_t error) {
    // The code is stored before the state, so a reader that sees FAILED already finds the code.
    m_errorCode = error;
    m_state = STATE_FAILED;
}

bool ZqHttpConnection::headersAvailable() {
    // With no buffer or no expected size there is nothing to receive. The transmission ends as
    // successful at the headers, and false is returned, as data does once it has all it wants.
    if (m_pReceiveBuffer == nullptr || m_expectedSize == 0) {
        m_state = STATE_READY;
        return false;
    }
    return true;
}

bool ZqHttpConnection::data(const uint8_t* const bytes, const size_t size) {
    // Data that arrives after the transmission has ended, failed or closed is not copied.
    if (m_state != STATE_TRANSMITTING) {
        return false;
    }
    const ZqLockGuard hold(*m_pCs);
    // Never beyond the expected size, whatever the server sends.
    const size_t take = std::min<size_t>(size, m_expectedSize - m_receivedSize);
    std::memcpy(m_pReceiveBuffer + m_receivedSize, bytes, take);
    m_receivedSize += static_cast<uint32_t>(take);
    if (m_receivedSize == m_expectedSize) {
        m_state = STATE_READY;
        return false;
    }
    return true;
}

void ZqHttpConnection::end(const uint32_t error) {
    // A report after the state has left TRANSMITTING (completed by data, or closed) changes
    // nothing, so the earlier outcome stands.
    if (m_state != STATE_TRANSMITTING) {
        return;
    }
    if (error == 0) {
        // The server has no more data.
        m_state = STATE_READY;
    } else {
        fail(error);
    }
}

void ZqHttpConnection::closing() {
    // Set whatever the state was; this is what disconnect's wait loop looks for.
    m_state = STATE_CLOSED;
}
