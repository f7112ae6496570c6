/*
 * Loads one effect archive into the particle engine chosen by m_engine and tracks the instances
 * played from it. readArchive parses the in-memory archive into images, a texture list and a
 * description. load turns the images into textures, stamps both tables with the program-wide
 * counters through writeCounter, and hands them to the engine, keeping the description bytes it
 * gave. play creates engine instances and records them newest first; the per-handle calls find
 * records by handle, update drops records whose instances ended, and releaseAll undoes what load
 * and play did. The constructor registers the set with its engine's system and the destructor
 * takes it off every list.
 */
#include "dorvanex/scene/CPmEffectSet.h"

#include "dorvanex/scene/CEffectArchiveFormat.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CPmEffectSystem.h"
#include "dorvanex/scene/PmEngine.h"
#include "zq/platform/os/utf.h"
#include "zq/zq.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Program-wide load counters, incremented before each use so the first load writes 1; they are
// shared by every set and never reset.
uint32_t g_textureListCounter = 0;
uint32_t g_descriptionCounter = 0;

// True when suffix matches the tail of name; an empty suffix always matches and a name shorter
// than the suffix never does.
bool endsWith(const std::u16string_view name, const std::u16string_view suffix) {
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One member's bytes; false when it cannot be read whole.
bool readMember(ZqArcFile& arc, const char16_t* const name, const uint32_t size,
                std::vector<uint8_t>& out) {
    uint32_t got = 0;
    void* const data = arc.load(name, 0, &got);
    if (data == nullptr) {
        return false;
    }
    // A short or long read counts as failure and leaves out untouched; the loaded buffer is freed
    // either way.
    const bool whole = got == size;
    if (whole) {
        const auto* const p = static_cast<const uint8_t*>(data);
        out.assign(p, p + size);
    }
    ZqMemAlloc::deallocate(data);
    return whole;
}

} // namespace

bool CPmEffectSet::readArchive(const void* const image, const uint64_t size, ArchiveContents& out) {
    using namespace effect_archive;
    // Cleared first so a caller never sees contents from an earlier call, even when the early
    // checks fail.
    out = ArchiveContents();
    if (image == nullptr || size == 0 || size > ZqArcFile::MAX_ARCHIVE_SIZE) {
        return false;
    }
    ZqArcFile arc;
    if (!arc.ropen(image, static_cast<uint32_t>(size))) {
        return false;
    }
    // Indices of the list and description members, -1 until one is seen; with duplicates the last
    // such member wins.
    int64_t list = -1;
    int64_t description = -1;
    bool ok = true;
    // Members whose names end in none of the three suffixes are skipped, and the loop ends on the
    // first failure.
    for (uint32_t i = 0; i < arc.getNrFiles() && ok; ++i) {
        const char16_t* const name = arc.getFileName(i);
        if (name == nullptr) {
            ok = false;
            break;
        }
        const std::u16string_view n(name);
        if (endsWith(n, IMAGE_SUFFIX)) {
            const uint32_t bytes = arc.getFileSize(i);
            // An image at or over MAX_IMAGE_SIZE, or one past MAX_IMAGES, fails the whole archive
            // rather than being skipped.
            if (out.images.size() >= MAX_IMAGES || bytes >= MAX_IMAGE_SIZE) {
                ok = false;
                break;
            }
            ArchiveContents::Image img;
            img.name = n;
            ok = readMember(arc, name, bytes, img.bytes);
            // Pushed even when the read failed; the ok check after the loop then clears out.
            out.images.push_back(std::move(img));
        } else if (endsWith(n, LIST_SUFFIX)) {
            list = i;
        } else if (endsWith(n, DESCRIPTION_SUFFIX)) {
            description = i;
        }
    }
    // Each table carries its load counter in its second word.
    if (ok && list >= 0 && description >= 0) {
        const auto l = static_cast<uint32_t>(list);
        const auto d = static_cast<uint32_t>(description);
        out.listName = arc.getFileName(l);
        // Both tables must reach MIN_TABLE_SIZE so writeCounter can stamp them later; the reads
        // short-circuit, so the description is read only after the list was read whole.
        ok = arc.getFileSize(l) >= MIN_TABLE_SIZE && arc.getFileSize(d) >= MIN_TABLE_SIZE &&
             readMember(arc, arc.getFileName(l), arc.getFileSize(l), out.list) &&
             readMember(arc, arc.getFileName(d), arc.getFileSize(d), out.description);
    } else {
        ok = false;
    }
    arc.close();
    if (!ok) {
        // Any failure leaves out empty, including images already read.
        out = ArchiveContents();
    }
    return ok;
}

bool CPmEffectSet::writeCounter(std::vector<uint8_t>& table, const uint32_t counter) {
    if (table.size() < effect_archive::MIN_TABLE_SIZE) {
        return false;
    }
    // Little-endian: counter 0x00000105 writes the bytes 05 01 00 00 starting at COUNTER_OFFSET.
    for (uint32_t b = 0; b < 4; ++b) {
        table[effect_archive::COUNTER_OFFSET + b] = static_cast<uint8_t>(counter >> (8 * b));
    }
    return true;
}

// Any engine value other than ENGINE_GAME selects the framework engine, so m_engine is only ever 0
// or 1.
CPmEffectSet::CPmEffectSet(const uint32_t engine) : m_engine(engine == ENGINE_GAME ? 1 : 0) {
    if (m_engine == ENGINE_GAME) {
        CP2EffectSystem::getInstance()->addSet(this);
    } else {
        CPmEffectSystem::getInstance()->addSet(this);
    }
}

CPmEffectSet::~CPmEffectSet() {
    // Instances, tables and textures go back to the engine before the set leaves the lists.
    releaseAll();
    // Off every list that can reach it.
    CEffectManager::forgetSet(this);
    if (m_engine == ENGINE_GAME) {
        CP2EffectSystem::forgetSet(this);
    } else {
        CPmEffectSystem::forgetSet(this);
    }
}

bool CPmEffectSet::load(const void* const image, const uint64_t size) {
    // Any earlier load and its instances are dropped first, so a failed load leaves the set empty.
    releaseAll();
    ArchiveContents contents;
    if (!readArchive(image, size, contents)) {
        return false;
    }
    PmEngine& engine = getPmEngine(m_engine);
    for (const ArchiveContents::Image& img : contents.images) {
        // A texture that create refuses is left out without failing the load.
        ZqGlTexture* const texture =
            ZqGlTexture::create(img.name.c_str(), img.bytes.data(),
                                static_cast<uint32_t>(img.bytes.size()), ~uint32_t{0});
        if (texture != nullptr) {
            m_textures.push_back(texture);
        }
    }
    // The counter is bumped even when the engine then refuses the table, so each counter counts
    // loads that got past readArchive.
    writeCounter(contents.list, ++g_textureListCounter);
    const std::string listName = zqp::utf16ToUtf8(contents.listName);
    m_pTextureList =
        engine.loadTextureList(contents.list.data(), contents.list.size(), listName.c_str());
    writeCounter(contents.description, ++g_descriptionCounter);
    m_description = std::move(contents.description);
    // m_description is kept because play hands these same bytes to createInstance.
    m_pDescription = engine.loadDescription(m_description.data(), m_description.size());
    if (m_pTextureList == nullptr || m_pDescription == nullptr) {
        // A partial load is undone, including the textures and whichever table did load.
        releaseAll();
        return false;
    }
    if (m_engine == ENGINE_FRAMEWORK) {
        // One byte more, as the copy has always had; getSize answers the archive's size.
        const auto* const p = static_cast<const uint8_t*>(image);
        // image is non-null here because readArchive succeeded.
        m_image.assign(p, p + size);
        m_image.push_back(0);
    }
    return true;
}

uint64_t CPmEffectSet::play(const bool loop, const ZqVector3& position) {
    if (m_pDescription == nullptr) {
        return 0;
    }
    PmEngine& engine = getPmEngine(m_engine);
    // Each instance is built from the stored description bytes.
    const uint64_t handle = engine.createInstance(m_description.data(), m_description.size());
    if (handle == 0) {
        return 0;
    }
    auto record = std::make_unique<Record>();
    record->handle = handle;
    record->position = position;
    record->engine = m_engine;
    record->owner = this;
    engine.setPos(handle, position);
    engine.setLoop(handle, loop);
    // Newest first: FIRST_RECORD and getRecordHandle(0) both name the instance played last.
    m_records.insert(m_records.begin(), std::move(record));
    return handle;
}

// The records own their entries: a const set may still hand out the entry, which the const
// overload then gives back as const.
CPmEffectSet::Record* CPmEffectSet::lookUpRecord(const uint64_t handle) const {
    if (m_records.empty()) {
        return nullptr;
    }
    // FIRST_RECORD names the newest record; on an empty list it finds nothing, like any other
    // handle.
    if (handle == FIRST_RECORD) {
        return m_records.front().get();
    }
    for (const std::unique_ptr<Record>& r : m_records) {
        if (r->handle == handle) {
            return r.get();
        }
    }
    return nullptr;
}

CPmEffectSet::Record* CPmEffectSet::findRecord(const uint64_t handle) {
    return lookUpRecord(handle);
}

const CPmEffectSet::Record* CPmEffectSet::findRecord(const uint64_t handle) const {
    return lookUpRecord(handle);
}

void CPmEffectSet::setPos(const ZqVector3& position, const uint64_t handle) {
    if (Record* const r = findRecord(handle); r != nullptr) {
        // The position is kept so setRootTransform can put the instance back there.
        r->position = position;
        getPmEngine(m_engine).setPos(r->handle, position);
    }
}

void CPmEffectSet::setRoot(const ZqMatrix& matrix, const uint64_t handle) {
    if (const Record* const r = findRecord(handle); r != nullptr) {
        getPmEngine(m_engine).setRoot(r->handle, matrix);
    }
}

void CPmEffectSet::setRootTransform(const ZqVector3& angles, const uint64_t handle) {
    const Record* const r = findRecord(handle);
    if (r == nullptr) {
        return;
    }
    PmEngine& engine = getPmEngine(m_engine);
    ZqMatrix root(1.0f);
    // The rotation compounds with the instance's current root, so two calls with angles a turn it
    // by a twice; a failed getRoot changes nothing.
    if (!engine.getRoot(r->handle, root)) {
        return;
    }
    ZqMatrix rotation(1.0f);
    rotation.setRotXYZ(angles);
    root = root * rotation;
    // The translation is overwritten with the recorded position, discarding any the old root had.
    root.setTrans(r->position);
    engine.setRoot(r->handle, root);
}

uint32_t CPmEffectSet::getState(const uint64_t handle) const {
    const Record* const r = findRecord(handle);
    return r != nullptr ? getPmEngine(m_engine).getState(r->handle) : STATE_NONE;
}

void CPmEffectSet::stop(const uint64_t handle) {
    const Record* const r = findRecord(handle);
    if (r == nullptr) {
        return;
    }
    getPmEngine(m_engine).releaseInstance(r->handle);
    // r came from findRecord, so the search always finds its entry; a handle of FIRST_RECORD stops
    // the newest instance.
    m_records.erase(std::find_if(m_records.begin(), m_records.end(),
                                 [r](const std::unique_ptr<Record>& p) { return p.get() == r; }));
}

void CPmEffectSet::stopAll() {
    PmEngine& engine = getPmEngine(m_engine);
    for (const std::unique_ptr<Record>& r : m_records) {
        engine.releaseInstance(r->handle);
    }
    m_records.clear();
}

void CPmEffectSet::update() {
    const PmEngine& engine = getPmEngine(m_engine);
    // Ended instances are only forgotten here, not released.
    std::erase_if(m_records, [&engine](const std::unique_ptr<Record>& r) {
        return !engine.isLive(r->handle);
    });
}

void CPmEffectSet::releaseAll() {
    // Instances go before the description and texture list they were made from are unloaded.
    stopAll();
    PmEngine& engine = getPmEngine(m_engine);
    engine.unloadDescription(m_pDescription);
    m_pDescription = nullptr;
    m_description.clear();
    engine.unloadTextureList(m_pTextureList);
    m_pTextureList = nullptr;
    releaseTextures();
    m_image.clear();
}

void CPmEffectSet::releaseTextures() {
    for (ZqGlTexture* const t : m_textures) {
        t->release();
    }
    m_textures.clear();
}

uint64_t CPmEffectSet::getRecordHandle(const uint32_t i) const {
    // Index 0 is the newest record.
    return i < m_records.size() ? m_records[i]->handle : 0;
}

ZqVector3 CPmEffectSet::getRecordPosition(const uint32_t i) const {
    return i < m_records.size() ? m_records[i]->position : ZqVector3(0.0f, 0.0f, 0.0f);
}

uint32_t CPmEffectSet::getTextureListCounter() {
    return g_textureListCounter;
}

uint32_t CPmEffectSet::getDescriptionCounter() {
    return g_descriptionCounter;
}
