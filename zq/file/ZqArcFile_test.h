// Test hook of ZqArcFile: a test program that starts the framework run after run reads the same
// archive members each time, and hashing them is a large share of a short run's start. While
// remembering is on, bytes whose digest matched are kept with that digest; bytes read later
// against the same digest are compared with them instead of being hashed again (bytes that
// differ in any way are hashed as usual, so a damaged member still fails). Members of 64 KiB
// and more of a file last written over two seconds before are kept whole, read-only, by the
// file's stamp (zqp::FileStamp) and place: while the file keeps that stamp such a member is
// handed out again without a read, and ZqMemAlloc::deallocate takes it back
// (zq/memory/ZqMemAlloc_test.h). For tests only; the game never sets it.
#pragma once

#include <cstddef>

namespace zqarc::test {

void setRememberChecked(bool remember);
bool rememberChecked();
// Drops every kept member but the whole ones still handed out.
void forgetChecked();
// The whole members kept.
size_t membersKept();
// The checks answered from kept bytes since the program started.
size_t checksRemembered();

} // namespace zqarc::test
