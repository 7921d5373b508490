// A virtual clock for tests: the time moves only when the door pauses or
// waits for input, so a five-minute time-out takes no time. A wait ends
// when the next scripted input is due (the fakes of the line, the console
// and the signals tell it when), or when its time is up.
#ifndef TESTS_SUPPORT_FAKE_CLOCK_H_
#define TESTS_SUPPORT_FAKE_CLOCK_H_

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"

constexpr double kFakeNever = std::numeric_limits<double>::infinity();

// Thrown when the virtual clock runs past giveUpAt: a door that would hang.
struct FakeClockRanAway : std::runtime_error {
  FakeClockRanAway() : std::runtime_error("virtual clock ran away") {}
};

// A fake whose scripted input can end a wait.
class FakeWakeSource {
 public:
  virtual ~FakeWakeSource() = default;
  // When the next input is due, kFakeNever for none.
  virtual double nextWake(double now) const = 0;
};

class FakeClock : public Clock {
 public:
  double now = 36000;  // 10:00:00
  std::string date = "12-22-2026";
  int weekdayNumber = 2;           // Tuesday
  double giveUpAt = 40 * 86400.0;  // the clock never gets this far
  int waits = 0;                   // calls of waitForInput
  // What a wait watches; FakePlatform fills it with its own fakes.
  std::vector<const FakeWakeSource*> wakeSources;

  // Moves the clock forward to t (never back).
  void advanceTo(double t) {
    if (t > now)
      now = t;
    if (now > giveUpAt)
      throw FakeClockRanAway();
  }

  double timeOfDay() override { return now; }
  std::string todayDate() override { return date; }
  int weekday() override { return weekdayNumber; }
  void pause(double seconds) override { advanceTo(now + seconds); }
  void waitForInput(double maxSeconds) override {
    ++waits;
    double next = now + std::max(0.0, maxSeconds);
    for (const FakeWakeSource* source : wakeSources)
      next = std::min(next, source->nextWake(now));
    advanceTo(next);
  }
};

#endif  // TESTS_SUPPORT_FAKE_CLOCK_H_
