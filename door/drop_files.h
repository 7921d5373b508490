// The two files start-up reads: the door's configuration file and the
// BBS's door-information file, which become the DoorConfig.
#ifndef DOOR_DROP_FILES_H_
#define DOOR_DROP_FILES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "door/door.h"

// The configuration file a visit reads when the command line names none,
// in the working folder.
constexpr const char* kConfigFileName = "PELKORN.CFG";

// What the command line sets for a visit.
struct StartOptions {
  std::string configPath;  // blank means "PELKORN.CFG"
  std::string dropFile;    // the drop file, or its folder, in place of the
                           // configuration's item 1; "" keeps item 1
  std::string line;        // a line setting over the environment's ("")
  std::string node;        // the node, for the sysop's eyes ("")
};

// What start-up's reading of the two files found, beyond the DoorConfig:
// for the sysop's check.
struct DoorFilesReading {
  bool configOpened = false;
  std::vector<std::string> configItems;  // the items read, at most nine
  bool dropFileOpened = false;
  std::string dropFileFound;  // the path read, after the look-ups below
  bool door32 = false;        // the door-information file is a DOOR32.SYS
  // The items read, at most 24 of a DOOR.SYS, or the 11 lines of a
  // DOOR32.SYS.
  std::vector<std::string> dropItems;
  size_t nameLine = 0;  // DOOR32.SYS: the line the caller's name came from
  size_t markItem = 0;  // item number of the graphics mark, 0 for none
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
// that names a folder means the DOOR.SYS (else the DOOR32.SYS) inside it,
// and a path that does not exist is matched in its folder in any letter
// case ("door.sys"). A DOOR.SYS port written without its colon ("COM0",
// "COM1", "COM2") is read with it. A DOOR32.SYS gives the line setting of
// its comm type and handle (telnet:fd:N, fd:N, or a local call) unless the
// options name a line, and the node unless they name one.
bool readDoorFiles(Door& door, const StartOptions& options,
                   DoorFilesReading* reading = nullptr);
// The same with the configuration path alone.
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
