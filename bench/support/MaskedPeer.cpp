/*
 * Runs benchmark jobs in a child copy of this program whose environment masks libcrypto's
 * processor capabilities, and hands the child's timings to the parent's benchmarks. The parent
 * starts one child lazily through a function-local static and talks to it over two pipes: one
 * request line ("count job") per benchmark iteration, one number of seconds back. The child side
 * is chosen by a marker variable in its environment. It reads those lines, builds each distinct
 * job once through the caller's factory, and times the repetitions by its thread's processor
 * clock. At exit the parent closes the child's input, which ends the child's loop, and then reaps
 * it.
 */
#include "bench/support/MaskedPeer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace zqbench {

namespace {

// Set only in the child's environment; servePeerJobs serves only where it is present, so the child
// never gets as far as the benchmarks that would start another child.
constexpr const char* CHILD_MARK = "ZQBENCH_MASKED_PEER";
// Every capability bit of both words cleared: libcrypto takes the code it runs on a processor
// without extensions (its x86-64 integer assembly where it has one, its C code elsewhere).
constexpr const char* MASK = "OPENSSL_ia32cap=~0xFFFFFFFFFFFFFFFF:~0xFFFFFFFFFFFFFFFF";

// The parent's end: the child's pid and two line streams.
class Child {
public:
    Child() {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // The child closes every pipe end after the dup2 calls, so its stdin and stdout hold the
        // only copies it has, and end-of-input reaches it when the parent closes its writer.
        for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) {
            posix_spawn_file_actions_addclose(&actions, fd);
        }
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string s = *e;
            // Any inherited mask or marker is dropped, so the child gets exactly one of each: the
            // ones appended below.
            if (s.rfind("OPENSSL_ia32cap=", 0) != 0 && s.rfind(CHILD_MARK, 0) != 0) {
                env.push_back(s);
            }
        }
        env.emplace_back(MASK);
        env.push_back(std::string(CHILD_MARK) + "=1");
        std::vector<char*> envp;
        for (std::string& s : env) {
            envp.push_back(s.data());
        }
        envp.push_back(nullptr);
        // The running program's own executable, started with no arguments.
        char self[] = "/proc/self/exe";
        char* const argv[] = {self, nullptr};
        const bool spawned = posix_spawn(&m_pid, self, &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes the child's ends so that the child's exit shows up as end-of-file on
        // m_out.
        close(toChild[0]);
        close(fromChild[1]);
        if (!spawned) {
            close(toChild[1]);
            close(fromChild[0]);
            m_pid = -1;
            return;
        }
        m_in = fdopen(toChild[1], "w");
        m_out = fdopen(fromChild[0], "r");
    }
    ~Child() {
        if (m_in != nullptr) {
            std::fclose(m_in); // the child's input ends: it leaves
        }
        if (m_out != nullptr) {
            std::fclose(m_out);
        }
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool alive() const { return m_in != nullptr && m_out != nullptr; }

    // Seconds the child took for `count` operations of the job; negative on refusal or loss.
    double run(const std::string& job, const uint64_t count) {
        if (!alive()) {
            return -1;
        }
        std::fprintf(m_in, "%llu %s\n", static_cast<unsigned long long>(count), job.c_str());
        std::fflush(m_in);
        double seconds = -1;
        if (std::fscanf(m_out, "%lf", &seconds) != 1) {
            return -1;
        }
        return seconds;
    }

private:
    pid_t m_pid = -1;
    std::FILE* m_in = nullptr;
    std::FILE* m_out = nullptr;
};

// Processor time of the calling thread in seconds; 2 s and 500,000,000 ns give 2.5.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Started on first use and destroyed at program exit, which closes the pipes and waits for the
// child.
Child& child() {
    static Child c;
    return c;
}

} // namespace

void servePeerJobs(const PeerJobFactory& factory) {
    if (std::getenv(CHILD_MARK) == nullptr) {
        return;
    }
    std::map<std::string, std::function<void()>> made;
    char line[4096];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        char* rest = nullptr;
        const unsigned long long count = std::strtoull(line, &rest, 10);
        // For the line "1000 sha 64\n" the count is 1000, and the job, once leading spaces and the
        // line ending are stripped, is "sha 64".
        std::string job = rest != nullptr ? rest : "";
        job.erase(0, job.find_first_not_of(' '));
        while (!job.empty() && (job.back() == '\n' || job.back() == '\r')) {
            job.pop_back();
        }
        auto it = made.find(job);
        if (it == made.end()) {
            // Each distinct job line is built once and kept for later batches; an empty function
            // is kept too, and every request for it answers -1.
            it = made.emplace(job, factory(job)).first;
        }
        if (!it->second) {
            std::printf("-1\n");
            std::fflush(stdout);
            continue;
        }
        // The serving thread's processor time, as the parent's own benchmarks are timed.
        const double start = threadCpuSeconds();
        for (unsigned long long i = 0; i < count; ++i) {
            it->second();
        }
        std::printf("%.9f\n", threadCpuSeconds() - start);
        std::fflush(stdout);
    }
    // End of input means the parent closed its writer, so the child ends here without going back
    // to main.
    std::exit(0);
}

bool maskedPeerAvailable() {
    return child().alive();
}

void runInMaskedPeer(benchmark::State& state, const std::string& job, const uint64_t batch,
                     const uint64_t bytesPerOperation) {
    // Each iteration is one round trip. A negative reply covers both an unknown job and a lost
    // child, so both skip the benchmark. The seconds returned replace Google Benchmark's own
    // timing, which is why UseManualTime is needed.
    for (auto _ : state) {
        const double seconds = child().run(job, batch);
        if (seconds < 0) {
            state.SkipWithError("the masked peer refused the job or is gone");
            return;
        }
        state.SetIterationTime(seconds);
    }
    // Bytes count every operation of every completed batch: 10 iterations of 1000 operations at 64
    // bytes is 640,000.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * batch * bytesPerOperation));
}

} // namespace zqbench
