// Test hook of the single-instance guard: the fuzz target hands the holder's request handling
// a connection of its own.
#pragma once

namespace zqp {

// What the lock's holder does with one connection on its socket: reads the raise request,
// restores and raises the window it names and returns the answer byte (1 raised, else 0),
// without writing it back.
char instanceAnswerRaise(int fd);

} // namespace zqp
