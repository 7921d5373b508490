// The time of day, the calendar, and the door's only two ways to let time
// pass: a pause, and the wait for input.
//
// The wait is the clock's, although it watches the caller's line, the
// local keyboard and the signals: what it does to the door is let time
// pass until something may have come, and a test's virtual clock moves
// only there (and in a pause), so a five-minute time-out takes no time.
// Keeping it on the line or the console instead would leave the other
// unwatched, or give two seams one poll. The POSIX clock holds the
// descriptors it polls through the line and the console it was built with.
#ifndef PLATFORM_CLOCK_H_
#define PLATFORM_CLOCK_H_

#include <string>

class Clock {
 public:
  virtual ~Clock() = default;

  // Seconds since midnight of the day the door started; keeps counting past
  // 86400 when a visit crosses midnight.
  virtual double timeOfDay() = 0;
  // Today's date as mm-dd-yyyy.
  virtual std::string todayDate() = 0;
  // Today's weekday, 0 for Sunday to 6 for Saturday.
  virtual int weekday() = 0;

  // Sleeps for the given seconds without reading input; a door signal cuts
  // it short.
  virtual void pause(double seconds) = 0;
  // Blocks until input may be waiting on the line or the console, a signal
  // arrives, or maxSeconds pass. Never spins.
  virtual void waitForInput(double maxSeconds) = 0;
};

#endif  // PLATFORM_CLOCK_H_
