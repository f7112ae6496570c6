// The adapter of one build of the particle engine. This source is compiled twice: into the
// scene layer for the framework's engine, and into dorvanex_pm2 with ZQPM_BUILD_NAMESPACE set,
// where the engine's headers, and this adapter with them, land in that namespace.
#include "dorvanex/scene/PmEngine.h"
#include "zq/zq.h"

ZQPM_BEGIN

namespace {

// Forwards each PmEngine call to the engine's static manager and effect functions. The manager is
// looked up again on every call instead of being kept, so calls made while no manager exists are
// skipped or report that nothing is there.
class Adapter final : public PmEngine {
public:
    bool create(const float frameRate, const uint8_t shaderNr) override {
        // Both create overloads share createBody and differ only in how the shader is handed to
        // the manager.
        return createBody(
            [&] { return ZquPmManager::create(frameRate, static_cast<unsigned char>(shaderNr)); });
    }
    bool create(const float frameRate, ZqGlShader* const shader) override {
        return createBody([&] { return ZquPmManager::create(frameRate, shader); });
    }
    // Releases the manager if one exists, then ends the instance list only when this adapter
    // started it, so a list started by the framework's system stays up. Clearing m_ownList lets a
    // later create start the list again.
    void release() override {
        if (ZquPmManager* const m = ZquPmManager::getManager(); m != nullptr) {
            m->release();
        }
        if (m_ownList) {
            ZquPmManager::sysQuit();
            m_ownList = false;
        }
    }
    bool exists() const override { return ZquPmManager::getManager() != nullptr; }
    void reset() override {
        if (exists()) {
            ZquPmManager::reset();
        }
    }
    void update(const float dt) override {
        if (ZquPmManager* const m = ZquPmManager::getManager(); m != nullptr) {
            m->update(dt);
        }
    }
    void draw() override {
        if (ZquPmManager* const m = ZquPmManager::getManager(); m != nullptr) {
            m->draw();
        }
    }
    // The engine's texture list goes back as an opaque pointer; unloadTextureList takes it again
    // and ignores null.
    void* loadTextureList(const void* const image, const uint64_t size,
                          const char* const path) override {
        return ZquPmManager::LoadPMT(image, size, path);
    }
    void unloadTextureList(void* const list) override {
        if (list != nullptr) {
            ZquPmManager::UnLoadPMT(static_cast<ZquPm::PMTEXTURE*>(list));
        }
    }
    const void* loadDescription(const void* const image, const uint64_t size) override {
        return ZquPmManager::LoadPMD(image, size);
    }
    void unloadDescription(const void* const description) override {
        if (description != nullptr) {
            ZquPmManager::UnLoadPMD(static_cast<const ZquPm::PMD_HEADER*>(description));
        }
    }
    uint64_t createInstance(const void* const image, const uint64_t size) override {
        // The third argument is passed as false. A handle of 0 is the result when the effect
        // cannot be created.
        ZquPmEffect* const fx = ZquPmEffect::create(image, size, false);
        return fx != nullptr ? fx->getHandle() : 0;
    }
    // Every per-handle call looks the effect up again by handle, and one whose effect is gone does
    // nothing or reports a default.
    bool isLive(const uint64_t handle) const override {
        return ZquPmManager::getEffect(handle) != nullptr;
    }
    void releaseInstance(const uint64_t handle) override {
        if (ZquPmEffect* const fx = ZquPmManager::getEffect(handle); fx != nullptr) {
            fx->release();
        }
    }
    void setPos(const uint64_t handle, const ZqVector3& position) override {
        if (ZquPmEffect* const fx = ZquPmManager::getEffect(handle); fx != nullptr) {
            fx->setPos(position);
        }
    }
    void setLoop(const uint64_t handle, const bool loop) override {
        if (ZquPmEffect* const fx = ZquPmManager::getEffect(handle); fx != nullptr) {
            fx->setLoop(loop);
        }
    }
    // False when the effect is gone or has no root matrix; out is then left untouched.
    bool getRoot(const uint64_t handle, ZqMatrix& out) const override {
        const ZquPmEffect* const fx = ZquPmManager::getEffect(handle);
        if (fx == nullptr || fx->getRoot() == nullptr) {
            return false;
        }
        out = *fx->getRoot();
        return true;
    }
    void setRoot(const uint64_t handle, const ZqMatrix& m) override {
        if (ZquPmEffect* const fx = ZquPmManager::getEffect(handle); fx != nullptr) {
            fx->setRoot(&m, false);
        }
    }
    uint32_t getState(const uint64_t handle) const override {
        const ZquPmEffect* const fx = ZquPmManager::getEffect(handle);
        // A gone handle reports STATE_ENDED, so a caller polling for the end sees a released
        // effect as finished.
        return fx != nullptr ? fx->getState() : ZquPmEffect::STATE_ENDED;
    }
    size_t getNrInstances() const override { return ZquPmManager::getEffectCount(); }
    // The engine's random state is copied field by field into the interface's own RandState, and
    // back in setRandState, so a caller can save and restore the sequence without the engine's
    // types.
    RandState getRandState() const override {
        const ZquPm::RandState s = ZquPm::randState();
        return RandState{s.state, s.counter, s.h};
    }
    void setRandState(const RandState& s) override {
        ZquPm::setRandState(ZquPm::RandState{s.state, s.counter, s.h});
    }

private:
    // The framework starts its engine's instance list with the system; the game's build has no
    // such start, so the adapter starts it and ends it again at release.
    template <class Make> bool createBody(const Make& make) {
        // An existing manager counts as success; a second create neither replaces it nor takes the
        // new frame rate or shader.
        if (ZquPmManager::getManager() != nullptr) {
            return true;
        }
        if (ZquPmManager::p_fx_list == nullptr) {
            ZquPmManager::sysInit();
            m_ownList = true;
        }
        // On failure release also ends the list started just above, so a failed create leaves no
        // list owned by the adapter.
        if (make() == nullptr) {
            release();
            return false;
        }
        return true;
    }

    bool m_ownList = false;
};

} // namespace

// One adapter per build, made on first call; being static it keeps m_ownList from create to
// release.
PmEngine& pmEngineAdapter() {
    static Adapter adapter;
    return adapter;
}

ZQPM_END
