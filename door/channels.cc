// Writes and keys on the two channels, and the handling of line faults.
#include "door/channels.h"

#include <algorithm>

#include "door/ending.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/line.h"
#include "platform/signals.h"

namespace {

// How long a stalled modem may keep clear-to-send low before the caller is
// given up, and how often it is looked at meanwhile.
constexpr double kClearToSendWaitSeconds = 60;
constexpr double kModemPollSeconds = 0.05;
// A line that keeps failing while its modem lines look fine is treated as
// gone after this many faults in a row, so a broken driver cannot loop us.
constexpr int kMaxFaultsInARow = 10;
// How often a key wait looks at a device's carrier: nothing wakes a wait
// when carrier detect drops on a line that does not hang up.
constexpr double kCarrierLookSeconds = 1.0;

// A line operation failed with carrier and clear-to-send to be checked:
// returns when the line may be tried again.
void lineFault(Door& door, int* faultsInARow) {
  if (++*faultsInARow > kMaxFaultsInARow)
    raiseEnding(Ending::kCallerGone);
  waitForClearToSend(door);
}

}  // namespace

bool isRemote(const Door& door) {
  return door.config.linkMode == LinkMode::kRemote;
}

void writeConsole(Door& door, std::string_view text, bool lineEnd) {
  if (!lineEnd) {
    door.console.write(text);
    return;
  }
  std::string line(text);
  line += "\r\n";
  door.console.write(line);
}

void writeSerial(Door& door, std::string_view text, bool lineEnd) {
  std::string bytes = textInCharset(text, door.term.lineCharset);
  if (lineEnd)
    bytes += '\r';
  size_t done = 0;
  int faults = 0;
  while (done < bytes.size() && isRemote(door)) {
    size_t written = 0;
    LineStatus status =
        door.line.write(std::string_view(bytes).substr(done), &written);
    done += std::min(written, bytes.size() - done);
    if (status == LineStatus::kOk)
      break;
    if (status == LineStatus::kInterrupted) {
      actOnSignals(door);  // ends the visit; the write goes on otherwise
      continue;
    }
    lineFault(door, &faults);
  }
}

void waitForClearToSend(Door& door) {
  // A lost carrier ends the visit; a stalled modem is waited for, and the
  // interrupted line operation then carries on with what it had not sent.
  double giveUpAt = door.time.timeOfDay() + kClearToSendWaitSeconds;
  for (;;) {
    uint8_t status = door.line.modemStatus();
    if ((status & kCarrierDetect) == 0)
      raiseEnding(Ending::kCallerGone);
    if ((status & kClearToSend) != 0)
      return;
    if (door.time.timeOfDay() > giveUpAt)
      raiseEnding(Ending::kCallerGone);
    door.time.pause(kModemPollSeconds);
    actOnSignals(door);
  }
}

namespace {

// A device's carrier, as the door follows it between its looks: raises
// kCallerGone once it has stayed low for kCarrierTimeoutSeconds; else the
// seconds it may still stay low, or -1 while it is up.
double carrierLeft(Door& door) {
  double now = door.time.timeOfDay();
  double& lowSince = door.term.carrierLowSince;
  if ((door.line.modemStatus() & kCarrierDetect) != 0) {
    lowSince = -1;
    return -1;
  }
  if (lowSince < 0)
    lowSince = now;
  double left = lowSince + kCarrierTimeoutSeconds - now;
  if (left <= 0)
    raiseEnding(Ending::kCallerGone);
  return left;
}

}  // namespace

void waitForInput(Door& door, double seconds) {
  if (isRemote(door) && door.line.hasModemLines()) {
    double left = carrierLeft(door);
    if (left >= 0)
      seconds = std::min(seconds, left);
    seconds = std::min(seconds, kCarrierLookSeconds);
  }
  door.time.waitForInput(seconds);
}

void watchCarrier(Door& door) {
  if (!isRemote(door))
    return;
  if (door.line.hasModemLines()) {
    carrierLeft(door);
  } else if ((door.line.modemStatus() & kCarrierDetect) == 0) {
    raiseEnding(Ending::kCallerGone);  // the line has hung up
  }
}

std::string takeLineKey(Door& door) {
  int faults = 0;
  std::string key;
  while (isRemote(door)) {
    LineStatus status = door.line.readKey(&key);
    if (status == LineStatus::kOk)
      return key;  // "" when nothing waits on the line
    lineFault(door, &faults);
  }
  return {};
}

void takeLineAnswers(Door& door, TerminalAnswers* answers) {
  *answers = TerminalAnswers();
  int faults = 0;
  while (isRemote(door)) {
    if (door.line.readAnswers(answers) == LineStatus::kOk)
      break;
    lineFault(door, &faults);
  }
}

std::string takeInputKey(Door& door) {
  std::string key = takeLineKey(door);
  if (!key.empty())
    return key;
  if (door.term.keyboardClosed)
    return {};
  switch (door.console.readKeyboard(&key)) {
  case ConsoleInput::kKey:
    return key;
  case ConsoleInput::kNone:
    return {};
  case ConsoleInput::kClosed:
    door.term.keyboardClosed = true;
    // In a local run the keyboard is the caller's: its end is the
    // caller's hang-up. In a remote run the caller goes on on the line.
    if (!isRemote(door))
      raiseEnding(Ending::kCallerGone);
    return {};
  }
  return {};
}

void actOnSignals(Door& door) {
  switch (door.signals.take()) {
  case DoorSignal::kNone:
    return;
  case DoorSignal::kHangUp:
    raiseEnding(Ending::kCallerGone);
  case DoorSignal::kTerminate:
    raiseEnding(Ending::kTerminated);
  }
}
