// Start-up scenarios: the two files, the local fallback, the clock, the
// line and the graphics prompt.
#include "visit/start_up.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "door/drop_files.h"
#include "tests/support/door_fixture.h"
#include "visit/run_visit.h"

namespace {

// Moves the cursor to row 5, column 3. The expected graphics prompt texts end with this sequence,
// so it is kept in one place.
const std::string kPark = "\x1b[5;3H";

// Builds a configuration of nine items: the drop file's path, the BBS name, the sysop's first and
// last name, four zeros and the speed override. Nine is the number the reader asks for; with eight
// it falls back. The speed "no" leaves the drop file's speed in force, while a number such as
// "19200" replaces it.
std::string configFile(const std::string& speed = "no",
                       const std::string& dropFilePath = "DOOR.SYS") {
  return dropFilePath +
         "\r\nTHE OIL WELL\r\nSam\r\nSysop\r\n0\r\n0\r\n0\r\n0\r\n" + speed +
         "\r\n";
}

// A DOOR.SYS of 24 lines as BBSes write it, with some lines replaced.
std::string dropFile(std::map<int, std::string> changes = {}) {
  std::map<int, std::string> lines = {
      {1, "COM1:"},       {2, "2400"},        {3, "8"},     {4, "1"},
      {5, "2400"},        {6, "Y"},           {7, "Y"},     {8, "Y"},
      {9, "Y"},           {10, "JOE CALLER"}, {11, "TOWN"}, {12, "555-0100"},
      {13, "555-0199"},   {14, "-"},          {15, "100"},  {16, "12"},
      {17, "12-01-2026"}, {18, "3600"},       {19, "60"},   {20, "GR"},
      {21, "24"},         {22, "Y"},          {23, "1"},    {24, "1"}};
  // A number from 1 to 24 replaces that line; a higher one adds a line at the end, since the map
  // is written out in key order. Tests that empty a line also pass {25, "X"}, because the reader
  // skips the empty line and the file would otherwise count 23 items, one short of the 24 it
  // needs.
  for (auto& [n, text] : changes)
    lines[n] = text;
  std::string file;
  for (auto& [n, text] : lines)
    file += text + "\r\n";
  return file;
}

// Shared setup for the tests: a fake platform holding a good configuration and a good DOOR.SYS for
// a remote caller. Tests change the files before they call start() or readDoorFiles().
// Table-driven tests build a new FakePlatform per case instead, so that files, output and clock
// time from one case cannot leak into the next.
struct StartUpTest : ::testing::Test {
  FakePlatform platform;
  RandomSource random;
  // Members are initialised in the order of their declaration, so platform and random have to
  // stand above visit, which is built from them, and visit above the door reference that points
  // into it.
  Visit visit{platform.seams(), random};
  Door& door = visit.door;

  StartUpTest() {
    platform.files.contents["PELKORN.CFG"] = configFile();
    platform.files.contents["DOOR.SYS"] = dropFile();
  }
  // Runs a whole start-up; with no keys scripted the visit ends by the
  // inactivity time-out at the first key wait.
  int start(const std::string& commandLine = "") {
    return runVisit(visit, commandLine);
  }
  // For options already taken apart, such as a drop file path or a node. A call without arguments
  // goes to the string overload, which has the default value.
  int start(const StartOptions& options) { return runVisit(visit, options); }
  bool consoleHas(const std::string& text) {
    return platform.console.out.find(text) != std::string::npos;
  }
};

TEST_F(StartUpTest, ReadsTheCallerFromTheDoorInformationFile) {
  EXPECT_TRUE(readDoorFiles(door, ""));
  const DoorConfig& config = door.config;
  EXPECT_EQ(config.configPath, "PELKORN.CFG");
  EXPECT_EQ(config.dropFilePath, "DOOR.SYS");
  EXPECT_EQ(config.bbsName, "THE OIL WELL");
  EXPECT_EQ(config.sysopFirstName, "Sam");
  EXPECT_EQ(config.sysopLastName, "Sysop");
  EXPECT_EQ(config.commPort, "COM1:");
  EXPECT_EQ(config.portSpeed, "2400");
  EXPECT_EQ(config.callerName, "JOE CALLER");
  // Reading leaves the minutes as the file gives them. The cap of 45 is applied later in the
  // start-up, so 60 is still 60 here.
  EXPECT_EQ(config.minutesLeft, "60");
  EXPECT_EQ(config.graphicsMode, GraphicsMode::kColor);
  EXPECT_EQ(config.linkMode, LinkMode::kRemote);
}

TEST_F(StartUpTest, ControlBytesOfTheCallersNameBecomeQuestionMarks) {
  // A window title, a screen clear, a clipboard write and a cursor report
  // request: none of them may reach a terminal from the name; the high
  // bytes of code page 437 stay.
  platform.files.contents["DOOR.SYS"] =
      dropFile({{10,
                 "\x1b]0;pwn\x07\x1b[2J\x1b]52;c;eA==\x07\x1b[6n"
                 "J\x81RGEN\x7f"}});
  EXPECT_TRUE(readDoorFiles(door, ""));
  EXPECT_EQ(door.config.callerName, "?]0;pwn??[2J?]52;c;eA==??[6nJ\x81RGEN?");

  // The sysop's names make the caller's in a local fallback.
  platform.files.contents["PELKORN.CFG"] =
      "DOOR.SYS\r\nTHE OIL "
      "WELL\r\nSam\x1b[5m\r\nSysop\r\n0\r\n0\r\n0\r\n0\r\nno"
      "\r\n";
  // Without the drop file the reader falls back and joins the sysop's first and last name with a
  // space. The ESC planted in the first name has to be replaced on this path too.
  platform.files.contents.erase("DOOR.SYS");
  EXPECT_FALSE(readDoorFiles(door, ""));
  EXPECT_EQ(door.config.callerName, "Sam?[5m Sysop");
}

TEST_F(StartUpTest, GraphicsMarkIsSearchedInItsWindow) {
  struct Case {
    const char* name;
    std::map<int, std::string> changes;
    bool read;
    const char* minutes;
    const char* mode;
  } cases[] = {
      {"an empty line moves the mark to item 19",
       {{15, ""}, {25, "X"}},
       true,
       "60",
       "COLOR"},
      {"a later NG replaces GR", {{22, "30"}, {23, "NG"}}, true, "30", "NG"},
      {"lower case is no mark", {{20, "gr"}}, false, "48", "MONO"},
      {"no mark at all", {{20, "X"}}, false, "48", "MONO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Door fresh(platform.seams());
    platform.files.contents["DOOR.SYS"] = dropFile(c.changes);
    EXPECT_EQ(readDoorFiles(fresh, ""), c.read);
    EXPECT_EQ(fresh.config.minutesLeft, c.minutes);
    EXPECT_EQ(graphicsModeName(fresh.config.graphicsMode), c.mode);
  }
}

// The fallback uses as much as could be read. A complete configuration gives the sysop's name and
// the speed "Local"; a missing or short one leaves both names empty, so the caller is the single
// joining space and the speed is empty. DOOR.SYS is present in the last three cases, yet its
// caller is not taken, as its path comes from the configuration.
TEST_F(StartUpTest, LocalFallbackTakesWhatTheConfigurationGave) {
  struct Case {
    const char* name;
    bool withConfig;
    // The length is given explicitly for the binary case because its first byte is NUL; built from
    // a plain C string, the content would be empty.
    std::string config;
    bool withDropFile;
    const char* caller;
    const char* speedAfterOverride;
  } cases[] = {
      {"no door-information file", true, configFile(), false, "Sam Sysop",
       "Local"},
      {"short door-information file", true, configFile(), true, "Sam Sysop",
       "Local"},
      {"no configuration file", false, "", true, " ", ""},
      {"eight items only", true,
       "DOOR.SYS\nTHE OIL WELL\nSam\nSysop\n0\n0\n0\n0\n", true, " ", ""},
      {"binary junk", true, std::string("\0\x01\xff,\"", 5), true, " ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    if (c.withConfig)
      fresh.files.contents["PELKORN.CFG"] = c.config;
    if (c.withDropFile) {
      // Two lines are far below the 24 items needed, so this file opens but is rejected, with the
      // same outcome as a file that is not there.
      fresh.files.contents["DOOR.SYS"] =
          std::string(c.name) == "short door-information file" ? "COM1:\n2400\n"
                                                               : dropFile();
    }
    Visit v(fresh.seams(), random);
    Door& d = v.door;
    runVisit(v, "");
    EXPECT_EQ(d.config.linkMode, LinkMode::kLocalFallback);
    EXPECT_EQ(d.config.callerName, c.caller);
    EXPECT_EQ(d.config.commPort, "CON");
    EXPECT_EQ(d.config.graphicsMode, GraphicsMode::kMono);
    EXPECT_EQ(d.config.portSpeed, c.speedAfterOverride);
    // The fallback's 48 minutes are capped to 45, and two minutes are held back from the visit: 45
    // * 60 - 120 = 2580 seconds.
    EXPECT_EQ(d.clock.endTime - d.clock.startTime, 45 * 60 - 120);
    EXPECT_EQ(fresh.line.openCalls, 0);
    // The graphics prompt is shown at the console.
    EXPECT_NE(fresh.console.out.find("ANSI GRAPHICS REQUIRED, CONTINUE?   "
                                     "[Y/n] " +
                                     kPark),
              std::string::npos);
  }
}

// The length of a visit is the smaller of the file's minutes and 45, in seconds, less 120. So 126
// and 45 both give 2700 - 120 = 2580, and 10 gives 600 - 120 = 480. COM0: keeps these runs at the
// console, with no line to open.
TEST_F(StartUpTest, MinutesAreCappedAndTheClockStarted) {
  struct Case {
    const char* minutes;
    const char* shown;
    double length;
  } cases[] = {{"126", "45", 2580}, {"45", "45", 2580}, {"10", "10", 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    FakePlatform fresh;
    fresh.files.contents["PELKORN.CFG"] = configFile();
    fresh.files.contents["DOOR.SYS"] =
        dropFile({{1, "COM0:"}, {19, c.minutes}});
    Visit v(fresh.seams(), random);
    Door& d = v.door;
    runVisit(v, "");
    EXPECT_DOUBLE_EQ(d.clock.startTime, 36000);
    EXPECT_DOUBLE_EQ(d.clock.endTime - d.clock.startTime, c.length);
    // The inactivity limit is 300 seconds from the start. No key is scripted, so no key press has
    // moved the deadline by the time it is checked here.
    EXPECT_DOUBLE_EQ(d.clock.idleDeadline - d.clock.startTime, 300);
  }
}

// With 2 minutes in the file, 2 * 60 - 120 leaves 0 seconds, so the visit is over as it begins.
// That is a normal end with exit code 0, for a local and a remote caller alike.
TEST_F(StartUpTest, TwoMinutesOrLessEndBeforeTheDaysPlayIsCounted) {
  for (const char* port : {"COM0:", "COM1:"}) {
    SCOPED_TRACE(port);
    FakePlatform fresh;
    fresh.files.contents["PELKORN.CFG"] = configFile();
    fresh.files.contents["DOOR.SYS"] = dropFile({{1, port}, {19, "2"}});
    Visit v(fresh.seams(), random);
    EXPECT_EQ(runVisit(v, ""), 0);
    EXPECT_NE(fresh.console.out.find("TIME LIMIT EXCEEDED!!!"),
              std::string::npos);
    // The fake clock has hardly moved from its start at 36000, which shows that the visit ended at
    // once and not by waiting 300 seconds for a key.
    EXPECT_LT(fresh.clock.now, 36000.01);
    // The caller keeps the day's play for a visit with time in it.
    EXPECT_EQ(fresh.files.contents.count("TODAY.DAT"), 0u);
  }
}

// The file's 60 minutes are capped to 45 and the two held back are taken off, so both screens
// begin at 43: the caller's in the menu text, the sysop's in the field at row 25, column 76.
TEST_F(StartUpTest, AFortyFiveMinuteVisitShows43AtItsStart) {
  start();
  EXPECT_NE(platform.line.out.find("Time Remaining  [\x1b[37;1m43\x1b[33;1m]"),
            std::string::npos);
  EXPECT_NE(platform.console.out.find("\x1b[25;76H43 "), std::string::npos);
  // The console's first texts: the clear, its minutes field, the bar.
  const std::string first =
      "\x1b[0m\x1b[2J\r\n\x1b[25;76H\x1b[37;44;1m43 \x1b[40m\x1b[1;1H"
      "\x1b[25;3H";
  // Only the beginning is compared, as the console goes on to receive the rest of the visit. The
  // order counts: the screen clear has to come before the minutes field, or it would wipe the
  // field out.
  EXPECT_EQ(platform.console.out.substr(0, first.size()), first);
}

// A local call named by the file differs from the local fallback: the caller keeps the name from
// DOOR.SYS, and the GR mark still holds, so the graphics question is not asked.
TEST_F(StartUpTest, LocalCallFromTheFileOpensNoLineAndAsksNothing) {
  platform.files.contents["DOOR.SYS"] = dropFile({{1, "COM0:"}});
  start();
  EXPECT_EQ(door.config.linkMode, LinkMode::kLocalCall);
  EXPECT_EQ(door.config.callerName, "JOE CALLER");
  EXPECT_EQ(platform.line.openCalls, 0);
  EXPECT_FALSE(consoleHas("ANSI GRAPHICS REQUIRED"));
}

TEST_F(StartUpTest, SpeedOverrideOpensTheLineAtItsSpeed) {
  platform.files.contents["PELKORN.CFG"] = configFile("19200");
  start();
  EXPECT_EQ(platform.line.openedPort, "COM1:");
  EXPECT_EQ(platform.line.openedSpeed, "19200");
  // The status bar shows the overriding speed at column 60, not the 2400 from DOOR.SYS, and the
  // cursor then goes on to the minutes field at column 76.
  EXPECT_TRUE(consoleHas("\x1b[25;60H19200\x1b[25;76H"));
}

TEST_F(StartUpTest, NoOverrideKeepsTheBbsSpeed) {
  // The blanks before the name must be dropped, or the configuration would be looked up under a
  // name that begins with spaces.
  start("  PELKORN.CFG");
  EXPECT_EQ(door.config.configPath, "PELKORN.CFG");
  EXPECT_EQ(platform.line.openedSpeed, "2400");
}

// The comparison is case-sensitive, so "com1:" is refused just like COM3:. The exit code is not
// zero, unlike that of a visit which runs out of time or is declined at the prompt.
TEST_F(StartUpTest, UnservedPortsAreRefusedOnTheConsole) {
  for (const char* port : {"COM3:", "COM4:", "LPT1:", "com1:"}) {
    SCOPED_TRACE(port);
    FakePlatform fresh;
    fresh.files.contents["PELKORN.CFG"] = configFile();
    fresh.files.contents["DOOR.SYS"] = dropFile({{1, port}});
    Visit v(fresh.seams(), random);
    EXPECT_NE(runVisit(v, ""), 0);
    // The whole console output is compared, so the refusal has to come before the screen clear and
    // the status bar are written.
    EXPECT_EQ(fresh.console.out, "ONLY COM1: AND COM2: ARE SUPPORTED!\r\n\a");
    EXPECT_EQ(fresh.line.openCalls, 0);
  }
}

TEST_F(StartUpTest, LineThatCannotBeOpenedIsReportedOnTheConsole) {
  platform.line.openFails = true;
  platform.line.openError = "/dev/ttyS0: No such file or directory";
  EXPECT_NE(start(), 0);
  EXPECT_TRUE(consoleHas("/dev/ttyS0: No such file or directory"));
  // Nothing may be sent to the caller when the open fails; the console is the one place where the
  // error shows.
  EXPECT_EQ(platform.line.out, "");
}

TEST_F(StartUpTest, NoGraphicsCallerIsAskedOnBothScreens) {
  platform.files.contents["DOOR.SYS"] = dropFile({{20, "NG"}});
  // The key arrives one second after the start, well inside the inactivity limit, so the visit
  // ends by the answer and not by the time-out.
  platform.line.type(platform.clock.now + 1, "n");
  EXPECT_EQ(start(), 0);
  // The full text sent on the line is compared, which also proves that nothing follows the prompt
  // once the caller has answered n.
  EXPECT_EQ(platform.line.out,
            "\f   \x1b[0m\x1b[2J\r\x1b[5;3H\x1b[40m" + kPark +
                "ANSI GRAPHICS REQUIRED, CONTINUE?   [Y/n] " + kPark);
  // Declined: nothing counted, nothing closing.
  EXPECT_EQ(platform.files.contents.count("TODAY.DAT"), 0u);
  EXPECT_FALSE(consoleHas("Returning to"));
}

// Y is the default answer, so Enter counts as yes, and the letter is taken in either case.
TEST_F(StartUpTest, GraphicsPromptAcceptsYesAndEnter) {
  for (const char* key : {"Y", "y", "\r"}) {
    SCOPED_TRACE(key);
    FakePlatform fresh;
    fresh.files.contents["PELKORN.CFG"] = configFile();
    fresh.files.contents["DOOR.SYS"] = dropFile({{20, "NG"}});
    fresh.line.type(fresh.clock.now + 1, key);
    Visit v(fresh.seams(), random);
    runVisit(v, "");
    // The visit went on to the daily check and the menu.
    EXPECT_EQ(fresh.files.contents["TODAY.DAT"].size(), 30u);
    EXPECT_NE(fresh.line.out.find("Select Difficulty Level"),
              std::string::npos);
  }
}

TEST_F(StartUpTest, DoorInformationFileIsReadAsBbsesWriteIt) {
  std::string lfOnly = dropFile();
  // Every pass removes one CR, so the search runs out and the loop ends. Both kinds of line ending
  // must give the same items.
  for (size_t at; (at = lfOnly.find("\r\n")) != std::string::npos;) {
    lfOnly.replace(at, 2, "\n");
  }
  std::string extended = dropFile();
  for (int n = 25; n <= 31; ++n) {
    extended += "LINE " + std::to_string(n) + "\r\n";
  }
  // Covers how the file is found as well as how it is read. A name matches in any letter case, an
  // exact match goes first, and a path may be a folder to search. The colon missing from a COM
  // port is added. In the case with two files the wrong one carries another caller's name, so
  // picking it fails the caller check below.
  struct Case {
    const char* name;
    std::string configItem1;
    std::map<std::string, std::string> files;
    std::vector<std::string> folders;
    const char* found;  // "" when the run falls back
    const char* port;
    LinkMode linkMode;
  } cases[] = {
      {"COM0 without its colon",
       "DOOR.SYS",
       {{"DOOR.SYS", dropFile({{1, "COM0"}})}},
       {},
       "DOOR.SYS",
       "COM0:",
       LinkMode::kLocalCall},
      {"COM1 without its colon",
       "DOOR.SYS",
       {{"DOOR.SYS", dropFile({{1, "COM1"}})}},
       {},
       "DOOR.SYS",
       "COM1:",
       LinkMode::kRemote},
      {"COM2 without its colon",
       "DOOR.SYS",
       {{"DOOR.SYS", dropFile({{1, "COM2"}})}},
       {},
       "DOOR.SYS",
       "COM2:",
       LinkMode::kRemote},
      {"lines ending in LF",
       "DOOR.SYS",
       {{"DOOR.SYS", lfOnly}},
       {},
       "DOOR.SYS",
       "COM1:",
       LinkMode::kRemote},
      {"lines ending in CR LF",
       "DOOR.SYS",
       {{"DOOR.SYS", dropFile()}},
       {},
       "DOOR.SYS",
       "COM1:",
       LinkMode::kRemote},
      {"a 31-line file",
       "DOOR.SYS",
       {{"DOOR.SYS", extended}},
       {},
       "DOOR.SYS",
       "COM1:",
       LinkMode::kRemote},
      {"a lower-case name",
       "DOOR.SYS",
       {{"door.sys", dropFile()}},
       {},
       "door.sys",
       "COM1:",
       LinkMode::kRemote},
      {"a mixed-case name in another folder",
       "/bbs/node1/DOOR.SYS",
       {{"/bbs/node1/Door.Sys", dropFile()}},
       {},
       "/bbs/node1/Door.Sys",
       "COM1:",
       LinkMode::kRemote},
      {"the exact name wins over another case",
       "/bbs/node1",
       {{"/bbs/node1/door.sys", dropFile({{10, "WRONG ONE"}})},
        {"/bbs/node1/DOOR.SYS", dropFile()}},
       {"/bbs/node1"},
       "/bbs/node1/DOOR.SYS",
       "COM1:",
       LinkMode::kRemote},
      {"a folder as the path",
       "/bbs/node1",
       {{"/bbs/node1/door.sys", dropFile()}},
       {"/bbs/node1"},
       "/bbs/node1/door.sys",
       "COM1:",
       LinkMode::kRemote},
      {"a folder with a slash at its end",
       "/bbs/node1/",
       {{"/bbs/node1/DOOR.SYS", dropFile()}},
       {"/bbs/node1"},
       "/bbs/node1/DOOR.SYS",
       "COM1:",
       LinkMode::kRemote},
      {"a folder without a drop file",
       "/bbs/node1",
       {{"/bbs/node1/DOOR.BAK", dropFile()}},
       {"/bbs/node1"},
       "",
       "CON",
       LinkMode::kLocalFallback},
      {"another name in any case is no match",
       "DOOR.SYS",
       {{"door.sys.bak", dropFile()}},
       {},
       "",
       "CON",
       LinkMode::kLocalFallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    fresh.files.contents = c.files;
    // Has to follow the assignment above, which replaces the whole set of files and would drop the
    // configuration.
    fresh.files.contents["PELKORN.CFG"] = configFile("no", c.configItem1);
    // Looking the folder up by name is enough to create its entry, which makes the path a folder
    // for the fake platform.
    for (const std::string& folder : c.folders)
      fresh.files.folders[folder];
    Door d(fresh.seams());
    DoorFilesReading reading;
    EXPECT_EQ(readDoorFiles(d, "", &reading), std::string(c.found) != "");
    EXPECT_EQ(reading.dropFileFound, c.found);
    // The path stays as the configuration wrote it, while dropFileFound holds the name that was
    // really opened, for example DOOR.SYS against door.sys.
    EXPECT_EQ(d.config.dropFilePath, c.configItem1);
    EXPECT_EQ(d.config.commPort, c.port);
    EXPECT_EQ(d.config.linkMode, c.linkMode);
    if (*c.found != '\0') {
      EXPECT_EQ(d.config.callerName, "JOE CALLER");
      EXPECT_EQ(d.config.minutesLeft, "60");
      EXPECT_EQ(reading.markItem, 20u);
    }
  }
}

TEST_F(StartUpTest, PortWithoutColonOpensTheLine) {
  platform.files.contents["DOOR.SYS"] = dropFile({{1, "COM2"}});
  start();
  EXPECT_EQ(platform.line.openedPort, "COM2:");
}

TEST_F(StartUpTest, DoorSysIsOneItemPerLine) {
  struct Case {
    const char* name;
    std::map<int, std::string> changes;
    const char* caller;
    size_t markItem;
  } cases[] = {
      // A comma is part of its line: the name and every later item keep
      // their numbers.
      {"a comma in the name and the place",
       {{10, "Driller, Ada"}, {11, "Springfield, IL"}},
       "Driller, Ada",
       20},
      {"quotes are taken off", {{10, "\"Ada Driller\""}}, "Ada Driller", 20},
      // An empty line is skipped: line 11 becomes the name.
      {"an empty line 10", {{10, ""}, {25, "X"}}, "TOWN", 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    fresh.files.contents["PELKORN.CFG"] = configFile();
    fresh.files.contents["DOOR.SYS"] = dropFile(c.changes);
    Door d(fresh.seams());
    DoorFilesReading reading;
    EXPECT_TRUE(readDoorFiles(d, "", &reading));
    EXPECT_EQ(d.config.callerName, c.caller);
    EXPECT_EQ(reading.markItem, c.markItem);
  }
}

StartOptions lineOption(const std::string& line) {
  StartOptions options;
  options.line = line;
  return options;
}

StartOptions dropFileAndNode(const std::string& dropFile,
                             const std::string& node) {
  StartOptions options;
  options.dropFile = dropFile;
  options.node = node;
  return options;
}

// A DOOR32.SYS of eleven lines.
std::string door32(const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& line : lines)
    file += line + "\r\n";
  return file;
}

TEST_F(StartUpTest, Door32SysAsEachBbsWritesIt) {
  struct Case {
    const char* name;
    const char* fileName;
    std::string file;
    StartOptions options;
    bool read;
    const char* port;
    const char* lineSetting;
    const char* caller;
    const char* minutes;
    const char* mode;
    const char* node;
  } cases[] = {
      {"Mystic: telnet, alias on line 7",
       "DOOR32.SYS",
       door32({"2", "7", "38400", "Mystic BBS", "12", "Ada Driller", "Ada",
               "20", "60", "1", "3"}),
       {},
       true,
       "COM1:",
       "telnet:fd:7",
       "Ada",
       "45",
       "COLOR",
       "3"},
      {"Synchronet: lower-case name, a socket it handles itself", "door32.sys",
       door32({"2", "412", "115200", "Vertrauen", "1", "Rob Swindell",
               "digital man", "90", "30", "1", "1"}),
       lineOption("fd:412"), true, "COM1:", "fd:412", "digital man", "30",
       "COLOR", "1"},
      {"ENiGMA: no alias, the real name",
       "DOOR32.SYS",
       door32({"2", "5", "0", "Xibalba", "3", "Ada Driller", "", "10", "256",
               "1", "2"}),
       {},
       true,
       "COM1:",
       "telnet:fd:5",
       "Ada Driller",
       "45",
       "COLOR",
       "2"},
      {"a serial line, ASCII",
       "DOOR32.SYS",
       door32(
           {"1", "4", "19200", "BBS", "9", "Sam", "Sam", "10", "20", "0", "4"}),
       {},
       true,
       "COM1:",
       "fd:4",
       "Sam",
       "20",
       "NG",
       "4"},
      {"a local call",
       "DOOR32.SYS",
       door32({"0", "0", "0", "BBS", "1", "Sysop", "Sysop", "255", "999", "1",
               "1"}),
       {},
       true,
       "COM0:",
       "",
       "Sysop",
       "45",
       "COLOR",
       "1"},
      {"known by its shape under another name", "DROP.TXT",
       door32({"2", "9", "0", "BBS", "2", "Ann", "Ann", "10", "40", "2", "7"}),
       dropFileAndNode("DROP.TXT", "N7"), true, "COM1:", "telnet:fd:9", "Ann",
       "40", "COLOR", "N7"},
      {"a comm type it does not know",
       "DOOR32.SYS",
       door32(
           {"COM1:", "9", "0", "BBS", "2", "Ann", "Ann", "10", "40", "1", "7"}),
       {},
       false,
       "CON",
       "",
       "Sam Sysop",
       "45",
       "MONO",
       ""},
      {"no handle",
       "DOOR32.SYS",
       door32({"2", "", "0", "BBS", "2", "Ann", "Ann", "10", "40", "1", "7"}),
       {},
       false,
       "CON",
       "",
       "Sam Sysop",
       "45",
       "MONO",
       ""},
      {"ten lines",
       "DOOR32.SYS",
       door32({"2", "9", "0", "BBS", "2", "Ann", "Ann", "10", "40", "1"}),
       {},
       false,
       "CON",
       "",
       "Sam Sysop",
       "45",
       "MONO",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    fresh.files.contents["PELKORN.CFG"] = configFile("no", "DOOR32.SYS");
    fresh.files.contents[c.fileName] = c.file;
    fresh.files.folders["."];
    Door d(fresh.seams());
    DoorFilesReading reading;
    // A wrong result stops the test here, since the checks below would then compare values from
    // the other path; the reader's own reason is printed with the failure.
    ASSERT_EQ(readDoorFiles(d, c.options, &reading), c.read)
        << reading.fallbackReason;
    // Reading alone does not cap the minutes, so the step is made by hand here: 60, 256 and 999
    // become 45, as do the fallback's 48, while 20, 30 and 40 stay.
    capMinutes(d.config);
    EXPECT_EQ(d.config.commPort, c.port);
    EXPECT_EQ(d.config.lineSetting, c.lineSetting);
    EXPECT_EQ(d.config.callerName, c.caller);
    EXPECT_EQ(d.config.minutesLeft, c.minutes);
    EXPECT_EQ(graphicsModeName(d.config.graphicsMode), c.mode);
    EXPECT_EQ(d.config.nodeName, c.node);
    if (c.read) {
      EXPECT_TRUE(reading.door32);
    }
  }
}

TEST_F(StartUpTest, Door32SysNamesTheBbsOnlyWhereTheConfigurationDoesNot) {
  // Line 4 is the BBS's name; line 5, the user's record, is beside it.
  const std::string file = door32({"2", "7", "38400", "Mystic BBS", "12",
                                   "Ada Driller", "Ada", "20", "60", "1", "3"});
  struct Case {
    const char* name;
    std::string config;
    const char* bbs;
  } cases[] = {
      {"the configuration names it", configFile("no", "DOOR32.SYS"),
       "THE OIL WELL"},
      {"the configuration's name is empty",
       "DOOR32.SYS\r\n\"\"\r\nSam\r\nSysop\r\n0\r\n0\r\n0\r\n0\r\nno\r\n",
       "Mystic BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    fresh.files.contents["PELKORN.CFG"] = c.config;
    fresh.files.contents["DOOR32.SYS"] = file;
    Door d(fresh.seams());
    DoorFilesReading reading;
    ASSERT_TRUE(readDoorFiles(d, StartOptions{}, &reading))
        << reading.fallbackReason;
    EXPECT_EQ(d.config.bbsName, c.bbs);
  }
}

// Follows options through a whole start-up: the folder given as the drop file replaces the
// configured DOOR.SYS, and the lower-case door32.sys is found in it. The alias is empty, so the
// caller is the real name, Ada.
TEST_F(StartUpTest, CommandLineOptionsReachTheVisit) {
  platform.files.contents["/bbs/temp/3/door32.sys"] =
      door32({"2", "6", "38400", "BBS", "1", "Ada", "", "10", "30", "1", "3"});
  platform.files.folders["/bbs/temp/3"];
  StartOptions options;
  options.dropFile = "/bbs/temp/3";
  options.line = "stdio";
  start(options);
  EXPECT_EQ(door.config.callerName, "Ada");
  EXPECT_EQ(platform.line.openedPort, "COM1:");
  EXPECT_EQ(platform.line.openedLine, "stdio");  // --line wins over DOOR32.SYS
  // The node from the drop file, on the sysop's status bar.
  EXPECT_TRUE(consoleHas("\x1b[25;49HNode 3\x1b[25;60H38400"));
}

// The cases follow the order in which reading can fail: opening the configuration, counting its
// items, finding the drop file, counting its items, and finding the graphics mark. Each needs the
// steps before it to succeed, so the files grow more complete from case to case.
TEST_F(StartUpTest, ReadingSaysWhyTheRunFallsBack) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* reason;
  } cases[] = {
      {"no configuration file",
       {},
       "PELKORN.CFG cannot be read: cannot open PELKORN.CFG: No such file or "
       "directory"},
      {"eight items",
       {{"PELKORN.CFG", "A\nB\nC\nD\n0\n0\n0\n0\n"}},
       "PELKORN.CFG holds 8 of the 9 items"},
      {"no door-information file",
       {{"PELKORN.CFG", configFile()}},
       "the door-information file DOOR.SYS is not there (in any letter case) "
       "or cannot be read: cannot open DOOR.SYS: No such file or directory"},
      {"a short door-information file",
       {{"PELKORN.CFG", configFile()}, {"DOOR.SYS", "COM1:\n2400\n"}},
       "DOOR.SYS holds 2 of the 24 items"},
      {"no graphics mark",
       {{"PELKORN.CFG", configFile()}, {"DOOR.SYS", dropFile({{20, "gr"}})}},
       "DOOR.SYS has no graphics mark GR or NG among items 18 to 24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fresh;
    fresh.files.contents = c.files;
    Door d(fresh.seams());
    DoorFilesReading reading;
    EXPECT_FALSE(readDoorFiles(d, "", &reading));
    // The text is compared in full, so a change to the wording, the item counts or the window of
    // items 18 to 24 has to be made here as well.
    EXPECT_EQ(reading.fallbackReason, c.reason);
  }
}

}  // namespace
