// Reading the configuration file and the BBS's door-information file into
// the DoorConfig, as start-up does and the sysop's check shows.
#include "door/drop_files.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/drop_file.h"
#include "codecs/items.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/line.h"
#include "screen/ansi.h"

namespace {

constexpr size_t kConfigItems = 9;
// The files a folder given as the door-information file's path stands
// for: the newer one when both are there, the first one on a tie.
constexpr const char* kDoorSysName = "DOOR.SYS";
constexpr const char* kDoor32Name = "DOOR32.SYS";
// Both files are small; anything past this is never needed for 24 items.
constexpr size_t kMaxFileBytes = size_t{64} * 1024 * 1024;

bool isLocalFallback(const DoorConfig& config) {
  return config.linkMode == LinkMode::kLocalFallback;
}

Status readFileItems(Door& door, const std::string& path, size_t count,
                     std::vector<std::string>* items) {
  std::string text;
  Status read = door.files.readTextFile(path, kMaxFileBytes, &text);
  if (read.ok())
    *items = readItems(text, count);
  return read;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder == ".")
    return name;
  if (!folder.empty() && folder.back() == '/')
    return folder + name;
  return folder + "/" + name;
}

// Reads the first file in `folder` whose name is `name` in any letter
// case. The names are tried in sorted order, so an exact upper-case
// "DOOR.SYS" wins over "door.sys" when both are there. Without one that
// could be read: the failure of the last one tried, or `none` when no name
// matched.
Status readMatchInFolder(Door& door, const std::string& folder,
                         const std::string& name, std::string* found,
                         std::string* text, Status none) {
  std::vector<std::string> names;
  if (name.empty() || !door.files.listFolder(folder, &names).ok())
    return none;
  std::sort(names.begin(), names.end());
  Status last = std::move(none);
  for (const std::string& candidate : names) {
    if (strcasecmp(candidate.c_str(), name.c_str()) != 0)
      continue;
    std::string path = joinPath(folder, candidate);
    if (door.files.isFolder(path))
      continue;
    Status read = door.files.readTextFile(path, kMaxFileBytes, text);
    if (read.ok()) {
      *found = path;
      return read;
    }
    last = std::move(read);
  }
  return last;
}

// A folder that holds both kinds of drop file: the newer one is the one
// the BBS wrote for this visit, the other one a door run earlier left
// behind. Sets *choice to the reason; false keeps the DOOR.SYS.
bool door32IsNewer(Door& door, const std::string& doorSys,
                   const std::string& door32, std::string* choice) {
  double doorSysTime = 0;
  double door32Time = 0;
  if (!door.files.modificationTime(doorSys, &doorSysTime).ok() ||
      !door.files.modificationTime(door32, &door32Time).ok()) {
    *choice = "the folder also holds " + door32 +
              ", and their times cannot be read: DOOR.SYS is taken";
    return false;
  }
  if (door32Time == doorSysTime) {
    *choice = "the folder also holds " + door32 +
              ", written at the same time: DOOR.SYS is taken";
    return false;
  }
  bool newer = door32Time > doorSysTime;
  long long apart = static_cast<long long>(newer ? door32Time - doorSysTime
                                                 : doorSysTime - door32Time);
  std::string other = newer ? doorSys : door32;
  *choice =
      "the newer of the folder's two drop files, the one the BBS "
      "wrote for this visit: " +
      other + " is " +
      (apart < 1
           ? std::string("less than a second")
           : std::to_string(apart) + (apart == 1 ? " second" : " seconds")) +
      " older";
  return newer;
}

// BBSes differ in where and how they write the door-information file: a
// folder stands for the DOOR.SYS or DOOR32.SYS inside it, and a name that
// is not there is matched in any letter case, since Linux file names are
// case-sensitive and DOS ones were not.
// A failure tells why the path itself could not be read, or why the last
// name matched in its folder could not; *choice why one of a folder's two
// drop files was taken.
Status readDropFileText(Door& door, const std::string& path, std::string* found,
                        std::string* text, std::string* choice) {
  if (door.files.isFolder(path)) {
    Status none = Status::error(
        path + " holds no DOOR.SYS or DOOR32.SYS (in any letter case)");
    std::string doorSys, doorSysText, door32, door32Text;
    Status doorSysRead = readMatchInFolder(door, path, kDoorSysName, &doorSys,
                                           &doorSysText, none);
    Status door32Read =
        readMatchInFolder(door, path, kDoor32Name, &door32, &door32Text,
                          doorSysRead.ok() ? none : doorSysRead);
    bool hasDoorSys = doorSysRead.ok();
    if (hasDoorSys && door32Read.ok() &&
        door32IsNewer(door, doorSys, door32, choice)) {
      hasDoorSys = false;
    }
    if (hasDoorSys) {
      *found = doorSys;
      *text = std::move(doorSysText);
      return doorSysRead;
    }
    if (door32Read.ok()) {
      *found = door32;
      *text = std::move(door32Text);
    }
    return door32Read;
  }
  Status read = door.files.readTextFile(path, kMaxFileBytes, text);
  if (read.ok()) {
    *found = path;
    return read;
  }
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return readMatchInFolder(door, ".", path, found, text, read);
  }
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  return readMatchInFolder(door, folder, path.substr(slash + 1), found, text,
                           read);
}

// The configuration file: its fields are taken over only once all nine
// items were read.
bool readConfigFile(Door& door, DoorFilesReading* reading) {
  const std::string& path = door.config.configPath;
  std::vector<std::string> items;
  Status read = readFileItems(door, path, kConfigItems, &items);
  if (!read.ok()) {
    reading->fallbackReason = path + " cannot be read: " + read.message();
    reading->configError = read.message();
    return false;
  }
  reading->configOpened = true;
  reading->configItems = items;
  if (items.size() < kConfigItems) {
    reading->fallbackReason = path + " holds " + std::to_string(items.size()) +
                              " of the " + std::to_string(kConfigItems) +
                              " items";
    return false;
  }
  door.config.dropFilePath = items[0];
  door.config.bbsName = items[1];
  door.config.sysopFirstName = items[2];
  door.config.sysopLastName = items[3];
  door.config.speedOverride = items[8];
  return true;
}

// DOOR32.SYS: known by its name in any letter case, or by its shape.
bool isDoor32(const std::string& found, const std::string& text) {
  size_t slash = found.rfind('/');
  std::string name =
      slash == std::string::npos ? found : found.substr(slash + 1);
  return strcasecmp(name.c_str(), kDoor32Name) == 0 || hasDoor32Shape(text);
}

// DOOR.SYS: port, speed, name, and the graphics mark with the minutes in
// the item before it.
bool readDoorSys(Door& door, const std::string& text,
                 const StartOptions& options, DoorFilesReading* reading) {
  DoorSys file;
  bool whole = decodeDoorSys(text, options.callerName, &file);
  reading->dropItems = file.items;
  const std::string& found = reading->dropFileFound;
  if (file.items.size() < kDoorSysItems) {
    reading->fallbackReason = found + " holds " +
                              std::to_string(file.items.size()) + " of the " +
                              std::to_string(kDoorSysItems) + " items";
    return false;
  }
  if (!whole) {  // no mark, no minutes: a local run
    reading->fallbackReason =
        found + " has no graphics mark GR or NG among items 18 to 24";
    return false;
  }
  reading->markItem = file.markItem;
  reading->nameLine = file.nameLine;
  DoorConfig& config = door.config;
  // What is logged and stored is what is shown: no control byte of the
  // name may reach a terminal.
  config.callerName = printableText(file.name);
  config.minutesLeft = file.minutes;
  config.commPort = file.port;
  config.portSpeed = file.speed;
  config.graphicsMode =
      file.ansi ? GraphicsMode::kColor : GraphicsMode::kNoGraphics;
  return true;
}

// DOOR32.SYS. `lineGiven`: the sysop names the line, so its comm type and
// handle are not used.
bool readDoor32(Door& door, const std::string& text,
                const StartOptions& options, bool lineGiven,
                DoorFilesReading* reading) {
  Door32Sys file;
  bool whole = decodeDoor32Sys(text, options.callerName, &file);
  reading->dropItems = file.lines;
  reading->door32 = true;
  const std::string& found = reading->dropFileFound;
  if (!whole) {
    reading->fallbackReason =
        found + " holds " + std::to_string(file.lines.size()) + " of the " +
        std::to_string(kDoor32Lines) + " lines of a DOOR32.SYS";
    return false;
  }
  DoorConfig& config = door.config;
  if (lineGiven) {
    config.commPort = "COM1:";
  } else if (file.commType == CommType::kUnknown) {
    reading->fallbackReason = found +
                              " line 1 holds no comm type 0, 1 or 2: \"" +
                              printableText(file.lines[0]) + "\"";
    return false;
  } else if (file.commType != CommType::kLocal && !file.hasHandle) {
    reading->fallbackReason = found + " line 2 holds no handle: \"" +
                              printableText(file.handle) + "\"";
    return false;
  } else if (file.commType == CommType::kLocal) {
    config.commPort = "COM0:";  // a local call: no line
  } else {
    // The BBS's line: a telnet connection, or a line the BBS holds itself.
    config.commPort = "COM1:";
    config.lineSetting =
        (file.commType == CommType::kTelnet ? "telnet:fd:" : "fd:") +
        file.handle;
    reading->lineFrom = LineFrom::kDropFile;
  }
  config.portSpeed = file.speed;
  if (config.bbsName.empty())
    config.bbsName = file.bbsName;
  reading->nameLine = file.nameLine;
  config.callerName = printableText(file.name);
  config.minutesLeft = file.minutes;
  config.graphicsMode =
      file.ansi ? GraphicsMode::kColor : GraphicsMode::kNoGraphics;
  if (config.nodeName.empty())
    config.nodeName = printableText(file.node);
  return true;
}

// The door-information file, DOOR.SYS or DOOR32.SYS, and the line.
bool readDropFile(Door& door, const StartOptions& options,
                  DoorFilesReading* reading) {
  const std::string& path = door.config.dropFilePath;
  std::string text;
  Status read = readDropFileText(door, path, &reading->dropFileFound, &text,
                                 &reading->dropFileChoice);
  if (!read.ok()) {
    reading->fallbackReason = "the door-information file " + path +
                              " is not there (in any letter case) or cannot "
                              "be read: " +
                              read.message();
    reading->dropFileError = read.message();
    return false;
  }
  reading->dropFileOpened = true;
  DoorConfig& config = door.config;
  bool lineOption = !options.line.empty();
  if (isDoor32(reading->dropFileFound, text)) {
    // DOOR32.SYS stands for COM1:, whose setting in the environment is a
    // line the sysop gives.
    bool lineGiven = lineOption || door.line.givenFor("COM1:");
    if (!readDoor32(door, text, options, lineGiven, reading))
      return false;
    if (lineGiven) {
      reading->lineFrom =
          lineOption ? LineFrom::kOption : LineFrom::kEnvironment;
    }
  } else {
    if (!readDoorSys(door, text, options, reading))
      return false;
    if (lineOption) {
      reading->lineFrom = LineFrom::kOption;
    } else if (config.commPort != "COM0:") {
      reading->lineFrom = LineFrom::kPort;
    }
  }
  if (reading->lineFrom != LineFrom::kNone)
    config.linkMode = LinkMode::kRemote;
  return true;
}

void useLocalFallback(DoorConfig& config) {
  config.linkMode = LinkMode::kLocalFallback;
  config.callerName =
      printableText(config.sysopFirstName + " " + config.sysopLastName);
  config.graphicsMode = GraphicsMode::kMono;
  config.commPort = "CON";
  config.portSpeed = "Local";
  config.minutesLeft = "48";
}

std::string trimLeadingBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

bool readDoorFiles(Door& door, const std::string& commandLine,
                   DoorFilesReading* reading) {
  StartOptions options;
  options.configPath = commandLine;
  return readDoorFiles(door, options, reading);
}

bool readDoorFiles(Door& door, const StartOptions& options,
                   DoorFilesReading* reading) {
  DoorFilesReading unused;
  if (reading == nullptr)
    reading = &unused;
  *reading = DoorFilesReading();
  DoorConfig& config = door.config;
  config.configPath = trimLeadingBlanks(options.configPath);
  if (config.configPath.empty())
    config.configPath = kConfigFileName;
  config.lineSetting = options.line;
  config.nodeName = printableText(options.node);

  bool configRead = readConfigFile(door, reading);
  if (configRead && !options.dropFile.empty())
    config.dropFilePath = options.dropFile;  // in place of item 1
  if (configRead && readDropFile(door, options, reading))
    return true;
  reading->lineFrom = LineFrom::kNone;
  useLocalFallback(config);
  return false;
}

bool refusesPort(const DoorConfig& config) {
  if (isLocalFallback(config) || !config.lineSetting.empty())
    return false;
  const std::string& port = config.commPort;
  return port != "COM0:" && port != "COM1:" && port != "COM2:";
}

bool startedByBbs(Door& door, const StartOptions& options) {
  return !options.line.empty() || !door.console.keyboardIsTerminal();
}

std::string bbsRefusal(const DoorConfig& config,
                       const DoorFilesReading& reading) {
  if (isLocalFallback(config))
    return reading.fallbackReason;
  if (config.linkMode == LinkMode::kRemote)
    return "";
  // A local call puts the caller at the console, where nobody is.
  return reading.dropFileFound +
         (reading.door32 ? " line 1 is comm type 0" : " item 1 is COM0:") +
         ", a local call, and no line is given";
}

void capMinutes(DoorConfig& config) {
  if (config.timeCap < leadingNumber(config.minutesLeft)) {
    config.minutesLeft = std::to_string(config.timeCap);
  }
}

bool keepsBbsSpeed(const DoorConfig& config) {
  return config.speedOverride == "no" || config.speedOverride == "NO";
}

void applySpeedOverride(DoorConfig& config) {
  if (!keepsBbsSpeed(config))
    config.portSpeed = config.speedOverride;
}
