// Test hook of the particle renderer: the record and vertex arrays a renderer makes at create
// are several megabytes, made afresh by every run of the game. A test program that runs it
// many times keeps the renderer its engine released and hands it to the next create as a new
// one. For tests only; the game never sets it.
#pragma once

namespace zqpm::test {

// Both builds of the engine (the framework's and the game's) follow the one switch.
void keepReleasedRenderers(bool keep);
bool keepsReleasedRenderers();

} // namespace zqpm::test
