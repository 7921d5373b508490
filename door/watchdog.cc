// The clock check: the visit's two deadlines and the console's minutes.
#include "door/watchdog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "door/channels.h"
#include "door/ending.h"
#include "platform/clock.h"
#include "screen/door_texts.h"

namespace {

constexpr double kTicksPerSecond = 100;
// How often long work looks at the caller's line: one or two system calls
// a look, well within the moment a hang-up may go unnoticed.
constexpr double kLineLookSeconds = 0.005;
constexpr long long kTicksPerMinute = 60LL * 100;

long long ticksOf(double seconds) {
  return std::llround(seconds * kTicksPerSecond);
}

// The door's clock at the time of day `time`: the start plus the whole
// ticks since it.
double clockAt(const Door& door, double time) {
  double start = door.clock.startTime;
  return start + static_cast<double>(ticksOf(time - start)) / kTicksPerSecond;
}

}  // namespace

double clockNow(const Door& door) {
  // Whole ticks since the start: the start-up's own moments do not take a
  // tick off the first screens.
  return clockAt(door, door.time.timeOfDay());
}

namespace {

// The clock check; true when it wrote the console's minutes field.
bool checkClock(Door& door) {
  actOnSignals(door);
  // A check in the same minute as the last, with both deadlines ahead, is
  // a reading of the time and nothing more (a flood of keys checks the
  // clock for every key).
  DoorClock& clock = door.clock;
  double time = door.time.timeOfDay();
  if (time < clock.nothingDueBefore && clock.endTime == clock.endSeen &&
      clock.idleDeadline >= clock.idleSeen) {
    return false;
  }
  double now = clockAt(door, time);
  if (now > door.clock.endTime)
    raiseEnding(Ending::kTimeLimit);
  if (now > door.clock.idleDeadline)
    raiseEnding(Ending::kAsleep);
  // Whole minutes of the ticks left, never negative here since now <=
  // endTime; counted in ticks, so no rounding of the sum of start and
  // length takes a minute off. The console's field is written only when
  // its text changes.
  long long ticksLeft = std::max(0LL, ticksOf(door.clock.endTime - now));
  long long minutes = ticksLeft / kTicksPerMinute;
  // The minutes change once the ticks left fall to the next whole minute;
  // counted half a tick early, as the clock rounds to its tick.
  clock.nothingDueBefore = std::min(
      {now + static_cast<double>(ticksLeft % kTicksPerMinute) / kTicksPerSecond,
       clock.endTime, clock.idleDeadline});
  clock.endSeen = clock.endTime;
  clock.idleSeen = clock.idleDeadline;
  if (minutes == door.clock.minutesFound)
    return false;  // the usual case: a key, and the same minute as before
  door.clock.minutesFound = minutes;
  door.config.minutesLeft = std::to_string(minutes);
  if (door.config.minutesLeft == door.term.consoleMinutes)
    return false;
  door.term.consoleMinutes = door.config.minutesLeft;
  writeConsole(door, consoleMinutesText(door.config.minutesLeft), false);
  return true;
}

}  // namespace

void checkDoorClock(Door& door) {
  checkClock(door);
}

void checkDoorClockOnNewScreen(Door& door) {
  if (checkClock(door))
    return;
  door.term.consoleMinutes = door.config.minutesLeft;
  writeConsole(door, consoleMinutesText(door.config.minutesLeft), false);
}

void watchLongWork(Door& door) {
  checkClock(door);
  double now = door.time.timeOfDay();
  double& lookedAt = door.term.lineLookedAt;
  if (lookedAt >= 0 && now >= lookedAt && now - lookedAt < kLineLookSeconds)
    return;
  lookedAt = now;
  watchCarrier(door);
}

double nextDutyDelay(const Door& door) {
  // Nothing on the screen changes and nothing is due before the minutes
  // field next changes or a deadline passes, all known in advance: a wait
  // sleeps until the first of them, not a moment longer than a minute.
  double now = clockNow(door);
  long long ticksLeft = std::max(0LL, ticksOf(door.clock.endTime - now));
  double delay =
      static_cast<double>(ticksLeft % kTicksPerMinute + 1) / kTicksPerSecond;
  delay = std::min(delay, door.clock.endTime - now + 0.001);
  delay = std::min(delay, door.clock.idleDeadline - now + 0.001);
  return std::max(delay, 0.001);
}
