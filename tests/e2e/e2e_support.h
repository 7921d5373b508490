// Runs the real door binary for end-to-end tests: the caller's serial line
// and the door's console are pseudo-terminals whose other ends the test
// holds, and what each side shows is read back from a libvterm screen.
#ifndef TESTS_E2E_E2E_SUPPORT_H_
#define TESTS_E2E_E2E_SUPPORT_H_

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An 80 by 25 terminal emulated by libvterm. Rows and columns count from
// 1, as the door's screens do.
//
// How a cell reads: libvterm keeps Unicode code points (cell.chars[0]; 0
// for a cell never written). libvterm's 8-bit mode folds bytes 128-255
// into 7-bit character sets and treats 128-159 as C1 controls, so a code
// page 437 byte could not be read back from it. A kCp437 screen therefore
// translates the bytes it is fed the way a code page 437 terminal shows
// them (platform/cp437.h: ESC, CR, LF, BEL, FF stay controls, every other
// byte its glyph) and feeds libvterm UTF-8. So cell(r, c) gives the
// glyph's code point (U+2588 for byte 219, U+263B for byte 2, 'A' for 'A')
// and cp437At(r, c) gives the byte back (219, 2, 'A'). A kUtf8 screen takes
// UTF-8 as it is, for a console that was told to speak it.
class EmulatedScreen {
 public:
  enum class Input { kCp437, kUtf8 };
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit EmulatedScreen(Input input = Input::kCp437);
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

 private:
  Input input_;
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
  // Standard input is /dev/null instead of the console: a keyboard that is
  // at end of file from the start.
  bool keyboardClosed = false;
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

  // Reads what the door sends for `ms` milliseconds, or until it ends.
  void pump(int ms);
  // Reads the door's output until `condition` holds, looking again after
  // every batch; false when `ms` milliseconds pass first or the door ends
  // without it.
  bool waitUntil(const std::function<bool()>& condition, int ms = 5000);
  // waitUntil a row of that screen holds the text.
  bool waitForCaller(std::string_view utf8, int ms = 5000);
  bool waitForConsole(std::string_view utf8, int ms = 5000);

  // Keys from the caller (on the line) and from the sysop (the console).
  void sendCaller(std::string_view bytes);
  void sendConsole(std::string_view bytes);
  // Closes the caller's side of the line: the modem hangs up.
  void hangUp();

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

  std::string folder_;
  pid_t pid_ = -1;
  int pidFd_ = -1;  // readable once the door has ended
  std::optional<int> exitStatus_;
  int lineMaster_ = -1, lineSlave_ = -1;
  int consoleMaster_ = -1, consoleSlave_ = -1;
  termios consoleBefore_{};
};

// True when the two settings agree in every flag and control character.
bool sameTermios(const termios& a, const termios& b);

#endif  // TESTS_E2E_E2E_SUPPORT_H_
