// One HTTP/1.1 request as the local test and tool servers read it from a connection: the
// request line, the headers and a body of the length its Content-Length gives. Not a general
// HTTP parser: no chunked bodies, no continuation lines, one request a connection.
// Depends on the standard library only; the caller supplies the reads (plain or TLS).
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

// Reads one request: readSome fills a buffer and returns the bytes read (0 or less at the end
// of the connection or on an error). The head may take 64 KiB; the body is read up to its
// Content-Length, at most maxBody bytes (a length that is not a number counts as 0). False
// when no whole head arrived.
bool readRequest(const std::function<int(char*, int)>& readSome, size_t maxBody, Request& out);

} // namespace httpserve
