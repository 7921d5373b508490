// Runs the real door binary for end-to-end tests: the caller's serial line
// and the door's console are pseudo-terminals whose other ends the test
// holds, and what each side shows is read back from a libvterm screen.
#ifndef TESTS_E2E_E2E_SUPPORT_H_
#define TESTS_E2E_E2E_SUPPORT_H_

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// An 80 by 25 terminal emulated by libvterm (or of fewer rows, as a BBS
// caller's 80 by 24). Rows and columns count from 1, as the door's screens
// do.
//
// How a cell reads: libvterm keeps Unicode code points (cell.chars[0]; 0
// for a cell never written). libvterm's 8-bit mode folds bytes 128-255
// into 7-bit character sets and treats 128-159 as C1 controls, so a code
// page 437 byte could not be read back from it. A kCp437 screen therefore
// translates the bytes it is fed the way a code page 437 terminal shows
// them (codecs/cp437.h: ESC, CR, LF, BEL, FF stay controls, every other
// byte its glyph) and feeds libvterm UTF-8. So cell(r, c) gives the
// glyph's code point (U+2588 for byte 219, U+263B for byte 2, 'A' for 'A')
// and cp437At(r, c) gives the byte back (219, 2, 'A'). A kUtf8 screen takes
// UTF-8 as it is, for a console that was told to speak it.
class EmulatedScreen {
 public:
  enum class Input { kCp437, kUtf8 };
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit EmulatedScreen(Input input = Input::kCp437, int rows = kRows);
  ~EmulatedScreen();
  EmulatedScreen(const EmulatedScreen&) = delete;
  EmulatedScreen& operator=(const EmulatedScreen&) = delete;

  void feed(std::string_view bytes);

  // The code point in a cell; U+0020 for a cell never written.
  char32_t cell(int row, int column) const;
  // The code page 437 byte whose glyph the cell shows; -1 for none.
  int cp437At(int row, int column) const;
  // The whole cell, with its colours and attributes.
  VTermScreenCell rawCell(int row, int column) const;
  // `length` cells from (row, column) as UTF-8 text.
  std::string text(int row, int column, int length) const;
  // A whole row as UTF-8, trailing blanks removed.
  std::string row(int row) const;
  // True when some row holds `utf8` (it cannot span rows).
  bool contains(std::string_view utf8) const;
  // Every row that is not blank, numbered, for failure messages.
  std::string dump() const;
  // The cursor position, 1-based.
  std::pair<int, int> cursor() const;
  // What the terminal answered to the requests among the bytes fed since
  // the last call (a cursor position request gets "ESC [ row ; column R",
  // as libvterm gives it from this screen), and clears it.
  std::string takeAnswers();
  int rows() const { return rows_; }

 private:
  Input input_;
  int rows_;
  VTerm* vterm_;
  VTermScreen* screen_;
};

// The values of the door-information file that tests vary; the other lines
// get plausible values.
struct Caller {
  std::string port = "COM1:";
  std::string speed = "19200";
  std::string name = "JOHN CALLER";
  std::string minutes = "60";
  std::string mark = "GR";  // "GR" or "NG"
};

// The 24 lines of a DOOR.SYS for the caller, as a BBS writes them.
std::vector<std::string> doorSysLines(const Caller& caller);
// The 9 lines of a PELKORN.CFG naming the door-information file.
std::vector<std::string> configLines(const std::string& doorSysPath);

struct DoorSetup {
  Caller caller;
  // Replaces the DOOR.SYS made from `caller` when not empty.
  std::vector<std::string> doorSys;
  // Replaces the PELKORN.CFG when not empty; "%DOORSYS%" in a line becomes
  // the DOOR.SYS path.
  std::vector<std::string> config;
  // Environment for the door, over the test's own: PELKORN_COM1 (the
  // caller's pseudo-terminal) and PELKORN_CONSOLE=cp437 are preset; an
  // entry with an empty value removes the variable.
  std::vector<std::pair<std::string, std::string>> env;
  EmulatedScreen::Input consoleInput = EmulatedScreen::Input::kCp437;
  // How the caller's terminal reads the line: code page 437, or UTF-8 (for
  // a door told to send UTF-8 or ASCII).
  EmulatedScreen::Input callerInput = EmulatedScreen::Input::kCp437;
  // The caller's terminal answers a cursor position request from its
  // screen, as a real one does: a UTF-8 screen has drawn nothing for the
  // door's zero-width space, a code page 437 one its three glyphs.
  bool answersCursorRequests = false;
  // On a telnet line, the client's answer to DO TERMINAL-TYPE: none (the
  // client ignores it), a refusal, or WILL and then this name when asked.
  enum class TerminalTypeReply { kNone, kRefuse, kName };
  TerminalTypeReply terminalTypeReply = TerminalTypeReply::kNone;
  std::string terminalType;
  // Standard input is /dev/null instead of the console: a keyboard that is
  // at end of file from the start.
  bool keyboardClosed = false;
  // Files put in the folder before the door starts, as (name, bytes): the
  // TODAY.DAT and PELKORN.DAT an earlier visit left behind, say.
  std::vector<std::pair<std::string, std::string>> files;
  // How the caller's line reaches the door (PELKORN_COM1 is set to match).
  enum class Line {
    kDevice,  // a pseudo-terminal the door opens by its name
    kStdio,   // the pseudo-terminal as the door's standard input and output
              // ("stdio"); standard error goes to the console's
    kSocket,  // one end of a socket pair, inherited as kLineDescriptor
              // ("fd:3"); the test holds the other end
    kTelnetSocket,  // the same as telnet ("telnet:fd:3")
    kTcp,           // a loopback listener the door connects to
                    // ("tcp:127.0.0.1:PORT"); the test accepts the call
    kTelnetTcp,     // the same as telnet ("telnet:tcp:127.0.0.1:PORT")
  };
  static constexpr int kLineDescriptor = 3;
  Line line = Line::kDevice;
  // kSocket and kTelnetSocket over TCP on the loopback interface instead of
  // a socket pair: the kind of socket a telnet BBS hands down.
  bool loopback = false;
  // The folder to run in, kept after the run; empty: a fresh temporary
  // folder, removed after it.
  std::string folder;
  // False: the console's pseudo-terminal is never read, like a sysop's
  // stalled terminal.
  bool readConsole = true;
  // Arguments after the program's name ("--check", a configuration path).
  std::vector<std::string> args;
  // Names of DOOR.SYS or PELKORN.CFG that the run leaves as the folder has
  // them (a FIFO, a link) instead of writing them.
  std::vector<std::string> keepFiles;
  // The program to start in place of the door built with the tests, as
  // the door's process sees the files (inside `root`).
  std::string program;
  // A root folder (a Debian installed by debootstrap) to start the door in:
  // the process changes its root there first, and `folder`, which must
  // lie inside it, is entered by its path within. Needs root.
  std::string root;
  // The user, group and supplementary groups to run as; uid -1 keeps the
  // test's. Needs root.
  uid_t uid = static_cast<uid_t>(-1);
  gid_t gid = static_cast<gid_t>(-1);
  std::vector<gid_t> groups;
};

// One run of the door in a fresh temporary folder.
class DoorRun {
 public:
  // Makes the folder, the two pseudo-terminals and the files, and starts
  // PELKORN_BINARY there. ADD_FAILURE when any of it fails (started()).
  explicit DoorRun(const DoorSetup& setup = {});
  // Kills a door still running and removes the folder.
  ~DoorRun();
  DoorRun(const DoorRun&) = delete;
  DoorRun& operator=(const DoorRun&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Processor time the door has used so far, user and system, in seconds.
  double cpuSeconds() const;
  const std::string& folder() const { return folder_; }

  // What the caller's terminal and the console show, and every byte each
  // has received.
  EmulatedScreen caller;
  EmulatedScreen console;
  std::string callerBytes;
  std::string consoleBytes;
  // The most bytes read from the caller's line in all; what the door sends
  // beyond them stays in the line unread, as with a modem that took no more.
  size_t callerReadLimit = static_cast<size_t>(-1);

  // Reads what the door sends for `ms` milliseconds, or until it ends.
  void pump(int ms);
  // Reads the door's output until `condition` holds, looking again after
  // every batch; false when `ms` milliseconds pass first or the door ends
  // without it.
  bool waitUntil(const std::function<bool()>& condition, int ms = 5000);
  // waitUntil a row of that screen holds the text.
  bool waitForCaller(std::string_view utf8, int ms = 5000);
  bool waitForConsole(std::string_view utf8, int ms = 5000);

  // True when the door has taken every byte sent to it on the line and the
  // keyboard and sits in a wait for input (ppoll on a descriptor it
  // reads), as /proc shows its process: not drawing, not in a pause.
  bool waitsForInput() const;

  // Keys from the caller (on the line) and from the sysop (the console).
  void sendCaller(std::string_view bytes);
  void sendConsole(std::string_view bytes);
  // Closes the caller's side of the line: the modem hangs up. On a socket
  // this is an orderly close: what the caller sent before still arrives
  // first. With `abort`, a socket's connection is reset instead, as a
  // connection that breaks off: nothing still on its way arrives.
  void hangUp(bool abort = false);

  // A storm from the caller: `prefix` once, then `pattern` again and again,
  // written from a thread of its own as fast as the line takes it, until
  // stopStorm (which gives the bytes sent). Nothing else may be sent to the
  // caller's line meanwhile.
  void startStorm(std::string prefix, std::string pattern);
  size_t stopStorm();
  // Bytes sent on the line that the door has not read yet.
  int unreadByTheDoor() const;
  // The door's resident memory now, and its peak so far, in kB (VmRSS and
  // VmHWM); -1 when they cannot be read.
  long residentKb() const;
  long peakResidentKb() const;

  // Waits up to `ms` for the door to end, reading its output meanwhile.
  // The exit status, 128 + the signal for a door killed by one, or nullopt
  // when it is still running.
  std::optional<int> waitForExit(int ms = 5000);

  // The console's terminal settings before the door started, and now.
  const termios& consoleTermiosBefore() const { return consoleBefore_; }
  termios consoleTermiosNow() const;

 private:
  // Waits up to `ms` for output and reads one batch of it. False when time
  // ran out or the door has ended.
  bool pumpOnce(int ms);
  void readFrom(int fd, EmulatedScreen& screen, std::string& log);
  void reap(int status);
  // On a telnet line the caller's terminal is behind a telnet client: it
  // shows the data bytes, never the protocol's commands.
  std::string callerView(std::string_view bytes);

  // Where the telnet client stands in the door's byte stream, the verb of
  // an option command and the sub-negotiation being read, and what it
  // answers of the terminal type.
  enum class TelnetStep : uint8_t { kData, kCommand, kOption, kSub, kSubIac };
  bool telnetLine_ = false;
  TelnetStep telnetStep_ = TelnetStep::kData;
  char telnetVerb_ = 0;
  std::string telnetSub_;
  std::string telnetReplies_;  // owed to the door, sent after each read
  DoorSetup::TerminalTypeReply terminalTypeReply_ =
      DoorSetup::TerminalTypeReply::kNone;
  std::string terminalType_;
  bool answersCursorRequests_ = false;

  std::string folder_;
  bool ownsFolder_ = true;  // a temporary folder, removed at the end
  bool readConsole_ = true;
  pid_t pid_ = -1;
  int pidFd_ = -1;  // readable once the door has ended
  std::optional<int> exitStatus_;
  int lineMaster_ = -1, lineSlave_ = -1;
  std::thread storm_;
  std::atomic<bool> stormStop_{false};
  std::atomic<size_t> stormSent_{0};
  int stormFlags_ = 0;  // the caller's end's file flags before the storm
  int consoleMaster_ = -1, consoleSlave_ = -1;
  termios consoleBefore_{};
};

// True when the two settings agree in every flag and control character.
bool sameTermios(const termios& a, const termios& b);

// ---- Playing the door ----------------------------------------------------
//
// Keys typed while the door draws may be dropped, so a test sends a key
// only once the door waits for one: DoorRun::waitsForInput tells, from
// what the system shows of the door's process. The minutes refresh on the
// console's row 25 ends in kClockRefreshTail; it comes only when the
// minutes change.

constexpr std::string_view kClockRefreshTail = "\x1b[40m\x1b[1;1H";

// Where the two logs stood at some moment, to wait for what came after.
struct OutputMark {
  size_t caller = 0;
  size_t console = 0;
};
OutputMark markOutput(const DoorRun& run);

// The console's bytes with the watchdog's minutes refreshes taken out.
std::string withoutClockRefreshes(std::string_view consoleBytes);

enum class Answer {
  kDrawn,     // the door drew something and waits for the next key
  kNothing,   // the door took the key, drew nothing and waits again
  kStopped,   // `stop` turned true first
  kEnded,     // the door ended
  kTimedOut,  // neither within the time
};
const char* answerName(Answer answer);

// Waits until the door, after `mark`, has drawn something (on the caller's
// line and the console) and is back in a key wait, with 80 ms of quiet to
// be sure. `stop` is looked at after every batch read.
Answer waitForAnswer(DoorRun& run, const OutputMark& mark, int ms = 8000,
                     const std::function<bool()>& stop = {});
// Sends the caller's key and waits for its answer as above; a key the door
// takes without drawing anything gives kNothing.
Answer pressKey(DoorRun& run, std::string_view key, int ms = 8000,
                const std::function<bool()>& stop = {});

// Waits for the title menu to be drawn and waiting for a key.
bool waitForTitleMenu(DoorRun& run, int ms = 8000);

// ---- The game screen, read back ------------------------------------------
//
// Board column x (1-24) takes screen columns 3x + 2 to 3x + 4, board row b
// (1-19) screen row b + 4. A cell is known by its left character (the pipe
// and a smiley use the middle one).

enum class SeenCell { kSea, kDirt, kOil, kEmptied, kRock, kSmiley, kUnknown };

SeenCell seenCell(const EmulatedScreen& screen, int column, int row);
// The money on the status line ("$" at row 1, column 66, then a blank and
// the digits); nullopt when no amount is shown there.
std::optional<long long> moneyShown(const EmulatedScreen& screen);
// The board column whose rig deck stands on row 4; 0 when none does.
int rigColumnShown(const EmulatedScreen& screen);
// Pipe sections on the rig: the "║" from row 1, column 34.
int pipeStockShown(const EmulatedScreen& screen);
// The level on the level bar ("LEVEL" and the digit on row 2); 0 for none.
int levelShown(const EmulatedScreen& screen);
// What a pump with the pipe's end at (column, row) pays as the screen shows
// the board: every oil cell reached from there through cavern cells by
// steps left, right and up, 100 x (row - 2) dollars each.
long long payShown(const EmulatedScreen& screen, int column, int row);

// A place for the pipe's end: an oil cell with nothing but dirt and oil
// above it in its column, so drilling to it costs no section.
struct OilTarget {
  int column = 0;
  int row = 0;
  long long pay = 0;  // payShown there
};
// The reachable oil cell in the shallowest row, the nearest to `fromColumn`
// among those; in row 3 a pump can meet no smiley face. nullopt for none.
std::optional<OilTarget> shallowestOil(const EmulatedScreen& screen,
                                       int fromColumn);
// The reachable oil cell that pays most, at `minRow` or deeper.
std::optional<OilTarget> richestOil(const EmulatedScreen& screen, int minRow);

// With a game waiting for a key and the pipe up: moves the rig over the
// target's column, drills down to its row and pumps. False, with the reason
// in *why, when a key goes unanswered or the screen disagrees on the way.
bool drillAndPump(DoorRun& run, const OilTarget& target, std::string* why);

// From the title menu: starts a game on `level` and pumps the shallowest
// oil. The money shown afterwards, or nullopt (with *why) on a failure.
std::optional<long long> playForMoney(DoorRun& run, int level,
                                      std::string* why);

// ---- The door's files, read back -----------------------------------------

// A file's bytes; nullopt when it cannot be read.
std::optional<std::string> fileBytes(const std::string& path);

// An 8-byte Microsoft Binary Format double: byte 7 the exponent E (0 means
// zero), bit 7 of byte 6 the sign, the other 55 bits (byte 6 down to byte 0)
// the fraction F; the value is (1 + F / 2^55) x 2^(E - 129).
double mbfValue(std::string_view eightBytes);

// PELKORN.DAT as 113-byte records: name at 0 (20 bytes), lastLevel at 20
// (16-bit little-endian), the eight score fields at 22, 32, 43, 58, 71, 83,
// 93 and 103, each 8 MBF bytes and then spaces up to the next.
constexpr size_t kStoredRecordSize = 113;
struct StoredRecord {
  std::string name;  // the 20 stored bytes
  int lastLevel = 0;
  double best[9] = {};  // by level; [0] unused
  // What is wrong with the record's layout ("" when nothing): padding that
  // is not spaces, a lastLevel outside 1-8, a score that is no whole number
  // of dollars or is negative.
  std::string damage;
};
// The whole records of the bytes, in file order.
std::vector<StoredRecord> storedRecords(std::string_view bytes);
// The first record stored under the name (space-padded to 20 bytes).
std::optional<StoredRecord> storedRecordOf(std::string_view bytes,
                                           std::string_view name);

#endif  // TESTS_E2E_E2E_SUPPORT_H_
