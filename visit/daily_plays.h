// The daily play limit: the log TODAY.DAT of the day's visits.
#ifndef VISIT_DAILY_PLAYS_H_
#define VISIT_DAILY_PLAYS_H_

#include "door/door.h"

// The day's play log, in the working folder.
constexpr const char* kPlayLogPath = "TODAY.DAT";

// Logs this visit and returns when the caller may play; otherwise shows the
// refusal and the Enter prompt, then raises kPlaysUsedUp. A log that
// cannot be read or written is a file fault.
void checkDailyPlays(Door& door);

#endif  // VISIT_DAILY_PLAYS_H_
