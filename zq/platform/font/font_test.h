// Test hook of the font registry: a test program that starts the framework run after run
// registers the same font data each time, and copying and reading it again is a share of a
// short run's start. For tests only; the game never sets it.
#pragma once

namespace zqp::font::test {

// On: the data of a registration that goes is kept (the last few), and a later registration of
// the same bytes takes it again in place of a copy. Off (the default) drops what is kept.
void keepDroppedRegistrations(bool keep);

} // namespace zqp::font::test
