/*
 * Routes the allocator to the C heap: allocate is malloc, and deallocate offers each non-null
 * block to the test hook first, freeing it only when the hook declines. zqCalloc refuses totals
 * above 32 bits. The assert and logging setters, sysInit and sysQuit do nothing, and enableLogging
 * reports false.
 */
#include "zq/memory/ZqMemAlloc.h"
#include "zq/memory/ZqMemAlloc_test.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {
// Stored with release and read with acquire, so deallocate on another thread sees a hook once it
// has been set.
std::atomic<zqmem::test::DeallocateHook> g_deallocateHook{nullptr};
} // namespace

void* ZqMemAlloc::allocate(const unsigned int size) {
    return std::malloc(size);
}

void ZqMemAlloc::deallocate(void* const p) {
    const zqmem::test::DeallocateHook hook = g_deallocateHook.load(std::memory_order_acquire);
    if (hook != nullptr && p != nullptr && hook(p)) {
        return;
    }
    std::free(p);
}

void zqmem::test::setDeallocateHook(const DeallocateHook hook) {
    g_deallocateHook.store(hook, std::memory_order_release);
}

bool ZqMemAlloc::enableLogging(const char16_t*) {
    return false;
}

void ZqMemAlloc::setAllocAssertByNumber(unsigned int) {}

void ZqMemAlloc::setAllocAssertBySize(unsigned int) {}

void ZqMemAlloc::setDeallocAssertByNumber(unsigned int) {}

void ZqMemAlloc::setDeallocAssertByPointer(const void*) {}

void ZqMemAlloc::setLoggingMessage(const char16_t*) {}

void ZqMemAlloc::sysInit() {}

void ZqMemAlloc::sysQuit() {}

void* zqCalloc(const unsigned int count, const unsigned int size) {
    // The product is taken in 64 bits so it cannot wrap: 70000 * 70000 = 4900000000 is refused
    // here.
    const uint64_t bytes = static_cast<uint64_t>(count) * size;
    if (bytes > UINT32_MAX) {
        return nullptr;
    }
    return std::calloc(count, size);
}
