// PmEngine: the calls the effect sets and effect systems make on a particle engine, the same
// for both engines: 0 is the framework's, 1 the game's own build of the same sources (compiled
// a second time in the namespace dorvanex_pm2, with statics of its own). One adapter source
// serves both builds. This header includes no engine header, so code that sees both engines
// never includes them twice. Instances are named by their 64-bit handles; a handle the engine
// no longer knows is ignored. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class ZqGlShader;
class ZqMatrix;
class ZqVector3;

class PmEngine {
public:
    // The generator state of the engine's random numbers.
    struct RandState {
        uint32_t state = 0;
        uint32_t counter = 0;
        uint32_t h = 0;
    };

    virtual ~PmEngine() = default;

    // Makes the engine with its own particle effect registered as number shaderNr.
    virtual bool create(float frameRate, uint8_t shaderNr) = 0;
    // Makes the engine drawing with an effect made elsewhere (not released with the engine).
    virtual bool create(float frameRate, ZqGlShader* shader) = 0;
    virtual void release() = 0;
    virtual bool exists() const = 0;
    // Ends every instance and resets the pools.
    virtual void reset() = 0;
    virtual void update(float dt) = 0;
    virtual void draw() = 0;

    // A texture list or description from bytes (copied); null when refused.
    virtual void* loadTextureList(const void* image, uint64_t size, const char* path) = 0;
    virtual void unloadTextureList(void* list) = 0;
    virtual const void* loadDescription(const void* image, uint64_t size) = 0;
    virtual void unloadDescription(const void* description) = 0;

    // An instance of the description in image; its handle, 0 when none could be made.
    virtual uint64_t createInstance(const void* image, uint64_t size) = 0;
    virtual bool isLive(uint64_t handle) const = 0;
    virtual void releaseInstance(uint64_t handle) = 0;
    virtual void setPos(uint64_t handle, const ZqVector3& position) = 0;
    virtual void setLoop(uint64_t handle, bool loop) = 0;
    // False (out untouched) for a handle the engine does not know.
    virtual bool getRoot(uint64_t handle, ZqMatrix& out) const = 0;
    // The matrix is copied into the instance.
    virtual void setRoot(uint64_t handle, const ZqMatrix& m) = 0;
    // The instance's state; 2 (ended) for a handle the engine does not know.
    virtual uint32_t getState(uint64_t handle) const = 0;
    virtual size_t getNrInstances() const = 0;

    virtual RandState getRandState() const = 0;
    virtual void setRandState(const RandState& s) = 0;
};

// Engine 0 or 1; any other number gives engine 0.
PmEngine& getPmEngine(uint32_t engine);

// Each build's adapter.
PmEngine& pmEngineAdapter();
namespace dorvanex_pm2 {
PmEngine& pmEngineAdapter();
} // namespace dorvanex_pm2
