// How the door's POSIX platform is set up: its descriptors, the console's
// encoding, where the caller's line of each port is, and the bounds of its
// waits; read from the environment at start.
#ifndef PLATFORM_POSIX_OPTIONS_H_
#define PLATFORM_POSIX_OPTIONS_H_

#include <string>

// How long a file operation waits for another node to let go of a file.
constexpr double kLockWaitSeconds = 5.0;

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

// Reads the options from the environment: PELKORN_CONSOLE (consoleMode),
// LC_ALL / LC_CTYPE / LANG (locale), PELKORN_COM1 and PELKORN_COM2 (the
// lines' settings, when set and non-empty). The descriptors are 0 and 1.
PosixOptions posixOptionsFromEnvironment();

// PELKORN_CHARSET as the environment holds it: the caller's character set
// a BBS or the sysop gives the door without --charset; "" when unset.
std::string charsetFromEnvironment();

#endif  // PLATFORM_POSIX_OPTIONS_H_
