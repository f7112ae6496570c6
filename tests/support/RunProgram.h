// Runs a program of the build (the tools) as a user would from a shell, for tests of its
// command line: standard input from /dev/null, standard output and error captured together,
// and killed when it is taken for hung (ChildWatch), so that a hang shows as a failure.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zqtest {

// Tells a child process that hangs from one that a busy machine slows down, for the waits that
// only keep a hung program from hanging the test. However loaded the machine, a child that
// works keeps getting processor time; a hung one either gets none (blocked: a deadlock, a wait
// for what never comes) or spins. stuck() says why the child is taken for hung: it has used no
// processor time for HANG_LIMIT, or HANG_LIMIT of it since the watch began; "" while neither.
class ChildWatch {
public:
    explicit ChildWatch(pid_t pid);
    std::string stuck();

private:
    pid_t m_pid;
    uint64_t m_startTicks;
    uint64_t m_lastTicks;
    std::chrono::steady_clock::time_point m_lastChange;
};

struct ProgramRun {
    // The exit status; -1 when it did not exit normally (killed, signalled, not started).
    int status = -1;
    // Killed as hung; the output ends with why.
    bool timedOut = false;
    std::string output;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args);

// A tool of this build by name ("zqarc"), beside the test programs.
std::string toolPath(const std::string& name);

// A command line a tool must refuse: the exit status and a piece of what it says.
struct Refusal {
    int line; // of the row, for the failure message
    std::vector<std::string> args;
    int status;
    std::string message;
};
// Runs the tool once a row: each run must end (not hung) with its status and message, and the
// file `output` must not exist after it.
void expectRefusals(const std::string& tool, const std::vector<Refusal>& rows,
                    const std::string& output);

} // namespace zqtest
