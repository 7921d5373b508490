// The start-up sequence, in the order a visit needs it.
#include "visit/start_up.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "codecs/items.h"
#include "door/caller_charset.h"
#include "door/drop_files.h"
#include "door/ending.h"
#include "door/terminal.h"
#include "door/watchdog.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "platform/system_log.h"
#include "scores/score_file.h"
#include "screen/door_texts.h"
#include "visit/daily_plays.h"

namespace {

// The door's clock: the caller is let go two minutes before the minutes
// granted run out, and after five without a key.
void startClock(Door& door) {
  DoorConfig& config = door.config;
  capMinutes(config);
  DoorClock& clock = door.clock;
  // The clock counts its ticks from this very moment.
  clock.startTime = door.time.timeOfDay();
  clock.endTime =
      clock.startTime + leadingNumber(config.minutesLeft) * 60 - 120;
  clock.idleDeadline = clock.startTime + kIdleSeconds;
}

// False when the caller cannot be reached: nothing may go to a line that
// is not open, so the sysop is told on the console.
bool openLine(Door& door) {
  DoorConfig& config = door.config;
  if (!isRemote(door))
    return true;
  Status opened =
      door.line.open(config.commPort, config.lineSetting, config.portSpeed);
  if (opened.ok())
    return true;
  config.linkMode = LinkMode::kLocalCall;
  writeConsole(door, lineUnopenableText(opened.message()), true);
  return false;
}

// A BBS started the door for a caller it cannot serve: nothing is played,
// counted or recorded, and nothing goes to standard output, where a BBS
// keeps its log. The sysop reads the reason in the system log; a caller
// on a line given gets one line, and the time to read it.
void refuseTheCaller(Door& door, const StartOptions& options,
                     const std::string& reason) {
  door.log.report(notStartedLogText(reason));
  const DoorConfig& config = door.config;
  if (options.line.empty() ||
      !door.line.open(config.commPort, options.line, config.portSpeed).ok()) {
    return;
  }
  std::string_view text = kNotStartedText;
  // One try within the line's own time bounds: the caller may be gone.
  while (!text.empty()) {
    size_t written = 0;
    LineStatus status = door.line.write(text, &written);
    text.remove_prefix(std::min(written, text.size()));
    if (status != LineStatus::kOk)
      break;
  }
  door.line.finish();
}

// A caller without ANSI graphics is asked whether to go on.
void checkGraphics(Door& door) {
  if (door.config.graphicsMode == GraphicsMode::kColor)
    return;
  if (isRemote(door))
    writeSerial(door, kGraphicsPromptLead, false);
  clearScreen(door);
  sendDrawing(door, std::string(kGraphicsPromptText));
  waitForKey(door);
  const std::string& key = door.term.lastKey;
  if (key != "Y" && key != "y" && key != "\r")
    raiseEnding(Ending::kGraphicsDeclined);
}

}  // namespace

std::optional<int> startVisit(Visit& visit, const StartOptions& options) {
  Door& door = visit.door;
  DoorFilesReading reading;
  readDoorFiles(door, options, &reading);
  door.config.charset = charsetSettingOf(options);
  // The local fallback and a local call are for a sysop at the keyboard.
  if (startedByBbs(door, options)) {
    std::string reason = bbsRefusal(door.config, reading);
    if (!reason.empty()) {
      refuseTheCaller(door, options, reason);
      return 1;
    }
  }
  if (refusesPort(door.config)) {
    // Not served: the sysop hears of it, with the bell, at the console.
    writeConsole(door, kUnservedPortText, true);
    writeConsole(door, "\a", false);
    return 1;
  }
  startClock(door);
  // From here on a data file that fails ends the visit.
  door.fileFaults = FileFaults::kEndTheVisit;
  applySpeedOverride(door.config);
  if (!openLine(door))
    return 1;
  // Before the first screen: auto asks the caller's terminal.
  std::string how = settleCharset(door);
  if (door.config.charset.choice == CharsetChoice::kAuto)
    door.log.report(charsetLogText(door, how));
  checkGraphics(door);
  // A caller with no time left (two minutes or less were granted) goes
  // before the day's play is counted. Nothing goes to the console yet: its
  // minutes field comes with the first cleared screen.
  actOnSignals(door);
  if (clockNow(door) >= door.clock.endTime)
    raiseEnding(Ending::kTimeLimit);
  checkDailyPlays(door);
  visit.game.state.money = 0;
  lookupScoreRecord(door, visit.scores, 0);
  return std::nullopt;
}
