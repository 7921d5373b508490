// Start-up: the configuration file and the BBS's door-information file
// become the DoorConfig, the clock starts, the line opens, and the caller
// is handed to the title menu.
#ifndef DOOR_START_UP_H_
#define DOOR_START_UP_H_

#include <string>

#include "door/door.h"

// The door's entry: runs start-up with the command-line text (the
// configuration file's path, "PELKORN.CFG" when blank), then the title
// menu. Never returns: every visit ends by throwing VisitOver.
[[noreturn]] void startDoor(Door& door, const std::string& commandLine);

// Start-up's reading of the two files (its steps up to the local fallback),
// without opening anything: what the door would use. Returns false when
// the run falls back to a local one for the sysop.
bool readDoorFiles(Door& door, const std::string& commandLine);

#endif  // DOOR_START_UP_H_
