/*
 * Maps chapter numbers to the screens, events and developer chapters that run them. A constant
 * table holds one row per chapter: its id, a display name, a function that builds its sequence,
 * and two successor ids. SequenceFactory finds a row by number and calls that row's builder with
 * the row itself. The attract demo is handed SequenceFactory, so it can build chapters by number
 * through the same table. The rows are namespace-scope constants, so pointers and spans into them
 * stay valid for the whole run.
 */
#include "dorvanex/app/ChapterTable.h"

#include "dorvanex/devtest/CTestEffect.h"
#include "dorvanex/devtest/CTestInternetRanking.h"
#include "dorvanex/devtest/CTestViewers.h"
#include "dorvanex/devtest/CTestgames.h"
#include "dorvanex/devtest/CTestmenu.h"
#include "dorvanex/events/arena/boxing/CBoxingDirector.h"
#include "dorvanex/events/arena/clay/CShootDirector.h"
#include "dorvanex/events/arena/fencing/CFencingDirector2.h"
#include "dorvanex/events/arena/tabletennis/CPingPangDirector.h"
#include "dorvanex/events/arena/weightlifting/CWLDirector.h"
#include "dorvanex/events/track/100m/C100MDirector.h"
#include "dorvanex/events/track/hurdles/C110MDirector.h"
#include "dorvanex/events/track/javelin/CJavelinDirector.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/events/track/polevault/CVaultDirector.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/operator/CChapterBoot.h"
#include "dorvanex/operator/CChapterSelfCheck.h"
#include "dorvanex/operator/CSceneTestmenu.h"
#include "dorvanex/play/EventId.h"
#include "dorvanex/screens/CContinue.h"
#include "dorvanex/screens/CDemoLoop.h"
#include "dorvanex/screens/CEndingScreens.h"
#include "dorvanex/screens/CSelectCharacter.h"
#include "dorvanex/screens/CSelectGame.h"
#include "dorvanex/screens/CSelectMode.h"
#include "dorvanex/screens/CSelectName.h"
#include "dorvanex/screens/CStartup.h"
#include "dorvanex/screens/CTitle.h"
#include "dorvanex/screens/CTotalResult.h"
#include "dorvanex/screens/CUploadResult.h"
#include "dorvanex/screens/CWarning.h"

#include <array>

namespace {

// Builder for chapters that need nothing from their row. The row is ignored and the chapter is
// default-constructed, so every type used with it must have a constructor taking no arguments.
template <class Chapter> std::unique_ptr<CSequence> make(const ChapterRow&) {
    return std::make_unique<Chapter>();
}

// The attract demo gets the factory itself rather than a single chapter, so it can build the
// chapters it plays by number.
std::unique_ptr<CSequence> makeDemoLoop(const ChapterRow&) {
    return std::make_unique<CDemoLoop>(&SequenceFactory);
}

// Both the test scene and test scene 2 rows use this builder. The scene tells them apart only by
// the chapter number it receives, taken from the row's id.
std::unique_ptr<CSequence> makeTestScene(const ChapterRow& row) {
    return std::make_unique<CTestscene>(chapterNumber(row.id));
}

using enum ChapterId;

// Lookups go by id, not by position, so the order here only sets the order chapterTable hands out.
// Each id should appear once, since findChapter stops at the first row whose number matches.
constexpr ChapterRow CHAPTERS[] = {
    {STARTUP, "startup", make<CStartup>, BOOT, BOOT},
    {WARNING, "warning", make<CWarning>, TITLE, SELECT_MODE},
    // The title goes to the attract demo after its time, to mode select on a button.
    {TITLE, "title", make<CTitle>, DEMO_LOOP, SELECT_MODE},
    // The screens after an event and the attract demo name their successors themselves.
    {DEMO_LOOP, "demo loop", makeDemoLoop, WARNING, TITLE},
    {SELECT_MODE, "select mode", make<CSelectMode>, SELECT_CHARACTER, SELECT_CHARACTER},
    {SELECT_CHARACTER, "select character", make<CSelectCharacter>, SELECT_GAME, SELECT_GAME},
    // The event select starts the event under its cursor.
    {SELECT_GAME, "select game", make<CSelectGame>, EVENT_100M, EVENT_100M},
    // Reached from the developer menu only, and back there.
    {SELECT_NAME, "select name", make<CSelectName>, TEST_MENU, TEST_MENU},
    {CONTINUE, "continue", make<CContinue>, GAME_OVER, SELECT_GAME},
    {UPLOAD_RESULT, "upload result", make<CUploadResult>, TOTAL_RESULT, TOTAL_RESULT},
    {TOTAL_RESULT, "total result", make<CTotalResult>, STAFF_ROLL, STAFF_ROLL},
    {GAME_OVER, "game over", make<CGameOver>, WARNING, WARNING},
    {THANKS, "thanks", make<CThanks>, WARNING, WARNING},
    {STAFF_ROLL, "staff roll", make<CStaffRoll>, THANKS, THANKS},
    {EVENT_100M, "100 m", make<C100MDirector>, SELECT_GAME, SELECT_GAME},
    {EVENT_110M_HURDLES, "110 m hurdles", make<C110MDirector>, SELECT_GAME, SELECT_GAME},
    {EVENT_LONG_JUMP, "long jump", make<CLJDirector>, SELECT_GAME, SELECT_GAME},
    {EVENT_JAVELIN, "javelin", make<CJavelinDirector>, SELECT_GAME, SELECT_GAME},
    {EVENT_BOXING, "boxing", make<CBoxingDirector>, SELECT_GAME, SELECT_GAME},
    {EVENT_SHOOTING, "shooting", make<CShootDirector>, SELECT_GAME, SELECT_GAME},
    {EVENT_POLE_VAULT, "pole vault", make<CVaultDirector>, SELECT_GAME, SELECT_GAME},
    {EVENT_WEIGHTLIFTING, "weightlifting", make<CWLDirector>, SELECT_GAME, SELECT_GAME},
    {EVENT_TABLE_TENNIS, "table tennis", make<CPingPangDirector>, SELECT_GAME, SELECT_GAME},
    {EVENT_FENCING, "fencing", make<CFencingDirector2>, SELECT_GAME, SELECT_GAME},
    // The developer chapters, reached from the test menu (--test-menu); they name their
    // successors themselves.
    {TEST_MENU, "test menu", make<CTestmenu>, TEST_MENU, TEST_MENU},
    {TEST_CHARACTER, "test character", make<CTestCharacter>, TEST_CHARACTER, TEST_CHARACTER},
    {TEST_SCENE, "test scene", makeTestScene, TEST_SCENE, TEST_SCENE},
    {TEST_EFFECT, "test effect", make<CTestEffect>, TEST_EFFECT, TEST_EFFECT},
    {TEST_CAMERA, "test camera", make<CTestcamera>, TEST_CAMERA, TEST_CAMERA},
    {TEST_GAMES, "test games", make<CTestgames>, EVENT_100M, EVENT_100M},
    {TEST_INTERNET_RANKING, "test internet ranking", make<CTestInternetRanking>,
     TEST_INTERNET_RANKING, TEST_INTERNET_RANKING},
    {TEST_SCENE_2, "test scene 2", makeTestScene, TEST_SCENE, TEST_SCENE},
    // The operator chapters name their successors themselves.
    {OPERATOR_MENU, "operator menu", make<COptionScene>, WARNING, WARNING},
    {BOOT, "boot", make<CChapterBoot>, SELF_CHECK, SELF_CHECK},
    {SELF_CHECK, "self-check", make<CChapterSelfCheck>, WARNING, WARNING},
};

} // namespace

// The span covers the whole array and needs no copying, as the array lives for the program's life.
std::span<const ChapterRow> chapterTable() {
    return CHAPTERS;
}

// Scans the rows in order, comparing chapterNumber of each row's id with the number asked for.
// With a duplicate id the first row wins, and a number no row holds gives null. For example,
// chapterNumber(TITLE) stops at the third row.
const ChapterRow* findChapter(const int32_t number) {
    for (const ChapterRow& row : CHAPTERS) {
        if (chapterNumber(row.id) == number) {
            return &row;
        }
    }
    return nullptr;
}

// An unknown number gives null rather than a fault, so callers must check the result. The row is
// passed to its own builder so that builders such as makeTestScene can read its id.
std::unique_ptr<CSequence> SequenceFactory(const int32_t number) {
    const ChapterRow* const row = findChapter(number);
    return row != nullptr ? row->make(*row) : nullptr;
}
