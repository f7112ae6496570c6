/*
 * Keeps the bout's HUD elements on one element list: build adds each element whose layout the bank
 * has, at its first layer, updating but not drawn, and play, stop and the queries then work on
 * that element's slot by index. A slot keeps its requested layer and shown flag even when it has
 * no element. The intro's anchor cell positions the panel, and the panel's callback replaces its
 * clock and bar cells with the director's clock digits and point bars. createList must come before
 * build.
 */
#include "dorvanex/events/arena/fencing/CFencingLayouts.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/dld/CDldTypes.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/events/arena/fencing/CFencingDirector2.h"
#include "dorvanex/events/arena/fencing/FencingConstants.h"

#include <algorithm>
#include <cmath>

using namespace fencing;

namespace {

struct ElementRow {
    uint32_t layout;
    int32_t layer;
    uint32_t priority;
};

// Built in this order: intro, clock panel, banner, prompt, signs.
constexpr uint32_t BUILD_ORDER[CFencingLayouts::NR_ELEMENTS] = {
    CFencingLayouts::INTRO, CFencingLayouts::PANEL, CFencingLayouts::BANNER,
    CFencingLayouts::PROMPT, CFencingLayouts::SIGNS};
// Indexed by element constant, not by build order: intro, prompt, signs, clock panel, banner. The
// intro, the panel and the banner take cells from the same panel layout, each at its own layer.
constexpr ElementRow ROWS[CFencingLayouts::NR_ELEMENTS] = {
    {LAYOUT_PANEL, LAYER_INTRO, 16},       {LAYOUT_GUIDE, LAYER_GUIDE_IN, 20},
    {LAYOUT_SIGNS, LAYER_SIGNS_START, 20}, {LAYOUT_PANEL, LAYER_CLOCK, 16},
    {LAYOUT_PANEL, LAYER_BANNER, 18},
};

// Both callbacks dereference the matrix and the draw info, so a cell lacking either is skipped.
bool drawable(const CDldCellInfo& info) {
    return info.matrix != nullptr && info.info != nullptr;
}

// The states in which the clock panel shows only its own cells.
bool panelQuiet(const CFencingDirector2::State s) {
    using S = CFencingDirector2::State;
    return s == S::WIN_LOSE || s == S::WIN_LOSE_WAITING || s == S::END;
}

// The matrix moved by dx pixels along its x axis.
ZqMatrix shiftedX(const ZqMatrix& m, const float dx) {
    // Adds dx times the matrix's x-axis row to the translation, so dx is in the cell's own pixels:
    // at an x scale of 2, dx 10 moves the draw 20 units.
    ZqMatrix out = m;
    out._41 += dx * m._11;
    out._42 += dx * m._12;
    return out;
}

} // namespace

CFencingLayouts::CFencingLayouts(CFencingDirector2* const owner) : m_pOwner(owner) {}

CFencingLayouts::~CFencingLayouts() {
    release();
}

// Short-circuits when a list exists, so a second call makes no second list.
bool CFencingLayouts::createList() {
    return m_pList != nullptr || CDldElementList::create(NR_ELEMENTS, &m_pList);
}

void CFencingLayouts::build() {
    if (m_pList == nullptr) {
        return;
    }
    for (const uint32_t e : BUILD_ORDER) {
        const ElementRow& row = ROWS[e];
        CDldFile* const file = findHudLayout(row.layout);
        Slot& slot = m_slots[e];
        // Built slots are kept, so calling build again fills only the slots whose layout was
        // missing or whose add failed.
        if (file == nullptr || slot.element != nullptr) {
            continue;
        }
        slot.element = m_pList->addLayer(file, static_cast<uint32_t>(row.layer), row.priority);
        if (slot.element == nullptr) {
            continue;
        }
        slot.file = file;
        slot.layer = row.layer;
        slot.element->enableUpdate();
        slot.element->disableDraw();
        // The static callbacks get this object as user data so they can reach the slots.
        if (e == INTRO) {
            slot.element->getLayer()->setUserCallback(introCallback, this);
        } else if (e == PANEL) {
            slot.element->getLayer()->setUserCallback(panelCallback, this);
        }
    }
}

void CFencingLayouts::release() {
    // Slots are cleared first so that none keeps an element pointer; the elements go only through
    // the list's release.
    for (Slot& slot : m_slots) {
        slot = Slot();
    }
    if (m_pList != nullptr) {
        dldRelease(m_pList);
    }
}

void CFencingLayouts::update(const float dt) {
    if (m_pList != nullptr) {
        m_pList->updateAll(dt);
    }
}

void CFencingLayouts::draw() {
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
}

void CFencingLayouts::play(const uint32_t e, const int32_t layer, const uint32_t mode) {
    if (e >= NR_ELEMENTS || layer < 0) {
        return;
    }
    Slot& slot = m_slots[e];
    // Recorded before the element check, so isShown and getShownLayer report the request even for
    // an empty slot, while isEnded still answers true for it.
    slot.layer = layer;
    slot.shown = true;
    if (slot.element == nullptr) {
        return;
    }
    CDldLayer* const l = slot.element->getLayer();
    l->setIndex(static_cast<uint32_t>(layer));
    l->play(mode);
    slot.element->enableDraw();
}

void CFencingLayouts::stop(const uint32_t e) {
    if (e >= NR_ELEMENTS) {
        return;
    }
    m_slots[e].shown = false;
    if (m_slots[e].element != nullptr) {
        m_slots[e].element->disableDraw();
    }
}

bool CFencingLayouts::isEnded(const uint32_t e) const {
    if (e >= NR_ELEMENTS || m_slots[e].element == nullptr || !m_slots[e].shown) {
        return true;
    }
    return m_slots[e].element->getLayer()->isEnd();
}

int32_t CFencingLayouts::getShownLayer(const uint32_t e) const {
    return e < NR_ELEMENTS && m_slots[e].shown ? m_slots[e].layer : -1;
}

bool CFencingLayouts::isShown(const uint32_t e) const {
    return e < NR_ELEMENTS && m_slots[e].shown;
}

// The intro panel's anchor places the clock panel; its other cells draw as they are.
void CFencingLayouts::introCallback(const CDldCellInfo& info, void* const user) {
    auto* const self = static_cast<CFencingLayouts*>(user);
    if (!drawable(info)) {
        return;
    }
    // The anchor cell is not drawn; its screen place becomes the panel's position.
    if (info.cell == CELL_ANCHOR) {
        const HudPlace at = getHudPlace(*info.matrix);
        if (CDldElement* const panel = self->m_slots[PANEL].element; panel != nullptr) {
            panel->getLayer()->getTransform().setPosition(at.x, at.y);
        }
        return;
    }
    const Slot& slot = self->m_slots[INTRO];
    if (slot.file != nullptr) {
        dldDrawCellById(*slot.file, info.cell, *info.info, *info.matrix, info.clip);
    }
}

void CFencingLayouts::panelCallback(const CDldCellInfo& info, void* const user) {
    const auto* const self = static_cast<const CFencingLayouts*>(user);
    if (drawable(info) && self->m_slots[PANEL].file != nullptr) {
        self->drawPanelCell(info);
    }
}

void CFencingLayouts::drawPanelCell(const CDldCellInfo& info) const {
    const CDldFile& file = *m_slots[PANEL].file;
    if (!panelQuiet(m_pOwner->getState())) {
        // Whole seconds, truncated and held to two digits: 12345 ms gives tens 1 and units 2,
        // 150000 ms gives 99, and a negative clock gives 0.
        const int32_t seconds =
            std::clamp(static_cast<int32_t>(m_pOwner->getBoutClock() / 1000.0f), 0, 99);
        switch (info.cell) {
        case CELL_CLOCK_TENS:
            drawDigit(info, seconds / 10);
            return;
        case CELL_CLOCK_UNITS:
            drawDigit(info, seconds % 10);
            return;
        case CELL_BAR_P1:
            drawBar(info, 0);
            return;
        case CELL_BAR_P2:
            drawBar(info, 1);
            return;
        default:
            break;
        }
    }
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

// A digit from the strip at the target cell's place. The strip holds the ten digits side by
// side in its top row; the clock cells of the shared panel are other parts' cells, so the
// digit takes its size from the strip (a tenth of its width, its top row) rather than from
// the cell.
void CFencingLayouts::drawDigit(const CDldCellInfo& info, const int32_t digit) const {
    const CDldFile& file = *m_slots[PANEL].file;
    CDldCell strip;
    if (!readHudCell(&file, CELL_DIGITS, strip)) {
        return;
    }
    // Integer division drops the remainder: a strip 205 wide gives digits 20 wide, with digit 3
    // starting 60 in. Halving the height keeps the top row.
    const auto step = static_cast<uint16_t>(strip.width / 10);
    strip.x = static_cast<uint16_t>(strip.x + step * digit);
    strip.width = step;
    strip.height = static_cast<uint16_t>(strip.height / 2);
    dldDrawCell(file, strip, *info.info, *info.matrix, info.clip);
}

// Player 1's bar is drawn from w x p1 / 5 to its right end; player 2's from its left end to
// w x (5 - p2) / 5.
void CFencingLayouts::drawBar(const CDldCellInfo& info, const uint32_t player) const {
    const CDldFile& file = *m_slots[PANEL].file;
    CDldCell bar;
    if (!readHudCell(&file, info.cell, bar)) {
        return;
    }
    // A bar 100 wide at 2 of 5 points gets a cut of 40; at full points the cut is the whole width
    // and nothing is drawn.
    const int32_t points = std::clamp(m_pOwner->getPoints(player), 0, WIN_POINTS);
    const auto cut = static_cast<uint16_t>(bar.width * points / WIN_POINTS);
    if (cut >= bar.width) {
        return;
    }
    // Player 0 loses its left part: the source starts cut pixels later and the matrix moves right
    // by the same cut, so the rest keeps its place on screen. Player 1's bar only narrows.
    if (player == 0) {
        bar.x = static_cast<uint16_t>(bar.x + cut);
        bar.width = static_cast<uint16_t>(bar.width - cut);
        dldDrawCell(file, bar, *info.info, shiftedX(*info.matrix, static_cast<float>(cut)),
                    info.clip);
        return;
    }
    bar.width = static_cast<uint16_t>(bar.width - cut);
    dldDrawCell(file, bar, *info.info, *info.matrix, info.clip);
}
