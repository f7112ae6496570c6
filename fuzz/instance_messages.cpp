// What a later start (or anything else on the machine) sends the running instance on its
// socket: the bytes arrive on a connection, the holder reads the raise request from it and
// looks for the window it names. There is no window here, so the answer is always 0.
#include "zq/platform/instance/instance_test.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // What one connection carries is bounded by the socket's buffer: no writer waits here.
    if (size > 65536) {
        return 0;
    }
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        std::abort();
    }
    size_t at = 0;
    while (at < size) {
        const ssize_t n = send(ends[0], data + at, size - at, MSG_NOSIGNAL);
        if (n <= 0) {
            std::abort();
        }
        at += static_cast<size_t>(n);
    }
    shutdown(ends[0], SHUT_WR);
    if (zqp::instanceAnswerRaise(ends[1]) != 0) {
        std::abort();
    }
    close(ends[0]);
    close(ends[1]);
    return 0;
}
