// Operator errors, the posting half: one process-wide manager keeps the pending row of the
// operator error table (index 0..30) and the sub-code posted with it. A post replaces the
// pending row when the new row's priority is at least the pending one's; rows that are not in
// the table (2, 3, 6, 7) and indices outside 0..30 are ignored, so that no empty error screen
// can halt the cabinet. The table's texts, the record handed to the error screen and the
// screen itself live in operator/ (OperatorErrorTable.h, CErrorFrame.h). Main thread only.
#pragma once

#include <cstdint>

class CDekaErrorManager {
public:
    static constexpr int32_t NR_ROWS = 31;
    static constexpr int32_t NONE = -1;

    // Made on first use with no error pending.
    static CDekaErrorManager& getInstance();

    virtual ~CDekaErrorManager() = default;

    void postError(int32_t row, uint16_t subCode);
    bool hasError() const { return m_current != NONE; }
    void clear();
    // The pending row (NONE when none) and its sub-code.
    int32_t getCurrent() const { return m_current; }
    uint16_t getSubCode() const { return m_subCode; }

    // 0 lowest .. 2 highest; -1 for indices that are not rows of the table.
    static int32_t priorityOf(int32_t row);

private:
    int32_t m_current = NONE;
    uint16_t m_subCode = 0;
};

void initErrorManager();
void quitErrorManager();
void postOperatorError(int32_t row, uint16_t subCode);
// -1 when an error is pending, else 0.
int32_t hasOperatorError();
void clearOperatorError();
