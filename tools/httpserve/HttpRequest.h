// One HTTP/1.1 request as the local test and tool servers read it from a connection: the
// request line, the headers and a body of exactly the length its Content-Length gives. Framing
// is read strictly, so that no two readers could take the same bytes for different requests:
// a Content-Length of digits only (a list of equal values counts as one), no two different
// lengths, no Transfer-Encoding (chunked bodies are not taken), no folded or malformed header
// lines; a length beyond the caller's limit is refused as soon as the head is in. Not a
// general HTTP parser: one request a connection, and bytes after its body are not read.
// Depends on the standard library only; the caller supplies the bytes (plain or TLS).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace httpserve {

struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool hadClientCert = false;
    // The value of the first header of that name (any case); "" when missing.
    std::string header(const std::string& name) const;
    bool has(const std::string& name) const;
};

// Reads one request from bytes as they arrive.
class RequestReader {
public:
    // The longest head (request line and headers) taken unless the reader is given another.
    static constexpr size_t MAX_HEAD = 65536;

    // maxBody: the longest body taken, a longer Content-Length is refused with 413; maxHead:
    // the longest head, not counting the CR LF CR LF that ends it; a longer one is refused with
    // 431.
    explicit RequestReader(size_t maxBody, size_t maxHead = MAX_HEAD)
        : m_maxBody(maxBody), m_maxHead(maxHead) {}

    enum class State { More, Done, Refused };
    // Takes the next bytes of the connection; once Done or Refused, takes no more.
    State take(const char* bytes, size_t size);
    State state() const { return m_state; }
    // The status to answer a refused request with: 400 (malformed head or framing), 411
    // (Transfer-Encoding, no length), 413 (body beyond the limit), 431 (head beyond its limit),
    // 505 (an HTTP version other than 1.x).
    int refusal() const { return m_refusal; }
    // True once any byte of a request has been taken.
    bool started() const { return m_inBody || !m_text.empty(); }
    // The request once Done.
    const Request& request() const { return m_request; }
    Request& request() { return m_request; }

private:
    State refuse(int status);
    // Reads the head once its blank line is in; the state that follows.
    State readHead(const std::string& head);

    size_t m_maxBody;
    size_t m_maxHead;
    State m_state = State::More;
    int m_refusal = 0;
    bool m_inBody = false;
    size_t m_bodyLength = 0;
    std::string m_text;
    Request m_request;
};

// Reads one request: readSome fills a buffer and returns the bytes read (0 or less at the end
// of the connection or on an error). True when a whole request arrived and was taken; false
// when the connection ended before or the request was refused (refusal, when not null, then
// gets the status of a refusal, or 0).
bool readRequest(const std::function<int(char*, int)>& readSome, size_t maxBody, Request& out,
                 int* refusal = nullptr);

} // namespace httpserve
