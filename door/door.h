// One visit's input and output: the configuration that start-up reads, the
// clock, the Terminal's state and the platform they all go through. The
// game's and the scores' state are records of their own.
#ifndef DOOR_DOOR_H_
#define DOOR_DOOR_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

struct DoorConfig {
  std::string configPath;    // the configuration file read at start-up
  std::string dropFilePath;  // the BBS's door-information file
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string speedOverride;  // "no"/"NO" keeps the BBS's speed
  std::string commPort;       // "COM0:", "COM1:", "COM2:", or "CON"
  std::string portSpeed;      // speed text; "Local" in a fallback run
  std::string callerName;     // control bytes shown as "?"
  std::string graphicsMode;   // "COLOR", "NG" or "MONO"
  std::string minutesLeft;    // whole minutes as text
  std::string linkMode;       // "REMOTE", "LOCAL" or empty
  // The caller's line when the command line or a DOOR32.SYS names it
  // ("telnet:fd:5", "stdio", a device); "" for the port's own setting.
  std::string lineSetting;
  std::string nodeName;  // the BBS's node, shown to the sysop; "" for none
  std::string timeCap = "45";  // minutes
  int playsPerDay = 1;
};

// A caller without a keystroke for this long is dropped.
constexpr double kIdleSeconds = 300;

// Times of day in seconds since midnight (past 86400 after midnight).
struct DoorClock {
  double startTime = 0;
  double endTime = 0;       // the visit is over once the time passes this
  double idleDeadline = 0;  // and once no key came for 300 seconds
  // The whole minutes the last clock check found, -1 before the first: a
  // check that finds the same leaves the texts as they are.
  long long minutesFound = -1;
  // Before this time of day nothing is due that the last full check did
  // not find (the next change of the minutes, either deadline), as long as
  // the end is the one it saw and the idle deadline no earlier.
  double nothingDueBefore = -1;
  double endSeen = 0;
  double idleSeen = 0;
};

struct Terminal {
  std::string outText;          // pending output, composed by every screen
  std::string lastKey;          // "" none, one byte, or NUL + scan code
  bool keyboardClosed = false;  // standard input ended; no more local keys
  // The minutes the console's status bar shows now: the clock check
  // rewrites the field only when they change.
  std::string consoleMinutes;
  // The time of day from which key waits have found a device's carrier
  // low; -1 while it is up.
  double carrierLowSince = -1;
  // When long work last looked at the line (time of day); -1 before.
  double lineLookedAt = -1;
};

struct Door {
  explicit Door(Platform& p) : platform(p) {}

  Platform& platform;
  DoorConfig config;
  DoorClock clock;
  Terminal term;
  // Once the clock runs, a file that fails ends the visit; before, the
  // local fallback decides.
  bool fileFaultsEndTheVisit = false;
  // An ending runs: a file that fails now is given up quietly, since the
  // visit is ending anyway.
  bool endingRuns = false;
  // The data file whose failure ended the visit: it is not opened again,
  // so no ending waits on it a second time.
  std::string failedFile;
};

// The caller's name as the door's files store it: the first 20 bytes, or
// padded with blanks to 20, in the field that opens every record of
// TODAY.DAT and PELKORN.DAT.
constexpr size_t kNameFieldOffset = 0;
constexpr size_t kNameFieldWidth = 20;
std::string storedName(std::string_view callerName);

#endif  // DOOR_DOOR_H_
