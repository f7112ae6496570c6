/*
 * Checks the threading primitives: ZqEvent's auto-reset signalling, ZqThread's suspended start,
 * join, destruction, error codes, priority and affinity, ZqCriticalSection's recursive locking,
 * and ZqFifo's ring capacity and ordering. FnThread turns a lambda into a thread body; Ticker and
 * Worker sleep on their own event. Worker follows the drain-wait-stop loop: setEvent after pushing
 * wakes it, and setting m_stop before a final setEvent ends it. The test that can leave threads
 * stuck runs in a forked child watched by waitFor.
 */
#include "tests/support/HangGuard.h"
#include "zq/thread/ZqCriticalSection.h"
#include "zq/thread/ZqEvent.h"
#include "zq/thread/ZqFifo.h"
#include "zq/thread/ZqThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A thread whose body is a function, for tests.
class FnThread : public ZqThread {
public:
    // The body receives the thread object, so it can call that thread's members such as waitEvent.
    explicit FnThread(std::function<void(FnThread&)> body) : m_body(std::move(body)) {}
    void run() override { m_body(*this); }

private:
    std::function<void(FnThread&)> m_body;
};

// Wakes now and then and counts in its own member until destroyed.
class Ticker : public ZqThread {
public:
    explicit Ticker(std::atomic<int>& inRun) : m_inRun(inRun) {}
    void run() override {
        // Raised before the loop so the creator knows the body runs. The loop never returns, so
        // only destruction ends the thread.
        ++m_inRun;
        for (;;) {
            // With a 300 ms timeout the thread wakes and writes m_ticks even with no signal, which
            // is the case the destruction test needs.
            waitEvent(300);
            ++m_ticks;
        }
    }

private:
    std::atomic<int>& m_inRun;
    std::atomic<long> m_ticks{0};
};

// The queue-driven worker the file and board threads follow: drain, wait, stop on the flag.
class Worker : public ZqThread {
public:
    explicit Worker(ZqFifo<int>& queue) : m_queue(queue) {}
    void run() override {
        for (;;) {
            int v = 0;
            // Drains the whole queue before each wait, so several pushes answered by a single
            // event are all handled.
            while (m_queue.pop(v)) {
                m_sum += v;
                ++m_done;
            }
            ++m_wakeups;
            // Stops only on a signalled wait with m_stop set. It drains once more because items
            // pushed before the stop signal may have arrived after the last drain.
            if (waitEvent(INFINITE_WAIT) && m_stop) {
                int rest = 0;
                while (m_queue.pop(rest)) {
                    m_sum += rest;
                    ++m_done;
                }
                return;
            }
        }
    }
    ZqFifo<int>& m_queue;
    // Must be set before the final setEvent; otherwise the wake finds it false and the worker
    // waits again.
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_sum{0};
    std::atomic<int> m_done{0};
    std::atomic<int> m_wakeups{0};
};

TEST(ZqEvent, AutoResetConsumesOneSignal) {
    ZqEvent e;
    EXPECT_FALSE(e.wait(0));
    e.set();
    // After reset clears a pending signal, the 10 ms wait below times out.
    e.set(); // two signals before a wait release only one wait
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.wait(0));
    e.set();
    e.reset();
    EXPECT_FALSE(e.wait(10));
}

TEST(ZqEvent, WaitIsReleasedByAnotherThread) {
    ZqEvent e;
    std::thread t([&e] {
        // The delay lets the main thread reach its wait first, so set has to wake a blocked
        // waiter.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        e.set();
    });
    EXPECT_TRUE(e.wait(ZqEvent::INFINITE_WAIT));
    t.join();
}

TEST(ZqThread, StartsSuspendedAndJoins) {
    std::atomic<bool> ran{false};
    std::atomic<bool> release{false};
    FnThread t([&](FnThread&) {
        ran = true;
        // Spinning on release keeps the thread running while join(0) is checked.
        while (!release) {
            ZqThread::sleep(1);
        }
    });
    // Gives a thread created at construction time to run; ran staying false shows it did not.
    ZqThread::sleep(20);
    EXPECT_FALSE(ran) << "a new thread stays suspended until start";
    ASSERT_TRUE(t.start());
    EXPECT_FALSE(t.join(0)) << "join(0) on a running thread returns at once";
    release = true;
    EXPECT_TRUE(t.join(ZqThread::INFINITE_WAIT));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(t.join(0)) << "an ended thread joins at once, again";
}

TEST(ZqThread, NeverStartedThreadIsDestroyedWithoutRunning) {
    std::atomic<bool> ran{false};
    {
        FnThread t([&](FnThread&) { ran = true; });
    }
    EXPECT_FALSE(ran);
}

TEST(ZqThread, DestroyingAThreadThatStillWaitsNeverBlocks) {
    // A program that ends mid-run destroys workers that still wait on their event: one waits
    // for good, the other keeps waking and touching its object. Destroying them must neither
    // block nor let the second touch freed memory (a sanitizer build reports that). Done in a
    // child process, which the stuck threads do not outlive.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> inRun{0};
        {
            FnThread waiting([&](FnThread& self) {
                ++inRun;
                self.waitEvent(ZqThread::INFINITE_WAIT);
            });
            auto polling = std::make_unique<Ticker>(inRun);
            waiting.start();
            polling->start();
            while (inRun.load() < 2) {
                ZqThread::sleep(1);
            }
            // Both are in their waits well before this.
            ZqThread::sleep(100);
            // The Ticker is destroyed first, while it may sit in its 300 ms wait. The waiting
            // thread is destroyed at the closing brace.
            polling.reset();
        }
        // 400 ms is longer than a Ticker wait, so a Ticker that outlived its object would wake and
        // write m_ticks before the child exits.
        ZqThread::sleep(400);
        _exit(0);
    }
    int status = -1;
    zqtest::waitFor(
        "the child to end", [child, &status] { return waitpid(child, &status, WNOHANG) != 0; },
        nullptr, std::chrono::milliseconds(10));
    // status stays -1 only if waitFor gave up without reaping. The child is then killed so it does
    // not linger.
    if (status == -1) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the destructor blocked or the thread touched its destroyed object";
}

TEST(ZqThread, EscapedExceptionBecomesErrorCode) {
    FnThread coded([](FnThread&) { throw 0x1234u; });
    FnThread other([](FnThread&) { throw std::runtime_error("x"); });
    FnThread clean([](FnThread&) {});
    for (ZqThread* t : {static_cast<ZqThread*>(&coded), static_cast<ZqThread*>(&other),
                        static_cast<ZqThread*>(&clean)}) {
        ASSERT_TRUE(t->start());
        ASSERT_TRUE(t->join(ZqThread::INFINITE_WAIT));
    }
    // A thrown unsigned becomes the error code as is. Another exception gives 0xFFF, and a normal
    // end leaves 0.
    EXPECT_EQ(coded.getErrorCode(), 0x1234u);
    EXPECT_EQ(other.getErrorCode(), 0xFFFu);
    EXPECT_EQ(clean.getErrorCode(), 0u);
}

TEST(ZqThread, PriorityAndAffinity) {
    std::atomic<bool> release{false};
    FnThread t([&](FnThread&) {
        while (!release) {
            ZqThread::sleep(1);
        }
    });
    // Priority and affinity are set before start, on the suspended thread. A mask of 0 selects no
    // processor and is refused.
    EXPECT_TRUE(t.setPriority(ZqThread::PRIORITY_BELOW_NORMAL));
    EXPECT_TRUE(t.setAffinityMask(1u));
    EXPECT_FALSE(t.setAffinityMask(0u));
    ASSERT_TRUE(t.start());
    release = true;
    EXPECT_TRUE(t.join(ZqThread::INFINITE_WAIT));
}

TEST(ZqThread, WorkerDrainsQueueOnEachWakeupAndStops) {
    // A capacity of 64 holds 63 ints, so a round of 10 fills it only if the worker falls behind.
    // The push loop then wakes the worker and yields until there is room. Fifty rounds of 1 to 10
    // give 50 * 55 = 2750 in 500 items.
    ZqFifo<int> queue(64);
    Worker w(queue);
    ASSERT_TRUE(w.start());
    long expected = 0;
    for (int round = 0; round < 50; ++round) {
        for (int i = 1; i <= 10; ++i) {
            while (!queue.push(i)) {
                w.setEvent();
                ZqThread::sleep(0);
            }
            expected += i;
        }
        w.setEvent();
        w.setEvent(); // extra signals merge into one wake-up
    }
    // The stop flag is set before the last setEvent, so the wake that follows sees it.
    w.m_stop = true;
    w.setEvent();
    ASSERT_TRUE(w.join(ZqThread::INFINITE_WAIT));
    EXPECT_EQ(w.m_sum, expected);
    EXPECT_EQ(w.m_done, 500);
}

TEST(ZqCriticalSection, TryLockFromOtherThreadAndRecursion) {
    ZqCriticalSection cs;
    // The holder may lock again, so two unlocks are needed before another thread's tryLock
    // succeeds. The second thread unlocks only if it got the lock.
    cs.lock();
    EXPECT_TRUE(cs.tryLock()) << "the holder enters again";
    bool other = true;
    std::thread([&] { other = cs.tryLock(); }).join();
    EXPECT_FALSE(other);
    cs.unlock();
    cs.unlock();
    std::thread([&] {
        other = cs.tryLock();
        if (other) {
            cs.unlock();
        }
    }).join();
    EXPECT_TRUE(other);
}

TEST(ZqCriticalSection, GuardsCounterUnderContention) {
    ZqCriticalSection cs;
    long counter = 0;
    std::vector<std::thread> threads;
    // 8 threads each do 20000 increments under the lock; any lost update shows as a total below
    // 160000.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                const ZqLockGuard hold(cs);
                ++counter;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 8 * 20000);
}

TEST(ZqFifo, HoldsCapacityMinusOneInOrder) {
    // A capacity of 4 holds 3. Three rounds of three pushes and three pops carry the read and
    // write positions past the ring's end.
    ZqFifo<uint32_t> fifo(4);
    EXPECT_EQ(fifo.getNrQueued(), 0u);
    uint32_t out = 0;
    EXPECT_FALSE(fifo.pop(out));
    for (uint32_t round = 0; round < 3; ++round) { // wraps around the ring
        EXPECT_TRUE(fifo.push(round * 10 + 1));
        EXPECT_TRUE(fifo.push(round * 10 + 2));
        EXPECT_TRUE(fifo.push(round * 10 + 3));
        EXPECT_FALSE(fifo.push(99)) << "N - 1 records are usable";
        EXPECT_EQ(fifo.getNrQueued(), 3u);
        for (uint32_t k = 1; k <= 3; ++k) {
            ASSERT_TRUE(fifo.pop(out));
            EXPECT_EQ(out, round * 10 + k);
        }
        EXPECT_FALSE(fifo.pop(out));
    }
}

TEST(ZqFifo, SingleSlotRingHoldsNothing) {
    // A capacity of 1 leaves no usable slot, and 0 is refused the same way.
    ZqFifo<int> one(1);
    ZqFifo<int> zero(0);
    EXPECT_FALSE(one.push(1));
    EXPECT_FALSE(zero.push(1));
}

TEST(ZqFifo, ProducerConsumerKeepsEveryRecord) {
    struct Rec {
        uint64_t id;
        uint32_t kind;
        uint32_t value;
    };
    // A capacity of 20 is far below N, so the producer often meets a full ring and the consumer an
    // empty one. Checking id order and value i * 3 shows that no record is lost, doubled or torn.
    ZqFifo<Rec> fifo(20);
    constexpr uint64_t N = 20000;
    std::thread producer([&] {
        for (uint64_t i = 0; i < N; ++i) {
            while (!fifo.push({i, 1, static_cast<uint32_t>(i * 3)})) {
                std::this_thread::yield();
            }
        }
    });
    uint64_t next = 0;
    while (next < N) {
        Rec r{};
        if (fifo.pop(r)) {
            ASSERT_EQ(r.id, next);
            ASSERT_EQ(r.value, static_cast<uint32_t>(next * 3));
            ++next;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
}

} // namespace
