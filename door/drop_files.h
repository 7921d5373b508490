// The two files start-up reads: the door's configuration file and the
// BBS's door-information file, which become the DoorConfig.
#ifndef DOOR_DROP_FILES_H_
#define DOOR_DROP_FILES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "door/door.h"

// What start-up's reading of the two files found, beyond the DoorConfig:
// for the sysop's check.
struct DoorFilesReading {
  bool configOpened = false;
  std::vector<std::string> configItems;  // the items read, at most nine
  bool dropFileOpened = false;
  std::string dropFileFound;  // the path read, after the look-ups below
  std::vector<std::string> dropItems;  // the items read, at most 24
  size_t markItem = 0;         // item number of the graphics mark, 0 for none
  std::string fallbackReason;  // why the run falls back; empty when it does not
  std::string configError;     // why the configuration could not be read
  std::string dropFileError;   // why the door-information file could not
};

// Start-up's reading of the two files (its steps up to the local fallback),
// without opening anything but the two files: what the door would use.
// Returns false when the run falls back to a local one for the sysop. When
// `reading` is given it receives what was found.
//
// The door-information file is looked for the way BBSes write it: a path
// that names a folder means the DOOR.SYS inside it, and a path that does
// not exist is matched in its folder in any letter case ("door.sys"). A
// port written without its colon ("COM0", "COM1", "COM2") is read with it.
bool readDoorFiles(Door& door, const std::string& commandLine,
                   DoorFilesReading* reading = nullptr);

// Whether start-up refuses the port (it tells the sysop and ends with a
// non-zero status): a run that is no local fallback, on a port other than
// "COM0:", "COM1:" or "COM2:".
bool refusesPort(const DoorConfig& config);

// Start-up's cap: minutesLeft becomes timeCap when its value is larger.
void capMinutes(DoorConfig& config);

// Start-up's speed override: unless speedOverride is exactly "no" or "NO",
// it replaces portSpeed (also when it is empty).
void applySpeedOverride(DoorConfig& config);

#endif  // DOOR_DROP_FILES_H_
