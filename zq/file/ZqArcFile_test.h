// Test hook of ZqArcFile: a test program that starts the framework run after run reads the same
// archive members each time, and hashing them is a large share of a short run's start. While
// remembering is on, bytes whose digest matched are kept with that digest; bytes read later
// against the same digest are compared with them instead of being hashed again (bytes that
// differ in any way are hashed as usual, so a damaged member still fails). For tests only; the
// game never sets it.
#pragma once

#include <cstddef>

namespace zqarc::test {

void setRememberChecked(bool remember);
bool rememberChecked();
// Drops every kept member.
void forgetChecked();
// The checks answered from kept bytes since the program started.
size_t checksRemembered();

} // namespace zqarc::test
