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

class CPmEffectSystem {
public:
    static constexpr float FRAME_RATE = 30.0f;
    static constexpr uint8_t SHADER_NR = 32;

    // Made on first use.
    static CPmEffectSystem* getInstance();
    // Releases the engine and deletes the system.
    static void deleteInstance();
    CPmEffectSystem() = default;
    ~CPmEffectSystem();
    CPmEffectSystem(const CPmEffectSystem&) = delete;
    CPmEffectSystem& operator=(const CPmEffectSystem&) = delete;

    // Makes the engine; false when it could not be made.
    bool create();
    bool isCreated() const { return m_created; }
    // Registers a set (once); not owned.
    void addSet(CPmEffectSet* set);
    void removeSet(const CPmEffectSet* set);
    // Takes a set being deleted off the living system's list (its destructor calls it).
    static void forgetSet(const CPmEffectSet* set);
    // dt milliseconds.
    void update(float dt);
    void draw();
    // Ends every instance and forgets the sets.
    void reset();
    void release();
    uint32_t getNrSets() const { return static_cast<uint32_t>(m_sets.size()); }

private:
    bool m_created = false;
    std::vector<CPmEffectSet*> m_sets;
    static std::unique_ptr<CPmEffectSystem> m_pInstance;
};

class CP2EffectSystem {
public:
    static CP2EffectSystem* getInstance();
    static void deleteInstance();
    CP2EffectSystem() = default;
    ~CP2EffectSystem();
    CP2EffectSystem(const CP2EffectSystem&) = delete;
    CP2EffectSystem& operator=(const CP2EffectSystem&) = delete;

    // Makes the game's engine with the particle effect registered under number 32 (made by
    // the framework system); false when it could not be made.
    bool create();
    bool isCreated() const { return m_created; }
    // Registers a set (once); not owned.
    void addSet(CPmEffectSet* set);
    // Takes ownership of a registered set (side 1's copies); the set, null for null.
    CPmEffectSet* adoptSet(std::unique_ptr<CPmEffectSet> set);
    void removeSet(const CPmEffectSet* set);
    static void forgetSet(const CPmEffectSet* set);
    void update(float dt);
    void draw();
    // Deletes every set it owns and forgets the others.
    void clear();
    // Deletes one owned set; any other set is left alone.
    void destroySet(const CPmEffectSet* set);
    void release();
    uint32_t getNrSets() const { return static_cast<uint32_t>(m_sets.size()); }

private:
    bool m_created = false;
    std::vector<CPmEffectSet*> m_sets;
    std::vector<std::unique_ptr<CPmEffectSet>> m_owned;
    static std::unique_ptr<CP2EffectSystem> m_pInstance;
};
