// Every seam to the operating system in one object, while the fakes and
// the POSIX code are taken apart into one object per seam.
#ifndef PLATFORM_PLATFORM_H_
#define PLATFORM_PLATFORM_H_

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/line.h"
#include "platform/seams.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "platform/system_log.h"

class Platform : public Line,
                 public Console,
                 public Clock,
                 public Files,
                 public SystemLog,
                 public Signals,
                 public StandardStreams {
 public:
  Seams seams() { return {*this, *this, *this, *this, *this, *this, *this}; }
  Line& line() { return *this; }
  Console& console() { return *this; }
  Clock& clock() { return *this; }
  Files& files() { return *this; }
  SystemLog& log() { return *this; }
  Signals& signals() { return *this; }
  StandardStreams& streams() { return *this; }
};

#endif  // PLATFORM_PLATFORM_H_
