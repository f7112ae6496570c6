#include "dorvanex/devtest/CTestmenu.h"

#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "zq/zq.h"

namespace {

// The ranking line's chapters: neither number has a chapter, so Enter there does nothing.
constexpr int32_t RANK_LOCAL = 12;
constexpr int32_t RANK_NETWORK = 13;
constexpr int32_t RANK_LINE = 6;

struct MenuRow {
    const char* text;
    int32_t chapter;
};

using enum ChapterId;

// Text, chapter (33 and 35 have no chapter).
constexpr MenuRow ROWS[CTestmenu::NR_LINES] = {
    {"TestMenu Continue", chapterNumber(CONTINUE)},
    {"TestMenu StaffRoll", chapterNumber(STAFF_ROLL)},
    {"TestMenu Demo", chapterNumber(DEMO_LOOP)},
    {"TestMenu EditName", chapterNumber(SELECT_NAME)},
    {"TestMenu TotalResult", chapterNumber(TOTAL_RESULT)},
    {"TestMenu Choose Upload Result", chapterNumber(UPLOAD_RESULT)},
    {"TestMenu Rank", RANK_LOCAL},
    {"TestMenu Character", chapterNumber(TEST_CHARACTER)},
    {"TestMenu Scene", chapterNumber(TEST_SCENE)},
    {"TestMenu AEP", 33},
    {"TestMenu PMEffect", chapterNumber(TEST_EFFECT)},
    {"TestMenu Animation", 35},
    {"TestMenu Camera", chapterNumber(TEST_CAMERA)},
    {"TestMenu Games", chapterNumber(TEST_GAMES)},
    {"TestMenu InternetRanking", chapterNumber(TEST_INTERNET_RANKING)},
};

} // namespace

int32_t CTestmenu::lineChapter(const int32_t line) {
    if (line < 0 || line >= NR_LINES) {
        return -1;
    }
    if (line == RANK_LINE) {
        return CGameSettings::valueOrDefault(GameSetting::NETWORK_RANKING) != 0 ? RANK_NETWORK
                                                                                : RANK_LOCAL;
    }
    return ROWS[line].chapter;
}

const char* CTestmenu::lineText(const int32_t line) {
    return line >= 0 && line < NR_LINES ? ROWS[line].text : "";
}

bool CTestmenu::onCreate() {
    // Entering the menu fades out whatever music the previous chapter left playing.
    CSoundManager::getInstance()->stopBgmDefaultFade();
    return true;
}

bool CTestmenu::onUpdate(float) {
    if (devKeyOn(ZqKey::UP)) {
        m_cursor = (m_cursor + NR_LINES - 1) % NR_LINES;
    }
    if (devKeyOn(ZqKey::DOWN)) {
        m_cursor = (m_cursor + 1) % NR_LINES;
    }
    // && short-circuits, so changeTo runs only on a frame where Enter was pressed.
    return devKeyOn(ZqKey::RETURN) && changeTo(lineChapter(m_cursor));
}

void CTestmenu::compose() {
    for (int32_t i = 0; i < NR_LINES; ++i) {
        addLine(TEXT_X, FIRST_Y + LINE_STEP * i, ROWS[i].text);
    }
    addLine(CURSOR_X, FIRST_Y + LINE_STEP * m_cursor, "->");
}
