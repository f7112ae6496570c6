#include "tools/httpserve/HttpRequest.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <strings.h>

namespace httpserve {

namespace {

constexpr int BAD_REQUEST = 400;
constexpr int LENGTH_REQUIRED = 411;
constexpr int TOO_LARGE = 413;
constexpr int HEAD_TOO_LARGE = 431;
constexpr int VERSION_NOT_SUPPORTED = 505;

bool sameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// A token character of a method or header name.
bool isTokenChar(const char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

bool isDigit(const char c) {
    return c >= '0' && c <= '9';
}

std::string trimBlanks(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// "METHOD target HTTP/1.x", single spaces, no control characters in the target: 0, or the
// status to refuse it with (a well-formed version of another major number: 505).
int readRequestLine(const std::string& line, Request& out) {
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string::npos || line.find(' ', sp2 + 1) != std::string::npos) {
        return BAD_REQUEST;
    }
    const std::string method = line.substr(0, sp1);
    const std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string version = line.substr(sp2 + 1);
    const bool targetOk =
        !target.empty() && std::none_of(target.begin(), target.end(), [](const char c) {
            return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
        });
    // HTTP-version is "HTTP/" DIGIT "." DIGIT.
    const bool versionOk = version.size() == 8 && version.compare(0, 5, "HTTP/") == 0 &&
                           isDigit(version[5]) && version[6] == '.' && isDigit(version[7]);
    if (!isToken(method) || !targetOk || !versionOk) {
        return BAD_REQUEST;
    }
    if (version[5] != '1') {
        return VERSION_NOT_SUPPORTED;
    }
    out.method = method;
    out.target = target;
    return 0;
}

// The value of every Content-Length field, each a list of digits separated by commas; false
// when one is not a number or two differ. tooLarge: the value does not fit 64 bits.
bool readLength(const Request& request, bool& present, uint64_t& length, bool& tooLarge) {
    present = false;
    tooLarge = false;
    for (const auto& [name, value] : request.headers) {
        if (!sameNoCase(name, "Content-Length")) {
            continue;
        }
        size_t at = 0;
        do {
            const size_t comma = value.find(',', at);
            const std::string item =
                trimBlanks(value.substr(at, comma == std::string::npos ? comma : comma - at));
            if (item.empty() || !std::all_of(item.begin(), item.end(), isDigit)) {
                return false;
            }
            const size_t first = std::min(item.find_first_not_of('0'), item.size() - 1);
            const std::string digits = item.substr(first);
            uint64_t v = 0;
            if (digits.size() > 19) {
                tooLarge = true;
                v = UINT64_MAX;
            } else {
                for (const char c : digits) {
                    v = v * 10 + static_cast<uint64_t>(c - '0');
                }
            }
            if (present && v != length) {
                return false;
            }
            present = true;
            length = v;
            at = comma == std::string::npos ? comma : comma + 1;
        } while (at != std::string::npos);
    }
    return true;
}

} // namespace

std::string Request::header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        if (sameNoCase(n, name)) {
            return v;
        }
    }
    return {};
}

bool Request::has(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return sameNoCase(h.first, name); });
}

RequestReader::State RequestReader::refuse(const int status) {
    m_refusal = status;
    m_state = State::Refused;
    m_text.clear();
    return m_state;
}

RequestReader::State RequestReader::readHead(const std::string& head) {
    // Lines end in CR LF; a lone CR or LF, or a control character, is no part of a head.
    for (size_t i = 0; i < head.size(); ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        const bool crlf = (c == '\r' && i + 1 < head.size() && head[i + 1] == '\n') ||
                          (c == '\n' && i > 0 && head[i - 1] == '\r');
        if ((c < 0x20 && c != '\t' && !crlf) || c == 0x7f) {
            return refuse(BAD_REQUEST);
        }
    }
    size_t lineEnd = head.find("\r\n");
    if (const int status = readRequestLine(head.substr(0, lineEnd), m_request); status != 0) {
        return refuse(status);
    }
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line =
            head.substr(start, lineEnd == std::string::npos ? lineEnd : lineEnd - start);
        const size_t colon = line.find(':');
        // A name is a token right before its colon: no folded lines, no blank before the
        // colon.
        if (colon == std::string::npos || !isToken(line.substr(0, colon))) {
            return refuse(BAD_REQUEST);
        }
        m_request.headers.emplace_back(line.substr(0, colon), trimBlanks(line.substr(colon + 1)));
    }
    bool present = false;
    uint64_t length = 0;
    bool tooLarge = false;
    if (!readLength(m_request, present, length, tooLarge)) {
        return refuse(BAD_REQUEST);
    }
    if (m_request.has("Transfer-Encoding")) {
        return refuse(present ? BAD_REQUEST : LENGTH_REQUIRED);
    }
    if (tooLarge || length > m_maxBody) {
        return refuse(TOO_LARGE);
    }
    m_bodyLength = static_cast<size_t>(length);
    m_inBody = true;
    return m_state;
}

RequestReader::State RequestReader::take(const char* const bytes, const size_t size) {
    if (m_state != State::More) {
        return m_state;
    }
    if (m_inBody) {
        const size_t n = std::min(size, m_bodyLength - m_request.body.size());
        m_request.body.append(bytes, n);
    } else {
        const size_t from = m_text.size() < 3 ? 0 : m_text.size() - 3;
        m_text.append(bytes, size);
        const size_t end = m_text.find("\r\n\r\n", from);
        // Without its blank line the head may still end in the next bytes: up to three of the
        // terminator may already be in, and they count only once it is whole, so that a head
        // is taken or refused alike however its bytes arrive.
        if (end == std::string::npos) {
            return m_text.size() > m_maxHead + 3 ? refuse(HEAD_TOO_LARGE) : m_state;
        }
        if (end > m_maxHead) {
            return refuse(HEAD_TOO_LARGE);
        }
        if (readHead(m_text.substr(0, end)) != State::More) {
            return m_state;
        }
        // Bytes after the body belong to no request of this connection.
        m_request.body = m_text.substr(end + 4, m_bodyLength);
        m_text.clear();
    }
    if (m_request.body.size() == m_bodyLength) {
        m_state = State::Done;
    }
    return m_state;
}

bool readRequest(const std::function<int(char*, int)>& readSome, const size_t maxBody, Request& out,
                 int* const refusal) {
    RequestReader reader(maxBody);
    char buffer[4096];
    while (reader.state() == RequestReader::State::More) {
        const int n = readSome(buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        reader.take(buffer, static_cast<size_t>(n));
    }
    if (refusal != nullptr) {
        *refusal = reader.refusal();
    }
    if (reader.state() != RequestReader::State::Done) {
        return false;
    }
    out = std::move(reader.request());
    return true;
}

} // namespace httpserve
