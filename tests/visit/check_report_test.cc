// The sysop's check: what it reports for a configuration, and that it
// leaves every file and the line alone.
#include "visit/check_report.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "tests/support/fake_platform.h"

namespace {

// Feeds checkReport made-up configurations and drop files held in a FakePlatform and matches the
// text it returns line by line. A test fills platform.files, builds StartOptions, passes both in
// through platform.seams(), and looks for its expected lines with hasLine. Several tests also
// compare the file map with its starting state or check that the line was not opened, because a
// check must change nothing. This shared configuration has nine items: the letters A to D fill the
// unused items 5 to 8 so that each can be told apart in the report, and item 9 is a speed that
// overrides the drop file's.
const char* const kConfig =
    "DOOR.SYS\nTHE OIL WELL\nSam\nSysop\nA\nB\nC\nD\n19200\n";

// A DOOR.SYS of 24 lines, with some lines replaced.
std::string dropFile(std::map<int, std::string> changes = {}) {
  // An ordered map keyed by line number, so the loop at the end writes the lines in order whatever
  // order the changes were given in.
  std::map<int, std::string> lines;
  // Filler that is neither a number nor a graphics mark, so a value read from the wrong line shows
  // up as a wrong report.
  for (int n = 1; n <= 24; ++n)
    lines[n] = "X";
  lines[1] = "COM1";
  lines[5] = "2400";
  lines[10] = "JOE CALLER";
  lines[19] = "60";
  // The mark and the minutes belong together: the minutes are read from the item just before the
  // mark, here item 19 before item 20. A test that moves the mark has to move the minutes and
  // overwrite this line too.
  lines[20] = "GR";
  for (auto& [n, text] : changes)
    lines[n] = text;
  std::string file;
  for (auto& [n, text] : lines)
    file += text + "\r\n";
  return file;
}

// Sets the configuration path and leaves the other options at their defaults, so the drop file has
// to come from item 1 of the configuration.
StartOptions configAt(const std::string& path) {
  StartOptions options;
  options.configPath = path;
  return options;
}

// Matches whole lines, not parts of them. The newline put in front lets the report's first line
// match as well, and the one behind means that "Port:      COM1:" is not found in "Port:
// COM1: (item 1 says COM1)". The last line of a report is found only if it ends in a newline.
bool hasLine(const std::string& report, const std::string& line) {
  return ("\n" + report).find("\n" + line + "\n") != std::string::npos;
}

TEST(CheckReport, ShowsWhatARemoteVisitWouldUse) {
  FakePlatform platform;
  platform.files.contents["/bbs/PELKORN.CFG"] = kConfig;
  // Stored in lower case although item 1 says DOOR.SYS, so the report has to find the file in
  // another letter case and then name both spellings.
  platform.files.contents["door.sys"] = dropFile();
  platform.line.targets["COM1:"] = "/dev/ttyUSB0";
  // A copy, not a reference, so that the comparison at the end has the state from before the call.
  std::map<std::string, std::string> filesBefore = platform.files.contents;

  std::string report =
      checkReport(platform.seams(), configAt("/bbs/PELKORN.CFG"));
  // The values show which source wins. Item 9 holds 19200, which replaces the 2400 of drop file
  // item 5, and the 60 minutes of item 19 are cut to the cap of 45. Both the value used and the
  // one set aside have to appear in the line.
  for (const char* line : {
           "PELKORN OIL v1.1: what a visit would use",
           "Configuration file: /bbs/PELKORN.CFG",
           "  item 1  door-information file  \"DOOR.SYS\"",
           "  item 2  BBS name               \"THE OIL WELL\"",
           "  item 3  sysop's first name     \"Sam\"",
           "  item 4  sysop's last name      \"Sysop\"",
           "  item 5  not used               \"A\"",
           "  item 8  not used               \"D\"",
           "  item 9  speed override         \"19200\"",
           "Door-information file: door.sys (item 1 names DOOR.SYS)",
           "Port:      COM1: (item 1 says COM1)",
           "Speed:     19200 (configuration item 9, in place of 2400 from "
           "item 5)",
           "Caller:    \"JOE CALLER\" (item 10)",
           "Minutes:   45 (item 19 gives 60; visits are capped at 45)",
           "Graphics:  COLOR (mark GR at item 20, minutes at item 19)",
           "Run:       remote: the caller is on COM1:",
           "Line:      COM1: through /dev/ttyUSB0 (PELKORN_COM1 or its "
           "default)",
           "Console:   utf8 (code page 437 is shown as UTF-8)",
       }) {
    EXPECT_TRUE(hasLine(report, line)) << line << "\nin:\n" << report;
  }

  // Nothing was created, deleted, opened or shown.
  EXPECT_EQ(platform.files.contents, filesBefore);
  // Deletions, line openings and console output are checked apart from the file map, because the
  // map comparison covers file contents alone.
  EXPECT_TRUE(platform.files.deleted.empty());
  EXPECT_EQ(platform.line.openCalls, 0);
  EXPECT_EQ(platform.console.out, "");
}

TEST(CheckReport, ShowsTheCallersCharsetAndHowAutoWouldFindIt) {
  // One row is one run. The option, environment and line go into StartOptions, while port and mark
  // become items 1 and 20 of the drop file, since what auto does depends on the kind of line, on
  // ANSI and on whether the run is local.
  struct Case {
    const char* name;
    std::optional<CharsetChoice> option;
    const char* environment;
    const char* line;
    const char* port;
    const char* mark;
    const char* shown;
  };
  // The --charset row also sets the environment to ascii and still expects utf8, which fixes the
  // order: option first, then PELKORN_CHARSET, then cp437. An environment word that names no
  // character set falls through to the default but is quoted in the report. In the auto rows,
  // stdio, the mark NG and port COM0 each rule out the cursor probe and give code page 437.
  const Case cases[] = {
      {"nothing chosen", std::nullopt, "", "", "COM1", "GR",
       "Charset:   cp437 (the default)"},
      {"--charset", CharsetChoice::kUtf8, "ascii", "", "COM1", "GR",
       "Charset:   utf8 (--charset)"},
      {"the environment", std::nullopt, "US-ASCII", "", "COM1", "GR",
       "Charset:   ascii (PELKORN_CHARSET)"},
      {"an environment that names none", std::nullopt, "latin1", "", "COM1",
       "GR",
       "Charset:   cp437 (the default; PELKORN_CHARSET \"latin1\" names no "
       "character set)"},
      {"auto on a device", CharsetChoice::kAuto, "", "", "COM1", "GR",
       "Charset:   auto (--charset): the cursor probe before the first screen "
       "(no answer in 1 second: code page 437)"},
      {"auto on telnet", CharsetChoice::kAuto, "", "telnet:fd:5", "COM1", "GR",
       "Charset:   auto (--charset): the telnet terminal type, where it "
       "decides; else the cursor probe before the first screen (no answer in "
       "1 second: code page 437)"},
      {"auto on stdio", std::nullopt, "auto", "stdio", "COM1", "GR",
       "Charset:   auto (PELKORN_CHARSET): code page 437: no cursor probe on "
       "stdio"},
      {"auto without ANSI", CharsetChoice::kAuto, "", "", "COM1", "NG",
       "Charset:   auto (--charset): code page 437: no cursor probe for a "
       "caller without ANSI"},
      {"auto in a local run", CharsetChoice::kAuto, "", "", "COM0", "GR",
       "Charset:   auto (--charset): code page 437: a local run, at the "
       "console"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.files.contents["PELKORN.CFG"] = kConfig;
    platform.files.contents["DOOR.SYS"] = dropFile({{1, c.port}, {20, c.mark}});
    StartOptions options = configAt("PELKORN.CFG");
    options.charset = c.option;
    options.environmentCharset = c.environment;
    options.line = c.line;
    std::string report = checkReport(platform.seams(), options);
    EXPECT_TRUE(hasLine(report, c.shown)) << report;
    EXPECT_EQ(platform.line.openCalls, 0);
  }
}

TEST(CheckReport, TellsWhetherEachDataFileIsReady) {
  FakePlatform platform;
  platform.files.contents["PELKORN.CFG"] = kConfig;
  platform.files.contents["DOOR.SYS"] = dropFile();
  // The problem text is expected word for word after "cannot be used:". TODAY.DAT is given neither
  // contents nor a problem, and is still expected to be ready, so a data file that does not exist
  // yet does not count as an obstacle.
  platform.files.dataFileProblems["PELKORN.DAT"] =
      "PELKORN.DAT is a FIFO, not a regular file";
  std::string report = checkReport(platform.seams(), configAt(""));
  for (const char* line : {
           "Data files (in the working folder):",
           "  TODAY.DAT    ready",
           "  PELKORN.DAT  cannot be used: PELKORN.DAT is a FIFO, not a "
           "regular file",
       }) {
    EXPECT_TRUE(hasLine(report, line)) << line << "\nin:\n" << report;
  }
}

TEST(CheckReport, NoControlByteOfTheFilesReachesTheSysopsTerminal) {
  FakePlatform platform;
  platform.files.contents["PELKORN.CFG"] =
      "DOOR.SYS\nTHE \x1b[2J WELL\nSam\nSysop\n0\n0\n0\n0\nno\n";
  // The escape and bell bytes must each come out as one question mark, while the printable rest of
  // the sequence stays: ESC ]0;x BEL becomes ?]0;x?. The configuration above carries the same kind
  // of byte in item 2, so both input files are covered.
  platform.files.contents["DOOR.SYS"] = dropFile({{10, "EVIL\x1b]0;x\x07"}});
  std::string report = checkReport(platform.seams(), configAt(""));
  EXPECT_TRUE(hasLine(report,
                      "  item 2  BBS name               \"THE ?[2J "
                      "WELL\""))
      << report;
  EXPECT_TRUE(hasLine(report, "Caller:    \"EVIL?]0;x?\" (item 10)")) << report;
  for (char c : report) {
    // Plain char may be signed, and a byte from 128 up would then be negative and fail the
    // comparison with 32. The cast avoids that, and int(byte) prints a failing byte as a number.
    auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 || c == '\n') << int(byte);
  }
}

TEST(CheckReport, ShowsTheItemsOfAShiftedMarkAndTheUnchangedValues) {
  FakePlatform platform;
  platform.files.contents["PELKORN.CFG"] =
      "DOOR.SYS\nTHE OIL WELL\nSam\nSysop\n0\n0\n0\n0\nno\n";
  // The mark two lines late; a comma in line 11 moves nothing.
  platform.files.contents["DOOR.SYS"] = dropFile({{1, "COM0:"},
                                                  {11, "SPRINGFIELD, IL"},
                                                  {19, "20"},
                                                  {20, "X"},
                                                  {21, "30"},
                                                  {22, "NG"}});
  std::string report = checkReport(platform.seams(), configAt(""));
  for (const char* line : {
           "Configuration file: PELKORN.CFG",
           "Door-information file: DOOR.SYS",
           "Port:      COM0: (item 1)",
           "Speed:     2400 (item 5; configuration item 9 is \"no\")",
           "Minutes:   30 (item 21)",
           "Graphics:  NG (mark NG at item 22, minutes at item 21; the "
           "prompt asks whether to go on without ANSI graphics)",
           "Run:       local call: COM0: opens no line; the caller is at "
           "the console",
           "Line:      none: no line is opened",
           "Console:   cp437 (code page 437 is sent as it is)",
       }) {
    EXPECT_TRUE(hasLine(report, line)) << line << "\nin:\n" << report;
  }
}

TEST(CheckReport, SaysWhyTheRunWouldFallBackOrBeRefused) {
  // The rows separate two outcomes. An unreadable or short configuration, a missing drop file and
  // a drop file without a mark lead to the local fallback, whose 48 minutes are still cut to 45. A
  // port such as COM3: is refused instead. The fallback caller is the two sysop names joined by a
  // space, hence "Sam Sysop", and a lone space when the configuration was not read. The lower-case
  // gr shows that marks are case-sensitive.
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> lines;
  } cases[] = {
      {"no configuration file",
       {},
       {"Configuration file: PELKORN.CFG cannot be read: cannot open "
        "PELKORN.CFG: No such file or directory",
        "Door-information file: not read (the configuration names none)",
        "Port:      CON (local fallback)",
        "Speed:     (empty) (the empty override of an unread configuration, "
        "in place of Local from the local fallback)",
        "Caller:    \" \" (local fallback: the sysop's names, configuration "
        "items 3 and 4)",
        "Minutes:   45 (the local fallback gives 48; visits are capped at 45)",
        "Run:       local fallback for the sysop at the console: "
        "PELKORN.CFG cannot be read: cannot open PELKORN.CFG: No such file "
        "or directory"}},
      {"eight items",
       {{"PELKORN.CFG", "DOOR.SYS\nTHE OIL WELL\nSam\nSysop\n0\n0\n0\n0\n"},
        {"DOOR.SYS", dropFile()}},
       {"  item 8  not used               \"0\"",
        "  item 9  speed override         (missing)",
        "Run:       local fallback for the sysop at the console: "
        "PELKORN.CFG holds 8 of the 9 items"}},
      {"a missing door-information file",
       {{"PELKORN.CFG", kConfig}},
       {"Door-information file: DOOR.SYS is not there (in any letter case) "
        "or cannot be read: cannot open DOOR.SYS: No such file or directory",
        "Caller:    \"Sam Sysop\" (local fallback: the sysop's names, "
        "configuration items 3 and 4)",
        "Speed:     19200 (configuration item 9, in place of Local from the "
        "local fallback)"}},
      {"no graphics mark",
       {{"PELKORN.CFG", kConfig}, {"DOOR.SYS", dropFile({{20, "gr"}})}},
       {"Door-information file: DOOR.SYS",
        "Run:       local fallback for the sysop at the console: DOOR.SYS "
        "has no graphics mark GR or NG among items 18 to 24"}},
      {"an unserved port",
       {{"PELKORN.CFG", kConfig}, {"DOOR.SYS", dropFile({{1, "COM3:"}})}},
       {"Run:       refused: only COM1: and COM2: are served (COM0: for a "
        "local call); the door would tell the sysop and end with status 1",
        "Line:      none: no line is opened"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    // Replaces the whole file map, so a row's files are exactly what the run sees, and the same
    // map serves as the expected state afterwards.
    platform.files.contents = c.files;
    std::string report = checkReport(platform.seams(), configAt(""));
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(hasLine(report, line)) << line << "\nin:\n" << report;
    }
    EXPECT_EQ(platform.files.contents, c.files);
  }
}

TEST(CheckReport, ShowsWhatADoor32SysGives) {
  FakePlatform platform;
  platform.files.contents["PELKORN.CFG"] = kConfig;
  platform.files.contents["/bbs/node3/door32.sys"] =
      "2\r\n5\r\n38400\r\nXIBALBA\r\n12\r\nAda Driller\r\n\r\n20\r\n"
      "256\r\n1\r\n3\r\n";
  // Indexing the map is enough to create the entry, which makes the path a folder, so the drop
  // file has to be found inside it.
  platform.files.folders["/bbs/node3"];
  StartOptions options;
  options.dropFile = "/bbs/node3";
  std::string report = checkReport(platform.seams(), options);
  for (const char* line : {
           "Caller:    \"Ada Driller\" (line 6, the real name: line 7 is "
           "empty)",
           "Minutes:   45 (line 9 gives 256; visits are capped at 45)",
           "Port:      COM1: (line 1: comm type \"2\", telnet on handle 5)",
           "Run:       remote: the caller is on telnet:fd:5",
           "Line:      telnet:fd:5 (DOOR32.SYS lines 1 and 2)",
           "Node:      3 (DOOR32.SYS line 11)",
       }) {
    EXPECT_TRUE(hasLine(report, line)) << line << "\nin:\n" << report;
  }
  // --line and -n say better.
  options.line = "stdio";
  options.node = "N3";
  report = checkReport(platform.seams(), options);
  EXPECT_TRUE(hasLine(report, "Line:      stdio (--line)")) << report;
  EXPECT_TRUE(hasLine(report, "Node:      N3 (-n)")) << report;
}

// Leaves the configuration path at its default, so the cases supply PELKORN.CFG by that name.
StartOptions startedWith(const std::string& dropFile, const std::string& line,
                         CallerName callerName = CallerName::kAsWritten) {
  StartOptions options;
  options.dropFile = dropFile;
  options.line = line;
  options.callerName = callerName;
  return options;
}

TEST(CheckReport, SaysWhatABbsStartGetsAndWhy) {
  const std::string door32 =
      "2\r\n-1\r\n38400\r\nWWIV 5.9.0\r\n12\r\nAda Driller\r\nAda\r\n20\r\n"
      "60\r\n1\r\n3\r\n";
  // The shared tail of two messages. It is joined on with std::string because two char pointers
  // cannot be added.
  const char* const refused =
      "; the door would log it, tell a caller on a given line so in one "
      "line, record nothing and end with status 1";
  // Whether a line is given decides what a broken start means. With one, a caller is waiting, so a
  // missing drop file refuses the run. Without one, the run falls back to the sysop at the
  // console, and a second line tells what happens when standard input is no terminal.
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    StartOptions options;
    std::vector<std::string> lines;
  } cases[] = {
      {"a line given over a handle of -1",
       {{"PELKORN.CFG", kConfig}, {"/bbs/n1/DOOR32.SYS", door32}},
       startedWith("/bbs/n1/DOOR32.SYS", "stdio", CallerName::kRealName),
       {"Port:      COM1: (line 1: comm type \"2\", not used: the line is "
        "given)",
        "Caller:    \"Ada Driller\" (line 6, the real name: --caller-name "
        "real)",
        "Run:       remote: the caller is on stdio",
        "Line:      stdio (--line)"}},
      {"a handle of -1 and no line",
       {{"PELKORN.CFG", kConfig}, {"/bbs/n1/DOOR32.SYS", door32}},
       startedWith("/bbs/n1/DOOR32.SYS", ""),
       {"Run:       local fallback for the sysop at the console: "
        "/bbs/n1/DOOR32.SYS line 2 holds no handle: \"-1\"",
        std::string("By a BBS:  refused when standard input is no terminal") +
            refused,
        "Line:      none: no line is opened"}},
      {"no drop file and a line given",
       {{"PELKORN.CFG", kConfig}},
       startedWith("", "tcp:127.0.0.1:2000"),
       {std::string("Run:       refused for the BBS's caller: the "
                    "door-information file DOOR.SYS is not there (in any "
                    "letter case) or cannot be read: cannot open DOOR.SYS: No "
                    "such file or directory") +
        refused}},
      {"a stale DOOR.SYS beside a fresh DOOR32.SYS",
       {{"PELKORN.CFG", kConfig},
        {"/bbs/n1/DOOR.SYS", dropFile()},
        {"/bbs/n1/DOOR32.SYS", "2\r\n7\r\n" + door32.substr(6)}},
       startedWith("/bbs/n1", ""),
       {"Door-information file: /bbs/n1/DOOR32.SYS (-d names /bbs/n1; the "
        "newer of the folder's two drop files, the one the BBS wrote for this "
        "visit: /bbs/n1/DOOR.SYS is 600 seconds older), read as a DOOR32.SYS",
        "Run:       remote: the caller is on telnet:fd:7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.files.contents = c.files;
    platform.files.folders["/bbs/n1"];
    // The two times differ by 1600 - 1000 = 600, the number of seconds the stale-file row expects
    // in its message. They are set for every row, including those whose files do not include both
    // names.
    platform.files.modified["/bbs/n1/DOOR.SYS"] = 1000;
    platform.files.modified["/bbs/n1/DOOR32.SYS"] = 1600;
    std::string report = checkReport(platform.seams(), c.options);
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(hasLine(report, line)) << line << "\nin:\n" << report;
    }
    EXPECT_EQ(platform.files.contents, c.files);
    EXPECT_EQ(platform.line.openCalls, 0);
    EXPECT_TRUE(platform.log.lines.empty());
  }
}

}  // namespace
