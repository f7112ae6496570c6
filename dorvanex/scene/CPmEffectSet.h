// CPmEffectSet: one effect archive (".eff") loaded into one of the two particle engines, with
// the instances it has played. Engine 0 is the framework's engine and keeps a copy of the
// archive so that engine 1 (the game's own build, side 1) can load the same effect from it.
// A set registers with its engine's system when made and leaves every list that reaches it
// (the system's and the effect manager's) when deleted. Main thread only.
#pragma once

#include "zq/zq.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPmEffectSet {
public:
    enum ENGINE : uint32_t { ENGINE_FRAMEWORK = 0, ENGINE_GAME = 1 };
    // getState of a handle no record or live instance has.
    static constexpr uint32_t STATE_NONE = 2;
    // A handle of all ones names the first record.
    static constexpr uint64_t FIRST_RECORD = ~uint64_t{0};

    explicit CPmEffectSet(uint32_t engine);
    ~CPmEffectSet();
    CPmEffectSet(const CPmEffectSet&) = delete;
    CPmEffectSet& operator=(const CPmEffectSet&) = delete;

    // Loads the archive's images, texture list and description into the engine; false (the
    // set holds nothing) for a broken archive or one the engine refuses.
    bool load(const void* image, uint64_t size);
    bool isLoaded() const { return m_pDescription != nullptr; }
    // Starts an instance at position; its handle, 0 when none could be made.
    uint64_t play(bool loop, const ZqVector3& position);
    void setPos(const ZqVector3& position, uint64_t handle);
    void setRoot(const ZqMatrix& matrix, uint64_t handle);
    // Rotates the instance's root by the Euler angles (radians) and moves it to its position.
    void setRootTransform(const ZqVector3& angles, uint64_t handle);
    uint32_t getState(uint64_t handle) const;
    void stop(uint64_t handle);
    // Stops every instance.
    void stopAll();
    // Drops the records whose instances have ended.
    void update();
    // Ends every instance and unloads everything.
    void releaseAll();

    // The archive copy (engine 0 only; null otherwise).
    const uint8_t* getData() const { return m_image.empty() ? nullptr : m_image.data(); }
    uint64_t getSize() const { return m_image.empty() ? 0 : m_image.size() - 1; }
    uint32_t getEngine() const { return m_engine; }
    uint32_t getNrRecords() const { return static_cast<uint32_t>(m_records.size()); }
    // The handle of record i (front first), 0 outside the list.
    uint64_t getRecordHandle(uint32_t i) const;
    // The position record i's instance was started at or last moved to; (0, 0, 0) outside.
    ZqVector3 getRecordPosition(uint32_t i) const;
    // The loaded texture list's and description's bytes as the engine holds them.
    const void* getTextureListHandle() const { return m_pTextureList; }
    const void* getDescriptionHandle() const { return m_pDescription; }

    // The two program-wide load counters (written into each load's second word).
    static uint32_t getTextureListCounter();
    static uint32_t getDescriptionCounter();

    // What an effect archive holds, read without a device.
    struct ArchiveContents {
        struct Image {
            std::u16string name;
            std::vector<uint8_t> bytes;
        };
        std::vector<Image> images;
        std::u16string listName;
        std::vector<uint8_t> list;
        std::vector<uint8_t> description;
    };
    // Opens the archive image from memory and reads its members (CEffectArchiveFormat.h);
    // false (out empty) for a broken archive, one without a list or a description, a table
    // under 8 bytes, or too many or too large images.
    static bool readArchive(const void* image, uint64_t size, ArchiveContents& out);
    // Writes counter into a table's second word; false (nothing written) under 8 bytes.
    static bool writeCounter(std::vector<uint8_t>& table, uint32_t counter);

private:
    struct Record {
        uint64_t handle = ~uint64_t{0};
        ZqVector3 position{0.0f, 0.0f, 0.0f};
        uint32_t engine = 0;
        CPmEffectSet* owner = nullptr;
    };

    Record* findRecord(uint64_t handle);
    const Record* findRecord(uint64_t handle) const;
    Record* lookUpRecord(uint64_t handle) const;
    void releaseTextures();

    std::vector<std::unique_ptr<Record>> m_records;
    const void* m_pDescription = nullptr;
    std::vector<uint8_t> m_description;
    void* m_pTextureList = nullptr;
    std::vector<uint8_t> m_image;
    uint32_t m_engine;
    std::vector<ZqGlTexture*> m_textures;
};
