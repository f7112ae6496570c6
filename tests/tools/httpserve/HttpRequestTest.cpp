// The request reader's framing rules: what is taken as a whole request, with which body, and
// what is refused (and with which status) as soon as the head is in.
#include "tools/httpserve/HttpRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using httpserve::RequestReader;
using State = RequestReader::State;

constexpr size_t MAX_BODY = 64;

std::string head(const std::string& fields) {
    return "POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

// Feeds the bytes whole, and again one at a time: the outcome must not depend on how they
// arrive.
void expectRead(const int line, const std::string& bytes, const State state, const int refusal,
                const std::string& body) {
    SCOPED_TRACE(testing::Message() << "line " << line);
    for (const bool byByte : {false, true}) {
        RequestReader reader(MAX_BODY);
        if (byByte) {
            for (const char c : bytes) {
                reader.take(&c, 1);
            }
        } else {
            reader.take(bytes.data(), bytes.size());
        }
        EXPECT_EQ(reader.state(), state) << (byByte ? "byte by byte" : "whole");
        EXPECT_EQ(reader.refusal(), refusal);
        if (state == State::Done) {
            EXPECT_EQ(reader.request().body, body);
        }
    }
}

TEST(HttpRequestReader, FramingIsReadStrictly) {
    const std::string b36(36, 'a');
    const std::string b52(52, 'b');
    struct Row {
        int line;
        std::string bytes;
        State state;
        int refusal;
        std::string body;
    };
    const Row rows[] = {
        {__LINE__, head("Content-Length: 36\r\n") + b36, State::Done, 0, b36},
        {__LINE__, "GET /check HTTP/1.1\r\nHost: x\r\n\r\n", State::Done, 0, ""},
        // Exactly Content-Length bytes are the body; what follows is no part of it.
        {__LINE__, head("Content-Length: 36\r\n") + b52, State::Done, 0, b52.substr(0, 36)},
        {__LINE__, head("Content-Length: 36\r\n") + b36.substr(1), State::More, 0, ""},
        // A list of equal values is one length; leading zeros are digits.
        {__LINE__, head("Content-Length: 36, 36\r\n") + b36, State::Done, 0, b36},
        {__LINE__, head("Content-Length: 36\r\nContent-Length: 036\r\n") + b36, State::Done, 0,
         b36},
        {__LINE__, head("content-length:36\r\n") + b36, State::Done, 0, b36},
        {__LINE__, head("Content-Length: 64\r\n") + std::string(64, 'c'), State::Done, 0,
         std::string(64, 'c')},
        // Lengths that are not digits, or that disagree.
        {__LINE__, head("Content-Length: +36\r\n") + b36, State::Refused, 400, ""},
        {__LINE__, head("Content-Length: -1\r\n"), State::Refused, 400, ""},
        {__LINE__, head("Content-Length: 0x24\r\n"), State::Refused, 400, ""},
        {__LINE__, head("Content-Length: 3 6\r\n"), State::Refused, 400, ""},
        {__LINE__, head("Content-Length:\r\n"), State::Refused, 400, ""},
        {__LINE__, head("Content-Length: 36,\r\n"), State::Refused, 400, ""},
        {__LINE__, head("Content-Length: 36, 52\r\n") + b52, State::Refused, 400, ""},
        {__LINE__, head("Content-Length: 36\r\nContent-Length: 52\r\n") + b52, State::Refused, 400,
         ""},
        // Impossible lengths are refused before any body byte.
        {__LINE__, head("Content-Length: 65\r\n"), State::Refused, 413, ""},
        {__LINE__, head("Content-Length: 1048576\r\n"), State::Refused, 413, ""},
        {__LINE__, head("Content-Length: 18446744073709551616\r\n"), State::Refused, 413, ""},
        {__LINE__, head("Content-Length: 99999999999999999999999999\r\n"), State::Refused, 413, ""},
        // No chunked bodies, and never a length beside a transfer coding.
        {__LINE__, head("Transfer-Encoding: chunked\r\nContent-Length: 36\r\n") + b36,
         State::Refused, 400, ""},
        {__LINE__, head("Content-Length: 36\r\nTransfer-Encoding: identity\r\n") + b36,
         State::Refused, 400, ""},
        {__LINE__, head("Transfer-Encoding: chunked\r\n") + "24\r\n" + b36 + "\r\n0\r\n\r\n",
         State::Refused, 411, ""},
        // Malformed heads.
        {__LINE__, head("Content-Length : 36\r\n") + b36, State::Refused, 400, ""},
        {__LINE__, head("X-A: 1\r\n folded\r\n"), State::Refused, 400, ""},
        {__LINE__, head("NoColon\r\n"), State::Refused, 400, ""},
        {__LINE__, head("X-A: a\rb\r\n"), State::Refused, 400, ""},
        {__LINE__, head("X-A: a\nb\r\n"), State::Refused, 400, ""},
        {__LINE__, head("X-A: a\x01\r\n"), State::Refused, 400, ""},
        {__LINE__, "POST  /api HTTP/1.1\r\n\r\n", State::Refused, 400, ""},
        {__LINE__, "POST /api\r\n\r\n", State::Refused, 400, ""},
        // A version of another major number is well formed but not spoken.
        {__LINE__, "POST /api HTTP/2.0\r\n\r\n", State::Refused, 505, ""},
        {__LINE__, "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", State::Refused, 505, ""},
        {__LINE__, "GET / HTTP/0.9\r\n\r\n", State::Refused, 505, ""},
        {__LINE__, "GET / HTTP/1.0\r\nHost: x\r\n\r\n", State::Done, 0, ""},
        {__LINE__, "GET / HTTP/2\r\n\r\n", State::Refused, 400, ""},
        {__LINE__, "GET / HTTP/1.1x\r\n\r\n", State::Refused, 400, ""},
        {__LINE__, "GET / HTTP/2-0\r\n\r\n", State::Refused, 400, ""},
        {__LINE__, "P(ST /api HTTP/1.1\r\n\r\n", State::Refused, 400, ""},
        {__LINE__, "\x16\x03\x01\x02\x05\x01\x01\x01\xfc\x03\x03\r\n\r\n", State::Refused, 400, ""},
        {__LINE__, head("X-Long: " + std::string(RequestReader::MAX_HEAD, 'x') + "\r\n"),
         State::Refused, 431, ""},
    };
    for (const Row& r : rows) {
        expectRead(r.line, r.bytes, r.state, r.refusal, r.body);
    }
}

// A head of exactly the limit is taken and one byte more is refused, whether it arrives in one
// write, byte by byte, or in two writes split anywhere (its last CR LF apart among them).
TEST(HttpRequestReader, HeadLimitDoesNotDependOnHowBytesArrive) {
    constexpr size_t LIMIT = 96;
    const std::string start = "GET /check HTTP/1.1\r\nX-Pad: ";
    for (const size_t headSize : {LIMIT - 1, LIMIT, LIMIT + 1, LIMIT + 2, LIMIT + 3, LIMIT + 4}) {
        // The head's bytes before its terminator number headSize.
        const std::string bytes = start + std::string(headSize - start.size(), 'x') + "\r\n\r\n";
        const bool taken = headSize <= LIMIT;
        for (size_t split = 0; split <= bytes.size(); ++split) {
            RequestReader reader(MAX_BODY, LIMIT);
            reader.take(bytes.data(), split);
            reader.take(bytes.data() + split, bytes.size() - split);
            EXPECT_EQ(reader.state(), taken ? State::Done : State::Refused)
                << "head of " << headSize << ", split at " << split;
            EXPECT_EQ(reader.refusal(), taken ? 0 : 431) << headSize << " at " << split;
        }
        RequestReader byByte(MAX_BODY, LIMIT);
        for (const char c : bytes) {
            byByte.take(&c, 1);
        }
        EXPECT_EQ(byByte.state(), taken ? State::Done : State::Refused) << headSize;
    }
}

TEST(HttpRequestReader, ReadRequestTellsARefusal) {
    const std::string bytes = head("Content-Length: 100000\r\n");
    size_t at = 0;
    const auto readSome = [&](char* const buffer, const int room) {
        const size_t n = std::min(bytes.size() - at, static_cast<size_t>(room));
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return static_cast<int>(n);
    };
    httpserve::Request request;
    int refusal = 0;
    EXPECT_FALSE(httpserve::readRequest(readSome, MAX_BODY, request, &refusal));
    EXPECT_EQ(refusal, 413);
}

} // namespace
