// The watchdog every key-wait loop runs, the sysop's status bar, and the
// one path by which a visit ends on quitting or on a failure.
#include "door/watchdog.h"

#include <cmath>
#include <string>

#include "door/terminal.h"
#include "scores/score_recording.h"
#include "scores/score_viewer.h"
#include "screen/ansi.h"

namespace {

// How long the error path waits for a stalled modem to raise clear-to-send
// again before it gives the caller up.
constexpr double kClearToSendWaitSeconds = 60;
constexpr double kModemPollSeconds = 0.05;

// Records a better score from inside the error path: a file failure there
// abandons the save instead of starting the error path again.
void recordScoreOnTheWayOut(Door& door) {
  bool wasInErrorPath = door.inErrorPath;
  door.inErrorPath = true;
  recordScore(door);
  door.inErrorPath = wasInErrorPath;
}

[[noreturn]] void endVisit(Door& door, const char* message) {
  door.term.outText = message;
  sendText(door);
  recordScoreOnTheWayOut(door);
  throw VisitOver{0};
}

}  // namespace

void actOnSignals(Door& door) {
  switch (door.platform.takeSignal()) {
  case DoorSignal::kNone:
    return;
  case DoorSignal::kHangUp:
    endForLostCaller(door);
  case DoorSignal::kTerminate:
    recordScoreOnTheWayOut(door);
    throw VisitOver{0};
  }
}

void endForLostCaller(Door& door) {
  recordScoreOnTheWayOut(door);
  writeConsole(door, door.config.callerName + " DROPPED CARRIER", true);
  door.config.linkMode.clear();
  returnToBbs(door);
}

void checkDoorClock(Door& door) {
  actOnSignals(door);
  double now = door.platform.timeOfDay();
  if (now > door.clock.endTime)
    endVisit(door, "TIME LIMIT EXCEEDED!!!");
  if (now > door.clock.idleDeadline) {
    endVisit(door, "USER FELL ASLEEP!  WHAT AN INSULT!");
  }
  // Whole minutes left, never negative here since now <= endTime.
  auto minutes =
      static_cast<long long>(std::floor((door.clock.endTime - now) / 60));
  door.config.minutesLeft = std::to_string(minutes);
  // The console's field is written only when its text changes.
  if (door.config.minutesLeft == door.term.consoleMinutes)
    return;
  door.term.consoleMinutes = door.config.minutesLeft;
  writeConsole(door,
               "\x1b[25;76H\x1b[37;44;1m" +
                   fieldText(door.config.minutesLeft, 3) + "\x1b[40m\x1b[1;1H",
               false);
}

void drawStatusBar(Door& door) {
  std::string bar = "\x1b[25;3H\x1b[37;44;1m" + std::string(76, ' ') +
                    "\x1b[25;5H" + door.config.callerName +
                    "\x1b[25;32HPELKORN OIL v1.1\x1b[25;60H" +
                    door.config.portSpeed + "\x1b[25;76H" +
                    fieldText(door.config.minutesLeft, 3) + "\x1b[5;3H\x1b[40m";
  writeConsole(door, bar, true);
  door.term.consoleMinutes = door.config.minutesLeft;
  door.term.outText = "\x1b[5;3H\x1b[40m";
  sendText(door);
}

void finishVisit(Door& door, Failure failure) {
  recordScoreOnTheWayOut(door);
  if (failure == Failure::kDeviceTimeout ||
      failure == Failure::kDeviceIoError) {
    // A lost carrier ends the visit; a stalled modem is waited for, and the
    // interrupted line operation then carries on with what it had not sent.
    double giveUpAt = door.platform.timeOfDay() + kClearToSendWaitSeconds;
    for (;;) {
      uint8_t status = door.platform.modemStatus();
      if ((status & kCarrierDetect) == 0)
        endForLostCaller(door);
      if ((status & kClearToSend) != 0)
        return;
      if (door.platform.timeOfDay() > giveUpAt)
        endForLostCaller(door);
      door.platform.pause(kModemPollSeconds);
      actOnSignals(door);
    }
  }
  door.inErrorPath = true;  // from here on a file failure ends nothing more
  clearScreen(door);
  showHighScores(door);
  returnToBbs(door);
}

void returnToBbs(Door& door) {
  clearScreen(door);
  door.term.outText = "\x1b[18;20H\x1b[36;1mReturning to \x1b[37;1m " +
                      door.config.bbsName + " \x1b[0m\x1b[33;1m...... ";
  sendText(door);
  throw VisitOver{0};
}

bool fileFailedBefore(const Door& door, const std::string& path) {
  return !door.failedFile.empty() && door.failedFile == path;
}

void fileFailure(Door& door, const std::string& path,
                 const std::string& reason) {
  if (door.failedFile.empty()) {
    door.failedFile = path;
    door.platform.logProblem("the visit of " + door.config.callerName +
                             " cannot use its file: " + reason);
  }
  if (!door.errorPathArmed || door.inErrorPath)
    return;
  finishVisit(door, Failure::kOther);
}
