// The daily play limit: the log TODAY.DAT of the day's visits.
#ifndef DOOR_PLAY_LOG_H_
#define DOOR_PLAY_LOG_H_

#include "door/door.h"

// The day's play log, in the working folder.
constexpr const char* kPlayLogPath = "TODAY.DAT";

// Logs this visit and returns when the caller may play; otherwise shows the
// refusal and ends the visit through the closing screen.
void checkDailyPlays(Door& door);

#endif  // DOOR_PLAY_LOG_H_
