#include "dorvanex/events/track/longjump/CLJHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTables.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/longjump/CLJPlayer.h"
#include "dorvanex/events/track/longjump/LongJumpConstants.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t LAYOUT_GAUGE = manifest_row::HUD_LAYOUT;
constexpr uint32_t LAYOUT_READY = manifest_row::BANNER_LAYOUT;
constexpr uint32_t LAYOUT_BUTTONS = manifest_row::PROMPT_LAYOUT;
constexpr uint32_t LAYOUT_RESULT = manifest_row::RESULT_LAYOUT;

// {layout, first layer, priority} of each slot.
struct SlotRow {
    uint32_t layout, firstLayer, priority;
};
constexpr SlotRow SLOTS[CLJHud::NR_SLOTS] = {
    {LAYOUT_GAUGE, 0, 19},   {LAYOUT_READY, 30, 19},  {LAYOUT_READY, 30, 19},
    {LAYOUT_GAUGE, 0, 18},   {LAYOUT_GAUGE, 0, 18},   {LAYOUT_GAUGE, 0, 18},
    {LAYOUT_BUTTONS, 8, 18}, {LAYOUT_BUTTONS, 2, 18}, {LAYOUT_RESULT, 16, 19},
    {LAYOUT_RESULT, 28, 20}, {LAYOUT_RESULT, 28, 20}};

// The layer's end mode for a play mode.
constexpr uint32_t END_MODES[] = {CDldLayer::END_LOOP, CDldLayer::END_HIDE, CDldLayer::END_STOP};
constexpr uint32_t LINEAR_FILTER = 1;

bool usable(const CDldCellInfo& info) {
    return info.matrix != nullptr && info.info != nullptr;
}

void drawDefault(const CDldFile& file, const CDldCellInfo& info) {
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

// Frame `frame` of the five-frame place strip.
void drawStrip(const CDldFile& file, const CDldCellInfo& info, const uint32_t frame) {
    drawHudStripFrame(file, info, longjump::cell::STRIP, longjump::cell::STRIP_FRAMES, frame);
}

// The strip's frame for a place: the winner's own style first, then 2nd to 4th.
uint32_t placeFrame(const uint32_t place) {
    return place == 0 ? 0 : place + 1;
}

// The figure at the cell, at the cell's size times `scale`.
void placeScore(CResultScore* const score, const CDldCellInfo& info, const float scale) {
    if (score == nullptr) {
        return;
    }
    const HudPlace place = getHudPlace(*info.matrix);
    score->setPosition(place.x, place.y);
    score->setScale(place.scaleX * scale, place.scaleX * scale);
    score->setAlpha(info.info->alpha);
}

} // namespace

CLJHud::~CLJHud() {
    release();
}

void CLJHud::requestLayouts() {
    static const CResourceManager::Pair LIST[] = {
        {static_cast<int32_t>(LAYOUT_READY), KIND_LAYOUT},
        {static_cast<int32_t>(LAYOUT_BUTTONS), KIND_LAYOUT},
        {0, 0}};
    CResourceManager::getInstance()->requestList(LIST, CResourceManager::BANK_CHAPTER);
}

bool CLJHud::start() {
    if (m_pList == nullptr && !CDldElementList::create(NR_SLOTS, &m_pList)) {
        return false;
    }
    for (uint32_t i = 0; i < NR_SLOTS; ++i) {
        Slot& s = m_slots[i];
        CDldFile* const file = findHudLayout(SLOTS[i].layout);
        if (file == nullptr || s.element != nullptr) {
            continue;
        }
        s.layerCount = file->getTables().getLayerCount();
        const uint32_t first = SLOTS[i].firstLayer < s.layerCount ? SLOTS[i].firstLayer : 0;
        s.element = m_pList->addLayer(file, first, SLOTS[i].priority);
        s.layer = s.element != nullptr ? s.element->getLayer() : nullptr;
        if (s.element != nullptr) {
            s.element->disableDraw();
        }
    }
    m_lastSlot = -1;
    m_lastLayer = -1;
    m_playerRowKnown = false;
    using namespace longjump;
    m_bars[0] = {this, 0};
    m_bars[1] = {this, 1};
    setCallback(SLOT_GAUGE, &gaugeCallback, this);
    setCallback(SLOT_ATTEMPT, &attemptCallback, this);
    setCallback(SLOT_SPEED_BAR_1, &speedBarCallback, &m_bars[0]);
    setCallback(SLOT_SPEED_BAR_2, &speedBarCallback, &m_bars[1]);
    setCallback(SLOT_RESULT, &resultBoardCallback, this);
    setCallback(SLOT_BADGE, &badgeCallback, this);
    for (const uint32_t bar : {SLOT_SPEED_BAR_1, SLOT_SPEED_BAR_2}) {
        if (m_slots[bar].layer != nullptr) {
            m_slots[bar].layer->getRenderInfo().setFilter(LINEAR_FILTER);
        }
    }
    return true;
}

void CLJHud::setCallback(const uint32_t slot, const Callback callback, void* const user) {
    if (slot < NR_SLOTS && m_slots[slot].layer != nullptr) {
        m_slots[slot].layer->setUserCallback(callback, user);
    }
}

void CLJHud::play(const uint32_t slot, const uint32_t layer, const Mode mode, const float speed) {
    if (slot >= NR_SLOTS ||
        (static_cast<int32_t>(slot) == m_lastSlot && static_cast<int32_t>(layer) == m_lastLayer)) {
        return;
    }
    m_lastSlot = static_cast<int32_t>(slot);
    m_lastLayer = static_cast<int32_t>(layer);
    Slot& s = m_slots[slot];
    s.missing = s.layer == nullptr || layer >= s.layerCount;
    if (s.missing) {
        hide(slot);
        return;
    }
    s.layer->setIndex(layer);
    s.layer->setSpeed(speed);
    s.layer->play(END_MODES[static_cast<uint32_t>(mode)]);
    s.element->enableDraw();
}

bool CLJHud::isEnd(const uint32_t slot) const {
    if (slot >= NR_SLOTS) {
        return true;
    }
    const Slot& s = m_slots[slot];
    return s.missing || s.layer->isEnd() || s.layer->getState() == CDldLayer::STATE_IDLE;
}

bool CLJHud::isShown(const uint32_t slot) const {
    return slot < NR_SLOTS && m_slots[slot].element != nullptr && !m_slots[slot].missing &&
           m_slots[slot].element->isDrawEnabled();
}

uint32_t CLJHud::getLayerIndex(const uint32_t slot) const {
    return slot < NR_SLOTS && m_slots[slot].layer != nullptr ? m_slots[slot].layer->getIndex() : 0;
}

void CLJHud::hide(const uint32_t slot) {
    if (slot >= NR_SLOTS || m_slots[slot].element == nullptr) {
        return;
    }
    Slot& s = m_slots[slot];
    s.element->disableDraw();
    // Back to idle: an idle layer neither plays nor draws.
    s.layer->setIndex(s.layer->getIndex());
    if (static_cast<int32_t>(slot) == m_lastSlot) {
        m_lastSlot = -1;
        m_lastLayer = -1;
    }
}

void CLJHud::setPosition(const uint32_t slot, const float x, const float y) {
    if (slot < NR_SLOTS && m_slots[slot].layer != nullptr) {
        m_slots[slot].layer->getTransform().setPosition(x, y);
    }
}

void CLJHud::update(const float dt) {
    if (m_pList != nullptr) {
        m_pList->updateAll(dt);
    }
}

void CLJHud::draw() {
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
}

bool CLJHud::getPlayerRow(float& x, float& y) const {
    x = m_playerRowX;
    y = m_playerRowY;
    return m_playerRowKnown;
}

uint32_t CLJHud::playerPlace() const {
    const CLJDirector::Standings& s = m_director.getStandings();
    for (uint32_t i = 0; i < s.size(); ++i) {
        if (s[i].competitor == 0) {
            return i;
        }
    }
    return CLJDirector::NR_COMPETITORS;
}

// The intro's anchors 29 and 30 put the speed bars of players 1 and 2 where they are drawn.
void CLJHud::gaugeCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CLJHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_GAUGE);
    if (!usable(info) || file == nullptr) {
        return;
    }
    if (info.cell == longjump::cell::BAR_ANCHOR_1 || info.cell == longjump::cell::BAR_ANCHOR_2) {
        const HudPlace place = getHudPlace(*info.matrix);
        const uint32_t bar = info.cell == longjump::cell::BAR_ANCHOR_1 ? longjump::SLOT_SPEED_BAR_1
                                                                       : longjump::SLOT_SPEED_BAR_2;
        self->setPosition(bar, place.x, place.y);
        return;
    }
    drawDefault(*file, info);
}

// The attempt mark shows only in single mode while an attempt runs.
void CLJHud::attemptCallback(const CDldCellInfo& info, void* const user) {
    const auto* const self = static_cast<const CLJHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_GAUGE);
    if (!usable(info) || file == nullptr) {
        return;
    }
    if (info.cell == longjump::cell::ATTEMPT_MARK &&
        (self->m_director.isBattle() || !self->m_director.isAttemptRunning())) {
        return;
    }
    drawDefault(*file, info);
}

// The speed bar: its cells fill from the bottom to the jumper's smoothed speed ratio, and the
// line cell marks the fill level.
void CLJHud::speedBarCallback(const CDldCellInfo& info, void* const user) {
    using namespace longjump::cell;
    const auto* const bar = static_cast<const BarContext*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_GAUGE);
    if (!usable(info) || file == nullptr || bar == nullptr) {
        return;
    }
    const CLJPlayer* const j = bar->hud->m_director.getJumper(bar->player);
    if (info.cell < BAR_FIRST || info.cell > BAR_LINE || j == nullptr) {
        drawDefault(*file, info);
        return;
    }
    CDldCell cell;
    if (!readHudCell(file, info.cell, cell)) {
        return;
    }
    const float ratio = std::clamp(j->getSmoothedRatio(), 0.0f, 1.0f);
    const auto shown = static_cast<uint16_t>(std::trunc(ratio * cell.height));
    const uint16_t height =
        info.cell == BAR_LINE ? std::min<uint16_t>(BAR_LINE_HEIGHT, cell.height) : shown;
    if (height == 0) {
        return;
    }
    // Both draw the cell's bottom rows, moved down to the fill level.
    const float drop = static_cast<float>(cell.height - shown);
    cell.y = static_cast<uint16_t>(cell.y + (cell.height - height));
    cell.height = height;
    ZqMatrix m = *info.matrix;
    m._41 += drop * m._21;
    m._42 += drop * m._22;
    dldDrawCell(*file, cell, *info.info, m, info.clip);
}

// The result board, row by row in standings order: the player's row highlighted (single), the
// portraits, the best and the two attempts placed for the scores, the entrant icons, the places
// (the player's also placing the badge), the column heads and the best column's label. Rows past
// the mode's count draw nothing.
void CLJHud::resultBoardCallback(const CDldCellInfo& info, void* const user) {
    using namespace longjump::cell;
    auto* const self = static_cast<CLJHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_RESULT);
    if (!usable(info) || file == nullptr) {
        return;
    }
    const uint32_t id = info.cell;
    if (id < ROW || id >= ROWS_END) {
        drawDefault(*file, info);
        return;
    }
    const CLJDirector& d = self->m_director;
    const bool battle = d.isBattle();
    uint32_t k = 0;
    if (id >= ATTEMPTS && id < ENTRANT) {
        k = (id - ATTEMPTS) / 2;
    } else if (id >= HEADS && id < BEST_LABEL) {
        k = (id - HEADS) / 2;
    } else {
        k = (id - ROW) % 4;
    }
    const uint32_t rows = battle ? 2 : CLJDirector::NR_COMPETITORS;
    if (k >= rows) {
        return;
    }
    const CLJDirector::Standing& s = d.getStandings()[k];
    if (id < PORTRAIT) {
        drawHudCellShifted(*file, info, id, 0, !battle && s.competitor == 0 ? 1 : 0);
    } else if (id < BEST) {
        if (s.id >= 0 && s.id < 10) {
            const auto c = static_cast<uint32_t>(s.id);
            drawHudCellShifted(*file, info, id, static_cast<int32_t>(c % PORTRAIT_COLUMNS),
                               static_cast<int32_t>(c / PORTRAIT_COLUMNS));
        }
    } else if (id < ATTEMPTS) {
        placeScore(d.getResultScore(0, k), info, 1.0f);
    } else if (id < ENTRANT) {
        placeScore(d.getResultScore(1 + (id - ATTEMPTS) % 2, k), info, ATTEMPT_SCALE);
    } else if (id < PLACE) {
        const uint32_t icon = s.competitor == 0 ? 0 : (battle && s.competitor == 1 ? 1 : 2);
        drawHudCellPart(*file, info, ENTRANTS, 0, icon);
    } else if (id < HEADS) {
        if (!battle && s.competitor == 0) {
            const HudPlace place = getHudPlace(*info.matrix);
            self->m_playerRowX = place.x;
            self->m_playerRowY = place.y;
            self->m_playerRowKnown = true;
            self->setPosition(longjump::SLOT_BADGE, place.x, place.y);
        }
        // A battle's tie puts both players first. The badge, once shown, is the player's place.
        const uint32_t place = battle && d.isTie() ? 0 : k;
        if (battle || s.competitor != 0 || !self->isShown(longjump::SLOT_BADGE)) {
            drawStrip(*file, info, placeFrame(place));
        }
    } else if (id < BEST_LABEL) {
        drawDefault(*file, info);
    } else {
        drawHudCellPart(*file, info, LABELS_SOURCE, 0, BEST_LABEL_ROW);
    }
}

// The standing badge: the player's place from the strip (the badge's element is the strip).
void CLJHud::badgeCallback(const CDldCellInfo& info, void* const user) {
    using namespace longjump::cell;
    const auto* const self = static_cast<const CLJHud*>(user);
    const CDldFile* const file = findHudLayout(LAYOUT_RESULT);
    if (!usable(info) || file == nullptr) {
        return;
    }
    if (info.cell != PLACE && info.cell != STRIP) {
        drawDefault(*file, info);
        return;
    }
    drawStrip(*file, info, placeFrame(self->playerPlace()));
}

void CLJHud::release() {
    m_slots = {};
    if (m_pList != nullptr) {
        dldRelease(m_pList);
    }
}
