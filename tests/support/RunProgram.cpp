/*
 * Runs a tool in a forked child whose standard output and error share one pipe. The parent reads
 * that pipe and kills the child when ChildWatch judges it hung. ChildWatch sums the child's
 * processor ticks from /proc and remembers when that sum last changed. runProgram calls stuck()
 * before each pipe poll of up to 100 ms, so a silent child is still checked.
 */
#include "tests/support/RunProgram.h"

#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zqtest {

namespace {

// The processor time the process and the children it has waited for have used, in clock
// ticks; 0 when it cannot be read (the process is gone).
uint64_t cpuTicks(const pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    // The fields after the command's name, which may hold spaces, from the state (field 3) on.
    const size_t name = line.rfind(')');
    if (name == std::string::npos) {
        return 0;
    }
    std::istringstream fields(line.substr(name + 1));
    std::string field;
    uint64_t ticks = 0;
    // utime, stime, cutime and cstime are fields 14 to 17.
    for (int i = 3; i <= 17 && fields >> field; ++i) {
        if (i >= 14) {
            ticks += std::stoull(field);
        }
    }
    return ticks;
}

} // namespace

ChildWatch::ChildWatch(const pid_t pid)
    : m_pid(pid), m_startTicks(cpuTicks(pid)), m_lastTicks(m_startTicks),
      m_lastChange(std::chrono::steady_clock::now()) {}

std::string ChildWatch::stuck() {
    const auto now = std::chrono::steady_clock::now();
    const uint64_t ticks = cpuTicks(m_pid);
    if (ticks != m_lastTicks) {
        m_lastTicks = ticks;
        m_lastChange = now;
    }
    const long perSecond = sysconf(_SC_CLK_TCK);
    const auto limit = std::chrono::seconds(HANG_LIMIT).count();
    // With 100 ticks a second and a 120 s limit, this fires once 12000 ticks have been used since
    // the watch began.
    if (ticks > m_startTicks &&
        (ticks - m_startTicks) / static_cast<uint64_t>(perSecond) >= static_cast<uint64_t>(limit)) {
        return "it used " + std::to_string(limit) + " s of processor time (spinning)";
    }
    if (now - m_lastChange >= HANG_LIMIT) {
        return "it used no processor time for " + std::to_string(limit) + " s (blocked)";
    }
    return "";
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args) {
    ProgramRun run;
    int fds[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of the program; the dup2 copies do not
    // carry the flag, so standard output and error survive execv.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return run;
    }
    // The argv pointers point into `all`, which must stay alive until execv.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails, so the run reports status 127.
        _exit(127);
    }
    // Without this close, the parent's own write end would keep read from ever seeing end of file.
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return run;
    }
    ChildWatch watch(child);
    for (;;) {
        const std::string stuck = watch.stuck();
        if (!stuck.empty()) {
            run.timedOut = true;
            run.output += "\n[" + program + " was killed as hung: " + stuck + "]";
            kill(child, SIGKILL);
            break;
        }
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        // End of file (0) or a read error ends the loop; the child is then reaped below.
        if (n <= 0) {
            break;
        }
        run.output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // A killed child keeps status -1: it did not exit normally, and timedOut is checked as well.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status) && !run.timedOut) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

std::string toolPath(const std::string& name) {
    return std::string(ZQ_TOOL_DIR) + "/" + name;
}

void expectRefusals(const std::string& tool, const std::vector<Refusal>& rows,
                    const std::string& output) {
    for (const Refusal& row : rows) {
        SCOPED_TRACE(testing::Message() << "line " << row.line);
        const ProgramRun run = runProgram(toolPath(tool), row.args);
        EXPECT_FALSE(run.timedOut) << run.output;
        EXPECT_EQ(row.status, run.status) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(row.message)) << run.output;
        // Checked after every row, so a row that writes the file fails even when its status and
        // message are right.
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

} // namespace zqtest
