// The clock check: the visit's two deadlines and the console's minutes.
#include "door/watchdog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "door/channels.h"
#include "door/ending.h"
#include "screen/door_texts.h"

namespace {

constexpr double kTicksPerSecond = 100;
constexpr long long kTicksPerMinute = 60 * 100;

long long ticksOf(double seconds) {
  return std::llround(seconds * kTicksPerSecond);
}

}  // namespace

double clockNow(const Door& door) {
  // Whole ticks since the start: the start-up's own moments do not take a
  // tick off the first screens.
  double start = door.clock.startTime;
  return start +
         static_cast<double>(ticksOf(door.platform.timeOfDay() - start)) /
             kTicksPerSecond;
}

void checkDoorClock(Door& door) {
  actOnSignals(door);
  double now = clockNow(door);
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
  if (minutes == door.clock.minutesFound)
    return;  // the usual case: a key, and the same minute as before
  door.clock.minutesFound = minutes;
  door.config.minutesLeft = std::to_string(minutes);
  if (door.config.minutesLeft == door.term.consoleMinutes)
    return;
  door.term.consoleMinutes = door.config.minutesLeft;
  writeConsole(door, consoleMinutesText(door.config.minutesLeft), false);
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
