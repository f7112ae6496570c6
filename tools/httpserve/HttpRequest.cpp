#include "tools/httpserve/HttpRequest.h"

#include <algorithm>
#include <stdexcept>
#include <strings.h>

namespace httpserve {

namespace {

constexpr size_t MAX_HEAD = 65536;

bool sameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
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

bool readRequest(const std::function<int(char*, int)>& readSome, const size_t maxBody,
                 Request& out) {
    std::string text;
    size_t end = std::string::npos;
    char buffer[4096];
    while ((end = text.find("\r\n\r\n")) == std::string::npos && text.size() < MAX_HEAD) {
        const int n = readSome(buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    if (end == std::string::npos) {
        return false;
    }
    Request seen;
    const std::string head = text.substr(0, end);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t sp1 = first.find(' ');
    const size_t sp2 = first.find(' ', sp1 + 1);
    seen.method = first.substr(0, sp1);
    seen.target = sp1 == std::string::npos ? "" : first.substr(sp1 + 1, sp2 - sp1 - 1);
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const size_t v = line.find_first_not_of(' ', colon + 1);
            seen.headers.emplace_back(line.substr(0, colon),
                                      v == std::string::npos ? "" : line.substr(v));
        }
    }
    seen.body = text.substr(end + 4);
    size_t want = 0;
    try {
        want = seen.has("Content-Length") ? std::stoul(seen.header("Content-Length")) : 0;
    } catch (const std::exception&) {
        want = 0;
    }
    want = std::min(want, maxBody);
    while (seen.body.size() < want) {
        const int n = readSome(buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        seen.body.append(buffer, static_cast<size_t>(n));
    }
    out = std::move(seen);
    return true;
}

} // namespace httpserve
