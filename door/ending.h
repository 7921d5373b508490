// How a visit ends. Wherever the reason comes up (the caller gone, the time
// up, a signal, the quit key, a file fault), the code raises a VisitEnding
// that says why and does not run the ending itself; the visit catches it
// and runs that ending once.
#ifndef DOOR_ENDING_H_
#define DOOR_ENDING_H_

#include <string>

#include "door/door.h"

enum class Ending {
  kQuit,              // the title menu's quit key: viewer, closing screen
  kFileFault,         // a data file failed: viewer, closing screen
  kCallerGone,        // carrier lost, line hung up, a local keyboard closed
  kTimeLimit,         // "TIME LIMIT EXCEEDED!!!"
  kAsleep,            // no key for five minutes
  kTerminated,        // SIGTERM or SIGINT: record the score and end at once
  kPlaysUsedUp,       // refused for the day: the closing screen
  kGraphicsDeclined,  // no to the graphics prompt: nothing more
};

// Thrown to end the visit; only the visit's runner catches it.
struct VisitEnding {
  Ending ending = Ending::kQuit;
};

[[noreturn]] void raiseEnding(Ending ending);

// Where an operation on the data file `path` failed, for `reason` (its file
// closed again by now): the reason goes to the system log once, and the
// file is not opened again in this visit. Then the one rule: raises
// kFileFault when door.fileFaults is kEndTheVisit; otherwise returns, and
// the caller abandons the operation.
void fileFault(Door& door, const std::string& path, const std::string& reason);

// True when `path` failed earlier in this visit: an operation on it gives
// up at once.
bool fileFailedBefore(const Door& door, const std::string& path);

#endif  // DOOR_ENDING_H_
