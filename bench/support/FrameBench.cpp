/*
 * Runs a benchmark body inside the framework's first drawn frame. A root task schedules one draw
 * task; that task's first draw runs the body and keeps its answer, and its next draw quits the
 * framework. runInFirstFrame reads the answer once the framework's run has returned.
 */
#include "bench/support/FrameBench.h"

#include "zq/platform/os/os.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"

#include <cstdlib>
#include <string>

namespace zqbench {

namespace {

class FirstFrameRoot : public ZqTask {
public:
    explicit FirstFrameRoot(const std::function<bool()>& body) : m_body(body) {}
    uint32_t main1(float) override {
        addDrawTask(0, 0.0f);
        return 0;
    }
    void draw(float) override {
        if (m_done) {
            ZqSystem::quit();
            return;
        }
        m_done = true;
        m_ok = m_body();
    }
    bool ok() const { return m_ok; }

private:
    // A reference, so the caller's function must outlive the run; it does as runInFirstFrame's
    // parameter.
    const std::function<bool()>& m_body;
    bool m_done = false;
    bool m_ok = false;
};

} // namespace

bool runInFirstFrame(const char* const name, const uint16_t width, const uint16_t height,
                     const std::function<bool()>& body) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    FirstFrameRoot root(body);
    const std::string instance = name + std::to_string(zqp::currentThreadId());
    const std::u16string wide(instance.begin(), instance.end());
    try {
        ZqSystem::go(nullptr, ZqSystem::DEFAULT_STYLE, nullptr, width, height, u"bench", false,
                     &root, wide.c_str());
    } catch (const unsigned) {
        return false;
    }
    return root.ok();
}

} // namespace zqbench
