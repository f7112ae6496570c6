// The operator error table: 31 rows (2, 3, 6 and 7 empty) of codes and texts, as constant
// data, and the record the error screen is filled from. The posting and the pending row are
// the manager's (flow/OperatorErrors.h); getOperatorError turns the pending row into a
// record with the posted sub-code written in. Main thread only.
#pragma once

#include <cstdint>

struct ErrorRecord {
    int32_t prefix;
    // 1 system, 2 network and data, 3 information.
    int32_t errorClass;
    int32_t code;
    // -1: filled in from the posted sub-code.
    int32_t subCode;
    char name[15];
    // "5-1503-0003"; "****" for a sub-code still to fill in.
    char displayCode[12];
    char title[128];
    // Lines separated by '\n'.
    char message1[512];
    char message2[512];
    // "5_1503_XXXX".
    char logCode[12];
};

// One row of the table as written; rows without an entry have a null name.
struct ErrorRow {
    int32_t errorClass;
    int32_t code;
    int32_t subCode;
    const char* name;
    const char* displayCode;
    const char* title;
    const char* message1;
    const char* message2;
    const char* logCode;
};

inline constexpr int32_t ERROR_ROWS = 31;
const ErrorRow& errorRow(int32_t row);

// Row numbers the game posts or answers.
enum ErrorRowId : int32_t {
    DAKTERROR = 0,
    DEVCARD = 1,
    DAKTERROR2 = 4,
    DEVCARD2 = 5,
    FILEBRK = 10,
    COMRT = 11,
    COMSERV = 12,
    COMPCBT = 13,
    UREGSERV = 14,
    UREGPCBT = 15,
    SERVEND = 16,
    DATACHK1 = 20,
    DATACHK2 = 21,
    DATACHK3 = 22,
    DATACHK5 = 23,
    COMMVER = 24,
    INFINIT = 27,
    INFUDOVK = 28,
    PCONFIRM = 30,
};

// Copies row into out with the sub-code written in (and the display code formatted afresh)
// when the row's own sub-code is -1: 0, or -1 for an index that is not a row of the table.
int32_t copyErrorRecord(ErrorRecord& out, int32_t row, int16_t subCode);
// The pending error as a record (the manager's copy, valid until the next call), its row
// through row when given; null when nothing is pending.
const ErrorRecord* getOperatorError(int32_t* row = nullptr);
