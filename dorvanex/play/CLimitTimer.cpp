/*
 * Counts a time limit down in milliseconds and draws its whole seconds as two rolling layers taken
 * from one layout. create builds a two-element list with a roll-out and a roll-in layer, and both
 * are drawn through digitCallback. setTime loads the count, and start arms the first roll and
 * makes the digits visible. Each update subtracts dt, notes each change of whole second, plays the
 * roll layers once per change and then advances the list. digitCallback reads m_previous and
 * m_current, so the drawn digits always follow the values update last stored.
 */
#include "dorvanex/play/CLimitTimer.h"

#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/scene/CResourceManager.h"
#include "dorvanex/scene/ManifestRows.h"

namespace {

// warn plays this at start when 10 s or less remain, and on each new whole second from 10 down to
// 1.
constexpr char16_t WARNING_SOUND[] = u"SPCommonLimitedTime.adpcm.sound";
// One slot for each of the two roll layers that create adds.
constexpr uint32_t NR_ELEMENTS = 2;
// The cells that show a digit; the sheet of the ten digits is the cell after them.
constexpr uint32_t NR_DIGIT_CELLS = 4;
constexpr uint32_t SHEET_CELL = 4;
// With five columns the ten digits fill two rows: digit 7 sits in column 2 of row 1.
constexpr uint32_t SHEET_COLUMNS = 5;

} // namespace

CLimitTimer::~CLimitTimer() {
    // The destructor gives the element list back, because the layers hold a callback pointer to
    // this timer.
    release();
}

bool CLimitTimer::create(CDldFile* layout) {
    // Releasing first lets create be called again without leaving an earlier list behind.
    release();
    if (layout == nullptr) {
        // A null argument falls back to the countdown layout of the resident bank, which can
        // itself be null; the next check covers that case.
        layout = CResourceManager::getInstance()->getLayout(
            static_cast<int32_t>(manifest_row::COUNTDOWN_LAYOUT), CResourceManager::BANK_RESIDENT);
    }
    if (layout == nullptr || !CDldElementList::create(NR_ELEMENTS, &m_pList)) {
        return false;
    }
    // Both elements come from the same layout at the same draw depth; only the layer index
    // differs.
    CDldElement* const out = m_pList->addLayer(layout, ROLL_OUT_LAYER, DRAW_DEPTH);
    CDldElement* const in = m_pList->addLayer(layout, ROLL_IN_LAYER, DRAW_DEPTH);
    m_pRollOut = out != nullptr ? out->getLayer() : nullptr;
    m_pRollIn = in != nullptr ? in->getLayer() : nullptr;
    // If either layer is missing, the half-built list is released, so the timer never runs with a
    // single digit layer.
    if (m_pRollOut == nullptr || m_pRollIn == nullptr) {
        release();
        return false;
    }
    // The timer is passed as the user pointer so that the static callback can read this timer's
    // seconds.
    m_pRollOut->setUserCallback(&digitCallback, this);
    m_pRollIn->setUserCallback(&digitCallback, this);
    return true;
}

void CLimitTimer::release() {
    // The layer pointers are cleared along with the list, so update, setOffset and the callback
    // skip the layers once the list is gone.
    m_pRollOut = nullptr;
    m_pRollIn = nullptr;
    dldRelease(m_pList);
}

void CLimitTimer::setTime(const int32_t seconds) {
    // Seconds become milliseconds: 30 gives 30000.
    m_remaining = static_cast<float>(seconds) * 1000.0f;
    // Previous and current both start at the set value, so the first roll shows the same number
    // leaving and arriving.
    m_previous = seconds;
    m_current = seconds;
    m_timeUp = false;
}

void CLimitTimer::start() {
    // ANIM_ROLL_BOTH makes the next update play both layers.
    m_animation = ANIM_ROLL_BOTH;
    if (m_remaining <= WARNING_FROM_MS) {
        warn();
    }
    m_visible = true;
    m_running = true;
}

void CLimitTimer::warn() {
    playSeInGroup(WARNING_SOUND, CSoundManager::GROUP_COMMON, 0);
}

void CLimitTimer::update(const float dt) {
    if (m_running && !m_timeUp) {
        m_remaining -= dt;
        // The digits hide once less than 1 ms is left; the time-up test below then ends the count
        // when it drops under 0.0001 ms.
        if (m_remaining < HIDE_BELOW_MS) {
            m_visible = false;
        }
        if (m_remaining < TIME_UP_BELOW_MS) {
            m_previous = 0;
            m_current = 0;
            m_remaining = 0.0f;
            m_timeUp = true;
        } else {
            // Whole seconds are rounded up. 9500 ms gives 9 + 1 = 10, and 9000 ms also gives 10,
            // but 8999 ms gives 9. The display therefore changes as the count crosses each
            // multiple of 1000.
            const int32_t seconds = static_cast<int32_t>(m_remaining / 1000.0f) + 1;
            if (seconds != m_current) {
                m_previous = m_current;
                m_current = seconds;
                // A new tens digit rolls both places.
                m_animation = seconds % 10 == 9 ? ANIM_ROLL_BOTH : ANIM_ROLL_IN;
                // Each new second from 10 down to 1 warns once; start covers a count that begins
                // inside that range.
                if (seconds < 11) {
                    warn();
                }
            }
        }
        // Each change plays the layers once, and ANIM_DONE then stops them replaying until the
        // next second. ANIM_ROLL_IN plays only the incoming layer.
        if (m_animation == ANIM_ROLL_IN || m_animation == ANIM_ROLL_BOTH) {
            if (m_animation == ANIM_ROLL_BOTH && m_pRollOut != nullptr) {
                m_pRollOut->play(CDldLayer::END_STOP);
            }
            if (m_pRollIn != nullptr) {
                m_pRollIn->play(CDldLayer::END_STOP);
            }
            m_animation = ANIM_DONE;
        }
    }
    // The list advances on every update, even when the timer is stopped or the time is up, so a
    // roll that has started can finish.
    if (m_pList != nullptr) {
        m_pList->updateAll(dt);
    }
}

void CLimitTimer::setOffset(const float x, const float y) {
    for (CDldLayer* const layer : {m_pRollOut, m_pRollIn}) {
        if (layer != nullptr) {
            layer->getTransform().setPosition(x, y);
        }
    }
}

void CLimitTimer::draw() {
    // m_shown is the caller's setVisible flag; m_visible is the timer's own flag, set by start and
    // cleared below 1 ms.
    if (m_shown && m_visible && m_pList != nullptr) {
        m_pList->drawAll();
    }
}

// Cells 0 and 1 show the previous seconds' tens and units, cells 2 and 3 the current ones':
// the digit's place in the sheet cell's grid, in steps of cell 0's size. Other cells draw
// as they are.
void CLimitTimer::digitCallback(const CDldCellInfo& info, void* const user) {
    const CLimitTimer* const self = static_cast<const CLimitTimer*>(user);
    // The cells are read from the roll-in layer's file; both layers were added from the same
    // layout.
    const CDldFile* const file = self->m_pRollIn != nullptr ? self->m_pRollIn->getFile() : nullptr;
    if (file == nullptr || info.info == nullptr || info.matrix == nullptr) {
        return;
    }
    // Cells from 4 up draw unchanged, and that includes the sheet cell itself.
    if (info.cell >= NR_DIGIT_CELLS) {
        dldDrawCellById(*file, info.cell, *info.info, *info.matrix, info.clip);
        return;
    }
    const CDldTables& tables = file->getTables();
    // When the file has no cell at index 4, digit cells draw nothing.
    if (tables.getCellCount() <= SHEET_CELL) {
        return;
    }
    const int32_t value = info.cell < 2 ? self->m_previous : self->m_current;
    // Even cells take the tens and odd cells the units. For 27, cell 0 gets 2 and cell 1 gets 7.
    // The +10 and second %10 keep a negative remainder inside 0..9: -3 gives (-3 + 10) % 10 = 7.
    const int32_t digit = ((info.cell % 2 == 0 ? value / 10 : value) % 10 + 10) % 10;
    const CDldCell step = tables.getCell(0);
    const CDldCell sheet = tables.getCell(SHEET_CELL);
    CDldCell cell;
    cell.texture = sheet.texture;
    // Digit 7 gives x = sheet.x + 2 × width and y = sheet.y + 1 × height, where cell 0 sets the
    // step size.
    cell.x = static_cast<uint16_t>(sheet.x + (digit % SHEET_COLUMNS) * step.width);
    cell.y = static_cast<uint16_t>(sheet.y + (digit / SHEET_COLUMNS) * step.height);
    cell.width = step.width;
    cell.height = step.height;
    dldDrawCell(*file, cell, *info.info, *info.matrix, info.clip);
}
