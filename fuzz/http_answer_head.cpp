// An answer head as the server sends it: the bytes go line by line through the HTTP service's
// header callback, then every query is asked of the request and of a connection holding it
// (status, version, text, raw headers, numbers, dates and the content position). Whatever
// the head, a query answers or fails; a status it gives is the number the status line holds.
#include "zq/net/ZqHttpConnection.h"
#include "zq/platform/http/http_test.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

struct ZqHttpConnectionProbe {
    static void put(ZqHttpConnection& c, std::unique_ptr<zqp::HttpRequest> request) {
        c.m_pRequest = std::move(request);
    }
};

namespace {

ZqHttpConnection& connection() {
    static ZqHttpConnection* const c = [] {
        ZqHttpConnection::sysInit();
        return ZqHttpConnection::create(u"fuzz", nullptr, nullptr);
    }();
    if (c == nullptr) {
        std::abort();
    }
    return *c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) {
        return 0;
    }
    const std::string head(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<zqp::HttpRequest> request = zqp::httpRequestWithHead(head);
    std::string text;
    uint32_t number = 0;
    zqp::SystemTime time;
    request->rawHeaders(text);
    request->version(text);
    request->statusText(text);
    if (request->statusCode(number) == zqp::HttpRequest::Query::Found) {
        std::string version;
        if (request->version(version) != zqp::HttpRequest::Query::Found ||
            version.compare(0, 5, "HTTP/") != 0) {
            std::abort();
        }
    }
    for (const char* const name : {"Content-Length", "Content-Range", "Date", "X"}) {
        request->header(name, text);
        request->headerNumber(name, number);
        if (request->headerTime(name, time) == zqp::HttpRequest::Query::Found &&
            (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 ||
             time.minute > 59 || time.second > 59)) {
            std::abort();
        }
    }

    ZqHttpConnection& c = connection();
    ZqHttpConnectionProbe::put(c, std::move(request));
    ZqString value;
    int64_t seconds = 0;
    uint32_t position = 0;
    c.getContentPosition(&position);
    c.getHeader(value);
    c.getVersion(value);
    c.getResponseCode(number);
    c.getResponseMessage(value);
    c.getDate(value);
    c.getDate(seconds);
    c.getLastModified(seconds);
    c.getExpiration(seconds);
    c.getContentType(value);
    c.getContentLength(number);
    c.disconnect();
    return 0;
}
