#include "dorvanex/core/app/ChapterTable.h"

#include "dorvanex/core/flow/CSequence.h"
#include "dorvanex/core/flow/CSequenceManager.h"
#include "dorvanex/core/play/EventId.h"
#include "dorvanex/event/CStandInEvent.h"
#include "dorvanex/events/track/longjump/CLJDirector.h"
#include "dorvanex/operator/CChapterBoot.h"
#include "dorvanex/operator/CChapterSelfCheck.h"
#include "dorvanex/operator/CSceneTestmenu.h"
#include "dorvanex/screens/CStandInChapter.h"

#include <array>

namespace {

std::unique_ptr<CSequence> makeStandIn(const ChapterRow& row) {
    return std::make_unique<CStandInChapter>(chapterNumber(row.id), chapterNumber(row.next),
                                             chapterNumber(row.nextOnButton));
}

template <class Chapter> std::unique_ptr<CSequence> make(const ChapterRow&) {
    return std::make_unique<Chapter>();
}

// The events whose own director has landed, in event order; each event adds its chapter here.
// The stand-in event select visits them in turn, and the stand-in event while there is none.
constexpr std::array<ChapterId, 1> LANDED_EVENTS = {ChapterId::EVENT_LONG_JUMP};

ChapterId nextEventToVisit() {
    static size_t visits = 0;
    if (LANDED_EVENTS.empty()) {
        return ChapterId::EVENT_100M;
    }
    return LANDED_EVENTS[visits++ % LANDED_EVENTS.size()];
}

std::unique_ptr<CSequence> makeEventSelect(const ChapterRow& row) {
    const int32_t next = chapterNumber(nextEventToVisit());
    return std::make_unique<CStandInChapter>(chapterNumber(row.id), next, next);
}

std::unique_ptr<CSequence> makeStandInEvent(const ChapterRow& row) {
    return std::make_unique<CStandInEvent>(
        static_cast<uint32_t>(chapterNumber(row.id) - FIRST_EVENT_CHAPTER));
}

// An event chapter played by the stand-in event; it names the event select itself.
constexpr ChapterRow standInEvent(const ChapterId id, const char* const name) {
    return {id, name, makeStandInEvent, ChapterId::SELECT_GAME, ChapterId::SELECT_GAME};
}

// A stand-in row whose successor does not depend on the button.
constexpr ChapterRow standIn(const ChapterId id, const char* const name, const ChapterId next) {
    return {id, name, makeStandIn, next, next};
}

using enum ChapterId;

constexpr ChapterRow CHAPTERS[] = {
    standIn(STARTUP, "startup", BOOT),
    standIn(WARNING, "warning", TITLE),
    // The title goes to the attract demo after its time, to mode select on a button.
    {TITLE, "title", makeStandIn, DEMO_LOOP, SELECT_MODE},
    standIn(DEMO_LOOP, "demo loop", TITLE),
    standIn(SELECT_MODE, "select mode", SELECT_CHARACTER),
    standIn(SELECT_CHARACTER, "select character", SELECT_GAME),
    // The stand-in event select goes to the next landed event (nextEventToVisit).
    {SELECT_GAME, "select game", makeEventSelect, EVENT_100M, EVENT_100M},
    standIn(SELECT_NAME, "select name", WARNING),
    standIn(CONTINUE, "continue", GAME_OVER),
    standIn(UPLOAD_RESULT, "upload result", TOTAL_RESULT),
    standIn(TOTAL_RESULT, "total result", STAFF_ROLL),
    standIn(GAME_OVER, "game over", WARNING),
    standIn(THANKS, "thanks", WARNING),
    standIn(STAFF_ROLL, "staff roll", THANKS),
    standInEvent(EVENT_100M, "100 m"),
    standInEvent(EVENT_110M_HURDLES, "110 m hurdles"),
    {EVENT_LONG_JUMP, "long jump", make<CLJDirector>, SELECT_GAME, SELECT_GAME},
    standInEvent(EVENT_JAVELIN, "javelin"),
    standInEvent(EVENT_BOXING, "boxing"),
    standInEvent(EVENT_SHOOTING, "shooting"),
    standInEvent(EVENT_POLE_VAULT, "pole vault"),
    standInEvent(EVENT_WEIGHTLIFTING, "weightlifting"),
    standInEvent(EVENT_TABLE_TENNIS, "table tennis"),
    standInEvent(EVENT_FENCING, "fencing"),
    standIn(TEST_MENU, "test menu", WARNING),
    standIn(TEST_CHARACTER, "test character", WARNING),
    standIn(TEST_SCENE, "test scene", TEST_SCENE),
    standIn(TEST_EFFECT, "test effect", WARNING),
    standIn(TEST_CAMERA, "test camera", WARNING),
    standIn(TEST_GAMES, "test games", EVENT_100M),
    standIn(TEST_INTERNET_RANKING, "test internet ranking", WARNING),
    standIn(TEST_SCENE_2, "test scene 2", WARNING),
    // The operator chapters name their successors themselves.
    {OPERATOR_MENU, "operator menu", make<COptionScene>, WARNING, WARNING},
    {BOOT, "boot", make<CChapterBoot>, SELF_CHECK, SELF_CHECK},
    {SELF_CHECK, "self-check", make<CChapterSelfCheck>, WARNING, WARNING},
};

} // namespace

std::span<const ChapterRow> chapterTable() {
    return CHAPTERS;
}

const ChapterRow* findChapter(const int32_t number) {
    for (const ChapterRow& row : CHAPTERS) {
        if (chapterNumber(row.id) == number) {
            return &row;
        }
    }
    return nullptr;
}

std::unique_ptr<CSequence> SequenceFactory(const int32_t number) {
    const ChapterRow* const row = findChapter(number);
    return row != nullptr ? row->make(*row) : nullptr;
}
