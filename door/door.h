// The door's whole state for one run, in one record passed by reference:
// the configuration, the clock, the Terminal, the game and the score state,
// with references to the platform and the random source.
#ifndef DOOR_DOOR_H_
#define DOOR_DOOR_H_

#include <string>

#include "game/board.h"
#include "game/game_state.h"
#include "game/random_source.h"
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
  std::string callerName;
  std::string graphicsMode;    // "COLOR", "NG" or "MONO"
  std::string minutesLeft;     // whole minutes as text
  std::string linkMode;        // "REMOTE", "LOCAL" or empty
  int modemStatusPort = 0;     // 1022 for COM1:, 766 for COM2:, else 0
  std::string serialOpenSpec;  // commPort + portSpeed + ",N,8,1,CD3000"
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
};

struct Terminal {
  std::string outText;          // pending output, composed by every screen
  std::string lastKey;          // "" none, one byte, or NUL + scan code
  bool keyboardClosed = false;  // standard input ended; no more local keys
  // The minutes the console's status bar shows now: the clock check
  // rewrites the field only when they change.
  std::string consoleMinutes;
};

// The kinds of failure the error path tells apart.
enum class Failure {
  kNone,           // the quit key: no failure at all
  kDeviceTimeout,  // the line's carrier or clear-to-send stayed low
  kDeviceIoError,  // the line failed a transfer or hung up
  kOther,          // anything else: a file that cannot be read or written
};

// Thrown to end the visit; only main catches it.
struct VisitOver {
  int exitStatus = 0;
};

struct Door {
  Door(Platform& p, RandomSource& r) : platform(p), random(r) {}

  Platform& platform;
  RandomSource& random;
  DoorConfig config;
  DoorClock clock;
  Terminal term;
  Board board;
  GameState game;
  int levelNumber = 0;          // level of the last score lookup, 0 before it
  bool errorPathArmed = false;  // from the clock's start: failures end the
                                // visit
  bool inErrorPath = false;     // finishVisit runs: no second file attempt
  // The data file whose failure ended the visit: it is not opened again,
  // so no ending waits on it a second time.
  std::string failedFile;
};

#endif  // DOOR_DOOR_H_
