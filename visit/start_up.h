// Start-up: from the two files to the caller's first screen. The files
// become the DoorConfig, the clock starts, the line opens, a caller without
// ANSI graphics is asked whether to go on, the day's plays are counted and
// the caller's score record is looked up.
#ifndef VISIT_START_UP_H_
#define VISIT_START_UP_H_

#include <optional>
#include <string>

#include "door/drop_files.h"
#include "visit/visit.h"

// Runs start-up with the command line's options. Returns the exit status
// when the door cannot serve the caller (a port it does not serve, a line
// that cannot be opened: the sysop is told on the console; a BBS's start
// whose drop file cannot be used or names a local call: the reason goes to
// the system log, the caller on a given line gets one line, and nothing is
// counted or recorded); nullopt when the title menu is next. Raises the ending
// of a caller who declines the graphics prompt, has no time left, or has used
// the day's plays.
std::optional<int> startVisit(Visit& visit, const StartOptions& options);

#endif  // VISIT_START_UP_H_
