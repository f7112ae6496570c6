// Test hook of ZqMemAlloc: blocks a test hook of another group hands out in place of heap
// blocks (zq/file/ZqArcFile_test.h) come back to it through deallocate. For tests only; the
// game never sets it.
#pragma once

namespace zqmem::test {

// Asked first for every block deallocate is given: true when it took the block back, which is
// then not freed. Null removes it.
using DeallocateHook = bool (*)(void* block);
void setDeallocateHook(DeallocateHook hook);

} // namespace zqmem::test
