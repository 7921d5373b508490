// The two files start-up reads: the door's configuration file and the
// BBS's door-information file, which become the DoorConfig.
#ifndef DOOR_DROP_FILES_H_
#define DOOR_DROP_FILES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "codecs/charset.h"
#include "codecs/drop_file.h"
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
  CallerName callerName = CallerName::kAsWritten;
  // The caller's character set as --charset names it (nullopt: not
  // given), and PELKORN_CHARSET as the environment holds it ("": unset).
  std::optional<CharsetChoice> charset;
  std::string environmentCharset;
};

// Where the caller's line comes from.
enum class LineFrom {
  kNone,         // no line: a local call, or the local fallback
  kOption,       // --line, whatever the drop file says of the line
  kEnvironment,  // the environment's setting of DOOR32.SYS's port COM1:
  kDropFile,     // DOOR32.SYS's comm type and handle
  kPort,         // DOOR.SYS's port, through the environment or its default
};

// What start-up's reading of the two files found, beyond the DoorConfig:
// for the sysop's check.
struct DoorFilesReading {
  bool configOpened = false;
  std::vector<std::string> configItems;  // the items read, at most nine
  bool dropFileOpened = false;
  std::string dropFileFound;  // the path read, after the look-ups below
  // Why a folder's DOOR.SYS or DOOR32.SYS was taken when it holds both;
  // empty otherwise.
  std::string dropFileChoice;
  bool door32 = false;  // the door-information file is a DOOR32.SYS
  // The items read, at most 24 of a DOOR.SYS, or the 11 lines of a
  // DOOR32.SYS.
  std::vector<std::string> dropItems;
  // Where the caller's name came from: DOOR32.SYS's line 6 or 7, DOOR.SYS's
  // item 10 or its line 36 (the alias of the longer layouts).
  size_t nameLine = 0;
  size_t markItem = 0;  // item number of the graphics mark, 0 for none
  LineFrom lineFrom = LineFrom::kNone;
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
// that names a folder means the DOOR.SYS or the DOOR32.SYS inside it (the
// newer of the two when it holds both: the BBS's for this visit; DOOR.SYS
// when their times cannot tell), and a path that does not exist is matched
// in its folder in any letter case ("door.sys"). A DOOR.SYS port written
// without its colon ("COM0", "COM1", "COM2") is read with it.
//
// The line: a line the sysop gives wins over whatever the drop file says
// of it, whatever the port, comm type or handle: --line, else for a
// DOOR32.SYS the environment's setting of COM1: when it names one. Else a
// DOOR32.SYS's comm type and handle give it (telnet:fd:N, fd:N, or a local
// call), and a DOOR.SYS's port. A DOOR32.SYS gives the node unless the
// options name one.
bool readDoorFiles(Door& door, const StartOptions& options,
                   DoorFilesReading* reading = nullptr);
// The same with the configuration path alone.
bool readDoorFiles(Door& door, const std::string& commandLine,
                   DoorFilesReading* reading = nullptr);

// Whether start-up refuses the port (it tells the sysop and ends with a
// non-zero status): a run that is no local fallback, on a port other than
// "COM0:", "COM1:" or "COM2:", and no line given for it.
bool refusesPort(const DoorConfig& config);

// Whether a BBS started the door for a caller: a line is given (--line), or
// standard input is no terminal, so no sysop can be at the keyboard. Such a
// run plays on a line or not at all.
bool startedByBbs(Door& door, const StartOptions& options);

// Why a run that a BBS started may not play, after readDoorFiles: the files
// cannot be used (the local fallback's reason), or the drop file names a
// local call with no line given. "" when the visit plays on its line.
std::string bbsRefusal(const DoorConfig& config,
                       const DoorFilesReading& reading);

// Start-up's cap: minutesLeft becomes timeCap when its value is larger.
void capMinutes(DoorConfig& config);

// Whether the configuration keeps the BBS's speed: its override is exactly
// "no" or "NO".
bool keepsBbsSpeed(const DoorConfig& config);

// Start-up's speed override: unless keepsBbsSpeed, speedOverride replaces
// portSpeed (also when it is empty).
void applySpeedOverride(DoorConfig& config);

#endif  // DOOR_DROP_FILES_H_
