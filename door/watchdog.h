// The door watchdog and the ways a visit ends: the clock check that every
// key-wait loop runs, the sysop's status bar, the quit-and-failure path and
// the closing screen.
#ifndef DOOR_WATCHDOG_H_
#define DOOR_WATCHDOG_H_

#include <string>

#include "door/door.h"

// Ends the visit (throws VisitOver) when the time limit or the inactivity
// deadline has passed; otherwise refreshes the minutes on the console's
// status bar. Also acts on a pending signal.
void checkDoorClock(Door& door);

// Draws the sysop's status bar on row 25 of the console.
void drawStatusBar(Door& door);

// The error path and the quit path. Records a better score first. With a
// device failure it checks the carrier: gone ends the visit on the console
// alone; present waits for clear-to-send and returns, so the interrupted
// line operation carries on. Every other kind ends through the high-score
// viewer and the closing screen. Never returns except in that one case.
void finishVisit(Door& door, Failure failure);

// The closing screen, then the end of the visit (throws VisitOver).
[[noreturn]] void returnToBbs(Door& door);

// Where an operation on the data file `path` failed, for `reason`: the
// reason goes to the system log and the file is not opened again in this
// visit. Before the clock starts, nothing more happens (the local fallback
// decides); after it, the error path runs. Never returns once the error
// path is armed, except inside the error path itself, where the failed
// operation is simply abandoned. REQUIRES: the file is closed again.
void fileFailure(Door& door, const std::string& path,
                 const std::string& reason);

// True when `path` failed earlier in this visit (see fileFailure): a file
// operation gives up on it at once.
bool fileFailedBefore(const Door& door, const std::string& path);

// Acts on a signal from the BBS or the system: a hang-up ends the visit as
// a lost carrier does; SIGTERM or SIGINT records the score and ends the
// visit at once, without waiting on a caller who may be gone.
void actOnSignals(Door& door);

// The caller is gone (carrier lost, line hung up, a local caller's keyboard
// closed): records a better score, tells the console, and shows the closing
// screen on the console alone.
[[noreturn]] void endForLostCaller(Door& door);

#endif  // DOOR_WATCHDOG_H_
