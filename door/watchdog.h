// The door's clock check, which every key-wait loop runs: the time limit,
// the inactivity time-out, and the minutes on the sysop's status bar.
#ifndef DOOR_WATCHDOG_H_
#define DOOR_WATCHDOG_H_

#include "door/door.h"

// The time of day as the deadlines and the minutes are counted: the start
// plus the whole ticks (hundredths of a second) since, so a 45-minute visit
// shows 43 minutes at its start, not the 42 of a clock a moment past it.
double clockNow(const Door& door);

// Raises kTimeLimit once the time of day is past endTime, else kAsleep once
// it is past idleDeadline; otherwise rewrites minutesLeft and, when they
// changed, the minutes on the console's status bar. Acts on a pending
// signal first.
void checkDoorClock(Door& door);

// The clock check of a cleared screen: checkDoorClock, and the console's
// minutes field written once whether they changed or not, as the first
// text on the new screen after the clear itself. An ignored key's check
// still writes nothing.
void checkDoorClockOnNewScreen(Door& door);

// For long work between key waits (ranking the callers, a scan of a large
// file), called every few milliseconds of it: the clock check (a signal,
// the time limit, the inactivity time-out) and, every few milliseconds, a
// look at the caller's line (watchCarrier). The visit's end is noticed
// within a few milliseconds of work; it raises the ending.
void watchLongWork(Door& door);

// Seconds a key wait may block before the next clock duty: the next change
// of the minutes shown (at most a minute away), or a deadline, whichever
// comes first. Nothing else on the screen changes while the door waits.
double nextDutyDelay(const Door& door);

#endif  // DOOR_WATCHDOG_H_
