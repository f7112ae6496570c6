/*
 * Runs the life of an event's heads-up parts in one fixed order. load makes the panel's, the
 * board's and the slots' lists, then the event's own requests. start builds the panel with the
 * players' characters, the board, hidden result scores and the slots before startOwn. update and
 * draw step and draw the parts in the order the header gives. A second start only reports on the
 * slots' list. release clears m_started, so a later start builds everything again.
 */
#include "dorvanex/event/CEventHudShell.h"

#include "dorvanex/event/CEventHud.h"
#include "dorvanex/event/CRankBoard.h"
#include "dorvanex/event/CResultScore.h"
#include "dorvanex/play/CGameWork.h"

CEventHudShell::CEventHudShell(const Parts& parts, const bool battle)
    : m_parts(parts), m_battle(battle), m_pPanel(std::make_unique<CEventHud>(parts.event)) {
    // The board exists only in single mode and only where the parts ask for one; every later use
    // checks the pointer.
    if (parts.rankBoard && !battle) {
        m_pRankBoard = std::make_unique<CRankBoard>(parts.board, parts.boardMs, nullptr, 0);
    }
}

CEventHudShell::~CEventHudShell() = default;

bool CEventHudShell::load() {
    bool loaded = m_pPanel->load();
    if (m_pRankBoard) {
        // The call comes before "&& loaded", so the board's list is made even when the panel's
        // load failed.
        loaded = m_pRankBoard->createElementList() && loaded;
        requestRankBoardLayout();
    }
    // A slots list that cannot be made fails load at once, before loadOwn runs.
    if (m_parts.nrSlots > 0 && !m_slots.createList(m_parts.nrSlots)) {
        return false;
    }
    // loadOwn is called first, so the event's own requests are made even when the panel or the
    // board failed.
    return loadOwn() && loaded;
}

bool CEventHudShell::isLoaded() const {
    return (m_parts.nrSlots == 0 || m_slots.hasList()) && isOwnLoaded();
}

bool CEventHudShell::start() {
    // A repeated start builds nothing again and only answers whether the slots exist.
    if (m_started) {
        return m_parts.nrSlots == 0 || m_slots.hasList();
    }
    m_started = true;
    m_pPanel->create();
    const CGameWork& work = CGameWork::getInstance();
    m_pPanel->setPlayerValue(work.getCharacter(0), 0);
    if (m_battle) {
        m_pPanel->setPlayerValue(work.getCharacter(1), 1);
    }
    if (m_pRankBoard) {
        m_pRankBoard->start(m_parts.largeRows);
    }
    // With nrScores 0 the vector stays empty and scoreAt answers null for every index.
    m_scores.resize(m_parts.nrScores);
    for (std::unique_ptr<CResultScore>& score : m_scores) {
        score = std::make_unique<CResultScore>();
        score->createFromLayout(m_parts.event);
        score->setVisible(false);
    }
    // The list may have failed at load; it is tried once more here, and startOwn runs whether it
    // succeeds or not.
    if (m_parts.nrSlots > 0 && !m_slots.hasList()) {
        m_slots.createList(m_parts.nrSlots);
    }
    startOwn();
    return m_parts.nrSlots == 0 || m_slots.hasList();
}

void CEventHudShell::update(const float dt) {
    updateBeforeSlots(dt);
    m_slots.update(dt);
    if (m_pRankBoard) {
        m_pRankBoard->update(dt, m_skipStandings);
    }
    // Cleared after the board's step, so a press cuts the hold only in the frame it was handed
    // over.
    m_skipStandings = false;
    updateAfterSlots(dt);
    m_pPanel->update(dt);
}

void CEventHudShell::draw() {
    m_slots.draw();
    m_pPanel->draw();
    drawOwn();
    if (m_pRankBoard) {
        m_pRankBoard->draw();
    }
    // After the slots: their cells have placed the scores this frame.
    if (!m_parts.scoresDrawnByCells) {
        for (const std::unique_ptr<CResultScore>& score : m_scores) {
            score->draw();
        }
    }
}

void CEventHudShell::release() {
    releaseOwn();
    m_slots.release();
    m_pPanel->release();
    if (m_pRankBoard) {
        m_pRankBoard->releaseElementList();
    }
    for (std::unique_ptr<CResultScore>& score : m_scores) {
        score->release();
    }
    m_scores.clear();
    m_started = false;
}

void CEventHudShell::showStandings(const CRankRecord* const rows, const uint32_t count) {
    if (m_pRankBoard) {
        m_pRankBoard->setRecords(rows, count);
        m_pRankBoard->show();
    }
}

bool CEventHudShell::isStandingsEnded() const {
    return !m_pRankBoard || m_pRankBoard->getState() == CRankBoard::State::Idle;
}

void CEventHudShell::startTicketMove() {
    m_pPanel->startTicketMove();
}

bool CEventHudShell::isTicketMoveEnded() const {
    return m_pPanel->isTicketMoveEnded();
}

// Also null before start and after release, when the vector is empty.
CResultScore* CEventHudShell::scoreAt(const uint32_t i) const {
    return i < m_scores.size() ? m_scores[i].get() : nullptr;
}
