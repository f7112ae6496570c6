// The switch of DxParticle_test.h: built once, in the framework, for both builds of the engine.
#include "zq/u/pm/DxParticle_test.h"

#include <atomic>

namespace {

std::atomic<bool> g_keep{false};

} // namespace

void zqpm::test::keepReleasedRenderers(const bool keep) {
    g_keep.store(keep);
}

bool zqpm::test::keepsReleasedRenderers() {
    return g_keep.load();
}
