// The play recorder: the statistics of one play, from the mode choice to the end of the last
// event or continue, in one record of 146 fields that goes to the bookkeeping when the play
// ends (when setting 35 has the bookkeeping on). One recorder, made at root-task start-up;
// every free function does nothing without it. Times are whole seconds of the calendar clock.
// Main thread only.
#pragma once

#include <cstdint>

// Where the record keeps the play's figures (field offsets), for the recorder and for the tools
// that write records of their own. A time is four fields (count, total, shortest, longest); the
// events' times, flags and grades are per event (10).
namespace play_record {

constexpr int32_t MODE = 0;
constexpr int32_t CHARACTER_1 = 1;
constexpr int32_t CHARACTER_2 = 2;
constexpr int32_t CONTINUES = 3;
constexpr int32_t MODE_TIME = 4;
constexpr int32_t SESSION_TIME = 8;
constexpr int32_t GAME_TIME = 12;
constexpr int32_t EVENT_TIMES = 16;  // 4 an event
constexpr int32_t SECOND_FLAGS = 56; // 2 an event: success, failure
constexpr int32_t FIRST_FLAGS = 76;  // 2 an event: success, failure
constexpr int32_t GRADES = 96;       // 4 an event

} // namespace play_record

int32_t playRecorderCreate();
void playRecorderDestroy();
// The record's fields (146), null without the recorder.
const int32_t* playRecordFields();

void playRecordBegin();
void playRecordSetMode(int32_t mode);
void playRecordStartSession();
void playRecordSetCharacters(int32_t p1, int32_t p2);
void playRecordStartGame();
void playRecordSetEvent(int32_t event);
void playRecordEventResult(int32_t flag1, int32_t flag2, int32_t grade);
void playRecordAddGameTime();
void playRecordAddSessionTime();
void playRecordCountContinue();
void playRecordAddModeTime();
void playRecordEnd();
