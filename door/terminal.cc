// The Terminal's operations. Every text goes out whole, the line first and
// then the console; a line fault goes to the error path, and the bytes not
// yet sent follow once the line is back.
#include "door/terminal.h"

#include <algorithm>
#include <string>

#include "door/watchdog.h"

namespace {

constexpr double kBellSeconds = 0.9;
// A line that keeps failing while its modem lines look fine is treated as
// gone after this many faults in a row, so a broken driver cannot loop us.
constexpr int kMaxFaultsInARow = 10;

Failure failureOf(LineStatus status) {
  return status == LineStatus::kTimeout ? Failure::kDeviceTimeout
                                        : Failure::kDeviceIoError;
}

// Runs the error path for a line fault. Returns when the line is usable
// again; ends the visit otherwise.
void lineFault(Door& door, LineStatus status, int* faultsInARow) {
  if (++*faultsInARow > kMaxFaultsInARow)
    endForLostCaller(door);
  finishVisit(door, failureOf(status));
}

// Takes one key the way pollKey does, without touching lastKey or the
// inactivity deadline: the line's bytes first, then the local keyboard.
std::string takeKey(Door& door) {
  int faults = 0;
  while (isRemote(door)) {
    size_t waiting = 0;
    LineStatus status = door.platform.serialBytesWaiting(&waiting);
    if (status == LineStatus::kOk && waiting > 0) {
      char byte = 0;
      status = door.platform.serialReadByte(&byte);
      if (status == LineStatus::kOk)
        return std::string(1, byte);
    }
    if (status == LineStatus::kOk)
      break;  // nothing on the line
    lineFault(door, status, &faults);
  }
  if (door.term.keyboardClosed)
    return {};
  std::string key;
  switch (door.platform.readConsoleKey(&key)) {
  case ConsoleInput::kKey:
    return key;
  case ConsoleInput::kNone:
    return {};
  case ConsoleInput::kClosed:
    door.term.keyboardClosed = true;
    // In a local run the keyboard is the caller's: its end is the
    // caller's hang-up. In a remote run the caller goes on on the line.
    if (!isRemote(door))
      endForLostCaller(door);
    return {};
  }
  return {};
}

// How long a key-wait may block before the next clock duty: the minutes on
// the status bar once a second, or a deadline that comes sooner.
double nextDutyDelay(const Door& door) {
  double now = door.platform.timeOfDay();
  double delay = 1.0;
  delay = std::min(delay, door.clock.endTime - now + 0.001);
  delay = std::min(delay, door.clock.idleDeadline - now + 0.001);
  return std::max(delay, 0.001);
}

}  // namespace

bool isRemote(const Door& door) {
  return door.config.linkMode == "REMOTE";
}

void writeConsole(Door& door, std::string_view text, bool lineEnd) {
  if (!lineEnd) {
    door.platform.consoleWrite(text);
    return;
  }
  std::string line(text);
  line += "\r\n";
  door.platform.consoleWrite(line);
}

void writeSerial(Door& door, std::string_view text, bool lineEnd) {
  std::string bytes(text);
  if (lineEnd)
    bytes += '\r';
  size_t done = 0;
  int faults = 0;
  while (done < bytes.size() && isRemote(door)) {
    size_t written = 0;
    LineStatus status = door.platform.serialWrite(
        std::string_view(bytes).substr(done), &written);
    done += std::min(written, bytes.size() - done);
    if (status == LineStatus::kOk)
      break;
    if (status == LineStatus::kInterrupted) {
      actOnSignals(door);  // ends the visit; the write goes on otherwise
      continue;
    }
    lineFault(door, status, &faults);
  }
}

void pollKey(Door& door) {
  actOnSignals(door);
  door.term.lastKey = takeKey(door);
  if (!door.term.lastKey.empty()) {
    door.clock.idleDeadline = door.platform.timeOfDay() + kIdleSeconds;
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
  constexpr std::string_view kClear = "\x1b[0m\x1b[2J";
  if (isRemote(door))
    writeSerial(door, kClear, true);
  // A whole new screen: a console that fell behind catches up from here.
  door.platform.consoleStartScreen();
  writeConsole(door, kClear, true);
  checkDoorClock(door);
  drawStatusBar(door);
}

void ringBell(Door& door) {
  pollKey(door);
  double start = door.platform.timeOfDay();
  if (isRemote(door)) {
    writeSerial(door, "\a", true);
  } else {
    writeConsole(door, "\a", true);
  }
  // No keys are read during the bell's pause; a signal still ends it.
  for (;;) {
    double left = start + kBellSeconds - door.platform.timeOfDay();
    if (left <= 0)
      break;
    door.platform.pause(left);
    actOnSignals(door);
  }
}

void waitForEnter(Door& door) {
  door.term.outText = "\n";
  sendLine(door);
  door.term.outText =
      "\x1b[23;27H\x1b[33;40;1mPress [\x1b[37;1mEnter\x1b[33;1m] To Continue";
  sendText(door);
  // Only CR ends the wait; other keys are thrown away and, unlike pollKey,
  // do not postpone the inactivity deadline.
  std::string key;
  for (;;) {
    checkDoorClock(door);
    key = takeKey(door);
    if (key == "\r")
      break;
    if (key.empty())
      door.platform.waitForInput(nextDutyDelay(door));
  }
  door.clock.idleDeadline = door.platform.timeOfDay() + kIdleSeconds;
  door.term.outText = "\x1b[23;27H" + std::string(27, ' ');
  sendText(door);
}

void waitForKey(Door& door) {
  door.term.lastKey.clear();
  for (;;) {
    pollKey(door);
    checkDoorClock(door);
    if (!door.term.lastKey.empty())
      return;
    door.platform.waitForInput(nextDutyDelay(door));
  }
}
