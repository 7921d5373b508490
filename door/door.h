// One visit's input and output: the configuration that start-up reads, the
// clock, the Terminal's state and the seams to the operating system they
// go through. The game's and the scores' state are records of their own.
#ifndef DOOR_DOOR_H_
#define DOOR_DOOR_H_

#include <cstdint>
#include <string>

#include "codecs/charset.h"
#include "platform/seams.h"

// The door's fixed limits: a visit gets at most this many minutes, however
// many the BBS grants, and a caller this many visits a day.
constexpr int kTimeCapMinutes = 45;
constexpr int kPlaysPerDay = 1;

// How the caller reaches the door.
enum class LinkMode {
  kLocalCall,      // no line: the drop file names a local call, or the line
                   // is closed for the rest of the visit
  kRemote,         // the caller is on the line (and the console mirrors it)
  kLocalFallback,  // the files could not be used: the sysop plays locally
};

// What the caller's terminal shows, as the drop file says.
enum class GraphicsMode {
  kColor,       // ANSI colour: DOOR.SYS's mark GR, a DOOR32.SYS emulation
  kNoGraphics,  // DOOR.SYS's mark NG, DOOR32.SYS's emulation 0
  kMono,        // the local fallback's
};

// The mode as the sysop's check shows it: "COLOR", "NG" or "MONO".
std::string graphicsModeName(GraphicsMode mode);

// Where the caller's character set comes from.
enum class CharsetFrom : uint8_t {
  kDefault,      // nothing chose one: code page 437
  kOption,       // --charset
  kEnvironment,  // PELKORN_CHARSET
};

// The caller's character set as chosen for a visit.
struct CharsetSetting {
  CharsetChoice choice = CharsetChoice::kCp437;
  CharsetFrom from = CharsetFrom::kDefault;
  std::string ignored;  // a PELKORN_CHARSET that names none, as written
};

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
  GraphicsMode graphicsMode = GraphicsMode::kMono;
  std::string minutesLeft;  // whole minutes as text
  LinkMode linkMode = LinkMode::kLocalCall;
  // The caller's line when the command line or a DOOR32.SYS names it
  // ("telnet:fd:5", "stdio", a device); "" for the port's own setting.
  std::string lineSetting;
  std::string nodeName;  // the BBS's node, shown to the sysop; "" for none
  int timeCap = kTimeCapMinutes;  // minutes
  int playsPerDay = kPlaysPerDay;
  CharsetSetting charset;
};

// What a data file that fails does to the visit (see fileFault). The visit
// sets it as it goes: before the clock runs the local fallback decides
// what a failed file means, so the operation is abandoned; while the visit
// is played the visit ends; once an ending runs, the operation is
// abandoned again, since the visit is ending anyway.
enum class FileFaults {
  kAbandonTheOperation,
  kEndTheVisit,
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
  // What the line's texts go out in: code page 437 as they are, or
  // translated for the caller's terminal. The console's are never.
  Charset lineCharset = Charset::kCp437;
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
  explicit Door(const Seams& seams)
      : line(seams.line),
        console(seams.console),
        time(seams.clock),
        files(seams.files),
        log(seams.log),
        signals(seams.signals) {}

  // The seams a visit goes through; a .cc file includes the header of each
  // one it uses (platform/line.h, ...).
  Line& line;
  Console& console;
  Clock& time;
  Files& files;
  SystemLog& log;
  Signals& signals;

  DoorConfig config;
  DoorClock clock;
  Terminal term;
  FileFaults fileFaults = FileFaults::kAbandonTheOperation;
  // The data file whose failure ended the visit: it is not opened again,
  // so no ending waits on it a second time.
  std::string failedFile;
};

#endif  // DOOR_DOOR_H_
