/*
 * Builds and drives an event's on-screen panel from a layout file. The panel is made of an intro
 * layer, per-player panels, the power gauge with its follower and marker, ticket rows with a
 * moving ticket icon, and, outside battle mode, the best record. load makes the element list;
 * create takes the layout and adds the layers with their callbacks; update and draw then run each
 * frame; release drops everything. The callbacks sit between the layout and the screen: anchor
 * cells of the intro are not drawn but place the other layers. Other callbacks draw a plate picked
 * from a sheet, crop the gauge bar to the value, hide ticket slots by the tickets left, and place
 * the best record. Player holds each player's layers and values, and PlayerContext lets a callback
 * find its hud and player.
 */
#include "dorvanex/event/CEventHud.h"

#include "dorvanex/dld/CDldDraw.h"
#include "dorvanex/dld/CDldElementList.h"
#include "dorvanex/dld/CDldFile.h"
#include "dorvanex/dld/CDldFrame.h"
#include "dorvanex/dld/CDldLayer.h"
#include "dorvanex/event/HudLayouts.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/scene/ManifestRows.h"

#include <cmath>

namespace {

// The events whose panel shows the power gauge.
constexpr EventId GAUGE_EVENTS[] = {EventId::SPRINT_100M, EventId::HURDLES_110M, EventId::LONG_JUMP,
                                    EventId::JAVELIN, EventId::POLE_VAULT};
// Intro layers by event, single and battle mode.
constexpr uint32_t INTRO_SINGLE[hud::NR_EVENTS] = {61, 61, 63, 62, 10, 65, 66, 64, 56, 12};
// Both intro tables are indexed by event number; create uses 0 for any number outside the table.
constexpr uint32_t INTRO_BATTLE[hud::NR_EVENTS] = {80, 81, 83, 82, 10, 85, 86, 84, 56, 12};
constexpr uint32_t PANEL_GAUGE = 71;
constexpr uint32_t PANEL_BOXING = 5;
constexpr uint32_t PANEL_OTHER = 11;
constexpr uint32_t LAYER_GAUGE = 67;
constexpr uint32_t LAYER_FOLLOWER = 72;
constexpr uint32_t LAYER_MARKER = 69;
constexpr uint32_t LAYER_TICKET_ROW = 73;
constexpr uint32_t LAYER_TICKET_ICON = 77;
constexpr uint32_t LAYER_BEST = 88;

// Draw depths.
constexpr uint32_t DEPTH_INTRO = 16;
constexpr uint32_t DEPTH_PANEL = 16;
constexpr uint32_t DEPTH_GAUGE = 14;
constexpr uint32_t DEPTH_FOLLOWER = 15;
constexpr uint32_t DEPTH_MARKER = 17;
constexpr uint32_t DEPTH_ROW = 16;
constexpr uint32_t DEPTH_ICON[2] = {22, 18};
constexpr uint32_t DEPTH_MOVING = 17;
constexpr uint32_t DEPTH_BEST = 16;

// Cells.
constexpr uint32_t CELL_GAUGE_ANCHOR = 121;
constexpr uint32_t CELL_FIRST_SLOT = 122;
constexpr uint32_t CELL_MOVING_TICKET = 202;
constexpr uint32_t CELL_GAUGE_BAR = 225;
constexpr uint32_t CELL_PLATE = 106;
constexpr uint32_t CELL_PLATES = 127;
constexpr uint32_t CELL_BEST_ANCHOR = 114;
constexpr int32_t PLATE_COLUMNS = 5;

// Anchor ids of the intro layers.
constexpr uint32_t ANCHOR_PANEL[2][2] = {{2, 9}, {3, 10}}; // by player: single, battle
// Three ids in a row per player, for panel, gauge and marker: 80 to 82 for player 0 and 83 to 85
// for player 1.
constexpr uint32_t ANCHOR_GAUGE_FIRST = 80;                // panel, gauge, marker per player
// Ids 86 and 87 are rows for players 0 and 1; 88 is the single row of a duel event outside battle
// mode. The targets at 89 to 91 follow the same pattern.
constexpr uint32_t ANCHOR_ROW_FIRST = 86;
constexpr uint32_t ANCHOR_ROW_SINGLE_DUEL = 88;
constexpr uint32_t ANCHOR_TARGET_FIRST = 89;
constexpr uint32_t ANCHOR_TARGET_SINGLE_DUEL = 91;
constexpr uint32_t ANCHOR_ICON_FIRST = 92;
constexpr uint32_t ANCHOR_BEST = 100;

// The best record: texture 163's second row, 6 digits, drawn above the panels.
constexpr uint32_t BEST_DIGITS = 6;
constexpr uint32_t BEST_PRIORITY = 17;

constexpr int32_t GAUGE_LAST_FRAME = 99;

// Maps the value into 0 to 1; for example, 1.5 gives 1 and -0.2 gives 0.
float clampGauge(const float value) {
    if (!(value > 0.0f)) {
        return 0.0f; // also NaN
    }
    return value < 1.0f ? value : 1.0f;
}

void drawDefault(const CDldFile& file, const CDldCellInfo& info) {
    dldDrawCellById(file, info.cell, *info.info, *info.matrix, info.clip);
}

} // namespace

// Battle mode and the ticket count are read once here and are not refreshed later; each context
// binds this hud and a player index for the callbacks.
CEventHud::CEventHud(const uint32_t event) : m_event(event) {
    const CGameWork& work = CGameWork::getInstance();
    m_battle = work.isBattleMode();
    m_ticketsAtStart = work.getTicketsLeft();
    for (uint32_t p = 0; p < NR_PLAYERS; ++p) {
        m_players[p].context = {this, p};
    }
}

CEventHud::~CEventHud() {
    release();
}

bool CEventHud::isGaugeEvent(const uint32_t event) {
    for (const EventId gaugeEvent : GAUGE_EVENTS) {
        if (event == eventNumber(gaugeEvent)) {
            return true;
        }
    }
    return false;
}

bool CEventHud::isDuelEvent(const uint32_t event) {
    return CGameWork::isDuelEvent(event);
}

// Duel events always split the intro; in battle mode, javelin, pole vault and weightlifting also
// do.
bool CEventHud::isSplitIntro(const uint32_t event, const bool battle) {
    if (isDuelEvent(event)) {
        return true;
    }
    return battle &&
           (event == eventNumber(EventId::JAVELIN) || event == eventNumber(EventId::POLE_VAULT) ||
            event == eventNumber(EventId::WEIGHTLIFTING));
}

uint32_t CEventHud::playerCount() const {
    return m_battle ? 2 : 1;
}

bool CEventHud::countsFromOtherEnd() const {
    const uint32_t e = m_event;
    return m_battle && (e == 0 || e == 2 || e == 4 || e == 5 || e == 8 || e == 9);
}

bool CEventHud::load() {
    // The best record is only made outside battle mode; repeated calls keep the existing record
    // and list.
    if (!m_battle && !m_pBest) {
        m_pBest = std::make_unique<CScoreBase>();
    }
    if (m_pList == nullptr && !CDldElementList::create(NR_ELEMENTS, &m_pList)) {
        return false;
    }
    return true;
}

CDldLayer* CEventHud::addLayer(const uint32_t layer, const uint32_t depth,
                               void (*const callback)(const CDldCellInfo&, void*),
                               void* const data) {
    // Returns null when there is no file or the layer index lies past the table, so every later
    // use of a held layer must check for null.
    if (m_pFile == nullptr || layer >= m_pFile->getTables().getLayerCount()) {
        return nullptr;
    }
    CDldElement* const e = m_pList->addLayer(m_pFile, layer, depth);
    CDldLayer* const l = e != nullptr ? e->getLayer() : nullptr;
    if (l != nullptr && callback != nullptr) {
        l->setUserCallback(callback, data);
    }
    return l;
}

bool CEventHud::create(CDldFile* layout) {
    if (m_pList == nullptr && !load()) {
        return false;
    }
    if (layout == nullptr) {
        layout = findHudLayout(manifest_row::HUD_LAYOUT);
    }
    // Returning false while setting the intro as done means update never waits on an intro that
    // does not exist.
    if (layout == nullptr) {
        // Nothing to show: the panel draws nothing and waits for nothing.
        m_introDone = true;
        return false;
    }
    // The new file gets its reference before the old one is released, so passing the file already
    // held does not free it.
    layout->addRef();
    dldRelease(m_pFile);
    m_pFile = layout;

    const uint32_t e = m_event < hud::NR_EVENTS ? m_event : 0;
    m_pIntro =
        addLayer(m_battle ? INTRO_BATTLE[e] : INTRO_SINGLE[e], DEPTH_INTRO, &introCallback, this);
    const bool gauge = isGaugeEvent();
    const uint32_t panel =
        gauge ? PANEL_GAUGE : (e == eventNumber(EventId::BOXING) ? PANEL_BOXING : PANEL_OTHER);
    // Battle mode and duel events get two panels, but the loop below adds gauge and ticket layers
    // only for playerCount players, so a single-player duel has a second panel with no other
    // layers.
    const uint32_t panels = m_battle || isDuelEvent() ? 2 : 1;
    for (uint32_t p = 0; p < panels; ++p) {
        m_players[p].panel = addLayer(panel, DEPTH_PANEL, &panelCallback, &m_players[p].context);
    }
    for (uint32_t p = 0; p < playerCount(); ++p) {
        Player& pl = m_players[p];
        if (gauge) {
            pl.gauge = addLayer(LAYER_GAUGE, DEPTH_GAUGE, &gaugeCallback, &pl.context);
            pl.follower = addLayer(LAYER_FOLLOWER, DEPTH_FOLLOWER, nullptr, nullptr);
            pl.marker = addLayer(LAYER_MARKER, DEPTH_MARKER, nullptr, nullptr);
        }
        pl.ticketRow = addLayer(LAYER_TICKET_ROW, DEPTH_ROW, &ticketRowCallback, &pl.context);
        pl.ticketIcon = addLayer(LAYER_TICKET_ICON, DEPTH_ICON[p], nullptr, nullptr);
        // In a battle each player's layers belong to that player's half of the screen.
        if (m_battle) {
            for (CDldLayer* const l :
                 {pl.panel, pl.gauge, pl.follower, pl.marker, pl.ticketRow, pl.ticketIcon}) {
                if (l != nullptr) {
                    l->setOwner(static_cast<int32_t>(p));
                }
            }
        }
        CDldElement* const moving = m_pList->addCell(m_pFile, CELL_MOVING_TICKET, DEPTH_MOVING);
        pl.movingTicket = moving != nullptr ? moving->getFrame() : nullptr;
        CDldCell slot;
        CDldCell ticket;
        if (pl.movingTicket != nullptr && readHudCell(m_pFile, CELL_FIRST_SLOT, slot) &&
            readHudCell(m_pFile, CELL_MOVING_TICKET, ticket) && ticket.width > 0 &&
            ticket.height > 0) {
            // Scales the moving ticket to the slot's size; for example, a 32x32 slot and a 64x64
            // ticket give a scale of 0.5 on both axes.
            pl.movingTicket->getTransform().setScale(
                static_cast<float>(slot.width) / static_cast<float>(ticket.width),
                static_cast<float>(slot.height) / static_cast<float>(ticket.height));
        }
    }
    if (!m_battle) {
        m_pBestPanel = addLayer(LAYER_BEST, DEPTH_BEST, &bestCallback, this);
        if (m_pBest) {
            m_pBest->create(findHudTexture(hud::DIGIT_TEXTURE_ROW), BEST_DIGITS, nullptr, true);
            m_pBest->setValue(CGameWork::getInstance().getEventBestValue(m_event), false);
            m_pBest->setPriority(BEST_PRIORITY);
        }
    }
    if (m_pIntro != nullptr) {
        m_pIntro->setSplitOnly(isSplitIntro(m_event, m_battle));
        // END_STOP lets isEnd report the finish that update waits for.
        m_pIntro->play(CDldLayer::END_STOP);
    } else {
        m_introDone = true;
    }
    return true;
}

void CEventHud::release() {
    m_pBest.reset();
    // Layer pointers point into the element list, so they are cleared before the list is released;
    // the file is released last.
    m_pIntro = nullptr;
    m_pBestPanel = nullptr;
    for (Player& p : m_players) {
        p.panel = p.gauge = p.follower = p.marker = p.ticketRow = p.ticketIcon = nullptr;
        p.movingTicket = nullptr;
    }
    dldRelease(m_pList);
    dldRelease(m_pFile);
}

void CEventHud::showLayer(CDldLayer* const layer, const bool shown, const uint32_t endMode) {
    if (layer == nullptr) {
        return;
    }
    if (shown) {
        layer->play(endMode);
    } else {
        // Back to idle: an idle layer neither plays nor draws.
        layer->setIndex(layer->getIndex());
    }
}

void CEventHud::placeFromIntro() {
    if (m_pIntro == nullptr || m_pIntro->getFile() == nullptr) {
        return;
    }
    // The intro is evaluated at its current time with anchorOnly, so no cell is drawn; only anchor
    // cells move the panels.
    CDldClipStack clip;
    m_pIntro->getFile()->getTables().evaluate(m_pIntro->getIndex(), m_pIntro->getTimer().getTime(),
                                              m_pIntro->getTransform().getMatrix(),
                                              m_pIntro->getRenderInfo(), clip, &anchorOnly, this);
}

void CEventHud::endIntroduction() {
    if (m_introDone) {
        return;
    }
    // The anchors of the intro's frame stay where the panels go.
    placeFromIntro();
    showLayer(m_pIntro, false, 0);
    m_introDone = true;
}

void CEventHud::update(const float dt) {
    if (!m_introDone) {
        if (m_pIntro == nullptr || m_pIntro->isEnd()) {
            endIntroduction();
        } else {
            // A split intro is not drawn over the whole screen: its anchors place the panels
            // all the same.
            placeFromIntro();
        }
    }
    // The follower takes the gauge-end place and scale that gaugeCallback last stored.
    if (isGaugeEvent()) {
        for (uint32_t p = 0; p < playerCount(); ++p) {
            Player& pl = m_players[p];
            if (pl.follower != nullptr) {
                pl.follower->getTransform().setPosition(pl.gaugeX, pl.gaugeY);
                pl.follower->getTransform().setScale(pl.gaugeScale, 1.0f);
            }
        }
    }
    if (m_ticketMove) {
        stepTicketMove();
    }
    if (m_pList != nullptr) {
        // The list runs after the positions above have been set, so this frame's update sees them.
        m_pList->updateAll(dt);
    }
}

void CEventHud::draw() {
    if (m_pList != nullptr) {
        m_pList->drawAll();
    }
}

void CEventHud::setVisible(const bool visible) {
    m_shown = visible;
    for (Player& pl : m_players) {
        showLayer(pl.panel, visible, CDldLayer::END_LOOP);
        showLayer(pl.ticketRow, visible, CDldLayer::END_LOOP);
        showLayer(pl.gauge, visible, CDldLayer::END_LOOP);
        showLayer(pl.follower, visible, CDldLayer::END_LOOP);
        // The marker also needs the gauge to be above the marker threshold.
        showLayer(pl.marker, visible && pl.markerShown, CDldLayer::END_LOOP);
    }
    if (visible) {
        for (uint32_t p = 0; p < playerCount(); ++p) {
            if (m_players[p].gauge != nullptr) {
                // At speed 0 the gauge does not run by itself; only applyGauge moves its frame.
                m_players[p].gauge->setSpeed(0.0f);
            }
            // The row's frames are its fade-out: it stands on the first until a move ends.
            if (m_players[p].ticketRow != nullptr) {
                m_players[p].ticketRow->setSpeed(0.0f);
            }
            applyGauge(p);
        }
    }
}

void CEventHud::setExtraVisible(const bool visible) {
    if (m_battle) {
        return;
    }
    m_bestShown = visible;
    showLayer(m_pBestPanel, visible, CDldLayer::END_LOOP);
    if (m_pBest) {
        m_pBest->setVisible(visible);
    }
}

// Turns the value into a gauge frame and a sub-frame fraction. For example, 0.456 gives 45.6, so
// the frame is 44 and the fraction is 0.6 timer units. A value of 1.0 gives frame 99, and below
// 0.01 the frame is 0 with no fraction.
void CEventHud::applyGauge(const uint32_t player) {
    Player& pl = m_players[player];
    if (!isGaugeEvent() || !m_shown || pl.gauge == nullptr) {
        return;
    }
    const float scaled = pl.gaugeValue * 100.0f;
    const float whole = std::trunc(scaled);
    int32_t frame = static_cast<int32_t>(whole) - 1;
    float fraction = (scaled - whole) * pl.gauge->getTimer().units;
    if (frame < 0) {
        frame = 0;
        fraction = 0.0f;
    } else if (frame > GAUGE_LAST_FRAME) {
        frame = GAUGE_LAST_FRAME;
        fraction = 0.0f;
    }
    pl.gauge->setFrame(frame, fraction);
}

void CEventHud::setGauge(const float value, const uint32_t player) {
    if (player >= playerCount()) {
        return;
    }
    Player& pl = m_players[player];
    pl.gaugeValue = clampGauge(value);
    // The marker is shown or hidden only when the value crosses the threshold, not on every call.
    const bool above = pl.gaugeValue > MARKER_ABOVE;
    if (above != pl.markerShown) {
        pl.markerShown = above;
        showLayer(pl.marker, above, CDldLayer::END_LOOP);
    }
    applyGauge(player);
}

void CEventHud::resetGauges() {
    for (uint32_t p = 0; p < playerCount(); ++p) {
        setGauge(0.0f, p);
    }
}

void CEventHud::setPlayerValue(const int32_t value, const uint32_t player) {
    if (player < NR_PLAYERS) {
        m_players[player].value = value;
    }
}

bool CEventHud::isMarkerShown(const uint32_t player) const {
    return player < NR_PLAYERS && m_players[player].markerShown;
}

float CEventHud::getGauge(const uint32_t player) const {
    return player < NR_PLAYERS ? m_players[player].gaugeValue : 0.0f;
}

int32_t CEventHud::getGaugeFrame(const uint32_t player) const {
    const CDldLayer* const gauge = player < NR_PLAYERS ? m_players[player].gauge : nullptr;
    return gauge != nullptr ? gauge->getTimer().frame : -1;
}

bool CEventHud::isSlotDrawn(const uint32_t slot) const {
    const int32_t tickets = CGameWork::getInstance().getTicketsLeft();
    const int32_t k = static_cast<int32_t>(slot);
    // k counts from 1. With 3 tickets left, slots 1 to 3 are drawn, or, counting from the other
    // end, slots from 3 up (3 >= 6 - k).
    return countsFromOtherEnd() ? tickets >= 6 - k : tickets >= k;
}

void CEventHud::hideLayer(const uint32_t index) {
    // Hides each held layer that currently plays the given layout index, however many there are.
    const auto hide = [this, index](CDldLayer* const l) {
        if (l != nullptr && l->getIndex() == index) {
            showLayer(l, false, 0);
        }
    };
    hide(m_pIntro);
    hide(m_pBestPanel);
    for (Player& pl : m_players) {
        for (CDldLayer* const l :
             {pl.panel, pl.gauge, pl.follower, pl.marker, pl.ticketRow, pl.ticketIcon}) {
            hide(l);
        }
    }
}

void CEventHud::startTicketMove() {
    if (m_ticketMove) {
        return;
    }
    m_ticketMove = true;
    m_moveFrame = 0;
    // The icon leaves from the slot of the ticket being used: the count at construction,
    // from the other end in the battle events that count so. No such slot: no visible move.
    const int32_t slot = countsFromOtherEnd() ? 6 - m_ticketsAtStart : m_ticketsAtStart;
    for (uint32_t p = 0; p < playerCount(); ++p) {
        Player& pl = m_players[p];
        if (pl.ticketRow != nullptr && pl.ticketRow->getFile() != nullptr) {
            CDldClipStack clip;
            // The row is evaluated at its current time only to record where each slot cell lies;
            // the lambda captures nothing, so it converts to the plain function pointer
            // CDldCellCallback needs.
            pl.ticketRow->getFile()->getTables().evaluate(
                pl.ticketRow->getIndex(), pl.ticketRow->getTimer().getTime(),
                pl.ticketRow->getTransform().getMatrix(), pl.ticketRow->getRenderInfo(), clip,
                [](const CDldCellInfo& info, void* const user) {
                    Player& owner = *static_cast<Player*>(user);
                    if (info.cell >= CELL_FIRST_SLOT && info.cell < CELL_FIRST_SLOT + NR_SLOTS &&
                        info.matrix != nullptr) {
                        const HudPlace at = getHudPlace(*info.matrix);
                        const uint32_t k = info.cell - CELL_FIRST_SLOT;
                        owner.slotKnown[k] = true;
                        owner.slotX[k] = at.x;
                        owner.slotY[k] = at.y;
                    }
                },
                &pl);
        }
        const bool known =
            slot >= 1 && slot <= static_cast<int32_t>(NR_SLOTS) && pl.slotKnown[slot - 1];
        // With an unknown slot the move starts at the target, so both steps are zero and the icon
        // stays still.
        pl.moveX = known ? pl.slotX[slot - 1] : pl.targetX;
        pl.moveY = known ? pl.slotY[slot - 1] : pl.targetY;
        // After MOVE_FRAMES steps the position reaches the target exactly, apart from float
        // rounding.
        pl.stepX = (pl.targetX - pl.moveX) / static_cast<float>(MOVE_FRAMES);
        pl.stepY = (pl.targetY - pl.moveY) / static_cast<float>(MOVE_FRAMES);
        showLayer(pl.ticketIcon, true, CDldLayer::END_LOOP);
        if (pl.ticketIcon != nullptr) {
            pl.ticketIcon->getTransform().setPosition(pl.moveX, pl.moveY);
        }
        if (pl.movingTicket != nullptr) {
            pl.movingTicket->getTransform().setPosition(pl.moveX, pl.moveY);
            pl.movingTicket->show();
        }
    }
}

void CEventHud::stepTicketMove() {
    if (m_moveFrame < MOVE_FRAMES) {
        for (uint32_t p = 0; p < playerCount(); ++p) {
            Player& pl = m_players[p];
            pl.moveX += pl.stepX;
            pl.moveY += pl.stepY;
            if (pl.ticketIcon != nullptr) {
                pl.ticketIcon->getTransform().setPosition(pl.moveX, pl.moveY);
            }
            if (pl.movingTicket != nullptr) {
                pl.movingTicket->getTransform().setPosition(pl.moveX, pl.moveY);
            }
        }
    } else if (m_moveFrame == MOVE_FRAMES) {
        for (uint32_t p = 0; p < playerCount(); ++p) {
            Player& pl = m_players[p];
            showLayer(pl.ticketIcon, false, 0);
            if (pl.movingTicket != nullptr) {
                pl.movingTicket->hide();
            }
            if (pl.ticketRow != nullptr) {
                pl.ticketRow->setSpeed(1.0f);
                pl.ticketRow->play(CDldLayer::END_HIDE);
            }
        }
    }
    // The move ends only when every row has finished; m_moveFrame keeps rising while the hud
    // waits.
    if (m_moveFrame >= MOVE_FRAMES) {
        bool ended = true;
        for (uint32_t p = 0; p < playerCount(); ++p) {
            const CDldLayer* const row = m_players[p].ticketRow;
            // A row that could not be made has nothing to wait for.
            ended = ended && (row == nullptr || row->isEnd());
        }
        if (ended) {
            m_ticketMove = false;
        }
    }
    ++m_moveFrame;
}

// Returns true for every anchor id, even when it places nothing in this mode, so the caller never
// draws an anchor. Returns false only for ordinary cells.
bool CEventHud::placeByAnchor(const CDldCellInfo& info) {
    const uint32_t id = info.cell;
    const HudPlace at = getHudPlace(*info.matrix);
    const auto place = [&at](CDldLayer* const l) {
        if (l != nullptr) {
            l->getTransform().setPosition(at.x, at.y);
        }
    };
    const bool singleDuel = !m_battle && isDuelEvent();
    for (uint32_t p = 0; p < NR_PLAYERS; ++p) {
        if (id == ANCHOR_PANEL[p][0] || id == ANCHOR_PANEL[p][1]) {
            // Gauge events place the panel from the gauge triple instead, so this anchor is
            // ignored for them.
            if (!isGaugeEvent()) {
                place(m_players[p].panel);
            }
            return true;
        }
        const uint32_t gaugeFirst = ANCHOR_GAUGE_FIRST + 3 * p;
        if (id >= gaugeFirst && id < gaugeFirst + 3) {
            if (isGaugeEvent()) {
                Player& pl = m_players[p];
                place(id == gaugeFirst ? pl.panel : (id == gaugeFirst + 1 ? pl.gauge : pl.marker));
            }
            return true;
        }
    }
    if (id >= ANCHOR_ROW_FIRST && id <= ANCHOR_ROW_SINGLE_DUEL) {
        // A single-player duel uses only the shared anchor, for player 0; otherwise 86 and 87 go
        // to players 0 and 1. Outside battle, player 1 has no row and the place does nothing.
        if (singleDuel ? id == ANCHOR_ROW_SINGLE_DUEL : id != ANCHOR_ROW_SINGLE_DUEL) {
            place(m_players[singleDuel ? 0 : id - ANCHOR_ROW_FIRST].ticketRow);
        }
        return true;
    }
    if (id >= ANCHOR_TARGET_FIRST && id <= ANCHOR_TARGET_SINGLE_DUEL) {
        if (singleDuel ? id == ANCHOR_TARGET_SINGLE_DUEL : id != ANCHOR_TARGET_SINGLE_DUEL) {
            Player& pl = m_players[singleDuel ? 0 : id - ANCHOR_TARGET_FIRST];
            pl.targetX = at.x;
            pl.targetY = at.y;
        }
        return true;
    }
    if (id == ANCHOR_ICON_FIRST || id == ANCHOR_ICON_FIRST + 1) {
        // The icons draw where their move takes them, not here.
        return true;
    }
    if (id == ANCHOR_BEST) {
        place(m_pBestPanel);
        return true;
    }
    return false;
}

void CEventHud::anchorOnly(const CDldCellInfo& info, void* const user) {
    if (info.matrix != nullptr) {
        static_cast<CEventHud*>(user)->placeByAnchor(info);
    }
}

void CEventHud::introCallback(const CDldCellInfo& info, void* const user) {
    CEventHud* const self = static_cast<CEventHud*>(user);
    // Cells are skipped while matrix, render info or file is missing.
    if (info.matrix == nullptr || info.info == nullptr || self->m_pFile == nullptr) {
        return;
    }
    if (!self->placeByAnchor(info)) {
        drawDefault(*self->m_pFile, info);
    }
}

// Cell 106 shows the player's plate: cell (value mod 5, value / 5) of cell 127's sheet in
// steps of cell 106's size.
void CEventHud::panelCallback(const CDldCellInfo& info, void* const user) {
    const PlayerContext& c = *static_cast<const PlayerContext*>(user);
    const CDldFile* const file = c.hud->m_pFile;
    if (info.matrix == nullptr || info.info == nullptr || file == nullptr) {
        return;
    }
    if (info.cell != CELL_PLATE) {
        drawDefault(*file, info);
        return;
    }
    const int32_t value = c.hud->m_players[c.player].value;
    CDldCell step;
    CDldCell sheet;
    if (value < 0 || !readHudCell(file, CELL_PLATE, step) ||
        !readHudCell(file, CELL_PLATES, sheet)) {
        return;
    }
    // Picks the plate from the sheet; for example, value 7 gives column 2 and row 1, at sheet.x +
    // 2 * width and sheet.y + height.
    const CDldCell cell = {sheet.texture,
                           static_cast<uint16_t>(sheet.x + (value % PLATE_COLUMNS) * step.width),
                           static_cast<uint16_t>(sheet.y + (value / PLATE_COLUMNS) * step.height),
                           step.width, step.height};
    dldDrawCell(*file, cell, *info.info, *info.matrix, info.clip);
}

// Cell 121 reports where the gauge's end is (for the follower); cell 225 is the bar: the
// lower value x height part of its cell, or all of it while the marker shows.
void CEventHud::gaugeCallback(const CDldCellInfo& info, void* const user) {
    const PlayerContext& c = *static_cast<const PlayerContext*>(user);
    const CDldFile* const file = c.hud->m_pFile;
    if (info.matrix == nullptr || info.info == nullptr || file == nullptr) {
        return;
    }
    Player& pl = c.hud->m_players[c.player];
    // The anchor is not drawn; its place and x scale feed the follower in update.
    if (info.cell == CELL_GAUGE_ANCHOR) {
        const HudPlace at = getHudPlace(*info.matrix);
        pl.gaugeX = at.x;
        pl.gaugeY = at.y;
        pl.gaugeScale = at.scaleX;
        return;
    }
    if (info.cell != CELL_GAUGE_BAR) {
        drawDefault(*file, info);
        return;
    }
    CDldCell bar;
    if (!readHudCell(file, CELL_GAUGE_BAR, bar)) {
        return;
    }
    if (!pl.markerShown) {
        // Keeps the lower part of the bar; for example, a height of 100 at value 0.3 shows 30
        // rows, starting 70 rows lower in the sheet.
        const uint16_t shown =
            static_cast<uint16_t>(std::lround(pl.gaugeValue * static_cast<float>(bar.height)));
        const float drop = static_cast<float>(bar.height - shown);
        bar.y = static_cast<uint16_t>(bar.y + (bar.height - shown));
        bar.height = shown;
        if (shown == 0) {
            return;
        }
        ZqMatrix m = *info.matrix;
        // Moves the origin 70 (the drop) along the matrix's y axis (row 2) so the cropped bar
        // keeps its bottom edge in place.
        m._41 += drop * m._21;
        m._42 += drop * m._22;
        dldDrawCell(*file, bar, *info.info, m, info.clip);
        return;
    }
    dldDrawCell(*file, bar, *info.info, *info.matrix, info.clip);
}

// Slot k (cells 122..126) shows while the tickets left reach k (6 - k where the row counts
// from the other end), read at every draw.
void CEventHud::ticketRowCallback(const CDldCellInfo& info, void* const user) {
    const PlayerContext& c = *static_cast<const PlayerContext*>(user);
    const CDldFile* const file = c.hud->m_pFile;
    if (info.matrix == nullptr || info.info == nullptr || file == nullptr) {
        return;
    }
    // The slot number is the cell minus 122, plus 1, so cell 122 is slot 1.
    if (info.cell >= CELL_FIRST_SLOT && info.cell < CELL_FIRST_SLOT + NR_SLOTS &&
        !c.hud->isSlotDrawn(info.cell - CELL_FIRST_SLOT + 1)) {
        return;
    }
    drawDefault(*file, info);
}

// Cell 114 of the best-record panel places and draws the best record while it shows.
void CEventHud::bestCallback(const CDldCellInfo& info, void* const user) {
    CEventHud* const self = static_cast<CEventHud*>(user);
    if (info.matrix == nullptr || info.info == nullptr || self->m_pFile == nullptr) {
        return;
    }
    if (info.cell != CELL_BEST_ANCHOR) {
        drawDefault(*self->m_pFile, info);
        return;
    }
    // The anchor itself is never drawn; the best record is placed and drawn during the panel's
    // evaluation, and only while it shows.
    if (self->m_bestShown && self->m_pBest) {
        const HudPlace at = getHudPlace(*info.matrix);
        self->m_pBest->setPosition(at.x, at.y);
        self->m_pBest->draw();
    }
}
