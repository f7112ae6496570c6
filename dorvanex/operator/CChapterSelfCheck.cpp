/*
 * Runs the self-check chapter as a step machine driven by update. PENDING takes any posted
 * operator error into a frame, or with none goes to CHECKS. CHECKS posts the first failing row and
 * returns to PENDING so that row is shown. ANSWER polls the operator buttons for that row until
 * leave picks the next chapter, and LEAVE tears down and switches chapter. g_firstPass is shared
 * by every instance and decides whether a pending confirmation is skipped.
 */
#include "dorvanex/operator/CChapterSelfCheck.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/opdata/CBookkeepings.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/operator/CErrorFrame.h"
#include "dorvanex/operator/CTMScene.h"
#include "dorvanex/play/RankingStore.h"
#include "zq/platform/os/calendar.h"

#include <algorithm>

namespace {

// The latest time the bookkeeping clock takes, seconds since 1970.
constexpr int64_t LAST_CLOCK_SECONDS = 32535244799;

// 0 until a chapter leaves without TEST chosen, then -1; takePendingError and answer read it for
// PCONFIRM.
int32_t g_firstPass = 0;

// Value of setting n, or 0 when no settings instance exists, so a missing instance already fails
// the clock check in runChecks.
int32_t setting(const GameSetting n) {
    const CGameSettings* const settings = CGameSettings::getInstance();
    return settings != nullptr ? settings->getValue(n) : 0;
}

// Each call only after the one before succeeded. The store is made by the root, so a create
// that finds it made is a success; a save that could not write one copy counts as done (the
// failure is in the error log), or a dead drive would make every pass fail and every repair
// fail again.
bool bookkeepingPasses() {
    bookkeepingCreate();
    const CGameSettings* const settings = CGameSettings::getInstance();
    const int64_t offsetMs = settings != nullptr ? settings->getClockOffset() : 0;
    // Only the low 32 bits of the millisecond offset are kept, read as signed, then truncated to
    // whole seconds: -5000 ms gives -5, 1999 ms gives 1.
    const int32_t offsetSeconds = static_cast<int32_t>(static_cast<uint32_t>(offsetMs)) / 1000;
    // A clock before 1970 is taken as 0, one past the last bookkeeping time as that limit.
    const int64_t now = std::clamp<int64_t>(zqp::calendarSeconds(), 0, LAST_CLOCK_SECONDS);
    // Short-circuit order: the clock is set before the load, a loaded store must not be dirty, and
    // only then is it saved.
    return bookkeepingSetClock(now, offsetSeconds) != -1 && bookkeepingLoad() != 0 &&
           bookkeepingIsDirty() == 0 && bookkeepingSave() != 0;
}

} // namespace

int32_t CChapterSelfCheck::getFirstPass() {
    return g_firstPass;
}

void CChapterSelfCheck::resetFirstPass() {
    g_firstPass = 0;
}

CChapterSelfCheck::CChapterSelfCheck() = default;

CChapterSelfCheck::~CChapterSelfCheck() = default;

// The reset flag is taken only when every earlier check passes; its INFINIT row is then shown like
// any other failure.
int32_t CChapterSelfCheck::runChecks() {
    if (setting(GameSetting::CLOCK_SET) == 0) {
        return DATACHK5;
    }
    if (loadRankingData() != 0) {
        return DATACHK2;
    }
    if (setting(GameSetting::BOOKKEEPING) != 0 && !bookkeepingPasses()) {
        // Clears the dirty mark left by the failed pass before the DATACHK3 row is returned.
        bookkeepingClearDirty();
        return DATACHK3;
    }
    CGameSettings* const settings = CGameSettings::getInstance();
    if (settings != nullptr && settings->takeResetFlag() != 0) {
        return INFINIT;
    }
    return -1;
}

void CChapterSelfCheck::takePendingError() {
    CCredit::setCoinAccept(false);
    if (hasOperatorError() == 0) {
        go(Step::CHECKS);
        return;
    }
    // m_errorIndex receives the row of the pending error; the record is copied into m_record,
    // which the frame is filled from.
    const ErrorRecord* const record = getOperatorError(&m_errorIndex);
    if (record != nullptr) {
        m_record = *record;
    }
    // A confirmation pending at power-on is not shown; the game starts.
    const bool skip = m_errorIndex == PCONFIRM && g_firstPass == 0;
    // With no record or a skipped confirmation no frame is made, but ANSWER is still entered so
    // answer can act on the row.
    if (record != nullptr && !skip) {
        m_pFrame = std::make_unique<CErrorFrame>(CErrorFrame::layoutFor(m_record.errorClass));
        m_pFrame->setError(m_record);
    }
    m_errorShown = -1;
    go(Step::ANSWER);
}

void CChapterSelfCheck::leave(const Next next, const bool testChosen) {
    m_next = next;
    m_testChosen = testChosen ? -1 : 0;
    go(Step::LEAVE);
}

// Called every frame in ANSWER. Rows with no case move to HALT, where the frame stays. Leaving for
// the menu marks TEST as chosen, so g_firstPass stays as it was; every other exit marks the first
// pass done.
void CChapterSelfCheck::answer() {
    const bool test = isOperatorButtonOn(CInputManager::BUTTON_TEST);
    const bool service = isOperatorButtonOn(CInputManager::BUTTON_SERVICE);
    switch (m_errorIndex) {
    case DAKTERROR2:
    case DEVCARD2:
    case DATACHK5:
        if (test) {
            leave(Next::MENU, true);
        }
        return;
    case COMRT:
    case COMSERV:
    case COMPCBT:
    case UREGSERV:
    case UREGPCBT:
    case SERVEND:
    case INFINIT:
        if (service) {
            leave(Next::GAME, false);
        } else if (test) {
            leave(Next::MENU, true);
        }
        return;
    case DATACHK1:
        if (test) {
            if (CGameSettings* const settings = CGameSettings::getInstance()) {
                // A damaged settings file is repaired by restoring every default and saving before
                // the game starts.
                settings->resetAll();
                settings->save();
            }
            leave(Next::GAME, false);
        }
        return;
    case DATACHK2:
        if (test) {
            resetRankingData();
            // Repairs go back to SELF_CHECK so the checks run again on the repaired store.
            leave(Next::SELF_CHECK, false);
        }
        return;
    case DATACHK3:
        if (test) {
            bookkeepingAddCoin(0);
            bookkeepingClearAll();
            bookkeepingSave();
            leave(Next::SELF_CHECK, false);
        }
        return;
    case PCONFIRM:
        // At power-on a pending confirmation needs no button and the game starts at once; later it
        // waits for TEST.
        if (g_firstPass == 0) {
            leave(Next::GAME, false);
        } else if (test) {
            leave(Next::MENU, true);
        }
        return;
    default:
        go(Step::HALT);
        return;
    }
}

bool CChapterSelfCheck::update(float) {
    switch (getCheckStep()) {
    case Step::PENDING:
        takePendingError();
        break;
    case Step::CHECKS:
        // runChecks gives -1 when every check passes; a row of 0 or more is posted and shown
        // through PENDING on the next frame.
        if (const int32_t row = runChecks(); row >= 0) {
            postOperatorError(row, 0);
            go(Step::PENDING);
        } else {
            m_next = Next::GAME;
            go(Step::LEAVE);
        }
        break;
    case Step::ANSWER:
        answer();
        break;
    case Step::HALT:
        break;
    case Step::LEAVE:
        // The error, the frame and the test button are settled here, before the switch below.
        clearOperatorError();
        m_pFrame.reset();
        setTestButtonEnabled(true);
        if (m_testChosen == 0) {
            g_firstPass = -1;
        }
        m_finished = true;
        break;
    }
    if (m_pFrame) {
        m_pFrame->update();
    }
    if (!m_finished) {
        return false;
    }
    // Next::GAME and NONE both lead to the WARNING chapter; only MENU and SELF_CHECK pick another.
    int32_t chapter = chapterNumber(ChapterId::WARNING);
    if (m_next == Next::MENU) {
        chapter = chapterNumber(ChapterId::OPERATOR_MENU);
    } else if (m_next == Next::SELF_CHECK) {
        chapter = chapterNumber(ChapterId::SELF_CHECK);
    }
    // The chapter is deleted by the switch; nothing of it may be touched afterwards.
    return CSequenceManager::getInstance()->changeSequence(chapter);
}

void CChapterSelfCheck::render(float) {
    // The operator screen is cleared each frame; with no frame (no error or a skipped
    // confirmation) it stays blank.
    clearOperatorScreen();
    if (m_pFrame) {
        m_pFrame->draw();
    }
}
