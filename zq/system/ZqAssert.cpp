/*
 * Reports a broken contract by writing one line to stderr with the file, line, condition and
 * message, printing a sanitizer stack trace when built under ASan or TSan, and then aborting.
 */
#include "zq/system/ZqAssert.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZQ_ASSERT_STACK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZQ_ASSERT_STACK 1
#endif
#endif

#if defined(ZQ_ASSERT_STACK)
// The sanitizer runtime's own stack printer: the broken contract's callers, symbolised.
extern "C" void __sanitizer_print_stack_trace();
#endif

void zqAssertFailed(const char* file, int line, const char* condition, const char* message) {
    std::fprintf(stderr, "%s:%d: contract broken: %s (%s)\n", file, line, condition, message);
#if defined(ZQ_ASSERT_STACK)
    __sanitizer_print_stack_trace();
#endif
    // The flush comes before abort so the report is not lost.
    std::fflush(stderr);
    std::abort();
}
