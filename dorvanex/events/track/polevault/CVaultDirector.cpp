// The pole vault's chapter frame: set-up and release, the standings, the rivals' heights and
// the stored result. The states are in CVaultDirector_states.cpp, the layout elements in
// CVaultDirector_layout.cpp, the scene, cameras and effects in CVaultDirector_scene.cpp.
#include "dorvanex/events/track/polevault/CVaultDirector.h"

#include "dorvanex/core/cabinet/CSPLCTask.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldRef.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/CpuPickers.h"
#include "dorvanex/events/track/polevault/CVaultPlayer.h"
#include "dorvanex/events/track/polevault/CVaultScene.h"
#include "dorvanex/scene/CCommonEffectFire.h"
#include "dorvanex/scene/CEffectManager.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t CHAPTER_LAYOUTS[] = {CVaultDirector::LAYOUT_BANNERS,
                                        CVaultDirector::LAYOUT_PANEL};

constexpr const char16_t* SE_NAMES[CVaultDirector::NR_SE] = {
    u"SPCommonBackgroundCheer.adpcm.sound", u"SPCommonCheerBig.adpcm.sound",
    u"SPvaultEntryPose.adpcm.sound",        u"SPCommonStart.adpcm.sound",
    u"SPvaultStepManL.adpcm.sound",         u"SPvaultStepManR.adpcm.sound",
    u"SPvaultStepWomanL.adpcm.sound",       u"SPvaultStepWomanR.adpcm.sound",
    u"SPvaultSpeedUp.adpcm.sound",          u"SPvaultactionSuccess.adpcm.sound",
    u"SPvaultjumpSuccess.adpcm.sound",      u"SPvaultjump.adpcm.sound",
    u"SPvaultpushVault.adpcm.sound",        u"SPvaultjumpSuccess.adpcm.sound",
    u"SPvaultactionFail.adpcm.sound",       u"SPvaulttimeOut.adpcm.sound",
    u"SPvaultlandsSuccess.adpcm.sound",     u"SPvaultlandsFail.adpcm.sound",
    u"SPVaultFirstTry.adpcm.sound",         u"SPVaultSecondTry.adpcm.sound",
    u"SPCommonDeleteTicket.adpcm.sound",    u"SPCommonDeleteTicketMulti.adpcm.sound",
    u"SPCommonFadeInResult.adpcm.sound",    u"SPCommonFadeInResultMulti.adpcm.sound",
    u"SPCommonFadeOutResult.adpcm.sound",   u"SPCommonNewRecord.adpcm.sound",
};
constexpr const char16_t* BGM_NAMES[3] = {u"SPvaultBGM.adpcm.sound",
                                          u"SPCommonWinJingle.adpcm.sound",
                                          u"SPCommonFalseJingle.adpcm.sound"};
constexpr uint32_t FIRST_LAMP = 29;
constexpr uint32_t LAST_LAMP = 34;
constexpr float RANK_BOARD_MS = 3000.0f;
constexpr float BGM_STOP_MS = 1500.0f;
constexpr float SE_STOP_MS = 2000.0f;

} // namespace

const char16_t* vaultSeName(const uint32_t index) {
    return index < CVaultDirector::NR_SE ? SE_NAMES[index] : nullptr;
}

const char16_t* vaultBgmName(const uint32_t index) {
    return index < 3 ? BGM_NAMES[index] : nullptr;
}

CVaultDirector::CVaultDirector() : CGameDirector(vault::EVENT) {}

CVaultDirector::~CVaultDirector() {
    dldRelease(m_pLayout);
}

const char16_t* CVaultDirector::getStateName(const State state) {
    switch (state) {
    case State::SCENE_INTRODUCTION:
        return u"E_GAME_STATE_SCENE_INTRODUCTION";
    case State::HOW_TO_PLAY:
        return u"E_DIRECTOR_STATE_HOW_TO_PLAY";
    case State::PLAYER_INTRODUCTION:
        return u"E_GAME_STATE_PLAYER_INTRODUCTION";
    case State::PLAYER_CLOSE_UP:
        return u"E_GAME_STATE_PLAYER_CLOSE_UP";
    case State::START:
        return u"E_GAME_STATE_START";
    case State::IN_GAME:
        return u"E_GAME_STATE_IN_GAME";
    case State::RESULT_DISPLAY:
        return u"E_GAME_STATE_RESULT_DISPLAY";
    case State::TURN_TO_SECOND_TIME:
        return u"E_GAME_STATE_TURN_TO_SECOND_TIME";
    case State::END_ANIME:
        return u"E_GAME_STATE_END_ANIME";
    case State::END_AEP:
        return u"E_GAME_STATE_END_AEP";
    case State::NR:
        return u"E_GAME_STATE_NR";
    case State::NONE:
        break;
    }
    return u"";
}

CVaultPlayer* CVaultDirector::getVaulter(const uint32_t i) const {
    return i < getNrVaulters() ? static_cast<CVaultPlayer*>(getPlayer(i)) : nullptr;
}

uint32_t CVaultDirector::getNrVaulters() const {
    return std::min(getNrPlayers(), isBattle() ? 2u : 1u);
}

float CVaultDirector::getRivalHeight(const uint32_t i, const uint32_t vaultNo) const {
    return i < vault::NR_RIVALS && vaultNo < 2 ? m_rivalHeight[i][vaultNo] : 0.0f;
}

const vault::Standing& CVaultDirector::getStanding(const uint32_t row) const {
    return m_standings[row < vault::NR_ROWS ? row : 0];
}

void CVaultDirector::playSe(const int32_t index) {
    if (index >= 0 && index < static_cast<int32_t>(NR_SE)) {
        CSoundManager::getInstance()->playSe(SE_NAMES[index]);
    }
}

void CVaultDirector::playBgm(const int32_t index) {
    if (index >= 0 && index < 3) {
        CSoundManager::getInstance()->playBgm(BGM_NAMES[index]);
    }
}

void CVaultDirector::setGauge(const uint32_t side, const float value) {
    if (m_pHud) {
        m_pHud->setGauge(value, side);
    }
}

// ---- set-up ----

bool CVaultDirector::create() {
    if (!CGameDirector::create()) {
        return false;
    }
    if (isBattle()) {
        setViewport(0, 0.0f, 0.0f, 512.0f, 768.0f);
        setViewport(1, 512.0f, 0.0f, 512.0f, 768.0f);
    }
    return true;
}

bool CVaultDirector::createObjects() {
    if (getScene() == nullptr) {
        const CGameWork& work = CGameWork::getInstance();
        setScene(std::make_unique<CVaultScene>());
        addPlayer(std::make_unique<CVaultPlayer>(work.getCharacter(0), this, 0));
        if (isBattle()) {
            addPlayer(std::make_unique<CVaultPlayer>(work.getCharacter(1), this, 1));
        } else {
            pickVaultOpponents(m_rivalCharacter, work.getCharacter(0),
                               static_cast<int32_t>(vault::NR_RIVALS));
        }
    }
    return CGameDirector::createObjects();
}

bool CVaultDirector::onCreate() {
    if (!isBattle()) {
        m_pRankBoard = std::make_unique<CRankBoard>(0, RANK_BOARD_MS, nullptr, 0);
        if (!m_pRankBoard->createElementList()) {
            return false;
        }
    }
    m_pHud = std::make_unique<CEventHud>(vault::EVENT);
    if (!m_pHud->load()) {
        return false;
    }
    return CDldElementList::create(NR_ELEMENTS, &m_pLayout);
}

bool CVaultDirector::onLoad() {
    if (m_pRankBoard) {
        requestRankBoardLayout();
    }
    // The banners' and the button panel's layouts are the chapter's own (the common ones are
    // resident), each with the textures that follow it in its archive. Without them the
    // banners and the time bar would never show.
    std::vector<CResourceRequest> list;
    for (const uint32_t layout : CHAPTER_LAYOUTS) {
        list.push_back({static_cast<int32_t>(layout), KIND_LAYOUT});
        const uint32_t archive = getResourceEntry(layout).archive;
        const uint32_t end = getArchiveFirstRow(archive) + getArchiveRowCount(archive);
        for (uint32_t row = layout + 1; row < end; ++row) {
            if (getResourceKindOfName(getResourceEntry(row).name) != KIND_TEXTURE) {
                break;
            }
            list.push_back({static_cast<int32_t>(row), KIND_TEXTURE});
        }
    }
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

bool CVaultDirector::onLoadEnd() {
    // The event's own sound effects; the common ones are resident.
    std::vector<CResourceRequest> list;
    for (int32_t row = 0; row < static_cast<int32_t>(NR_RESOURCES); ++row) {
        const CResourceEntry& entry = getResourceEntry(static_cast<uint32_t>(row));
        if (getResourceKindOfName(entry.name) != KIND_SOUND_EFFECT) {
            continue;
        }
        for (const char16_t* const name : SE_NAMES) {
            if (std::u16string_view(entry.name) == name) {
                list.push_back({row, KIND_SOUND_EFFECT});
                break;
            }
        }
    }
    list.push_back({0, KIND_NONE});
    CResourceManager::getInstance()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return true;
}

void CVaultDirector::release() {
    CEffectManager::getInstance()->stopAll();
    CEffectManager::getInstance()->clear();
    CCommonEffectFire::getInstance()->reset();
    CSoundManager::getInstance()->stopBgm(BGM_STOP_MS);
    CSoundManager::getInstance()->stopSeAll(SE_STOP_MS);
    for (uint32_t lamp = FIRST_LAMP; lamp <= LAST_LAMP; ++lamp) {
        setLampOff(lamp);
    }
    if (m_pRankBoard) {
        m_pRankBoard->releaseElementList();
        m_pRankBoard.reset();
    }
    if (m_pHud) {
        m_pHud->release();
        m_pHud.reset();
    }
    for (auto& row : m_scores) {
        for (std::unique_ptr<CResultScore>& score : row) {
            if (score) {
                score->release();
                score.reset();
            }
        }
    }
    dldRelease(m_pLayout);
    std::fill(std::begin(m_elements), std::end(m_elements), nullptr);
    m_raisedShadow[0] = 0;
    m_raisedShadow[1] = 0;
    applyShadow(4.0f);
    CGameDirector::release();
}

// ---- standings and result ----

float CVaultDirector::makeRivalHeight(const int32_t character) {
    return vault::rivalHeight(character, CGameWork::getInstance().getDifficulty(), getGameRandom());
}

void CVaultDirector::computeStandings() {
    const uint32_t vaultNo = m_attempt != 0 ? 1 : 0;
    if (isBattle()) {
        for (uint32_t p = 0; p < 2; ++p) {
            const CVaultPlayer* const v = getVaulter(p);
            m_standings[p] = {static_cast<int32_t>(p), v != nullptr ? v->getCharacter() : 0,
                              v != nullptr ? v->getTotal() : 0.0f};
        }
        m_standings[2] = {};
        m_standings[3] = {};
        if (std::fabs(m_standings[0].total - m_standings[1].total) < vault::EPSILON) {
            m_draw = 1;
            m_rankOrder[0] = 1;
            m_rankOrder[1] = 1;
        } else if (m_standings[1].total > m_standings[0].total) {
            std::swap(m_standings[0], m_standings[1]);
            m_won = 0;
        } else {
            m_won = m_attempt != 0 ? 1 : 0;
        }
        return;
    }
    const CVaultPlayer* const human = getVaulter(0);
    m_standings[0] = {0, human != nullptr ? human->getCharacter() : 0,
                      human != nullptr ? human->getTotal() : 0.0f};
    for (uint32_t r = 0; r < vault::NR_RIVALS; ++r) {
        // A height still at 0.00 is drawn (again).
        if (std::fabs(m_rivalHeight[r][vaultNo]) < vault::EPSILON) {
            m_rivalHeight[r][vaultNo] = makeRivalHeight(m_rivalCharacter[r]);
        }
        m_standings[r + 1] = {static_cast<int32_t>(r + 2), m_rivalCharacter[r],
                              m_rivalHeight[r][0] + m_rivalHeight[r][1]};
    }
    vault::sortStandings(m_standings);
    m_place = 0;
    for (uint32_t i = 0; i < vault::NR_ROWS; ++i) {
        if (m_standings[i].entrant == 0) {
            m_place = static_cast<int32_t>(i);
        }
    }
    m_won = m_place == 0 ? 1 : 0;
    if (m_won != 0 && human != nullptr &&
        human->getTotal() > CGameWork::getInstance().getEventBestValue(vault::EVENT)) {
        m_newRecord = 1;
    }
}

void CVaultDirector::storeResult() {
    CGameWork& work = CGameWork::getInstance();
    if (!isBattle()) {
        const CVaultPlayer* const human = getVaulter(0);
        work.storeEventResult(vault::EVENT, 0, m_won, human != nullptr ? human->getTotal() : 0.0f,
                              m_won, m_place, m_newRecord);
        return;
    }
    for (uint32_t p = 0; p < 2; ++p) {
        const CVaultPlayer* const v = getVaulter(p);
        const uint8_t won = m_draw != 0 ? 1 : (p == 0 ? m_won : (m_won == 0 ? 1 : 0));
        work.storeEventResult(vault::EVENT, p, won, v != nullptr ? v->getTotal() : 0.0f, 0, -1, 0);
    }
}
