// CResourceManager: loads the game's assets by manifest index into two banks (0 resident,
// 1 per chapter). A caller queues a list of {manifest index, kind} pairs for a bank and calls
// loadStep once a frame until it answers true; each step opens archives and reads members on
// the file worker and makes resources within a 16 ms budget. A failed archive open, a member
// missing from its archive or a failed read drops that request; a bank still incomplete 30 s
// after it was requested completes without what is missing. Either way operator error row 10
// is posted with the first failed manifest index. Main thread only.
// Textures are decoded on the file worker with their read; a step only makes and uploads them.
// Effect sets (kind 8) are loaded into the framework's particle engine and belong to the bank.
// A face is kept even when its file is refused (an empty face), and its index is noted as
// failed.
#pragma once

#include "dorvanex/core/sound/SoundList.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CCharacterFace;
class CDldFile;
class CPmEffectSet;
class ZqArcFile;
class ZqGlAnimation;
class ZqGlCameraAnimation;
class ZqGlFont;
class ZqGlModel;
class ZqGlTexture;
class ZqGlTextureAnimation;

class CResourceManager {
public:
    enum BANK : uint32_t { BANK_RESIDENT = 0, BANK_CHAPTER = 1 };
    enum STATE : uint32_t { STATE_EMPTY = 0, STATE_LOADING = 1, STATE_COMPLETE = 2 };
    static constexpr uint32_t NR_BANKS = 2;
    static constexpr uint32_t STEP_BUDGET_MS = 16;
    static constexpr uint32_t GIVE_UP_MS = 30000;
    static constexpr int32_t ERROR_ROW_FILE_BROKEN = 10;
    static constexpr uint32_t NR_FONTS = 6;

    // A request pair; a list ends with kind 0.
    using Pair = CResourceRequest;
    using SoundListRecord = ::SoundListRecord;
    using SoundList = ::SoundList;
    // A loaded model and its textures: the manifest rows of its texture slots (-1 for a name
    // its archive does not hold), and once the bank is complete the textures themselves (null
    // where the bank holds none).
    struct ModelEntry {
        ZqGlModel* model = nullptr;
        std::vector<int32_t> textureRows;
        std::vector<ZqGlTexture*> textures;
    };

    static CResourceManager* getInstance();
    static void deleteInstance();
    // Where a bank that could not read a file reports it (row ERROR_ROW_FILE_BROKEN, the
    // file's manifest row as sub-code): the operator errors, given by the composition root.
    // Unset: not reported.
    using ErrorPost = void (*)(int32_t row, uint16_t subCode);
    static void setErrorPost(ErrorPost post);
    CResourceManager();
    ~CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    void requestList(const Pair* pairs, uint32_t bank);
    bool loadStep(uint32_t bank);
    bool isLoaded(int32_t index, uint32_t kind, uint32_t bank) const;
    uint32_t getState(uint32_t bank) const;

    // The model entry, or an empty entry (null model) when the bank does not hold it.
    const ModelEntry& getModel(int32_t index, uint32_t bank) const;
    ZqGlTexture* getTexture(int32_t index, uint32_t bank) const;
    ZqGlAnimation* getAnimation(int32_t index, uint32_t bank) const;
    ZqGlTextureAnimation* getTextureAnimation(int32_t index, uint32_t bank) const;
    ZqGlCameraAnimation* getCameraAnimation(int32_t index, uint32_t bank) const;
    CDldFile* getLayout(int32_t index, uint32_t bank) const;
    // The loaded effect set of that row, null when the bank holds none.
    CPmEffectSet* getEffectSet(int32_t index, uint32_t bank) const;
    // The loaded face (possibly empty when its file was refused), null when absent.
    CCharacterFace* getFace(int32_t index, uint32_t bank) const;
    const SoundList& getSoundList() const { return m_soundList; }
    // The operator fonts the loader made (TestMenuFonts.h slots 0..5); null before.
    ZqGlFont* getFont(uint32_t i) const;
    // The manifest indices dropped since the bank was last requested, in the order they failed.
    const std::vector<int32_t>& getFailed(uint32_t bank) const;

    void releaseBank(uint32_t bank);
    void closeArchives();

    // Reads a sound list: two u32 (the second the record count), then records of five u32
    // (the fifth the name's byte length n) and the UTF-8 name, each 20 + n + 1 bytes padded
    // to 4. A record that does not fit ends the parse with what was read. The records read.
    static uint32_t parseSoundList(const void* data, uint64_t size, SoundList& out);

    // Test hook: keeps loadStep of bank 1 answering false (a load that never ends).
    void setHoldChapterBank(bool hold) { m_holdChapterBank = hold; }

private:
    struct Archive;
    struct Request;
    struct Bank;

    Archive* openArchive(int32_t index);
    bool startRead(Request& r);
    void fail(Request& r, uint32_t bank);
    void loadResource(Request& r, uint32_t bank);
    void loadModel(const Request& r, uint32_t bank);
    void loadTexture(Request& r, uint32_t bank);
    void loadAnimation(const Request& r, uint32_t bank);
    void loadTextureAnimation(const Request& r, uint32_t bank);
    void loadCameraAnimation(const Request& r, uint32_t bank);
    void loadLayout(const Request& r, uint32_t bank);
    void loadEffectSet(const Request& r, uint32_t bank);
    void loadFace(const Request& r, uint32_t bank);
    void loadFonts(const Request& r);
    void queueTexture(int32_t index, Archive* archive, uint32_t bank);
    void complete(uint32_t bank);
    void abandonPending();
    bool reapAbandoned();

    std::unique_ptr<Bank> m_banks[NR_BANKS];
    std::vector<std::unique_ptr<Request>> m_pending;
    // Load steps taken; a read is taken only in a step after the one that started it.
    uint32_t m_steps = 0;
    std::map<uint32_t, std::unique_ptr<Archive>> m_archives;
    // Archives given up on while the worker still had their open or a read: kept until those
    // finish, since the worker writes into them.
    std::vector<std::unique_ptr<Archive>> m_abandoned;
    SoundList m_soundList;
    bool m_holdChapterBank = false;

    static std::unique_ptr<CResourceManager> m_pInstance;
};
