// The platform on a POSIX system: one object per seam, built together
// because the line, the console and the clock's wait share descriptors:
// the console on standard input and output (posix_console.cc), the
// caller's line (posix_line_port.cc over posix_line.cc), the clock and its
// poll() (posix_clock.cc), record files with fcntl locks (posix_files.cc),
// the BBS's signals (posix_signals.cc), the system log and the standard
// streams. With those files, the only place that reads errno.
#ifndef PLATFORM_POSIX_PLATFORM_H_
#define PLATFORM_POSIX_PLATFORM_H_

#include <memory>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/posix_options.h"
#include "platform/seams.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "platform/system_log.h"

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// no file the door opens later takes their place. Call it first.
void openStandardDescriptors();

class PosixPlatform {
 public:
  // Takes the keyboard into raw mode (when it is a terminal) and, when
  // asked, installs the signal handlers. One platform per process at a
  // time.
  explicit PosixPlatform(const PosixOptions& options);
  // Closes the line, then restores the console (restoreConsole) and puts
  // the signal handlers back.
  ~PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Line& line();
  Console& console();
  Clock& clock();
  Files& files();
  SystemLog& log();
  Signals& signals();
  StandardStreams& streams();
  Seams seams();

  // Puts the keyboard's terminal settings back as they were found, and
  // leaves a console the door wrote with its colours reset and the status
  // bar's row erased, the cursor at that row's start. Safe to call more
  // than once; the destructor calls it too. Call it before the process
  // ends so the sysop's terminal is usable again.
  void restoreConsole();
  // Whether the caller is on the serial line (a remote run); it decides
  // the automatic console mode. A successful Line::open sets it.
  void setRemote(bool remote);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

std::unique_ptr<PosixPlatform> makePosixPlatform(
    const PosixOptions& options = posixOptionsFromEnvironment());

#endif  // PLATFORM_POSIX_PLATFORM_H_
