// The platform on a POSIX system: the console on standard input and output,
// the caller's line on a serial device, a pseudo-terminal, standard input
// and output or an inherited descriptor (raw or telnet), record files with
// fcntl locks, and the signals a BBS sends.
#ifndef PLATFORM_POSIX_PLATFORM_H_
#define PLATFORM_POSIX_PLATFORM_H_

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/posix_files.h"

struct PosixOptions {
  int keyboardFd = 0;  // the local keyboard; -1 for none
  int consoleFd = 1;   // the local console's output
  // Installs the signal handlers (SIGHUP, SIGTERM, SIGINT; SIGPIPE ignored)
  // and blocks those signals outside the platform's waits. Off in tests
  // that share the process with a test runner.
  bool handleSignals = true;
  // "utf8" translates console output from code page 437 to UTF-8, "cp437"
  // sends it as it is (and either writes a remote run's console that is no
  // terminal); anything else decides by the run and the locale: UTF-8 in a
  // remote run whose locale names UTF-8, as it is otherwise.
  std::string consoleMode;
  std::string locale;  // the first of LC_ALL, LC_CTYPE, LANG set non-empty
  // Where the caller of "COM1:" and "COM2:" is:
  //   a device path   a serial device or pseudo-terminal the door opens
  //   "stdio"         the door's standard input and output, from the BBS's
  //                   pseudo-terminal or pipes. The run is remote in every
  //                   way, but has no console: console output goes
  //                   nowhere and no local keys are read, from the line's
  //                   opening to the end of the run
  //   "fd:N"          descriptor N, inherited from the BBS: a socket or a
  //                   terminal
  //   "telnet:fd:N"   the same carrying raw telnet, which the door then
  //                   speaks: it offers echo, no go-aheads and binary both
  //                   ways, answers the client's options, takes commands
  //                   out of the input (CR NUL and CR LF come in as CR) and
  //                   doubles 0xFF going out
  //   "telnet:stdio"  telnet on standard input and output
  //   "tcp:HOST:PORT" a TCP connection the door makes to the BBS's port
  //                   (HOST an address or localhost), also after "telnet:"
  // A Line::open may name its own setting instead (a --line or a
  // DOOR32.SYS handle). In a remote run the console is written only when
  // it is a terminal or consoleMode asks for it.
  // A terminal among standard input and output or descriptor N is raw while
  // the line is open. The carrier drops on end of file, a hang-up, EIO, a
  // reset or closed connection, or SIGHUP.
  std::string com1Device = "/dev/ttyS0";
  std::string com2Device = "/dev/ttyS1";
  // Set when the environment gave the setting above, not its default.
  bool com1Given = false;
  bool com2Given = false;
  int stdinFd = 0;   // the caller's input in a stdio run
  int stdoutFd = 1;  // the caller's output in a stdio run
  // The system log's socket for SystemLog::report; empty logs nothing.
  std::string syslogPath = "/dev/log";
  // How long a file operation waits for another node's lock, in seconds.
  double lockWaitSeconds = kLockWaitSeconds;
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// no file the door opens later takes their place. Call it first.
void openStandardDescriptors();

// Reads the options from the environment: PELKORN_CONSOLE (consoleMode),
// LC_ALL / LC_CTYPE / LANG (locale), PELKORN_COM1 and PELKORN_COM2 (the
// lines' settings, when set and non-empty). The descriptors are 0 and 1.
PosixOptions posixOptionsFromEnvironment();

// The platform plus what only the program's entry point needs.
class PosixPlatform : public Platform {
 public:
  // Puts the keyboard's terminal settings back as they were found, and
  // leaves a console the door wrote with its colours reset and the status
  // bar's row erased, the cursor at that row's start. Safe to call more
  // than once; the destructor calls it too. Call it before the process
  // ends so the sysop's terminal is usable again.
  virtual void restoreConsole() = 0;
  // Whether the caller is on the serial line (a remote run); it decides
  // the automatic console mode. A successful Line::open sets it.
  virtual void setRemote(bool remote) = 0;
};

// Takes the keyboard into raw mode (when it is a terminal) and, when asked,
// installs the signal handlers. One platform per process at a time.
std::unique_ptr<PosixPlatform> makePosixPlatform(
    const PosixOptions& options = posixOptionsFromEnvironment());

#endif  // PLATFORM_POSIX_PLATFORM_H_
