/*
 * Runs the sound options page on top of COptionPage. setUp() records the BGM, SE and attract
 * levels held on entry, builds the text lines and two level bars, and loads the ten test sounds.
 * Each frame in EDIT, edit() lets the first player's BUTTON_2 and BUTTON_0 move the cursor and
 * BUTTON_1 run execute(), while the second player's BUTTON_0 and BUTTON_2 raise and lower the
 * current value. Moving calls enter(false) on the old entry and enter(true) on the new one. While
 * the cursor rests on a speaker check or a BGM entry, edit() also drives speakerTest() or
 * bgmSample().
 */
#include "dorvanex/operator/CSceneTestSoundOption.h"

#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/OptionValues.h"
#include "dorvanex/scene/CSPSprite.h"
#include "zq/zq.h"

#include <algorithm>

namespace {

enum LINE : int32_t {
    LINE_SCALE_VALUE = 8,
    LINE_PHASE_VALUE = 9,
    LINE_BGM_VALUE = 10,
    LINE_SE_VALUE = 11,
    LINE_ATTRACT_VALUE = 12,
    NR_LINES = 14
};
// One entry per cursor position up to EXIT; moving adds NR_ENTRIES - 1 or 1 modulo this count, so
// the cursor wraps at both ends.
constexpr int32_t NR_ENTRIES = CSceneTestSoundOption::CURSOR_EXIT + 1;
// The attract volume runs from 0 to 10 and is shown and applied times 10 as a percentage.
constexpr int32_t ATTRACT_HIGH = 10;

constexpr TestLineDesc LINES[NR_LINES] = {
    {"SOUND SCALE CHECK", 310, 100, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 7},
    {"SOUND PHASE CHECK", 310, 118, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 7},
    {"SOUND BGM VOLUME", 310, 136, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"SOUND SE VOLUME", 310, 190, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"SOUND VOLUME IN ATTRACT MODE", 310, 244, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 8},
    {"FACTORY SETTINGS", 310, 280, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"SAVE AND EXIT", 310, 298, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"EXIT", 310, 316, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"%s", 660, 100, 18, TEST_WHITE, TestArg::str(""), {}, TestLineKind::FORMAT_TEXT, 0},
    {"%s", 660, 118, 18, TEST_WHITE, TestArg::str(""), {}, TestLineKind::FORMAT_TEXT, 0},
    {"%d", 660, 136, 18, TEST_WHITE, TestArg::num(0), {}, TestLineKind::FORMAT_NUMBERS, 0},
    {"%d", 660, 190, 18, TEST_WHITE, TestArg::num(0), {}, TestLineKind::FORMAT_NUMBERS, 0},
    {"%d%%", 660, 244, 18, TEST_WHITE, TestArg::num(0), {}, TestLineKind::FORMAT_NUMBERS, 0},
    {"          SOUND OPTIONS", 395, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 0},
};

// The three sprites of a level bar, relative to (310, row y): frame, ground, bar.
struct BarPart {
    float dx, dy, width, height;
    uint32_t colour;
};
// Sprite i takes part i % 3 on row i / 3, so sprites 0..2 form the BGM bar at y 154 and sprites
// 3..5 the SE bar at y 208; the green fill starts at width 0 and refresh() sizes it.
constexpr BarPart BAR_PARTS[3] = {
    {6.0f, -1.0f, 354.0f, 18.0f, 0xFFB2B2B2u},
    {8.0f, 1.0f, 350.0f, 14.0f, TEST_BLACK},
    {8.0f, 1.0f, 0.0f, 14.0f, TEST_GREEN},
};
constexpr float BAR_X = 310.0f;
constexpr float BAR_ROWS[2] = {154.0f, 208.0f};
constexpr size_t BGM_BAR = 2;
constexpr size_t SE_BAR = 5;

// Eight scale notes, then the loud and soft phase sounds; SOUND_LOUD indexes the loud one and
// SOUND_LOUD + 1 the soft one.
constexpr const char16_t* TEST_SOUNDS[10] = {
    u"se_sys_check_scale01.adpcm", u"se_sys_check_scale02.adpcm", u"se_sys_check_scale03.adpcm",
    u"se_sys_check_scale04.adpcm", u"se_sys_check_scale05.adpcm", u"se_sys_check_scale06.adpcm",
    u"se_sys_check_scale07.adpcm", u"se_sys_check_scale08.adpcm", u"se_sys_check_loud.adpcm",
    u"se_sys_check_soft.adpcm",
};
constexpr int32_t SOUND_LOUD = 8;

// Stops both the BGM and every sound effect, which also cuts off any test note still playing.
void stopTestSounds() {
    CSoundManager::getInstance()->stopBgm(0.0f);
    ZqSdSound::stopSeAll(0.0f);
}

// Copies the line's template so its position and format stay, and swaps only the text argument.
void setValueLine(CTestDisp& display, const int32_t line, const char* const text) {
    TestLineDesc d = LINES[line];
    d.arg1 = TestArg::str(text);
    display.setupItem(line, d);
}

} // namespace

CSceneTestSoundOption::CSceneTestSoundOption() : COptionPage(CURSOR_EXIT) {}

CSceneTestSoundOption::~CSceneTestSoundOption() = default;

uint32_t CSceneTestSoundOption::init() {
    COptionPage::init();
    m_testPhase = 0;
    m_testIndex = -1;
    m_testTimer = 0.0f;
    m_bgmPending = false;
    m_bgmDelay = 0.0f;
    return 0;
}

void CSceneTestSoundOption::quit() {
    tearDown();
}

float CSceneTestSoundOption::getBgmBarWidth() const {
    // Uses the same length per level as the fill in refresh(): BAR_LENGTH / VOLUME_LEVELS times
    // the current BGM level.
    return BAR_LENGTH / static_cast<float>(VOLUME_LEVELS) * static_cast<float>(getBgmVolumeLevel());
}

void CSceneTestSoundOption::setUp() {
    // EXIT compares against these entry values to tell whether anything changed, and
    // restoreEntry() puts them back.
    m_entryBgm = getBgmVolumeLevel();
    m_entrySe = getSeVolumeLevel();
    m_entryAttract = optionSetting(GameSetting::ATTRACT_VOLUME);
    m_attract = m_entryAttract;
    m_pDisplay = std::make_unique<CTestDisp>(NR_LINES, LINES);
    m_pDisplay->select(m_cursor);
    for (size_t i = 0; i < m_pBars.size(); ++i) {
        const BarPart& part = BAR_PARTS[i % 3];
        m_pBars[i] = std::make_unique<CSPSprite2D>(1.0f, 1.0f);
        m_pBars[i]->setCenter(0.0f, 0.0f);
        m_pBars[i]->setPosition(BAR_X + part.dx, BAR_ROWS[i / 3] + part.dy);
        m_pBars[i]->setSize(part.width, part.height);
        m_pBars[i]->setColor32(part.colour);
    }
    refresh();
    // A missing test sound leaves its note silent; the page works on.
    for (const char16_t* const name : TEST_SOUNDS) {
        const std::u16string path = std::u16string(name) + u".sound";
        // ".sound" is appended to each listed name, and all of them go into TEST_GROUP so
        // tearDown() can unload them as one group.
        ZqSdSound::loadSe(path.c_str(), TEST_GROUP, 1);
    }
    m_soundsLoaded = true;
    toState(PageState::EDIT);
}

void CSceneTestSoundOption::refresh() {
    const int32_t bgm = getBgmVolumeLevel();
    const int32_t se = getSeVolumeLevel();
    // The attract value is shown times 10 with a % sign, so m_attract 7 prints 70%, while its
    // colour is looked up from the unscaled level.
    const struct {
        int32_t line;
        int32_t value;
        uint32_t colour;
    } values[3] = {
        {LINE_BGM_VALUE, bgm, optionColour(GameSetting::BGM_VOLUME, bgm)},
        {LINE_SE_VALUE, se, optionColour(GameSetting::SE_VOLUME, se)},
        {LINE_ATTRACT_VALUE, m_attract * 10, optionColour(GameSetting::ATTRACT_VOLUME, m_attract)},
    };
    for (const auto& v : values) {
        TestLineDesc d = LINES[v.line];
        d.arg1 = TestArg::num(v.value);
        d.colour = v.colour;
        m_pDisplay->setupItem(v.line, d);
    }
    // Fill width per level: level 0 hides the fill and level VOLUME_LEVELS reaches BAR_LENGTH.
    const float step = BAR_LENGTH / static_cast<float>(VOLUME_LEVELS);
    m_pBars[BGM_BAR]->setSize(step * static_cast<float>(bgm), BAR_PARTS[2].height);
    m_pBars[SE_BAR]->setSize(step * static_cast<float>(se), BAR_PARTS[2].height);
    m_pDisplay->select(m_cursor);
}

void CSceneTestSoundOption::applyAttract() const {
    // The BGM option volume is level x attract x 10 / 100 / VOLUME_LEVELS: level L with attract 5
    // gives 0.5 x L / VOLUME_LEVELS, and attract 0 mutes it.
    CSoundManager::getInstance()->setBgmOptionVolume(
        static_cast<float>(getBgmVolumeLevel() * m_attract * 10) / 100.0f /
        static_cast<float>(VOLUME_LEVELS));
}

void CSceneTestSoundOption::setAttract(const int32_t value) {
    m_attract = value;
    // The attract level goes into the settings object at once, but settings->save() runs only in
    // save().
    if (CGameSettings* const settings = CGameSettings::getInstance()) {
        settings->setValue(GameSetting::ATTRACT_VOLUME, m_attract);
    }
}

void CSceneTestSoundOption::enter(const bool entering) {
    CSoundManager& sound = *CSoundManager::getInstance();
    // Called with false on the entry being left and with true on the one reached, so each entry
    // stops what it started.
    switch (m_cursor) {
    case CURSOR_SCALE:
    case CURSOR_PHASE:
        // Phase 2 with the timer at 0 makes speakerTest() wait for the timer to fall below
        // SILENCE_SECONDS and then below 0 before the first note; index -1 makes that first note
        // index 0.
        if (entering) {
            m_testIndex = -1;
            m_testTimer = 0.0f;
            m_testPhase = 2;
        } else {
            stopTestSounds();
            setValueLine(*m_pDisplay,
                         m_cursor == CURSOR_SCALE ? LINE_SCALE_VALUE : LINE_PHASE_VALUE, "");
        }
        break;
    case CURSOR_BGM:
    case CURSOR_ATTRACT:
        // The current level is applied before the sample is stopped; the sample starts again only
        // through bgmSample(), after BGM_DELAY_SECONDS without changes.
        if (m_cursor == CURSOR_BGM) {
            setBgmVolumeLevel(getBgmVolumeLevel());
        } else {
            applyAttract();
        }
        sound.stopBgm(0.0f);
        m_bgmPending = entering;
        m_bgmDelay = BGM_DELAY_SECONDS;
        break;
    case CURSOR_SE:
        ZqSdSound::stopSeAll(0.0f);
        if (entering) {
            // The SE sample loops endlessly while the cursor stays on this entry, so change() can
            // restart it at each new level.
            ZqSdSound::setSeSilentAfterStopEnable(SE_SAMPLE, CSoundManager::GROUP_COMMON, true);
            ZqSdSound::playSe(SE_SAMPLE, CSoundManager::GROUP_COMMON, ZqSdSound::LOOP_ENDLESS,
                              0.0f);
        } else {
            ZqSdSound::stopSeAll(SE_FADE_MS);
        }
        break;
    default:
        break;
    }
}

void CSceneTestSoundOption::change(const int32_t step) {
    switch (m_cursor) {
    case CURSOR_BGM:
        // The level is clamped to 0..VOLUME_LEVELS, so a press at either end changes nothing, yet
        // edit() still counts it as a change and resets the BGM delay.
        setBgmVolumeLevel(std::clamp(getBgmVolumeLevel() + step, 0, VOLUME_LEVELS));
        break;
    case CURSOR_SE:
        setSeVolumeLevel(std::clamp(getSeVolumeLevel() + step, 0, VOLUME_LEVELS));
        // Heard again at the new level, also when the level stays at an end.
        ZqSdSound::stopSe(SE_SAMPLE, CSoundManager::GROUP_COMMON, 0.0f);
        ZqSdSound::playSe(SE_SAMPLE, CSoundManager::GROUP_COMMON, ZqSdSound::LOOP_ENDLESS, 0.0f);
        break;
    case CURSOR_ATTRACT:
        // The attract level is clamped to 0..10, written to the settings object, and applied to
        // the BGM volume at once.
        setAttract(std::clamp(m_attract + step, 0, ATTRACT_HIGH));
        applyAttract();
        break;
    default:
        break;
    }
}

void CSceneTestSoundOption::save() {
    if (CGameSettings* const settings = CGameSettings::getInstance()) {
        settings->setValue(GameSetting::BGM_VOLUME, getBgmVolumeLevel());
        settings->setValue(GameSetting::SE_VOLUME, getSeVolumeLevel());
        settings->setValue(GameSetting::ATTRACT_VOLUME, m_attract);
        settings->save();
    }
    // The settings are written only when the settings object exists, but the page reports saving
    // and moves to OUTCOME either way.
    m_end.saved(CTestDisp::STATUS_SAVING);
    toState(PageState::OUTCOME);
}

void CSceneTestSoundOption::restoreEntry() {
    setBgmVolumeLevel(m_entryBgm);
    setSeVolumeLevel(m_entrySe);
    setAttract(m_entryAttract);
}

void CSceneTestSoundOption::discard() {
    restoreEntry();
    refresh();
}

void CSceneTestSoundOption::execute() {
    switch (m_cursor) {
    case CURSOR_FACTORY:
        setBgmVolumeLevel(optionDefault(GameSetting::BGM_VOLUME));
        setSeVolumeLevel(optionDefault(GameSetting::SE_VOLUME));
        setAttract(optionDefault(GameSetting::ATTRACT_VOLUME));
        break;
    case CURSOR_SAVE:
        save();
        break;
    case CURSOR_EXIT: {
        // Counts as changed when any of the three current levels differs from its entry value; the
        // page moves to OUTCOME only when m_end.exit() returns true.
        const bool changed = getBgmVolumeLevel() != m_entryBgm || getSeVolumeLevel() != m_entrySe ||
                             m_attract != m_entryAttract;
        if (m_end.exit(*m_pDisplay, changed)) {
            toState(PageState::OUTCOME);
        }
        break;
    }
    default:
        break;
    }
}

void CSceneTestSoundOption::speakerTest(const float seconds) {
    // The timer counts down every frame. In phase 2 the last note plays until the timer falls
    // below SILENCE_SECONDS; then all sound stops, and phase 0 waits for the timer to go negative
    // before the next note.
    m_testTimer -= seconds;
    if (m_testPhase == 2) {
        if (m_testTimer < SILENCE_SECONDS) {
            m_testPhase = 0;
            stopTestSounds();
        }
        return;
    }
    if (m_testTimer >= 0.0f) {
        return;
    }
    if (m_cursor == CURSOR_SCALE) {
        // The notes cycle through NR_NOTES indices; even indices are labelled LEFT and odd ones
        // RIGHT, so index 0 is LEFT and index 1 is RIGHT.
        m_testIndex = (m_testIndex + 1) % NR_NOTES;
        ZqSdSound::playSe(TEST_SOUNDS[m_testIndex], TEST_GROUP, 1, 0.0f);
        m_testTimer = NOTE_SECONDS;
        setValueLine(*m_pDisplay, LINE_SCALE_VALUE, m_testIndex % 2 == 0 ? "LEFT" : "RIGHT");
    } else {
        // The phase check alternates index 0 and 1, playing TEST_SOUNDS[8] labelled LOUD and
        // TEST_SOUNDS[9] labelled SOFT.
        m_testIndex = (m_testIndex + 1) % 2;
        ZqSdSound::playSe(TEST_SOUNDS[SOUND_LOUD + m_testIndex], TEST_GROUP, 1, 0.0f);
        m_testTimer = PHASE_SECONDS;
        setValueLine(*m_pDisplay, LINE_PHASE_VALUE, m_testIndex == 0 ? "LOUD" : "SOFT");
    }
    m_testPhase = 2;
}

void CSceneTestSoundOption::bgmSample(const float seconds, const bool changed) {
    if (!m_bgmPending) {
        return;
    }
    // Any change this frame resets the delay, so the sample plays only after the value has been
    // left alone for BGM_DELAY_SECONDS, and only once until enter() arms it again.
    m_bgmDelay = changed ? BGM_DELAY_SECONDS : m_bgmDelay - seconds;
    if (m_bgmDelay <= 0.0f) {
        CSoundManager::getInstance()->playBgm(BGM_SAMPLE);
        m_bgmPending = false;
    }
}

void CSceneTestSoundOption::edit(const float seconds) {
    bool changed = false;
    if (isPlayerButtonOn(0, CInputManager::BUTTON_2) ||
        isPlayerButtonOn(0, CInputManager::BUTTON_0)) {
        // Stepping NR_ENTRIES - 1 forward equals one step back modulo NR_ENTRIES, so BUTTON_2
        // moves back and BUTTON_0 moves forward, both wrapping.
        const int32_t step = isPlayerButtonOn(0, CInputManager::BUTTON_2) ? NR_ENTRIES - 1 : 1;
        enter(false);
        m_cursor = (m_cursor + step) % NR_ENTRIES;
        enter(true);
        m_pDisplay->select(m_cursor);
    } else if (isPlayerButtonOn(1, CInputManager::BUTTON_0)) {
        change(1);
        changed = true;
        refresh();
    } else if (isPlayerButtonOn(1, CInputManager::BUTTON_2)) {
        change(-1);
        changed = true;
        refresh();
    } else if (isPlayerButtonOn(0, CInputManager::BUTTON_1)) {
        execute();
        refresh();
    }
    // execute() may have moved the page to OUTCOME; in that case no test sound is started or
    // advanced this frame.
    if (m_step.getState() != static_cast<int32_t>(PageState::EDIT)) {
        return;
    }
    if (m_cursor == CURSOR_SCALE || m_cursor == CURSOR_PHASE) {
        speakerTest(seconds);
    } else if (m_cursor == CURSOR_BGM || m_cursor == CURSOR_ATTRACT) {
        bgmSample(seconds, changed);
    }
}

void CSceneTestSoundOption::tearDown() {
    // m_soundsLoaded makes the stop and unload run only once, even if tearDown() is called again.
    if (m_soundsLoaded) {
        stopTestSounds();
        ZqSdSound::unloadSeGroup(TEST_GROUP);
        m_soundsLoaded = false;
    }
    for (auto& bar : m_pBars) {
        bar.reset();
    }
    COptionPage::quit();
    // Unsaved levels are dropped on leaving.
    setBgmVolumeLevel(optionSetting(GameSetting::BGM_VOLUME));
    setSeVolumeLevel(optionSetting(GameSetting::SE_VOLUME));
}

void CSceneTestSoundOption::drawOver() const {
    // The null checks let this run before setUp() or after tearDown() without drawing any bars.
    for (const auto& bar : m_pBars) {
        if (bar) {
            bar->draw();
        }
    }
}

uint32_t CSceneTestSoundTest::init() {
    CTMScene::init();
    return 0;
}

uint32_t CSceneTestSoundTest::main1(float) {
    // Sets the step state to 1 on every frame and always returns 0, so this page never returns
    // RESULT_REMOVE from here.
    m_step.setState(1);
    return 0;
}
