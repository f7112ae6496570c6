// ZqAssert: the one check for a caller's contract (an index in range, a call in its order: load
// before start, start before draw). On in debug builds and whenever the tests are built
// (ZQ_ASSERTIONS): a broken contract prints file, line, condition and message to stderr and
// aborts, so the fault shows where it happens, with the sanitizers' stack. Off in the optimised
// game: the condition is not evaluated (it is only named, so nothing it uses goes unused).
// Not for outside data (files, recordings, server answers, the operator): those are checked and
// handled where they are read. Depends on nothing.
#pragma once

// Prints the failed contract and aborts; called by ZQ_ASSERT only.
[[noreturn]] void zqAssertFailed(const char* file, int line, const char* condition,
                                 const char* message);

#if !defined(NDEBUG) || defined(ZQ_ASSERTIONS)
#define ZQ_ASSERT(condition, message)                                                              \
    ((condition) ? static_cast<void>(0) : zqAssertFailed(__FILE__, __LINE__, #condition, message))
#else
#define ZQ_ASSERT(condition, message) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
