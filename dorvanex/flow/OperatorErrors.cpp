/*
 * Keeps one pending operator error by priority: postError looks up both the new and the pending
 * row in the table below and keeps the higher one. The free functions forward to the single
 * manager, and hasOperatorError reports a pending row as -1.
 */
#include "dorvanex/flow/OperatorErrors.h"

#include <iterator>

namespace {

// Priority of each row of the table; -1 marks the indices without a row. Confirmation (30)
// waits for an operator button like the other rows of priority 1.
constexpr int32_t PRIORITIES[CDekaErrorManager::NR_ROWS] = {
    2, 2, -1, -1, 2, 2, -1, -1, 2, 2, // 0..9
    2, 1, 1,  1,  1, 1, 1,  2,  2, 2, // 10..19
    1, 1, 1,  1,  0, 0, 2,  1,  1, 0, // 20..29
    1,                                // 30
};
static_assert(std::size(PRIORITIES) == CDekaErrorManager::NR_ROWS);

} // namespace

CDekaErrorManager& CDekaErrorManager::getInstance() {
    static CDekaErrorManager manager;
    return manager;
}

int32_t CDekaErrorManager::priorityOf(const int32_t row) {
    return row >= 0 && row < NR_ROWS ? PRIORITIES[row] : -1;
}

void CDekaErrorManager::postError(const int32_t row, const uint16_t subCode) {
    const int32_t priority = priorityOf(row);
    if (priority < 0) {
        return;
    }
    // With nothing pending the bar is 0, so any table row is taken, and an equal priority
    // replaces, so the newest wins. For example, with row 11 pending (priority 1), row 24
    // (priority 0) is dropped and row 10 (priority 2) replaces it.
    const int32_t current = m_current == NONE ? 0 : priorityOf(m_current);
    if (priority >= current) {
        m_current = row;
        m_subCode = subCode;
    }
}

void CDekaErrorManager::clear() {
    m_current = NONE;
    m_subCode = 0;
}

void initErrorManager() {
    CDekaErrorManager::getInstance().clear();
}

void quitErrorManager() {}

void postOperatorError(const int32_t row, const uint16_t subCode) {
    CDekaErrorManager::getInstance().postError(row, subCode);
}

int32_t hasOperatorError() {
    return CDekaErrorManager::getInstance().hasError() ? -1 : 0;
}

void clearOperatorError() {
    CDekaErrorManager::getInstance().clear();
}
