#include "door/start_up.h"

#include <string>
#include <vector>

#include "door/items.h"
#include "door/play_log.h"
#include "door/terminal.h"
#include "door/watchdog.h"
#include "scores/score_file.h"
#include "screen/title_menu.h"

namespace {

constexpr size_t kConfigItems = 9;
constexpr size_t kDropFileItems = 24;
constexpr size_t kMarkFirstItem = 18;  // the graphics mark is searched in
constexpr size_t kMarkLastItem = 24;   // items 18 to 24
constexpr double kIdleSeconds = 300;
// Both files are small; anything past this is never needed for 24 items.
constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;

std::vector<std::string> readFileItems(Door& door, const std::string& path,
                                       size_t count) {
  std::string text;
  if (!door.platform.readTextFile(path, kMaxFileBytes, &text)) return {};
  return readItems(text, count);
}

// The configuration file: its fields are taken over only once all nine
// items were read.
bool readConfigFile(Door& door) {
  std::vector<std::string> items =
      readFileItems(door, door.config.configPath, kConfigItems);
  if (items.size() < kConfigItems) return false;
  door.config.dropFilePath = items[0];
  door.config.bbsName = items[1];
  door.config.sysopFirstName = items[2];
  door.config.sysopLastName = items[3];
  door.config.speedOverride = items[8];
  return true;
}

// The door-information file: port, speed, name, and the graphics mark with
// the minutes in the item before it.
bool readDropFile(Door& door) {
  std::vector<std::string> items =
      readFileItems(door, door.config.dropFilePath, kDropFileItems);
  if (items.size() < kDropFileItems) return false;
  size_t mark = 0;
  for (size_t n = kMarkFirstItem; n <= kMarkLastItem; ++n) {
    if (items[n - 1] == "GR" || items[n - 1] == "NG") mark = n;
  }
  if (mark == 0) return false;  // no mark, no minutes: a local run
  DoorConfig& config = door.config;
  config.callerName = items[9];
  config.minutesLeft = items[mark - 2];
  config.commPort = items[0];
  config.portSpeed = items[4];
  config.graphicsMode = items[mark - 1] == "GR" ? "COLOR" : items[mark - 1];
  return true;
}

void useLocalFallback(DoorConfig& config) {
  config.linkMode = "LOCAL";
  config.callerName = config.sysopFirstName + " " + config.sysopLastName;
  config.graphicsMode = "MONO";
  config.commPort = "CON";
  config.portSpeed = "Local";
  config.minutesLeft = "48";
}

std::string trimLeadingBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Ports the door does not serve: it says so on the console, rings the
// bell there, and ends without serving the caller.
[[noreturn]] void refusePort(Door& door) {
  writeConsole(door, "ONLY COM1: AND COM2: ARE SUPPORTED!", true);
  writeConsole(door, "\a", false);
  throw VisitOver{1};
}

bool isServedPort(const std::string& port) {
  return port == "COM0:" || port == "COM1:" || port == "COM2:";
}

void startClock(Door& door) {
  DoorConfig& config = door.config;
  if (valueOf(config.timeCap) < valueOf(config.minutesLeft)) {
    config.minutesLeft = config.timeCap;
  }
  DoorClock& clock = door.clock;
  clock.startTime = door.platform.timeOfDay();
  clock.endTime = clock.startTime + valueOf(config.minutesLeft) * 60 - 120;
  clock.idleDeadline = clock.startTime + kIdleSeconds;
}

void openLine(Door& door) {
  DoorConfig& config = door.config;
  config.serialOpenSpec = config.commPort + config.portSpeed + ",N,8,1,CD3000";
  if (!isRemote(door)) return;
  std::string err;
  if (!door.platform.serialOpen(config.commPort, config.portSpeed, &err)) {
    // The caller cannot be reached: nothing may go to a line that is not
    // open, so the sysop is told on the console and the door ends.
    config.linkMode.clear();
    writeConsole(door, "PELKORN OIL: cannot open the caller's line: " + err,
                 true);
    throw VisitOver{1};
  }
}

// A caller without ANSI graphics is asked whether to go on.
void checkGraphics(Door& door) {
  if (door.config.graphicsMode == "COLOR") return;
  if (isRemote(door)) writeSerial(door, "\f   ", false);
  clearScreen(door);
  door.term.outText = "ANSI GRAPHICS REQUIRED, CONTINUE?   [Y/n] ";
  sendText(door);
  waitForKey(door);
  const std::string& key = door.term.lastKey;
  if (key != "Y" && key != "y" && key != "\r") throw VisitOver{0};
}

}  // namespace

bool readDoorFiles(Door& door, const std::string& commandLine) {
  DoorConfig& config = door.config;
  config.timeCap = "45";
  config.playsPerDay = 1;
  config.configPath = trimLeadingBlanks(commandLine);
  if (config.configPath.empty()) config.configPath = "PELKORN.CFG";

  if (readConfigFile(door) && readDropFile(door)) {
    if (config.commPort != "COM0:") config.linkMode = "REMOTE";
    config.modemStatusPort =
        config.commPort == "COM1:" ? 1022 : config.commPort == "COM2:" ? 766 : 0;
    return true;
  }
  useLocalFallback(config);
  return false;
}

void startDoor(Door& door, const std::string& commandLine) {
  readDoorFiles(door, commandLine);
  DoorConfig& config = door.config;
  if (config.linkMode != "LOCAL" && !isServedPort(config.commPort)) {
    refusePort(door);
  }
  startClock(door);
  door.errorPathArmed = true;
  if (config.speedOverride != "no" && config.speedOverride != "NO") {
    config.portSpeed = config.speedOverride;
  }
  openLine(door);
  checkGraphics(door);
  checkDailyPlays(door);
  door.game.money = 0;
  lookupScoreRecord(door, 0);
  titleMenu(door);
}
