/*
 * Play and stop requests only write into the static slot table; update, called once a frame, turns
 * each slot's state into framework calls. Slot 0 carries the music from REQUESTED to PLAYING to
 * STOPPING as the framework's music starts and ends. Slots 1..191 carry effects from REQUESTED to
 * PLAYING to FREE, or from STOPPING to FREE. Each name is looked up in the test list, or else the
 * resident list, for its priority, play-count code, exclusive key and volume percent.
 * m_activeCount tells chooseSeSlotBody when it must evict a slot. The free functions at the end
 * keep the operator's 0..30 levels and push them into the manager.
 */
#include "dorvanex/core/sound/CSoundManager.h"

#include "dorvanex/core/sound/CommonSounds.h"

#include <algorithm>

CSoundManager::Slot CSoundManager::m_slots[NR_SLOTS];
// init and resetSeSlots set this back to 1, and decreaseActive never takes it below 1.
uint32_t CSoundManager::m_activeCount = 1;
std::unique_ptr<CSoundManager> CSoundManager::m_pInstance;
std::vector<std::u16string>* CSoundManager::m_pRequestLog = nullptr;

namespace {

constexpr char16_t BGM_DIRECTORY[] = u"sound\\bgm\\";
constexpr char16_t SE_DIRECTORY[] = u"sound\\se\\";
constexpr uint32_t LOOP_ONCE = 1;
// Codes above this one give an SE its play count directly (code - 10).
constexpr uint32_t DIRECT_COUNT_CODE = 10;

const SoundList* g_soundList = nullptr;
const SoundList* g_residentSoundList = nullptr;

// The play count a code gives; false leaves the slot's previous one.
bool playCountOf(const uint32_t code, const bool se, uint32_t& count) {
    // For example, SE code 13 gives 3 plays. Codes 3..10 return false for both kinds, and so does
    // any code above 2 for music.
    switch (code) {
    case 0:
        count = LOOP_ONCE;
        return true;
    case 1:
        count = ZqSdSound::LOOP_ENDLESS;
        return true;
    case 2:
        count = ZqSdSound::LOOP_FILE;
        return true;
    default:
        if (se && code > DIRECT_COUNT_CODE) {
            count = code - DIRECT_COUNT_CODE;
            return true;
        }
        return false;
    }
}

bool sameName(const char16_t* const a, const char16_t* const b) {
    std::u16string_view x(a);
    return x == std::u16string_view(b);
}

void copyName(char16_t* const out, const char16_t* const name) {
    const std::u16string_view n(name);
    // Names are cut to NAME_SIZE - 1 = 63 characters so the terminator always fits in the
    // 64-element array.
    const size_t len = std::min<size_t>(n.size(), CSoundManager::NAME_SIZE - 1);
    std::copy_n(n.data(), len, out);
    out[len] = 0;
}

void decreaseActive(uint32_t& count) {
    if (count > 1) {
        --count;
    }
}

} // namespace

CSoundManager* CSoundManager::getInstance() {
    // The manager is made lazily. After deleteInstance, the next call makes a fresh one with
    // default volumes, but the static slots keep their contents.
    if (!m_pInstance) {
        m_pInstance = std::make_unique<CSoundManager>();
    }
    return m_pInstance.get();
}

void CSoundManager::deleteInstance() {
    m_pInstance.reset();
}

CSoundManager::CSoundManager() = default;

CSoundManager::~CSoundManager() {
    // A manager outliving the sound layer (one made before it, or after its shut-down) has
    // nothing left to stop or detach.
    if (ZqSdSound::m_pXAudio == nullptr) {
        return;
    }
    // init gave the framework the addresses of m_bgmIo and m_seIo. They are taken back here,
    // before those members are destroyed.
    stopAll();
    ZqSdSound::setBgmFileIo(nullptr);
    ZqSdSound::setSeFileIo(nullptr);
}

void CSoundManager::setSoundList(const SoundList* const list) {
    g_soundList = list;
}

void CSoundManager::setResidentSoundList(const SoundList* const list) {
    g_residentSoundList = list;
}

bool CSoundManager::init() {
    m_masterVolume = 1.0f;
    setMasterVolume(m_masterVolume);
    // Slot 0 is marked as music and the rest as effects, all FREE.
    for (uint32_t i = 0; i < NR_SLOTS; ++i) {
        m_slots[i] = Slot{};
        m_slots[i].kind = i == 0 ? KIND_BGM : KIND_SE;
    }
    m_activeCount = 1;

    m_defaultBgmFade = DEFAULT_BGM_FADE_MS;
    m_bgmVolume = 1.0f;
    // The music factor and the SE volume come from the operator levels; level 20 gives 20 / 30,
    // about 0.667.
    m_bgmOptionVolume = static_cast<float>(getBgmVolumeLevel()) / VOLUME_LEVELS;
    setBgmVolume(1.0f);
    setBgmPan(0.0f);
    setBgmPitch(1.0f);
    const bool bgmIo = ZqSdSound::setBgmFileIo(&m_bgmIo);
    const bool bgmDirectory = ZqSdSound::setBgmDirectory(BGM_DIRECTORY);

    setSeMasterVolume(static_cast<float>(getSeVolumeLevel()) / VOLUME_LEVELS);
    ZqSdSound::setSeFileIo(&m_seIo);
    ZqSdSound::setSeDirectory(SE_DIRECTORY);
    // Only the music calls decide the result; the SE file I/O and directory results are not
    // checked.
    return bgmIo && bgmDirectory;
}

void CSoundManager::setMasterVolume(const float volume) {
    m_masterVolume = volume;
    ZqSdSound::setMasterVolume(volume);
}

void CSoundManager::setBgmOptionVolume(const float factor) {
    m_bgmOptionVolume = factor;
    // The framework's music volume is always the product of the two factors. A factor of 0.5 with
    // a track volume of 0.8 gives 0.4.
    ZqSdSound::setBgmVolume(factor * m_bgmVolume);
}

void CSoundManager::setBgmVolume(const float volume) {
    m_bgmVolume = volume;
    ZqSdSound::setBgmVolume(volume * m_bgmOptionVolume);
}

void CSoundManager::setBgmPan(const float pan) {
    m_bgmPan = pan;
    ZqSdSound::setBgmPan(pan);
}

void CSoundManager::setBgmPitch(const float pitch) {
    m_bgmPitch = pitch;
    ZqSdSound::setBgmPitch(pitch);
}

void CSoundManager::setSeMasterVolume(const float volume) {
    m_seMasterVolume = volume;
    ZqSdSound::setSeMasterVolume(volume);
}

CSoundManager::Entry CSoundManager::lookUpBody(const char16_t* const name) {
    // The test list wins when both lists are set.
    const SoundList* const list = g_soundList != nullptr ? g_soundList : g_residentSoundList;
    // An unknown name, or having no list, gives priority 0, code 0 (play once), key 0 (no
    // exclusive key) and volume 100.
    Entry e;
    if (list == nullptr) {
        return e;
    }
    const auto it = list->find(name);
    if (it != list->end()) {
        e.priority = it->second.words[0];
        e.code = it->second.words[1];
        e.key = it->second.words[2];
        e.volume = it->second.words[3];
    }
    return e;
}

void CSoundManager::playBgm(const char16_t* const name) {
    if (name == nullptr) {
        return;
    }
    if (m_pRequestLog != nullptr) {
        m_pRequestLog->emplace_back(name);
    }
    Slot& bgm = m_slots[0];
    // A track with any other play count is requested again and restarts.
    if (bgm.state == STATE_PLAYING && bgm.playCount == ZqSdSound::LOOP_ENDLESS &&
        sameName(bgm.name, name)) {
        return;
    }
    const Entry e = lookUpBody(name);
    // The old track starts its fade here. updateBgmBody then waits until the framework reports no
    // music before it starts the new one.
    if (ZqSdSound::isPlayingBgm()) {
        ZqSdSound::stopBgm(BGM_CHANGE_FADE_MS);
    }
    copyName(bgm.name, name);
    // A code above 2 keeps the previous track's play count.
    playCountOf(e.code, false, bgm.playCount);
    bgm.priority = e.priority;
    // The percent becomes a factor (80 gives 0.8), which updateBgmBody later passes through
    // setBgmVolume.
    bgm.volume = static_cast<float>(e.volume) / 100.0f;
    bgm.group = GROUP_COMMON;
    bgm.state = STATE_REQUESTED;
}

void CSoundManager::stopBgm(const float fade) {
    ZqSdSound::stopBgm(fade);
}

void CSoundManager::playCommonSe(const char16_t* const name) {
    requestSeBody(name, GROUP_COMMON, 0, false);
}

void CSoundManager::playSe(const char16_t* const name) {
    requestSeBody(name, GROUP_EVENT, 0, false);
}

void CSoundManager::playSeInGroup(const char16_t* const name, const uint32_t group,
                                  const uint32_t code) {
    requestSeBody(name, group, code, true);
}

uint32_t CSoundManager::chooseSeSlotBody(const uint32_t key) {
    // A live slot with the same non-zero key is reused ahead of any free slot. Its old sound is
    // cut with a 50 ms fade, or its pending stop is carried out; a REQUESTED slot is simply
    // overwritten. The active count does not change, because the slot was already counted.
    if (key != 0) {
        for (uint32_t i = 1; i < NR_SLOTS; ++i) {
            Slot& s = m_slots[i];
            if (s.state != STATE_FREE && s.key == key) {
                if (s.state == STATE_PLAYING) {
                    ZqSdSound::stopSe(s.handle, KEY_REPLACE_FADE_MS);
                } else if (s.state == STATE_STOPPING) {
                    // Its stop would be lost with the slot: carry it out now.
                    ZqSdSound::stopSe(s.handle, s.fade > 1.0f ? s.fade : 0.0f);
                }
                return i;
            }
        }
    }
    // When every effect slot is busy, the lowest-priority REQUESTED or PLAYING slot is taken. Only
    // a strictly lower priority replaces the current pick, so ties go to the lower index:
    // priorities 5, 2, 2 in slots 1..3 give slot 2.
    if (m_activeCount >= NR_SLOTS) {
        uint32_t lowest = 1;
        bool found = false;
        for (uint32_t i = 1; i < NR_SLOTS; ++i) {
            const Slot& s = m_slots[i];
            if (s.state != STATE_REQUESTED && s.state != STATE_PLAYING) {
                continue;
            }
            if (!found || s.priority < m_slots[lowest].priority) {
                lowest = i;
                found = true;
            }
        }
        // If every slot is STOPPING, found stays false and slot 1 is returned.
        if (m_slots[lowest].state == STATE_PLAYING) {
            ZqSdSound::stopSe(m_slots[lowest].handle, 0.0f);
        }
        return lowest;
    }
    // The first FREE slot is counted and returned. The result is 0 only when no slot is FREE
    // although the count is below NR_SLOTS.
    for (uint32_t i = 1; i < NR_SLOTS; ++i) {
        if (m_slots[i].state == STATE_FREE) {
            ++m_activeCount;
            return i;
        }
    }
    return 0;
}

void CSoundManager::requestSeBody(const char16_t* const name, const uint32_t group,
                                  const uint32_t code, const bool ownCode) {
    if (name == nullptr) {
        return;
    }
    if (m_pRequestLog != nullptr) {
        m_pRequestLog->emplace_back(name);
    }
    const Entry e = lookUpBody(name);
    // The handle is fetched before a slot is chosen. An effect the group does not hold therefore
    // leaves the slots and the active count untouched.
    ZqSdSound::Se* const handle = ZqSdSound::getSeHandle(name, group);
    if (handle == nullptr) {
        return;
    }
    const uint32_t index = chooseSeSlotBody(e.key);
    if (index == 0) {
        return;
    }
    Slot& s = m_slots[index];
    copyName(s.name, name);
    s.handle = handle;
    // An unknown code keeps whatever count the slot last held; after resetSeSlots, that count is
    // 0.
    playCountOf(ownCode ? code : e.code, true, s.playCount);
    s.priority = e.priority;
    s.key = e.key;
    s.volume = static_cast<float>(e.volume) / 100.0f;
    s.group = group;
    s.state = STATE_REQUESTED;
}

void CSoundManager::stopSe(const char16_t* const name, const float fade) {
    if (name == nullptr) {
        return;
    }
    for (uint32_t i = 1; i < NR_SLOTS; ++i) {
        Slot& s = m_slots[i];
        // Every slot with this name is marked, not only the first, and the framework stop happens
        // at the next update.
        if ((s.state == STATE_REQUESTED || s.state == STATE_PLAYING) && sameName(s.name, name)) {
            s.state = STATE_STOPPING;
            s.fade = fade;
        }
    }
}

void CSoundManager::stopSeAll(const float fade) {
    for (uint32_t i = 1; i < NR_SLOTS; ++i) {
        Slot& s = m_slots[i];
        if (s.state == STATE_REQUESTED || s.state == STATE_PLAYING) {
            s.state = STATE_STOPPING;
            s.fade = fade;
        }
    }
}

bool CSoundManager::isPlayingSe(const char16_t* const name) const {
    if (name == nullptr) {
        return false;
    }
    for (uint32_t i = 1; i < NR_SLOTS; ++i) {
        const Slot& s = m_slots[i];
        // A REQUESTED effect that has not started yet reads as not playing.
        if (s.state == STATE_PLAYING && s.handle != nullptr && sameName(s.name, name) &&
            ZqSdSound::isPlayingSe(s.handle)) {
            return true;
        }
    }
    return false;
}

void CSoundManager::stopAll() {
    ZqSdSound::stopBgm(0.0f);
    ZqSdSound::stopSeAll(0.0f);
    ZqSdSound::unloadSeAll();
    // The handles died with their groups.
    resetSeSlots();
    // Only the state is cleared; the name stays, and since the slot is no longer PLAYING, playBgm
    // with the same name starts the track again.
    m_slots[0].state = STATE_FREE;
}

void CSoundManager::resetSeSlots() {
    for (uint32_t i = 1; i < NR_SLOTS; ++i) {
        m_slots[i] = Slot{};
        m_slots[i].kind = KIND_SE;
    }
    m_activeCount = 1;
}

void CSoundManager::updateSeBody(Slot& s) {
    switch (s.state) {
    case STATE_REQUESTED:
        // A requested effect is given its volume and started in the same frame, with no fade-in.
        ZqSdSound::setSeVolume(s.handle, s.volume, false);
        ZqSdSound::setSeSilentAfterStopEnable(s.handle, true);
        ZqSdSound::playSe(s.handle, s.playCount, 0.0f);
        s.state = STATE_PLAYING;
        break;
    case STATE_PLAYING:
        // A finished effect keeps its slot until the first update after it ends. The handle stays,
        // so later updates reach the FREE default case.
        if (!ZqSdSound::isPlayingSe(s.handle)) {
            s.state = STATE_FREE;
            decreaseActive(m_activeCount);
        }
        break;
    case STATE_STOPPING:
        // Fades of 1 ms or less become an immediate stop (0.5 gives 0, 200 stays 200). The slot is
        // freed at once, without waiting for the fade.
        ZqSdSound::stopSe(s.handle, s.fade > 1.0f ? s.fade : 0.0f);
        s.state = STATE_FREE;
        s.fade = 0.0f;
        decreaseActive(m_activeCount);
        break;
    default:
        break;
    }
}

void CSoundManager::updateBgmBody(Slot& s) {
    const bool playing = ZqSdSound::isPlayingBgm();
    // While the old track is still fading, the new one waits. Once the framework reports silence,
    // it starts with its volume and a 300 ms fade-in.
    if (s.state == STATE_REQUESTED && !playing) {
        setBgmVolume(s.volume);
        ZqSdSound::playBgm(s.name, s.playCount, BGM_FADE_IN_MS, 0.0f);
        s.state = STATE_PLAYING;
    } else if (s.state == STATE_PLAYING && !playing) {
        s.state = STATE_STOPPING;
    }
}

void CSoundManager::update() {
    updateBgmBody(m_slots[0]);
    for (uint32_t i = 1; i < NR_SLOTS; ++i) {
        // Only slots that have been given a handle are visited; resetSeSlots clears the handles,
        // so reset slots are skipped.
        if (m_slots[i].handle != nullptr) {
            updateSeBody(m_slots[i]);
        }
    }
}

void playSeInGroup(const char16_t* const name, const uint32_t group, const uint32_t code) {
    CSoundManager::getInstance()->playSeInGroup(name, group, code);
}

void playCursorOkSound() {
    playSeInGroup(common_sound::CURSOR_OK, CSoundManager::GROUP_COMMON, 0);
}

namespace {

constexpr int32_t START_VOLUME_LEVEL = 20;
// The levels live outside the manager, so they survive deleteInstance. Each setter makes the
// manager if it does not exist yet.
int32_t g_bgmLevel = START_VOLUME_LEVEL;
int32_t g_seLevel = START_VOLUME_LEVEL;

// Out-of-range levels become 0 instead of being clamped: 31 and -1 both give silence.
int32_t checkedLevel(const int32_t level) {
    return level >= 0 && level <= VOLUME_LEVELS ? level : 0;
}

float factorOf(const int32_t level) {
    return static_cast<float>(level) / static_cast<float>(VOLUME_LEVELS);
}

} // namespace

void setBgmVolumeLevel(const int32_t level) {
    g_bgmLevel = checkedLevel(level);
    // For example, level 15 gives a factor of 0.5.
    CSoundManager::getInstance()->setBgmOptionVolume(factorOf(g_bgmLevel));
}

void setSeVolumeLevel(const int32_t level) {
    g_seLevel = checkedLevel(level);
    CSoundManager::getInstance()->setSeMasterVolume(factorOf(g_seLevel));
}

int32_t getBgmVolumeLevel() {
    return g_bgmLevel;
}

int32_t getSeVolumeLevel() {
    return g_seLevel;
}
