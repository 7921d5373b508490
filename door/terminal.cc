// The Terminal's operations. Every text goes out whole, the line first and
// then the console.
#include "door/terminal.h"

#include <string>

#include "door/watchdog.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "screen/door_texts.h"

namespace {

constexpr double kBellSeconds = 0.9;
constexpr int kLocalKeysDiscarded = 10;
// The most keys thrown away from the line at once, about what one read of
// it brings: a flood goes on arriving while they are taken, and must not
// hold the door here.
constexpr int kLineKeysDiscarded = 4096;

}  // namespace

void pollKey(Door& door) {
  actOnSignals(door);
  door.term.lastKey = takeInputKey(door);
  if (!door.term.lastKey.empty()) {
    door.clock.idleDeadline = clockNow(door) + kIdleSeconds;
  }
}

void sendText(Door& door) {
  pollKey(door);
  door.term.outText += kCursorPark;
  if (isRemote(door))
    writeSerial(door, door.term.outText, false);
  writeConsole(door, door.term.outText, false);
  door.term.outText.clear();
}

void sendDrawing(Door& door, std::string text) {
  door.term.outText = std::move(text);
  sendText(door);
}

void sendLine(Door& door) {
  pollKey(door);
  if (isRemote(door)) {
    writeSerial(door, door.term.outText + "\r\n", true);
  }
  writeConsole(door, door.term.outText, true);
  door.term.outText.clear();
}

void clearScreen(Door& door) {
  pollKey(door);
  door.term.outText.clear();
  if (isRemote(door))
    writeSerial(door, kClearScreenText, true);
  // A whole new screen: a console that fell behind catches up from here.
  door.console.startScreen();
  writeConsole(door, kClearScreenText, true);
  checkDoorClockOnNewScreen(door);
  drawStatusBar(door);
}

void drawStatusBar(Door& door) {
  const DoorConfig& config = door.config;
  writeConsole(door,
               statusBarText(config.callerName, config.portSpeed,
                             config.minutesLeft, config.nodeName),
               true);
  door.term.consoleMinutes = config.minutesLeft;
  sendDrawing(door, std::string(kParkOnBlack));
}

void ringBell(Door& door) {
  pollKey(door);
  double start = door.time.timeOfDay();
  if (isRemote(door)) {
    writeSerial(door, "\a", true);
  } else {
    writeConsole(door, "\a", true);
  }
  // No keys are read during the bell's pause; a signal still ends it.
  for (;;) {
    double left = start + kBellSeconds - door.time.timeOfDay();
    if (left <= 0)
      break;
    door.time.pause(left);
    actOnSignals(door);
  }
}

void waitForEnter(Door& door) {
  door.term.outText = "\n";
  sendLine(door);
  sendDrawing(door, std::string(kEnterPromptText));
  // Only CR ends the wait; other keys are thrown away and, unlike pollKey,
  // do not postpone the inactivity deadline.
  for (;;) {
    checkDoorClock(door);
    std::string key = takeInputKey(door);
    if (key == "\r")
      break;
    if (key.empty())
      waitForInput(door, nextDutyDelay(door));
  }
  door.clock.idleDeadline = clockNow(door) + kIdleSeconds;
  sendDrawing(door, enterPromptEraseText());
}

void waitForKey(Door& door) {
  door.term.lastKey.clear();
  for (;;) {
    pollKey(door);
    checkDoorClock(door);
    if (!door.term.lastKey.empty())
      return;
    waitForInput(door, nextDutyDelay(door));
  }
}

void discardWaitingInput(Door& door) {
  if (isRemote(door)) {
    // Every key waiting on the line, each as a poll would take it, up to
    // a bound: the key wait after it checks the clock a moment later.
    for (int i = 0; i < kLineKeysDiscarded; ++i) {
      actOnSignals(door);
      std::string key = takeLineKey(door);
      if (key.empty())
        break;
      door.term.lastKey = std::move(key);
      door.clock.idleDeadline = clockNow(door) + kIdleSeconds;
    }
  } else {
    for (int i = 0; i < kLocalKeysDiscarded; ++i) {
      pollKey(door);
      if (door.term.lastKey.empty())
        break;  // nothing more is waiting
    }
  }
}

double doorTime(const Door& door) {
  return door.time.timeOfDay();
}
