// The clock on POSIX: the time of day counted on the monotonic clock from
// the wall clock's time at the start, the calendar, and the one wait, a
// poll() on the caller's line, the keyboard and the signals together.
#ifndef PLATFORM_POSIX_CLOCK_H_
#define PLATFORM_POSIX_CLOCK_H_

#include <string>

#include "platform/clock.h"

class PosixConsole;
class PosixLinePort;
class PosixSignals;

class PosixClock : public Clock {
 public:
  // The wait watches the line and the keyboard, and lets the signals in.
  PosixClock(PosixLinePort& line, PosixConsole& console, PosixSignals& signals);

  double timeOfDay() override;
  std::string todayDate() override;
  int weekday() override;
  void pause(double seconds) override;
  void waitForInput(double maxSeconds) override;

 private:
  PosixLinePort& line_;
  PosixConsole& console_;
  PosixSignals& signals_;
  double startOfDay_ = 0;      // seconds since local midnight at creation
  double monotonicStart_ = 0;  // CLOCK_MONOTONIC_COARSE at creation
};

#endif  // PLATFORM_POSIX_CLOCK_H_
