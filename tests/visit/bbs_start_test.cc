// A BBS's start of the door: which line and which drop file a visit takes,
// which of the caller's names it goes by, a caller it cannot serve, and a
// serial device with nobody on it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "door/drop_files.h"
#include "scores/score_file.h"
#include "tests/support/fake_platform.h"
#include "visit/daily_plays.h"
#include "visit/run_visit.h"

namespace {

// A configuration whose item 1 names the drop file.
std::string configFor(const std::string& dropFile) {
  return dropFile +
         "\r\nTHE OIL WELL\r\nSam\r\nSysop\r\n0\r\n0\r\n0\r\n0\r\nno\r\n";
}
const std::string kConfig = configFor("DOOR.SYS");

// A DOOR.SYS of `count` lines as BBSes write it, with some lines replaced.
std::string doorSys(std::map<int, std::string> changes = {}, int count = 24) {
  std::map<int, std::string> lines;
  for (int n = 1; n <= count; ++n)
    lines[n] = "X";
  lines[1] = "COM1:";
  lines[5] = "2400";
  lines[10] = "JOE CALLER";
  lines[19] = "60";
  lines[20] = "GR";
  for (auto& [n, text] : changes)
    lines[n] = text;
  std::string file;
  for (auto& [n, text] : lines)
    file += text + "\r\n";
  return file;
}

// A DOOR32.SYS whose first two lines are the comm type and the handle.
std::string door32(const std::string& type, const std::string& handle,
                   const std::string& realName = "Ada Driller",
                   const std::string& alias = "Driller, Ada") {
  return type + "\r\n" + handle + "\r\n38400\r\nWWIV 5.9.0\r\n12\r\n" +
         realName + "\r\n" + alias + "\r\n20\r\n60\r\n1\r\n7\r\n";
}

StartOptions withLine(const std::string& line) {
  StartOptions options;
  options.line = line;
  return options;
}

TEST(BbsStart, ALineGivenWinsOverWhateverTheDropFileSaysOfIt) {
  struct Case {
    const char* name;
    std::string file;  // DOOR32.SYS when it starts like one, else DOOR.SYS
    std::string line;  // --line
    bool environment;  // PELKORN_COM1 is set
    LineFrom from;
    const char* lineSetting;  // "" opens the port's setting
    const char* port;
  } cases[] = {
      {"handle -1", door32("2", "-1"), "stdio", false, LineFrom::kOption,
       "stdio", "COM1:"},
      {"no handle", door32("2", ""), "stdio", false, LineFrom::kOption, "stdio",
       "COM1:"},
      {"comm type 0", door32("0", "0"), "telnet:fd:6", false, LineFrom::kOption,
       "telnet:fd:6", "COM1:"},
      {"a comm type of its own", door32("3", "5"), "fd:5", false,
       LineFrom::kOption, "fd:5", "COM1:"},
      {"a good handle", door32("2", "5"), "stdio", false, LineFrom::kOption,
       "stdio", "COM1:"},
      {"PELKORN_COM1 over comm type 0", door32("0", "0"), "", true,
       LineFrom::kEnvironment, "", "COM1:"},
      {"PELKORN_COM1 over a handle", door32("2", "5"), "", true,
       LineFrom::kEnvironment, "", "COM1:"},
      {"--line over PELKORN_COM1", door32("2", "5"), "fd:9", true,
       LineFrom::kOption, "fd:9", "COM1:"},
      {"DOOR.SYS's local call", doorSys({{1, "COM0:"}}), "stdio", false,
       LineFrom::kOption, "stdio", "COM0:"},
      {"DOOR.SYS's unserved port", doorSys({{1, "COM3:"}}), "stdio", false,
       LineFrom::kOption, "stdio", "COM3:"},
      // Without a line given the drop file still decides.
      {"DOOR32.SYS's handle", door32("2", "5"), "", false, LineFrom::kDropFile,
       "telnet:fd:5", "COM1:"},
      {"DOOR.SYS's port", doorSys(), "", true, LineFrom::kPort, "", "COM1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    // Named as BBSes name them: a DOOR32.SYS by its name.
    std::string name = c.file.starts_with("COM") ? "DOOR.SYS" : "DOOR32.SYS";
    platform.files.contents["PELKORN.CFG"] = configFor(name);
    platform.files.contents[name] = c.file;
    if (c.environment)
      platform.line.targets["COM1:"] = "telnet:fd:6";
    Door door(platform.seams());
    DoorFilesReading reading;
    ASSERT_TRUE(readDoorFiles(door, withLine(c.line), &reading))
        << reading.fallbackReason;
    EXPECT_EQ(reading.lineFrom, c.from);
    EXPECT_EQ(door.config.lineSetting, c.lineSetting);
    EXPECT_EQ(door.config.commPort, c.port);
    EXPECT_EQ(door.config.linkMode, LinkMode::kRemote);
    EXPECT_FALSE(refusesPort(door.config));
    // The caller, minutes and graphics are still the drop file's.
    bool isDoor32 = reading.door32;
    EXPECT_EQ(door.config.callerName, isDoor32 ? "Driller, Ada" : "JOE CALLER");
    EXPECT_EQ(door.config.minutesLeft, "60");
    EXPECT_EQ(door.config.graphicsMode, GraphicsMode::kColor);
  }
}

TEST(BbsStart, AFolderWithBothDropFilesGivesTheNewerOne) {
  struct Case {
    const char* name;
    double doorSysTime;  // < 0: no time to tell
    double door32Time;
    const char* found;
    const char* why;  // the start of the reason given
  } cases[] = {
      {"a stale DOOR.SYS, a fresh DOOR32.SYS", 1000, 2203, "node1/door32.sys",
       "the newer of the folder's two drop files, the one the BBS wrote for "
       "this visit: node1/DOOR.SYS is 1203 seconds older"},
      {"a stale DOOR32.SYS, a fresh DOOR.SYS", 2000.5, 2000, "node1/DOOR.SYS",
       "the newer of the folder's two drop files, the one the BBS wrote for "
       "this visit: node1/door32.sys is less than a second older"},
      {"written at once", 2000, 2000, "node1/DOOR.SYS",
       "the folder also holds node1/door32.sys, written at the same time"},
      {"no times to tell", -1, 2000, "node1/DOOR.SYS",
       "the folder also holds node1/door32.sys, and their times cannot be "
       "read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.files.contents["PELKORN.CFG"] = kConfig;
    platform.files.contents["node1/DOOR.SYS"] = doorSys({{10, "STALE CALLER"}});
    platform.files.contents["node1/door32.sys"] = door32("2", "5");
    platform.files.folders["node1"];
    if (c.doorSysTime >= 0)
      platform.files.modified["node1/DOOR.SYS"] = c.doorSysTime;
    platform.files.modified["node1/door32.sys"] = c.door32Time;
    Door door(platform.seams());
    DoorFilesReading reading;
    StartOptions options;
    options.dropFile = "node1";
    ASSERT_TRUE(readDoorFiles(door, options, &reading));
    EXPECT_EQ(reading.dropFileFound, c.found);
    EXPECT_TRUE(reading.dropFileChoice.starts_with(c.why))
        << reading.dropFileChoice;
    bool fresh32 = std::string(c.found).ends_with("door32.sys");
    EXPECT_EQ(door.config.callerName,
              fresh32 ? "Driller, Ada" : "STALE CALLER");
  }
  // A folder with one of them says nothing of a choice.
  FakePlatform platform;
  platform.files.contents["PELKORN.CFG"] = kConfig;
  platform.files.contents["node1/door32.sys"] = door32("2", "5");
  platform.files.folders["node1"];
  Door door(platform.seams());
  DoorFilesReading reading;
  StartOptions options;
  options.dropFile = "node1";
  ASSERT_TRUE(readDoorFiles(door, options, &reading));
  EXPECT_EQ(reading.dropFileFound, "node1/door32.sys");
  EXPECT_EQ(reading.dropFileChoice, "");
}

TEST(BbsStart, OneNameForOnePersonWhicheverDropFileTheBbsWrites) {
  // Magicka's two kinds of drop file for one person: DOOR.SYS gives the
  // real name at item 10 and the alias at line 36, DOOR32.SYS both.
  std::string longDoorSys =
      doorSys({{10, "Ada Driller"}, {25, ""}, {36, "Driller, Ada"}}, 52);
  std::string noAlias = doorSys({{10, "Ada Driller"}, {36, ""}}, 52);
  struct Case {
    const char* name;
    std::string file;
    CallerName asked;
    const char* caller;
    size_t line;
  } cases[] = {
      {"DOOR.SYS as written", longDoorSys, CallerName::kAsWritten,
       "Ada Driller", 10},
      {"DOOR.SYS, the real name", longDoorSys, CallerName::kRealName,
       "Ada Driller", 10},
      {"DOOR.SYS, the alias", longDoorSys, CallerName::kAlias, "Driller, Ada",
       36},
      {"DOOR.SYS without an alias", noAlias, CallerName::kAlias, "Ada Driller",
       10},
      {"a 24-line DOOR.SYS", doorSys({{10, "Ada Driller"}}), CallerName::kAlias,
       "Ada Driller", 10},
      {"DOOR32.SYS as written", door32("2", "5"), CallerName::kAsWritten,
       "Driller, Ada", 7},
      {"DOOR32.SYS, the real name", door32("2", "5"), CallerName::kRealName,
       "Ada Driller", 6},
      {"DOOR32.SYS, the alias", door32("2", "5"), CallerName::kAlias,
       "Driller, Ada", 7},
      {"DOOR32.SYS, no real name", door32("2", "5", ""), CallerName::kRealName,
       "Driller, Ada", 7},
      {"DOOR32.SYS, no alias", door32("2", "5", "Ada Driller", ""),
       CallerName::kAlias, "Ada Driller", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    std::string name = c.file.starts_with("COM") ? "DOOR.SYS" : "DOOR32.SYS";
    platform.files.contents["PELKORN.CFG"] = configFor(name);
    platform.files.contents[name] = c.file;
    Door door(platform.seams());
    DoorFilesReading reading;
    StartOptions options;
    options.callerName = c.asked;
    ASSERT_TRUE(readDoorFiles(door, options, &reading));
    EXPECT_EQ(door.config.callerName, c.caller);
    EXPECT_EQ(reading.nameLine, c.line);
  }
}

// ---- A caller the door cannot serve ----------------------------------------

TEST(BbsStart, ACallerIsRefusedWhereTheSysopWouldGetALocalGame) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string line;       // --line
    bool keyboardTerminal;  // a sysop may be at the keyboard
    const char* reason;     // what the log says, after its lead
  } cases[] = {
      {"no drop file, no terminal",
       {{"PELKORN.CFG", kConfig}},
       "",
       false,
       "the door-information file DOOR.SYS is not there (in any letter case) "
       "or cannot be read: cannot open DOOR.SYS: No such file or directory"},
      {"no drop file, a line given",
       {{"PELKORN.CFG", kConfig}},
       "stdio",
       true,
       "the door-information file DOOR.SYS is not there (in any letter case) "
       "or cannot be read: cannot open DOOR.SYS: No such file or directory"},
      {"no configuration, a line given",
       {},
       "fd:5",
       false,
       "PELKORN.CFG cannot be read: cannot open PELKORN.CFG: No such file or "
       "directory"},
      {"DOOR32.SYS without a handle",
       {{"PELKORN.CFG", configFor("DOOR32.SYS")},
        {"DOOR32.SYS", door32("2", "-1")}},
       "",
       false,
       "DOOR32.SYS line 2 holds no handle: \"-1\""},
      {"DOOR32.SYS's local call",
       {{"PELKORN.CFG", configFor("DOOR32.SYS")},
        {"DOOR32.SYS", door32("0", "6")}},
       "",
       false,
       "DOOR32.SYS line 1 is comm type 0, a local call, and no line is "
       "given"},
      {"DOOR.SYS's local call",
       {{"PELKORN.CFG", kConfig}, {"DOOR.SYS", doorSys({{1, "COM0:"}})}},
       "",
       false,
       "DOOR.SYS item 1 is COM0:, a local call, and no line is given"},
      {"no graphics mark, a line given",
       {{"PELKORN.CFG", kConfig}, {"DOOR.SYS", doorSys({{20, "X"}})}},
       "telnet:stdio",
       false,
       "DOOR.SYS has no graphics mark GR or NG among items 18 to 24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.files.contents = c.files;
    platform.console.keyboardTerminal = c.keyboardTerminal;
    RandomSource random;
    Visit visit(platform.seams(), random);
    EXPECT_EQ(runVisit(visit, withLine(c.line)), 1);
    // Nothing played, counted or recorded, nothing on the console (the
    // BBS's log) and the reason in the system log.
    EXPECT_EQ(platform.files.contents, c.files);
    EXPECT_EQ(platform.console.out, "");
    ASSERT_EQ(platform.log.lines.size(), 1u);
    EXPECT_EQ(platform.log.lines[0],
              std::string("a caller's visit was not started: ") + c.reason);
    // A caller on a given line is told, and given the time to read it.
    if (c.line.empty()) {
      EXPECT_EQ(platform.line.openCalls, 0);
    } else {
      EXPECT_EQ(platform.line.openedLine, c.line);
      EXPECT_EQ(platform.line.out,
                "PELKORN OIL cannot start for this call. Please tell the "
                "sysop.\r\n");
      EXPECT_EQ(platform.line.finishes, 1);
    }
  }
}

TEST(BbsStart, AtTheKeyboardTheSysopStillGetsTheLocalGame) {
  for (const std::string& file : {std::string(), door32("0", "0")}) {
    SCOPED_TRACE(file.empty() ? "no drop file" : "a local call");
    FakePlatform platform;
    platform.files.contents["PELKORN.CFG"] = configFor("DOOR32.SYS");
    if (!file.empty())
      platform.files.contents["DOOR32.SYS"] = file;
    RandomSource random;
    Visit visit(platform.seams(), random);
    EXPECT_EQ(runVisit(visit, StartOptions()), 0);
    EXPECT_EQ(platform.line.openCalls, 0);
    EXPECT_TRUE(platform.log.lines.empty());
    // It went as far as the first key wait, where it fell asleep.
    EXPECT_NE(platform.console.out.find("USER FELL ASLEEP!"), std::string::npos)
        << platform.console.out;
  }
}

// ---- A serial device with nobody on it -------------------------------------

TEST(BbsStart, ADeviceWithoutCarrierEndsTheVisitThroughTheCarrierPath) {
  struct Case {
    const char* name;
    double lostAfter;  // seconds from the start; 0: low from the start
  } cases[] = {
      {"carrier low from the start", 0},
      {"carrier lost at the title menu", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // What each run leaves: on a device whose driver gives no hang-up,
    // and on a line that hangs up with its carrier.
    std::map<std::string, std::string> left[2];
    for (bool device : {true, false}) {
      FakePlatform platform;
      platform.files.contents["PELKORN.CFG"] = kConfig;
      platform.files.contents["DOOR.SYS"] = doorSys();
      platform.console.keyboardTerminal = false;
      platform.line.deviceLine = device;
      double start = platform.clock.now;
      platform.line.carrierLostAt = start + c.lostAfter;
      RandomSource random;
      Visit visit(platform.seams(), random);
      EXPECT_EQ(runVisit(visit, StartOptions()), 0);
      EXPECT_LE(platform.clock.now - platform.line.carrierLostAt,
                kCarrierTimeoutSeconds + 2);
      EXPECT_NE(platform.console.out.find("JOE CALLER DROPPED CARRIER"),
                std::string::npos);
      EXPECT_FALSE(platform.line.isOpen);
      left[device ? 0 : 1] = platform.files.contents;
    }
    EXPECT_EQ(left[0], left[1]);
    EXPECT_EQ(left[0].count(kPlayLogPath), 1u);
  }
}

}  // namespace
