/*
 * Loads the game's resources out of archives into banks (resident and chapter), a little each
 * frame, and hands out what was made by manifest row and bank. requestList turns a list of (row,
 * kind) pairs into pending requests and starts opening each row's archive, once per archive group.
 * loadStep is called each frame until it returns true: it polls the opens and reads, passes each
 * finished read to the loader of its kind, and lets models and layouts queue the textures they
 * need. When nothing is left, or the bank has waited too long, complete links those textures in,
 * closes the archives and reports the first failed row. Archives whose opens or reads are still
 * running when loading is given up on are set aside until the file worker is done with them.
 */
#include "dorvanex/scene/CResourceManager.h"

#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/scene/CCharacterFace.h"
#include "dorvanex/scene/CPmEffectSet.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/TestMenuFonts.h"
#include "zq/platform/os/utf.h"
#include "zq/zq.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

// The one manager, made on the first getInstance and destroyed by deleteInstance.
std::unique_ptr<CResourceManager> CResourceManager::m_pInstance;

namespace {

// Called by complete with the first failed row of a bank; while null, nothing is posted.
CResourceManager::ErrorPost g_errorPost = nullptr;
constexpr uint32_t FULL_MIP_CHAIN = 0xFFFFFFFFu;
// Size, in UTF-16 units, of the buffer an archive's path is written into.
constexpr uint32_t PATH_CHARACTERS = 260;
constexpr int FONT_WIDTH = 7;
constexpr int FONT_HEIGHT = 19;
constexpr uint32_t FONT_BOLD = 0x2000;
constexpr float ANIMATION_RATE = 60.0f;

// What getModel returns for a row or bank it does not hold, so that it can always return a
// reference.
const CResourceManager::ModelEntry EMPTY_MODEL;

// A loader's common rule: nothing is made for an index the bank already holds; what the maker
// refuses is noted as failed.
template <class Map, class Request, class Make>
void makeOnce(Map& map, const Request& r, std::vector<int32_t>& failed, const Make& make) {
    // A row already held keeps its first object and make is never called, so, for a texture, the
    // decoded image is not moved out.
    if (map.count(r.index) != 0) {
        return;
    }
    const typename Map::mapped_type made = make();
    if (made != nullptr) {
        map[r.index] = made;
    } else {
        failed.push_back(r.index);
    }
}

// Null for a row the map does not hold; these maps store raw pointers.
template <class Map> typename Map::mapped_type find(const Map& map, const int32_t index) {
    const auto it = map.find(index);
    return it != map.end() ? it->second : nullptr;
}

// The row's file name in its archive. Callers pass only rows inside the manifest: requestList
// drops the others, and texture rows derived by the loaders are bounded by their archive.
const char16_t* pathOf(const int32_t index) {
    return getResourceEntry(static_cast<uint32_t>(index)).name;
}

} // namespace

// One per archive group, shared by every request whose row lives in it. The open is asynchronous:
// openId is polled until finished is set, and opened tells whether it succeeded.
struct CResourceManager::Archive {
    std::unique_ptr<ZqFile::Io> io;
    // Declared after io so that it is destroyed first, as it was built on io.get().
    std::unique_ptr<ZqArcFile> arc;
    uint32_t openId = 0;
    bool finished = false;
    bool opened = false;
    // Reads still running when the archive was given up on.
    std::vector<uint32_t> reads;
};

// A request moves from WAITING (archive still opening) to READING (read started) to DONE (made or
// failed); only DONE requests leave the pending list.
struct CResourceManager::Request {
    enum STAGE : uint32_t { WAITING = 0, READING = 1, DONE = 2 };
    uint32_t stage = WAITING;
    int32_t index = -1;
    uint32_t kind = 0;
    Archive* archive = nullptr;
    void* data = nullptr;
    uint32_t size = 0;
    // A texture's image, decoded by the file worker along with the read.
    std::unique_ptr<ZqFile::Decoded> decoded;
    // Zero when the read could not be started.
    uint32_t readId = 0;
    // The load step its read started in.
    uint32_t startedIn = 0;
    // The file's number in its archive; loadModel measures its texture rows from it.
    uint32_t fileNr = 0;
    // Set by requestList for a row outside the manifest, before any archive is known. loadStep
    // fails such a request before looking at its archive, which is null.
    bool failed = false;
};

// requestedAt is when the current load began, and GIVE_UP_MS is measured from it; failed gathers
// the rows refused since then.
struct CResourceManager::Bank {
    uint32_t state = STATE_EMPTY;
    uint32_t requestedAt = 0;
    std::map<int32_t, ModelEntry> models;
    std::map<int32_t, ZqGlTexture*> textures;
    std::map<int32_t, ZqGlAnimation*> animations;
    std::map<int32_t, ZqGlTextureAnimation*> textureAnimations;
    std::map<int32_t, ZqGlCameraAnimation*> cameraAnimations;
    std::map<int32_t, std::unique_ptr<CCharacterFace>> faces;
    std::map<int32_t, CDldFile*> layouts;
    std::map<int32_t, std::unique_ptr<CPmEffectSet>> effectSets;
    std::vector<int32_t> failed;
};

void CResourceManager::setErrorPost(const ErrorPost post) {
    g_errorPost = post;
}

// Made on the first call; every later call returns the same manager until deleteInstance.
CResourceManager* CResourceManager::getInstance() {
    if (!m_pInstance) {
        m_pInstance = std::make_unique<CResourceManager>();
        // The sound manager looks effect names up in the one manager's list.
        CSoundManager::setResidentSoundList(&m_pInstance->m_soundList);
    }
    return m_pInstance.get();
}

void CResourceManager::deleteInstance() {
    // The sound manager's pointer is cleared before the list it points into is destroyed.
    CSoundManager::setResidentSoundList(nullptr);
    m_pInstance.reset();
}

CResourceManager::CResourceManager() {
    // Every bank exists from the start, so an index below NR_BANKS never meets a null bank.
    for (auto& bank : m_banks) {
        bank = std::make_unique<Bank>();
    }
}

CResourceManager::~CResourceManager() {
    // Archives the worker still opens or reads from are given up rather than freed under it
    // (a chapter that quits while its bank loads); without a worker nothing reads them.
    if (ZqFile::isWorkerAlive()) {
        abandonPending();
    } else {
        closeArchives();
    }
    // The worker still holds given-up archives: wait a little for it, and should it never
    // finish, leave them to it rather than free what it writes into.
    for (int i = 0; i < 2000 && !reapAbandoned(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Without a worker nothing will touch them again: they are freed.
    if (ZqFile::isWorkerAlive()) {
        for (auto& a : m_abandoned) {
            // release gives up ownership without deleting, so these archives outlive the manager.
            a.release();
        }
    }
    // Everything the banks made is released here, along with the resident sound list and each
    // bank's sound group.
    releaseBank(BANK_RESIDENT);
    releaseBank(BANK_CHAPTER);
    releaseTestMenuFonts();
}

uint32_t CResourceManager::getState(const uint32_t bank) const {
    // An out-of-range bank reads as empty rather than asserting.
    return bank < NR_BANKS ? m_banks[bank]->state : STATE_EMPTY;
}

const std::vector<int32_t>& CResourceManager::getFailed(const uint32_t bank) const {
    // Unlike the other getters, a bad bank is an assertion here, since a reference must be
    // returned.
    ZQ_ASSERT(bank < NR_BANKS, "bank out of range");
    return m_banks[bank]->failed;
}

// A pending request for the same row counts as loaded, whatever its kind or bank, so a row is
// never queued twice while it loads. Otherwise the bank's map for that kind is asked.
bool CResourceManager::isLoaded(const int32_t index, const uint32_t kind,
                                const uint32_t bank) const {
    for (const auto& r : m_pending) {
        if (r->index == index) {
            return true;
        }
    }
    if (bank >= NR_BANKS) {
        return false;
    }
    const Bank& b = *m_banks[bank];
    switch (kind) {
    case KIND_MODEL:
        return b.models.count(index) != 0;
    case KIND_TEXTURE:
        return b.textures.count(index) != 0;
    case KIND_ANIMATION:
        return b.animations.count(index) != 0;
    case KIND_TEXTURE_ANIMATION:
        return b.textureAnimations.count(index) != 0;
    case KIND_CAMERA_ANIMATION:
        return b.cameraAnimations.count(index) != 0;
    case KIND_LAYOUT:
        return b.layouts.count(index) != 0;
    case KIND_EFFECT_SET:
        return b.effectSets.count(index) != 0;
    case KIND_FACE:
        return b.faces.count(index) != 0;
    // Sound effects, the sound list, fonts and any other kind are kept in no bank map. They always
    // read as not loaded, so every request list asks for them again.
    default:
        return false;
    }
}

const CResourceManager::ModelEntry& CResourceManager::getModel(const int32_t index,
                                                               const uint32_t bank) const {
    if (bank >= NR_BANKS) {
        return EMPTY_MODEL;
    }
    const auto it = m_banks[bank]->models.find(index);
    return it != m_banks[bank]->models.end() ? it->second : EMPTY_MODEL;
}

ZqGlTexture* CResourceManager::getTexture(const int32_t index, const uint32_t bank) const {
    return bank < NR_BANKS ? find(m_banks[bank]->textures, index) : nullptr;
}

ZqGlAnimation* CResourceManager::getAnimation(const int32_t index, const uint32_t bank) const {
    return bank < NR_BANKS ? find(m_banks[bank]->animations, index) : nullptr;
}

ZqGlTextureAnimation* CResourceManager::getTextureAnimation(const int32_t index,
                                                            const uint32_t bank) const {
    return bank < NR_BANKS ? find(m_banks[bank]->textureAnimations, index) : nullptr;
}

ZqGlCameraAnimation* CResourceManager::getCameraAnimation(const int32_t index,
                                                          const uint32_t bank) const {
    return bank < NR_BANKS ? find(m_banks[bank]->cameraAnimations, index) : nullptr;
}

CDldFile* CResourceManager::getLayout(const int32_t index, const uint32_t bank) const {
    if (bank >= NR_BANKS) {
        return nullptr;
    }
    const auto it = m_banks[bank]->layouts.find(index);
    return it != m_banks[bank]->layouts.end() ? it->second : nullptr;
}

CCharacterFace* CResourceManager::getFace(const int32_t index, const uint32_t bank) const {
    if (bank >= NR_BANKS) {
        return nullptr;
    }
    const auto it = m_banks[bank]->faces.find(index);
    return it != m_banks[bank]->faces.end() ? it->second.get() : nullptr;
}

CResourceManager::Archive* CResourceManager::openArchive(const int32_t index) {
    // Rows of the same group share one Archive, which is already opening or open when a later row
    // asks for it.
    const uint32_t group = getResourceEntry(static_cast<uint32_t>(index)).archive;
    auto it = m_archives.find(group);
    if (it == m_archives.end()) {
        auto a = std::make_unique<Archive>();
        a->io = std::make_unique<ZqFile::Io>();
        a->arc = std::make_unique<ZqArcFile>(a->io.get());
        char16_t path[PATH_CHARACTERS] = {};
        if (getArchivePath(group, path, PATH_CHARACTERS)) {
            // Starts the asynchronous open; loadStep polls openId until it finishes.
            a->openId = a->arc->ropenStart(path);
        } else {
            // No such archive: finished, not opened.
            a->finished = true;
        }
        it = m_archives.emplace(group, std::move(a)).first;
    }
    return it->second.get();
}

// The list ends at the first pair whose kind is 0. Called again while the bank loads, it adds to
// the same load without clearing the failures or moving the give-up deadline.
void CResourceManager::requestList(const Pair* const pairs, const uint32_t bank) {
    if (bank >= NR_BANKS) {
        return;
    }
    Bank& b = *m_banks[bank];
    if (b.state != STATE_LOADING) {
        b.failed.clear();
        b.requestedAt = ZqSystem::getTime();
    }
    for (const Pair* p = pairs; p != nullptr && p->kind != 0; ++p) {
        if (isLoaded(p->index, p->kind, bank)) {
            continue;
        }
        auto r = std::make_unique<Request>();
        r->index = p->index;
        r->kind = p->kind;
        if (p->index < 0 || static_cast<uint32_t>(p->index) >= NR_RESOURCES) {
            // A row the manifest does not have: dropped at the first step.
            r->failed = true;
        } else {
            r->archive = openArchive(p->index);
        }
        m_pending.push_back(std::move(r));
    }
    // Set even when nothing was queued (a null list included); the next step that runs then
    // completes the bank at once.
    b.state = STATE_LOADING;
}

// Looks the row's name up in the open archive and starts an asynchronous read of the whole file.
// It returns false when the archive has no such file or the read could not be started. The request
// is marked READING either way, so a caller must fail it on false.
bool CResourceManager::startRead(Request& r) {
    const char16_t* const name = pathOf(r.index);
    uint32_t fileNr = 0;
    if (r.archive->arc->searchFileNr(name, &fileNr) == 0) {
        return false;
    }
    r.fileNr = fileNr;
    r.size = r.archive->arc->getFileSize(fileNr);
    // A texture is decoded on the file worker, so that a step only makes and uploads it.
    r.readId =
        r.kind == KIND_TEXTURE
            ? r.archive->arc->loadStart(name, r.size, r.size,
                                        [](const void* const data, const uint32_t size) {
                                            return ZqGlTexture::decode(data, size, FULL_MIP_CHAIN);
                                        })
            : r.archive->arc->loadStart(name, r.size, r.size);
    r.startedIn = m_steps;
    r.stage = Request::READING;
    return r.readId != 0;
}

// Marks the request finished and failed, and notes its row in the given bank; the end of the step
// removes it from the pending list.
void CResourceManager::fail(Request& r, const uint32_t bank) {
    r.stage = Request::DONE;
    r.failed = true;
    m_banks[bank]->failed.push_back(r.index);
}

// The archive is already open here, so the read starts at once. A texture the archive lacks fails
// right away but is still appended, already DONE, so the end of the step removes it.
void CResourceManager::queueTexture(const int32_t index, Archive* const archive,
                                    const uint32_t bank) {
    if (isLoaded(index, KIND_TEXTURE, bank)) {
        return;
    }
    auto r = std::make_unique<Request>();
    r->index = index;
    r->kind = KIND_TEXTURE;
    r->archive = archive;
    if (!startRead(*r)) {
        fail(*r, bank);
    }
    m_pending.push_back(std::move(r));
}

// Returns true once the bank is complete; false while it loads, while the chapter bank is held, or
// for a bad bank. A bank in any other state runs a step, so stepping a bank with nothing pending
// completes it.
bool CResourceManager::loadStep(const uint32_t bank) {
    if (bank >= NR_BANKS) {
        return false;
    }
    if (bank == BANK_CHAPTER && m_holdChapterBank) {
        return false;
    }
    Bank& b = *m_banks[bank];
    if (b.state == STATE_COMPLETE) {
        return true;
    }
    // Abandoned archives are polled on every step, and the buffers of their finished reads are
    // freed.
    reapAbandoned();
    ++m_steps;
    const uint32_t start = ZqSystem::getTime();
    bool outOfTime = false;
    // One pass a step, and a read started in this step (also a texture a model loaded in it
    // asks for) is taken in the next one. Taking reads that happen to finish during the step
    // would make the frame a bank completes on depend on the machine's speed (and a replayed
    // event on it).
    {
        // Index-based: loaders append texture requests that this walk reaches too.
        for (size_t i = 0; i < m_pending.size(); ++i) {
            // The first request is always handled, so each step makes progress even when the
            // budget is spent. The walk stops once STEP_BUDGET_MS has passed since the step began.
            if (i != 0 && ZqSystem::getTime() - start >= STEP_BUDGET_MS) {
                outOfTime = true;
                break;
            }
            Request& r = *m_pending[i];
            // A request failed when it was queued is finished here, before its archive (null for a
            // bad row) is touched.
            if (r.failed && r.stage != Request::DONE) {
                fail(r, bank);
            }
            if (r.stage == Request::WAITING) {
                Archive& a = *r.archive;
                if (!a.finished) {
                    bool opened = false;
                    // The archive is shared, so the first request that sees its open finish
                    // records the result for every other request on it.
                    if (a.arc->isRopenFinished(a.openId, &opened)) {
                        a.finished = true;
                        a.opened = opened;
                    }
                }
                if (a.finished) {
                    // An archive that could not be found or opened fails each request that waits
                    // on it.
                    if (!a.opened || !startRead(r)) {
                        fail(r, bank);
                    }
                }
            } else if (r.stage == Request::READING && r.startedIn != m_steps) {
                void* data = nullptr;
                // data comes back null when the read failed; for a texture, the worker's decoded
                // image is handed over into r.decoded.
                if (r.archive->arc->isLoadFinished(r.readId, &data, nullptr, &r.decoded)) {
                    if (data == nullptr) {
                        fail(r, bank);
                    } else {
                        r.data = data;
                        r.stage = Request::DONE;
                        loadResource(r, bank);
                        // The read buffer is freed as soon as loadResource returns, so no loader
                        // may keep r.data. A decoded image that loadTexture did not take is
                        // dropped too.
                        ZqMemAlloc::deallocate(r.data);
                        r.data = nullptr;
                        r.decoded.reset();
                    }
                }
            }
        }
    }
    // Requests that are made or failed leave the list; those still opening or reading stay for the
    // next step.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [](const auto& r) { return r->stage == Request::DONE; }),
                    m_pending.end());
    if (!m_pending.empty()) {
        // Still waiting: give up on what is left once the bank has waited long enough.
        if (ZqSystem::getTime() - b.requestedAt < GIVE_UP_MS) {
            return false;
        }
        // Every request still pending counts as failed for this bank. Their archives go to the
        // abandoned list, and the bank completes anyway.
        for (const auto& r : m_pending) {
            b.failed.push_back(r->index);
        }
        abandonPending();
    } else if (outOfTime) {
        return false;
    }
    complete(bank);
    return true;
}

// Runs only once no request is pending, because textures load after the models and layouts that
// ask for them.
void CResourceManager::complete(const uint32_t bank) {
    Bank& b = *m_banks[bank];
    for (auto& [index, entry] : b.models) {
        // The slots are rebuilt from the rows on every completion. A texture that failed, or was
        // never found (row -1), leaves a null slot: rows [12, -1] become [texture 12 or null,
        // null]. Textures are looked up in the model's own bank only.
        entry.textures.assign(entry.textureRows.size(), nullptr);
        for (size_t i = 0; i < entry.textureRows.size(); ++i) {
            if (entry.textureRows[i] >= 0) {
                entry.textures[i] = getTexture(entry.textureRows[i], bank);
            }
        }
    }
    for (auto& [index, layout] : b.layouts) {
        // Each layout gets its textures in row order; a texture that is missing is added as null.
        for (const uint32_t row : layout->takeTextureRows()) {
            layout->addTexture(getTexture(static_cast<int32_t>(row), bank));
        }
    }
    b.state = STATE_COMPLETE;
    // The archives are closed as soon as a bank completes; a later request list opens them again.
    closeArchives();
    if (!b.failed.empty() && g_errorPost != nullptr) {
        // Only the first failed row is posted, cast to 16 bits.
        g_errorPost(ERROR_ROW_FILE_BROKEN, static_cast<uint16_t>(b.failed.front()));
    }
}

void CResourceManager::loadResource(Request& r, const uint32_t bank) {
    switch (r.kind) {
    case KIND_MODEL:
        loadModel(r, bank);
        break;
    case KIND_TEXTURE:
        loadTexture(r, bank);
        break;
    case KIND_ANIMATION:
        loadAnimation(r, bank);
        break;
    case KIND_TEXTURE_ANIMATION:
        loadTextureAnimation(r, bank);
        break;
    case KIND_CAMERA_ANIMATION:
        loadCameraAnimation(r, bank);
        break;
    case KIND_LAYOUT:
        loadLayout(r, bank);
        break;
    case KIND_EFFECT_SET:
        loadEffectSet(r, bank);
        break;
    case KIND_FACE:
        loadFace(r, bank);
        break;
    case KIND_SOUND_EFFECT:
        // A sound effect goes into the sound group numbered as the bank, which releaseBank
        // unloads.
        ZqSdSound::loadSe(pathOf(r.index), r.data, r.size, bank, 1);
        break;
    case KIND_SOUND_LIST:
        // The sound list and the fonts are taken only in the resident bank. In another bank the
        // file is read and freed, but nothing is kept and nothing is noted as failed.
        if (bank == BANK_RESIDENT) {
            parseSoundList(r.data, r.size, m_soundList);
        }
        break;
    case KIND_FONTS:
        if (bank == BANK_RESIDENT) {
            loadFonts(r);
        }
        break;
    default:
        // Kind 6 makes nothing by design.
        break;
    }
}

void CResourceManager::loadModel(const Request& r, const uint32_t bank) {
    Bank& b = *m_banks[bank];
    if (b.models.count(r.index) != 0) {
        return;
    }
    // A model that the framework refuses is noted as failed, and nothing is kept for its row.
    ZqGlModel* const model = ZqGlModel::create(0, pathOf(r.index), r.data, r.size);
    if (model == nullptr) {
        b.failed.push_back(r.index);
        return;
    }
    // A model's textures follow it in its archive: the row of a texture is the model's row
    // plus the distance between their file numbers. A name the archive does not hold, or one
    // that would name a row outside the archive, leaves its slot empty.
    const uint32_t archive = getResourceEntry(static_cast<uint32_t>(r.index)).archive;
    // The archive's rows run from first up to end, with end excluded.
    const int64_t first = getArchiveFirstRow(archive);
    const int64_t end = first + getArchiveRowCount(archive);
    ModelEntry entry;
    entry.model = model;
    const uint32_t n = model->getNrTextures();
    entry.textureRows.assign(n, -1);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t fileNr = 0;
        if (r.archive->arc->searchFileNr(model->getTextureFilename(i), &fileNr) == 0) {
            continue;
        }
        // Example: a model at row 100 that is file 10 of its archive, with a texture that is file
        // 13, gives row 103. The 64-bit sum keeps a negative row from wrapping before the range
        // check.
        const int64_t row = int64_t{r.index} + int64_t{fileNr} - int64_t{r.fileNr};
        if (row < first || row >= end) {
            continue;
        }
        entry.textureRows[i] = static_cast<int32_t>(row);
        // The texture is queued in the model's bank and read from the same open archive.
        queueTexture(static_cast<int32_t>(row), r.archive, bank);
    }
    // The entry's texture pointers are filled in later, by complete.
    b.models[r.index] = std::move(entry);
}

void CResourceManager::loadAnimation(const Request& r, const uint32_t bank) {
    makeOnce(m_banks[bank]->animations, r, m_banks[bank]->failed, [&r] {
        return ZqGlAnimation::create(pathOf(r.index), r.data, r.size, ANIMATION_RATE);
    });
}

void CResourceManager::loadTextureAnimation(const Request& r, const uint32_t bank) {
    makeOnce(m_banks[bank]->textureAnimations, r, m_banks[bank]->failed, [&r] {
        return ZqGlTextureAnimation::create(pathOf(r.index), r.data, r.size, ANIMATION_RATE);
    });
}

void CResourceManager::loadCameraAnimation(const Request& r, const uint32_t bank) {
    makeOnce(m_banks[bank]->cameraAnimations, r, m_banks[bank]->failed, [&r] {
        return ZqGlCameraAnimation::create(pathOf(r.index), r.data, r.size, ANIMATION_RATE);
    });
}

void CResourceManager::loadTexture(Request& r, const uint32_t bank) {
    makeOnce(m_banks[bank]->textures, r, m_banks[bank]->failed, [&r] {
        // The worker's decoded image is handed to the texture together with the raw file.
        return ZqGlTexture::create(pathOf(r.index), r.data, r.size, FULL_MIP_CHAIN,
                                   std::move(r.decoded));
    });
}

void CResourceManager::loadLayout(const Request& r, const uint32_t bank) {
    Bank& b = *m_banks[bank];
    if (b.layouts.count(r.index) != 0) {
        return;
    }
    CDldFile* const layout = CDldFile::create(r.data, r.size);
    // The texture count only from a header that passed the checks, and never past the rows
    // that follow the layout in its own archive.
    const uint32_t row = static_cast<uint32_t>(r.index);
    const uint32_t archive = getResourceEntry(row).archive;
    // Counts the rows after the layout, up to its archive's last row. Example: for an archive of
    // rows 50 to 59 and a layout at row 55, this gives 4, so a header asking for 6 textures queues
    // only rows 56 to 59.
    const uint32_t left = getArchiveFirstRow(archive) + getArchiveRowCount(archive) - row - 1;
    const uint32_t count = std::min(layout->getTables().getTextureCount(), left);
    std::vector<uint32_t> rows(count);
    for (uint32_t i = 0; i < count; ++i) {
        rows[i] = row + 1 + i;
        queueTexture(static_cast<int32_t>(rows[i]), r.archive, bank);
    }
    // The rows are kept with the layout so that complete can add their textures in order.
    layout->setTextureRows(rows.data(), count);
    b.layouts[r.index] = layout;
}

void CResourceManager::loadFace(const Request& r, const uint32_t bank) {
    Bank& b = *m_banks[bank];
    if (b.faces.count(r.index) != 0) {
        return;
    }
    // A refused file still leaves an empty face, so the characters that use it play; the
    // index is noted so the operator sees the broken file.
    auto face = std::make_unique<CCharacterFace>();
    if (!face->load(pathOf(r.index), r.data, r.size)) {
        b.failed.push_back(r.index);
    }
    b.faces[r.index] = std::move(face);
}

void CResourceManager::loadFonts(const Request& r) {
    // The six operator fonts, made alike: the line font, the three prompt fonts, help, status.
    const auto make = [&r] {
        // Each call makes a separate font from the same file data.
        return ZqGlFont::create(FONT_BOLD, FONT_WIDTH, FONT_HEIGHT, r.data, r.size, u"Geneva");
    };
    setTestMenuFont(make());
    for (int n = 0; n < 3; ++n) {
        setTestMenuPromptFont(n, make());
    }
    setTestMenuHelpFont(make());
    setTestMenuStatusFont(make());
}

ZqGlFont* CResourceManager::getFont(const uint32_t i) const {
    // The fonts are held in the test menu's font slots, not in a bank; an index at or past
    // NR_FONTS gives null.
    return i < NR_FONTS ? getTestMenuFont(static_cast<TestMenuFont>(i)) : nullptr;
}

// Releases every object the bank made and the sound group of the same number, and marks the bank
// empty. Its list of failed rows and any pending requests are left as they are.
void CResourceManager::releaseBank(const uint32_t bank) {
    if (bank >= NR_BANKS) {
        return;
    }
    Bank& b = *m_banks[bank];
    // Each set leaves its engine's system and the effect manager as it goes.
    b.effectSets.clear();
    for (auto& [index, layout] : b.layouts) {
        // Layouts are given back through dldRelease, and the other objects through their own
        // release; faces and effect sets are owned by their maps and freed when the maps are
        // cleared.
        dldRelease(layout);
    }
    b.layouts.clear();
    b.faces.clear();
    for (auto& [index, animation] : b.cameraAnimations) {
        animation->release();
    }
    b.cameraAnimations.clear();
    for (auto& [index, animation] : b.textureAnimations) {
        animation->release();
    }
    b.textureAnimations.clear();
    for (auto& [index, animation] : b.animations) {
        animation->release();
    }
    b.animations.clear();
    for (auto& [index, texture] : b.textures) {
        texture->release();
    }
    b.textures.clear();
    for (auto& [index, entry] : b.models) {
        entry.model->release();
    }
    b.models.clear();
    ZqSdSound::unloadSeGroup(bank);
    if (bank == BANK_RESIDENT) {
        m_soundList.clear();
    }
    b.state = STATE_EMPTY;
}

void CResourceManager::closeArchives() {
    for (auto& [group, a] : m_archives) {
        // Entries that were moved into m_abandoned are empty here, so they are skipped rather than
        // closed.
        if (a) {
            a->arc->close();
        }
    }
    // Any request that still holds a read buffer has it freed before the pending list is emptied.
    for (auto& r : m_pending) {
        if (r->data != nullptr) {
            ZqMemAlloc::deallocate(r->data);
        }
    }
    m_pending.clear();
    // Clearing destroys every archive still owned here; the abandoned ones live on in m_abandoned.
    m_archives.clear();
}

void CResourceManager::abandonPending() {
    // Each running read is recorded on its archive so that the archive can wait for it. Archives
    // still opening, or with recorded reads, move to m_abandoned; the rest are closed together
    // with the pending list.
    for (auto& r : m_pending) {
        if (r->stage == Request::READING && r->archive != nullptr) {
            r->archive->reads.push_back(r->readId);
        }
    }
    for (auto& [group, a] : m_archives) {
        if (!a->finished || !a->reads.empty()) {
            m_abandoned.push_back(std::move(a));
        }
    }
    closeArchives();
}

// Polls each abandoned archive: a finished open is recorded, and finished reads have their buffers
// freed and are forgotten. An archive with no open or read left is closed and destroyed. Returns
// true once none remain.
bool CResourceManager::reapAbandoned() {
    for (auto& a : m_abandoned) {
        if (!a->finished) {
            bool opened = false;
            // Whether the open succeeded no longer matters, only that it is over.
            a->finished = a->arc->isRopenFinished(a->openId, &opened);
        }
        for (auto it = a->reads.begin(); it != a->reads.end();) {
            void* data = nullptr;
            if (a->arc->isLoadFinished(*it, &data)) {
                if (data != nullptr) {
                    ZqMemAlloc::deallocate(data);
                }
                it = a->reads.erase(it);
            } else {
                ++it;
            }
        }
    }
    m_abandoned.erase(std::remove_if(m_abandoned.begin(), m_abandoned.end(),
                                     [](const auto& a) {
                                         if (!a->finished || !a->reads.empty()) {
                                             return false;
                                         }
                                         a->arc->close();
                                         return true;
                                     }),
                      m_abandoned.end());
    return m_abandoned.empty();
}

// The data holds an entry count at byte 4, with entries from byte 8. Each entry is five 32-bit
// words (four values, then the name's length n), followed by the name's n bytes and one more byte,
// padded to a multiple of 4. For n = 5, that is (20 + 5 + 1 + 3) / 4 * 4 = 28 bytes.
uint32_t CResourceManager::parseSoundList(const void* const data, const uint64_t size,
                                          SoundList& out) {
    const ZqByteReader in(data, size);
    uint32_t count = 0;
    if (!in.u32(4, count)) {
        // Data too short to hold a count gives 0 and adds nothing.
        return 0;
    }
    uint64_t at = 8;
    uint32_t read = 0;
    for (; read < count; ++read) {
        uint32_t head[5] = {};
        for (uint32_t i = 0; i < 5; ++i) {
            in.u32(at + 4ull * i, head[i]);
        }
        const uint64_t n = head[4];
        const uint8_t* const name = in.bytes(at + 20, n + 1);
        // Parsing stops at the first entry whose header or name (with its extra byte) runs past
        // the data; the entries read so far are kept, and their count is returned.
        if (!in.fits(at, 20) || name == nullptr) {
            break;
        }
        const std::string utf8(reinterpret_cast<const char*>(name), n);
        // A name that appears twice keeps the values of its last entry.
        out[zqp::utf8ToUtf16(utf8)] = {{head[0], head[1], head[2], head[3]}};
        at += (20 + n + 1 + 3) / 4 * 4;
    }
    return read;
}

void CResourceManager::loadEffectSet(const Request& r, const uint32_t bank) {
    Bank& b = *m_banks[bank];
    if (b.effectSets.count(r.index) != 0) {
        return;
    }
    auto set = std::make_unique<CPmEffectSet>(CPmEffectSet::ENGINE_FRAMEWORK);
    // A set that did not load is not kept: play then finds nothing rather than a hollow set.
    if (!set->load(r.data, r.size)) {
        b.failed.push_back(r.index);
        return;
    }
    b.effectSets[r.index] = std::move(set);
}

CPmEffectSet* CResourceManager::getEffectSet(const int32_t index, const uint32_t bank) const {
    if (bank >= NR_BANKS) {
        return nullptr;
    }
    const auto& sets = m_banks[bank]->effectSets;
    const auto it = sets.find(index);
    return it != sets.end() ? it->second.get() : nullptr;
}
