/*
 * Tests a named single-instance lock whose lock file lives in the folder named by XDG_RUNTIME_DIR.
 * A second acquire of a held name returns null and reports AlreadyHeld, and the file goes away
 * when its holder is destroyed. A raise request reaches only the holder in the current runtime
 * folder, and is answered while the test thread pumps window messages.
 */
#include "zq/platform/instance/instance.h"
#include "tests/support/HangGuard.h"
#include "zq/platform/window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A runtime folder of the test's own, made current through XDG_RUNTIME_DIR.
class RuntimeFolder {
public:
    // mkdtemp rewrites the XXXXXX in the string's own buffer, so m_path takes the created folder's
    // real name.
    RuntimeFolder() {
        std::string templ = (fs::temp_directory_path() / "zqinstance-XXXXXX").string();
        EXPECT_NE(mkdtemp(templ.data()), nullptr);
        m_path = templ;
    }
    ~RuntimeFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    // The final argument 1 overwrites any earlier value, so the folder made current last is the
    // one acquire and requestRaise see.
    void makeCurrent() const { setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1); }
    size_t files() const {
        // Counts only the folder's direct entries, so one held lock shows as exactly one file.
        return static_cast<size_t>(std::distance(fs::directory_iterator(m_path), {}));
    }

private:
    fs::path m_path;
};

std::u16string uniqueName(const char* const tag) {
    // Adding the pid keeps names apart between test processes running at once, for example "zq
    // instance file 1234".
    const std::string s = std::string("zq instance ") + tag + " " + std::to_string(getpid());
    return std::u16string(s.begin(), s.end());
}

// Window procedure that answers 0 to every message.
zqp::LResult quietProc(zqp::WindowHandle, uint32_t, zqp::WParam, zqp::LParam) {
    return 0;
}

TEST(InstanceLock, LockFileGoesWithItsHolder) {
    const RuntimeFolder folder;
    folder.makeCurrent();
    const std::u16string name = uniqueName("file");
    zqp::InstanceLock::Result result{};
    {
        const auto lock = zqp::InstanceLock::acquire(name.c_str(), result);
        ASSERT_EQ(result, zqp::InstanceLock::Result::Acquired);
        EXPECT_EQ(folder.files(), 1u);
        EXPECT_EQ(zqp::InstanceLock::acquire(name.c_str(), result), nullptr);
        EXPECT_EQ(result, zqp::InstanceLock::Result::AlreadyHeld);
    }
    // The first lock was destroyed at the closing brace, and the acquire below shows the name is
    // free again.
    EXPECT_EQ(folder.files(), 0u) << "the lock file is removed with its holder";
    const auto again = zqp::InstanceLock::acquire(name.c_str(), result);
    EXPECT_EQ(result, zqp::InstanceLock::Result::Acquired);
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceLock, RaiseRequestReachesTheHolderOfTheSameRuntimeFolder) {
    const RuntimeFolder first, second;
    const std::u16string name = uniqueName("raise");
    zqp::InstanceLock::Result result{};
    first.makeCurrent();
    const auto firstLock = zqp::InstanceLock::acquire(name.c_str(), result);
    ASSERT_EQ(result, zqp::InstanceLock::Result::Acquired);
    second.makeCurrent();
    // Both acquires succeed because each runtime folder holds its own lock file.
    const auto secondLock = zqp::InstanceLock::acquire(name.c_str(), result);
    ASSERT_EQ(result, zqp::InstanceLock::Result::Acquired);

    ASSERT_TRUE(zqp::registerWindowClass(u"zq instance class", &quietProc, nullptr));
    const zqp::WindowHandle window =
        zqp::createWindow(u"zq instance class", u"zq instance", 0, 100, 100);
    ASSERT_NE(window, nullptr);
    // The request waits for an answer that the holders give from the pumping thread; its
    // limit only keeps a holder that never answers from hanging the test (the request ends
    // with the answer).
    std::atomic<bool> raised{false};
    std::atomic<bool> done{false};
    // requestRaise runs on its own thread because it blocks until answered, and the answer comes
    // only while this thread drains messages.
    std::thread start([&] {
        raised = zqp::requestRaise(
            name.c_str(), u"zq instance class", u"zq instance",
            static_cast<uint32_t>(std::chrono::milliseconds(zqtest::HANG_LIMIT).count()));
        done = true;
    });
    while (!done.load()) {
        zqp::Message m;
        while (zqp::peekMessage(m)) {
        }
        usleep(1000);
    }
    start.join();
    EXPECT_TRUE(raised.load());
    // The request was made with the second folder current, so only the second holder counts a
    // raise.
    EXPECT_EQ(secondLock->getRaiseCount(), 1u);
    EXPECT_EQ(firstLock->getRaiseCount(), 0u);
    zqp::destroyWindow(window);
    zqp::unregisterWindowClass(u"zq instance class");
    unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
