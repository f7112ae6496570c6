// The two particle-effect systems: CPmEffectSystem over the framework's engine (side 0) and
// CP2EffectSystem over the game's own build of it (side 1). Each makes its engine at 30 steps
// a second with the particle effect number 32, keeps the effect sets registered with it,
// updates them and the engine, and draws the particles with its own render states, leaving the
// five it sets (Z mode, Z write, alpha test, alpha blending, cull mode) as it found them. The
// framework system's sets belong to the resource manager; the game system owns side 1's copies.
// The root task makes both at init and releases them at quit. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CPmEffectSet;

// Calls draw(context) with the render states particles need, then puts back the five it set:
// the systems' draw, and anything that must draw particles as they do.
void drawInEffectStates(void (*draw)(void*), void* context);

// What both systems share: the engine they drive, the sets registered with them, and the
// per-frame update and draw.
class CEffectSystemBase {
public:
    static constexpr float FRAME_RATE = 30.0f;
    static constexpr uint8_t SHADER_NR = 32;

    explicit CEffectSystemBase(uint32_t engine) : m_engine(engine) {}
    CEffectSystemBase(const CEffectSystemBase&) = delete;
    CEffectSystemBase& operator=(const CEffectSystemBase&) = delete;

    bool isCreated() const { return m_created; }
    // Registers a set (once); not owned.
    void addSet(CPmEffectSet* set);
    void removeSet(const CPmEffectSet* set);
    // dt milliseconds: each set drops its ended records, then the engine steps.
    void update(float dt);
    void draw();
    uint32_t getNrSets() const { return static_cast<uint32_t>(m_sets.size()); }

protected:
    ~CEffectSystemBase() = default;
    // Ends every set's instances and releases the engine.
    void releaseEngine();

    uint32_t m_engine;
    bool m_created = false;
    std::vector<CPmEffectSet*> m_sets;
};

class CPmEffectSystem : public CEffectSystemBase {
public:
    // Made on first use.
    static CPmEffectSystem* getInstance();
    // Releases the engine and deletes the system.
    static void deleteInstance();
    CPmEffectSystem();
    ~CPmEffectSystem();

    // Makes the engine; false when it could not be made.
    bool create();
    // Takes a set being deleted off the living system's list (its destructor calls it).
    static void forgetSet(const CPmEffectSet* set);
    // Ends every instance and forgets the sets.
    void reset();
    void release();

private:
    static std::unique_ptr<CPmEffectSystem> m_pInstance;
};

class CP2EffectSystem : public CEffectSystemBase {
public:
    static CP2EffectSystem* getInstance();
    static void deleteInstance();
    CP2EffectSystem();
    ~CP2EffectSystem();

    // Makes the game's engine with the particle effect registered under number 32 (made by
    // the framework system); false when it could not be made.
    bool create();
    // Takes ownership of a registered set (side 1's copies); the set, null for null.
    CPmEffectSet* adoptSet(std::unique_ptr<CPmEffectSet> set);
    static void forgetSet(const CPmEffectSet* set);
    // Deletes every set it owns and forgets the others.
    void clear();
    // Deletes one owned set; any other set is left alone.
    void destroySet(const CPmEffectSet* set);
    void release();

private:
    std::vector<std::unique_ptr<CPmEffectSet>> m_owned;
    static std::unique_ptr<CP2EffectSystem> m_pInstance;
};
