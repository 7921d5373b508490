// The clock check: the visit's two deadlines and the console's minutes.
#include "door/watchdog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "door/channels.h"
#include "door/ending.h"
#include "screen/door_texts.h"

double clockNow(const Door& door) {
  constexpr double kTicksPerSecond = 100;
  return std::round(door.platform.timeOfDay() * kTicksPerSecond) /
         kTicksPerSecond;
}

void checkDoorClock(Door& door) {
  actOnSignals(door);
  double now = clockNow(door);
  if (now > door.clock.endTime)
    raiseEnding(Ending::kTimeLimit);
  if (now > door.clock.idleDeadline)
    raiseEnding(Ending::kAsleep);
  // Whole minutes left, never negative here since now <= endTime. The
  // console's field is written only when its text changes.
  auto minutes =
      static_cast<long long>(std::floor((door.clock.endTime - now) / 60));
  door.config.minutesLeft = std::to_string(minutes);
  if (door.config.minutesLeft == door.term.consoleMinutes)
    return;
  door.term.consoleMinutes = door.config.minutesLeft;
  writeConsole(door, consoleMinutesText(door.config.minutesLeft), false);
}

double nextDutyDelay(const Door& door) {
  double now = clockNow(door);
  double delay = 1.0;
  delay = std::min(delay, door.clock.endTime - now + 0.001);
  delay = std::min(delay, door.clock.idleDeadline - now + 0.001);
  return std::max(delay, 0.001);
}
