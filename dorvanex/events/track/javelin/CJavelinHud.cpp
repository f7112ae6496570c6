#include "dorvanex/events/track/javelin/CJavelinHud.h"

#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/track/javelin/CJavelinDirector.h"
#include "dorvanex/events/track/javelin/JavelinConstants.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"

#include <cmath>

namespace {

// The layouts the slots come from (manifest rows).
constexpr uint32_t LAYOUT_RESULT = 42;
constexpr uint32_t LAYOUT_PANEL = 50;
constexpr uint32_t LAYOUT_BUTTONS = 56;
constexpr uint32_t LAYOUT_READY = 73;
// Layers.
constexpr int32_t ATTEMPT_SECOND = 3;
constexpr int32_t START_SIGNAL = 41;
constexpr int32_t GAUGE_ANGLE = 20;
constexpr int32_t GAUGE_TO_THROW = 21;
constexpr int32_t GAUGE_POWER = 22;
constexpr float ANGLE_GAUGE_SPEED = 60.0f / 91.0f;
constexpr int32_t BANNER_OPEN = 30;
constexpr int32_t BANNER_LOOP = 31;
constexpr int32_t BANNER_CLOSE = 32;
constexpr int32_t TABLE_SINGLE = 14;
constexpr int32_t TABLE_BATTLE = 15;
constexpr int32_t TABLE_ROWS_SINGLE = 19;
constexpr int32_t TABLE_ROWS_BATTLE = 20;
constexpr int32_t TABLE_OUT_SINGLE = 23;
constexpr int32_t TABLE_OUT_BATTLE = 24;
constexpr int32_t ROW_PLAIN = 32;
constexpr int32_t ROW_HIGHLIGHT = 31;
constexpr int32_t RECORD_IN = 9;
constexpr int32_t RECORD_HOLD = 10;
constexpr int32_t RECORD_OUT = 12;
// The end element by kind, single and battle mode.
constexpr int32_t END_SINGLE[2] = {68, 28};
constexpr int32_t END_BATTLE[3] = {71, 72, 11};
constexpr uint32_t MAX_LAYOUT_TEXTURES = 32;

// {slot, layout, layer in single mode, in battle mode (-1: not made), priority}.
struct SlotRow {
    uint32_t slot, layout;
    int32_t single, battle;
    uint32_t priority;
};
constexpr SlotRow SLOTS[] = {{1, LAYOUT_PANEL, 62, 82, 16},    {2, LAYOUT_READY, 0, 0, 20},
                             {3, LAYOUT_PANEL, 22, 22, 19},    {4, LAYOUT_PANEL, -1, 22, 19},
                             {5, LAYOUT_BUTTONS, 5, 3, 17},    {6, LAYOUT_BUTTONS, -1, 4, 17},
                             {7, LAYOUT_READY, -1, 48, 20},    {8, LAYOUT_READY, -1, 49, 20},
                             {9, LAYOUT_READY, 15, 20, 20},    {10, LAYOUT_READY, -1, 22, 20},
                             {11, LAYOUT_READY, 68, 71, 20},   {12, LAYOUT_BUTTONS, 36, 34, 20},
                             {13, LAYOUT_BUTTONS, -1, 35, 20}, {15, LAYOUT_RESULT, 14, 15, 19},
                             {16, LAYOUT_RESULT, 9, -1, 20},   {17, LAYOUT_BUTTONS, 30, 30, 24},
                             {18, LAYOUT_PANEL, -1, 54, 18},   {19, LAYOUT_RESULT, 32, 32, 20},
                             {20, LAYOUT_RESULT, 32, 32, 20},  {21, LAYOUT_RESULT, 32, -1, 20},
                             {22, LAYOUT_RESULT, 32, -1, 20}};

CResourceManager* resources() {
    return CResourceManager::getInstance();
}

} // namespace

CJavelinHud::CJavelinHud(CJavelinDirector& director, const bool battle)
    : m_director(director), m_battle(battle), m_panel(std::make_unique<CEventHud>(javelin::EVENT)) {
    if (!battle) {
        m_rankBoard = std::make_unique<CRankBoard>(javelin::EVENT, RANK_BOARD_MS, nullptr, 0);
    }
    reset(0);
}

CJavelinHud::~CJavelinHud() {
    release();
}

bool CJavelinHud::load() {
    bool ok = m_panel->load();
    if (m_rankBoard) {
        requestRankBoardLayout();
        ok = m_rankBoard->createElementList() && ok;
    }
    if (m_list == nullptr && !CDldElementList::create(NR_SLOTS, &m_list)) {
        return false;
    }
    // The ready layout is a chapter's own, with the textures that follow it in its archive.
    std::vector<CResourceRequest> list = {{static_cast<int32_t>(LAYOUT_READY), KIND_LAYOUT}};
    const uint32_t archive = getResourceEntry(LAYOUT_READY).archive;
    const uint32_t end = getArchiveFirstRow(archive) + getArchiveRowCount(archive);
    for (uint32_t row = LAYOUT_READY + 1; row < end && row <= LAYOUT_READY + MAX_LAYOUT_TEXTURES;
         ++row) {
        if (getResourceKindOfName(getResourceEntry(row).name) != KIND_TEXTURE) {
            break;
        }
        list.push_back({static_cast<int32_t>(row), KIND_TEXTURE});
    }
    list.push_back({0, KIND_NONE});
    resources()->requestList(list.data(), CResourceManager::BANK_CHAPTER);
    return ok;
}

bool CJavelinHud::isLoaded() const {
    return m_list != nullptr;
}

void CJavelinHud::addSlot(const uint32_t slot, const uint32_t layout, const uint32_t layer,
                          const uint32_t priority) {
    CDldFile* const file = findHudLayout(layout);
    if (file == nullptr || m_list == nullptr) {
        return;
    }
    CDldElement* const e = m_list->addLayer(file, layer, priority);
    if (e != nullptr) {
        e->disableDraw();
        m_slots[slot] = e;
    }
}

void CJavelinHud::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    for (const uint32_t layout : {LAYOUT_PANEL, LAYOUT_BUTTONS, LAYOUT_RESULT, LAYOUT_READY}) {
        for (const SlotRow& row : SLOTS) {
            const int32_t layer = m_battle ? row.battle : row.single;
            if (row.layout == layout && layer >= 0) {
                addSlot(row.slot, row.layout, static_cast<uint32_t>(layer), row.priority);
            }
        }
    }
    m_panel->create();
    const CGameWork& work = CGameWork::getInstance();
    m_panel->setPlayerValue(work.getCharacter(0), 0);
    if (m_battle) {
        m_panel->setPlayerValue(work.getCharacter(1), 1);
    }
    if (m_rankBoard) {
        m_rankBoard->start(false);
    }
    play(ROOT, -1, CDldLayer::END_STOP);
    m_rootIntro = 1;
}

void CJavelinHud::release() {
    if (m_panel) {
        m_panel->release();
    }
    if (m_rankBoard) {
        m_rankBoard->releaseElementList();
    }
    dldRelease(m_list);
    for (CDldElement*& slot : m_slots) {
        slot = nullptr;
    }
}

void CJavelinHud::reset(const int32_t attempt) {
    m_gaugeShown[0] = m_gaugeShown[1] = 0.0f;
    m_gaugeTarget[0] = m_gaugeTarget[1] = 0.0f;
    m_resultPhase = ResultPhase::IDLE;
    m_resultTime = 0.0f;
    m_endKind = 3;
    m_bannerActive = 0;
    for (int32_t i = 0; i < 4; ++i) {
        m_rowFrame[i] = i;
    }
    m_highlightRow = 4;
    if (attempt == 1 && m_panel) {
        m_panel->resetGauges();
    }
}

void CJavelinHud::play(const uint32_t slot, const int32_t layer, const uint32_t endMode,
                       const float speed) {
    CDldElement* const e = slot < NR_SLOTS ? m_slots[slot] : nullptr;
    CDldLayer* const l = e != nullptr ? e->getLayer() : nullptr;
    if (l == nullptr) {
        return;
    }
    if (layer >= 0) {
        l->setIndex(static_cast<uint32_t>(layer));
    }
    l->play(endMode);
    l->setSpeed(speed);
    e->enableDraw();
    e->enableUpdate();
}

void CJavelinHud::hide(const uint32_t slot) {
    if (CDldElement* const e = slot < NR_SLOTS ? m_slots[slot] : nullptr; e != nullptr) {
        e->disableDraw();
    }
}

bool CJavelinHud::isSlotEnded(const uint32_t slot) const {
    const CDldElement* const e = slot < NR_SLOTS ? m_slots[slot] : nullptr;
    const CDldLayer* const l = e != nullptr ? e->getLayer() : nullptr;
    return l == nullptr || l->isEnd();
}

uint32_t CJavelinHud::playerSlot(const uint32_t first, const uint32_t player) const {
    return m_battle && player == 1 ? first + 1 : first;
}

uint32_t CJavelinHud::gaugeSlot(const uint32_t player) const {
    return playerSlot(GAUGE_1, player);
}

void CJavelinHud::showBanner(const int32_t attempt) {
    play(BANNER, attempt > 0 ? BANNER_OPEN : -1, CDldLayer::END_STOP);
    m_bannerActive = 1;
    m_bannerPhase = 0;
}

void CJavelinHud::closeBanner() {
    play(BANNER, BANNER_CLOSE, CDldLayer::END_HIDE);
    m_bannerPhase = 2;
}

void CJavelinHud::playAttemptNumber(const int32_t attempt) {
    play(ATTEMPT, attempt > 0 ? ATTEMPT_SECOND : 0, CDldLayer::END_HIDE);
}

bool CJavelinHud::isAttemptNumberDone() const {
    return isSlotEnded(ATTEMPT);
}

void CJavelinHud::playStartSignal() {
    play(ATTEMPT, START_SIGNAL, CDldLayer::END_HIDE);
}

void CJavelinHud::showTapPrompt(const uint32_t player) {
    play(playerSlot(TAP_1, player), -1, CDldLayer::END_LOOP);
}

void CJavelinHud::hideTapPrompt(const uint32_t player) {
    hide(playerSlot(TAP_1, player));
}

void CJavelinHud::showPowerGauge(const uint32_t player) {
    play(gaugeSlot(player), GAUGE_POWER, CDldLayer::END_STOP);
    m_gaugeMoving[player < 2 ? player : 0] = true;
}

void CJavelinHud::showToThrowGauge(const uint32_t player) {
    play(gaugeSlot(player), GAUGE_TO_THROW, CDldLayer::END_STOP);
    m_gaugeMoving[player < 2 ? player : 0] = false;
}

bool CJavelinHud::isToThrowGaugeDone(const uint32_t player) const {
    return isSlotEnded(gaugeSlot(player));
}

void CJavelinHud::showAngleGauge(const uint32_t player) {
    play(gaugeSlot(player), GAUGE_ANGLE, CDldLayer::END_STOP, ANGLE_GAUGE_SPEED);
}

void CJavelinHud::freezeGauge(const uint32_t player) {
    const CDldElement* const e = m_slots[gaugeSlot(player)];
    if (e != nullptr && e->getLayer() != nullptr) {
        e->getLayer()->setSpeed(0.0f);
    }
}

void CJavelinHud::hideGauge(const uint32_t player) {
    hide(gaugeSlot(player));
    m_gaugeMoving[player < 2 ? player : 0] = false;
}

void CJavelinHud::showAnglePrompt(const uint32_t player) {
    play(playerSlot(ANGLE_PROMPT_1, player), -1, CDldLayer::END_LOOP);
}

void CJavelinHud::hideAnglePrompt(const uint32_t player) {
    hide(playerSlot(ANGLE_PROMPT_1, player));
}

void CJavelinHud::showFoul(const uint32_t player) {
    play(playerSlot(FOUL_1, player), -1, CDldLayer::END_STOP);
}

bool CJavelinHud::isFoulDone(const uint32_t player) {
    const uint32_t slot = playerSlot(FOUL_1, player);
    if (!isSlotEnded(slot)) {
        return false;
    }
    hide(slot);
    return true;
}

void CJavelinHud::setGaugeTarget(const uint32_t player, const float value) {
    m_gaugeTarget[player < 2 ? player : 0] = value;
}

float CJavelinHud::stepGauge(const float shown, const float target) {
    if (std::fabs(target - shown) <= GAUGE_REST) {
        return shown;
    }
    return target > shown ? shown + GAUGE_STEP : shown - GAUGE_STEP;
}

void CJavelinHud::setPanelGauge(const float value, const uint32_t player) {
    m_panel->setGauge(value, player);
}

void CJavelinHud::prepareResult(const int32_t attempt, const bool newRecord) {
    const int32_t table = m_battle ? TABLE_BATTLE : TABLE_SINGLE;
    m_newRecordShown = !m_battle && newRecord && attempt == 1;
    if (m_newRecordShown) {
        play(RECORD_MARK, RECORD_IN, CDldLayer::END_STOP);
    }
    m_panel->resetGauges();
    play(TABLE, table, CDldLayer::END_STOP);
    m_resultTime = 0.0f;
    m_resultPhase = ResultPhase::SHOW;
    m_director.playSe(m_battle ? javelin::SE_FADE_IN_RESULT_MULTI : javelin::SE_FADE_IN_RESULT);
    // The row frames run on once per table; the human's row is highlighted.
    const int32_t place = m_director.getPlace();
    for (uint32_t i = 0; i < nrRows(); ++i) {
        if (m_battle) {
            m_rowFrame[i] = m_director.isDraw() ? 1 : m_rowFrame[i] + (m_rowFrame[i] != 0 ? 1 : 0);
            continue;
        }
        if (m_rowFrame[i] == place) {
            m_highlightRow = static_cast<int32_t>(i);
        }
        if (m_rowFrame[i] != 0 || place != 0) {
            ++m_rowFrame[i];
        }
    }
}

bool CJavelinHud::runResult(const bool button, const float dt, const float holdMs) {
    m_resultTime += dt;
    switch (m_resultPhase) {
    case ResultPhase::SHOW:
        if (isSlotEnded(TABLE)) {
            play(TABLE, m_battle ? TABLE_ROWS_BATTLE : TABLE_ROWS_SINGLE, CDldLayer::END_STOP);
            for (uint32_t i = 0; i < nrRows(); ++i) {
                const bool highlight = static_cast<int32_t>(i) == m_highlightRow;
                play(ROW_FIRST + i, highlight ? ROW_HIGHLIGHT : ROW_PLAIN, CDldLayer::END_STOP);
            }
            if (m_newRecordShown) {
                play(RECORD_MARK, RECORD_HOLD, CDldLayer::END_LOOP);
            }
            m_resultPhase = ResultPhase::HOLD;
        }
        return true;
    case ResultPhase::HOLD:
        if (m_resultTime >= holdMs || button) {
            for (uint32_t i = 0; i < nrRows(); ++i) {
                hide(ROW_FIRST + i);
            }
            if (m_newRecordShown) {
                play(RECORD_MARK, RECORD_OUT, CDldLayer::END_HIDE);
            }
            m_director.playSe(javelin::SE_FADE_OUT_RESULT);
            play(TABLE, m_battle ? TABLE_OUT_BATTLE : TABLE_OUT_SINGLE, CDldLayer::END_STOP);
            m_resultPhase = ResultPhase::CLOSE;
        }
        return true;
    case ResultPhase::CLOSE:
        if (isSlotEnded(TABLE)) {
            hide(TABLE);
            m_resultPhase = ResultPhase::IDLE;
            return false;
        }
        return true;
    case ResultPhase::IDLE:
        return false;
    }
    return false;
}

void CJavelinHud::showEnd(const int32_t kind) {
    m_endKind = kind;
    const int32_t layer =
        m_battle ? END_BATTLE[kind >= 0 && kind < 3 ? kind : 0] : END_SINGLE[kind == 1 ? 1 : 0];
    play(END, layer, CDldLayer::END_STOP);
}

bool CJavelinHud::isEndDone() const {
    return isSlotEnded(END);
}

void CJavelinHud::startTicketMove() {
    m_panel->startTicketMove(true);
}

bool CJavelinHud::isTicketMoveDone() const {
    return m_panel->isTicketMoveDone();
}

void CJavelinHud::setPanelVisible(const bool visible) {
    m_panel->setVisible(visible);
}

void CJavelinHud::setExtraVisible(const bool visible) {
    m_panel->setExtraVisible(visible);
}

void CJavelinHud::showDivider() {
    play(DIVIDER, -1, CDldLayer::END_LOOP);
}

void CJavelinHud::update(const float dt) {
    for (uint32_t p = 0; p < 2; ++p) {
        if (m_gaugeMoving[p]) {
            m_gaugeShown[p] = stepGauge(m_gaugeShown[p], m_gaugeTarget[p]);
        }
    }
    if (m_bannerActive != 0) {
        if (m_bannerPhase == 0 && isSlotEnded(BANNER)) {
            play(BANNER, BANNER_LOOP, CDldLayer::END_LOOP);
            m_bannerPhase = 1;
        } else if (m_bannerPhase == 2 && isSlotEnded(BANNER)) {
            hide(BANNER);
            m_bannerActive = 0;
        }
    }
    if (m_rootIntro != 0 && isSlotEnded(ROOT)) {
        hide(ROOT);
        m_rootIntro = 0;
    }
    m_panel->update(dt);
    if (m_list != nullptr) {
        m_list->updateAll(dt);
    }
}

void CJavelinHud::draw() {
    if (m_list != nullptr) {
        m_list->drawAll();
    }
    m_panel->draw();
    if (m_rankBoard) {
        m_rankBoard->draw();
    }
}
